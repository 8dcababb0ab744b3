// The GUI environment's handling of user input: which element gets a mouse event, hover and focus, Tab
// through the tab order, the trail of recent mouse positions, dragging an element onto another, and the
// one shared tooltip. The environment owns one and passes its operations through. Main thread only.
#pragma once

#include <IEventReceiver.h>
#include <SColor.h>
#include <irrString.h>
#include <position2d.h>
#include <rect.h>

#include <cstdint>

namespace irr::gui
{
class IGUIElement;
}

namespace irr::video
{
class ITexture;
class IVideoDriver;
} // namespace irr::video

namespace qvgui
{

class QVGUISpriteBank;

// What the input needs of the shared tooltip widget, which implements it.
class IQVGUITooltip
{
public:
    virtual irr::gui::IGUIElement* getElement() = 0;
    virtual void setTooltipText(const irr::core::stringw& text) = 0;
    virtual void setTooltipBodyText(const irr::core::stringw& text) = 0;
    // Holds a reference to the image and drops the previous one.
    virtual void setTooltipImage(irr::video::ITexture* image) = 0;
    virtual void place(const irr::core::position2di& position, const irr::core::recti& anchor, bool atMouse,
                       bool flag) = 0;
    // Show: a 400 ms fade-in; hide: a 120 ms fade-out.
    virtual void startFade(bool show) = 0;
    // Ends a running fade at once; a fade-out then leaves the tooltip hidden.
    virtual void endFade() = 0;
    // Sets the tooltip element's own tooltip position and refreshes its own tooltip data.
    virtual void refreshOwnToolTip(const irr::core::position2di& position) = 0;

protected:
    ~IQVGUITooltip() = default;
};

// What the input needs of the rest of the client.
class IInputHost
{
public:
    // The game clock in milliseconds.
    virtual std::uint64_t getClockTime() = 0;
    // False while the client takes no mouse input.
    virtual bool isMouseInputAccepted() = 0;
    // While a drag runs the cursor shows "move" and draws the drag image each frame.
    virtual void beginDragCursor() = 0;
    virtual void endDragCursor() = 0;
    // The shared tooltip, created under the root on first use; null when it cannot be made. The input
    // keeps the element's creation reference.
    virtual IQVGUITooltip* createToolTip() = 0;

protected:
    ~IInputHost() = default;
};

// What the cursor draws beside itself while an element is dragged; the code that starts a drag fills it.
struct DragImage
{
    irr::video::ITexture* texture = nullptr;
    QVGUISpriteBank* spriteBank = nullptr;
    irr::s32 spriteIndex = -1;
    irr::video::SColor color{255, 255, 255, 255};
};

class QVGUIInput
{
public:
    static constexpr irr::u32 kMouseTrailSize = 32;
    struct TrailRecord
    {
        irr::s32 x = 0;
        irr::s32 y = 0;
        std::uint64_t time = 0;
    };
    enum EDragState : irr::s32
    {
        DRAG_IDLE = 0,
        DRAG_PRESSED = 1,
        DRAG_DRAGGING = 2
    };

    QVGUIInput(irr::gui::IGUIElement* root, IInputHost& host);
    ~QVGUIInput();
    QVGUIInput(const QVGUIInput&) = delete;
    QVGUIInput& operator=(const QVGUIInput&) = delete;

    bool postEventFromUser(const irr::SEvent& event);
    // Whether the event forwarder swallows a Control key over a list or table that has not the focus.
    bool swallowsControlKey(const irr::SEvent& event, const irr::core::position2di& cursor) const;

    bool setFocus(irr::gui::IGUIElement* element);
    irr::gui::IGUIElement* getFocus() const { return Focus; }
    bool removeFocus(irr::gui::IGUIElement* element);
    bool hasFocus(irr::gui::IGUIElement* element) const { return element == Focus; }
    // Visible, with every ancestor below the root, and in this root's tree.
    bool isReachable(irr::gui::IGUIElement* element) const;
    irr::gui::IGUIElement* getHovered() const { return Hovered; }
    void clearHovered();
    // Focus and hover let go of everything (the environment's clear).
    void releaseFocusAndHover();

    void setInputInterceptor(irr::IEventReceiver* interceptor, irr::s32 flags);
    irr::IEventReceiver* getInputInterceptor() const { return Interceptor; }

    // Forgets an element that is being destroyed: the drag it is in ends, its tooltip hides.
    void forgetElement(irr::gui::IGUIElement* element);

    const irr::core::position2di& getMousePosition() const { return MousePosition; }
    // age 0 is the newest record.
    const TrailRecord& getMouseTrailRecord(irr::u32 age) const;
    irr::s32 getMousePauseTime() const { return MousePauseTime; }
    void setMousePauseTime(irr::s32 ms) { MousePauseTime = ms; }
    irr::s32 getMousePauseDistance() const { return MousePauseDistance; }
    void setMousePauseDistance(irr::s32 pixels) { MousePauseDistance = pixels; }

    irr::s32 getDragState() const { return DragState; }
    irr::gui::IGUIElement* getDraggedElement() const { return DraggedElement; }
    DragImage& getDragImage() { return Drag; }
    void clearDragImage();
    void drawDragImage(irr::video::IVideoDriver* driver, irr::s32 x, irr::s32 y);

    // x or y -1 places the tooltip at the mouse.
    void showToolTip(irr::gui::IGUIElement* owner, const irr::core::stringw& text,
                     const irr::core::stringw* body, irr::video::ITexture* image,
                     const irr::core::recti& anchor, bool flag, irr::s32 x, irr::s32 y);
    void updateToolTip(irr::gui::IGUIElement* owner, const irr::core::stringw& text,
                       const irr::core::stringw* body, irr::video::ITexture* image, irr::s32 x, irr::s32 y);
    void hideToolTip(irr::gui::IGUIElement* owner);
    // Null when the tooltip was ended, else owner.
    irr::gui::IGUIElement* hideToolTipNow(irr::gui::IGUIElement* owner);
    // Fades the tooltip and forgets its owner once the owner or one of its ancestors is hidden: a hidden
    // window's children no longer run their hover step, so nothing else would take the tooltip away.
    void hideToolTipOfHiddenOwner();
    irr::gui::IGUIElement* getToolTipOwner() const { return ToolTipOwner; }
    IQVGUITooltip* getToolTip() const { return ToolTip; }

private:
    bool handleMouse(const irr::SEvent& event);
    bool handleKey(const irr::SEvent& event);
    void recordTrail(const irr::core::position2di& position);
    void updateHovered(const irr::core::position2di& position);
    void handleDrag(const irr::SEvent::SMouseInput& mouse);
    void endDrag();
    void sendDragEvent(irr::gui::IGUIElement* caller, irr::gui::IGUIElement* element, irr::s32 type);
    bool dispatch(irr::gui::IGUIElement* element, const irr::SEvent& event);
    irr::gui::IGUIElement* nextTabElement(bool reverse, bool group) const;

    irr::gui::IGUIElement* Root;
    IInputHost& Host;
    irr::gui::IGUIElement* Hovered = nullptr;
    irr::gui::IGUIElement* Focus = nullptr;
    IQVGUITooltip* ToolTip = nullptr;
    irr::gui::IGUIElement* ToolTipOwner = nullptr;
    std::uint64_t ToolTipShownTime = 0;
    irr::core::position2di MousePosition{0, 0};
    TrailRecord MouseTrail[kMouseTrailSize];
    irr::u32 MouseTrailIndex = 0;
    irr::s32 MousePauseTime = 1000;
    irr::s32 MousePauseDistance = 40;
    irr::s32 DragState = DRAG_IDLE;
    bool DispatchingDragEvent = false;
    bool DragCursorShown = false;
    irr::gui::IGUIElement* DraggedElement = nullptr;
    irr::core::position2di DragPressPosition{0, 0};
    DragImage Drag;
    irr::IEventReceiver* Interceptor = nullptr;
    irr::s32 InterceptorFlags = 0;
};

} // namespace qvgui

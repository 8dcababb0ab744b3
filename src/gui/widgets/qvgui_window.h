// The frame of every dialog: an optional title bar with caption and close, restore and minimize buttons,
// a background, dragging with edge snapping and resizing by grip bands along chosen edges.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/text/kept_text.h"

namespace qvgui
{

class IQVGUIButton;

constexpr s32 kWindowType = 122;

// Bits of a window's flag set.
enum EQVGUI_WINDOW_FLAG
{
    EQVWF_CLOSE_BUTTON = 1,
    EQVWF_TITLE_BAR = 2,
    EQVWF_RESTORE_BUTTON = 4,
    EQVWF_MINIMIZE_BUTTON = 8
};

class IQVGUIWindow : public QVGUIElement, public IQVGUIWindowFrame
{
public:
    IQVGUIWindow(s32 type, IElementEnvironment* environment, IGUIElement* parent, s32 id,
                 const irr::core::rect<s32>& rectangle)
        : QVGUIElement(type, environment, parent, id, rectangle)
    {
    }

    virtual IQVGUIButton* getCloseButton() const = 0;
    virtual IQVGUIButton* getMinimizeButton() const = 0;
    virtual IQVGUIButton* getMaximizeButton() const = 0;
    virtual const irr::core::rect<s32>* getResizeRect() const = 0;
    virtual bool hasFlag(s32 mask) const = 0;
    virtual void setTopResizable(bool resizable) = 0;
    virtual bool isTopResizable() const = 0;
    virtual void setRightResizable(bool resizable) = 0;
    virtual bool isRightResizable() const = 0;
    virtual void setBottomResizable(bool resizable) = 0;
    virtual bool isBottomResizable() const = 0;
    virtual void setLeftResizable(bool resizable) = 0;
    virtual void setResizeBorderWidth(s32 width) = 0;
    virtual bool isLeftResizable() const = 0;
    virtual void setMovable(bool movable) = 0;
    virtual bool isMovable() const = 0;
    virtual void setDrawBackground(bool draw) = 0;
    bool getDrawBackground() const override = 0;
    virtual void setBorderStyle(s32 style) = 0;
    s32 getBorderStyle() const override = 0;
};

class QVGUIWindow : public IQVGUIWindow
{
public:
    QVGUIWindow(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                const irr::core::rect<s32>& rectangle, s32 flags, s32 type = kWindowType);
    ~QVGUIWindow() override;

    IQVGUIButton* getCloseButton() const override { return CloseButton; }
    IQVGUIButton* getMinimizeButton() const override { return MinimizeButton; }
    IQVGUIButton* getMaximizeButton() const override { return RestoreButton; }
    const irr::core::rect<s32>* getResizeRect() const override { return &ResizeRect; }
    bool hasFlag(s32 mask) const override { return (Flags & mask) != 0; }
    void setTopResizable(bool resizable) override;
    bool isTopResizable() const override { return TopResizable; }
    void setRightResizable(bool resizable) override;
    bool isRightResizable() const override { return RightResizable; }
    void setBottomResizable(bool resizable) override;
    bool isBottomResizable() const override { return BottomResizable; }
    void setLeftResizable(bool resizable) override;
    void setResizeBorderWidth(s32 width) override { ResizeBorderWidth = width; }
    bool isLeftResizable() const override { return LeftResizable; }
    void setMovable(bool movable) override;
    bool isMovable() const override { return Movable; }
    void setDrawBackground(bool draw) override { DrawBackground = draw; }
    bool getDrawBackground() const override { return DrawBackground; }
    void setBorderStyle(s32 style) override { BorderStyle = style; }
    s32 getBorderStyle() const override { return BorderStyle; }
    bool isSquare() const { return Square; }
    void setSquare(bool square) { Square = square; }
    void setFaderWindow(bool fader) { FaderWindow = fader; }
    void setStayAtBack(bool stayAtBack) { StayAtBack = stayAtBack; }

    bool getHideOnLogout() const { return HideOnLogout; }
    void setHideOnLogout(bool hide) { HideOnLogout = hide; }
    bool getStayAtBack() const { return StayAtBack; }
    s32 getFlags() const { return Flags; }
    s32 getResizeBorderWidth() const { return ResizeBorderWidth; }
    irr::video::SColor getBackgroundColor() const { return BackgroundColor; }
    void setBackgroundColor(irr::video::SColor color) { BackgroundColor = color; }
    bool isDragging() const { return Dragging; }

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    // Snaps to the edges of the screen and of the "floatyContainer" dialog.
    void move(irr::core::position2d<s32> offset) override;
    bool isHeldDown() const override { return Dragging; }
    // A drop on a window is neither taken nor passed to what lies behind it.
    s32 canDrop(IGUIElement* origin, s32 x, s32 y) const override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

protected:
    // Shows the title-bar buttons the flags ask for.
    void applyFlags();
    // Puts the title-bar buttons at the top right of the window's present width. The window does it once,
    // when it is built; a window that sizes itself afterwards calls it again.
    void placeTitleButtons();

private:
    bool onGuiEvent(const irr::SEvent::SGUIEvent& event);
    bool onMouse(const irr::SEvent::SMouseInput& mouse);
    void onPress(const irr::core::position2di& point);
    void resizeStep(s32 x, s32 y);
    void endDrag();
    // Mouse-on-border mask: bits 1 left, 2 right, 4 top, 8 bottom, from the hovered or grabbed edges.
    s32 edgeMask() const;
    void clearHover();
    IQVGUIButton* makeTitleButton(s32 width, const wchar_t* tooltip);

    irr::core::position2di DragStart{0, 0};
    bool Dragging = false;
    bool ResizingTop = false;
    bool ResizingRight = false;
    bool ResizingBottom = false;
    bool ResizingLeft = false;
    irr::core::rect<s32> ResizeRect{0, 0, 0, 0};
    bool HoverTop = false;
    bool HoverRight = false;
    bool HoverBottom = false;
    bool HoverLeft = false;
    bool HideOnLogout = false;
    bool StayAtBack = false;
    IQVGUIButton* CloseButton = nullptr;
    IQVGUIButton* MinimizeButton = nullptr;
    IQVGUIButton* RestoreButton = nullptr;
    s32 Flags;
    s32 ResizeBorderWidth = 3;
    bool TopResizable = false;
    bool RightResizable = false;
    bool BottomResizable = false;
    bool LeftResizable = false;
    bool Square = false;
    bool Movable = false;
    bool DrawBackground = true;
    irr::video::SColor BackgroundColor{0xFFFFFFFF};
    bool FaderWindow = false;
    s32 BorderStyle = 1;
    KeptText Title;
};

// The game status reset at logout: within the root's "spacepanel" children, and through their
// "container" descendants, hides every visible window that asks to be hidden on logout.
void hideWindowsOnLogout(IGUIElement* root);

} // namespace qvgui

// What the element base needs of the GUI environment, the sound controller and the mouse cursor. The
// environment implements the first; tests use doubles.
#pragma once

#include <irrString.h>
#include <irrTypes.h>
#include <position2d.h>
#include <rect.h>

namespace irr::gui
{
class IGUIElement;
class IGUIEnvironment;
class IGUISkin;
} // namespace irr::gui

namespace irr::video
{
class ITexture;
}

namespace qvgui
{

class BindingRegistry;
class IQVGUISkin;
class QVGUIElement;

// Plays a sound file of a category at a volume (negative: the category's default).
class ISoundPlayer
{
public:
    static constexpr irr::f32 kDefaultVolume = -1.f;
    virtual void PlaySoundFile(const irr::core::stringc& file, irr::s32 category, irr::f32 volume) = 0;

protected:
    ~ISoundPlayer() = default;
};

// Shows the mouse cursor of an index (0 "arrow" to 12 "stop").
class ICursorSelector
{
public:
    virtual void SetCursor(irr::s32 cursor) = 0;

protected:
    ~ICursorSelector() = default;
};

// Keeps the mouse events coming to the application window while the pointer is outside it (a window
// being dragged or resized). On X11 the server does this by itself while a button is held (the implicit
// grab of a press), so the client needs no implementation there.
class IMouseCapture
{
public:
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;

protected:
    ~IMouseCapture() = default;
};

// One remembered mouse position and the game-clock time it was seen.
struct MouseTrailEntry
{
    irr::core::position2di position;
    irr::u32 time = 0;
};

class IElementEnvironment
{
public:
    // The engine environment the elements are created in.
    virtual irr::gui::IGUIEnvironment* getEngineEnvironment() = 0;
    virtual irr::gui::IGUIElement* getRootGUIElement() = 0;
    virtual BindingRegistry& getBindingRegistry() = 0;
    virtual bool setFocus(irr::gui::IGUIElement* element) = 0;
    virtual bool hasFocus(irr::gui::IGUIElement* element) const = 0;
    virtual bool removeFocus(irr::gui::IGUIElement* element) = 0;
    // The current skin; asked for another kind than the image skin's, the skin the image skin wraps.
    virtual irr::gui::IGUISkin* getSkinOfType(irr::s32 type) const = 0;
    // The same skin as a toolkit skin, or null when it is none.
    virtual IQVGUISkin* getToolkitSkinOfType(irr::s32 type) const;

    // Hover: the element under the mouse, and forgetting it when it goes away.
    virtual irr::gui::IGUIElement* getHovered() = 0;
    virtual void forgetHovered(irr::gui::IGUIElement* element) = 0;
    // An element going away: the input interceptor, the drag it is in and the tooltip it owns forget it.
    virtual void forgetElement(irr::gui::IGUIElement* element) = 0;

    // The name that the element factories give a type number, or null.
    virtual const irr::c8* getElementTypeName(irr::s32 type) = 0;

    // The shared tooltip.
    virtual void updateToolTip(QVGUIElement* element) = 0;
    virtual void showToolTip(QVGUIElement* element, const irr::core::stringw& text,
                             const irr::core::stringw& body, irr::video::ITexture* image,
                             const irr::core::rect<irr::s32>& anchor, irr::s32 flags,
                             const irr::core::position2di& position) = 0;
    virtual QVGUIElement* getToolTipOwner() = 0;
    // Starts the hiding fade of the tooltip element when there is one.
    virtual void fadeToolTip() = 0;

    // The mouse: where it is, where it was (age 0 newest, up to getMouseTrailSize() - 1), the game clock,
    // and the defaults of the pause test.
    virtual irr::core::position2di getMousePosition() = 0;
    virtual irr::u32 getMouseTrailSize() = 0;
    virtual MouseTrailEntry getMouseTrailEntry(irr::u32 age) = 0;
    virtual irr::u32 getGameTime() = 0;
    virtual irr::u32 getMousePauseTime() = 0;
    virtual irr::s32 getMousePauseSize() = 0;

    // Null when the client has none (yet).
    virtual ISoundPlayer* getSoundPlayer() = 0;
    virtual ICursorSelector* getCursorSelector() = 0;
    virtual IMouseCapture* getMouseCapture() = 0;
    // The root element of a built dialog of the dialog factory, or null.
    virtual irr::gui::IGUIElement* getDialog(const char* name, irr::s32 instance) = 0;

protected:
    ~IElementEnvironment() = default;
};

} // namespace qvgui

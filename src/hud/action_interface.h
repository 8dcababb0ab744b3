// What an action button shows and does (IActionInterface), and the process-wide registry from action tag
// to interface that buttons look their interface up in, anew on every frame and event.
#pragma once

#include <IReferenceCounted.h>
#include <SColor.h>
#include <irrString.h>
#include <rect.h>

#include <cstdint>
#include <map>
#include <string>

namespace irr::video
{
class ITexture;
class IVideoDriver;
} // namespace irr::video
namespace irr::gui
{
class IGUIElement;
}

namespace qvgui
{

class QVGUIActionButton;

// Every answer has a default, so a button bound to a bare interface shows its own images and does nothing.
// The guard words tell a living interface from a destroyed one whose pointer was kept.
class IActionInterface : public irr::IReferenceCounted
{
public:
    static constexpr uint32_t kAlive = 0x55555555;
    static constexpr uint32_t kDead = 0xAAAAAAAA;

    IActionInterface() = default;
    IActionInterface(const IActionInterface&) = delete;
    IActionInterface& operator=(const IActionInterface&) = delete;
    ~IActionInterface() override;

    bool IsAlive() const { return guard_[0] == kAlive && guard_[1] == kAlive; }

    // Dividers cut the first progress bar into this many segments.
    virtual int32_t getSegmentCount() { return 0; }
    // Fill fractions of the two progress bars; below 0 a bar is not drawn.
    virtual float getProgress() { return 0.f; }
    virtual float getProgress2() { return 0.f; }
    // Picks ActiveImageReady over ActiveImage while active.
    virtual bool isReady() { return true; }
    // True with a colour blended into the button's tint for one frame.
    virtual bool getTintColor(irr::video::SColor& /*color*/) { return false; }
    virtual irr::video::ITexture* getIconTexture() { return nullptr; }
    // The toolkit sprite bank of the icon, or none.
    virtual const char* getIconSpriteBankName() { return nullptr; }
    // Below 0: no sprite.
    virtual int32_t getIconSpriteIndex() { return 0; }
    virtual void drawExtra(irr::video::IVideoDriver* /*driver*/, const irr::core::recti& /*iconArea*/,
                           const irr::core::recti& /*clip*/)
    {
    }
    // The labels' texts, read by every button on every frame: a reference that holds until the next call.
    virtual const irr::core::stringw& getTopLeftText() { return NoText(); }
    virtual const irr::core::stringw& getTopRightText() { return NoText(); }
    virtual const irr::core::stringw& getBottomText() { return NoText(); }
    virtual irr::core::stringw getToolTipBody() { return {}; }
    virtual irr::core::stringw getToolTipText() { return {}; }
    virtual irr::video::ITexture* getToolTipImage() { return nullptr; }
    virtual void activate() {}
    virtual void activateSecondary() {}
    virtual void onHoverEnter() {}
    virtual void onHoverLeave() {}
    virtual void onMousePaused() {}
    virtual void onMouseUnpaused() {}
    virtual void onDragStart(QVGUIActionButton* /*button*/) {}
    // True when the interface took the dropped element.
    virtual bool onDrop(QVGUIActionButton* /*button*/, irr::gui::IGUIElement* /*dropped*/) { return false; }
    // Per-frame work; the frame calls it on the interface registered under "target".
    virtual void update() {}
    virtual bool isEnabled() { return true; }
    virtual bool isActive() { return false; }

protected:
    // The empty text, for the labels an interface leaves blank.
    static const irr::core::stringw& NoText();

private:
    uint32_t guard_[2] = {kAlive, kAlive};
};

// Opened by a button around the questions it asks its interface in one frame. Nothing but those questions
// runs while it is open, so an interface may reuse a look-up that several answers share until it closes.
// Scopes do not nest. Main thread only.
class ActionQueryScope
{
public:
    ActionQueryScope() { current_ = ++last_; }
    ~ActionQueryScope() { current_ = 0; }
    ActionQueryScope(const ActionQueryScope&) = delete;
    ActionQueryScope& operator=(const ActionQueryScope&) = delete;
    // The open scope's number, never the same twice; 0 while none is open.
    static std::uint64_t Current() { return current_; }

private:
    static inline std::uint64_t last_ = 0;
    static inline std::uint64_t current_ = 0;
};

// The tag of the one interface of the player's current target.
inline constexpr const char* kTargetActionTag = "target";

// Action tag to interface, one reference held per entry. Main thread only.
class ActionRegistry
{
public:
    static ActionRegistry& Get();

    // The living interface under the tag, or none (an empty tag, a missing or dead entry). No reference
    // is handed out.
    IActionInterface* Find(const std::string& tag) const;
    bool Contains(const std::string& tag) const { return entries_.count(tag) != 0; }
    // Stores the interface under the tag, taking over the caller's reference; an interface already there
    // is dropped.
    void Set(const std::string& tag, IActionInterface* action);
    // Drops the entry's interface and removes the entry.
    void Remove(const std::string& tag);
    // Drops every entry (process end, tests).
    void Clear();
    std::size_t Size() const { return entries_.size(); }
    // Changes whenever an entry is stored or removed: until then Find gives each tag the same interface
    // (or none once it has died).
    std::uint64_t Generation() const { return generation_; }

private:
    std::map<std::string, IActionInterface*> entries_;
    std::uint64_t generation_ = 1;
};

} // namespace qvgui

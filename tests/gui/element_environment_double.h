// An element environment for tests: the engine's GUI environment of a null device as the root, a real
// binding registry, and recorded tooltip, sound and cursor calls; hover, mouse and clock set by the test.
#pragma once

#include "gui/toolkit/binding_registry.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_input.h"

#include "support/null_device.h"

#include <string>
#include <vector>

// Gives toolkit elements a surrounding they can run in without a window: the engine side (GUI
// environment, root and skin) comes from a null device, while focus, hover, mouse, trail and clock
// are plain public members. Sounds and cursor changes come back to the object itself, because it
// hands itself out as player and selector, and end up in lists that a test reads afterwards.
// Nothing moves by itself: time and mouse stand still until a test changes them.
class ElementEnvironmentDouble : public qvgui::IElementEnvironment,
                                 public qvgui::ISoundPlayer,
                                 public qvgui::ICursorSelector
{
public:
    ElementEnvironmentDouble() = default;
    // The elements go while the double still answers them.
    ~ElementEnvironmentDouble() { device.device->getGUIEnvironment()->clear(); }
    ElementEnvironmentDouble(const ElementEnvironmentDouble&) = delete;
    ElementEnvironmentDouble& operator=(const ElementEnvironmentDouble&) = delete;

    irr::gui::IGUIEnvironment* getEngineEnvironment() override { return device.device->getGUIEnvironment(); }
    irr::gui::IGUIElement* getRootGUIElement() override
    {
        return device.device->getGUIEnvironment()->getRootGUIElement();
    }
    qvgui::BindingRegistry& getBindingRegistry() override { return registry; }
    bool setFocus(irr::gui::IGUIElement* element) override
    {
        // Only the pointer is kept; no focus event is sent and the engine's own focus is not
        // touched.
        focus = element;
        return true;
    }
    bool hasFocus(irr::gui::IGUIElement* element) const override { return focus == element; }
    bool removeFocus(irr::gui::IGUIElement* element) override
    {
        // Another element cannot take the focus from its holder: the call then changes nothing,
        // yet still answers true.
        if (focus == element)
            focus = nullptr;
        return true;
    }
    irr::gui::IGUISkin* getSkinOfType(irr::s32) const override
    {
        // The requested type is ignored, so each one gets the engine's current skin.
        return device.device->getGUIEnvironment()->getSkin();
    }
    irr::gui::IGUIElement* getHovered() override { return hovered; }
    void forgetHovered(irr::gui::IGUIElement* element) override
    {
        // Compared first, so that an element that goes leaves no dangling pointer and any other
        // hover stays.
        if (hovered == element)
            hovered = nullptr;
    }
    void forgetElement(irr::gui::IGUIElement* element) override
    {
        if (forgetTarget)
            forgetTarget->forgetElement(element);
    }
    const irr::c8* getElementTypeName(irr::s32 type) override { return type == 123 ? "container" : nullptr; }
    void updateToolTip(qvgui::QVGUIElement*) override { ++toolTipUpdates; }
    void showToolTip(qvgui::QVGUIElement* element, const irr::core::stringw& text, const irr::core::stringw&,
                     irr::video::ITexture*, const irr::core::rect<irr::s32>&, irr::s32,
                     const irr::core::position2di&) override
    {
        // The owner stays set after fadeToolTip, which only counts; a test that needs none must
        // reset it.
        toolTipOwner = element;
        shownToolTips.push_back(text.c_str());
    }
    qvgui::QVGUIElement* getToolTipOwner() override { return toolTipOwner; }
    void fadeToolTip() override { ++toolTipFades; }
    irr::core::position2di getMousePosition() override { return mouse; }
    irr::u32 getMouseTrailSize() override { return static_cast<irr::u32>(trail.size()); }
    // Age 0 is the newest entry. There is no bounds check, so the age must be below
    // getMouseTrailSize().
    qvgui::MouseTrailEntry getMouseTrailEntry(irr::u32 age) override { return trail[age]; }
    irr::u32 getGameTime() override { return now; }
    irr::u32 getMousePauseTime() override { return 1000; }
    irr::s32 getMousePauseSize() override { return 40; }
    qvgui::ISoundPlayer* getSoundPlayer() override { return this; }
    qvgui::ICursorSelector* getCursorSelector() override { return this; }
    qvgui::IMouseCapture* getMouseCapture() override { return nullptr; }
    irr::gui::IGUIElement* getDialog(const char*, irr::s32) override { return nullptr; }

    void PlaySoundFile(const irr::core::stringc& file, irr::s32 category, irr::f32 /*volume*/) override
    {
        // File "a.wav" in category 2 is recorded as "a.wav/2"; the volume is dropped.
        sounds.push_back(std::string(file.c_str()) + "/" + std::to_string(category));
    }
    void SetCursor(irr::s32 cursor) override { cursors.push_back(cursor); }

    // Declared first and so destroyed last, after the registry and the recorded calls.
    NullDevice device;
    qvgui::BindingRegistry registry;
    irr::gui::IGUIElement* focus = nullptr;
    irr::gui::IGUIElement* hovered = nullptr;
    qvgui::QVGUIElement* toolTipOwner = nullptr;
    int toolTipUpdates = 0;
    int toolTipFades = 0;
    std::vector<std::wstring> shownToolTips;
    irr::core::position2di mouse;
    // Newest first.
    std::vector<qvgui::MouseTrailEntry> trail;
    irr::u32 now = 0;
    std::vector<std::string> sounds;
    std::vector<irr::s32> cursors;
    // Where elements being destroyed are reported, when a test has an input.
    qvgui::QVGUIInput* forgetTarget = nullptr;
};

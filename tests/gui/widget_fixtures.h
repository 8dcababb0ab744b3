// Shared fixtures of the widget tests: a fixed-width font and a skin that record what they are asked to
// draw, and a toolkit environment on the null device that uses them and records sounds and cursors.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/text/wide_text.h"

#include "gui_events.h"
#include "toolkit_environment.h"

#include <IGUIFont.h>
#include <IOSOperator.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Every character is kWidth by kHeight pixels; drawn texts are recorded.
class FixedWidthFont : public irr::gui::IGUIFont
{
public:
    static constexpr irr::s32 kWidth = 8;
    static constexpr irr::s32 kHeight = 12;

    struct DrawnText
    {
        std::wstring text;
        irr::core::recti rect;
        irr::video::SColor color;
        bool hcenter;
        bool vcenter;
        bool clipped;
        irr::core::recti clip;
    };

    void draw(const irr::core::stringw& text, const irr::core::recti& position, irr::video::SColor color,
              bool hcenter = false, bool vcenter = false, const irr::core::recti* clip = nullptr) override
    {
        drawn.push_back({text.c_str(), position, color, hcenter, vcenter, clip != nullptr,
                         clip ? *clip : irr::core::recti()});
    }
    irr::core::dimension2du getDimension(const wchar_t* text) const override
    {
        ++measured;
        return irr::core::dimension2du(static_cast<irr::u32>(std::wstring(text).size() * kWidth), kHeight);
    }
    irr::s32 getCharacterFromPos(const wchar_t* text, irr::s32 x) const override
    {
        const irr::s32 index = x / kWidth;
        return x >= 0 && index < static_cast<irr::s32>(std::wstring(text).size()) ? index : -1;
    }
    void setKerningWidth(irr::s32) override {}
    void setKerningHeight(irr::s32) override {}
    irr::s32 getKerningWidth(const wchar_t* = nullptr, const wchar_t* = nullptr) const override { return 0; }
    irr::s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}

    std::vector<DrawnText> drawn;
    // How many texts were measured.
    mutable int measured = 0;
};

// The OS operator's clipboard, kept in memory.
class ClipboardDouble : public irr::IOSOperator
{
public:
    const irr::core::stringc& getOperatingSystemVersion() const override { return version; }
    void copyToClipboard(const irr::c8* text) const override { content = text; }
    const irr::c8* getTextFromClipboard() const override { return content.c_str(); }
    bool getProcessorSpeedMHz(irr::u32*) const override { return false; }
    bool getSystemMemory(irr::u32*, irr::u32*) const override { return false; }

    mutable std::string content;
    irr::core::stringc version;
};

// A toolkit skin that draws nothing: it records each tinted operation by name with its rectangle and
// tint, and answers colours, sizes, texts and its one font from tables a test may change.
class RecordingSkin : public qvgui::IQVGUISkin
{
public:
    struct Call
    {
        std::string operation;
        irr::core::recti rect;
        irr::video::SColorf tint;
        irr::gui::IGUIElement* element;
        // The colour the caller passed, where the operation takes one (none: transparent black).
        irr::video::SColor color{0};
    };

    explicit RecordingSkin(irr::gui::IGUIFont* font) : Font(font)
    {
        for (irr::u32 i = 0; i < kColorCount; ++i)
            Colors[i] = irr::video::SColor(255, i * 10, 100, 200);
        for (irr::s32 i = 0; i < irr::gui::EGDS_COUNT; ++i)
            Sizes[i] = 10;
        Sizes[irr::gui::EGDS_WINDOW_BUTTON_WIDTH] = 16;
        Sizes[irr::gui::EGDS_MESSAGE_BOX_WIDTH] = 300;
        Sizes[irr::gui::EGDS_MESSAGE_BOX_HEIGHT] = 120;
        Sizes[irr::gui::EGDS_BUTTON_WIDTH] = 60;
        Sizes[irr::gui::EGDS_BUTTON_HEIGHT] = 20;
    }

    irr::gui::EGUI_SKIN_TYPE getType() const override
    {
        return static_cast<irr::gui::EGUI_SKIN_TYPE>(qvgui::kImageSkinType);
    }
    irr::video::SColor getColor(irr::gui::EGUI_DEFAULT_COLOR color) const override
    {
        return static_cast<irr::u32>(color) < kColorCount ? Colors[color] : irr::video::SColor(0);
    }
    void setColor(irr::gui::EGUI_DEFAULT_COLOR which, irr::video::SColor color) override
    {
        if (static_cast<irr::u32>(which) < kColorCount)
            Colors[which] = color;
    }
    irr::s32 getSize(irr::gui::EGUI_DEFAULT_SIZE size) const override { return Sizes[size]; }
    void setSize(irr::gui::EGUI_DEFAULT_SIZE which, irr::s32 size) override { Sizes[which] = size; }
    const wchar_t* getDefaultText(irr::gui::EGUI_DEFAULT_TEXT text) const override { return Texts[text]; }
    void setDefaultText(irr::gui::EGUI_DEFAULT_TEXT, const wchar_t*) override {}
    irr::gui::IGUIFont* getFont(irr::gui::EGUI_DEFAULT_FONT = irr::gui::EGDF_DEFAULT) const override
    {
        return Font;
    }
    void setFont(irr::gui::IGUIFont*, irr::gui::EGUI_DEFAULT_FONT = irr::gui::EGDF_DEFAULT) override {}
    irr::gui::IGUISpriteBank* getSpriteBank() const override { return nullptr; }
    void setSpriteBank(irr::gui::IGUISpriteBank*) override {}
    irr::u32 getIcon(irr::gui::EGUI_DEFAULT_ICON icon) const override { return static_cast<irr::u32>(icon); }
    void setIcon(irr::gui::EGUI_DEFAULT_ICON, irr::u32) override {}

    using qvgui::IQVGUISkin::draw2DRectangle;
    using qvgui::IQVGUISkin::draw3DButtonPanePressed;
    using qvgui::IQVGUISkin::draw3DButtonPaneStandard;
    using qvgui::IQVGUISkin::draw3DMenuPane;
    using qvgui::IQVGUISkin::draw3DSunkenPane;
    using qvgui::IQVGUISkin::draw3DTabBody;
    using qvgui::IQVGUISkin::draw3DTabButton;
    using qvgui::IQVGUISkin::draw3DToolBar;
    using qvgui::IQVGUISkin::draw3DWindowBackground;
    using qvgui::IQVGUISkin::drawIcon;

    void draw3DButtonPaneStandard(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                                  const irr::core::recti*, const irr::video::SColorf& tint) override
    {
        calls.push_back({"buttonPane", rect, tint, element});
    }
    void draw3DButtonPanePressed(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                                 const irr::core::recti*, const irr::video::SColorf& tint) override
    {
        calls.push_back({"buttonPanePressed", rect, tint, element});
    }
    void draw3DSunkenPane(irr::gui::IGUIElement* element, irr::video::SColor background, bool, bool,
                          const irr::core::recti& rect, const irr::core::recti*,
                          const irr::video::SColorf& tint) override
    {
        calls.push_back({"sunkenPane", rect, tint, element, background});
    }
    // The title bar is the top kTitleHeight pixels.
    irr::core::recti draw3DWindowBackground(irr::gui::IGUIElement* element, bool drawTitleBar,
                                            irr::video::SColor, const irr::core::recti& rect,
                                            const irr::core::recti*, const irr::video::SColor* background,
                                            const irr::video::SColorf& tint) override
    {
        calls.push_back({drawTitleBar ? "windowWithTitle" : "window", rect, tint, element,
                         background ? *background : irr::video::SColor(0)});
        irr::core::recti title = rect;
        title.LowerRightCorner.Y = title.UpperLeftCorner.Y + kTitleHeight;
        return title;
    }
    void draw3DMenuPane(irr::gui::IGUIElement* element, const irr::core::recti& rect, const irr::core::recti*,
                        const irr::video::SColorf& tint) override
    {
        calls.push_back({"menuPane", rect, tint, element});
    }
    void draw3DToolBar(irr::gui::IGUIElement* element, const irr::core::recti& rect, const irr::core::recti*,
                       const irr::video::SColorf& tint) override
    {
        calls.push_back({"toolBar", rect, tint, element});
    }
    void draw3DTabButton(irr::gui::IGUIElement* element, bool, const irr::core::recti& rect,
                         const irr::core::recti*, irr::gui::EGUI_ALIGNMENT,
                         const irr::video::SColorf& tint) override
    {
        calls.push_back({"tabButton", rect, tint, element});
    }
    void draw3DTabBody(irr::gui::IGUIElement* element, bool, bool, const irr::core::recti& rect,
                       const irr::core::recti*, irr::s32, irr::gui::EGUI_ALIGNMENT,
                       const irr::video::SColorf& tint) override
    {
        calls.push_back({"tabBody", rect, tint, element});
    }
    void drawIcon(irr::gui::IGUIElement* element, irr::gui::EGUI_DEFAULT_ICON icon,
                  const irr::core::position2di position, irr::u32, irr::u32, bool, const irr::core::recti*,
                  const irr::video::SColorf& tint) override
    {
        calls.push_back({"icon" + std::to_string(static_cast<int>(icon)),
                         irr::core::recti(position, position), tint, element});
    }
    void draw2DRectangle(irr::gui::IGUIElement* element, const irr::video::SColor& color,
                         const irr::core::recti& rect, const irr::core::recti*,
                         const irr::video::SColorf& tint) override
    {
        calls.push_back({"rectangle", rect, tint, element, color});
    }

    // The names of the recorded operations, in order.
    std::vector<std::string> operations() const
    {
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.operation);
        return names;
    }

    static constexpr irr::s32 kTitleHeight = 20;
    std::vector<Call> calls;

private:
    irr::gui::IGUIFont* Font;
    // The engine's colours and the client skin's own after them (the chat frame's four), as the skin keeps.
    static constexpr irr::u32 kColorCount = irr::gui::EGDC_COUNT + 4;
    irr::video::SColor Colors[kColorCount];
    irr::s32 Sizes[irr::gui::EGDS_COUNT];
    const wchar_t* Texts[irr::gui::EGDT_COUNT] = {L"OK",    L"Cancel",   L"Yes",      L"No",
                                                  L"Close", L"Maximize", L"Minimize", L"Restore"};
};

// A container that records the GUI events its children send it, as "<caller's name>:<event number>".
class EventRecordingParent : public qvgui::QVGUIContainer
{
public:
    EventRecordingParent(qvgui::QVGUIEnvironment& environment, const irr::core::recti& rectangle,
                         std::vector<std::string>& log)
        : QVGUIContainer(&environment, nullptr, rectangle), Log(log)
    {
    }
    bool OnEvent(const irr::SEvent& event) override
    {
        if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.Caller != this)
        {
            auto* caller = qvgui::asToolkitElement(event.GUIEvent.Caller);
            const int type = static_cast<int>(event.GUIEvent.EventType);
            Log.push_back(std::string(caller ? caller->getIdName().c_str() : "?") + ":" +
                          std::to_string(type));
            if (std::find(absorbed.begin(), absorbed.end(), type) != absorbed.end())
                return true;
        }
        if (logMouse && event.EventType == irr::EET_MOUSE_INPUT_EVENT &&
            event.MouseInput.Event != irr::EMIE_MOUSE_MOVED)
            Log.push_back("mouse:" + std::to_string(static_cast<int>(event.MouseInput.Event)));
        return QVGUIContainer::OnEvent(event);
    }

    // GUI event types the parent takes (answers true to).
    std::vector<int> absorbed;
    // Also log the mouse presses and releases that reach the parent, as "mouse:<event>".
    bool logMouse = false;

private:
    std::vector<std::string>& Log;
};

// The toolkit environment with the recording skin and font, and recorded sounds and cursor changes.
class WidgetEnvironment : public qvgui::ISoundPlayer, public qvgui::ICursorSelector
{
public:
    WidgetEnvironment()
    {
        font = new FixedWidthFont();
        skin = new RecordingSkin(font);
        toolkit.environment->setSkin(skin);
        toolkit.environment->setSoundPlayer(this);
        toolkit.environment->setCursorSelector(this);
    }
    ~WidgetEnvironment()
    {
        toolkit.environment->clear();
        skin->drop();
        font->drop();
    }
    WidgetEnvironment(const WidgetEnvironment&) = delete;
    WidgetEnvironment& operator=(const WidgetEnvironment&) = delete;

    qvgui::QVGUIEnvironment& environment() { return *toolkit.environment; }

    // Sounds at their default volume are logged as "sound <file>/<category>", others with "@<volume>".
    void PlaySoundFile(const irr::core::stringc& file, irr::s32 category, irr::f32 volume) override
    {
        std::string entry = "sound " + std::string(file.c_str()) + "/" + std::to_string(category);
        if (volume >= 0.f)
            entry += "@" + std::to_string(volume).substr(0, 4);
        log.push_back(entry);
    }
    void SetCursor(irr::s32 cursor) override { cursors.push_back(cursor); }

    // Records each emission of the signal in the log under the name.
    void watch(sigslot::signal0& signal, const std::string& name)
    {
        probes.push_back(std::make_unique<Probe>(log, name));
        signal.connect(probes.back().get(), &Probe::fire);
    }

    // Records each emission of a text signal as "<name> <text>".
    void watch(qvgui::QVGUIElement::TextSignal& signal, const std::string& name)
    {
        textProbes.push_back(std::make_unique<TextProbe>(log, name));
        signal.connect(textProbes.back().get(), &TextProbe::fire);
    }

    // The left button pressed at a point, the mouse moved there with it held, and let go there.
    void press(irr::core::position2di point) { postHeld(irr::EMIE_LMOUSE_PRESSED_DOWN, point); }
    void moveHeld(irr::core::position2di point) { postHeld(irr::EMIE_MOUSE_MOVED, point); }
    void release(irr::core::position2di point)
    {
        environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, point.X, point.Y));
    }
    // Presses at a point, moves with the button held through the points and lets go at the last.
    void drag(irr::core::position2di from, std::initializer_list<irr::core::position2di> path)
    {
        press(from);
        irr::core::position2di last = from;
        for (const irr::core::position2di& point : path)
            moveHeld(last = point);
        release(last);
    }

    // Sends a left click at a point: the press and the release.
    void click(irr::s32 x, irr::s32 y, irr::s32 releaseX, irr::s32 releaseY)
    {
        environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, x, y));
        environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, x, y));
        environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, releaseX, releaseY));
        environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, releaseX, releaseY));
    }
    void click(irr::s32 x, irr::s32 y) { click(x, y, x, y); }
    // A key pressed and, when release is set, let go.
    void key(irr::EKEY_CODE code, bool pressed)
    {
        irr::SEvent event = KeyEvent(code);
        event.KeyInput.PressedDown = pressed;
        environment().postEventFromUser(event);
    }

    ToolkitEnvironment toolkit;
    FixedWidthFont* font;
    RecordingSkin* skin;
    // Sounds, watched signals and whatever a test adds, in the order they happened.
    std::vector<std::string> log;
    std::vector<irr::s32> cursors;

private:
    void postHeld(irr::EMOUSE_INPUT_EVENT kind, irr::core::position2di point)
    {
        irr::SEvent event = MouseEvent(kind, point.X, point.Y);
        event.MouseInput.ButtonStates = irr::EMBSM_LEFT;
        environment().postEventFromUser(event);
    }

    struct Probe : public qvgui::SlotHolder
    {
        Probe(std::vector<std::string>& log, std::string name) : Log(log), Name(std::move(name)) {}
        void fire() { Log.push_back(Name); }
        std::vector<std::string>& Log;
        std::string Name;
    };
    struct TextProbe : public qvgui::SlotHolder
    {
        TextProbe(std::vector<std::string>& log, std::string name) : Log(log), Name(std::move(name)) {}
        void fire(const irr::core::stringw& text)
        {
            Log.push_back(Name + " " + qvgui::narrowed(text.c_str()));
        }
        std::vector<std::string>& Log;
        std::string Name;
    };
    std::vector<std::unique_ptr<Probe>> probes;
    std::vector<std::unique_ptr<TextProbe>> textProbes;
};

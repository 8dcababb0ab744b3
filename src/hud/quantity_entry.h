// The quantity entry: a dialog-like widget built by code (type 148, no type name) with which the player
// enters a whole number: a prompt, the number in bracketed thousands groups, the limits with "Min" and
// "Max" buttons, and "Cancel" and the confirm button. Closing emits the result signal once with the entry
// itself and takes the entry off its parent; the receiver reads result() and value().
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "hud/quantity_edit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace irr::gui
{
class IGUIFont;
}

namespace qvgui
{
class IQVGUIButton;
class QVGUIStaticText;
} // namespace qvgui

namespace qvgui::quantentry
{

class QVGUIQuantityEntry : public QVGUIElement
{
public:
    // Where one shown group lies (relative to the entry) and the text it shows.
    struct GroupLayout
    {
        irr::core::recti group;
        irr::core::recti inner;
        irr::core::recti text;
        irr::core::recti commaGap;
        irr::core::recti wheelZone;
        irr::core::recti comma;
        std::array<s32, 4> offsets{};
        std::wstring shown;
    };

    // A negative minimum or maximum means none; missing captions become "Cancel" and "Confirm".
    QVGUIQuantityEntry(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle,
                       int64_t initial, int64_t minimum, int64_t maximum, const wchar_t* unit,
                       const wchar_t* prompt, const wchar_t* confirm = nullptr, const wchar_t* cancel = nullptr);
    ~QVGUIQuantityEntry() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    // Puts the entry as an empty rectangle at its parent's centre; the first draw grows it around it.
    void centerOnParent();
    // Lays the entry out as its next draw does, without drawing (sizes, groups and children).
    void layOut();
    // The hover answer for a screen point: kind, group, character (HoverKind).
    std::array<int32_t, 3> hitTest(irr::core::position2di point) const;

    int32_t result() const { return Edit.result(); }
    int64_t value() const { return Edit.value(); }
    const std::wstring& unit() const { return Unit; }
    QuantityEdit& edit() { return Edit; }
    const std::vector<GroupLayout>& groupLayouts() const { return Groups; }
    const irr::core::recti& digitsArea() const { return DigitsArea; }
    irr::core::dimension2di minimumSize() const { return MinimumSize; }
    IQVGUIButton* confirmButton() const { return ConfirmButton; }
    IQVGUIButton* cancelButton() const { return CancelButton; }
    IQVGUIButton* minButton() const { return MinButton; }
    IQVGUIButton* maxButton() const { return MaxButton; }
    QVGUIStaticText* promptText() const { return PromptText; }
    const wchar_t* decorationText() const { return Decoration; }
    // Whether the guard words are intact (they are broken on destruction).
    bool guardIntact() const;

    // Emitted once, on closing, with the entry.
    sigslot::signal1<QVGUIQuantityEntry*> result_signal;
    // Told once, right after the result signal; the entry owns it and lets it go with itself.
    void setReceiver(std::function<void(QVGUIQuantityEntry&)> receiver) { Receiver = std::move(receiver); }

private:
    static void DrawDecoration(void* context, int32_t cursor, int32_t x, int32_t y);

    irr::gui::IGUIFont* skinFont(s32 index) const;
    void measureFonts();
    void layOutPanel(s32 width);
    void layOutGroups();
    void onClosed(Result result);
    void onPointerMoved(irr::core::position2di point);
    bool onButton(const IGUIElement* caller);

    volatile uint32_t Guard[4] = {0x55555555u, 0x55555555u, 0x55555555u, 0x55555555u};
    QuantityEdit Edit;
    std::wstring Unit;
    QVGUIStaticText* PromptText = nullptr;
    QVGUIStaticText* MinText = nullptr;
    QVGUIStaticText* MaxText = nullptr;
    IQVGUIButton* CancelButton = nullptr;
    IQVGUIButton* ConfirmButton = nullptr;
    IQVGUIButton* MinButton = nullptr;
    IQVGUIButton* MaxButton = nullptr;
    std::vector<GroupLayout> Groups;
    irr::core::recti PromptRect;
    irr::core::recti DigitsArea;
    irr::core::recti ButtonsRow;
    irr::core::recti CaretRect;
    irr::core::dimension2di GroupSize;
    s32 BracketWidth = 0;
    irr::core::dimension2di MinimumSize;
    irr::core::recti LaidOutRect;
    const wchar_t* Decoration = nullptr;
    std::function<void(QVGUIQuantityEntry&)> Receiver;
};

// Opens an entry as a child of the parent with the cancel caption "Cancel", centred on it, in front and
// focused; done(confirmed, value) is called once when it closes. The parent holds the entry.
QVGUIQuantityEntry* OpenQuantityEntry(IElementEnvironment& environment, IGUIElement* parent, int64_t initial,
                                      int64_t minimum, int64_t maximum, const wchar_t* unit, const wchar_t* prompt,
                                      const wchar_t* confirm, std::function<void(bool, int64_t)> done);

} // namespace qvgui::quantentry

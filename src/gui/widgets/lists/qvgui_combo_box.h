// A field showing the chosen item of a list of texts, with a drop-down button at its right end. The
// button, a release on the field, or Return or Space drops a list box below the field to choose from;
// the wheel and the arrow keys change the choice without opening it. A choice made by the player is
// reported to the parent, then through "item_selected_text", "value_changed", "item_selected_index" and
// "item_selected_data"; setters and slots stay silent, and a combo box without a parent reports nothing.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "gui/widgets/qvgui_widget_signals.h"

#include <vector>

namespace qvgui
{

class QVGUIEnvironment;
class IQVGUIButton;
class QVGUIStaticText;
class QVGUIListBox;

class IQVGUIComboBox : public QVGUIElement
{
public:
    using QVGUIElement::QVGUIElement;

    virtual u32 getItemCount() const = 0;
    virtual const wchar_t* getItem(u32 index) const = 0;
    virtual u32 addItem(const wchar_t* text) = 0;
    virtual u32 addItem(const stringw& text) = 0;
    virtual void removeItem(u32 index) = 0;
    virtual void clear() = 0;
    virtual s32 getSelected() const = 0;
    virtual void setSelected(s32 index) = 0;
    virtual void setTextAlignment(s32 horizontal, s32 vertical) = 0;
    virtual void setItemData(s32 index, const stringw& data) = 0;
    virtual stringw getItemData(s32 index) const = 0;
};

class QVGUIComboBox : public IQVGUIComboBox
{
public:
    static constexpr s32 kType = 102;
    // The open list shows at most this many rows.
    static constexpr u32 kMaxListRows = 5;

    struct Item
    {
        stringw Name;
        stringw Data;
    };

    QVGUIComboBox(QVGUIEnvironment* environment, IGUIElement* parent, s32 id, const irr::core::recti& rectangle);
    ~QVGUIComboBox() override;

    u32 getItemCount() const override { return static_cast<u32>(Items.size()); }
    const wchar_t* getItem(u32 index) const override;
    u32 addItem(const wchar_t* text) override;
    u32 addItem(const stringw& text) override { return addItem(text.c_str()); }
    void removeItem(u32 index) override;
    void clear() override;
    s32 getSelected() const override { return Selected; }
    void setSelected(s32 index) override;
    void setTextAlignment(s32 horizontal, s32 vertical) override;
    void setItemData(s32 index, const stringw& data) override;
    stringw getItemData(s32 index) const override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    const wchar_t* getText() const override;
    void registerSignals() override;
    void unregisterSignals() override;
    using QVGUIElement::setText;
    void setText(const stringw& text) override;
    void setUserData(const stringw& data) override;
    void setSelectedIndex(const stringw& index) override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    // The open drop-down list, or null while closed.
    QVGUIListBox* getListBox() const { return ListBox; }
    IQVGUIButton* getListButton() const { return ListButton; }
    QVGUIStaticText* getSelectedText() const { return SelectedText; }
    bool isMouseWheelDisabled() const { return DisableMouseWheel; }
    void setMouseWheelDisabled(bool on) { DisableMouseWheel = on; }

    TextSignal item_selected_text;
    TextSignal item_selected_index;
    TextSignal item_selected_data;

private:
    NamedSignals ownSignals()
    {
        return {{"item_selected_text", &item_selected_text},
                {"item_selected_index", &item_selected_index},
                {"item_selected_data", &item_selected_data}};
    }
    bool validIndex(s32 index) const { return index >= 0 && static_cast<std::size_t>(index) < Items.size(); }
    void openCloseMenu();
    void reportChoice();
    // Chooses the index, kept to the items (an empty list chooses nothing), and reports a change.
    void moveChoice(s32 index);
    bool onGuiInput(const irr::SEvent::SGUIEvent& gui) override;
    bool onMouseInput(const irr::SEvent::SMouseInput& mouse) override;
    bool onKeyInput(const irr::SEvent::SKeyInput& key) override;
    s32 buttonWidth() const;
    void releaseClosedList();

    QVGUIEnvironment* Environment;
    IQVGUIButton* ListButton = nullptr;
    QVGUIStaticText* SelectedText = nullptr;
    QVGUIListBox* ListBox = nullptr;
    // The list closed last, held until the next draw.
    QVGUIListBox* ClosedList = nullptr;
    s32 Selected = -1;
    bool HasFocus = false;
    IGUIElement* LastFocus = nullptr;
    bool FocusColoursSet = false;
    s32 HAlign = irr::gui::EGUIA_UPPERLEFT;
    s32 VAlign = irr::gui::EGUIA_CENTER;
    bool DisableMouseWheel = false;
    std::vector<Item> Items;
};

} // namespace qvgui

// The pop-up menu: a borderless vertical list of items in the skin's menu pane, each a line of text with
// an optional check mark and an optional arrow that opens a sub-menu beside it. Window managers drive it
// through its named slots ("setText", "setUserData", "popup", "setItemEnabled", "setItemVisible",
// "setItemChecked") and learn the choice from its signals. A choice is reported only when completed on an
// enabled item under the pointer; the menu never confirms anything itself.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "gui/widgets/qvgui_widget_signals.h"

#include <IGUISkin.h>

#include <map>
#include <vector>

namespace irr::gui
{
class IGUIFont;
}

namespace qvgui
{

constexpr s32 kContextMenuType = 103;
constexpr s32 kMenuBarType = 104;

class IQVGUISkin;
class QVGUIContextMenu;
class QVGUIEnvironment;

class IQVGUIContextMenu : public QVGUIElement
{
public:
    using QVGUIElement::QVGUIElement;

    virtual void setCloseHandling(s32 handling) = 0;
    virtual s32 getCloseHandling() const = 0;
    virtual u32 getItemCount() const = 0;
    virtual u32 addItem(const stringw& text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                        bool checked = false, bool autoChecking = false, bool visible = true) = 0;
    virtual u32 addItem(const wchar_t* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                        bool checked = false, bool autoChecking = false, bool visible = true) = 0;
    virtual void addSeparator() = 0;
    virtual const wchar_t* getItemText(u32 index) const = 0;
    virtual void setItemText(u32 index, const wchar_t* text) = 0;
    virtual const wchar_t* getItemTextID(u32 index) const = 0;
    virtual void setItemTextID(u32 index, const wchar_t* text) = 0;
    virtual bool isItemEnabled(u32 index) const = 0;
    virtual void setItemEnabled(u32 index, bool enabled) = 0;
    virtual bool isItemVisible(u32 index) const = 0;
    virtual void setItemVisible(u32 index, bool visible) = 0;
    virtual void setItemChecked(u32 index, bool checked) = 0;
    virtual bool isItemChecked(u32 index) const = 0;
    virtual void removeItem(u32 index) = 0;
    virtual void removeAllItems() = 0;
    virtual s32 getSelectedItem() const = 0;
    virtual s32 getItemCommandId(u32 index) const = 0;
    virtual void setItemCommandId(u32 index, s32 id) = 0;
    virtual void popupAt(s32 x, s32 y) = 0;
    virtual QVGUIContextMenu* getSubMenu(u32 index) const = 0;
    virtual s32 findItemWithCommandId(s32 commandId, u32 start = 0) const = 0;
    virtual void setEventParent(IGUIElement* parent) = 0;
    virtual void setItemAutoChecking(u32 index, bool autoChecking) = 0;
    virtual bool getItemAutoChecking(u32 index) const = 0;
};

class QVGUIContextMenu : public IQVGUIContextMenu
{
public:
    static constexpr const wchar_t* kSeparatorText = L"__isseparator__";
    // CloseHandling bits: what losing the focus does to the menu.
    static constexpr s32 kCloseRemove = 1;
    static constexpr s32 kCloseDrop = 2;
    static constexpr s32 kCloseHide = 4;

    struct SItem
    {
        stringw Text;
        stringw TextID;
        stringw Data;
        bool IsSeparator = false;
        bool Enabled = true;
        bool Visible = true;
        bool Checked = false;
        bool AutoChecking = false;
        irr::core::dimension2di Dim{0, 0};
        s32 PosY = 0;
        s32 CommandId = -1;
    };

    QVGUIContextMenu(QVGUIEnvironment* environment, IGUIElement* parent, s32 id,
                     const irr::core::recti& rectangle, bool getFocus = true, bool allowFocus = true);
    ~QVGUIContextMenu() override;

    void setCloseHandling(s32 handling) override { CloseHandling = handling; }
    s32 getCloseHandling() const override { return CloseHandling; }
    u32 getItemCount() const override { return static_cast<u32>(Items.size()); }
    u32 addItem(const stringw& text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                bool checked = false, bool autoChecking = false, bool visible = true) override;
    u32 addItem(const wchar_t* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                bool checked = false, bool autoChecking = false, bool visible = true) override;
    void addSeparator() override;
    const wchar_t* getItemText(u32 index) const override;
    void setItemText(u32 index, const wchar_t* text) override;
    const wchar_t* getItemTextID(u32 index) const override;
    void setItemTextID(u32 index, const wchar_t* text) override;
    bool isItemEnabled(u32 index) const override { return index < Items.size() && Items[index].Enabled; }
    void setItemEnabled(u32 index, bool enabled) override;
    bool isItemVisible(u32 index) const override { return index < Items.size() && Items[index].Visible; }
    void setItemVisible(u32 index, bool visible) override;
    void setItemChecked(u32 index, bool checked) override;
    bool isItemChecked(u32 index) const override { return index < Items.size() && Items[index].Checked; }
    void removeItem(u32 index) override;
    void removeAllItems() override;
    s32 getSelectedItem() const override { return HighLighted; }
    s32 getItemCommandId(u32 index) const override
    {
        return index < Items.size() ? Items[index].CommandId : -1;
    }
    void setItemCommandId(u32 index, s32 id) override;
    void popupAt(s32 x, s32 y) override;
    QVGUIContextMenu* getSubMenu(u32 index) const override;
    s32 findItemWithCommandId(s32 commandId, u32 start = 0) const override;
    void setEventParent(IGUIElement* parent) override { EventParent = parent; }
    void setItemAutoChecking(u32 index, bool autoChecking) override;
    bool getItemAutoChecking(u32 index) const override
    {
        return index < Items.size() && Items[index].AutoChecking;
    }

    // The named slots' forms: "index|flag" (flag "true" or anything else) and "x|y".
    void setItemEnabled(const stringw& text);
    void setItemVisible(const stringw& text);
    void setItemChecked(const stringw& text);
    // Files a sub-menu under a key (an item shows it when its data equals the key).
    void setSubMenu(const stringw& key, QVGUIContextMenu* menu);
    void popup(const stringw& position);
    virtual void recalculateSize();
    // Moves the highlight to the item under the point; false when no item is there.
    virtual bool highlight(const irr::core::position2di& point, bool canOpenSubMenu);
    // Chooses the highlighted item: 0 the point is outside, 1 chosen, 2 the item cannot be chosen.
    virtual u32 sendClick(const irr::core::position2di& point);
    virtual irr::core::recti getHRect(const SItem& item, const irr::core::recti& absolute) const;
    virtual irr::core::recti getRect(const SItem& item, const irr::core::recti& absolute) const;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void setVisible(bool visible) override;
    using QVGUIElement::setVisible;
    void registerSignals() override;
    void unregisterSignals() override;
    using QVGUIElement::setText;
    // One item per "|"-separated piece, each also keeping the piece as its text identifier.
    void setText(const stringw& text) override;
    void setText(const wchar_t* text) override { setText(stringw(text ? text : L"")); }
    // The "|"-separated pieces as the items' data, as far as both go.
    void setUserData(const stringw& data) override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    const SItem& getItem(u32 index) const { return Items[index]; }
    const stringw& getItemData(u32 index) const { return Items[index].Data; }
    void setItemData(u32 index, const stringw& data);
    const irr::core::position2di& getPos() const { return Pos; }
    // The sub-menu filed under a key, or null.
    QVGUIContextMenu* findSubMenu(const stringw& key) const;

    TextSignal item_selected_text;
    TextSignal item_selected_index;
    TextSignal item_selected_data;
    sigslot::signal0 selection_changed;

protected:
    NamedSignals ownSignals();
    // The first visible sub-menu in key order, or null.
    QVGUIContextMenu* firstOpenSubMenu() const;
    // Whether the layout places the item: the visible ones here, every item on the bar.
    virtual bool isPlaced(const SItem& item) const { return item.Visible; }
    // The item list changed: a stale highlight could choose an item no longer under the pointer.
    void itemsChanged();
    irr::gui::IGUIFont* menuFont() const;
    // Keeps the font the layout was made with; true when it changed.
    bool takeFont(irr::gui::IGUIFont* font);
    // What drawing starts with: the image skin, with the menu font taken (sizes recalculated when it
    // changed); null when the menu is hidden or there is no such skin, and nothing is to be drawn.
    IQVGUISkin* skinForDrawing(irr::gui::IGUIFont*& font);
    void fileSubMenu(const stringw& key, QVGUIContextMenu* menu);
    void placeSubMenu(QVGUIContextMenu* menu, const irr::core::recti& place);
    // Grey for a disabled item, the highlight text colour for the highlighted one, else the button text.
    static irr::gui::EGUI_DEFAULT_COLOR textColour(const SItem& item, bool highlighted);
    // A slot text "index|flag" applied through the index form of a flag setter.
    void setItemFlag(const stringw& text, void (QVGUIContextMenu::*set)(u32, bool));
    // Drops the element holding the focus when it is this menu or a context menu holding it.
    void dropFocusAfterClick();

    QVGUIEnvironment* Environment;
    std::map<std::wstring, QVGUIContextMenu*> SubMenus;
    s32 HighLighted = -1;
    std::vector<SItem> Items;
    irr::core::position2di Pos;
    irr::u64 ChangeTime = 0;
    IGUIElement* EventParent = nullptr;
    bool AllowFocus;
    irr::gui::IGUIFont* LastFont = nullptr;
    s32 CloseHandling = kCloseRemove;
};

QVGUI_SLOT_CONNECTOR(popup, QVGUIContextMenu, &QVGUIContextMenu::popup, const stringw&)
QVGUI_SLOT_CONNECTOR(setItemEnabled, QVGUIContextMenu, &QVGUIContextMenu::setItemEnabled, const stringw&)
QVGUI_SLOT_CONNECTOR(setItemVisible, QVGUIContextMenu, &QVGUIContextMenu::setItemVisible, const stringw&)
QVGUI_SLOT_CONNECTOR(setItemChecked, QVGUIContextMenu, &QVGUIContextMenu::setItemChecked, const stringw&)

} // namespace qvgui

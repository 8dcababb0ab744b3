// The storage locker window: texts, credits, moving the locker, buying storage, the table with its search,
// selection, pointer handlers and row tooltip. The item actions on its selection are in tsl_actions.cpp.
#include "logic/inventory/tsl_manager.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "logic/inventory/inventory_manager.h"
#include "logic/inventory/item_context_manager.h"
#include "managers/item_context_manager.h"
#include "messages/locker/tsl_messages.h"
#include "model/objects/space_base.h"
#include "net/client_messages/item_messages.h"
#include "services/message_box.h"

#include <IGUIElement.h>

namespace
{

// Pairs the names the layout binds with members of this class. A slot renamed on one side only no
// longer connects.
#define TSL_MANAGER_SLOTS(SLOT)                                                                              \
    SLOT(RefreshTSLItems, &TSLManager::RefreshTSLItems)                                                      \
    SLOT(OnAddMoney, &TSLManager::OnAddMoney)                                                                \
    SLOT(OnWithdrawMoney, &TSLManager::OnWithdrawMoney)                                                      \
    SLOT(TSLSearchChanged, &TSLManager::TSLSearchChanged)                                                    \
    SLOT(OnDblclkTSLItems, &TSLManager::OnDblclkTSLItems)                                                    \
    SLOT(OnRclickTSLItems, &TSLManager::OnRclickTSLItems)                                                    \
    SLOT(OnSelectTSLItems, &TSLManager::OnSelectTSLItems)                                                    \
    SLOT(TSLManagerTableItemMousePausedData, &TSLManager::TSLManagerTableItemMousePausedData)                \
    SLOT(TSLManagerTableItemHoveredData, &TSLManager::TSLManagerTableItemHoveredData)                        \
    SLOT(TSLManagerHideHoverTooltip, &TSLManager::TSLManagerHideHoverTooltip)                                \
    SLOT(OnTSLItemDragged, &TSLManager::OnTSLItemDragged)                                                    \
    SLOT(OnTSLItemDrop, &TSLManager::OnTSLItemDrop)                                                          \
    SLOT(OnExpandStorage, &TSLManager::OnExpandStorage)                                                      \
    SLOT(OnTSLTransfer, &TSLManager::OnTSLTransfer)
QVGUI_SLOT_TABLE(kTSLSlots, TSL_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The setters below emit under these same names and kinds, so a name changed here must be changed
// in its setter too. The row list is not among them; the constructor registers it separately.
constexpr qvgui::BoundValueName kTSLValues[] = {
    {"tsl_transfer_visible", Flag},
    {"static_transfercost_text", Text},
    {"static_info_text", Text},
    {"tsl_manage_visible", Flag},
    {"static_creds_text", Text},
    // Registered for the layout; the window never emits them.
    {"tsl_search_text", Text},
    {"items_context_popup", Text},
    {"static_storage_text", Text},
};

constexpr qvgui::WindowDeclaration kTSLWindow{managers::TSLManager::kName, kTSLSlots, kTSLValues};

// Tells the item menu that its items come from the locker; OnRclickTSLItems passes it along with
// the container id.
constexpr int32_t kSourceLocker = 2;
constexpr int32_t kElementContextMenu = 103;
// Compared with the result of getType() on a drop target, so these values must stay equal to the
// types the gui elements report.
constexpr int32_t kElementTable = 119;
constexpr int32_t kElementSpacePanel = 138;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// The returned reference is good only until the next cell is added, because the cell array may
// then move. Callers set the text at once and do not keep it.
qvgui::QVGUITableCell& AddCell(qvgui::QVGUITable::Row& row, uint32_t colour = kWhite, irr::s32 icon = -1)
{
    qvgui::QVGUITableCell& cell = row.cells.emplace_back();
    cell.color = irr::video::SColor(colour);
    cell.icon = icon;
    return cell;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

const qvgui::WindowDeclaration& TSLManager::Window()
{
    return kTSLWindow;
}

// The tooltip gets no near element, so its first list has no places beside one. As besideDialog is
// set, ShowRow replaces that list with places to the right and left of the station dialog.
TSLManager::TSLManager(qvgui::BindingRegistry& registry, InventoryHost& host)
    : host_(host), registry_(registry), kit_(registry, kTSLWindow, this),
      rowTooltip_(host, {.placeNew = [](FloatingTooltip& tooltip)
                         { PlaceNewRowTooltip(tooltip, nullptr, L"stationDialog"); },
                         .besideDialog = L"stationDialog"})
{
    registry.AddSignal({kName, kRowsValue}, &rows_);
}

TSLManager::~TSLManager()
{
    // The registry was given the address of a member, so the signal must be taken out before rows_
    // is destroyed.
    registry_.RemoveSignal({kName, kRowsValue}, &rows_);
    // The logic manager may already be gone when the window is destroyed, in which case there is
    // nothing to unregister from.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// --- texts ------------------------------------------------------------------------------------------------------

void TSLManager::SetTransferVisible(bool visible)
{
    kit_.EmitFlag("tsl_transfer_visible", visible);
}

void TSLManager::SetManageVisible(bool visible)
{
    kit_.EmitFlag("tsl_manage_visible", visible);
}

void TSLManager::SetTransferCostText(const std::wstring& text)
{
    kit_.EmitText("static_transfercost_text", text.c_str());
}

void TSLManager::SetCreditsText(const std::wstring& text)
{
    kit_.EmitText("static_creds_text", text.c_str());
}

void TSLManager::SetStorageText(const std::wstring& text)
{
    kit_.EmitText("static_storage_text", text.c_str());
}

void TSLManager::SetInfoText(const std::wstring& text)
{
    kit_.EmitText("static_info_text", text.c_str());
}

// --- the table --------------------------------------------------------------------------------------------------

qvgui::QVGUITable::RowList TSLManager::BuildRows() const
{
    qvgui::QVGUITable::RowList rows;
    for (const std::unique_ptr<Item>& held : Items())
    {
        const Item& item = *held;
        // An empty search text lets every item through. The filter affects only the rows: selected
        // items that it hides stay in selection_ and are still subject to the item actions.
        if (!searchText_.empty() && !item.MatchesSearch(searchText_))
            continue;
        qvgui::QVGUITable::Row& row = rows.emplace_back();
        // The item id in decimal is the row's key. The table's handlers hand it back as text, and
        // RowKeyId turns it into the id again.
        row.userData = std::to_wstring(item.m_itemId).c_str();
        // The selection is written into each new list, so replacing the rows does not lose the
        // highlighting.
        row.selected = selection_.count(item.m_itemId) != 0;
        // The cells follow the column order of the table: quantity, type icon in the tier's
        // colour, name, marks, kind. Changing the order here moves the values under other columns.
        AddCell(row).text = std::to_wstring(item.m_quantity).c_str();
        AddCell(row, QualityTierColor(item.m_qualityTier), ItemTypeIcon(item.m_type));
        AddCell(row).text = WidenBytes(item.GetDisplayName()).c_str();
        // An equipped item whose quantity is 0 does not count as equipped for the mark.
        const bool on = item.IsEquipped() && item.m_quantity != 0;
        const bool pinned = (item.m_flags & kItemPinned) != 0;
        AddCell(row, kWhite, ItemMarkIcon(on, pinned));
        AddCell(row).text = WidenBytes(ItemKindName(item.m_kind)).c_str();
    }
    return rows;
}

void TSLManager::RefreshRows()
{
    // The signal takes the list by non-const reference, so it needs a named variable rather than
    // the result of BuildRows directly.
    qvgui::QVGUITable::RowList rows = BuildRows();
    rows_.emit(rows);
    // The storage text is derived from the held items, so it is renewed with the rows and cannot
    // lag behind a removal.
    SetStorageText(LockerStorageText(*this));
}

void TSLManager::RemoveItem(int32_t itemId)
{
    // Taking the full quantity removes the whole stack. An unknown id changes no items, but the
    // rows are still sent again.
    if (Item* item = FindItem(itemId))
        TakeItem(item->m_quantity, item);
    RefreshRows();
}

void TSLManager::RefreshTSLItems()
{
    ShowLockerControls(*this);
    SetTransferCostText(LockerTransferCostText(locker));
    SetInfoText(LockerInfoText(locker));
    SetCreditsText(LockerCreditsText(locker));
    SetStorageText(LockerStorageText(*this));
    RefreshRows();
    // The window is first filled from what the client already knows, then the server is asked for
    // the current state.
    CSMTSLgetstatus().Send();
}

void TSLManager::TSLSearchChanged(const irr::core::stringw& text)
{
    // The text is put in upper case and narrowed to bytes once here, so that the search for each
    // item does not have to do it again.
    searchText_ = NarrowToLowBytes(UpperWide(std::wstring(text.c_str(), text.size())));
    RefreshRows();
}

Item* TSLManager::LockerItem(const irr::core::stringw& key) const
{
    // An empty key becomes -1 and is looked up like any other id, so callers have to check the
    // result for null.
    return FindItem(RowKeyId(key));
}

std::vector<Item*> TSLManager::SelectedItems() const
{
    std::vector<Item*> items;
    // The set is ordered, so the items come in ascending id order, whatever order the player
    // clicked them in. The pointers are valid only as long as the items stay in the locker, so
    // fetch them again after anything that can run server messages.
    for (const int32_t id : selection_)
        if (Item* item = FindItem(id))
            items.push_back(item);
    return items;
}

void TSLManager::OnSelectTSLItems(const irr::core::stringw& keys)
{
    // The table sends the whole selection each time, so the old one is dropped first. The keys
    // "12|7|" give the set 7, 12; the empty piece after the last bar is skipped, since it would
    // otherwise be read as an id.
    selection_.clear();
    for (const irr::core::stringw& piece : qvgui::splitPieces(keys, L'|'))
        if (!piece.empty())
            selection_.insert(qvgui::readInteger(piece));
}

// --- credits, moving the locker and buying storage --------------------------------------------------------------

bool TSLManager::OpenPrompt(const std::wstring& question, const std::wstring& button, int64_t initial,
                            int64_t minimum, int64_t maximum, void (TSLManager::*answer)(bool, int64_t))
{
    QuantityPromptRequest request;
    request.question = question;
    request.confirmCaption = button;
    request.initial = initial;
    request.minimum = minimum;
    request.maximum = maximum;
    // The answer arrives later through the captured this and member pointer, so the callback must
    // not run after the window is destroyed. The result tells whether the prompt opened, which
    // TransferSomeItemsTo relies on to undo its pending state.
    return host_.OpenQuantityPrompt(request, [this, answer](bool confirmed, int64_t value)
                                    { (this->*answer)(confirmed, value); });
}

void TSLManager::OnAddMoney()
{
    // The upper limit is the player's balance at the moment the prompt opens.
    OpenPrompt(L"How many credits to transfer to Storage Locker?", L"Transfer", 0, 0, PlayerCredits,
               &TSLManager::OnAddSomeMoney);
}

void TSLManager::OnWithdrawMoney()
{
    OpenPrompt(L"How many credits to transfer from Storage Locker?", L"Transfer", 0, 0, locker.credits,
               &TSLManager::OnWithdrawSomeMoney);
}

void TSLManager::OnAddSomeMoney(bool confirmed, int64_t amount)
{
    // The second argument gives the direction: 1 puts credits into the locker, 0 in
    // OnWithdrawSomeMoney takes them out.
    if (confirmed)
        CSMTSLcredits(amount, 1).Send();
}

void TSLManager::OnWithdrawSomeMoney(bool confirmed, int64_t amount)
{
    if (confirmed)
        CSMTSLcredits(amount, 0).Send();
}

void TSLManager::OnTSLTransfer()
{
    const SpaceBase* docked = GetDockedBase();
    if (docked == nullptr)
        return;
    // The id is copied before the question, because the box runs its own loop and the base object
    // may be gone when it returns.
    const int32_t baseId = docked->m_id;
    // A free move is sent without asking.
    if (locker.transferCost > 0)
    {
        const std::wstring text = L"Are you sure you want to transfer your Storage Locker to this station? It will "
                                  L"cost " +
                                  WidenBytes(FormatThousands(locker.transferCost)) + L" credits to move.";
        // Only an explicit Yes pays for the move.
        if (ShowMessageBox({.text = text, .buttons = kMessageBoxYes | kMessageBoxNo}) != kMessageBoxAnsweredYes)
            return;
    }
    CSMTSLtransferstorage(baseId).Send();
}

void TSLManager::OnExpandStorage()
{
    // The request goes out at once, with no question asked here, unlike the paid move in
    // OnTSLTransfer.
    CSMTSLupgradestorage().Send();
}

// --- pointer handlers -------------------------------------------------------------------------------------------

void TSLManager::OnDblclkTSLItems(const irr::core::stringw& key)
{
    const Item* item = LockerItem(key);
    const SpaceObject* ship = GetPlayerShip();
    // The double click sends the whole stack to the player's own ship, so it does nothing without
    // a ship or for an empty stack.
    if (item == nullptr || ship == nullptr || item->m_quantity <= 0)
        return;
    CSMtransferitem(containerId_, ship->m_id, {{item->m_itemId, item->m_quantity}}).Send();
}

void TSLManager::OnRclickTSLItems(const irr::core::stringw& key)
{
    const Item* item = LockerItem(key);
    if (item == nullptr)
        return;
    // A right click outside the selection makes that row the only selected one, while a click
    // inside keeps a multiple selection. This has to happen before SelectedItems is read for the
    // menu.
    if (selection_.count(item->m_itemId) == 0)
        selection_ = {item->m_itemId};
    managers::ItemContextManager* menu = managers::ItemContextManager::Find();
    if (menu == nullptr)
        return;
    // The menu takes pointers to const items, and a vector of plain pointers does not convert to
    // that, so they are copied over.
    std::vector<const Item*> items;
    for (const Item* selected : SelectedItems())
        items.push_back(selected);
    menu->ShowMenuAtCursor(items, containerId_, kSourceLocker);
}

void TSLManager::OnTSLItemDragged()
{
    managers::ItemContextManager* menu = managers::ItemContextManager::Find();
    if (menu == nullptr)
        return;
    const std::vector<Item*> items = SelectedItems();
    // The picture shows the item with the lowest id, as SelectedItems is ordered by id, and the
    // number beside it comes from the selection.
    menu->SetDragIcon(items.empty() ? nullptr : items.front(), static_cast<int32_t>(selection_.size()));
}

void TSLManager::OnTSLItemDrop(irr::gui::IGUIElement* target)
{
    if (target == nullptr)
        return;
    const auto kind = static_cast<int32_t>(target->getType());
    // Dropping on the space panel means throwing overboard, and goes through the same confirmation
    // as the toss action.
    if (kind == kElementSpacePanel)
    {
        TossItems();
        return;
    }
    // The cast is tried only for a target that reports the table type. In every other case the
    // name stays empty and fails the prefix test below, so the drop is ignored.
    const auto* table = kind == kElementTable ? dynamic_cast<const qvgui::QVGUIElement*>(target) : nullptr;
    const std::string name = table != nullptr ? table->getIdName().c_str() : "";
    if (!StartsWith(name, "shipItemList"))
        return;
    // A number past the kept windows, or none at all, names no ship: nothing moves.
    const int32_t ship = ShipOfDropList(name);
    if (ship == 0)
        return;
    std::vector<const Item*> items;
    for (const Item* item : SelectedItems())
        items.push_back(item);
    // Holding shift passes 1 in place of -1 as the last argument; the key is read at the time of
    // the drop, not when dragging began.
    SendItemTransfer(containerId_, ship, items, host_.ShiftHeld() ? 1 : -1);
}

// --- the row tooltip --------------------------------------------------------------------------------------------

void TSLManager::TSLManagerTableItemMousePausedData(const irr::core::stringw& key)
{
    // Both row handlers use the same RowTooltip, so a pause shows the tooltip and later hovers
    // only update it while its window is visible.
    rowTooltip_.OnRowPaused(key, containerId_);
}

void TSLManager::TSLManagerTableItemHoveredData(const irr::core::stringw& key)
{
    rowTooltip_.OnRowHovered(key, containerId_);
}

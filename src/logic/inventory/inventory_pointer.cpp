// The ship inventory's pointer handlers: the table's selection, the hover tooltip of the selected row under
// the mouse, item info tooltips, right-click, double-click, drag and drop, and show and hide.
#include "logic/inventory/inventory_manager.h"

#include "game/game_status.h"
#include "gui/placement/tooltip_placement.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_table.h"
#include "hud/action_button.h"
#include "hud/item_action_interface.h"
#include "model/objects/husk.h"
#include "managers/item_context_manager.h"
#include "managers/my_property_manager.h"
#include "managers/ships_manager.h"
#include "managers/tsl_manager.h"
#include "net/client_messages/item_messages.h"
#include "services/game_values.h"
#include "services/event_lines.h"

#include <IGUIElement.h>

namespace
{

using namespace itemtooltip;

// The kinds that InventoryManagerItemDropped acts on. All three lie inside the range from
// kToolkitKindFirst to kToolkitKindLast, which is tested first, so a new drop target must lie
// inside it too.
constexpr int32_t kElementSpacePanel = 138;
constexpr int32_t kElementActionButton = 133;
constexpr int32_t kElementTable = 119;
constexpr int32_t kToolkitKindFirst = 100;
constexpr int32_t kToolkitKindLast = 147;
constexpr int32_t kGap = 4;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// --- selection ------------------------------------------------------------------------------------------------

void InventoryManager::OnTableChanged(const irr::core::stringw& keys)
{
    // The old size is read before the clear because the test below compares it with the new one.
    // Only a move from one selected row to one selected row, such as "7" to "9", brings up the
    // tooltip here. The first selection and any multiple selection leave it alone.
    const size_t before = selection_.size();
    selection_.clear();
    for (const irr::core::stringw& piece : qvgui::splitPieces(keys, L'|'))
        if (!piece.empty())
            selection_.insert(qvgui::readInteger(piece));
    if (before == 1 && selection_.size() == 1)
        OnTableItemMousePausedData(keys);
}

// --- the hover tooltip ------------------------------------------------------------------------------------------

void InventoryManager::HideTooltip(FloatingTooltip& tooltip)
{
    tooltip.Hide();
}

// Unlike OnTableItemHoveredData, this handler may bring up a tooltip that is not yet visible. It
// does nothing for a row outside the selection or while the context menu has focus.
void InventoryManager::OnTableItemMousePausedData(const irr::core::stringw& key)
{
    if (selection_.count(RowKeyId(key)) == 0 || host_.ContextMenuFocused())
        return;
    // A true result means that a tooltip was taken and given its item, which is why Current() is
    // used without a null check.
    if (ShowHoverTooltip(key))
        hoverTooltip_.Current()->Show(1);
}

// Follows the mouse between rows: an unselected row hides the current tooltip, and a selected one
// updates a tooltip that is already visible. The first appearance is left to
// OnTableItemMousePausedData.
void InventoryManager::OnTableItemHoveredData(const irr::core::stringw& key)
{
    if (selection_.count(RowKeyId(key)) == 0)
    {
        if (FloatingTooltip* shown = hoverTooltip_.Current())
            HideTooltip(*shown);
        return;
    }
    // The order matters. ShowHoverTooltip must succeed before Current() is dereferenced, and it
    // has already set the new item by the time visibility is tested.
    if (host_.ContextMenuFocused() || !ShowHoverTooltip(key) || !hoverTooltip_.Current()->WindowVisible())
        return;
    hoverTooltip_.Current()->Show(0);
}

// A tooltip that was moved away or focused since its placement stays open, as the player has taken
// it over. ShowItemInfo uses the same two tests to decide whether it may reuse the tooltip.
void InventoryManager::HideHoverTooltip()
{
    FloatingTooltip* shown = hoverTooltip_.Current();
    if (shown != nullptr && !shown->MovedAway() && !shown->FocusedSincePlacement())
        HideTooltip(*shown);
}

// Points the hover tooltip at the row's item without showing it; the callers decide on that. It
// returns false when there is no tooltip service, no foreground window, no tooltip to take, or a
// negative id.
bool InventoryManager::ShowHoverTooltip(const irr::core::stringw& key)
{
    const int32_t id = RowKeyId(key);
    if (host_.Tooltips() == nullptr)
        return false;
    // Tooltips show only while the client's window is in the foreground.
    FloatingTooltip* tooltip = WindowInForeground ? hoverTooltip_.Take(id, snapshot_.shipId) : nullptr;
    // A negative id names no item. The tooltip is fetched before this test so that one left from
    // an earlier row can be hidden here.
    if (id < 0)
    {
        if (tooltip != nullptr)
            HideTooltip(*tooltip);
        return false;
    }
    if (tooltip == nullptr)
        return false;
    tooltip->SetItem(id);
    return true;
}

// Rebuilds the placement rules from nothing: first the candidate positions, around the cursor and
// along the edges of three dialogs, then the weighted rules that choose among them. Clearing first
// keeps rules from an earlier placement from adding up.
void InventoryManager::PlaceHoverTooltip(FloatingTooltip& tooltip)
{
    PlacementList& list = tooltip.Placement();
    list.Clear();
    list.Add(AddClosestEdgeRects(dialog_, AtMouseCursor, kGap));
    list.Add(AddEdgeRects(L"stationDialog", kGap));
    list.Add(AddEdgeRects(L"shipInventoryDialog", kGap));
    list.Add(AddEdgeRects(L"itemTooltipDialog", kGap));
    // This weight of 1.0 is larger than all the weights below taken together, which sum to 0.083.
    // Keep that distance when tuning the smaller ones.
    list.Add(AvoidNotWithin(), 1.0);
    list.Add(AvoidOverlapWith(L"stationDialog"), 0.01);
    list.Add(AvoidOverlapWith(L"shipInventoryDialog"), 0.05);
    list.Add(AvoidOverlapWith(L"itemTooltipDialog"), 0.01);
    list.Add(PreferCloseTo(L"stationDialog"), 0.003);
    list.Add(PreferCloseTo(L"shipInventoryDialog"), 0.003);
    list.Add(PreferCloseTo(tooltip.Element()), 0.001);
    list.Add(AvoidOverlapWith(L"actionBar"), 0.003);
    list.Add(AvoidOverlapWith(L"spaceChat"), 0.002);
    list.Add(PreferCloseTo(AtMouseCursor), 0.001);
    tooltip.SetKeptOpen(false);
}

namespace
{
// Gives a tooltip the rules for an item info window. The candidates lie along the dialog that
// holds the item, the station's or the ship inventory's, and along other item tooltips. It ends by
// marking the tooltip as kept open, where PlaceHoverTooltip clears that mark.
void PlaceItemInfoTooltip(FloatingTooltip& tooltip, bool fromStation)
{
    PlacementList& list = tooltip.Placement();
    list.Clear();
    if (fromStation)
    {
        list.Add(AddEdgeRects(L"stationDialog", kGap));
        list.Add(AddEdgeRects(L"itemTooltipDialog", kGap));
        list.Add(AvoidNotWithin(), 1.0);
        list.Add(AvoidOverlapWith(L"itemTooltipDialog"), 0.005);
        list.Add(AvoidOverlapWith(L"itemsDialog"), 0.01);
    }
    else
    {
        list.Add(AddEdgeRects(L"shipInventoryDialog", kGap));
        list.Add(AddEdgeRects(L"itemTooltipDialog", kGap));
        list.Add(PreferCloseTo(L"stationDialog"), 0.005);
        list.Add(PreferCloseTo(L"shipInventoryDialog"), 0.005);
        list.Add(AvoidOverlapWith(L"itemsDialog"), 0.01);
        list.Add(AvoidOverlapWith(L"shipInventoryDialog"), 0.01);
        list.Add(AvoidOverlapWith(L"itemTooltipDialog"), 0.01);
    }
    list.Add(AvoidNotWithin(), 1.0);
    list.Add(AvoidOverlapWith(L"actionBar"), 0.003);
    list.Add(AvoidOverlapWith(L"spaceChat"), 0.002);
    tooltip.SetKeptOpen(true);
}
} // namespace

// Shows info for the given item if the snapshot has it, otherwise for the whole selection.
void InventoryManager::ShowItemInfo(int32_t itemId)
{
    ItemTooltips* tooltips = host_.Tooltips();
    if (tooltips == nullptr)
        return;
    std::vector<int32_t> ids;
    if (snapshot_.FindItem(itemId) != nullptr)
        ids.push_back(itemId);
    else
        ids.assign(selection_.begin(), selection_.end());
    for (const int32_t id : ids)
    {
        int32_t container = -1;
        bool fromStation = false;
        // The ship's snapshot is asked first and the docked station second, and only while
        // dockedBaseId is set. The container id found here goes to CreateTooltip, and fromStation
        // picks the placement rules.
        if (snapshot_.Holds(id))
            container = snapshot_.shipId;
        else if (const Husk* station = dockedBaseId != 0 ? GetDockedBase() : nullptr;
                 station != nullptr && station->FindItem(id) != nullptr)
        {
            container = station->m_id;
            fromStation = true;
        }
        if (container < 0)
            return;
        FloatingTooltip* tooltip = nullptr;
        // A hover tooltip that was neither moved nor focused is turned into the info window, so
        // that no second window opens beside it. Detach takes it out of the hover role, and the
        // new rules replace its hover placement.
        if (const FloatingTooltip* hover = hoverTooltip_.Current();
            hover != nullptr && !hover->FocusedSincePlacement() && !hover->MovedAway())
        {
            tooltip = hoverTooltip_.Detach();
            PlaceItemInfoTooltip(*tooltip, fromStation);
        }
        else
        {
            tooltip = tooltips->CreateTooltip(id, container);
            if (tooltip == nullptr)
                return;
            PlaceItemInfoTooltip(*tooltip, fromStation);
            // Only a newly created tooltip is placed explicitly, and only after its rules are set,
            // since the placement works from them.
            tooltip->PlaceAtCurrentSize();
        }
        tooltip->Show(1);
        // Both paths end here: the pointer from Detach or CreateTooltip is handed over after Show
        // and must not be used afterwards.
        tooltips->Release(tooltip);
    }
}

// --- right-click and double-click -----------------------------------------------------------------------------

void InventoryManager::OnRButtonDown(const irr::core::stringw&)
{
    managers::ItemContextManager* menu = managers::ItemContextManager::Find();
    if (selection_.empty() || menu == nullptr)
        return;
    // The menu takes pointers to const items, and a vector of plain pointers does not convert to
    // that, hence the copy.
    std::vector<const Item*> items;
    for (Item* item : GetSelectedItems())
        items.push_back(item);
    menu->ShowMenuAtCursor(items, snapshot_.shipId, 0);
}

void InventoryManager::OnLButtonDblClk(const irr::core::stringw&)
{
    Item* item = FirstSelectedItem();
    if (item == nullptr || !item->IsCounting())
        return;
    // The id is kept because the item is looked up again after the confirmation. Comparing ids
    // shows whether the selection changed meanwhile, without touching the earlier pointer.
    const int32_t itemId = item->m_itemId;
    if (!ConfirmLockedEquip(*item))
        return;
    item = FirstSelectedItem();
    if (item == nullptr || item->m_itemId != itemId)
    {
        PostEventWarning(L"%hs", "Invalid inventory data. Code 8647");
        return;
    }
    // Equipping takes precedence, so an item that is both equippable and usable is toggled, not
    // used up. An item that is neither only causes the refresh.
    if (item->m_equippable)
        ToggleEquip(item);
    else if (item->IsUsable())
        UseQuantity(item, 1);
    Refresh();
}

// --- drag and drop --------------------------------------------------------------------------------------------

void InventoryManager::InventoryManagerItemDragged()
{
    if (managers::ItemContextManager* menu = managers::ItemContextManager::Find())
        menu->SetDragIcon(FirstSelectedItem(), static_cast<int32_t>(selection_.size()));
}

// Turns a drop table's name into a ship id, with 0 for no ship. The caller must have checked that
// the name starts with "shipItemList", as the prefix is cut off by its length of 12.
int32_t ShipOfDropList(const std::string& tableName)
{
    if (tableName == "shipItemList")
    {
        const SpaceObject* player = GetPlayerShip();
        return player != nullptr ? player->m_id : 0;
    }
    // "shipItemList" + n: the ship of the n-th remote window the possessions window keeps; a number that
    // names no kept window names no ship.
    const std::string number = tableName.substr(12);
    managers::MyPropertyManager* property = managers::MyPropertyManager::Find();
    // At most nine digits and nothing else get through, so stoul below can neither throw nor
    // overflow.
    if (property == nullptr || number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 9)
        return 0;
    const std::vector<managers::InventoryManager*> windows = property->OpenInventoryWindows();
    const size_t n = std::stoul(number);
    // The numbers count from 1: "shipItemList2" gives n = 2 and reads windows[1]. The test for n <
    // 1 also keeps n - 1 from wrapping around at "shipItemList0".
    if (n < 1 || n > windows.size())
        return 0;
    const auto* window = dynamic_cast<const InventoryManager*>(windows[n - 1]);
    return window != nullptr ? window->ShownShipId() : 0;
}

void InventoryManager::InventoryManagerItemDropped(irr::gui::IGUIElement* element)
{
    // A drop on no element gets kind -1, which the range test below rejects, so element is not
    // null in the rest of the method.
    const int32_t kind = element != nullptr ? static_cast<int32_t>(element->getType()) : -1;
    if (kind < kToolkitKindFirst || kind > kToolkitKindLast)
        return;
    if (kind == kElementSpacePanel)
    {
        TossItems();
        return;
    }
    if (kind == kElementActionButton)
    {
        auto* button = dynamic_cast<qvgui::QVGUIActionButton*>(element);
        auto* action = button != nullptr ? dynamic_cast<qvgui::ItemActionInterface*>(button->boundInterface()) : nullptr;
        // An action button holds one item, so only the first of a multiple selection is assigned.
        if (Item* first = FirstSelectedItem(); action != nullptr && first != nullptr)
            action->SetItem(first);
        return;
    }
    if (kind != kElementTable)
        return;
    const auto* table = dynamic_cast<const qvgui::QVGUIElement*>(element);
    // An element that fails the cast gets an empty name, which matches none of the prefixes below,
    // so the drop has no effect.
    const std::string name = table != nullptr ? table->getIdName().c_str() : "";
    // Shift limits the transfer to a count of 1, and -1 is passed otherwise. Only the ship and
    // locker branches use this value.
    const int32_t count = host_.ShiftHeld() ? 1 : -1;
    if (StartsWith(name, "shipItemList"))
    {
        if (const int32_t target = ShipOfDropList(name); target != 0)
            TransferItems(snapshot_.shipId, target, GetSelectedItems(), count);
    }
    else if (StartsWith(name, "shipsTableShipList"))
    {
        // The ships list of the station moves the selection on the player's next click on a ship: the click
        // the drop makes on the row under the cursor. A drop beside every row arms nothing and drops what
        // was armed, so no later click moves items.
        auto* list = dynamic_cast<qvgui::IQVGUITable*>(element);
        qvgui::QVGUIEnvironment* gui = host_.Gui();
        const bool onRow = list != nullptr && gui != nullptr && list->getRowAt(gui->getMousePosition()) >= 0;
        if (!onRow)
        {
            // Flag and source are cleared together, as they are set together below. Change both or
            // neither.
            if (managers::ShipsManager* ships = managers::ShipsManager::Find())
            {
                ships->transferPending = false;
                ships->transferSource = nullptr;
            }
            return;
        }
        // The armed transfer names this object as its source, so an empty snapshot is first filled
        // from the player's ship. MatchShipItems follows the load because it works on the loaded
        // items.
        if (snapshot_.shipId == 0)
            if (const auto* player = dynamic_cast<const Husk*>(GetPlayerShip()))
            {
                snapshot_.Load(*player);
                MatchShipItems();
            }
        if (managers::ShipsManager* ships = managers::ShipsManager::Find())
        {
            ships->transferPending = true;
            ships->transferSource = this;
        }
        host_.Focus(element);
    }
    else if (StartsWith(name, "itemsTableBaseItems"))
        TransferToStation();
    else if (StartsWith(name, "PvpTradeMine"))
        OfferItemsInTrade(GetSelectedItems());
    else if (StartsWith(name, "tradeTableTrade"))
        SellItems();
    else if (StartsWith(name, "itemsTableTSLItems"))
    {
        if (const managers::TSLManager* locker = managers::TSLManager::Find())
            TransferItems(snapshot_.shipId, locker->ContainerId(), GetSelectedItems(), count);
    }
}

// --- show, hide and refresh -----------------------------------------------------------------------------------

void InventoryManager::OnShow()
{
    hidden_ = false;
}

// Closing the view of another ship's inventory is reported to the server, while the player's own
// ship needs no message. The open request is dropped as well, which OnShow does not restore.
void InventoryManager::OnHide()
{
    if (!ownShip_)
        CSMClosedInventory(snapshot_.shipId).Send();
    hidden_ = true;
    openRequested_ = false;
}

// The station items tab: construction, the batched table build, search and selection, the pointer handlers
// and the hover tooltip. The item actions on its selection are in items_actions.cpp.
#include "logic/inventory/items_manager.h"

#include "core/fatal_check.h"
#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/inventory/item_rows.h"
#include "managers/item_context_manager.h"
#include "model/objects/space_base.h"
#include "net/client_messages/client_message.h"
#include "net/client_messages/item_messages.h"
#include "services/game_values.h"

#include <IGUIElement.h>
#include <glog/logging.h>

#include <cmath>

namespace
{

#define ITEMS_MANAGER_SLOTS(SLOT)                                                                            \
    SLOT(RefreshItems, &ItemsManager::RefreshItems)                                                          \
    SLOT(OnSelectBaseItems, &ItemsManager::OnSelectBaseItems)                                                \
    SLOT(OnDblclkBaseItems, &ItemsManager::OnDblclkBaseItems)                                                \
    SLOT(OnRclickBaseItems, &ItemsManager::OnRclickBaseItems)                                                \
    SLOT(OnItemDragged, &ItemsManager::OnItemDragged)                                                        \
    SLOT(OnItemDrop, &ItemsManager::OnItemDrop)                                                              \
    SLOT(ItemManagerTableItemMousePausedData, &ItemsManager::ItemManagerTableItemMousePausedData)            \
    SLOT(ItemManagerTableItemHoveredData, &ItemsManager::ItemManagerTableItemHoveredData)                    \
    SLOT(ItemManagerHideHoverTooltip, &ItemsManager::ItemManagerHideHoverTooltip)                            \
    SLOT(BaseSearchChanged, &ItemsManager::BaseSearchChanged)
QVGUI_SLOT_TABLE(kItemsSlots, ITEMS_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// Registered for the layout; the tab emits only its rows.
constexpr qvgui::BoundValueName kItemsValues[] = {
    {"table_baseitems_sortcol", Text},
    {"table_baseitems_text", Text},
    {"base_search_text", Text},
    {"items_context_popup", Text},
};

constexpr qvgui::WindowDeclaration kItemsWindow{ItemsManager::kName, kItemsSlots, kItemsValues};

constexpr const char* kStationDialog = "stationDialog";
// Opaque white in ARGB order, used for the cells that carry no quality or empty-slot colour.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int32_t kKindCommodity = 0;
constexpr int32_t kKindWeapon = 1;
constexpr int32_t kElementContextMenu = 103;
// OnLogicEvent and OnItemDrop compare these numbers with getType(), so they have to match the
// toolkit's own element types.
constexpr int32_t kElementTable = 119;
constexpr int32_t kElementWindow = 122;
constexpr int32_t kElementSpacePanel = 138;
constexpr uint32_t kHighFeatureSlotCounts = 0x200;

// The station's free-slot rows: (slot kind, sub-kind), in row order. Kinds 5 and 8 count one slot per
// sub-kind; the others count the station's slots of the kind.
struct StationSlot
{
    int32_t kind;
    int32_t subKind;
};
// Kinds 5 and 8 appear once per sub-kind because each sub-kind is tested by itself, while the
// other kinds appear once and may yield several rows. The sub-kind also supplies the name in the
// "(Empty ... slot)" text, so it matters even where the counting goes by kind.
constexpr StationSlot kStationSlots[] = {{1, 1},  {2, 2},  {9, 9},  {10, 10}, {13, 13}, {5, 28}, {5, 29},
                                         {5, 30}, {5, 31}, {5, 61}, {5, 35},  {8, 50},  {8, 52}};

bool CountsBySubKind(int32_t kind)
{
    return kind == 5 || kind == 8;
}

} // namespace

const qvgui::WindowDeclaration& ItemsManager::Window()
{
    return kItemsWindow;
}

// The tooltip callback captures this and reads stationDialog_ only when a tooltip is placed, so it
// picks up the window that OnLogicEvent finds later. Until then it passes null.
ItemsManager::ItemsManager(qvgui::BindingRegistry& registry, InventoryHost& host)
    : InventoryManager(registry, host), host_(host), registry_(registry), kit_(registry, kItemsWindow, this),
      rowTooltip_(host, {.placeNew = [this](FloatingTooltip& tooltip)
                         { PlaceNewRowTooltip(tooltip, stationDialog_, L"stationDialog"); }})
{
    // The registry gets the address of a member, so the destructor has to take it back before
    // rows_ is destroyed.
    registry.AddSignal({kName, kRowsValue}, &rows_);
}

// Undoes the registrations that point into this object. The logic manager may already be gone at
// shutdown, hence the null test before unregistering.
ItemsManager::~ItemsManager()
{
    registry_.RemoveSignal({kName, kRowsValue}, &rows_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// Reacts to code 1 alone, by looking up the station window and keeping its pointer for tooltip
// placement. If there is no factory or no dialog, the earlier pointer stays as it was.
void ItemsManager::OnLogicEvent(int32_t code)
{
    if (code != 1)
        return;
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    if (dialogs == nullptr)
        return;
    irr::gui::IGUIElement* dialog = dialogs->GetTopLevelElementForGuiDialog(kStationDialog, 1);
    if (dialog == nullptr)
    {
        LOG(ERROR) << "Failed to get stationDialog";
        return;
    }
    // Anything but a window under this name means the layout and the code disagree, so it is
    // treated as fatal rather than logged like a missing dialog.
    if (static_cast<int32_t>(dialog->getType()) != kElementWindow)
        FatalCheckFailed("Check failed: element->getType() == EQVGUIET_WINDOW (" +
                         std::to_string(static_cast<int>(dialog->getType())) + " vs. 122)");
    stationDialog_ = dialog;
}

// Looks the station up on every call instead of keeping a pointer, so callers see undocking at
// once and must test for null each time.
SpaceBase* ItemsManager::Station()
{
    return dockedBaseId != 0 ? GetDockedBase() : nullptr;
}

int32_t ItemsManager::StationId()
{
    const SpaceBase* station = Station();
    return station != nullptr ? station->m_id : -1;
}

Item* ItemsManager::StationItem(int32_t itemId) const
{
    const SpaceBase* station = Station();
    return station != nullptr ? station->FindItem(itemId) : nullptr;
}

// Walks the id set, so the result is in ascending id order and may be shorter than the selection:
// an id the station no longer holds is passed over.
std::vector<Item*> ItemsManager::SelectedStationItems() const
{
    std::vector<Item*> items;
    for (const int32_t id : selection_)
        if (Item* item = StationItem(id))
            items.push_back(item);
    return items;
}

Item* ItemsManager::FirstSelected() const
{
    // The set is ordered, so this is the item with the lowest id, not the one clicked first. It is
    // null when that id is no longer held.
    return selection_.empty() ? nullptr : StationItem(*selection_.begin());
}

// --- the table ------------------------------------------------------------------------------------------------

void ItemsManager::RefreshItems()
{
    // A request during a pending build is dropped without moving the stamp. Requests at 1000, 1100
    // and 1200 ms therefore give one build at 1250 ms, and a steady stream of messages cannot put
    // the build off for ever.
    if (Station() == nullptr || buildPending_)
        return;
    buildPending_ = true;
    refreshStamp_ = GameClock;
}

// Expects to be called repeatedly, since nothing else completes a pending build. The rows are read
// from the station at build time, so changes made during the wait are included.
void ItemsManager::UpdateTable()
{
    if (!buildPending_ || GameClock - refreshStamp_ < kBuildDelayMs)
        return;
    // The request is cleared before the station test, so undocking during the wait drops it, and a
    // RefreshItems call made while the rows are emitted can start a new one.
    buildPending_ = false;
    refreshStamp_ = 0;
    if (Station() == nullptr)
        return;
    // The signal takes a non-const reference, so the rows need a named variable.
    qvgui::QVGUITable::RowList rows = BuildStationRows();
    rows_.emit(rows);
}

// Held items come first, in the station's own order, followed by the free-slot rows. The number in
// the first cell runs on across both parts. Cells must be added in column order: number, quantity,
// type icon, name, mark, kind.
qvgui::QVGUITable::RowList ItemsManager::BuildStationRows() const
{
    qvgui::QVGUITable::RowList rows;
    const SpaceBase* station = Station();
    if (station == nullptr)
        return rows;
    int32_t rowNumber = 0;
    for (const std::unique_ptr<Item>& held : station->Items())
    {
        if (held == nullptr)
            continue;
        const Item& item = *held;
        // The search hides held items only; the free-slot rows are added whatever the search text
        // is.
        if (!searchText_.empty() && !item.MatchesSearch(searchText_))
            continue;
        qvgui::QVGUITable::Row& row = rows.emplace_back();
        row.cells.reserve(6);
        // The item id travels as the row's key, which the pointer handlers turn back into an id
        // with RowKeyId.
        row.userData = DecimalText(item.m_itemId);
        row.selected = selection_.count(item.m_itemId) != 0;
        AddRowCell(row, kWhite, rowNumber++);
        AddRowCell(row, kWhite).text = DecimalText(item.m_quantity);
        AddRowCell(row, QualityTierColor(item.m_qualityTier), -1, ItemTypeIcon(item.m_type));
        qvgui::QVGUITableCell& name = AddRowCell(row, kWhite);
        name.text = WidenBytes(item.GetDisplayName()).c_str();
        // Only an item with mods gets a separate copy text, made of its name and the mod
        // description.
        if (item.m_mods.mods != 0)
            name.copyText = WidenBytes(item.GetName() + item.m_mods.Description()).c_str();
        // An item flagged as equipped with quantity 0 is marked as not equipped.
        const bool on = item.IsEquipped() && item.m_quantity != 0;
        AddRowCell(row, kWhite, -1, ItemMarkIcon(on, (item.m_flags & kItemPinned) != 0));
        AddRowCell(row, kWhite).text = WidenBytes(ItemKindName(item.m_kind)).c_str();
    }
    AddFreeSlotRows(rows, *station, rowNumber);
    return rows;
}

// For each entry of kStationSlots, free slots are the station's slots less what is equipped, and
// each free slot gets a row. With 3 slots of a kind and 1 in use, two rows follow. rowNumber is
// taken by reference to continue the caller's numbering.
void ItemsManager::AddFreeSlotRows(qvgui::QVGUITable::RowList& rows, const SpaceBase& station,
                                   int32_t& rowNumber) const
{
    const uint32_t emptyColour = WornNameColour(0.4f);
    const bool slotCounts = (CurrentServerFeatures().high & kHighFeatureSlotCounts) != 0;
    for (const StationSlot& slot : kStationSlots)
    {
        // One slot is assumed when the server lacks the feature bit, when the kind is counted by
        // sub-kind, or when the kind lies beyond the end of m_kindSlots.
        double slots = 1.0;
        if (slotCounts && !CountsBySubKind(slot.kind) && static_cast<size_t>(slot.kind) < station.m_kindSlots.size())
        {
            slots = station.m_kindSlots[static_cast<size_t>(slot.kind)];
            // Weapon slots are counted in hundredths.
            if (slot.kind == kKindWeapon)
                slots *= 0.01;
            // A negative count also falls back to one slot; zero stays zero and gives no row.
            if (slots < 0)
                slots = 1.0;
        }
        const double used = CountsBySubKind(slot.kind) ? station.EquippedCountOfType(slot.subKind)
                                                       : station.WeightedEquippedCountOfKind(slot.kind);
        double free = slots - used;
        // Less than half a slot counts as none, which also absorbs over-use, where the difference
        // is negative.
        if (free < 0.5)
            free = 0;
        // Weapons share one row showing the amount, except when exactly one slot is free. A stored
        // 250 means 2.5 slots; with 1 in use, 1.5 are free and one row shows that count. Other
        // kinds round up, so 1.5 free would give two rows.
        const bool countInCell = slot.kind == kKindWeapon && free >= 0.5 && free != 1;
        const int32_t rowCount = countInCell ? 1 : static_cast<int32_t>(std::ceil(free));
        for (int32_t i = 0; i < rowCount; ++i)
        {
            qvgui::QVGUITable::Row& row = rows.emplace_back();
            row.cells.reserve(6);
            // No item stands behind the row, so its key is -1 in place of an item id.
            row.userData = L"-1";
            AddRowCell(row, kWhite, rowNumber++);
            AddRowCell(row, kWhite);
            qvgui::QVGUITableCell& count = AddRowCell(row, kWhite);
            if (countInCell)
                count.text = FreeSlotCountText(free);
            AddRowCell(row, emptyColour).text =
                (L"(Empty " + WidenBytes(ItemTypeName(slot.subKind)) + L" slot)").c_str();
            AddRowCell(row, emptyColour, -1, ItemMarkIcon(false, false));
            AddRowCell(row, emptyColour).text = WidenBytes(ItemKindName(slot.kind)).c_str();
        }
    }
}

void ItemsManager::BaseSearchChanged(const irr::core::stringw& text)
{
    // The text is upper-cased while still wide and only then narrowed to bytes, so MatchesSearch
    // receives an upper-case term. An empty box gives an empty string, which turns the filter off.
    searchText_ = NarrowToLowBytes(UpperWide(std::wstring(text.c_str(), text.size())));
    RefreshItems();
}

void ItemsManager::OnSelectBaseItems(const irr::core::stringw& keys)
{
    if (Station() == nullptr)
        return;
    // The keys describe the whole selection, so the old one is replaced, not added to. "12|7|12"
    // becomes {7, 12}, since the set sorts and drops duplicates.
    selection_.clear();
    if (keys.empty())
        return;
    for (const irr::core::stringw& piece : qvgui::splitPieces(keys, L'|'))
        selection_.insert(qvgui::readInteger(piece));
}

// --- pointer handlers -----------------------------------------------------------------------------------------

void ItemsManager::OnDblclkBaseItems(const irr::core::stringw& key)
{
    const SpaceBase* station = Station();
    const SpaceObject* ship = GetPlayerShip();
    if (station == nullptr || ship == nullptr)
        return;
    const Item* item = station->FindItem(RowKeyId(key));
    if (item == nullptr || item->m_kind == kKindCommodity)
        return;
    const int32_t equipped = item->IsEquipped() ? item->m_quantity : 0;
    // An item that is both equippable and usable is equipped by the first double click; once
    // equipped, it falls through to the use branch. One that is only equippable toggles between +1
    // and -1.
    if (item->m_equippable && (!item->IsUsable() || equipped == 0))
    {
        // Equips one unit, or unequips one of an equipped item that cannot be used.
        if (WindowInForeground)
            CSMequip(station->m_id, {{item->m_itemId, equipped != 0 ? -1 : 1}}).Send();
    }
    else if (item->IsUsable())
    {
        // Without a target the message carries 0 as the target id.
        const SpaceObject* target = GetTargetSob();
        if (WindowInForeground)
            CSMuseitem({{item->m_itemId, 1}}, target != nullptr ? target->m_id : 0, ship->m_id).Send();
    }
    else
        LOG(WARNING) << "Huh, that's weird. Item isn't equippable or useable but isn't a commodity.";
}

// The clicked row must be a held item, but the menu is opened for the whole selection.
void ItemsManager::OnRclickBaseItems(const irr::core::stringw& key)
{
    const SpaceBase* station = Station();
    if (station == nullptr || station->FindItem(RowKeyId(key)) == nullptr)
        return;
    managers::ItemContextManager* menu = managers::ItemContextManager::Find();
    if (menu == nullptr)
        return;
    std::vector<const Item*> items;
    for (const Item* item : SelectedStationItems())
        items.push_back(item);
    menu->ShowMenuAtCursor(items, station->m_id, 1);
}

void ItemsManager::OnItemDragged()
{
    managers::ItemContextManager* menu = managers::ItemContextManager::Find();
    // The icon shows the lowest-id item, while the number counts the selected ids.
    if (menu != nullptr && !selection_.empty())
        menu->SetDragIcon(FirstSelected(), static_cast<int32_t>(selection_.size()));
}

// The element under the pointer decides the action: the space panel tosses the selection, a table
// whose id name starts with "shipItemList" receives a transfer, and other elements are ignored.
void ItemsManager::OnItemDrop(irr::gui::IGUIElement* element)
{
    const SpaceBase* station = Station();
    if (selection_.empty() || station == nullptr || element == nullptr)
        return;
    const auto kind = static_cast<int32_t>(element->getType());
    if (kind == kElementSpacePanel)
    {
        TossItems();
        return;
    }
    const auto* table = kind == kElementTable ? dynamic_cast<const qvgui::QVGUIElement*>(element) : nullptr;
    // A non-table leaves the name empty, so the prefix test below rejects it.
    const std::string name = table != nullptr ? table->getIdName().c_str() : "";
    if (name.rfind("shipItemList", 0) != 0)
        return;
    const int32_t target = ShipOfDropList(name);
    if (target <= 0)
        return;
    const bool one = host_.ShiftHeld();
    ItemCounts counts;
    // With shift held one unit of each selected item moves, otherwise its full quantity. Selected
    // stacks of 5 and 8 send 1 and 1, or 5 and 8.
    for (const Item* item : SelectedStationItems())
        counts[item->m_itemId] = one ? 1 : item->m_quantity;
    if (!counts.empty())
        CSMtransferitem(station->m_id, target, std::move(counts)).Send();
}

// --- the hover tooltip ----------------------------------------------------------------------------------------

void ItemsManager::ItemManagerTableItemMousePausedData(const irr::core::stringw& key)
{
    // StationId gives -1 while not docked, so the tooltip code is called in that state too.
    rowTooltip_.OnRowPaused(key, StationId());
}

void ItemsManager::ItemManagerTableItemHoveredData(const irr::core::stringw& key)
{
    rowTooltip_.OnRowHovered(key, StationId());
}

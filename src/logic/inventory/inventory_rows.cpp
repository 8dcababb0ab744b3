// The ship inventory's table rows: six cells per listed item, then a row per free equipment slot.
#include "logic/inventory/inventory_manager.h"

#include "logic/inventory/item_rows.h"

#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "model/objects/husk.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/client_message.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace
{

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kTechLevelColour = 0xFF555555;
constexpr int32_t kKindCommodity = 0;
constexpr int32_t kKindDrone = 12;
constexpr int32_t kKindMission = 15;
constexpr int32_t kTypeFighter = 33;
constexpr int32_t kKindGeneric = 5;
constexpr uint32_t kHighFeatureSlotCounts = 0x200;
constexpr size_t kFreeSlotShipItemLimit = 200;
constexpr int32_t kStationShipClass = 5;

// Reserves room for the six cells of a row, so references from AddRowCell stay valid while the row
// is filled. The id goes into userData as text and identifies the row.
qvgui::QVGUITable::Row NewRow(int32_t data, bool selected)
{
    qvgui::QVGUITable::Row row;
    row.cells.reserve(6);
    row.userData = DecimalText(data);
    row.selected = selected;
    return row;
}

// A negative quantity counts as present only while the item's guards are intact; zero never does.
bool Present(const Item& item)
{
    return item.m_quantity > 0 ||
           (item.m_quantity < 0 && item.GuardsIntact());
}

// (slot kind, item type) of the free-slot rows by the ship's tech level.
struct SlotEntry
{
    // Several entries share kind 5 and differ only by type, so free slots of that kind are counted
    // by type. A minimumTechLevel of 0 means no minimum. The table's order is the order of the
    // rows.
    int32_t kind;
    int32_t type;
    int16_t minimumTechLevel;
};
constexpr SlotEntry kSlotEntries[] = {
    {1, 1, 0},   {2, 2, 0},   {4, 4, 0},   {6, 6, 0},   {9, 9, 0},   {13, 13, 0}, {10, 10, 0}, {5, 35, 2},
    {5, 31, 2},  {5, 29, 2},  {7, 7, 2},   {5, 38, 2},  {11, 11, 5}, {5, 26, 5},  {5, 28, 5},
};

} // namespace

// Writes the digits from the end of the buffer backwards. 24 characters hold the 20 digits of the
// largest 64-bit value and a sign, and the do-while makes 0 come out as "0".
irr::core::stringw DecimalText(int64_t value)
{
    wchar_t digits[24];
    wchar_t* end = digits + std::size(digits);
    wchar_t* at = end;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the smallest int64_t defined, whose magnitude does not
    // fit in an int64_t.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do
    {
        *--at = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--at = L'-';
    return irr::core::stringw(at, static_cast<irr::u32>(end - at));
}

// The weight belongs to the plain name colour: 1 gives that colour unchanged, 0 the full worn
// colour.
uint32_t WornNameColour(float weight)
{
    return irr::video::SColor(kItemNameColour).getInterpolated(irr::video::SColor(kWornItemColour), weight).color;
}

qvgui::QVGUITableCell& AddRowCell(qvgui::QVGUITable::Row& row, uint32_t colour, int32_t number, irr::s32 icon)
{
    qvgui::QVGUITableCell& cell = row.cells.emplace_back();
    cell.color = irr::video::SColor(colour);
    cell.sortValue = number;
    cell.icon = icon;
    return cell;
}

// Whole numbers appear without decimals, others with one: 2.0 becomes "2" and 1.5 becomes "1.5".
irr::core::stringw FreeSlotCountText(double free)
{
    if (free == std::floor(free))
        return DecimalText(static_cast<int64_t>(free));
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%.1f", free);
    return text;
}

irr::core::stringw TechLevelText(const Item& item)
{
    const bool showsTechLevel = item.m_kind != kKindCommodity && item.m_kind != kKindMission;
    return showsTechLevel ? DecimalText(item.m_techLevel) : L"";
}

void AddQuantityCell(qvgui::QVGUITable::Row& row, int32_t quantity)
{
    qvgui::QVGUITableCell& cell = AddRowCell(row, kWhite);
    // A single unit shows no count; a copy of the row still carries it.
    if (quantity == 1)
        cell.copyText = L"1";
    else
        cell.text = DecimalText(quantity);
}

// Builds the name from the inside out: a modded cargo item "Laser" with waiting rolls becomes
// "[Laser*?]". With shipMarks false, the "?" and the brackets are left out but the "*" stays.
void AddItemNameCell(qvgui::QVGUITable::Row& row, const Item& item, bool shipMarks)
{
    std::string name = item.GetName();
    std::string described;
    if (item.m_mods.mods != 0)
    {
        // Taken before any mark is added, so the copied text has the plain name followed by the
        // mods.
        described = name + item.m_mods.Description();
        name += "*";
    }
    if (shipMarks)
    {
        // Mod rolls waiting for the player's choice.
        if (item.m_rollChoices != nullptr && item.m_rollChoices->m_totalRollCount != 0)
            name += "?";
        if (item.IsCargo())
            name = "[" + name + "]";
    }
    uint32_t colour = kItemNameColour;
    // Only an item with a valid, reduced durability is tinted. Requiring a maximum of at least 1
    // also rules out a division by zero below.
    if (item.m_durability >= 0 && item.m_maxDurability >= 1 && item.m_durability < item.m_maxDurability)
    {
        const bool destroyedCraft = (item.m_kind == kKindDrone || item.m_type == kTypeFighter) && item.m_durability == 0;
        if (destroyedCraft)
            name = "Destroyed " + name;
        const float fraction = static_cast<float>(item.m_durability) / static_cast<float>(item.m_maxDurability);
        // Squaring makes wear show early: at 50 of 100 the fraction is 0.5 and the weight 0.25, so
        // three quarters of the colour is already the worn one.
        colour = WornNameColour(fraction * fraction);
    }
    qvgui::QVGUITableCell& nameCell = AddRowCell(row, colour);
    nameCell.text = WidenBytes(name).c_str();
    if (!described.empty())
        nameCell.copyText = WidenBytes(described).c_str();
}

// Types outside the icon row give -1 instead of reading past the table.
irr::s32 ItemTypeIcon(int32_t type)
{
    return type >= 0 && type < qvgui::kItemIconRowSize ? qvgui::IconIndexTable[type] : -1;
}

irr::s32 ItemMarkIcon(bool equipped, bool pinned)
{
    // The marks stand in the order: not equipped, equipped, pinned, pinned and equipped.
    return qvgui::IconIndexTable[qvgui::kItemMarksStart + (pinned ? 2 : 0) + (equipped ? 1 : 0)];
}

// A search replaces the mode filter altogether, so it also finds items that the current mode would
// leave out. The text must already be in upper case, which BuildRowList sees to.
bool InventoryManager::Listed(const Item& item, const std::string& upperSearch) const
{
    if (searching_)
        return item.MatchesSearch(upperSearch);
    switch (mode_)
    {
    case kEquipped:
        return item.IsEquipped();
    case kUnequipped:
        return !item.IsEquipped();
    case kInFlightUse:
        return item.IsUsable();
    case kBase:
        return item.m_kind == kItemKindStation || item.m_shipClass == kStationShipClass;
    case kCargo:
        return item.IsCargo();
    default:
        return true;
    }
}

// The cells must be added in column order. The first two carry the running row number as their
// sort value, so the tech level column shows its text but does not sort by it.
qvgui::QVGUITable::Row InventoryManager::ItemRow(const Item& item, int32_t number, bool selected) const
{
    qvgui::QVGUITable::Row row = NewRow(item.m_itemId, selected);
    AddRowCell(row, kWhite, number);
    AddRowCell(row, kTechLevelColour, number).text = TechLevelText(item);
    AddRowCell(row, QualityTierColor(item.m_qualityTier), -1, ItemTypeIcon(item.m_type));
    const bool on = item.IsEquipped() && item.m_quantity > 0;
    const bool pinned = (item.m_flags & kItemPinned) != 0;
    AddRowCell(row, kWhite, -1, ItemMarkIcon(on, pinned));
    AddQuantityCell(row, item.m_quantity);
    AddItemNameCell(row, item, true);
    return row;
}

// Reuses the row kept from an earlier build when nothing in it has changed. Every value that
// ItemRow draws must be covered by the comparison here, or a change to it would not reach the
// table.
void InventoryManager::AddItemRow(qvgui::QVGUITable::RowList& rows, const Item& item, int32_t& rowNumber)
{
    const int32_t number = rowNumber++;
    const bool selected = selection_.count(item.m_itemId) != 0;
    // A modded name's copy text names the mods as their definitions stand now: such rows are built afresh.
    if (item.m_mods.mods != 0)
    {
        rows.push_back(ItemRow(item, number, selected));
        return;
    }
    // The row number is among the compared fields: when an item above disappears and this one
    // moves from 5 to 4, its row is rebuilt.
    const ShownFields fields{number,
                             selected,
                             item.m_kind,
                             item.m_type,
                             item.m_techLevel,
                             item.m_qualityTier,
                             item.m_flags,
                             item.m_quantity,
                             item.m_durability,
                             item.m_maxDurability,
                             item.m_rollChoices != nullptr && item.m_rollChoices->m_totalRollCount != 0};
    KeptRow& kept = keptRows_[item.m_itemId];
    if (kept.build == rowBuild_)
    {
        // The id listed twice: the first keeps the row.
        rows.push_back(ItemRow(item, number, selected));
        return;
    }
    kept.build = rowBuild_;
    if (kept.row == nullptr || !(kept.fields == fields) || kept.name != item.m_name)
    {
        // A changed item gets a new row object and the old one is not altered, since lists
        // returned by earlier builds may still share it.
        kept.row = std::make_shared<qvgui::QVGUITable::Row>(ItemRow(item, number, selected));
        kept.fields = fields;
        kept.name = item.m_name;
    }
    rows.push_back(kept.row);
}

void InventoryManager::AddFreeSlotRows(qvgui::QVGUITable::RowList& rows, const Husk& ship, int32_t& rowNumber) const
{
    if (searching_ || (mode_ != kAll && mode_ != kEquipped))
        return;
    const auto* spaceship = dynamic_cast<const Spaceship*>(&ship);
    // A ship that is not a Spaceship counts as tech level 0, which leaves only the entries without
    // a minimum.
    const int16_t techLevel = spaceship != nullptr ? spaceship->m_techLevel : 0;
    const bool slotCounts = (CurrentServerFeatures().high & kHighFeatureSlotCounts) != 0;
    for (const SlotEntry& entry : kSlotEntries)
    {
        if (entry.minimumTechLevel > 0 && techLevel < entry.minimumTechLevel)
            continue;
        // Kinds whose name comes back as plain "Item" are skipped, except the generic kind, whose
        // rows are named by type.
        if (std::string(ItemKindName(entry.kind)) == "Item" && entry.kind != kKindGeneric)
            continue;
        double slots = 1.0;
        if (slotCounts && entry.kind >= 0 && static_cast<size_t>(entry.kind) < ship.m_kindSlots.size())
        {
            // Weapon slots are stored in hundredths: 250 means 2.5 slots. Other kinds are stored
            // as whole counts.
            slots = ship.m_kindSlots[static_cast<size_t>(entry.kind)];
            if (entry.kind == kItemKindWeapon)
                slots *= 0.01;
        }
        // Generic and station entries stand for one slot per type, whatever the ship reports, and
        // a negative count is also read as one slot.
        if (slots < 0 || entry.kind == kKindGeneric || entry.kind == kItemKindStation)
            slots = 1.0;
        const double used = entry.kind == kKindGeneric || entry.kind == kItemKindStation
                                ? ship.EquippedCountOfType(entry.type)
                                : ship.WeightedEquippedCountOfKind(entry.kind);
        double free = slots - used;
        // Less than half a slot counts as none. This also catches a negative result when more is
        // equipped than there are slots.
        if (free < 0.5)
            free = 0;
        // Weapons with 2.5 slots free get a single row showing "2.5". Other kinds get one row per
        // free slot, with a fraction rounded up, so 3 free slots give three rows. Exactly one free
        // weapon slot gives a plain row without a count.
        const bool countInCell = entry.kind == kItemKindWeapon && free != 1 && free != 0;
        const int32_t rowCount = countInCell ? 1 : static_cast<int32_t>(std::ceil(free));
        for (int32_t i = 0; i < rowCount; ++i)
        {
            qvgui::QVGUITable::Row row = NewRow(kFreeSlotRow, false);
            const int32_t number = rowNumber++;
            AddRowCell(row, kWhite, number);
            AddRowCell(row, kWhite, number);
            AddRowCell(row, kWhite, entry.type, ItemTypeIcon(entry.type));
            AddRowCell(row, kWhite, entry.type, ItemMarkIcon(false, false));
            if (countInCell)
                AddRowCell(row, kWhite, entry.type).text = FreeSlotCountText(free);
            else
                AddRowCell(row, kWhite, entry.type);
            AddRowCell(row, WornNameColour(0.4f), entry.type).text =
                (L"(Empty " + WidenBytes(ItemTypeName(entry.type)) + L" slot)").c_str();
            rows.push_back(std::move(row));
        }
    }
}

qvgui::QVGUITable::RowList InventoryManager::BuildRowList()
{
    std::string upperSearch = searchText_;
    // The lambda takes an unsigned char because toupper is undefined for negative values, which
    // bytes above 127 would be as plain char.
    std::transform(upperSearch.begin(), upperSearch.end(), upperSearch.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    qvgui::QVGUITable::RowList rows;
    int32_t rowNumber = 0;
    // Build 0 marks a row never built.
    rowBuild_ = rowBuild_ == UINT32_MAX ? 1 : rowBuild_ + 1;
    for (const std::unique_ptr<Item>& item : snapshot_.Items())
        if (Present(*item) && item->m_quantity != 0 && Listed(*item, upperSearch))
            AddItemRow(rows, *item, rowNumber);
    // Must come after the loop: rows not stamped in this build belong to items that are gone,
    // filtered out or now modded, and are dropped. An item hidden by a search is therefore built
    // anew when it returns.
    std::erase_if(keptRows_, [this](const auto& entry) { return entry.second.build != rowBuild_; });
    const auto* player = dynamic_cast<const Husk*>(GetPlayerShip());
    // Free slots are listed only when the window shows the player's own ship and it holds at most
    // 200 items. Their numbers continue after those of the items.
    if (player != nullptr && ShownShipId() == player->m_id && player->Items().size() <= kFreeSlotShipItemLimit)
        AddFreeSlotRows(rows, *player, rowNumber);
    return rows;
}

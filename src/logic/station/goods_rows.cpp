// The goods rows of the trade page: cell texts, flags and the buy and sell maxima of one row, on the player's
// ship, credits and skills as they are now.
#include "logic/station/trade_prop_manager.h"

#include "core/number_text.h"
#include "game/game_status.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "model/objects/space_object.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace
{

constexpr int32_t kKindShip = 3;
constexpr int32_t kKindAugmenter = 13;
constexpr int32_t kTypeShipUpgrade = 67;
// Maxima are worked out in 64 bits and capped here, so narrowing them to int32_t at the end cannot
// overflow.
constexpr int64_t kMaxQuantity = std::numeric_limits<int32_t>::max();
constexpr const char* kNoPrice = "            -";
constexpr const char* kLocked = "      LOCKED";

// Null when there is no player ship or the object is not a Spaceship; callers must check.
Spaceship* PlayerSpaceship()
{
    return dynamic_cast<Spaceship*>(GetPlayerShip());
}

// Null marks a plain row, priced in credits alone; a non-null result also carries component lists
// and a unit count.
const GoodInfoComplexVendible* Complex(const GoodInfo& row)
{
    return dynamic_cast<const GoodInfoComplexVendible*>(&row);
}

// Ship upgrades and augmenters report skill 0 whatever the item itself says. UpdateGoodRowFlags
// still looks up the level of skill 0 and compares it with the tech level.
int32_t RequiredSkillOf(const Item& item)
{
    if (item.m_type == kTypeShipUpgrade || item.m_kind == kKindAugmenter)
        return 0;
    return item.RequiredSkill();
}

} // namespace

// Matches docked ships by type name, not by type id, and gives 0 when not docked.
int32_t CountStationShipsOfType(const Item& item)
{
    SpaceBase* base = GetDockedBase();
    if (base == nullptr)
        return 0;
    int32_t count = 0;
    for (const Spaceship* ship : base->DockedShips())
        if (ship->m_shipTypeName == item.m_name)
            ++count;
    return count;
}

// A price of 500 with 2 Ore gives "500 Credits, 2 Ore". With a price of 0 only the items are
// listed, and with neither the text is empty.
std::string FormatPriceWithItems(int64_t price, const std::vector<GoodComponent>& items)
{
    std::string text;
    if (price > 0)
        text = FormatThousands(price) + " Credits" + (items.empty() ? "" : ", ");
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : ", ") + FormatThousands(items[i].count) + " " + items[i].name;
    return text;
}

// Finds a cell by its text name; an unknown name throws instead of yielding an empty cell.
const std::string& GoodCells::at(std::string_view name) const
{
    static constexpr std::pair<std::string_view, GoodCell> kNames[] = {
        {"owned", GoodCell::kOwned}, {"item", GoodCell::kItem}, {"tech", GoodCell::kTech},
        {"size", GoodCell::kSize},   {"buy", GoodCell::kBuy},   {"sell", GoodCell::kSell},
    };
    for (const auto& [cellName, cell] : kNames)
        if (cellName == name)
            return (*this)[cell];
    throw std::out_of_range("no goods cell " + std::string(name));
}

// The row's item must not be null here, unlike in the two maximum functions. Prices are seen from
// the station: sellPrice is what the player pays, buyPrice what the player receives.
void BuildGoodRowValues(GoodInfo& row)
{
    const Item& item = *row.item;
    row.key = item.m_typeId;
    GoodCells& cells = row.cells;
    cells[GoodCell::kOwned] = std::to_string(row.owned);
    cells[GoodCell::kItem] = item.m_name;
    cells[GoodCell::kTech] = std::to_string(item.m_techLevel);
    cells[GoodCell::kSize] = FormatThousandsPadded(5, item.m_size);
    cells[GoodCell::kBuy] = FormatThousandsPadded(14, row.buyPrice);
    cells[GoodCell::kSell] = FormatThousandsPadded(14, row.sellPrice);
    row.locked = false;
    if (const GoodInfoComplexVendible* complex = Complex(row))
    {
        // Replaces the plain number only when components belong to the price or there is no price
        // at all; a credits-only price keeps its padded number.
        auto price = [&cells](GoodCell cell, int64_t value, const std::vector<GoodComponent>& items)
        {
            if (!items.empty())
                cells[cell] = FormatPriceWithItems(value, items);
            else if (value == 0)
                cells[cell] = kNoPrice;
        };
        price(GoodCell::kSell, row.sellPrice, complex->sellItems);
        price(GoodCell::kBuy, row.buyPrice, complex->buyItems);
        // Nothing to pay and nothing to receive in either direction locks the row. This must
        // follow the price calls, since it overwrites the dash they put in the sell cell.
        if (row.sellPrice == 0 && row.buyPrice == 0 && complex->sellItems.empty() && complex->buyItems.empty())
        {
            cells[GoodCell::kSell] = kLocked;
            row.locked = true;
        }
        if (complex->unitCount > 1)
            cells[GoodCell::kItem] = std::to_string(complex->unitCount) + " " + item.m_name;
    }
    else
    {
        // The station sells only what it holds above its minimum: stock 10 with minimum 10 leaves
        // 0, so a dash replaces the price.
        if (static_cast<int64_t>(row.stock) - row.minStock < 1 || row.sellPrice == 0)
            cells[GoodCell::kSell] = kNoPrice;
        if (static_cast<int64_t>(row.maxStock) - row.stock < 1 || row.buyPrice == 0)
            cells[GoodCell::kBuy] = kNoPrice;
    }
    // Comes after the lock is decided, because affordability reads it.
    UpdateGoodRowFlags(row);
    row.tableRowStale = true;
}

// Can be rerun without rebuilding the texts when credits, skills or cargo change. Affordability is
// judged for a single unit.
void UpdateGoodRowFlags(GoodInfo& row)
{
    const Item& item = *row.item;
    row.canUse = GetSkillLevel(static_cast<int16_t>(RequiredSkillOf(item))) >= item.m_techLevel;
    row.affordable = !row.locked && PlayerCredits >= row.sellPrice;
    if (const GoodInfoComplexVendible* complex = Complex(row); complex != nullptr && row.affordable)
    {
        const Spaceship* ship = PlayerSpaceship();
        if (ship == nullptr)
            row.affordable = false;
        else
            for (const GoodComponent& needed : complex->sellItems)
                if (ship->CountByType(needed.typeId) < needed.count)
                    row.affordable = false;
    }
}

// The smallest of several limits wins. With 1000 credits at 300 each (3), 50 free space at size 20
// (2) and stock 10 over minimum 9 (1), the answer is 1.
int32_t BuyMaxQuantity(const GoodInfo* row)
{
    if (row == nullptr || row->item == nullptr)
        return 0;
    const Item& item = *row->item;
    const GoodInfoComplexVendible* complex = Complex(*row);
    Spaceship* ship = PlayerSpaceship();
    int64_t most = 0;
    // A row paid for in components alone starts at the cap, so the later limits decide; a row with
    // no price of either sort stays at 0.
    if (row->sellPrice > 0)
        most = std::min(PlayerCredits / row->sellPrice, kMaxQuantity);
    else if (complex != nullptr && !complex->sellItems.empty())
        most = kMaxQuantity;
    bool hullBound = true;
    // Ships are bought one at a time, and at a SOB_SPACEBASE dock the cargo hold does not limit
    // them.
    if (item.m_kind == kKindShip)
    {
        most = std::min<int64_t>(most, 1);
        SpaceBase* base = GetDockedBase();
        hullBound = base == nullptr || base->SobType() != SOB_SPACEBASE;
    }
    if (hullBound)
    {
        // A modded size of 0 (or less) bounds like a size of 0: never a division by it.
        const int64_t size = item.m_size == 0 ? 0 : item.GetModdedSize();
        // Items that take no space are held to 50 per purchase instead of by the hold.
        if (size <= 0)
            most = std::min<int64_t>(most, 50);
        else if (ship != nullptr)
            most = std::min<int64_t>(most,
                                     (static_cast<int64_t>(ship->m_cargoCapacity) - ship->UsedSpace(0)) / size);
    }
    // Whole units only: holding 7 of a component needed 3 at a time allows 2. The count check also
    // prevents a division by zero.
    if (complex != nullptr && ship != nullptr)
        for (const GoodComponent& needed : complex->sellItems)
            if (needed.count > 0)
                most = std::min<int64_t>(most, ship->CountByType(needed.typeId) / needed.count);
    most = std::min<int64_t>(most, static_cast<int64_t>(row->stock) - row->minStock);
    return static_cast<int32_t>(std::min(most, kMaxQuantity));
}

// Returns -1 when the station does not buy the item or has no room for more, and 0 when it would
// buy but the player has too few to sell.
int32_t SellMaxQuantity(const GoodInfo* row)
{
    if (row == nullptr || row->item == nullptr)
        return -1;
    const Item& item = *row->item;
    const GoodInfoComplexVendible* complex = Complex(*row);
    if (row->buyPrice <= 0 && (complex == nullptr || complex->buyItems.empty()))
        return -1;
    const int64_t room = static_cast<int64_t>(row->maxStock) - row->stock;
    if (room <= 0)
        return -1;
    int64_t held = 0;
    // Ships are counted among those docked at the base; other goods come from the current ship's
    // items, and without a ship nothing is held.
    if (item.m_kind == kKindShip)
        held = CountStationShipsOfType(item);
    else if (const Spaceship* ship = PlayerSpaceship())
        for (const std::unique_ptr<Item>& own : ship->Items())
        {
            if (own->m_typeId != item.m_typeId || !own->IsCounting())
                continue;
            // An item fixed in its slot cannot be sold.
            if (own->IsEquipped() && own->m_option6 != 0 && own->GetQuantity() > 0)
                continue;
            held += own->GetQuantity();
        }
    // Room and holdings are both in single items, so the unit division comes last: 25 held, room
    // 18 and 5 per unit give 18 / 5 = 3 units.
    int64_t most = std::min(held, room);
    // A unit count of 0 or less counts as one item per unit.
    if (complex != nullptr && complex->unitCount > 1)
        most /= complex->unitCount;
    return static_cast<int32_t>(std::min(most, kMaxQuantity));
}

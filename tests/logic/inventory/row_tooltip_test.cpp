// The item tables' row tooltip as each window sets it up: the list a new tooltip gets, the list each shown
// row puts in its place, whether a shown tooltip is placed again, and the empty key that hides it.
#include "logic/inventory/row_tooltip.h"

#include "support/fake_inventory_host.h"
#include "support/fake_item_tooltips.h"

#include <gtest/gtest.h>

namespace
{

TEST(RowTooltip, EachWindowsListsAndThePlacingOfAShownTooltip)
{
    struct Case
    {
        const char* window;
        RowTooltip::Options options;
        size_t listAfterRow;
        int placedAgainWhileShown;
    };
    const auto newRowList = [](FloatingTooltip& tooltip) { PlaceNewRowTooltip(tooltip, nullptr, L"stationDialog"); };
    const Case cases[] = {
        {"station items", {.placeNew = newRowList}, 10, 0},
        {"locker", {.placeNew = newRowList, .besideDialog = L"stationDialog"}, 4, 0},
        {"trade", {.placeNew = newRowList, .besideDialog = L"PVPTradeDialog", .placeWhileShown = true}, 4, 1},
    };
    for (const Case& c : cases)
    {
        FakeInventoryHost host;
        FakeTooltips tooltips;
        host.tooltips = &tooltips;
        RowTooltip row(host, c.options);
        row.OnRowHovered(L"3", 40);
        ASSERT_EQ(tooltips.made.size(), 1u) << c.window;
        FakeTooltip& tooltip = *tooltips.made[0];
        EXPECT_FALSE(tooltip.shown) << c.window << ": hovering shows nothing before the pointer rests";
        row.OnRowPaused(L"3", 40);
        EXPECT_EQ(tooltip.fades, std::vector<int32_t>{1}) << c.window;
        EXPECT_EQ(tooltip.placement.Size(), c.listAfterRow) << c.window;
        const int placedWhenShown = tooltip.placements;
        row.OnRowHovered(L"5", 40);
        EXPECT_EQ(tooltip.itemId, 5) << c.window;
        EXPECT_EQ(tooltip.containerId, 40) << c.window;
        EXPECT_EQ(tooltip.placements - placedWhenShown, c.placedAgainWhileShown) << c.window;
        row.OnRowHovered(L"", 40);
        EXPECT_FALSE(tooltip.shown) << c.window;
        EXPECT_EQ(tooltips.made.size(), 1u) << c.window << ": one tooltip serves every row";
    }
}

} // namespace

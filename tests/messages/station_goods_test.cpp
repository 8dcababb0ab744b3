// SC_stngood, SC_stngoodlist and type 172 through the dispatcher, into a recording trade tab.
#include "messages/item_payloads.h"
#include "messages/recording_managers.h"
#include "support/log_capture.h"
#include "support/message_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds station goods in their three wire forms, single, list and complex, and checks what the
// dispatcher hands to a recording trade tab. GoodValues writes the block of prices and amounts
// that the three forms share, and the item follows as the last part of a good. The tests then
// cover complete, empty and cut messages, and the case where no trade tab exists.
constexpr uint8_t kStationGood = 17;
constexpr uint8_t kStationGoodList = 90;
constexpr uint8_t kComplexGood = 172;

// Sell 500, buy 400, minimum 2, maximum 90, make maximum 7, stock 30 (plus the step).
WireBytes& GoodValues(WireBytes& bytes, int32_t step = 0)
{
    // Returns the buffer it was given, so a caller can go on appending to the same payload.
    return bytes.I64(500 + step).I64(400 + step).I32(2).I32(90).I32(7).I32(30 + step);
}

std::vector<uint8_t> Good(const ItemWire& item)
{
    WireBytes bytes;
    GoodValues(bytes);
    item.AppendTo(bytes);
    return bytes;
}

std::vector<uint8_t> GoodList(const std::vector<ItemWire>& items)
{
    WireBytes bytes;
    bytes.I32(static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
    {
        // The position serves as the step, so neighbours differ: the second good has prices 501
        // and 401 and stock 31. Values mixed up between goods would show.
        GoodValues(bytes, static_cast<int32_t>(i));
        items[i].AppendTo(bytes);
    }
    return bytes;
}

std::vector<uint8_t> ComplexGood(const ItemWire& item, int32_t firstCount)
{
    WireBytes bytes;
    // The complex form adds a number and two counted lists between the shared values and the item.
    GoodValues(bytes).I32(12).I32(firstCount);
    for (int32_t i = 0; i < firstCount; ++i)
        bytes.Str("Ore").I16(7).I32(5 + i);
    bytes.I32(1).Str("Gas").I16(8).I32(2);
    item.AppendTo(bytes);
    return bytes;
}
} // namespace

TEST(StationGoods, EachGoodWithAnItemReachesTheTradeTab)
{
    MessageHarness harness;
    auto& trade = harness.AddManager<RecordingTradePropManager>(managers::TradePropManager::kName);
    harness.Dispatch(kStationGood, Good(ItemWire().Id(10)));
    harness.Dispatch(kStationGoodList, GoodList({ItemWire().Id(11), ItemWire().Id(12)}));
    harness.Dispatch(kComplexGood, ComplexGood(ItemWire().Id(13), 2));
    // An empty first list must not shift the second: the Gas entry still appears in its own place.
    harness.Dispatch(kComplexGood, ComplexGood(ItemWire().Id(14), 0));
    EXPECT_EQ(harness.Calls(),
              (std::vector<std::string>{
                  "TradePropManager::AddGood 10 7 500 400 2 90 7 30 1",
                  "TradePropManager::AddGood 11 7 500 400 2 90 7 30 1",
                  "TradePropManager::AddGood 12 7 501 401 2 90 7 31 1",
                  "TradePropManager::AddGood 13 7 500 400 2 90 7 30 12 | Ore:7:5 Ore:7:6 | Gas:8:2",
                  "TradePropManager::AddGood 14 7 500 400 2 90 7 30 12 | | Gas:8:2",
              }));
    // Three single goods and a list of two make five.
    EXPECT_EQ(trade.goods.size(), 5u) << "the tab owns the items";

    // A list with count 0 carries nothing after the count.
    harness.ClearCalls();
    harness.Dispatch(kStationGoodList, WireBytes().I32(0));
    EXPECT_TRUE(harness.Calls().empty());

    EXPECT_EQ(harness.CutsNotRefused(kStationGood, Good(ItemWire())), std::vector<size_t>{});
    EXPECT_EQ(harness.CutsNotRefused(kStationGoodList, GoodList({ItemWire(), ItemWire()})),
              std::vector<size_t>{});
    EXPECT_EQ(harness.CutsNotRefused(kComplexGood, ComplexGood(ItemWire(), 1)), std::vector<size_t>{});
    // The calls were cleared above, so a good passed on before its message was complete would show
    // here, including the first good of a cut list.
    EXPECT_TRUE(harness.Calls().empty()) << "a cut good reaches nobody";
}

TEST(StationGoods, WithoutATradeTabTheSingleGoodsAreWarnedAndTheListIsSilent)
{
    MessageHarness harness;
    LogCapture log;
    harness.Dispatch(kStationGood, Good(ItemWire()));
    harness.Dispatch(kComplexGood, ComplexGood(ItemWire(), 1));
    harness.Dispatch(kStationGoodList, GoodList({ItemWire()}));
    // The complete list of calls is compared, so a warning from the goods list would fail here as
    // well.
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                  "SCMstngood::Action received good but had no station",
                                  "SCMstngoodcomplexvendible::Action received good but had no station"}));
    // A list that claims more goods than it carries is refused as too short.
    harness.Dispatch(kStationGoodList, WireBytes().I32(1000000));
    // The payload ends right after the count, so the first good already fails. The list is
    // therefore read even when no trade tab is there to take it.
    EXPECT_EQ(log.Containing(kMessageTooShort).size(), 1u);
}

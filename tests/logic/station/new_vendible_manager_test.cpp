// The vendor price dialog: what it shows on opening, how typed numbers read back, and the message it sends.
#include "logic/station/new_vendible_manager.h"

#include "station_test_fixture.h"

namespace
{

// Plays a vendor typing into the price dialog and compares the bytes of message 27. Open fills the
// numbers, the recorder catches what is shown, and each Ok packs the current numbers. The members
// are built in declaration order, so vendor must stand before the driver that takes it.
class NewVendibleManagerTest : public StationTest
{
protected:
    NewVendibleManager vendor{registry};
    RecordingHolder recorder{registry, NewVendibleManager::kName, NewVendibleManager::Window().ValueNames()};
    SlotDriver slots{registry, vendor};
};

TEST_F(NewVendibleManagerTest, OpenShowsTheValuesGroupedAndOkSendsThemUnchanged)
{
    vendor.Open("Iron Ore", 1234567, -5, 100, 0, 7, 65531);
    const std::vector<EmittedValue> expected = {
        {"static_goodname_text", L"Good: Iron Ore"}, {"focusFirstEdit", L""},
        {"edit_buy_text", L"1,234,567"},           {"edit_sell_text", L"-5"},
        {"edit_sellmax_text", L"0"},               {"edit_buymax_text", L"100"},
        {"edit_makemax_text", L"7"},
    };
    EXPECT_EQ(recorder.Log(), expected);
    ASSERT_TRUE(slots.Fire("VendibleOk"));
    ASSERT_TRUE(slots.Text("VendibleBuy", L"1,234,567"));
    ASSERT_TRUE(slots.Fire("VendibleOk"));
    // The id 65531 does not fit a signed 16-bit field and goes out as 65531 - 65536 = -5. The size
    // is 2 + 8 + 8 + 4 + 4 + 4 = 30 bytes.
    const std::vector<uint8_t> payload = WireBytes().I16(-5).I64(1234567).I64(-5).I32(100).I32(0).I32(7);
    ASSERT_EQ(payload.size(), 30u);
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{27, payload}, {27, payload}}));
}

TEST_F(NewVendibleManagerTest, TypedNumbersReadAsDecimalsHeldAtTheirLimits)
{
    vendor.Open("Relic", 0, 0, 0, 0, 0, -5);
    // Twenty nines pass the 64-bit limit and stop at INT64_MAX; reading ends at the first letter,
    // and empty text gives 0.
    ASSERT_TRUE(slots.Text("VendibleBuy", L"99,999,999,999,999,999,999"));
    ASSERT_TRUE(slots.Text("VendibleSell", L"  -42abc"));
    ASSERT_TRUE(slots.Text("VendibleBuyMax", L"12 crates"));
    ASSERT_TRUE(slots.Text("VendibleSellMax", L""));
    ASSERT_TRUE(slots.Text("VendibleMakeMax", L"-3,000,000,000"));
    ASSERT_TRUE(slots.Fire("VendibleOk"));
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{
                          {27, WireBytes().I16(-5).I64(INT64_MAX).I64(-42).I32(12).I32(0).I32(INT32_MIN)}}));
    EXPECT_TRUE(recorder.Unbound().empty());
}

} // namespace

// Trade between players through the dispatcher: offers, confirmations and the end of a trade.
#include "core/process_values.h"
#include "messages/item_payloads.h"
#include "messages/message_hooks.h"
#include "messages/recording_managers.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint8_t kTrade = 118;
constexpr uint8_t kCloseTrade = 119;
constexpr uint8_t kConfirmTrade = 120;

// The count is a parameter of its own and not the size of items, so that a test can send -1 with
// no items behind it.
std::vector<uint8_t> Trade(const std::string& partner, uint8_t side, int64_t credits, int32_t count,
                           const std::vector<ItemWire>& items)
{
    WireBytes bytes;
    bytes.Str(partner).U8(side).I64(credits).I32(count);
    for (const ItemWire& item : items)
        item.AppendTo(bytes);
    return bytes;
}

class TradeTest : public testing::Test
{
protected:
    TradeTest()
    {
        // Kept as a pointer because the last test takes this manager out of the logic and puts it
        // back.
        trade_ = &harness_.AddManager<RecordingPvpTradeManager>(managers::PvpTradeManager::kName);
        GetServerMessageHooks().addChatLine =
            [](const std::wstring& channel, uint32_t colour, const std::wstring& text)
        {
            // Eight hex digits and the end fit well into 16 characters; the result reads like
            // FFCBFF70.
            char shown[16];
            std::snprintf(shown, sizeof shown, "%08X", colour);
            MessageHarness::RecordCall("chat " + NarrowForLog(channel) + " " + shown + " " +
                                       NarrowForLog(text));
        };
    }
    // The clock is a global that one test sets to 4242, so it goes back to 0 for the tests that
    // follow.
    ~TradeTest() override { GameClock = 0; }

    MessageHarness harness_;
    RecordingPvpTradeManager* trade_ = nullptr;
};
} // namespace

TEST_F(TradeTest, AnOfferShowsTheWindowThePartnerTheSidesCreditsAndItsItems)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> payload;
        std::vector<std::string> calls;
    };
    // Side 3 counts as the own side, and credits get thousands separators. Items sent as 9 and 2
    // are listed as 2x1 9x4, with a quantity of 1 where none was given. A count of 0 still sets an
    // empty list, whereas -1 leaves out that call. The partner's name "%s%n" must come through as
    // plain text.
    const Case cases[] = {
        {"own side (any non-zero side)",
         Trade("Vex", 3, 1234567, 2, {ItemWire().Id(9).Quantity(4), ItemWire().Id(2)}),
         {"PvpTradeManager::SetTradeVisible 1", "PvpTradeManager::SetPartnerText Trading with Vex",
          "PvpTradeManager::SetOwnCreditsText 1,234,567", "PvpTradeManager::SetOfferItems own 2x1 9x4",
          "PvpTradeManager::ScheduleRefresh"}},
        {"partner's side, no items",
         Trade("%s%n", 0, -20, 0, {}),
         {"PvpTradeManager::SetTradeVisible 1", "PvpTradeManager::SetPartnerText Trading with %s%n",
          "PvpTradeManager::SetPartnerCreditsText -20", "PvpTradeManager::SetOfferItems partner",
          "PvpTradeManager::ScheduleRefresh"}},
        {"a negative count leaves the side's items",
         Trade("Vex", 0, 5, -1, {}),
         {"PvpTradeManager::SetTradeVisible 1", "PvpTradeManager::SetPartnerText Trading with Vex",
          "PvpTradeManager::SetPartnerCreditsText 5", "PvpTradeManager::ScheduleRefresh"}},
    };
    for (const Case& c : cases)
    {
        harness_.Dispatch(kTrade, c.payload);
        // Taking the calls also empties the list, so anything found after the cuts below was
        // caused by a cut.
        EXPECT_EQ(harness_.TakeCalls(), c.calls) << c.name;
        EXPECT_EQ(harness_.CutsNotRefused(kTrade, c.payload), std::vector<size_t>{}) << c.name;
        EXPECT_TRUE(harness_.Calls().empty()) << "a cut offer changes nothing: " << c.name;
    }
    // The two later offers are for the partner's side, with -20 and 5 credits, and must leave the
    // first amount in place.
    EXPECT_EQ(trade_->offeredCredits, 1234567) << "only the own side's credits are the player's offer";
}

TEST_F(TradeTest, ConfirmationsHighlightTheirSideAndTheCloseResetsAndTellsTheChat)
{
    // Each message is a side and a state. Side 7 is reported as 1, like any non-zero side, and the
    // last entry takes the confirmation back.
    const std::vector<std::vector<uint8_t>> confirmations = {{0, 1}, {7, 1}, {0, 0}};
    for (const std::vector<uint8_t>& confirmation : confirmations)
        harness_.Dispatch(kConfirmTrade, confirmation);
    EXPECT_EQ(harness_.TakeCalls(), (std::vector<std::string>{"PvpTradeManager::ShowConfirmState 0 1",
                                                              "PvpTradeManager::ShowConfirmState 1 1",
                                                              "PvpTradeManager::ShowConfirmState 1 0"}));
    EXPECT_EQ(harness_.CutsNotRefused(kConfirmTrade, {1, 1}), std::vector<size_t>{});

    // A value other than 0, so that closedAt shows it was taken from the clock when the trade
    // closed.
    GameClock = 4242;
    harness_.Dispatch(kCloseTrade, WireBytes().Str(""));
    EXPECT_EQ(harness_.TakeCalls(), std::vector<std::string>{"PvpTradeManager::ResetTrade"})
        << "an empty text writes no chat line";
    EXPECT_EQ(trade_->closedAt, 4242);
    // The server's text is shown as it is, never read as a format.
    harness_.Dispatch(kCloseTrade, WireBytes().Str("Cancelled %s%n by Vex"));
    EXPECT_EQ(harness_.TakeCalls(),
              (std::vector<std::string>{"PvpTradeManager::ResetTrade",
                                        "chat Event FFCBFF70 Trade message: Cancelled %s%n by Vex"}));
}

TEST_F(TradeTest, WithoutTheTradeWindowOnlyTheChatLineRemains)
{
    // Takes the window away while the harness and trade_ stay as they are, so the messages find no
    // handler under the name.
    harness_.Logic().UnregisterHandler(managers::PvpTradeManager::kName, trade_);
    // The offer and the confirmation are still read, but leave no trace without the window. The
    // close text goes to the chat and needs none.
    harness_.Dispatch(kTrade, Trade("Vex", 1, 5, 1, {ItemWire().Id(9)}));
    harness_.Dispatch(kConfirmTrade, {1, 1});
    harness_.Dispatch(kCloseTrade, WireBytes().Str("Done"));
    EXPECT_EQ(harness_.TakeCalls(), std::vector<std::string>{"chat Event FFCBFF70 Trade message: Done"});
    // Puts the handler back, so the harness ends with the registration it made.
    harness_.Logic().RegisterHandler(managers::PvpTradeManager::kName, trade_);
}

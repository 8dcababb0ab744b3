// The store's messages: the purchase result (type 178: kept by the store, shown in a box with its title
// and icon), the offers (type 183: each id listed once) and the SPEX availability (type 185).
#include "messages/message_hooks.h"
#include "messages/recording_managers.h"
#include "services/calendar_clock.h"
#include "services/message_box.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Message types dispatched here by number.
constexpr uint8_t kMtxResult = 178;
constexpr uint8_t kAvailableOffers = 183;
constexpr uint8_t kStoreInfo = 185;
// A fixed present, so the time stamped on a purchase result can be written into the expected
// calls.
constexpr int64_t kStoreNow = 1700000000;

// Boxes become calls: "box caption|text buttons style icon".
struct BoxCalls : MessageBoxPresenter
{
    // Installs itself on construction and restores the former presenter on destruction, so boxes
    // are recorded for exactly as long as the object lives.
    BoxCalls() : previous(SetMessageBoxPresenter(this)) {}
    ~BoxCalls() override { SetMessageBoxPresenter(previous); }
    // Answers OK at once, so no test waits for a user. An empty image name is recorded as "none"
    // to keep the call readable.
    int32_t Show(const MessageBoxRequest& request) override
    {
        const std::string icon = request.imageFile.empty() ? "none" : request.imageFile;
        MessageHarness::RecordCall("box " + NarrowForLog(request.caption) + "|" + NarrowForLog(request.text) +
                                   " " + std::to_string(request.buttons) + " " +
                                   std::to_string(request.style) + " " + icon);
        return kMessageBoxAnsweredOk;
    }
    int32_t ShowTextInput(const TextInputBoxRequest&, std::wstring&) override
    {
        return kMessageBoxAnsweredCancel;
    }

    MessageBoxPresenter* previous;
};

// The constructor and destructor do the work of SetUp and TearDown: the clock is fixed before the
// test and handed back after it, along with the box presenter.
struct StoreFixture : testing::Test
{
    StoreFixture() : previousClock(SetCalendarClock([] { return kStoreNow; })) {}
    ~StoreFixture() override { SetCalendarClock(previousClock); }

    CalendarClock previousClock;
    MessageHarness harness;
    BoxCalls boxes;
};

std::vector<uint8_t> Result(uint8_t success, uint8_t kind, const std::string& text)
{
    return WireBytes().U8(success).U8(kind).Str(text);
}

// The count is taken from the list itself, so it always agrees with the ids that follow.
std::vector<uint8_t> Offers(const std::vector<uint16_t>& ids)
{
    WireBytes bytes;
    bytes.I16(static_cast<int16_t>(ids.size()));
    for (uint16_t id : ids)
        bytes.U16(id);
    return bytes;
}
} // namespace

TEST_F(StoreFixture, APurchaseResultIsKeptByItsKindAndShownWithItsTitleAndIcon)
{
    harness.AddManager<RecordingStoreManager>(managers::StoreManager::kName);
    const std::string now = std::to_string(kStoreNow);
    struct Case
    {
        uint8_t success;
        uint8_t kind;
        std::vector<std::string> calls;
    };
    // Kind 0 is kept as the last subscription result, kinds 1 and 2 as the last purchase result,
    // and kind 3 is ignored. All cases send "Card declined", so the success cases also show that
    // the server's text is then replaced by fixed wording. The two numbers after the text are the
    // box's buttons and style.
    const Case cases[] = {
        {1,
         0,
         {"StoreManager::SetLastSubscriptionResult " + now + " Success!",
          "box Purchase Success|Subscription time added successfully, you are now receiving full "
          "subscription "
          "benefits! 1 0 ui/dialogs/icon_info.png"}},
        {1,
         1,
         {"StoreManager::SetLastPurchaseResult " + now + " Success!",
          "box Purchase Success|Space Point purchase processed successfully, your space points are available "
          "to use "
          "immediately! 1 0 ui/dialogs/icon_info.png"}},
        {1,
         2,
         {"StoreManager::SetLastPurchaseResult " + now + " Success!",
          "box Purchase Success|SPEX purchase processed successfully, your SPEX item can be found inside "
          "your "
          "storage. Sell it to other players to recieve credits! 1 0 ui/dialogs/icon_info.png"}},
        // A kind the store does not know: nothing kept, nothing shown.
        {1, 3, {}},
        // A failure shows the server's own text.
        {0,
         1,
         {"StoreManager::SetLastPurchaseResult " + now + " Card declined",
          "box Purchase Error|Card declined 1 2 ui/dialogs/icon_stop.png"}},
        {0,
         0,
         {"StoreManager::SetLastSubscriptionResult " + now + " Card declined",
          "box Purchase Error|Card declined 1 2 ui/dialogs/icon_stop.png"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.success) + " kind " + std::to_string(c.kind));
        harness.Dispatch(kMtxResult, Result(c.success, c.kind, "Card declined"));
        // Takes the recorded calls away as it returns them, so the next case starts with an empty
        // list.
        EXPECT_EQ(harness.TakeCalls(), c.calls);
    }
    EXPECT_EQ(harness.CutsNotRefused(kMtxResult, Result(0, 1, "Card declined")), std::vector<size_t>{});
    // No shortened result was kept or shown in a box.
    EXPECT_TRUE(harness.Calls().empty());
}

TEST_F(StoreFixture, APurchaseResultWithoutTheStoreIsStillShown)
{
    // The text can be empty because a success does not show it.
    harness.Dispatch(kMtxResult, Result(1, 1, ""));
    ASSERT_EQ(harness.Calls().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the wording is left to the test above.
    EXPECT_EQ(harness.Calls()[0].rfind("box Purchase Success|Space Point purchase", 0), 0u);
}

TEST_F(StoreFixture, OffersAreListedOnceEachAndNeedTheStoreToBeRead)
{
    {
        LogCapture log;
        harness.Dispatch(kAvailableOffers, Offers({4}));
        // Without the store the ids stay unread, and the log calls the message by its number.
        EXPECT_EQ(log.Containing("Unknown:183 too long").size(), 1u);
    }
    auto& store = harness.AddManager<RecordingStoreManager>(managers::StoreManager::kName);
    // From 4, 9, 4 the second 4 is skipped, and from 9, 11 the 9 is already listed, which leaves
    // three additions. The change is marked once per message, after its additions, and not once
    // per offer.
    harness.Dispatch(kAvailableOffers, Offers({4, 9, 4}));
    harness.Dispatch(kAvailableOffers, Offers({9, 11}));
    EXPECT_EQ(store.offers, (std::vector<uint16_t>{4, 9, 11}));
    EXPECT_EQ(harness.TakeCalls(),
              (std::vector<std::string>{"StoreManager::AddOffer 4", "StoreManager::AddOffer 9",
                                        "StoreManager::MarkOffersChanged", "StoreManager::AddOffer 11",
                                        "StoreManager::MarkOffersChanged"}));
    // A cut list changes nothing.
    EXPECT_EQ(harness.CutsNotRefused(kAvailableOffers, Offers({20, 21})), std::vector<size_t>{});
    // The ids are added only when the whole list has been read: even a cut that still contained 20
    // in full left it out.
    EXPECT_EQ(store.offers, (std::vector<uint16_t>{4, 9, 11}));
}

TEST_F(StoreFixture, SpexAvailabilityIsKeptWhenTheStoreIsThere)
{
    const std::vector<uint8_t> payload = WireBytes().I32(0).Str("Region locked");
    LogCapture log;
    harness.Dispatch(kStoreInfo, payload);
    // A missing store is a normal state for this message, so it must not be logged as an error.
    EXPECT_TRUE(log.Errors().empty());
    harness.AddManager<RecordingStoreManager>(managers::StoreManager::kName);
    harness.Dispatch(kStoreInfo, payload);
    EXPECT_EQ(harness.TakeCalls(),
              std::vector<std::string>{"StoreManager::SetSpexAvailability 0 Region locked"});
    EXPECT_EQ(harness.CutsNotRefused(kStoreInfo, payload), std::vector<size_t>{});
    // The store is registered by now, so an empty list means that no cut payload reached it.
    EXPECT_TRUE(harness.Calls().empty());
}

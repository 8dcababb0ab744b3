// The transwarp destinations (type 149 opens the window, type 171 replaces the list only) and the
// general tab's full service (SC_space_points_status, SC_full_service_status).
#include "messages/message_hooks.h"
#include "messages/recording_managers.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint8_t kSpacePoints = 147;
constexpr uint8_t kFullService = 148;
constexpr uint8_t kTranswarp = 149;
constexpr uint8_t kTranswarpUpdate = 171;

// Writes a 32-bit count and then the ids. The buffer is taken by value, so a caller's own bytes
// would stay as they were.
std::vector<uint8_t> Destinations(const std::vector<int32_t>& ids, WireBytes bytes = {})
{
    bytes.I32(static_cast<int32_t>(ids.size()));
    for (int32_t id : ids)
        bytes.I32(id);
    return bytes;
}

// Records the dialog in the same list as the window's calls, which lets a test check that it is
// shown last. Returning true reports that the dialog exists.
void RecordShownDialogs()
{
    GetServerMessageHooks().showDialog = [](const char* dialog)
    {
        MessageHarness::RecordCall(std::string("show ") + dialog);
        return true;
    };
}
} // namespace

TEST(Transwarp, OpensTheWindowWithItsListJumpAndReach)
{
    MessageHarness harness;
    RecordShownDialogs();
    auto& window = harness.AddManager<RecordingTranswarpManager>(managers::TranswarpManager::kName);
    std::vector<uint8_t> payload = Destinations({12, -3, 40});
    // The jump and the reach follow the list, so where they start depends on the count. The same
    // tail is used for both payloads.
    const std::vector<uint8_t> tail = WireBytes().I32(7).I32(2500);
    payload.insert(payload.end(), tail.begin(), tail.end());
    harness.Dispatch(kTranswarp, payload);
    // An empty list still opens the window.
    std::vector<uint8_t> empty = Destinations({});
    empty.insert(empty.end(), tail.begin(), tail.end());
    harness.Dispatch(kTranswarp, empty);
    // The list, the jump and the table are all set before the dialog is shown, so it opens with
    // its content ready. The empty list gives a SetDestinations without ids and otherwise the same
    // steps.
    EXPECT_EQ(harness.TakeCalls(),
              (std::vector<std::string>{
                  "TranswarpManager::SetDestinations 12 -3 40", "TranswarpManager::SetJump 7 2500",
                  "TranswarpManager::UpdateDestinationTable", "show TranswarpManager",
                  "TranswarpManager::SetDestinations", "TranswarpManager::SetJump 7 2500",
                  "TranswarpManager::UpdateDestinationTable", "show TranswarpManager"}));
    // The cuts also fall inside the tail, so a complete list without its jump and reach is refused
    // as well.
    EXPECT_EQ(harness.CutsNotRefused(kTranswarp, payload), std::vector<size_t>{});
    EXPECT_TRUE(harness.Calls().empty());
    // The window still holds the empty second list, so none of the cuts of the first payload, with
    // its three ids, got through.
    EXPECT_TRUE(window.destinations.empty());
}

TEST(Transwarp, AnUpdateReplacesTheListOnlyAndACountSizesNothing)
{
    MessageHarness harness;
    RecordShownDialogs();
    // Sent before the window is added: it leaves no call behind and is not made up for later, so
    // the list below starts with 5 and 6.
    harness.Dispatch(kTranswarpUpdate, Destinations({1}));
    auto& window = harness.AddManager<RecordingTranswarpManager>(managers::TranswarpManager::kName);
    harness.Dispatch(kTranswarpUpdate, Destinations({5, 6}));
    // One call only: unlike type 149, the update sets no jump, leaves the table alone and shows no
    // dialog.
    EXPECT_EQ(harness.TakeCalls(), std::vector<std::string>{"TranswarpManager::SetDestinations 5 6"});
    EXPECT_EQ(window.destinations, (std::vector<int32_t>{5, 6}));
    // A count far beyond the payload ends as too short, with nothing changed.
    LogCapture log;
    // The count claims 2147483647 ids and one follows. Reading stops when the bytes run out, and
    // the window must keep 5 and 6.
    harness.Dispatch(kTranswarpUpdate, WireBytes().I32(0x7FFFFFFF).I32(1));
    EXPECT_EQ(log.Containing(kMessageTooShort).size(), 1u);
    EXPECT_EQ(harness.CutsNotRefused(kTranswarpUpdate, Destinations({5, 6})), std::vector<size_t>{});
    EXPECT_TRUE(harness.Calls().empty());
    EXPECT_EQ(window.destinations, (std::vector<int32_t>{5, 6}));
}

TEST(Transwarp, WithoutItsDialogTheWindowIsStillFilled)
{
    MessageHarness harness;
    harness.AddManager<RecordingTranswarpManager>(managers::TranswarpManager::kName);
    // Returning false reports that there is no such dialog. This hook records nothing, so the
    // calls below are the window's own.
    GetServerMessageHooks().showDialog = [](const char*) { return false; };
    harness.Dispatch(kTranswarp, WireBytes().I32(0).I32(1).I32(2));
    EXPECT_EQ(harness.Calls(),
              (std::vector<std::string>{"TranswarpManager::SetDestinations", "TranswarpManager::SetJump 1 2",
                                        "TranswarpManager::UpdateDestinationTable"}));
}

TEST(FullService, SpacePointsRefreshTheBuyOfferOnlyWithoutCharges)
{
    MessageHarness harness;
    // No tab is there yet, so this message must pass without a call.
    harness.Dispatch(kSpacePoints, WireBytes().I64(3));
    auto& general = harness.AddManager<RecordingGeneralPropManager>(managers::GeneralPropManager::kName);
    harness.Dispatch(kSpacePoints, WireBytes().I64(12));
    // With charges left the points are still set, but the buy offer is not shown again. The -1
    // also shows that the 64 bits are read as signed.
    general.fullServiceCharges = 4;
    harness.Dispatch(kSpacePoints, WireBytes().I64(-1));
    // ShowBuyService appears once, after the 12, which arrived while the tab held no charges.
    EXPECT_EQ(harness.TakeCalls(), (std::vector<std::string>{"GeneralPropManager::SetSpacePoints 12",
                                                             "GeneralPropManager::ShowBuyService",
                                                             "GeneralPropManager::SetSpacePoints -1"}));
    EXPECT_EQ(harness.CutsNotRefused(kSpacePoints, WireBytes().I64(12)), std::vector<size_t>{});
}

TEST(FullService, TheTabGetsAvailabilityAndChargesANegativeCountAsNone)
{
    MessageHarness harness;
    harness.AddManager<RecordingGeneralPropManager>(managers::GeneralPropManager::kName);
    harness.Dispatch(kFullService, WireBytes().U8(1).I32(0));
    // Availability is a yes or no: 7 reaches the tab as 1.
    harness.Dispatch(kFullService, WireBytes().U8(7).I32(12));
    // The largest count passes unchanged, with no upper limit applied, and is handed on even
    // though the service is not available.
    harness.Dispatch(kFullService, WireBytes().U8(0).I32(INT32_MAX));
    // A negative count becomes 0 and does not touch the availability, so the tab gets 1 and 0.
    harness.Dispatch(kFullService, WireBytes().U8(1).I32(-99999));
    EXPECT_EQ(harness.TakeCalls(), (std::vector<std::string>{"GeneralPropManager::SetFullServiceStatus 1 0",
                                                             "GeneralPropManager::SetFullServiceStatus 1 12",
                                                             "GeneralPropManager::SetFullServiceStatus 0 2147483647",
                                                             "GeneralPropManager::SetFullServiceStatus 1 0"}));
    EXPECT_EQ(harness.CutsNotRefused(kFullService, WireBytes().U8(0).I32(5)), std::vector<size_t>{});
    // The calls were taken above, so an empty list here means that no cut reached the tab.
    EXPECT_TRUE(harness.Calls().empty());
}

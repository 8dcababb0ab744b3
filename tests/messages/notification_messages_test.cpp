// SC_exportvendibles (the export text in a text entry) and the notification (type 135, both layouts).
#include "messages/notifications/notification_messages.h"
#include "messages/recording_managers.h"
#include "net/server_globals.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Sends raw payloads through the harness's dispatcher and compares the calls that recording
// managers note as text. Both messages act only when their manager has been added, so each is
// tried with and without it. For the notification, the global feature bits choose the payload
// layout, so they must be set before the dispatch. TakeCalls hands over the noted calls and
// empties the list, which lets a later check see only newer ones.
constexpr uint8_t kExportVendibles = 132;
constexpr uint8_t kNotification = 135;
} // namespace

TEST(ExportVendibles, OpensATextEntryThatSendsNothingBack)
{
    MessageHarness harness;
    LogCapture log;
    // Without the entry prompt the text is read and nothing else happens.
    harness.Dispatch(kExportVendibles, WireBytes().Str("x"));
    EXPECT_TRUE(log.Errors().empty());
    // The manager is added only now, so the dispatch above ran without one and the two below reach
    // it.
    auto& entry = harness.AddManager<RecordingGenericEntryManager>(managers::GenericEntryManager::kName);
    harness.Dispatch(kExportVendibles, WireBytes().Str("17:Ore:120;18:Gold:9000"));
    // An empty text still opens an entry; it shows below as nothing between the two bars.
    harness.Dispatch(kExportVendibles, WireBytes().Str(""));
    EXPECT_EQ(harness.TakeCalls(),
              (std::vector<std::string>{
                  "GenericEntryManager::OpenEntry Copy me to use in import and "
                  "safekeeping.|17:Ore:120;18:Gold:9000| 15 700",
                  "GenericEntryManager::OpenEntry Copy me to use in import and safekeeping.|| 15 700"}));
    // No one is told of the entry's OK.
    EXPECT_EQ(entry.target, nullptr);
    // An empty result means that no shortened copy of the payload was accepted.
    EXPECT_EQ(harness.CutsNotRefused(kExportVendibles, WireBytes().Str("abc")), std::vector<size_t>{});
    // The manager is still there, so this also proves that a cut text opens no entry.
    EXPECT_TRUE(harness.Calls().empty());
}

TEST(Notification, BothLayoutsGiveTheDurationInMilliseconds)
{
    MessageHarness harness;
    harness.AddManager<RecordingNotificationsManager>(managers::NotificationsManager::kName);
    struct Case
    {
        const char* name;
        // Selects the layout: 0 gives a 32-bit kind and 32-bit minutes, the milliseconds bit an
        // 8-bit kind and a 64-bit duration.
        uint32_t featuresLow;
        std::vector<uint8_t> payload;
        std::string call;
    };
    // In the first case 0x102 keeps only its low byte, giving kind 2, and 5 minutes become 5 *
    // 60000 = 300000. The milliseconds cases pass the duration through unchanged, even -1.
    const Case cases[] = {
        {"minutes, the kind in the low byte of 32 bits", 0,
         WireBytes().Str("Arrival").Str("Docked at Vega").I32(0x102).I32(5),
         "NotificationsManager::AddNotification Arrival|Docked at Vega 2 300000"},
        {"minutes: 0 keeps it", 0, WireBytes().Str("A").Str("B").I32(1).I32(0),
         "NotificationsManager::AddNotification A|B 1 0"},
        {"milliseconds", SCMnotification::kMillisecondsFeature,
         WireBytes().Str("Arrival").Str("Docked").U8(3).I64(4500),
         "NotificationsManager::AddNotification Arrival|Docked 3 4500"},
        {"milliseconds: negative keeps it", SCMnotification::kMillisecondsFeature,
         WireBytes().Str("A").Str("B").U8(0).I64(-1), "NotificationsManager::AddNotification A|B 0 -1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServerFeaturesLow = c.featuresLow;
        harness.Dispatch(kNotification, c.payload);
        EXPECT_EQ(harness.TakeCalls(), std::vector<std::string>{c.call});
        // The cuts run under the same feature bits, so they are judged by the layout the payload
        // was built for.
        EXPECT_EQ(harness.CutsNotRefused(kNotification, c.payload), std::vector<size_t>{});
        EXPECT_TRUE(harness.TakeCalls().empty());
    }
}

TEST(Notification, WithoutTheGridNothingHappens)
{
    MessageHarness harness;
    LogCapture log;
    harness.Dispatch(kNotification, WireBytes().Str("A").Str("B").I32(1).I32(2));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(harness.Calls().empty());
}

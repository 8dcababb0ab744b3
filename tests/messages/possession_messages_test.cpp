// The property list, a slave ship's orders and the messages that only their listeners read, through the
// dispatcher.
#include "game/game_status.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/possessions/possession_messages.h"
#include "net/listener_registry.h"
#include "net/sc_message.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace
{
// Type bytes given to Dispatch ahead of a payload. kVendItem and kTopSquads, used by the last
// test, are not declared here; they come from an included header.
constexpr uint8_t kAddChatUser = 51;
constexpr uint8_t kOrders = 52;
constexpr uint8_t kPropertyReport = 54;
constexpr uint8_t kPropertyReportFini = 55;

// The property list and its complete flag are globals that outlive a test, so the fixture clears
// them on construction and again on destruction. Without that, a record left by one test would
// turn up in the next one's Records().
class PossessionTest : public testing::Test
{
protected:
    PossessionTest() { Clear(); }
    ~PossessionTest() override { Clear(); }
    static void Clear()
    {
        ClearPropertyList();
        PropertyListComplete = false;
    }

    // "<kind> <id> <name> [key=value ...]" per record, in list order.
    static std::vector<std::string> Records()
    {
        std::vector<std::string> records;
        for (const PropertyRecord& record : propertyList)
        {
            std::string text =
                std::to_string(record.kind) + " " + std::to_string(record.id) + " " + record.name + " [";
            // Until the first entry is added the text ends in '[', so the check puts a space
            // between pairs but none before the first. No entries give "[]", two give "[crew=13
            // hull=90]".
            for (const auto& [key, entry] : record.entries)
                text += (text.back() == '[' ? "" : " ") + key + "=" + entry.value;
            records.push_back(text + "]");
        }
        return records;
    }

    MessageHarness harness_;
};

// Claims one message class and reads the rest of its payload, as the station windows do.
template <class Claimed> class RestReader : public MsgNotifyReq
{
public:
    // Registering in the constructor means that declaring a reader is enough for later dispatches
    // to reach it.
    RestReader() { Register(); }
    bool OnMessage(SCmessage& message, BufIn& in) override
    {
        // Returning false leaves the message to others, which lets two readers for different
        // classes be registered at the same time.
        if (typeid(message) != typeid(Claimed))
            return false;
        // Count before skipping: Skip consumes the bytes, so Remaining() asked afterwards would
        // give 0. The count adds up over the messages claimed.
        taken += in.Remaining();
        in.Skip(in.Remaining());
        return true;
    }
    uint32_t taken = 0;
};
} // namespace

TEST_F(PossessionTest, ReportsAppendRecordsInArrivalOrderAndTheEndRebuildsThePossessions)
{
    harness_.AddManager<RecordingMyPropertyManager>(managers::MyPropertyManager::kName);
    // The end before any report still completes the list.
    harness_.Dispatch(kPropertyReportFini, {});
    EXPECT_TRUE(PropertyListComplete);
    // TakeCalls hands over the recorded lines and empties the list, and the emptiness check after
    // the reports below depends on that.
    EXPECT_EQ(harness_.TakeCalls(), std::vector<std::string>{"MyPropertyManager::RebuildPossessions"});

    // The first end set the flag, so it is put back by hand; otherwise the EXPECT_FALSE below
    // could not show that reports leave it alone.
    PropertyListComplete = false;
    // A report holds a kind byte, a 32-bit id, a name, then key and value strings in pairs up to
    // the end of the payload. The key crew comes twice, with 12 and then 13, and 13 is what stays.
    const std::vector<uint8_t> outpost =
        WireBytes().U8(2).I32(77).Str("Outpost").Str("crew").Str("12").Str("hull").Str("90").Str("crew").Str(
            "13");
    harness_.Dispatch(kPropertyReport, outpost);
    // Kind 200 does not fit a signed byte, so it would show as -56 if its sign were misread. The
    // id repeats 77 to prove that records are appended, not replaced.
    harness_.Dispatch(kPropertyReport, WireBytes().U8(200).I32(77).Str("Outpost II"));
    // A negative id and an empty name are taken as they come. The two spaces in "1 -5  []" are the
    // ones on either side of the empty name.
    harness_.Dispatch(kPropertyReport, WireBytes().U8(1).I32(-5).Str(""));
    EXPECT_EQ(Records(), (std::vector<std::string>{"2 77 Outpost [crew=13 hull=90]", "200 77 Outpost II []",
                                                   "1 -5  []"}))
        << "same id twice: two records; a later pair replaces its key's value";
    EXPECT_FALSE(PropertyListComplete);
    EXPECT_TRUE(harness_.Calls().empty()) << "reports alone rebuild nothing";
    harness_.Dispatch(kPropertyReportFini, {});
    EXPECT_TRUE(PropertyListComplete);
    EXPECT_EQ(harness_.TakeCalls(), std::vector<std::string>{"MyPropertyManager::RebuildPossessions"});
}

TEST_F(PossessionTest, ACutReportFailsButKeepsTheRecordWithItsWholePairs)
{
    LogCapture log;
    // The payload stops after the key mode, before its value. The pair ammo=4 was already whole
    // and stays, while mode leaves no entry.
    const std::vector<uint8_t> report =
        WireBytes().U8(3).I32(9).Str("Drone").Str("ammo").Str("4").Str("mode");
    harness_.Dispatch(kPropertyReport, report);
    EXPECT_EQ(log.Containing("SC_propertyreport dropped at byte").size(), 1u);
    EXPECT_EQ(Records(), std::vector<std::string>{"3 9 Drone [ammo=4]"});

    // Kind, id and name are all needed before a record is made.
    const std::vector<uint8_t> head = WireBytes().U8(3).I32(9).Str("Drone");
    // Tries the head cut to 0 bytes, 1 byte and so on up to one byte short. The full head is left
    // out because it is enough to make a record.
    for (size_t length = 0; length < head.size(); ++length)
    {
        // Starting from an empty list ties a record that appears to the cut being tried.
        Clear();
        harness_.Dispatch(kPropertyReport, std::vector<uint8_t>(head.begin(), head.begin() + length));
        EXPECT_TRUE(propertyList.empty()) << length;
    }
    // Without the possessions window the end only marks the list.
    harness_.Dispatch(kPropertyReportFini, {});
    // The last Clear() in the loop had set the flag to false, so true can only come from the end
    // message just dispatched.
    EXPECT_TRUE(PropertyListComplete);
    EXPECT_TRUE(harness_.Calls().empty());
}

TEST_F(PossessionTest, OrdersAreReadOnlyForTheSlaveOrderWindow)
{
    // After the leading values 501 and -2, the first count of 2 covers the named entries, 4 with
    // "Home" and -1 with an empty text. The second count of 2 covers the orders, each a kind byte,
    // a 32-bit target and a 16-bit extra: 1, 600, 0 and 255, -1, -7.
    const std::vector<uint8_t> orders = WireBytes()
                                            .I32(501)
                                            .I16(-2)
                                            .I16(2)
                                            .I16(4)
                                            .Str("Home")
                                            .I16(-1)
                                            .Str("")
                                            .I16(2)
                                            .U8(1)
                                            .I32(600)
                                            .I16(0)
                                            .U8(255)
                                            .I32(-1)
                                            .I16(-7);
    {
        LogCapture log;
        harness_.Dispatch(kOrders, orders);
        EXPECT_EQ(log.Containing("SC_orders too long - buffer size: " + std::to_string(orders.size()) +
                                 " (0 bytes used)")
                      .size(),
                  1u)
            << "without the window the payload stays unread";
    }
    harness_.AddManager<RecordingSlaveOrderManager>(managers::SlaveOrderManager::kName);
    harness_.Dispatch(kOrders, orders);
    // The window is made visible before the orders are handed to it, and the comparison of the
    // whole list holds the message to that order.
    EXPECT_EQ(harness_.TakeCalls(),
              (std::vector<std::string>{"SlaveOrderManager::SetOrderWindowVisible 1",
                                        "SlaveOrderManager::ShowOrders 501 -2 [4:Home -1:] "
                                        "[1:600:0 255:-1:-7]"}));
    // Negative counts list nothing.
    harness_.Dispatch(kOrders, WireBytes().I32(1).I16(0).I16(-1).I16(-32768));
    EXPECT_EQ(harness_.TakeCalls(), (std::vector<std::string>{"SlaveOrderManager::SetOrderWindowVisible 1",
                                                              "SlaveOrderManager::ShowOrders 1 0 [] []"}));
    // The expected empty list means that no shortened form of the payload was accepted.
    EXPECT_EQ(harness_.CutsNotRefused(kOrders, orders), std::vector<size_t>{});
    EXPECT_TRUE(harness_.Calls().empty()) << "a cut list does not open the window";
}

TEST_F(PossessionTest, ListenerOnlyMessagesReachTheirClaimantAndOtherwiseDoNothing)
{
    const std::vector<uint8_t> name = WireBytes().Str("Vex");
    {
        LogCapture log;
        harness_.Dispatch(kAddChatUser, name);
        harness_.Dispatch(kVendItem, {1, 2, 3});
        harness_.Dispatch(kTopSquads, {4, 5});
        // Orders without their window are logged as too long; these three messages, also left
        // unclaimed, must log no warning at all.
        EXPECT_TRUE(log.Warnings().empty()) << "unclaimed: nothing, and not too long";
    }
    // A cut name is refused although nobody listens, so the check on the name does not depend on a
    // claimant.
    EXPECT_EQ(harness_.CutsNotRefused(kAddChatUser, name), std::vector<size_t>{});

    RestReader<SCMvenditem> control;
    RestReader<SCMtopdgsquads> board;
    harness_.Dispatch(kVendItem, {1, 2, 3});
    harness_.Dispatch(kTopSquads, {4, 5});
    // Both readers are registered during both dispatches. Counts of 3 and 2, and not 5 each, show
    // that a reader got just the message of its own class.
    EXPECT_EQ(control.taken, 3u);
    EXPECT_EQ(board.taken, 2u);
}

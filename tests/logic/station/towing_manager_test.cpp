// The station's Towing page: the service's text, the towable ships' reply with its flags, the older form's
// tail and the cuts, and the tow order's bytes.
#include "logic/station/towing_manager.h"

#include "core/process_values.h"
#include "messages/message_catalogue.h"
#include "messages/social/social_lists.h"
#include "net/bufio.h"
#include "net/dispatcher.h"

#include "support/log_capture.h"

#include "station_test_fixture.h"
#include "table_rows_probe.h"

namespace
{

class TowingManagerTest : public StationTest
{
protected:
    TowingManagerTest()
    {
        InstallServerMessages();
        rows.plain = 0xFFB7F9FF;
        EXPECT_TRUE(rows.Listen(registry, TowingManager::kName, TowingManager::kShipRowsValue));
    }

    // The reply as the server sends it, read by the page as a listener: "" when it was read whole, else the
    // dispatcher's line about it.
    static std::string Reply(const std::vector<uint8_t>& payload)
    {
        LogCapture log;
        DispatchPacket(88, payload);
        const std::vector<std::string> warnings = log.Warnings();
        return warnings.empty() ? "" : warnings.back();
    }

    TowingManager towing{registry};
    RecordingHolder recorder{registry, TowingManager::kName, TowingManager::Window().ValueNames()};
    SlotDriver slots{registry, towing};
    TableRowsProbe rows;
};

TEST_F(TowingManagerTest, TheReplyFillsTheTableWithItsFlagsAndOnlyTheLastEntryMayCarryTheOldTail)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> payload;
        std::vector<std::wstring> shown;
    } cases[] = {
        {"no entries", WireBytes().I32(0), {}},
        {"negative count", WireBytes().I32(-2), {}},
        {"flags", WireBytes().I32(2).I32(4711).Str("Wanderer").Str("Inner Belt").U8(0x02).I32(12).Str("Drone 3").Str(
                      "Far Reach").U8(0xF9),
         {L"4711: Wanderer Inner Belt no yes", L"12: Drone 3 Far Reach yes no"}},
        {"old tail after the first and last entry", WireBytes().I32(1).I32(5).Str("Old").Str("Rim").U64(0),
         {L"5: Old Rim yes no"}},
        {"old tail keeps the flags before it",
         WireBytes().I32(2).I32(5).Str("A").Str("B").U8(0x03).I32(6).Str("C").Str("D").U64(0),
         {L"5: A B yes yes", L"6: C D yes yes"}},
        // Eight bytes after an entry that is not the last are the next entry, not a tail.
        {"eight bytes before the last entry", WireBytes().I32(2).I32(5).Str("A").Str("B").U8(0x03).I32(6).Str("").Str(
                                                  "").U8(0x02),
         {L"5: A B yes yes", L"6:   no yes"}},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(Reply(test.payload), "") << test.what << ": read whole";
        EXPECT_EQ(rows.last, test.shown) << test.what;
    }

    // A cut reply fails with the reader's text; once its count is read the table stays empty.
    const std::vector<uint8_t> whole = WireBytes().I32(1).I32(7).Str("Ab").Str("C").U8(1);
    for (size_t length = 0; length < whole.size(); ++length)
    {
        Reply(WireBytes().I32(1).I32(9).Str("X").Str("Y").U8(1));
        ASSERT_EQ(rows.last.size(), 1u);
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        const std::string expected = length >= 8 && length <= 12 ? "String not terminated!" : "Message too short!";
        EXPECT_NE(Reply(cut).find(expected), std::string::npos) << length;
        EXPECT_EQ(rows.last.size(), length < 4 ? 1u : 0u) << length << ": emptied once the count is read";
    }

    // Another message is not the page's.
    const std::vector<uint8_t> member = WireBytes().I32(3).Str("Kell");
    BufIn in(member.data(), static_cast<uint32_t>(member.size()));
    SCMgroupmember other(in);
    EXPECT_FALSE(towing.OnTowableShipsReply(other, in));
}

TEST_F(TowingManagerTest, ShowingThePageAsksForTheListAndADoubleClickTowsAndAsksAgain)
{
    EXPECT_TRUE(recorder.Unbound().empty());
    CurrentGalaxyName = "Inner Belt";
    ASSERT_TRUE(slots.Fire("OnSetTowingActive"));
    const std::wstring text = recorder.Last("static_docstory_text");
    EXPECT_EQ(text.rfind(L"Trans-Galactic Towing Services Ltd.\n\nWelcome to Inner Belt local branch", 0), 0u);
    EXPECT_NE(text.find(L"distance from Inner Belt is not the fault"), std::wstring::npos);
    EXPECT_EQ(recorder.Last("static_docstory2_text"), L"");
    CurrentGalaxyName.clear();

    ASSERT_TRUE(slots.Text("OnTowShip", L"4711"));
    ASSERT_TRUE(slots.Text("OnTowShip", L"drone"));
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{76, {}},
                                                   {68, WireBytes().I32(4711)},
                                                   {76, {}},
                                                   {68, WireBytes().I32(0)},
                                                   {76, {}}}));
    Reply(WireBytes().I32(1).I32(9).Str("X").Str("Y").U8(1));
    ASSERT_TRUE(slots.Fire("ClearShips"));
    EXPECT_TRUE(rows.last.empty());
}

} // namespace

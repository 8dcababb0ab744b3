// The team messages and the recruitment pages through the dispatcher, with the calls they make on a
// recording team window in order.
#include "messages/message_hooks.h"
#include "messages/recording_managers.h"
#include "services/calendar_clock.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Message types from 140 up belong to the recruitment pages; the three low ones carry the player's
// own team, its progress and its members.
constexpr uint8_t kTeam = 38;
constexpr uint8_t kTeamData = 39;
constexpr uint8_t kTeamMember = 40;
constexpr uint8_t kTeamList = 140;
constexpr uint8_t kTeamUpdate = 141;
constexpr uint8_t kTeamRemove = 142;
constexpr uint8_t kRecruitState = 143;
constexpr uint8_t kMembersList = 144;
constexpr uint8_t kMembersUpdate = 145;
constexpr uint8_t kMembersRemove = 146;

using Calls = std::vector<std::string>;
using Cuts = std::vector<size_t>;

// The calendar clock is pinned to this value, so an age can be checked to the second: a last-seen
// time of kTeamNow - 90 must come out as 90.
constexpr int64_t kTeamNow = 1700000000;

// Appends one recruiting team to a buffer the caller owns and hands the same buffer back, so
// several records can follow one count. Both numbers come from the id, which makes a swapped field
// show up: id 8 carries 80 and 800.
WireBytes& TeamRecord(WireBytes& bytes, int32_t id, const std::string& name, uint8_t pending = 0,
                      std::vector<int32_t> classes = {})
{
    // The class count goes ahead of the ids and is taken from the same vector the loop walks, so
    // the two agree.
    bytes.U8(pending).I32(id).Str(name).I32(id * 10).I32(id * 100).U32(static_cast<uint32_t>(classes.size()));
    for (const int32_t classId : classes)
        bytes.I32(classId);
    return bytes;
}

// An applicant's record has no pending flag and a single number, the id plus one: 22 carries 23.
WireBytes& MemberRecord(WireBytes& bytes, int32_t id, const std::string& name, std::vector<int32_t> classes = {})
{
    bytes.I32(id).Str(name).I32(id + 1).U32(static_cast<uint32_t>(classes.size()));
    for (const int32_t classId : classes)
        bytes.I32(classId);
    return bytes;
}

class TeamMessagesTest : public testing::Test
{
protected:
    // The pinned clock and the channel hook must both be in place before a test dispatches its
    // first message.
    void SetUp() override
    {
        // SetCalendarClock hands back the clock it replaces; it is kept so that TearDown can
        // restore it.
        previousClock_ = SetCalendarClock([] { return kTeamNow; });
        // The channel call goes into the same list as the window's calls, so the tests can check
        // the order between the two.
        GetServerMessageHooks().showChatChannel = [](const std::string& name, bool shown)
        { MessageHarness::RecordCall("channel " + name + (shown ? " shown" : " hidden")); };
    }
    // Without this the fixed time would stay in force for whatever test runs next.
    void TearDown() override { SetCalendarClock(previousClock_); }

    // Must stay declared above team_, whose initializer calls into it; members are initialised in
    // the order of declaration.
    MessageHarness harness_;
    // Registered under the real window's name, which is how the messages reach it; the tests set
    // and read its fields directly.
    RecordingTeamManager& team_ = harness_.AddManager<RecordingTeamManager>(managers::TeamManager::kName);
    CalendarClock previousClock_ = nullptr;
};

} // namespace

TEST_F(TeamMessagesTest, JoiningChangingAndLeavingATeam)
{
    // The window already holds team 5, so the first message names the same team and no
    // ClearMembers is expected.
    team_.teamId = 5;
    harness_.Dispatch(kTeam, WireBytes().I32(5).I32(77).Str("Wardens").I16(2));
    EXPECT_EQ(harness_.TakeCalls(), (Calls{"TeamManager::RefreshTeamPage", "channel Team shown"}))
        << "the same team keeps its members";
    EXPECT_EQ(team_.teamLinkId, 77);
    EXPECT_EQ(team_.teamName, "Wardens");
    EXPECT_EQ(team_.teamRank, 2);
    EXPECT_EQ(team_.teamState, 2);

    // Id 6 differs from the 5 held, so the members are cleared before the page is refreshed. The
    // rank of -1 shows that its 16 bits are read as signed.
    harness_.Dispatch(kTeam, WireBytes().I32(6).I32(0).Str("Raiders").I16(-1));
    EXPECT_EQ(harness_.TakeCalls(),
              (Calls{"TeamManager::ClearMembers", "TeamManager::RefreshTeamPage", "channel Team shown"}));
    EXPECT_EQ(team_.teamId, 6);
    EXPECT_EQ(team_.teamRank, -1);

    // Id 0 means no team: it differs from 6, so the members go, and the Team channel is hidden
    // instead of shown.
    harness_.Dispatch(kTeam, WireBytes().I32(0).I32(0).Str("").I16(0));
    EXPECT_EQ(harness_.TakeCalls(),
              (Calls{"TeamManager::ClearMembers", "TeamManager::RefreshTeamPage", "channel Team hidden"}));
    EXPECT_EQ(team_.teamState, 0);
}

TEST_F(TeamMessagesTest, TeamDataSkipsItsFirstFieldAndStoresTheProgress)
{
    // Every byte of the 64-bit value is different, so a wrong width or byte order would show. The
    // two fractions are exact in binary, which is why they can be compared with plain equality.
    harness_.Dispatch(kTeamData, WireBytes().U32(0xDEADBEEF).U64(0x0102030405060708).F64(0.25).F64(7.125).I32(-9));
    EXPECT_EQ(harness_.TakeCalls(), Calls{"TeamManager::RefreshTeamPage"});
    EXPECT_EQ(team_.progressA, 0x0102030405060708u);
    EXPECT_EQ(team_.progressB, 0.25);
    EXPECT_EQ(team_.teamLevel, 7.125);
    EXPECT_EQ(team_.progressD, -9);
    // CutsNotRefused gives the lengths at which a shortened payload was still accepted, so an
    // empty result means that each cut was refused.
    EXPECT_EQ(harness_.CutsNotRefused(kTeamData, WireBytes().U32(0).U64(1).F64(2).F64(3).I32(4)), Cuts{});
}

// The optional tail stops at the first field that is not all there, keeping the defaults from there on; a
// last-seen time above 0 becomes an age.
TEST_F(TeamMessagesTest, AMembersOptionalTailKeepsItsDefaultsWhereItEnds)
{
    // Each case has the same fixed fields apart from the last-seen time, followed by its own tail
    // and the one call it must lead to.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> tail;
        int32_t lastSeen;
        std::string call;
    };
    // After the prefix come the age, value E, the online flag and the class. The wire has the
    // class before the flag, so the order here is not the order of the bytes.
    const std::string prefix = "TeamManager::OnMemberStatus 31 Vega 12 ";
    // A last-seen time of 0 or below is passed on as it is, so -5 stays -5. A single byte of the
    // two-byte value E counts as absent, and so do class letters without their end.
    const Case cases[] = {
        {"no tail", {}, kTeamNow - 90, prefix + "90 0 0 No Class"},
        {"value E only", WireBytes().I16(4), 0, prefix + "0 4 0 No Class"},
        {"half a value E", WireBytes().U8(4), -5, prefix + "-5 0 0 No Class"},
        {"class without its end", WireBytes().I16(4).U8('S').U8('c'), 0, prefix + "0 4 0 No Class"},
        {"no online flag", WireBytes().I16(4).Str("Scout"), 0, prefix + "0 4 0 Scout"},
        {"everything", WireBytes().I16(4).Str("Scout").U8(1), kTeamNow - 3600, prefix + "3600 4 1 Scout"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> payload = WireBytes().I32(31).Str("Vega").I16(12).I32(c.lastSeen);
        payload.insert(payload.end(), c.tail.begin(), c.tail.end());
        harness_.Dispatch(kTeamMember, payload);
        EXPECT_EQ(harness_.TakeCalls(), Calls{c.call}) << c.what;
    }
    // The fixed part has no optional field: with the tail left off, each shorter length is
    // refused.
    EXPECT_EQ(harness_.CutsNotRefused(kTeamMember, WireBytes().I32(31).Str("Vega").I16(12).I32(0)), Cuts{});
    // Starts here so that it counts the log lines of the one dispatch below and none from the
    // cases above.
    LogCapture log;
    harness_.Dispatch(kTeamMember, WireBytes().I32(31).Str("Vega").I16(12).I32(0).I16(4).Str("Scout").U8(1).U8(9));
    EXPECT_EQ(log.Containing("SC_teammember too long").size(), 1u) << "a byte after the online flag is nobody's";
}

// Uses no fixture, because the fixture would add the window. The member's last-seen time is 0, so
// no pinned clock is needed either.
TEST(TeamMessagesWithoutTheWindow, AreReadAndChangeNothing)
{
    MessageHarness bare;
    // The fixture's SetUp does not run for this test, so it needs its own channel hook.
    GetServerMessageHooks().showChatChannel = [](const std::string& name, bool shown)
    { MessageHarness::RecordCall("channel " + name + (shown ? " shown" : " hidden")); };
    bare.Dispatch(kTeam, WireBytes().I32(5).I32(0).Str("Wardens").I16(2));
    bare.Dispatch(kTeamData, WireBytes().U32(0).U64(1).F64(2).F64(3).I32(4));
    bare.Dispatch(kTeamMember, WireBytes().I32(31).Str("Vega").I16(12).I32(0));
    bare.Dispatch(kTeamList, WireBytes().U32(0));
    bare.Dispatch(kRecruitState, WireBytes().U8(1).I32(1).I32(2).U32(0));
    // The channel follows the team message itself and not the window, so it is the one call left
    // of five messages.
    EXPECT_EQ(bare.Calls(), Calls{"channel Team shown"});
    // A missing window is no reason to drop a message: each one is still read to its end.
    EXPECT_EQ(bare.Log().Containing("dropped").size(), 0u);
}

TEST_F(TeamMessagesTest, TheRecruitingTeamsListKeepsOrClearsTheSelection)
{
    WireBytes list;
    list.U32(2);
    TeamRecord(list, 3, "Wardens", 1, {4, 9});
    TeamRecord(list, 8, "Raiders");
    // Id 8 is the second record of the list, so the selection must survive the replacement.
    team_.selectedRecruitTeamId = 8;
    harness_.Dispatch(kTeamList, list);
    EXPECT_EQ(harness_.TakeCalls(), Calls{"TeamManager::SetRecruitmentTeams"});
    ASSERT_EQ(team_.recruitTeams.size(), 2u);
    EXPECT_EQ(team_.recruitTeams[0].name, "Wardens");
    EXPECT_EQ(team_.recruitTeams[0].pendingRequest, 1);
    EXPECT_EQ(team_.recruitTeams[0].classIds, (std::vector<int32_t>{4, 9}));
    EXPECT_EQ(team_.recruitTeams[1].secondNumber, 800);
    EXPECT_EQ(team_.selectedRecruitTeamId, 8) << "a listed selection stays";

    // Id 99 is not listed. The window is still given the list again, with the same two teams and
    // the same selection.
    harness_.Dispatch(kTeamRemove, WireBytes().I32(99));
    EXPECT_EQ(harness_.TakeCalls(), Calls{"TeamManager::SetRecruitmentTeams"});
    EXPECT_EQ(team_.recruitTeams.size(), 2u);
    EXPECT_EQ(team_.selectedRecruitTeamId, 8);
    // Removing the selected team also resets the selection to -1, which stands for none.
    harness_.Dispatch(kTeamRemove, WireBytes().I32(8));
    EXPECT_EQ(team_.recruitTeams.size(), 1u);
    EXPECT_EQ(team_.selectedRecruitTeamId, -1);

    // Team 3 is still listed here, so it is the empty list that clears this selection.
    team_.selectedRecruitTeamId = 3;
    harness_.Dispatch(kTeamList, WireBytes().U32(0));
    EXPECT_TRUE(team_.recruitTeams.empty());
    EXPECT_EQ(team_.selectedRecruitTeamId, -1);

    WireBytes update;
    TeamRecord(update, 4, "Nomads", 0, {2});
    // Throws away the calls of the last removal and the empty list, so the check below sees the
    // update alone.
    harness_.TakeCalls();
    harness_.Dispatch(kTeamUpdate, update);
    // The text holds the pending flag, id, name, both numbers and the classes: id 4 gives 40 and
    // 400.
    EXPECT_EQ(harness_.TakeCalls(), Calls{"TeamManager::UpdateRecruitmentTeam 0 4 Nomads 40 400 [2]"});
}

TEST_F(TeamMessagesTest, TheApplicantsListUpdateAndRemove)
{
    WireBytes list;
    list.U32(2);
    MemberRecord(list, 21, "Ash", {1});
    MemberRecord(list, 22, "Birch");
    // 40 is neither 21 nor 22, so the new list must clear it.
    team_.selectedRecruitMemberId = 40;
    harness_.Dispatch(kMembersList, list);
    EXPECT_EQ(harness_.TakeCalls(), Calls{"TeamManager::SetRecruitMembers"});
    ASSERT_EQ(team_.recruitMembers.size(), 2u);
    EXPECT_EQ(team_.recruitMembers[1].number, 23);
    EXPECT_EQ(team_.selectedRecruitMemberId, -1) << "the selected applicant is no longer listed";

    // Now a listed applicant is selected, and one removal has to take out both the record and the
    // selection.
    team_.selectedRecruitMemberId = 21;
    harness_.Dispatch(kMembersRemove, WireBytes().I32(21));
    EXPECT_EQ(harness_.TakeCalls(), Calls{"TeamManager::SetRecruitMembers"});
    EXPECT_EQ(team_.recruitMembers.size(), 1u);
    EXPECT_EQ(team_.selectedRecruitMemberId, -1);

    WireBytes update;
    MemberRecord(update, 23, "Cedar", {5, 6});
    harness_.Dispatch(kMembersUpdate, update);
    EXPECT_EQ(harness_.TakeCalls(), Calls{"TeamManager::UpdateRecruitMember 23 Cedar 24 [5 6]"});
}

TEST_F(TeamMessagesTest, TheOwnRecruitingStateShowsItsLevelsInOrder)
{
    harness_.Dispatch(kRecruitState, WireBytes().U8(1).I32(10).I32(60).U32(2).I32(3).I32(7));
    // The levels come first, then the classes, and the state last.
    EXPECT_EQ(harness_.TakeCalls(), (Calls{"TeamManager::team_recruitment_min_lvl 10",
                                           "TeamManager::team_recruitment_max_lvl 60",
                                           "TeamManager::FillRecruitClasses", "TeamManager::SetRecruitState"}));
    // The state is not the flag as sent: a flag of 1 gives 2, and the flag of 0 below gives 1.
    EXPECT_EQ(team_.recruitState, 2);
    EXPECT_EQ(team_.recruitMinLevel, 10);
    EXPECT_EQ(team_.recruitMaxLevel, 60);
    EXPECT_EQ(team_.recruitClassIds, (std::vector<int32_t>{3, 7}));
    harness_.Dispatch(kRecruitState, WireBytes().U8(0).I32(1).I32(2).U32(0));
    EXPECT_EQ(team_.recruitState, 1);
}

// Every cut refuses; a count with its top bit set is a huge count that runs out of bytes, and the window
// keeps what it had.
TEST_F(TeamMessagesTest, CutRecordsAndHugeCountsAreRefusedAndChangeNothing)
{
    WireBytes teams;
    teams.U32(1);
    TeamRecord(teams, 3, "Wardens", 1, {4});
    WireBytes members;
    members.U32(1);
    MemberRecord(members, 21, "Ash", {1});
    WireBytes update;
    TeamRecord(update, 3, "Wardens", 0, {4});
    // Each entry is a complete payload, since a cut proves something only if the full length would
    // be valid.
    const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> full = {
        {kTeamList, teams},
        {kMembersList, members},
        {kTeamUpdate, update},
        {kRecruitState, WireBytes().U8(1).I32(10).I32(60).U32(1).I32(3)},
        {kTeamRemove, WireBytes().I32(1)},
        {kMembersRemove, WireBytes().I32(1)},
        {kTeam, WireBytes().I32(5).I32(77).Str("W").I16(2)},
    };
    // The type is widened to int because a uint8_t would be printed as a character.
    for (const auto& [type, payload] : full)
        EXPECT_EQ(harness_.CutsNotRefused(type, payload), Cuts{}) << int{type};

    // Gives the window one team to lose, then drops the calls this made so that the list must stay
    // empty from here on.
    harness_.Dispatch(kTeamList, teams);
    harness_.TakeCalls();
    for (const uint8_t type : {kTeamList, kMembersList})
    {
        // A new capture for each type, so that one log line is expected per turn.
        LogCapture log;
        // Read as signed this count would be negative and could pass for an empty list. The single
        // byte after it cannot hold even one record.
        harness_.Dispatch(type, WireBytes().U32(0x80000001).U8(0));
        EXPECT_EQ(log.Containing(kMessageTooShort).size(), 1u) << int{type};
    }
    EXPECT_EQ(harness_.Calls(), Calls{});
    EXPECT_EQ(team_.recruitTeams.size(), 1u);
}

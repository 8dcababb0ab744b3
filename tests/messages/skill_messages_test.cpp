// The skill and character-sheet messages through the dispatcher: SC_skill, the team's skills (150),
// SC_stationskill, SC_skillpoints, the class skills (166), SC_ownershipslots, SC_xpupdate, the server's skill
// set (181) and SC_skillPointDebt, with the calls they make on the recording windows in order.
#include "core/config.h"
#include "game/game_status.h"
#include "messages/message_hooks.h"
#include "messages/recording_managers.h"
#include "model/items/skill_sets.h"
#include "net/server_globals.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Feeds skill and character-sheet messages through the dispatcher and checks three results: the
// globals they store, the calls on the recording windows, and the warnings in the log. A test
// builds a payload, dispatches it and takes the recorded calls before going on, so the order of
// dispatches and takes matters. The windows exist only after AddWindows, which lets a test first
// show what a message does without them. The skill set tests build on the same fixture and add a
// published configuration, because the sets are stored under its host name.
constexpr uint8_t kSkill = 60;
constexpr uint8_t kStationSkill = 61;
constexpr uint8_t kSkillPoints = 62;
constexpr uint8_t kXpUpdate = 121;
constexpr uint8_t kTeamSkill = 150;
constexpr uint8_t kSkillPointDebt = 163;
constexpr uint8_t kOwnershipSlots = 164;
constexpr uint8_t kClassSkillPoints = 166;
constexpr uint8_t kSkillSet = 181;

using Calls = std::vector<std::string>;
using Cuts = std::vector<size_t>;

// A 16-bit count, then id and level as 16-bit values, so the list must stay within 32767 entries.
// With two entries the payload is 2 + 2 * 4 = 10 bytes.
std::vector<uint8_t> SkillEntries(const std::vector<std::pair<int16_t, int16_t>>& entries)
{
    WireBytes bytes;
    bytes.I16(static_cast<int16_t>(entries.size()));
    for (const auto& [id, level] : entries)
        bytes.I16(id).I16(level);
    return bytes;
}

class SkillMessagesTest : public testing::Test
{
protected:
    // Every window these messages feed.
    void AddWindows()
    {
        character_ = &harness_.AddManager<RecordingCharManager>(managers::CharManager::kName);
        skillz_ = &harness_.AddManager<RecordingSkillzManager>(managers::SkillzManager::kName);
        team_ = &harness_.AddManager<RecordingTeamManager>(managers::TeamManager::kName);
    }

    MessageHarness harness_;
    LogCapture log_;
    // These point at managers added to the harness and stay null until AddWindows runs, so a test
    // must call it before reading a window through them.
    RecordingCharManager* character_ = nullptr;
    RecordingSkillzManager* skillz_ = nullptr;
    RecordingTeamManager* team_ = nullptr;
};
} // namespace

TEST_F(SkillMessagesTest, SkillEntriesSetAndRemoveLevelsAndOnlyASingleEntryAnimatesTheTraining)
{
    AddWindows();
    const Calls sheet = {"CharManager::SetSkills", "CharManager::RefreshClassSkills"};
    Calls single = {"SkillzManager::Start2Writhe"};
    // The animation call comes before the two sheet calls, so a single entry is expected to give
    // three calls in this order.
    single.insert(single.end(), sheet.begin(), sheet.end());

    harness_.Dispatch(kSkill, SkillEntries({{7, 3}}));
    EXPECT_EQ(harness_.TakeCalls(), single);
    EXPECT_EQ(GetSkillLevel(7), 3);
    // The same entry in a list of two: no animation. Level 0 removes a skill.
    harness_.Dispatch(kSkill, SkillEntries({{7, 0}, {9, 2}}));
    EXPECT_EQ(harness_.TakeCalls(), sheet);
    EXPECT_EQ(skillLevels, (std::map<int16_t, int16_t>{{9, 2}}));
    // Removing a skill the player does not have only warns; the rest goes on.
    harness_.Dispatch(kSkill, SkillEntries({{12, -1}}));
    // The animation depends on the number of entries, not on their effect: this one changes no
    // level and still gives the three calls.
    EXPECT_EQ(harness_.TakeCalls(), single);
    EXPECT_EQ(log_.Containing("Invalid skill 12 in SCMskill").size(), 1u);
    // No entries (0 or a negative count) still rebuilds the sheet.
    harness_.Dispatch(kSkill, WireBytes().I16(0));
    harness_.Dispatch(kSkill, WireBytes().I16(-4));
    // Two messages without entries give two sheet rebuilds and no animation.
    EXPECT_EQ(harness_.TakeCalls(), (Calls{sheet[0], sheet[1], sheet[0], sheet[1]}));
    EXPECT_EQ(skillLevels.size(), 1u);

    // A cut entry keeps the entries before it and rebuilds nothing.
    std::vector<uint8_t> cut = SkillEntries({{20, 1}, {21, 1}});
    // The 10 bytes become 9, which cuts the level of skill 21 in half. Skill 20 is stored as soon
    // as it is read, but the rebuild waits for the end of the list and so never comes.
    cut.pop_back();
    harness_.Dispatch(kSkill, cut);
    EXPECT_EQ(GetSkillLevel(20), 1);
    EXPECT_EQ(GetSkillLevel(21), 0);
    EXPECT_TRUE(harness_.TakeCalls().empty());
    EXPECT_EQ(harness_.CutsNotRefused(kSkill, SkillEntries({{1, 1}, {2, 2}})), Cuts{});
    // A single complete entry with one byte left over: the reader stops after its count of
    // entries, and the spare byte gets the message logged as too long.
    std::vector<uint8_t> longer = SkillEntries({{1, 1}});
    longer.push_back(0);
    harness_.Dispatch(kSkill, longer);
    EXPECT_EQ(log_.Containing("SC_skill too long").size(), 1u);
}

TEST_F(SkillMessagesTest, TeamSkillsNeedTheTeamWindowAndKeepToItsFifteenLevels)
{
    // Three pairs of index and level. Indexes 0 and 14 are the two ends of the window's table, and
    // 15 is the first one past it.
    const std::vector<uint8_t> payload = WireBytes().I16(3).I16(0).I16(5).I16(14).I16(2).I16(15).I16(9);
    // Without the window nothing is read.
    harness_.Dispatch(kTeamSkill, payload);
    // The unread payload is what makes the message too long, so this warning shows that the reader
    // stopped before the count.
    EXPECT_EQ(log_.Containing("Unknown:150 too long").size(), 1u);
    AddWindows();
    harness_.Dispatch(kTeamSkill, payload);
    // The bad index 15 costs only its own entry: the levels before it are kept, and the page is
    // rebuilt once for the whole message, not once per entry.
    EXPECT_EQ(harness_.TakeCalls(), Calls{"TeamManager::RefreshTeamPage"});
    EXPECT_EQ(team_->teamSkillLevels[0], 5);
    EXPECT_EQ(team_->teamSkillLevels[14], 2);
    EXPECT_EQ(log_.Containing("Team skill index 15 out of range in SCMteamskill").size(), 1u);
    harness_.Dispatch(kTeamSkill, WireBytes().I16(1).I16(-1).I16(4));
    EXPECT_EQ(log_.Containing("Team skill index -1 out of range in SCMteamskill").size(), 1u);
    // An empty list still rebuilds the page.
    harness_.Dispatch(kTeamSkill, WireBytes().I16(0));
    // The first of the two rebuilds belongs to the message with index -1, whose calls were not
    // taken until now.
    EXPECT_EQ(harness_.TakeCalls(), (Calls{"TeamManager::RefreshTeamPage", "TeamManager::RefreshTeamPage"}));
    EXPECT_EQ(harness_.CutsNotRefused(kTeamSkill, payload), Cuts{});
}

TEST_F(SkillMessagesTest, AStationsOfferFillsTheTrainingTableAndTheShownSkillsDescription)
{
    // Field order on the wire: skill, offered level, highest level (6), needed item count (2),
    // item name, then the cost as a 64-bit value.
    const auto offer = [](int16_t skill, int16_t offered, int64_t cost)
    { return std::vector<uint8_t>(WireBytes().I16(skill).I16(offered).I16(6).I16(2).Str("Tome").I64(cost)); };
    // Without the window the offer is read and dropped.
    harness_.Dispatch(kStationSkill, offer(4, 1, 500));
    // An unread offer would be logged as too long under this name, so silence shows that it was
    // read to its end.
    EXPECT_TRUE(log_.Containing("SC_stationskill").empty());
    AddWindows();
    // Chooses which of the next two offers also refreshes the description: skill 4 does, skill 5
    // updates the table alone.
    skillz_->shownSkillId = 4;
    harness_.Dispatch(kStationSkill, offer(4, 2, 1500));
    harness_.Dispatch(kStationSkill, offer(5, 3, 0));
    EXPECT_EQ(harness_.TakeCalls(),
              (Calls{"SkillzManager::UpdateSkillzTable", "SkillzManager::SetStationSkills 4",
                     "SkillzManager::UpdateSkillzTable"}));
    const managers::StationSkillEntry& entry = skillz_->stationSkills.at(4);
    EXPECT_EQ(entry.offeredLevel, 2);
    EXPECT_EQ(entry.highestLevel, 6);
    EXPECT_EQ(entry.neededItemCount, 2);
    EXPECT_EQ(entry.neededItemName, "Tome");
    EXPECT_EQ(entry.cost, 1500);
    // A new offer for a skill replaces every field.
    harness_.Dispatch(kStationSkill, WireBytes().I16(5).I16(4).I16(9).I16(0).Str("").I64(7));
    EXPECT_EQ(skillz_->stationSkills.at(5).neededItemName, "");
    EXPECT_EQ(skillz_->stationSkills.at(5).highestLevel, 9);
    // Offers are keyed by skill id, so the second offer for skill 5 took the place of the first
    // and only ids 4 and 5 are left.
    EXPECT_EQ(skillz_->stationSkills.size(), 2u);
    EXPECT_EQ(harness_.CutsNotRefused(kStationSkill, offer(4, 2, 1500)), Cuts{});
}

TEST_F(SkillMessagesTest, SkillPointsClassSkillsAndDebtReachTheSheetAndTheTrainingWindow)
{
    AddWindows();
    harness_.Dispatch(kSkillPoints, WireBytes().I32(42));
    EXPECT_EQ(PlayerSkillPoints, 42);
    // One number reaches both windows: the sheet shows it first, then the training window updates
    // its table and its text.
    EXPECT_EQ(harness_.TakeCalls(), (Calls{"CharManager::SetSkillPoints", "SkillzManager::UpdateSkillzTable",
                                           "SkillzManager::SetSkillPointText"}));
    // The points come first on the wire, then the next level; the sheet is refreshed without being
    // passed either value.
    harness_.Dispatch(kClassSkillPoints, WireBytes().I32(3).I32(40));
    EXPECT_EQ(ClassSkillPoints, 3);
    EXPECT_EQ(NextClassSkillLevel, 40);
    // The debt is signed and goes to the sheet as sent, with no clamping at 0.
    harness_.Dispatch(kSkillPointDebt, WireBytes().I32(-4));
    EXPECT_EQ(harness_.TakeCalls(),
              (Calls{"CharManager::RefreshClassSkills", "CharManager::SetSkillPointDebt -4"}));

    // The payloads carry values that differ from those stored above, so a cut message that still
    // wrote something would show in the two checks after the loop.
    for (const auto& [type, payload] :
         std::vector<std::pair<uint8_t, std::vector<uint8_t>>>{{kSkillPoints, WireBytes().I32(1)},
                                                               {kClassSkillPoints, WireBytes().I32(1).I32(2)},
                                                               {kSkillPointDebt, WireBytes().I32(1)}})
        EXPECT_EQ(harness_.CutsNotRefused(type, payload), Cuts{}) << int{type};
    // A cut after four bytes holds a complete first value of 1. That 3 survives shows that both
    // values are read before either is stored.
    EXPECT_EQ(ClassSkillPoints, 3) << "a cut pair stores nothing";
    EXPECT_EQ(PlayerSkillPoints, 42);
}

TEST_F(SkillMessagesTest, OwnershipSlotsCarryTheShipSlotsOnlyWithTheirFeatureBit)
{
    AddWindows();
    WireBytes six;
    // The larger number of a pair is sent first, but the recorded call prints it second: kind 1 is
    // sent as 10 then 1 and shows as 1/10.
    for (int32_t kind = 1; kind <= 6; ++kind)
        six.I32(kind * 10).I32(kind);
    const std::vector<uint8_t> withoutShips = six;
    // Works on a copy of the six pairs and adds a seventh, which makes 56 bytes.
    const std::vector<uint8_t> withShips = WireBytes(six).I32(70).I32(7);
    ASSERT_EQ(withoutShips.size(), 48u);

    harness_.Dispatch(kOwnershipSlots, withoutShips);
    EXPECT_EQ(harness_.TakeCalls(),
              Calls{"CharManager::SetOwnershipSlots 1/10 2/20 3/30 4/40 5/50 6/60 0/0"});
    // Without the bit the ship slots are not read: the six pairs apply and the message is too long.
    harness_.Dispatch(kOwnershipSlots, withShips);
    EXPECT_EQ(log_.Containing("SC_ownershipslots too long").size(), 1u);
    EXPECT_EQ(harness_.TakeCalls(),
              Calls{"CharManager::SetOwnershipSlots 1/10 2/20 3/30 4/40 5/50 6/60 0/0"});
    // This bit makes the seventh pair part of the message, so the same payload that was too long
    // now fits exactly.
    ServerFeaturesLow = 0x8000;
    harness_.Dispatch(kOwnershipSlots, withShips);
    EXPECT_EQ(harness_.TakeCalls(),
              Calls{"CharManager::SetOwnershipSlots 1/10 2/20 3/30 4/40 5/50 6/60 7/70"});
    // With the bit set, one of the cuts is the 48-byte form accepted earlier. It must be refused
    // now: the ship pair is required, not optional.
    EXPECT_EQ(harness_.CutsNotRefused(kOwnershipSlots, withShips), Cuts{});
    EXPECT_TRUE(harness_.TakeCalls().empty());
}

TEST_F(SkillMessagesTest, ExperienceUpdatesTheLevelTextsBeforeTheLevelIsStored)
{
    // Static because the hook below captures nothing and could not otherwise name it. It starts at
    // -1, which is neither the old level 6 nor the new level 7, so a hook that never ran fails the
    // check.
    static double levelDuringDisplay = -1;
    PlayerCharacterLevel = 6.0;
    GetServerMessageHooks().updateLevelDisplay = [](int32_t toGo, double progress, double level)
    {
        levelDuringDisplay = PlayerCharacterLevel;
        char line[96];
        std::snprintf(line, sizeof line, "level display %d %.2f %.1f", toGo, progress, level);
        MessageHarness::RecordCall(line);
    };
    // Sent as progress, level and experience to go, while the hook takes the experience to go
    // first.
    const std::vector<uint8_t> payload = WireBytes().F64(0.25).F64(7.0).I32(1200);
    harness_.Dispatch(kXpUpdate, payload);
    EXPECT_EQ(harness_.TakeCalls(), Calls{"level display 1200 0.25 7.0"});
    // The hook still sees the old level 6, so it can compare it with the new one passed as its
    // argument; storing first would make the two equal.
    EXPECT_EQ(levelDuringDisplay, 6.0);
    EXPECT_EQ(PlayerCharacterLevel, 7.0);
    EXPECT_EQ(harness_.CutsNotRefused(kXpUpdate, payload), Cuts{});
    EXPECT_TRUE(harness_.TakeCalls().empty());
}

namespace
{
// A server's skill set of count skills (names "S<n>"), as the wire carries it.
std::vector<uint8_t> SkillSetPayload(int32_t count, int64_t stamp)
{
    WireBytes bytes;
    bytes.I32(count).I64(stamp);
    for (int32_t skill = 0; skill < count; ++skill)
    {
        bytes.Str("S" + std::to_string(skill)).Str("About " + std::to_string(skill));
        for (int level = 0; level < 4; ++level)
            bytes.Str("L" + std::to_string(level));
        // The last value is the required skill: -1 for skill 0, and the skill before it for the
        // others, so skill 1 requires skill 0.
        bytes.I32(5).I32(skill - 1);
    }
    return bytes;
}

// The sets this test stores under the game hosts it uses go again afterwards.
class SkillSetTest : public SkillMessagesTest
{
protected:
    void SetUp() override
    {
        // The host must be set before a skill set is dispatched, since it becomes the key of the
        // stored set.
        config_.SetHost("alpha.test");
        PublishConfig(&config_);
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the published pointer is withdrawn
        // while config_ still exists.
        PublishConfig(nullptr);
        // SkillSets is global. A set left behind would break the last test, which expects no entry
        // for this host.
        SkillSets.erase("alpha.test");
        SkillSets.erase("beta.test");
    }

    Config config_;
};
} // namespace

TEST_F(SkillSetTest, TheServersSetIsKeptUnderTheGameHostAndReplacedByTheNextOne)
{
    harness_.Dispatch(kSkillSet, SkillSetPayload(2, 0x1234));
    EXPECT_EQ(GetSkillSetChecksum("alpha.test"), 0x1234);
    EXPECT_EQ(GetSkillName("alpha.test", 1), "S1");
    EXPECT_EQ(GetSkillRequiredSkill("alpha.test", 1), 0);
    harness_.Dispatch(kSkillSet, SkillSetPayload(3, 0x5678));
    EXPECT_EQ(GetSkillSetChecksum("alpha.test"), 0x5678);
    EXPECT_EQ(GetSkillName("alpha.test", 2), "S2");
    // Another host's set stands beside the first.
    config_.SetHost("beta.test");
    harness_.Dispatch(kSkillSet, SkillSetPayload(1, 0x9ABC));
    EXPECT_EQ(GetSkillSetChecksum("beta.test"), 0x9ABC);
    EXPECT_EQ(GetSkillSetChecksum("alpha.test"), 0x5678);
    EXPECT_TRUE(log_.Containing("dropped").empty());
}

TEST_F(SkillSetTest, AnOversizedNegativeOrCutSetIsNeverStored)
{
    // Above 1024 the reading ends at the count: alone it is accepted, with more bytes it is too long.
    harness_.Dispatch(kSkillSet, WireBytes().I32(1025));
    harness_.Dispatch(kSkillSet, SkillSetPayload(1025, 1));
    // Two messages had the count 1025, and just one warning is expected: the bare count leaves no
    // bytes unread, the full set does.
    EXPECT_EQ(log_.Containing("Unknown:181 too long").size(), 1u);
    harness_.Dispatch(kSkillSet, WireBytes().I32(-1).I64(1));
    EXPECT_EQ(log_.Containing("Negative skill count!").size(), 1u);
    EXPECT_EQ(harness_.CutsNotRefused(kSkillSet, SkillSetPayload(2, 0x77)), Cuts{});
    // Covers the oversized, negative and cut messages together, since any of them would have been
    // stored under this host.
    EXPECT_EQ(SkillSets.count("alpha.test"), 0u);
}

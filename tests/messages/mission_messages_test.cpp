// The mission messages through the dispatcher: SC_missionlist, SC_missiondetails, SC_missionaction, the
// content guides (182), the lockouts (167), SC_missionindicators and the special indicator (155), with the
// calls they make on the recording windows in order.
#include "game/game_status.h"
#include "messages/message_hooks.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"
#include "model/objects/sob_services.h"
#include "net/server_globals.h"
#include "services/game_values.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace
{
// Feeds hand-built payloads of seven message types to the dispatcher and compares, in order, the
// lines the recording windows write for them. The fixture starts with no windows, so a test can
// first show what a message does without its window and then add it. TakeCalls empties the record,
// so a comparison covers only what came since the last one, while log_ and Sent keep running
// totals for the whole test. Feature words and dockedBaseId are globals that, once set, steer the
// later messages of the same test.
constexpr uint8_t kMissionList = 76;
constexpr uint8_t kMissionDetails = 77;
constexpr uint8_t kMissionAction = 78;
constexpr uint8_t kMissionIndicators = 126;
constexpr uint8_t kSpecialIndicator = 155;
constexpr uint8_t kLockoutList = 167;
constexpr uint8_t kGuideList = 182;
// The whole packet the client sends to ask for its mission list: type 66 with no payload.
const std::vector<uint8_t> kMyMissions{66};

using Calls = std::vector<std::string>;
using Cuts = std::vector<size_t>;

// One entry of the player's mission list; the last byte only when given.
WireBytes& MissionEntry(WireBytes& bytes, int16_t id, const std::string& title, int lastByte = -1)
{
    // In the recorded line the entry reads id, 2, 4, 7: the last two bytes come out in the
    // opposite order, the title becomes text 1 and the second string appears nowhere.
    bytes.I16(id).U8(2).Str(title).Str("dropped").U8(7).U8(4);
    if (lastByte >= 0)
        bytes.U8(static_cast<uint8_t>(lastByte));
    return bytes;
}

class MissionMessagesTest : public testing::Test
{
protected:
    // The model's services and the clock that tests set go back as they were.
    void TearDown() override
    {
        // Tests put lambdas into these services that could otherwise go on collecting into this
        // file's vectors during later tests.
        GetSobServices() = savedServices_;
        GameClock = savedClock_;
    }

    void AddWindows()
    {
        harness_.AddManager<RecordingMissionsManager>(managers::MissionsManager::kName);
        harness_.AddManager<RecordingAgentManager>(managers::AgentManager::kName);
        harness_.AddManager<RecordingMissionTrackerManager>(managers::MissionTrackerManager::kName);
    }

    MessageHarness harness_;
    LogCapture log_;
    const SobServices savedServices_ = GetSobServices();
    const int64_t savedClock_ = GameClock;
};
} // namespace

TEST_F(MissionMessagesTest, ThePlayersListGoesToTheMissionsWindowAndTheStationsToTheGeneralTab)
{
    WireBytes twoBytes;
    // The sign tells whose list it is: -2 means two entries for the player, while the positive 3
    // below goes to the station's tab. MissionEntry returns its buffer, so the inner call writes
    // Escort first.
    MissionEntry(MissionEntry(twoBytes.I16(-2), 11, "Escort"), 12, "Salvage");
    const std::vector<uint8_t> two = twoBytes;
    // The 3 bytes after the count are handed to the general tab unread, so its call reports bytes
    // 3 besides count 3.
    const std::vector<uint8_t> station = WireBytes().I16(3).I16(1).U8(0);

    // Without the windows nothing after the count is read.
    harness_.Dispatch(kMissionList, two);
    harness_.Dispatch(kMissionList, station);
    EXPECT_EQ(log_.Containing("SC_missionlist too long").size(), 2u);

    AddWindows();
    harness_.AddManager<RecordingGeneralPropManager>(managers::GeneralPropManager::kName);
    harness_.Dispatch(kMissionList, two);
    harness_.Dispatch(kMissionList, station);
    // Count 0 empties the player's list.
    harness_.Dispatch(kMissionList, WireBytes().I16(0));
    EXPECT_EQ(harness_.TakeCalls(), (Calls{"MissionsManager::SetMissionList 2; 11 2 4 7 0/0 0 0 [1:Escort]; "
                                           "12 2 4 7 0/0 0 0 [1:Salvage]",
                                           "GeneralPropManager::ReadMissionList count 3 bytes 3",
                                           "MissionsManager::SetMissionList 0"}));

    // With the feature bit each entry ends with its last byte.
    ServerFeaturesHigh = 0x1000000;
    WireBytes withLast;
    MissionEntry(withLast.I16(-1), 13, "Patrol", 9);
    harness_.Dispatch(kMissionList, withLast);
    EXPECT_EQ(harness_.TakeCalls(), Calls{"MissionsManager::SetMissionList 1; 13 2 4 7 0/0 0 9 [1:Patrol]"});
    // A cut at 2 leaves just the count -1, an early end between entries. Cuts at 0 and 1 break the
    // count itself, and longer ones break the entry.
    EXPECT_EQ(harness_.CutsNotRefused(kMissionList, withLast), (Cuts{2}))
        << "only the cut before the first entry is a list that ended early";
}

TEST_F(MissionMessagesTest, AListThatEndsEarlyHandsOverWhatItHolds)
{
    AddWindows();
    WireBytes three;
    MissionEntry(MissionEntry(three.I16(-3), 1, "One"), 2, "Two");
    harness_.Dispatch(kMissionList, three);
    EXPECT_EQ(log_.Containing("SCMmissionlist corrupt.").size(), 1u);
    EXPECT_EQ(harness_.TakeCalls(), Calls{"MissionsManager::SetMissionList 2; 1 2 4 7 0/0 0 0 [1:One]; "
                                          "2 2 4 7 0/0 0 0 [1:Two]"});
    // An entry cut inside fails the whole message: nothing is handed over.
    std::vector<uint8_t> inside = three;
    // Takes the last byte of the second entry; the intact first entry is then withheld as well.
    inside.pop_back();
    harness_.Dispatch(kMissionList, inside);
    EXPECT_TRUE(harness_.TakeCalls().empty());
}

TEST_F(MissionMessagesTest, DetailsReadTheMaskedTextsPlayTheirSoundAndPickTheWindow)
{
    static std::vector<std::string> played;
    played.clear();
    GetSobServices().playSoundFile = [](const std::string& file) { played.push_back(file); };
    // Mask 0x15: texts 1, 4 and 16; the optional extra value and flags.
    const auto details = [](uint8_t status, int16_t mask, const std::string& sound, bool optional)
    {
        WireBytes bytes;
        // The texts carry no numbers of their own: the set mask bits, lowest first, say which
        // string is which, so Brief is 1, Goal 4 and the sound 16.
        bytes.I16(21).U8(status).I16(mask).I16(3).I16(4).Str("Brief").Str("Goal").Str(sound);
        if (optional)
            bytes.I16(-6).U8(4);
        return std::vector<uint8_t>(bytes);
    };
    // Without both windows the details are read (and the sound played) but shown nowhere.
    harness_.Dispatch(kMissionDetails, details(2, 0x15, "voice/brief.wav", true));
    EXPECT_TRUE(harness_.TakeCalls().empty());
    AddWindows();
    // Status 2 goes to the missions window, 5 and 1 to the agent's. Where the optional tail is
    // left out, the extra value and the flags are recorded as 0.
    harness_.Dispatch(kMissionDetails, details(2, 0x15, "voice/brief.wav", true));
    harness_.Dispatch(kMissionDetails, details(5, 0x15, "voice/offer.wav", false));
    // 0x95 is 0x15 plus 0x80, and the added bit brings no text. The refused name stays among the
    // shown texts; only the playing is held back.
    harness_.Dispatch(kMissionDetails, details(1, 0x95, "../../secret", true));
    EXPECT_EQ(harness_.TakeCalls(),
              (Calls{"MissionsManager::SetMissionDetails 21 2 4 0 3/4 -6 0 "
                     "[1:Brief 4:Goal 16:voice/brief.wav]",
                     "AgentManager::ShowMission 21 5 0 0 3/4 0 0 [1:Brief 4:Goal 16:voice/offer.wav]",
                     "AgentManager::ShowMission 21 1 4 0 3/4 -6 0 [1:Brief 4:Goal 16:../../secret]"}));
    // A name reaching outside the sound folder is never played.
    EXPECT_EQ(played, (std::vector<std::string>{"voice/brief.wav", "voice/brief.wav", "voice/offer.wav"}));
    EXPECT_EQ(log_.Containing("Refused the sound \"../../secret\" of mission 21").size(), 1u);

    // Only the extra value and the flags may be missing.
    const size_t textsEnd = details(2, 0x15, "s", false).size();
    // Cutting at textsEnd drops both optional fields and at textsEnd + 2 just the flags byte;
    // textsEnd + 1 splits the 16-bit value and is refused.
    EXPECT_EQ(harness_.CutsNotRefused(kMissionDetails, details(2, 0x15, "s", true)),
              (Cuts{textsEnd, textsEnd + 2}));
    const std::vector<uint8_t> bare = WireBytes().I16(1).U8(0).I16(0x40).I16(0).I16(0);
    harness_.Dispatch(kMissionDetails, bare);
    // Takes the last call, because the two accepted cuts above were shown in the window too.
    EXPECT_EQ(harness_.TakeCalls().back(), "MissionsManager::SetMissionDetails 1 0 0 0 0/0 0 0 []")
        << "the other mask bits read nothing";
}

TEST_F(MissionMessagesTest, ActionsAnswerTheTutorialAskForTheListAndCompleteInTheDialog)
{
    static std::vector<MissionTutorialHint> answered;
    answered.clear();
    GetServerMessageHooks().answerMissionHint = [](MissionTutorialHint hint) { answered.push_back(hint); };
    GameClock = 777000;
    // Action 1 is an acceptance: it stamps the time from GameClock and answers the first tutorial
    // hint.
    harness_.Dispatch(kMissionAction, WireBytes().I16(5).U8(1));
    EXPECT_EQ(LastMissionAcceptTime, 777000);
    // Without the missions window the list is not asked for; without the dialog a completion text stays
    // unread.
    harness_.Dispatch(kMissionAction, WireBytes().I16(5).U8(2));
    harness_.Dispatch(kMissionAction, WireBytes().I16(5).U8(3).Str("Well done"));
    EXPECT_TRUE(harness_.Sent().empty());
    EXPECT_EQ(log_.Containing("SC_missionaction too long").size(), 1u);

    AddWindows();
    harness_.Dispatch(kMissionAction, WireBytes().I16(5).U8(2));
    // Exactly one request, so the action 2 sent before the window existed was not queued.
    EXPECT_EQ(harness_.Sent(), std::vector<std::vector<uint8_t>>{kMyMissions});
    // Completed while in space: no completion dialog, but the tutorial and the tracker hear of it.
    harness_.Dispatch(kMissionAction, WireBytes().I16(5).U8(3).Str("Well done"));
    EXPECT_EQ(harness_.TakeCalls(), Calls{"MissionTrackerManager::ApplyMissionUpdate 5 0 0 0 0/0 0 0 []"});
    // Docked: the dialog shows the text first.
    harness_.Dispatch(kNewSob, StationPayload(600, {}));
    dockedBaseId = 600;
    harness_.Dispatch(kMissionAction, WireBytes().I16(6).U8(3).Str("Well done"));
    EXPECT_EQ(harness_.TakeCalls(), (Calls{"AgentManager::ShowMissionComplete Well done",
                                           "MissionTrackerManager::ApplyMissionUpdate 6 0 0 0 0/0 0 0 []"}));
    // Three completions were sent but only two hints came of them: the one without the dialog
    // window answered nothing.
    EXPECT_EQ(answered, (std::vector<MissionTutorialHint>{MissionTutorialHint::FirstAccepted,
                                                          MissionTutorialHint::FirstCompleted,
                                                          MissionTutorialHint::FirstCompleted}));

    harness_.Dispatch(kMissionAction, WireBytes().I16(5).U8(7));
    EXPECT_EQ(log_.Containing("Unrecognized mission action in SCMmissionaction: 7").size(), 1u);
    EXPECT_EQ(harness_.Sent().size(), 1u);
    EXPECT_EQ(harness_.CutsNotRefused(kMissionAction, WireBytes().I16(6).U8(3).Str("Done")), Cuts{});
}

TEST_F(MissionMessagesTest, GuidesNeedTheirWindowAndKeepSixteenBitLevels)
{
    const auto guide = [](WireBytes& bytes, const std::string& name, int32_t low, int32_t high)
    { bytes.Str(name).Str("b").Str("c").I32(low).I32(high).Str("d").Str("e").I16(-2); };
    WireBytes two;
    two.I16(2);
    guide(two, "Mining", 5, 15);
    guide(two, "Raids", 70000, 20);
    harness_.Dispatch(kGuideList, two);
    EXPECT_EQ(log_.Containing("Unknown:182 too long").size(), 1u);

    auto& window = harness_.AddManager<RecordingContentGuideManager>(managers::ContentGuideManager::kName);
    harness_.Dispatch(kGuideList, two);
    EXPECT_EQ(harness_.TakeCalls(), Calls{"ContentGuideManager::SetGuides 2"});
    ASSERT_EQ(window.guides.size(), 2u);
    const ContentGuide& raids = window.guides.at(1);
    EXPECT_EQ(raids.title, "Raids");
    // 70000 - 65536 = 4464: the level keeps its low 16 bits.
    EXPECT_EQ(raids.minLevel, 4464);
    EXPECT_EQ(raids.maxLevel, 20);
    EXPECT_EQ(raids.secondImage, "e");
    EXPECT_EQ(raids.extra, -2);
    EXPECT_EQ(window.guides.at(0).title, "Mining");
    // An empty list leaves the guides shown before.
    harness_.Dispatch(kGuideList, WireBytes().I16(0));
    EXPECT_TRUE(harness_.TakeCalls().empty());
    // Guides are all or nothing: even a cut between the two is refused, where a mission list would
    // hand over the first.
    EXPECT_EQ(harness_.CutsNotRefused(kGuideList, two), Cuts{});
    EXPECT_TRUE(harness_.TakeCalls().empty());
}

TEST_F(MissionMessagesTest, LockoutsReplaceTheListAndARepeatedNameKeepsOneEntry)
{
    // No count is sent: after the two 64-bit countdowns, entries of name, remaining time and kind
    // byte run to the end of the payload.
    const std::vector<uint8_t> list = WireBytes()
                                          .I64(3600)
                                          .I64(86400)
                                          .Str("Nexus")
                                          .I32(120)
                                          .U8(0)
                                          .Str("Siege")
                                          .I32(50)
                                          .U8(1)
                                          .Str("Nexus")
                                          .I32(90)
                                          .U8(1);
    harness_.Dispatch(kLockoutList, list);
    EXPECT_EQ(log_.Containing("Unknown:167 too long").size(), 1u);

    auto& window = harness_.AddManager<RecordingLockoutManager>(managers::LockoutManager::kName);
    // A leftover entry, so that the size of 2 below proves the list was replaced and not added to.
    window.lockouts.push_back({"Old", 5, 1, true});
    // The arrival time comes from the system clock, not GameClock, so it can only be checked
    // against a span.
    const int64_t before = std::time(nullptr);
    harness_.Dispatch(kLockoutList, list);
    const int64_t after = std::time(nullptr);
    EXPECT_EQ(harness_.TakeCalls(), Calls{"LockoutManager::RefreshAll"});
    ASSERT_EQ(window.lockouts.size(), 2u);
    EXPECT_EQ(window.lockouts[0].name, "Nexus");
    // The repeat overwrites the 120 in place: Nexus stays first, takes 90, and keeps the kind from
    // its first byte 0, which is the galaxy kind.
    EXPECT_EQ(window.lockouts[0].remaining, 90);
    EXPECT_TRUE(window.lockouts[0].galaxy) << "the first entry's kind stays";
    EXPECT_EQ(window.lockouts[1].name, "Siege");
    EXPECT_FALSE(window.lockouts[1].galaxy);
    EXPECT_EQ(window.dailyReset.seconds, 3600);
    EXPECT_EQ(window.weeklyReset.seconds, 86400);
    for (int64_t at :
         {window.dailyReset.receivedAt, window.weeklyReset.receivedAt, window.lockouts[1].receivedAt})
    {
        EXPECT_GE(at, before);
        EXPECT_LE(at, after);
    }

    // Only the countdowns: the list empties. A cut entry keeps the entries before it and refreshes nothing.
    harness_.Dispatch(kLockoutList, WireBytes().I64(10).I64(20));
    EXPECT_TRUE(window.lockouts.empty());
    std::vector<uint8_t> cut = list;
    // Removes the kind byte of the second Nexus, so the first Nexus and Siege remain.
    cut.pop_back();
    harness_.Dispatch(kLockoutList, cut);
    EXPECT_EQ(window.lockouts.size(), 2u);
    EXPECT_EQ(harness_.TakeCalls(), Calls{"LockoutManager::RefreshAll"});
    // Half the countdowns store neither.
    harness_.Dispatch(kLockoutList, WireBytes().I64(1));
    // Still the value from the cut list, whose countdowns were stored although its last entry
    // failed.
    EXPECT_EQ(window.dailyReset.seconds, 3600);
    // The old entries go first: even a message that fails on its countdowns empties the list.
    EXPECT_TRUE(window.lockouts.empty());
    EXPECT_TRUE(harness_.TakeCalls().empty());
}

TEST_F(MissionMessagesTest, IndicatorsTurnOnThenOffForObjectsInView)
{
    static std::vector<std::string> updates;
    updates.clear();
    // Records the flag as it stands at the moment of the call, which is how an object turned on
    // and off in one message leaves two lines.
    GetSobServices().updateMissionIndicator = [](SpaceObject& object)
    { updates.push_back(std::to_string(object.m_id) + (object.m_missionIndicator ? " on" : " off")); };
    harness_.Dispatch(kNewSob, ShipPayload(500, {}));
    harness_.Dispatch(kNewSob, StationPayload(600, {}));
    updates.clear();
    // Turn on 600, 404 and 500, then turn off 500. The unknown 404 is skipped without ending the
    // list, and 500 ends up off because the off list comes second.
    const std::vector<uint8_t> payload = WireBytes().I32(3).I32(600).I32(404).I32(500).I32(1).I32(500);
    harness_.Dispatch(kMissionIndicators, payload);
    EXPECT_EQ(updates, (std::vector<std::string>{"600 on", "500 on", "500 off"}));
    EXPECT_TRUE(sobs.at(600)->m_missionIndicator);
    EXPECT_FALSE(sobs.at(500)->m_missionIndicator);
    // A negative count is none; the off list follows at once. Counts of 0 change nothing.
    updates.clear();
    // The -5 is followed directly by the off count 1 and its id 600; no ids are skipped for it.
    harness_.Dispatch(kMissionIndicators, WireBytes().I32(-5).I32(1).I32(600));
    harness_.Dispatch(kMissionIndicators, WireBytes().I32(0).I32(0));
    EXPECT_EQ(updates, std::vector<std::string>{"600 off"});
    // A cut applies nothing.
    updates.clear();
    EXPECT_EQ(harness_.CutsNotRefused(kMissionIndicators, payload), Cuts{});
    EXPECT_TRUE(updates.empty());
}

TEST_F(MissionMessagesTest, TheSpecialIndicatorShowsItsImageByTheSideOfXOrHides)
{
    // Without the window nothing happens.
    harness_.Dispatch(kSpecialIndicator, WireBytes().U8(1).I32(-1).I32(2));
    harness_.AddManager<RecordingSpecialIndicatorManager>(managers::SpecialIndicatorManager::kName);
    // A negative x picks missionindicator.png; 0 counts with the positive side and picks
    // missionindicator_up.png.
    harness_.Dispatch(kSpecialIndicator, WireBytes().U8(1).I32(-1).I32(2));
    harness_.Dispatch(kSpecialIndicator, WireBytes().U8(1).I32(0).I32(2));
    harness_.Dispatch(kSpecialIndicator, {0});
    // With this bit a text follows in both forms, after the coordinates when showing and right
    // after the first byte when hiding.
    ServerFeaturesLow = 0x1;
    const std::vector<uint8_t> withText = WireBytes().U8(1).I32(30).I32(40).Str("Here");
    harness_.Dispatch(kSpecialIndicator, withText);
    harness_.Dispatch(kSpecialIndicator, WireBytes().U8(0).Str(""));
    EXPECT_EQ(harness_.TakeCalls(),
              (Calls{"SpecialIndicatorManager::ShowIndicator -1 2 UI/Images/Misc/missionindicator.png ",
                     "SpecialIndicatorManager::ShowIndicator 0 2 UI/Images/Misc/missionindicator_up.png ",
                     "SpecialIndicatorManager::HideIndicator",
                     "SpecialIndicatorManager::ShowIndicator 30 40 "
                     "UI/Images/Misc/missionindicator_up.png Here",
                     "SpecialIndicatorManager::HideIndicator"}));
    // Run while the bit is still set: without it, the cut just before the text would be a complete
    // message.
    EXPECT_EQ(harness_.CutsNotRefused(kSpecialIndicator, withText), Cuts{});
    EXPECT_TRUE(harness_.TakeCalls().empty());
}

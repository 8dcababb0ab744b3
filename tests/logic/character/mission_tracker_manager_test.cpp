/*
 * Runs the mission tracker beside a real missions manager and checks which missions it takes and
 * drops, what an entry's caption and body show, and how its refresh period grows. Missions come in
 * through TrackMission or the missions manager's list, and the UpdateMissionTracker slot asks for
 * a refresh, which depends on GameClock. The tracker publishes its entries in a process-wide
 * action registry, so the fixture clears that along with the login state and the logic manager.
 */
#include "logic/character/mission_tracker_manager.h"

#include "core/process_values.h"
#include "logic/character/missions_manager.h"
#include "services/game_state.h"
#include "support/fake_character_host.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

// The texts are made from the id, so mission 2 has the name "M2" and the summary "Do 2", and an
// expected text shows which mission it belongs to.
MissionInfo Mission(int16_t id, uint8_t status = kMissionInProgress, uint8_t flags = 0)
{
    MissionInfo mission;
    mission.id = id;
    mission.status = status;
    mission.flags = flags;
    mission.texts[kMissionName] = "M" + std::to_string(id);
    mission.texts[kMissionSummary] = "Do " + std::to_string(id);
    mission.texts[kMissionObjectives] = "0/1";
    return mission;
}

class MissionTrackerTest : public testing::Test
{
protected:
    MissionTrackerTest() : previous(LogicManager::SetLogicManager(&logic))
    {
        // The tracker is already built when this body runs, so it started from whatever the clock
        // held before. That is why it is cleared below, after the clock is set.
        GameClock = 50'000;
        logic.RegisterHandler(MissionsManager::kName, &missions);
        logic.RegisterHandler(MissionTrackerManager::kName, &tracker);
        tracker.ClearTracker(); // the period from this test's clock
    }
    ~MissionTrackerTest() override
    {
        // The registry outlives the fixture. It is emptied while the tracker still exists, so the
        // next test finds no entries of this one.
        qvgui::ActionRegistry::Get().Clear();
        LoginState = kLoginStateDisconnected;
        LogicManager::SetLogicManager(previous);
    }

    std::vector<std::vector<int>> Sent()
    {
        std::vector<std::vector<int>> sent;
        const auto packets = capture.Packets();
        for (size_t at = taken; at < packets.size(); ++at)
        {
            // The type comes first, then the payload as signed 16-bit numbers, low byte first: the
            // bytes 6 and 0 after type 117 give {117, 6}. An odd last byte is left out.
            std::vector<int> message{packets[at][2]};
            for (size_t byte = 3; byte + 1 < packets[at].size(); byte += 2)
                message.push_back(static_cast<int16_t>(packets[at][byte] | (packets[at][byte + 1] << 8)));
            sent.push_back(message);
        }
        taken = packets.size();
        return sent;
    }
    std::vector<int> TrackedIds() const
    {
        std::vector<int> ids;
        for (const MissionTrackerInterface* entry : tracker.Entries())
            ids.push_back(entry->mission.id);
        return ids;
    }

    LogicManager logic;
    LogicManager* previous;
    PacketCapture capture;
    size_t taken = 0;
    FakeCharacterHost host;
    qvgui::BindingRegistry registry;
    MissionsManager missions{registry, host};
    MissionTrackerManager tracker{registry, host, &missions};
    RecordingHolder values{registry, MissionTrackerManager::kName, MissionTrackerManager::Window().ValueNames()};
    SlotDriver driver{registry, tracker};
};

TEST_F(MissionTrackerTest, AtMostSixTheSeventhDeactivatesTheLastAndInactiveOrTurnedInAreNotTaken)
{
    EXPECT_TRUE(values.Unbound().empty());
    // Fills all six places, so the two missions refused below are also tried against a full
    // tracker; neither pushes out an entry.
    for (int16_t id = 1; id <= 6; ++id)
        tracker.TrackMission(Mission(id));
    tracker.TrackMission(Mission(8, kMissionInProgress, kMissionFlagInactive));
    tracker.TrackMission(Mission(9, kMissionTurnedIn));
    EXPECT_THAT(TrackedIds(), ElementsAre(1, 2, 3, 4, 5, 6));
    Sent(); // the details requests the tracker queued
    // The newcomer takes the last place. Mission 6 is not just dropped but deactivated on the
    // server, which is the message 117 with its id.
    tracker.TrackMission(Mission(7));
    EXPECT_THAT(TrackedIds(), ElementsAre(1, 2, 3, 4, 5, 7));
    EXPECT_THAT(Sent(), ElementsAre(std::vector<int>{117, 6}));

    // The registry gets the entries by place; a finished mission goes at once, and the rest move up.
    EXPECT_TRUE(driver.Fire("UpdateMissionTracker"));
    EXPECT_EQ(values.Last("mission_tracker_grid_count"), L"6");
    EXPECT_EQ(values.Last("mission_tracker_visible"), L"true");
    // Only the id is set; with the status a new record starts with, the tracker takes the mission
    // as finished.
    MissionInfo finished;
    finished.id = 1;
    tracker.ApplyMissionUpdate(finished);
    EXPECT_TRUE(driver.Fire("UpdateMissionTracker"));
    EXPECT_EQ(values.Last("mission_tracker_grid_count"), L"5");
    // Names go by place, not by mission: with mission 1 gone, mission 2 answers to "mtracker0".
    // Five entries fill the places 0 to 4, so "mtracker5" has to be gone from the registry.
    qvgui::IActionInterface* first = qvgui::ActionRegistry::Get().Find("mtracker0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::wstring(first->getTopLeftText().c_str()), L"M2");
    EXPECT_EQ(qvgui::ActionRegistry::Get().Find("mtracker5"), nullptr);
}

TEST_F(MissionTrackerTest, CaptionBodyAndExpandAll)
{
    // The missions manager needs the same missions, because the click at the end selects one of
    // them there.
    missions.SetMissionList({{1, Mission(1, kMissionComplete)}, {2, Mission(2)}});
    tracker.TrackMission(Mission(1, kMissionComplete));
    tracker.TrackMission(Mission(2));
    MissionTrackerInterface* one = tracker.Entries()[0];
    MissionTrackerInterface* two = tracker.Entries()[1];
    EXPECT_EQ(std::wstring(one->getTopLeftText().c_str()), L"M1 (Completed)");
    EXPECT_EQ(std::wstring(two->getBottomText().c_str()), L"Do 2\r\n0/1");
    // Starts from a mixed state. While one entry is still open the switch closes them all; only
    // when all are closed does it open them.
    two->expanded = false;
    EXPECT_TRUE(driver.Fire("ToggleExpandAllMissions"));
    EXPECT_FALSE(one->expanded);
    EXPECT_FALSE(two->expanded);
    // A closed entry gives an empty body, while its summary and objectives stay stored for the
    // next opening.
    EXPECT_EQ(std::wstring(two->getBottomText().c_str()), L"");
    EXPECT_TRUE(driver.Fire("ToggleExpandAllMissions"));
    EXPECT_TRUE(one->expanded && two->expanded);
    // A click selects the mission in the missions window and expands the entry.
    two->expanded = false;
    two->activate();
    EXPECT_TRUE(two->expanded);
    EXPECT_EQ(missions.SelectedMission(), 2);
}

TEST_F(MissionTrackerTest, TheRefreshPeriodGrowsToTenSecondsAndAsksForTheMissionsOnce)
{
    LoginState = kLoginStateInGame;
    missions.SetMissionList({{3, Mission(3)}});
    std::vector<int64_t> periods;
    for (int refresh = 0; refresh < 7; ++refresh)
    {
        periods.push_back(tracker.PeriodMs());
        // Stops one millisecond short of the period, where the slot must not refresh; the missing
        // millisecond below then completes it.
        GameClock += tracker.PeriodMs() - 1;
        EXPECT_TRUE(driver.Fire("UpdateMissionTracker"));
        EXPECT_EQ(tracker.PeriodMs(), periods.back()); // not a whole period yet
        GameClock += 1;
        EXPECT_TRUE(driver.Fire("UpdateMissionTracker"));
    }
    // Each refresh makes the period half as long again: 2000, 3000, 4500, 6750, 10125. The last
    // step goes past ten seconds once, and from then on the period is 10000.
    EXPECT_THAT(periods, ElementsAre(2000, 3000, 4500, 6750, 10125, 10000, 10000));
    EXPECT_THAT(TrackedIds(), ElementsAre(3)); // the refresh took the listed mission
    // Message 66 asks for the mission list. Seven refreshes may send it only once between them.
    int mymissions = 0;
    for (const std::vector<int>& message : Sent())
        mymissions += message[0] == 66 ? 1 : 0;
    EXPECT_EQ(mymissions, 1);
    // Turning the setting off clears the tracker and restarts the period.
    tracker.FlushPendingUpdates();
    EXPECT_TRUE(tracker.Entries().empty());
    EXPECT_EQ(tracker.PeriodMs(), MissionTrackerManager::kFirstPeriodMs);
}

} // namespace

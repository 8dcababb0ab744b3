/*
 * Checks the mission context menu: which entries a right click offers for the selected mission,
 * and which message each choice sends. The missions manager and the menu manager are registered in
 * the same logic manager, so a right click given to the first comes out as values of the second. A
 * choice made in the menu then acts on the mission selected in the missions manager.
 */
#include "logic/character/mission_context_manager.h"

#include "logic/character/missions_manager.h"
#include "support/fake_character_host.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

namespace
{

class MissionContextTest : public testing::Test
{
protected:
    MissionContextTest() : previous(LogicManager::SetLogicManager(&logic))
    {
        logic.RegisterHandler(MissionsManager::kName, &missions);
        logic.RegisterHandler(MissionContextManager::kName, &menu);
        MissionInfo active;
        active.id = 7;
        active.texts[kMissionName] = "Scout";
        // The copy differs only in its id and its inactive flag, so any difference between the two
        // menus comes from that flag.
        MissionInfo inactive = active;
        inactive.id = 8;
        inactive.flags = kMissionFlagInactive;
        missions.SetMissionList({{7, active}, {8, inactive}});
    }
    ~MissionContextTest() override { LogicManager::SetLogicManager(previous); }

    // The message types sent since the last call.
    std::vector<int> Sent()
    {
        std::vector<int> types;
        const auto packets = capture.Packets();
        // The byte at index 2 is the message type; the payload after it is left out.
        for (size_t at = taken; at < packets.size(); ++at)
            types.push_back(packets[at][2]);
        taken = packets.size();
        return types;
    }

    LogicManager logic;
    LogicManager* previous;
    PacketCapture capture;
    size_t taken = 0;
    FakeCharacterHost host;
    qvgui::BindingRegistry registry;
    MissionsManager missions{registry, host};
    MissionContextManager menu{registry, host};
    RecordingHolder values{registry, MissionContextManager::kName, MissionContextManager::Window().ValueNames()};
    SlotDriver missionsDriver{registry, missions};
    SlotDriver menuDriver{registry, menu};
};

TEST_F(MissionContextTest, TheRightClickedSelectionGivesItsEntriesAndTheChoiceActsOnTheSelection)
{
    EXPECT_TRUE(values.Unbound().empty());
    EXPECT_TRUE(missionsDriver.Text("OnMissionViewerTableSelectRButtonDown", L"7"));
    EXPECT_TRUE(values.Log().empty()); // nothing selected: no menu
    EXPECT_TRUE(missionsDriver.Text("OnMissionViewerTableSelect", L"7"));
    EXPECT_TRUE(missionsDriver.Text("OnMissionViewerTableSelectRButtonDown", L"8")); // the selection counts
    // Labels and data are parallel lists split by "|": 1 belongs to deactivate and 2 to abort. The
    // click was on mission 8, but the active mission 7 is selected, so deactivate is offered.
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{
                                {"mission_context_text", L"<id_mission_deactivate>|<id_mission_abort>"},
                                {"mission_context_data", L"1|2"},
                                {"mission_context_popup", L"0|0"}}));
    values.Clear();
    EXPECT_TRUE(missionsDriver.Text("OnMissionViewerTableSelect", L"8"));
    // Called directly with the inactive mission: 0, activate, takes the place of 1.
    menu.PopupMenu(missions.Missions().at(8));
    EXPECT_EQ(values.Last("mission_context_data"), L"0|2");

    Sent();
    // The numbers are read leniently: " 0" activates (116), "1" deactivates (117) and "+2x" aborts
    // (64). The values 3 and -1 name no entry and send nothing.
    for (const wchar_t* choice : {L" 0", L"1", L"+2x", L"3", L"-1"})
        EXPECT_TRUE(menuDriver.Text("OnMissionMenuOptions", choice));
    EXPECT_EQ(Sent(), (std::vector<int>{116, 117, 64}));
}

} // namespace

/*
 * Drives the mission window's logic without a real window: a mission goes in through ShowMission,
 * button presses are fired as slots, and the results are read from the recorded window values and
 * the captured client messages. The mission's status and whether the player is docked decide the
 * texts, the portrait and what a press sends. A mission has to be shown before a press or a
 * completion text, since both act on the current one. One test also reads a real settings file, to
 * check that a finished mission can be turned in without a press.
 */
#include "logic/character/agent_manager.h"

#include "core/config.h"
#include "support/fake_character_host.h"
#include "support/packet_capture.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"
#include "support/window_manager_harness.h"

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

// Builds a mission that differs only in status and description. The marker "%rewards" in the
// default text disappears when shown, giving "Fly to the gate. Be quick.", and the two portrait
// numbers differ so that a test can tell which one was used.
MissionInfo Mission(uint8_t status, const char* description = "Fly to the gate.%rewards Be quick.")
{
    MissionInfo mission;
    mission.id = 42;
    mission.status = status;
    mission.giverPortrait = 3;
    mission.completionPortrait = 12;
    mission.texts[kMissionName] = "Gate Run";
    mission.texts[kMissionGiverName] = "Ona Vell";
    mission.texts[kMissionDescription] = description;
    mission.texts[kMissionObjectives] = "Gate reached";
    return mission;
}

class AgentManagerTest : public testing::Test
{
protected:
    // Docked by default, because the main button sends nothing in space.
    AgentManagerTest() { host.docked = true; }

    // The client messages sent since the last call: the type, then the payload's 16-bit numbers.
    std::vector<std::vector<int>> Sent()
    {
        // The capture keeps every packet, so "taken" remembers how many were already returned.
        // Byte 2 is the type, and the rest is read in pairs, low byte first: 42 followed by 0
        // gives 42. A single byte left at the end is ignored.
        std::vector<std::vector<int>> sent;
        const auto packets = capture.Packets();
        for (size_t at = taken; at < packets.size(); ++at)
        {
            std::vector<int> message{packets[at][2]};
            for (size_t byte = 3; byte + 1 < packets[at].size(); byte += 2)
                message.push_back(static_cast<int16_t>(packets[at][byte] | (packets[at][byte + 1] << 8)));
            sent.push_back(message);
        }
        taken = packets.size();
        return sent;
    }

    PacketCapture capture;
    size_t taken = 0;
    FakeCharacterHost host;
    qvgui::BindingRegistry registry;
    // The registry and the host must be declared above: the manager is constructed with both, and
    // the holder and the driver below share its registry.
    AgentManager manager{registry, host};
    RecordingHolder values{registry, AgentManager::kName, AgentManager::Window().ValueNames()};
    SlotDriver driver{registry, manager};
};

TEST_F(AgentManagerTest, TheTextAndMainButtonFollowTheStatusAndThePressSendsWhatTheStatusAsks)
{
    EXPECT_TRUE(values.Unbound().empty());
    struct Case
    {
        uint8_t status;
        const wchar_t* button;
        const wchar_t* text;
        std::vector<std::vector<int>> sentOnPress;
        const wchar_t* visibleAfter;
    };
    // In the sent lists the first number is the message type and the second is the mission's id:
    // accepting sends 63 for mission 42, while finishing and continuing both send 65. An
    // unfinished mission's button only closes the window.
    const Case cases[] = {
        {kMissionAvailable, L"Accept", L"Fly to the gate. Be quick.\r\n", {{63, 42}}, L"false"},
        {kMissionInProgress, L"Close", L"Gate reached\r\n\r\nYou have not met all the mission objectives.\r\n", {},
         L"false"},
        {kMissionComplete, L"Finish", L"Gate reached\r\n\r\nMission objectives complete.\r\n", {{65, 42}}, L"true"},
        {kMissionConversation, L"Continue", L"Fly to the gate. Be quick.\r\n", {{65, 42}}, L"false"},
    };
    for (const Case& c : cases)
    {
        values.Clear();
        manager.ShowMission(Mission(c.status));
        EXPECT_EQ(values.Last("button_ok_text"), c.button) << int{c.status};
        EXPECT_EQ(values.Last("static_desc_text"), c.text) << int{c.status};
        EXPECT_EQ(values.Last("agent_name_text"), L"Ona Vell");
        EXPECT_EQ(values.Last("mission_name_text"), L"Gate Run");
        EXPECT_EQ(values.Last("dialog_agent_visible"), L"true");
        // A completed mission shows the completion portrait, 12; the others show the giver's, 3,
        // padded to two digits as "03".
        EXPECT_EQ(values.Last("image_portrait"), c.status == kMissionComplete ? L"UI/Images/MissionGivers/12.png"
                                                                              : L"UI/Images/MissionGivers/03.png");
        // Cleared so that the visibility checked below can come only from the press, not from
        // showing the mission.
        values.Clear();
        EXPECT_TRUE(driver.Fire("ChangeMissionStatus"));
        EXPECT_EQ(Sent(), c.sentOnPress) << int{c.status};
        // Finishing emits no visibility at all, so the window stays open and can take the
        // completion text.
        EXPECT_EQ(values.Last("dialog_agent_visible"), c.status == kMissionComplete ? L"<none>" : c.visibleAfter);
    }
}

TEST_F(AgentManagerTest, AnOfferWithASummaryAndAnOfferInSpace)
{
    MissionInfo offer = Mission(kMissionAvailable, "Go.");
    offer.texts[kMissionSummary] = "Reach the gate";
    manager.ShowMission(offer);
    // The summary goes under its own heading, ahead of the description.
    EXPECT_EQ(values.Last("static_desc_text"), L"Summary\r\nReach the gate\r\nGo.\r\n");
    // In space the main button only closes: nothing is sent.
    host.docked = false;
    manager.ShowMission(offer);
    EXPECT_TRUE(driver.Fire("ChangeMissionStatus"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(values.Last("dialog_agent_visible"), L"false");
    // Accept and finish only act on the statuses they are for.
    manager.ShowMission(Mission(kMissionInProgress));
    // The mission is neither on offer nor complete, so both slots run but send nothing.
    EXPECT_TRUE(driver.Fire("AcceptMission"));
    EXPECT_TRUE(driver.Fire("FinishMission"));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AgentManagerTest, TheCompletionTextThenTheFollowUpOpensInTheSameWindow)
{
    MissionInfo complete = Mission(kMissionComplete);
    // Names the follow-up: after the completion text, the main button asks for 77 with message 62
    // instead of closing the window.
    complete.extraValue = 77;
    manager.ShowMission(complete);
    values.Clear();
    manager.ShowMissionComplete("Well done, %rewards pilot.");
    // Unlike a mission's description, the completion text is shown as given, with "%rewards" still
    // in it.
    EXPECT_EQ(values.Last("static_desc_text"), L"Well done, %rewards pilot.\r\n");
    EXPECT_EQ(values.Last("button_cancel_text"), L"close");
    EXPECT_EQ(values.Last("image_portrait"), L"UI/Images/MissionGivers/12.png");
    EXPECT_EQ(manager.CurrentMission().status, kMissionTurnedIn);
    values.Clear();
    EXPECT_TRUE(driver.Fire("ChangeMissionStatus"));
    EXPECT_THAT(Sent(), ElementsAre(std::vector<int>{62, 77, kMissionFollowUpParts}));
    EXPECT_EQ(values.Last("dialog_agent_visible"), L"<none>");

    // Without a follow-up, closing only hides the window.
    manager.ShowMission(Mission(kMissionComplete));
    // This mission has no follow-up value, so closing has nothing to ask for.
    manager.ShowMissionComplete("Done.");
    EXPECT_TRUE(driver.Fire("HideCustom"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(values.Last("dialog_agent_visible"), L"false");
}

TEST_F(AgentManagerTest, ACompletedMissionFinishesItselfWhenDockedWithTheSettingOn)
{
    TempFolder folder;
    const std::string path = folder.File("UserConfig.xml");
    // The stream is a temporary, closed at the end of this statement, so the whole file is written
    // before the settings are loaded.
    std::ofstream(path) << "<?xml version=\"1.0\" ?>\n<config autoFinishCompleteMissions=\"1\"></config>\n";
    FixedDesktop desktop{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials;
    // Holds the addresses of the desktop and the credential store, so both are declared before it
    // and outlive it.
    Config config{ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)}};
    config.OpenDocument(path);
    ASSERT_TRUE(config.Load());
    ASSERT_TRUE(config.Settings().autoFinishCompleteMissions);
    // The host only borrows this local object, which must live through the calls below.
    host.config = &config;
    manager.ShowMission(Mission(kMissionComplete));
    // Showing the mission is enough: the same message goes out as for a press on "Finish". In
    // space the setting has no effect, as the second call shows.
    EXPECT_THAT(Sent(), ElementsAre(std::vector<int>{65, 42}));
    host.docked = false;
    manager.ShowMission(Mission(kMissionComplete));
    EXPECT_TRUE(Sent().empty());
}

} // namespace

/*
 * Takes the client through start, set-up, single logic frames, the return to the login screen and
 * shut-down on the null driver, and checks the files and process-wide state that each stage
 * leaves. StartGameController comes first and provides the config, the device and the
 * declarations; SetUpGame builds the dialogs and the logic manager on top of them. Both return an
 * empty string for success and the failure's text otherwise. The fixture shuts the client down
 * after a test and resets the game and login state, while some tests put back further globals by
 * hand.
 */
#include "app/client_start_up_fixture.h"

#include "app/client_main.h"
#include "app/game_callbacks.h"
#include "app/main_loop.h"
#include "app/manager_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "services/logic_manager.h"
#include "services/message_box.h"
#include "app/set_up_game.h"
#include "app/start_game_controller.h"
#include "core/config.h"
#include "core/decls/declaration_registry.h"
#include "core/game_terms.h"
#include "effects/star_field.h"
#include "game/game_status.h"
#include "game/universe/starmap_cache.h"
#include "game/universe/universe_info.h"
#include "net/dispatcher.h"
#include "net/server_globals.h"

#include "services/steam_services.h"
#include "gui/toolkit/binding_registry.h"
#include "support/log_capture.h"
#include "support/null_device.h"
#include "support/scoped_env.h"
#include "support/steam_double.h"
#include "support/temp_folder.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

TEST_F(ClientStartUp, AFreshSettingsFolderStartsSetsUpRunsAFrameAndStartsAgainFromItsSettings)
{
    // What a client killed while saving left: the start removes it.
    const std::string left = SettingsFile() + ".new-Ab12Cd";
    std::filesystem::create_directories(std::filesystem::path(left).parent_path());
    std::ofstream(left) << "<config";
    // The leftover is given an age of one hour, so this covers an old file; what happens to a
    // fresh one is not tested here.
    std::filesystem::last_write_time(left, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
    ASSERT_NE(GetConfig(), nullptr);
    EXPECT_TRUE(GetConfig()->IsFirstRun());
    EXPECT_EQ(GameState, kGameStateRunning);
    EXPECT_NE(GetIrrlichtDevice(), nullptr);
    EXPECT_NE(GetDeclarationRegistry(), nullptr);
    EXPECT_NE(GetStringTable(), nullptr);
    EXPECT_TRUE(presenter_.shown.empty());

    ASSERT_EQ(SetUpGame(), "");
    EXPECT_NE(GetDialogFactory(), nullptr);
    EXPECT_NE(LogicManager::GetLogicManager(), nullptr);
    EXPECT_TRUE(RunLogicFrame(MainLoopStages()));

    ShutDownClient();
    EXPECT_EQ(GetConfig(), nullptr);
    EXPECT_EQ(GetIrrlichtDevice(), nullptr);
    EXPECT_EQ(GetDialogFactory(), nullptr);
    EXPECT_EQ(LogicManager::GetLogicManager(), nullptr);

    // The settings folder is still the one from the first start, so this start finds the file
    // written then and no longer counts as a first run.
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    EXPECT_FALSE(GetConfig()->IsFirstRun()) << "the second start read the file back";
}

TEST_F(ClientStartUp, TellsThePlayerWhenItCannotWriteItsSettingsAndGoesOnWithTheDefaults)
{
    // A file where the settings folder belongs: nothing can be written there, even as root.
    std::filesystem::create_directories(home_.File("settings"));
    std::ofstream(home_.File("settings") + "/quorvane") << "in the way";
    // Settings that cannot be written are no failure of the start: the result is still the empty
    // string, and the player learns of it through one message box.
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(presenter_.shown.size(), 1u);
    EXPECT_EQ(presenter_.shown[0].text, L"Error creating the configuration file, please make sure the game "
                                        L"has permission to write to config/");
    EXPECT_EQ(presenter_.shown[0].caption, L"Error creating the configuration");
    EXPECT_TRUE(GetConfig()->IsFirstRun());
    EXPECT_EQ(GetConfig()->Settings().port, 3030) << "the defaults";
}

TEST_F(ClientStartUp, AMissingDataFolderIsAFailureThatNamesIt)
{
    const std::string missing = home_.File("no-such-data");
    EXPECT_EQ(StartGameController(NullDriverOptions(missing)),
              "The data folder " + missing + " does not exist.");
    EXPECT_EQ(GetIrrlichtDevice(), nullptr);
}

TEST_F(ClientStartUp, AnUnreadableDialogListIsLoggedAndTheClientGoesOn)
{
    const std::string data = home_.File("data");
    // The test spoils a file, so it works on a copy. The rest of the copy stays intact, which
    // leaves the dialog list as the one thing wrong with it.
    std::filesystem::copy(QV_DATA_DIR, data, std::filesystem::copy_options::recursive);
    std::ofstream(data + "/UI/XML/root.xml", std::ios::trunc) << "<not-xml";
    ASSERT_EQ(StartGameController(NullDriverOptions(data)), "");
    // The capture begins after the start, so it collects the messages of the set-up alone.
    LogCapture log;
    EXPECT_EQ(SetUpGame(), "");
    EXPECT_EQ(log.Containing("Root gui xml could not be loaded.").size(), 1u);
    EXPECT_NE(GetDialogFactory(), nullptr);
}

TEST_F(ClientStartUp, BackToTheLoginScreenSavesTheLayoutOfAPlayerWhoWasInTheGame)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(SetUpGame(), "");
    const std::string layoutFile = home_.File("settings") + "/quorvane/config/dialogs.xml";
    // The rectangle goes straight into the stored layout; no dialog has to be opened or moved for
    // it.
    LogicManager::GetLogicManager()->GetDialogLayout().dialogs["inventoryDialog"] = {10, 10, 200, 300};

    ResetToLoginScreen(true);
    EXPECT_FALSE(std::filesystem::exists(layoutFile)) << "not in the game: nothing to save";

    // Setting these three globals replaces a real world entry. The reset looks at this state to
    // decide on saving, and then puts all three back: WorldEntryTime, for example, goes from 12345
    // to -2.
    GameState = kGameStateInGame;
    LoginState.store(kLoginStateInGame);
    WorldEntryTime = 12345;
    ResetToLoginScreen(true);
    EXPECT_EQ(LoginState.load(), kLoginStateDisconnected);
    EXPECT_EQ(GameState, kGameStateRunning);
    EXPECT_EQ(WorldEntryTime, -2) << "the next login pauses the profiler again";
    // A fresh layout object reads the file, so the comparison is with what was written and not
    // with what the logic manager still holds in memory.
    DialogLayout saved;
    ASSERT_TRUE(saved.Load(layoutFile));
    EXPECT_EQ(saved.dialogs.at("inventoryDialog"), (DialogRect{10, 10, 200, 300}));
}

TEST_F(ClientStartUp, TheLoginScreenComesBackWithItsDialogBuiltAgainAndFilled)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(SetUpGame(), "");
    qvgui::QVGUIFactory* factory = GetDialogFactory();
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(factory->findDialog(L"connectionDialog"), nullptr) << "the dialog list builds the login dialog";
    ASSERT_NE(LogicManager::GetLogicManager()->GetHandler("ConnectManager"), nullptr);
    // The character list destroys it.
    factory->DestroyGuiDialog(L"connectionDialog");
    // Without this check the final lookup could succeed by finding the old dialog. The dialog is
    // looked up by name again after the reset because the earlier one has been destroyed.
    ASSERT_EQ(factory->findDialog(L"connectionDialog"), nullptr);
    ResetToLoginScreen(true);
    irr::gui::IGUIElement* dialog = factory->findDialog(L"connectionDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ClientStartUp, TheDialogManagerRecordsWhereADialogWasMoved)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(SetUpGame(), "");
    qvgui::BindingRegistry& registry = *GetBindingRegistry();
    // This signal takes the place of the one a real dialog would emit, so the slot can be fed
    // exact texts, including malformed ones.
    sigslot::signal1<const irr::core::stringw&> moved;
    ASSERT_TRUE(registry.AddSignal({"inventoryDialog", "moved"}, &moved));
    ASSERT_TRUE(
        registry.ConnectByName({"inventoryDialog", "moved"}, {"DialogManager", "OnDialogMoved"}, false));

    // The text is the dialog's name followed by left, top, right and bottom, separated by bars.
    // This one is stored as the rectangle 5, 6, 105, 206.
    moved.emit(L"inventoryDialog|5|6|105|206");
    LogicManager& logic = *LogicManager::GetLogicManager();
    EXPECT_EQ(logic.GetStoredDialogRect("inventoryDialog"), (DialogRect{5, 6, 105, 206}));
    // In order: a number is missing, the right edge 5 lies left of the left edge 9, the name is
    // empty, "x" is no number, and 99999999999 does not fit in 32 bits.
    for (const wchar_t* bad : {L"inventoryDialog|1|2|3", L"inventoryDialog|9|6|5|206", L"|1|2|3|4",
                               L"inventoryDialog|1|2|x|4", L"inventoryDialog|1|2|99999999999|4"})
        moved.emit(bad);
    EXPECT_EQ(logic.GetStoredDialogRect("inventoryDialog"), (DialogRect{5, 6, 105, 206}))
        << "bad texts change nothing";
    // The last four fields are the numbers and what stands before them is the name, so a name may
    // contain the separator itself.
    moved.emit(L"left|right|0|0|10|10");
    EXPECT_EQ(logic.GetStoredDialogRect("left|right"), (DialogRect{0, 0, 10, 10}));
    // The registry was given the address of a local signal, so the entry has to go before the
    // signal is destroyed at the end of the test. The client's shut-down in the fixture comes
    // later than that.
    registry.RemoveSignal({"inventoryDialog", "moved"});
}

TEST_F(ClientStartUp, ADataFolderWithoutASoundFolderEndsTheStart)
{
    // The folder exists but is empty, so the start gets past the check for a missing data folder
    // and stops at the sound folder.
    const std::string data = home_.File("data");
    std::filesystem::create_directories(data);
    EXPECT_EQ(StartGameController(NullDriverOptions(data)), "Sound directory missing.");
}

TEST_F(ClientStartUp, SteamIsUsedWhenItRunsUnlessTheDataFolderSwitchesItOff)
{
    FakeSteam steam;
    ScopedActiveSteam active(steam);
    const std::string data = home_.File("data");
    std::filesystem::create_directories(data + "/sound");
    // The round with Steam on has to come first, because SteamOff.txt stays in the folder once it
    // is written.
    for (bool switchedOff : {false, true})
    {
        if (switchedOff)
            std::ofstream(data + "/SteamOff.txt") << "";
        ResetSteamEnabledForTesting();
        ASSERT_EQ(StartGameController(NullDriverOptions(data)), "");
        EXPECT_EQ(IsSteamEnabled(), !switchedOff);
        if (!switchedOff)
        {
            // The request does not deliver the ticket by itself here; the fake hands it over when
            // its callbacks run.
            SteamAuth_Manager::Instance().RequestTicket();
            steam.RunCallbacks();
            EXPECT_EQ(SteamAuth_Manager::Instance().GetTicket(), steam.ticketBytes)
                << "tickets come through the layer";
        }
        ShutDownClient();
        EXPECT_FALSE(IsSteamEnabled()) << "gone with the client";
        // The ticket manager is a singleton that outlives the client, so the first round's ticket
        // is cleared before the next start.
        SteamAuth_Manager::Instance().Reset();
    }
    ResetSteamEnabledForTesting();
}

TEST_F(ClientStartUp, TheFullStartFillsTheTeamSkillTable)
{
    // The table is a global that an earlier test in the same process may have filled, so it is
    // emptied to show that this start does the work.
    TeamSkillTable = {};
    ASSERT_EQ(StartClient(NullDriverOptions()), "");
    EXPECT_EQ(TeamSkillTable[0].key, "roster");
    EXPECT_FALSE(TeamSkillTable[kTeamSkillCount - 1].key.empty()) << "every record filled";
}

TEST_F(ClientStartUp, ALogoutAndANewCacheStampFromTheServerResetTheGameStatus)
{
    // Without the set-up there is no login screen, whose scene the globals rebuild (clearing the status).
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    // Builds the eight bytes of the stamp with the lowest byte first: 41 becomes 41 followed by
    // seven zeros.
    const auto stampPayload = [](uint64_t stamp)
    {
        std::vector<uint8_t> payload;
        for (int shift = 0; shift < 64; shift += 8)
            payload.push_back(static_cast<uint8_t>(stamp >> shift));
        return payload;
    };
    // From no stamp at all, the first packet makes 41 the known world. A second 41 matches it and
    // the 500 credits stay; 42 differs and they drop to 0.
    ServerCacheStamp = kNoCacheStamp;
    DispatchPacket(127, stampPayload(41));

    PlayerCredits = 500;
    DispatchPacket(127, stampPayload(41));
    EXPECT_EQ(PlayerCredits, 500) << "the same world keeps its state";
    DispatchPacket(127, stampPayload(42));
    EXPECT_EQ(PlayerCredits, 0) << "a new world starts from nothing";

    // The new stamp has just cleared the credits, so there must be something to lose again before
    // the logout is tested.
    PlayerCredits = 500;
    SetPlayerShipId(77);
    ResetToLoginScreen(false);
    EXPECT_EQ(PlayerCredits, 0);
    EXPECT_EQ(playerShipId, 0);
    ServerCacheStamp = kNoCacheStamp;
}

// Start-up builds the region table and the star-map folder; going back to the login screen keeps the
// character's galaxies in that folder (the list was complete) and then empties the universe.
TEST_F(ClientStartUp, TheStarMapIsKeptOnTheWayBackToTheLoginScreen)
{
    // Set beforehand so that finding it false after the start proves that the start clears it.
    galaxyListComplete = true;
    ASSERT_EQ(StartClient(NullDriverOptions()), "");
    EXPECT_FALSE(galaxyListComplete);
    EXPECT_EQ(mapLayers.size(), 6u);
    const std::string folder = home_.File("cache") + "/quorvane/starmap/";
    EXPECT_EQ(StarmapFolder(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // The colon tests how the name is turned into a file name: it is replaced by its hexadecimal
    // character code, 3a, which makes "Ace:1" into "Ace3a1".
    PlayerCharacterName = "Ace:1";
    galaxies[5].id = 5;
    galaxies[5].name = "Home";
    galaxyListComplete = true;
    ResetToLoginScreen(false);
    EXPECT_TRUE(galaxies.empty());
    EXPECT_FALSE(galaxyListComplete);
    EXPECT_TRUE(std::filesystem::exists(folder + "Ace3a1.starmap2.bxml"));

    // The universe was empty a moment ago, so "Home" can only come from the file. The character's
    // name must still be set here, since the file is named after it.
    LoadStarmapCache();
    EXPECT_EQ(GetGalaxy(5).name, "Home");
    // The fixture resets neither the galaxies nor the character's name, so both are cleared here
    // for the tests that follow.
    ResetGameStatus();
    PlayerCharacterName.clear();
}

namespace
{
// The switch callback and the node's render both append to this string, so it records the order in
// which the engine calls them.
std::string perspectiveSwitches;

// An empty node that asks for the perspective camera.
class PerspectiveNode : public irr::scene::ISceneNode
{
public:
    explicit PerspectiveNode(irr::scene::ISceneManager* scene) : ISceneNode(scene->getRootSceneNode(), scene)
    {
        // With culling off the node is drawn wherever the camera looks, so the result does not
        // depend on the view.
        setAutomaticCulling(irr::scene::EAC_OFF);
        setPerspectiveFlag(true);
    }
    void OnRegisterSceneNode() override
    {
        if (IsVisible)
            SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_SOLID);
        // The base class passes the call on to the children; an override that leaves this out
        // would keep them from being drawn.
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override { perspectiveSwitches += "draw"; }
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

private:
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
};
} // namespace

TEST_F(ClientStartUp, TheEngineAsksTheGameViewToSwitchToItsPerspectiveCamera)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    perspectiveSwitches.clear();
    SetGameViewPerspectiveSwitch([](bool on) { perspectiveSwitches += on ? "[" : "]"; });
    irr::scene::ISceneManager* scene = GetIrrlichtDevice()->getSceneManager();
    auto* node = new PerspectiveNode(scene);
    // The root scene node took its own reference when the constructor attached the node, so the
    // scene keeps it alive after this drop.
    node->drop();
    GetVideoDriver()->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    scene->drawAll();
    GetVideoDriver()->endScene();
    // The callback would otherwise stay installed and go on appending during later drawing.
    SetGameViewPerspectiveSwitch(nullptr);
    // One exact string checks both count and order: switched on once, drawn once, switched off
    // once.
    EXPECT_EQ(perspectiveSwitches, "[draw]");
}

TEST_F(ClientStartUp, TheSetUpMakesTheStarFieldAndAFrameRunsAScheduledRebuild)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(SetUpGame(), "");
    ASSERT_NE(effects::CurrentStarField(), nullptr);
    // The first frame returns the login form to idle, which rebuilds the login scene and its field.
    EXPECT_TRUE(RunLogicFrame(MainLoopStages()));
    effects::StarFieldSceneNode* first = effects::CurrentStarField();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Colour(), irr::video::SColor(0xFFFFFFFF));
    // Held, so that the new field cannot take the old one's place in memory.
    first->grab();
    // This call only schedules the rebuild; the next logic frame carries it out and clears the
    // pending mark.
    effects::RebuildStarField(false, irr::video::SColor(0xFF203040));
    EXPECT_TRUE(RunLogicFrame(MainLoopStages()));
    EXPECT_FALSE(effects::StarFieldRebuildPending());
    ASSERT_NE(effects::CurrentStarField(), nullptr);
    EXPECT_NE(effects::CurrentStarField(), first);
    EXPECT_EQ(effects::CurrentStarField()->Colour(), irr::video::SColor(0xFF203040));
    // Gives back the reference taken above, before the shut-down takes the device and its scene
    // away.
    first->drop();

    ShutDownClient();
    EXPECT_EQ(effects::CurrentStarField(), nullptr);
}

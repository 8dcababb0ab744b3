#include "app/client_start_up_fixture.h"

#include "app/client_main.h"
#include "app/main_loop.h"
#include "app/manager_table.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "services/logic_manager.h"
#include "services/message_box.h"
#include "app/set_up_game.h"
#include "app/start_game_controller.h"
#include "core/config.h"
#include "core/decls/declaration_registry.h"

#include "services/steam_services.h"
#include "gui/toolkit/binding_registry.h"
#include "support/null_device.h"
#include "support/scoped_env.h"
#include "support/steam_double.h"
#include "support/temp_folder.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

TEST_F(ClientStartUp, AFreshSettingsFolderStartsSetsUpRunsAFrameAndStartsAgainFromItsSettings)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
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

    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    EXPECT_FALSE(GetConfig()->IsFirstRun()) << "the second start read the file back";
}

TEST_F(ClientStartUp, TellsThePlayerWhenItCannotWriteItsSettingsAndGoesOnWithTheDefaults)
{
    // A file where the settings folder belongs: nothing can be written there, even as root.
    std::filesystem::create_directories(home_.File("settings"));
    std::ofstream(home_.File("settings") + "/quorvane") << "in the way";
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

TEST_F(ClientStartUp, BackToTheLoginScreenSavesTheLayoutOfAPlayerWhoWasInTheGame)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(SetUpGame(), "");
    const std::string layoutFile = home_.File("settings") + "/quorvane/config/dialogs.xml";
    LogicManager::GetLogicManager()->GetDialogLayout().dialogs["inventoryDialog"] = {10, 10, 200, 300};

    ResetToLoginScreen(true);
    EXPECT_FALSE(std::filesystem::exists(layoutFile)) << "not in the game: nothing to save";

    GameState = kGameStateInGame;
    LoginState.store(kLoginStateInGame);
    WorldEntryTime = 12345;
    ResetToLoginScreen(true);
    EXPECT_EQ(LoginState.load(), kLoginStateDisconnected);
    EXPECT_EQ(GameState, kGameStateRunning);
    EXPECT_EQ(WorldEntryTime, -2) << "the next login pauses the profiler again";
    DialogLayout saved;
    ASSERT_TRUE(saved.Load(layoutFile));
    EXPECT_EQ(saved.dialogs.at("inventoryDialog"), (DialogRect{10, 10, 200, 300}));
}

TEST_F(ClientStartUp, TheDialogManagerRecordsWhereADialogWasMoved)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(SetUpGame(), "");
    qvgui::BindingRegistry& registry = *GetBindingRegistry();
    sigslot::signal1<const irr::core::stringw&> moved;
    ASSERT_TRUE(registry.AddSignal({"inventoryDialog", "moved"}, &moved));
    ASSERT_TRUE(
        registry.ConnectByName({"inventoryDialog", "moved"}, {"DialogManager", "OnDialogMoved"}, false));

    moved.emit(L"inventoryDialog|5|6|105|206");
    LogicManager& logic = *LogicManager::GetLogicManager();
    EXPECT_EQ(logic.GetStoredDialogRect("inventoryDialog"), (DialogRect{5, 6, 105, 206}));
    for (const wchar_t* bad : {L"inventoryDialog|1|2|3", L"inventoryDialog|9|6|5|206", L"|1|2|3|4",
                               L"inventoryDialog|1|2|x|4", L"inventoryDialog|1|2|99999999999|4"})
        moved.emit(bad);
    EXPECT_EQ(logic.GetStoredDialogRect("inventoryDialog"), (DialogRect{5, 6, 105, 206}))
        << "bad texts change nothing";
    moved.emit(L"left|right|0|0|10|10");
    EXPECT_EQ(logic.GetStoredDialogRect("left|right"), (DialogRect{0, 0, 10, 10}));
    registry.RemoveSignal({"inventoryDialog", "moved"});
}

TEST_F(ClientStartUp, SteamIsUsedWhenItRunsUnlessTheDataFolderSwitchesItOff)
{
    FakeSteam steam;
    ScopedActiveSteam active(steam);
    const std::string data = home_.File("data");
    std::filesystem::create_directories(data);
    for (bool switchedOff : {false, true})
    {
        if (switchedOff)
            std::ofstream(data + "/SteamOff.txt") << "";
        ResetSteamEnabledForTesting();
        ASSERT_EQ(StartGameController(NullDriverOptions(data)), "");
        EXPECT_EQ(IsSteamEnabled(), !switchedOff);
        if (!switchedOff)
        {
            SteamAuth_Manager::Instance().RequestTicket();
            steam.RunCallbacks();
            EXPECT_EQ(SteamAuth_Manager::Instance().GetTicket(), steam.ticketBytes)
                << "tickets come through the layer";
        }
        ShutDownClient();
        EXPECT_FALSE(IsSteamEnabled()) << "gone with the client";
        SteamAuth_Manager::Instance().Reset();
    }
    ResetSteamEnabledForTesting();
}

// The settings windows in the client's set-up: their managers in the registration table, the options
// manager listening to the server, and the message boxes' question-mark icon.
#include "app/client_start_up_fixture.h"

#include "app/set_up_game.h"
#include "logic/keys/keys_manager.h"
#include "logic/options/options_manager.h"
#include "logic/window_hooks.h"
#include "net/listener_registry.h"
#include "services/logic_manager.h"

#include <IVideoDriver.h>

#include <gtest/gtest.h>

#include <algorithm>

TEST_F(ClientStartUp, TheSetUpMakesTheSettingsWindowsManagersAndTheQuestionMarkIconLoads)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(SetUpGame(), "");
    auto* options = LogicManager::Find<OptionsManager>(OptionsManager::kName);
    ASSERT_NE(options, nullptr);
    EXPECT_NE(LogicManager::Find<KeysManager>(KeysManager::kName), nullptr);
    const auto& faucets = ListenerRegistry::Instance().Sink().Faucets();
    EXPECT_TRUE(std::any_of(faucets.begin(), faucets.end(),
                            [&](const LinkFaucet* faucet) { return faucet->owner == options; }));

    // The message boxes load their icon by name through the window's driver.
    irr::video::IVideoDriver* driver = WindowVideoDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_NE(driver->getTexture(OptionsManager::kQuestionMarkIcon), nullptr);
}

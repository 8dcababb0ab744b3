// The settings windows in the client's set-up: their managers in the registration table, the options
// manager listening to the server, and the message boxes' question-mark icon.
#include "app/client_start_up_fixture.h"

#include "logic/options/options_window.h"
#include "app/set_up_game.h"
#include "logic/keys/keys_manager.h"
#include "logic/options/options_manager.h"
#include "net/listener_registry.h"
#include "services/logic_manager.h"

#include <ITexture.h>

#include <gtest/gtest.h>

#include <algorithm>

TEST_F(ClientStartUp, TheSetUpMakesTheSettingsWindowsManagersAndTheQuestionMarkIconLoadsOnce)
{
    EXPECT_EQ(GetQuestionMarkIcon(), nullptr) << "no driver yet";
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(SetUpGame(), "");
    auto* options = LogicManager::Find<OptionsManager>(OptionsManager::kName);
    ASSERT_NE(options, nullptr);
    EXPECT_NE(LogicManager::Find<KeysManager>(KeysManager::kName), nullptr);
    const auto& faucets = ListenerRegistry::Instance().Sink().Faucets();
    EXPECT_TRUE(std::any_of(faucets.begin(), faucets.end(),
                            [&](const LinkFaucet* faucet) { return faucet->owner == options; }));

    irr::video::ITexture* icon = GetQuestionMarkIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(GetQuestionMarkIcon(), icon);
    EXPECT_NE(std::string(icon->getName().getPath().c_str()).find("UI/Images/Dialogs/question_mark.png"),
              std::string::npos);
}

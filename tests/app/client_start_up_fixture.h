// The client's start-up in a test: a fresh settings and cache folder, the null driver, message boxes
// recorded instead of shown, and the client, the game state and the working folder put back afterwards.
#pragma once

#include "app/client_main.h"
#include "app/start_game_controller.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "services/message_box.h"

#include "support/null_device.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class RecordingPresenter : public MessageBoxPresenter
{
public:
    int32_t Show(const MessageBoxRequest& request) override
    {
        shown.push_back(request);
        return kMessageBoxAnsweredOk;
    }
    int32_t ShowTextInput(const TextInputBoxRequest&, std::wstring&) override
    {
        return kMessageBoxAnsweredCancel;
    }
    std::vector<MessageBoxRequest> shown;
};

// A fresh settings folder, the null driver, and the working folder put back afterwards.
class ClientStartUp : public testing::Test
{
protected:
    ClientStartUp()
        : configHome_("XDG_CONFIG_HOME", home_.File("settings")),
          cacheHome_("XDG_CACHE_HOME", home_.File("cache"))
    {
    }
    void SetUp() override { previousPresenter_ = SetMessageBoxPresenter(&presenter_); }
    void TearDown() override
    {
        ShutDownClient();
        GameState = kGameStateStartup;
        LoginState.store(kLoginStateDisconnected);
        WorldEntryTime = -2;
        SetMessageBoxPresenter(previousPresenter_);
        std::filesystem::current_path(workingFolder_);
    }

    static StartOptions NullDriverOptions(const std::string& dataFolder = QV_DATA_DIR)
    {
        StartOptions options;
        options.commandLine.dataFolder = dataFolder;
        options.createDevice = CreateNullDriverDevice;
        return options;
    }
    std::string SettingsFile() const { return home_.File("settings") + "/quorvane/config/UserConfig.xml"; }

    TempFolder home_;
    ScopedEnv configHome_;
    ScopedEnv cacheHome_;
    RecordingPresenter presenter_;
    MessageBoxPresenter* previousPresenter_ = nullptr;
    std::filesystem::path workingFolder_ = std::filesystem::current_path();
};

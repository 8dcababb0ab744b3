// The start-up options screen: when it is due, its layout bound to the graphics settings manager and the
// game manager, the start button saving and then ending the screen, and the window-less device leaving it
// out.
#include "app/device_options.h"
#include "app/irrlicht_manager.h"
#include "app/modal_boxes.h"
#include "core/config.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/toolkit_environment.h"
#include "services/game_state.h"

#include "app/device/null_driver_setup.h"
#include "support/platform_doubles.h"
#include "support/settings_on_disk.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>

namespace
{

// Runs the start-up options logic against a settings file in a temporary folder, a fixed desktop
// size and an in-memory credential store. The constructor opens the document, loads it and only
// then publishes the configuration for the rest of the program; the destructor withdraws it and
// resets the global game state and hooks. The tests either call the functions directly or send the
// layout's signals through the binding registry as a player's clicks would. Saved values are read
// back from the file, not from the Config object.
class StartupOptionsScreen : public testing::Test
{
protected:
    StartupOptionsScreen()
    {
        config.OpenDocument(path);
        config.Load();
        PublishConfig(&config);
    }
    ~StartupOptionsScreen() override
    {
        // The members are destroyed after this body, so the pointer is withdrawn while config
        // still exists.
        PublishConfig(nullptr);
        GameState = kGameStateStartup;
        GetDeviceOptionsHooks() = {};
    }

    std::string OnDisk(const char* key, bool device = false) { return SettingOnDisk(path, key, device); }

    TempFolder folder;
    // Built from folder, which must therefore be declared above it. In the same way, desktop and
    // credentials stand before config, which holds their addresses.
    std::string path = folder.File("UserConfig.xml");
    FixedDesktop desktop{platform::ScreenRect{0, 0, 1024, 768}};
    MemoryCredentialStore credentials;
    Config config{ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)}};
};

TEST_F(StartupOptionsScreen, IsDueOnTheFirstStartOrWhileAskedForButNotAfterAPatch)
{
    struct Case
    {
        bool firstRun;
        bool show;
        bool patch;
        bool due;
    };
    // The last case has both reasons to show the screen and is still not due: the patch overrules
    // them.
    for (const Case& c : {Case{true, false, false, true}, Case{false, true, false, true},
                          Case{false, false, false, false}, Case{true, true, true, false}})
    {
        config.SetFirstRun(c.firstRun);
        config.SetShowStartupOptions(c.show);
        EXPECT_EQ(StartupOptionsScreenDue(config, c.patch), c.due)
            << c.firstRun << c.show << c.patch;
    }
}

TEST_F(StartupOptionsScreen, TheGameManagersSlotEndsTheScreenOrRebuildsThePostProcessingInTheGame)
{
    static int reloads = 0;
    // A call that waits adds 100 and one that does not adds 1, so the expected 1 means exactly one
    // call, without waiting.
    GetDeviceOptionsHooks().reloadPostProcessing = [](bool wait) { reloads += wait ? 100 : 1; };
    struct Case
    {
        int32_t before;
        int32_t after;
        int reloads;
    };
    for (const Case& c : {Case{kGameStateStartupOptions, kGameStateRunning, 0}, Case{kGameStateRunning, kGameStateRunning, 0},
                          Case{3, 3, 0}, Case{kGameStateInGame, kGameStateInGame, 1}})
    {
        reloads = 0;
        GameState = c.before;
        OnDeviceOptionsSet();
        EXPECT_EQ(GameState, c.after) << c.before;
        EXPECT_EQ(reloads, c.reloads) << c.before;
    }
}

TEST_F(StartupOptionsScreen, TheStartButtonSavesTheChoiceThenEndsTheScreen)
{
    ToolkitEnvironment gui;
    irr::io::IFileSystem* files = gui.device.device->getFileSystem();
    const irr::io::path before = files->getWorkingDirectory();
    // The layout is loaded by a relative path, so the data folder has to be the working directory
    // until the dialogs are gone.
    ASSERT_TRUE(files->changeWorkingDirectoryTo(QV_DATA_DIR));
    qvgui::BindingRegistry& registry = gui.environment->getBindingRegistry();
    {
        ModalBoxes boxes;
        boxes.Install(*gui.environment);
        std::unique_ptr<ILogicHandler> manager = CreateDeviceOptionsManager(registry);
        qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/startup.xml");
        ASSERT_TRUE(dialogs.loadRoot());
        ASSERT_NE(dialogs.GetTopLevelElementForGuiDialog("startupOptionsDialog"), nullptr);
        // Each binding still waiting for its signal or slot is reported by its names, and the loop
        // goes on, so one run lists them all.
        for (const qvgui::PendingBinding& binding : registry.Pending())
            ADD_FAILURE() << "(" << binding.signalOwner << ", " << binding.signalName << ") -> ("
                          << binding.holderName << ", " << binding.slotName << ") was left waiting";

        // As the player: the lowest level, the start-up box unticked, Start.
        GameState = kGameStateStartupOptions;
        // The registry hands back a general signal pointer. The cast must name the signal's real
        // type, since nothing checks it at run time.
        static_cast<bound::TextValue*>(registry.FindSignal({"startup_combo_graphicslevels", "item_selected_index"}))
            ->emit(L"0");
        static_cast<bound::TextValue*>(registry.FindSignal({"startup_check_show_start_up_options", "value_changed"}))
            ->emit(L"false");
        // Changing the choices alone must not end the screen; the start button does.
        EXPECT_EQ(GameState, kGameStateStartupOptions);
        static_cast<sigslot::signal0*>(registry.FindSignal({"startup_button_start", "button_clicked"}))->emit();
        EXPECT_EQ(GameState, kGameStateRunning);
    }
    files->changeWorkingDirectoryTo(before);
    // Index 0 was sent as text and is stored as the level's name, and the unticked box is stored
    // as 0.
    EXPECT_EQ(OnDisk("graphics_level", true), "LOW");
    EXPECT_EQ(OnDisk("aa", true), "1");
    EXPECT_EQ(OnDisk("show_startup_options"), "0");
}

TEST_F(StartupOptionsScreen, IsLeftOutWithoutAWindowToShowItIn)
{
    IrrlichtManager irrlicht;
    ASSERT_TRUE(irrlicht.Initialize(NullDriverSetup()));
    int frames = 0;
    // The callback would allow two frames and end the loop at the third, so a screen shown by
    // mistake fails the test and does not hang it.
    EXPECT_EQ(RunStartupOptionsScreen(irrlicht, [&] { return ++frames < 3; }), StartupScreenEnd::NotShown);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(GameState, kGameStateStartup);
}

} // namespace

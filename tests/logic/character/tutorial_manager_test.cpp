/*
 * Checks the two things the tutorial window does: showing a hint with a mood picture, and closing
 * itself on a frame when the tutorial is switched off in the game. The manager reads the tutorial
 * setting through the fake host's configuration and the login state from a global, and a recording
 * holder logs what it emits. Frames are made by emitting the shared frame signal by hand.
 */
#include "logic/character/tutorial_manager.h"

#include "core/config.h"
#include "gui/bound_values/bound_values.h"
#include "services/game_state.h"
#include "support/fake_character_host.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"
#include "support/window_manager_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

class TutorialTest : public testing::Test
{
protected:
    TutorialTest()
    {
        config.OpenDocument(folder.File("UserConfig.xml"));
        config.Load();
        host.config = &config;
        // Members are built before this body runs, so the manager exists before the game values
        // are registered, and its link to the frame signal has to work in that order.
        bound::RegisterGameValues(registry);
    }
    // The login state is global, so a value left here would reach the next test.
    ~TutorialTest() override { LoginState = kLoginStateDisconnected; }

    TempFolder folder;
    FixedDesktop desktop{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials;
    Config config{ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)}};
    FakeCharacterHost host;
    qvgui::BindingRegistry registry;
    TutorialManager manager{registry, host};
    RecordingHolder values{registry, TutorialManager::kName, TutorialManager::Window().ValueNames()};
};

TEST_F(TutorialTest, AHintShowsItsMoodPictureAndTextAndOpensTheWindow)
{
    EXPECT_TRUE(values.Unbound().empty());
    // An unknown or empty mood clears the picture, while the text and the opening of the window
    // stay the same.
    const struct
    {
        const char* mood;
        const wchar_t* picture;
    } cases[] = {{"basic", L"UI/Images/Tutorial/bot0.png"}, {"smile", L"UI/Images/Tutorial/bot1.png"},
                 {"surprise", L"UI/Images/Tutorial/bot2.png"}, {"sad", L"UI/Images/Tutorial/bot3.png"},
                 {"angry", L""}, {"", L""}};
    for (const auto& c : cases)
    {
        values.Clear();
        manager.ShowHint(L"Press W to thrust.", c.mood);
        EXPECT_THAT(values.Log(), ElementsAre(EmittedValue{"static_tutorial_text", L"Press W to thrust."},
                                              EmittedValue{"image_tutorial_mood", c.picture},
                                              EmittedValue{"dialog_tutorial_visible", L"true"}))
            << c.mood;
    }
}

TEST_F(TutorialTest, EveryFrameClosesTheWindowWhileTheTutorialIsOffInTheGame)
{
    // Closing needs both conditions: the in-game state and a tutorial setting of 0. Settings 1 and
    // 2 leave the window alone.
    const struct
    {
        int32_t loginState;
        int32_t tutorial;
        bool closes;
    } cases[] = {{kLoginStateInGame, 0, true},
                 {kLoginStateInGame, 1, false},
                 {kLoginStateInGame, 2, false},
                 {kLoginStateCharacterList, 0, false},
                 {kLoginStateDisconnected, 0, false}};
    for (const auto& c : cases)
    {
        LoginState = c.loginState;
        config.SetTutorial(c.tutorial);
        values.Clear();
        bound::NewFrame.emit(); // bound by name at construction
        EXPECT_EQ(values.Values("dialog_tutorial_visible"),
                  c.closes ? std::vector<std::wstring>{L"false"} : std::vector<std::wstring>{})
            << c.loginState << " " << c.tutorial;
    }
}

} // namespace

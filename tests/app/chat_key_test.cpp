// Return that no window takes opens the chat's input line in the game: the key's value is bound to the
// chat by the chat's own layout. Keys that type into a text field run no key action.
#include "app/key_input.h"
#include "chat/chat_set_up.h"
#include "chat/chat_window.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_edit_box.h"
#include "hud/quantity_entry.h"
#include "services/game_state.h"
#include "services/logic_manager.h"

#include "gui/widget_fixtures.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

TEST(ChatKey, ReturnOutsideTheWindowsOpensTheChatInputInTheGame)
{
    LogicManager logic;
    LogicManager* previous = LogicManager::SetLogicManager(&logic);
    chat::ChatSetUp(nullptr);
    chat::InstallChatWindow();
    {
        WidgetEnvironment gui;
        qvgui::BindingRegistry& registry = gui.environment().getBindingRegistry();
        RegisterChatKey(registry);
        ASSERT_TRUE(gui.toolkit.device.device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR));
        TempFolder folder;
        WriteFile(folder.File("root.xml"), "<root><dialog xml=\"UI/XML/chat.xml\" deferred=\"false\"/></root>");
        qvgui::QVGUIFactory dialogs(gui.environment(), folder.File("root.xml"));
        ASSERT_TRUE(dialogs.loadRoot());
        auto* window =
            dynamic_cast<qvgui::beta::chatelement::QVGUIChat*>(dialogs.GetTopLevelElementForGuiDialog("spaceChat"));
        ASSERT_NE(window, nullptr);
        window->setVisible(true);

        irr::SEvent released = KeyEvent(irr::KEY_RETURN);
        released.KeyInput.PressedDown = false;
        const struct
        {
            const char* what;
            irr::SEvent event;
            int32_t gameState;
            bool opens;
        } cases[] = {
            {"Return released", released, kGameStateInGame, false},
            {"another key", KeyEvent(irr::KEY_KEY_W), kGameStateInGame, false},
            {"Return before the game", KeyEvent(irr::KEY_RETURN), kGameStateRunning, false},
            {"Return in the game", KeyEvent(irr::KEY_RETURN), kGameStateInGame, true},
        };
        LoginState = kLoginStateInGame;
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.what);
            GameState = test.gameState;
            EXPECT_EQ(RouteChatKey(test.event), test.opens);
            EXPECT_EQ(window->isInputActive(), test.opens);
        }
        // The next frame shows the input line with the keyboard focus.
        window->draw();
        EXPECT_TRUE(window->inputLine()->isVisible());
        EXPECT_EQ(gui.environment().getFocus(), window->inputLine());

        window->Deactivate();
        gui.environment().clear();
    }
    GameState = kGameStateStartup;
    LoginState = kLoginStateDisconnected;
    chat::ChatTearDown();
    LogicManager::SetLogicManager(previous);
}

// A focused edit box or quantity entry takes the keys as text: "5k" typed into a credits prompt must neither
// use hotkey 5 nor target with K. Buttons, windows and no focus leave the key actions running.
TEST(ChatKey, KeysTypingIntoAnEditBoxOrAQuantityEntryRunNoKeyAction)
{
    WidgetEnvironment gui;
    qvgui::QVGUIEnvironment& environment = gui.environment();
    auto* edit = new qvgui::QVGUIEditBox(L"", true, false, &environment, environment.getRootGUIElement(), -1,
                                         irr::core::recti(0, 0, 100, 20));
    auto* entry = qvgui::quantentry::OpenQuantityEntry(environment, nullptr, 100, 0, 5'000, L"credits", L"How many?",
                                                       L"Send", [](bool, int64_t) {});
    auto* button = environment.addButton(irr::core::recti(0, 30, 60, 50));
    EXPECT_TRUE(TakesTypedText(edit));
    EXPECT_TRUE(TakesTypedText(entry));
    EXPECT_FALSE(TakesTypedText(button));
    EXPECT_FALSE(TakesTypedText(environment.getRootGUIElement()));
    EXPECT_FALSE(TakesTypedText(nullptr));
    edit->drop();
    environment.clear();
}

// Return that no window takes opens the chat's input line in the game: the key's value is bound to the
// chat by the chat's own layout.
#include "app/key_input.h"
#include "chat/chat_set_up.h"
#include "chat/chat_window.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_edit_box.h"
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

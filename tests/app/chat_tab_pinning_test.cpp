// The saved window layout pins the chat tabs it names, in its order, when the layout is applied.
#include "app/dialog_placement.h"
#include "chat/chat_set_up.h"
#include "chat/chat_window.h"
#include "hud/chat_tab_frame.h"
#include "services/logic_manager.h"

#include "gui/widget_fixtures.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

TEST(ChatTabPinning, TheSavedLayoutPinsTheTabsItNames)
{
    LogicManager logic;
    LogicManager* previous = LogicManager::SetLogicManager(&logic);
    chat::ChatSetUp(nullptr);
    {
        WidgetEnvironment gui;
        auto* window = new qvgui::beta::chatelement::QVGUIChat(&gui.environment(),
                                                              gui.environment().getRootGUIElement(), -1,
                                                              irr::core::recti(0, 300, 400, 560));
        // The parent element keeps its own reference, so the window stays alive after this drop
        // until the environment is cleared.
        window->drop();
        TempFolder home;
        // No file of this name is created, so the list of tabs set on the next line is what gets
        // applied.
        InstallDialogLayout(logic, home.File("no_layout_yet.xml"));
        logic.GetDialogLayout().pinnedChatTabs = {L"Trade", L"Nowhere", L"Help"};
        logic.ApplyDialogLayout();
        qvgui::chatframe::QVGUIChatFrame* frame = window->frame();
        EXPECT_TRUE(frame->findTab(L"Trade")->pinned);
        EXPECT_TRUE(frame->findTab(L"Help")->pinned);
        EXPECT_FALSE(frame->findTab(L"Galaxy")->pinned);
        // "Nowhere" matches no tab and is passed over, which leaves two pinned out of three named.
        // The saved list still keeps it, as the next check shows.
        EXPECT_EQ(frame->pinnedCount(), 2);
        EXPECT_EQ(logic.GetDialogLayout().pinnedChatTabs, (std::vector<std::wstring>{L"Trade", L"Nowhere", L"Help"}));
        // The chat window goes while the chat and the logic manager it was made under still exist.
        gui.environment().clear();
    }
    chat::ChatTearDown();
    LogicManager::SetLogicManager(previous);
}

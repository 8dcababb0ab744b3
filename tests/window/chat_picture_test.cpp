// The chat window as the client builds it from the dialog list, with six tabs ("All" pinned),
// the input line open and lines holding an item link, a place link and a squad link. Against its stored
// picture.
#include "chat/chat.h"
#include "chat/chat_set_up.h"
#include "chat/link_tokens.h"
#include "chat/chat_window.h"
#include "core/process_values.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_edit_box.h"
#include "hud/chat_tab_frame.h"
#include "hud/hud_install.h"
#include "services/logic_manager.h"

#include "support/packet_capture.h"
#include "widget_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

constexpr irr::u32 kWidth = 640;
constexpr irr::u32 kHeight = 400;

} // namespace

TEST(ChatPicture, SixTabsOnePinnedAndLinesWithItemPlaceAndSquadLinks)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        PacketCapture packets; // the link look-ups go nowhere
        LogicManager logic;
        LogicManager* previous = LogicManager::SetLogicManager(&logic);
        GameClock = 100000;
        auto gui = std::make_unique<PictureGui>(device);
        UseClientSkin(*gui, device);
        chat::ChatSetUp(&gui->environment->getBindingRegistry());
        qvgui::InstallHud();
        chat::InstallChatWindow();
        auto dialogs = std::make_unique<qvgui::QVGUIFactory>(*gui->environment, "UI/XML/root.xml");
        ASSERT_TRUE(dialogs->loadRoot());
        irr::gui::IGUIElement* root = gui->environment->getRootGUIElement();
        for (irr::u32 i = 0; i < root->getChildren().size(); ++i)
            root->getChildren()[i]->setVisible(false);
        auto* window = dynamic_cast<qvgui::beta::chatelement::QVGUIChat*>(
            dialogs->GetTopLevelElementForGuiDialog("spaceChat"));
        ASSERT_NE(window, nullptr);
        window->setVisible(true);
        window->setRelativePosition(irr::core::recti(10, 40, 470, 330));

        chat::Chat* chat = chat::Chat::Get();
        qvgui::chatframe::QVGUIChatFrame* frame = window->frame();
        frame->pinTab(frame->findTab(L"All"));
        frame->selectTab(frame->findTab(L"All"));
        chat->AddIncomingLine(L"All", L"Vega", irr::video::SColor(0), L"Selling [[Ion Cannon]] cheap");
        chat->AddIncomingLine(L"All", L"Orin", irr::video::SColor(0), L"Meet at @[Alpha] now");
        chat->AddIncomingLine(L"All", L"Kade", irr::video::SColor(0), L"Join us: [S12]");
        chat->AddIncomingLine(L"Trade", L"Lux", irr::video::SColor(0), L"Not shown while All is current");
        // The tab changes focus a channel, which closes the input: open it once they are through.
        gui->draw(device->getVideoDriver(), kWidth, kHeight);
        window->Activate();
        window->inputLine()->setText(L"/w Zed hello");
        for (int i = 0; i < 3; ++i)
            gui->draw(device->getVideoDriver(), kWidth, kHeight);
        const Frame drawn = gui->draw(device->getVideoDriver(), kWidth, kHeight);
        ExpectMatchesReference(device->getVideoDriver(), drawn, "chat_window");
        // The focus arrow stands above the pinned tab's caption: none of its orange rows reaches the letters.
        const irr::core::recti tab = frame->findTab(L"All")->pinnedRecord.tab;
        int lowestArrowRow = -1, highestCaptionRow = static_cast<int>(kHeight);
        for (int y = tab.UpperLeftCorner.Y; y < tab.LowerRightCorner.Y; ++y)
            for (int x = tab.UpperLeftCorner.X; x < tab.LowerRightCorner.X; ++x)
            {
                const irr::video::SColor c = drawn.at(static_cast<irr::u32>(x), static_cast<irr::u32>(y));
                if (c.getRed() > 150 && c.getGreen() < 110 && c.getBlue() < 60)
                    lowestArrowRow = std::max(lowestArrowRow, y);
                if (c.getGreen() > 150 && c.getRed() > 120 && c.getBlue() < 130)
                    highestCaptionRow = std::min(highestCaptionRow, y);
            }
        EXPECT_GE(lowestArrowRow, tab.UpperLeftCorner.Y) << "the arrow is drawn";
        EXPECT_LT(lowestArrowRow, highestCaptionRow);
        // The chat leaves the environment's binding registry before the environment goes.
        dialogs.reset();
        chat::ReleasePendingLinkLookups();
        chat::ChatTearDown();
        gui.reset();
        LogicManager::SetLogicManager(previous);
        GameClock = 0;
    }
    ClosePictureWindow(device);
}

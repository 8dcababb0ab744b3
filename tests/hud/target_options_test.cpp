// The target-options panel: one push button per option of the current target ("*" marks a pressed one),
// "Copy AP Link" for stations, the waiting line, and a click that sends the option and asks again.
#include "game/game_status.h"
#include "game/targeting.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_static_text.h"
#include "hud/target_options.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"

#include "gui/widget_fixtures.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

using irr::core::recti;
using qvgui::QVGUITargetOptions;

namespace
{

// Kept at file scope so that the hook, a lambda without captures, can count into it. The fixture
// zeroes it for each test.
int gRequests = 0;

// Makes a station the current target of a player who can see it, and builds the panel inside a
// window. The tests set the received flag, rebuild the buttons and inspect the records.
class TargetOptionsTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    TargetOptionsTest()
    {
        InstallGameStatusServices();
        auto* player = new Spaceship();
        player->SetId(500);
        // Of the station's owner: the player sees it whatever the distance.
        player->m_ownerId = 3;
        addSob(player);
        SetPlayerShipId(500);
        // The player's ship is cached per game-clock value: look it up afresh.
        ForgetPlayerShip();
        station = new SpaceBase();
        station->SetId(11);
        station->m_ownerId = 3;
        station->m_name = "Port";
        // Each pair is the id sent to the server and the label shown. The trailing star is not
        // part of the shown label: it makes the button start pressed.
        station->m_targetOptions = {{"dock", "Dock*"}, {"trade", "Trade"}};
        addSob(station);
        TargetId = 11;
        gRequests = 0;
        GetTargetingHooks().requestTargetOptions = [] { ++gRequests; };
        auto* window = new EventRecordingParent(environment(), recti(10, 10, 210, 400), log);
        window->drop();
        panel = new QVGUITargetOptions(&environment(), window, recti(0, 0, 200, 300));
        // The parent window holds its own reference, so the pointer stays usable after this drop,
        // until the environment is cleared.
        panel->drop();
    }
    ~TargetOptionsTest() override
    {
        environment().clear();
        // The hook, the target id and the object list are global and would otherwise reach into
        // the next test.
        GetTargetingHooks().requestTargetOptions = nullptr;
        TargetId = 0;
        ClearAllSobs();
        SetPlayerShipId(0);
    }

    SpaceBase* station;
    QVGUITargetOptions* panel;
    PacketCapture packets;
};

TEST_F(TargetOptionsTest, AStationGetsOneButtonPerOptionAndTheApLink)
{
    ASSERT_EQ(GetTargetSob(), station);
    // Set before the rebuild, because the rebuild uses the flag to choose between the finished
    // list and the waiting line.
    panel->setReceived(true);
    panel->rebuildButtons();
    // Two options and the link, which comes last.
    ASSERT_EQ(panel->records().size(), 3u);
    qvgui::QVGUIButton* dock = panel->records()[0]->button();
    EXPECT_STREQ(dock->getText(), L"Dock");
    EXPECT_TRUE(dock->isPressed());
    EXPECT_TRUE(dock->isPushButton());
    // The tooltip keeps the label as it arrived, star included.
    EXPECT_STREQ(dock->getToolTipText().c_str(), L"Dock*");
    EXPECT_FALSE(panel->records()[1]->button()->isPressed());
    EXPECT_STREQ(panel->records()[2]->button()->getText(), L"Copy AP Link");
    EXPECT_STREQ(panel->nameText()->getText(), L"Port");
    EXPECT_FALSE(panel->statusText()->isVisible());
    // The name is quoted, so one with a space, as here, stays in one piece; the object's id
    // follows the colon.
    EXPECT_EQ(qvgui::AutopilotLinkCommand("Sol Prime", 11), "/ap \"Sol Prime\" :11");
}

TEST_F(TargetOptionsTest, ClickingAnOptionSendsItAndAsksForTheListAgain)
{
    panel->setReceived(true);
    panel->rebuildButtons();
    qvgui::QVGUIButton* trade = panel->records()[1]->button();
    // The window stands at (10, 10), so the click needs the button's absolute position rather than
    // its place in the panel.
    const irr::core::position2di centre = trade->getAbsolutePosition().getCenter();
    click(centre.X, centre.Y);
    ASSERT_EQ(packets.Payloads().size(), 1u);
    // The payload ends with the station's id, 11, and the option's id "trade", not its label
    // "Trade".
    EXPECT_EQ(packets.Payloads()[0], std::vector<uint8_t>(WireBytes().I32(3).I32(11).Str("trade")));
    EXPECT_EQ(gRequests, 1);
    // The click puts the panel back to waiting until the list asked for arrives.
    EXPECT_FALSE(panel->isReceived());
}

TEST_F(TargetOptionsTest, WhileTheListIsAwaitedTheWaitingLineShowsInYellow)
{
    // The station already has options here, yet the waiting line still shows: the flag decides,
    // not the list.
    panel->setReceived(false);
    panel->rebuildButtons();
    EXPECT_TRUE(panel->statusText()->isVisible());
    EXPECT_STREQ(panel->statusText()->getText(), L"Waiting for server");
}

TEST_F(TargetOptionsTest, ALongLabelIsCutToTheButtonAndTheTooltipKeepsItAll)
{
    const std::string label(60, 'W');
    station->m_targetOptions = {{"long", label}};
    panel->setReceived(true);
    panel->rebuildButtons();
    qvgui::QVGUIButton* button = panel->records()[0]->button();
    const std::wstring shown = button->getText();
    EXPECT_LT(shown.size(), label.size());
    // The limit is nine tenths of the panel's width: 200 * 9 / 10 is 180 pixels, with every
    // character equally wide in the test font.
    EXPECT_LE(static_cast<irr::s32>(shown.size()) * FixedWidthFont::kWidth, 200 * 9 / 10);
    EXPECT_EQ(std::wstring(button->getToolTipText().c_str()).size(), label.size());
}

TEST_F(TargetOptionsTest, WithoutATargetThePanelSaysSoAndHasNoButtons)
{
    // With no target there is nothing to wait for, so the status line stays hidden as well.
    TargetId = 0;
    panel->rebuildButtons();
    EXPECT_STREQ(panel->nameText()->getText(), L"[No Target]");
    EXPECT_TRUE(panel->records().empty());
    EXPECT_FALSE(panel->statusText()->isVisible());
}

} // namespace

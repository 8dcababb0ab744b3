// The space panel over the 3D view: a right click in empty space sends the selected ships there (ids in
// ascending order, then the point), or the player's ship on autopilot; a Shift+Alt drag pans the camera
// once it is more than 10 pixels long, within its limit; the events stay unclaimed.
#include "hud/space_panel.h"

#include "gui/widget_fixtures.h"
#include "rendering/selection_world.h"

#include <Keycodes.h>

using namespace selection_test;

namespace
{

class SpacePanelTest : public SelectionWorld
{
protected:
    void SetUp() override
    {
        SelectionWorld::SetUp();
        panel = new qvgui::QVGUISpacePanel(&widgets.environment(), nullptr, irr::core::recti(0, 0, 1024, 768));
        GameCamera.panOffset = irr::core::position2di(0, 0);
    }
    void TearDown() override
    {
        Alt(false);
        panel->remove();
        panel->drop();
        widgets.environment().clear();
        GameCamera.panOffset = irr::core::position2di(0, 0);
        SelectionWorld::TearDown();
    }

    bool Mouse(irr::EMOUSE_INPUT_EVENT kind, irr::core::position2di at, bool shift = false)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = kind;
        event.MouseInput.X = at.X;
        event.MouseInput.Y = at.Y;
        event.MouseInput.Shift = shift;
        return panel->OnEvent(event);
    }
    static irr::core::position2di WorldUnder(irr::core::position2di at)
    {
        ScreenToWorldPlane(at.X, at.Y);
        return at;
    }
    static void Alt(bool down)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_KEY_INPUT_EVENT;
        event.KeyInput.Key = irr::KEY_MENU;
        event.KeyInput.PressedDown = down;
        qvgui::QVGUISpacePanel::NoteKeyEvent(event);
    }

    WidgetEnvironment widgets;
    qvgui::QVGUISpacePanel* panel = nullptr;
};

TEST_F(SpacePanelTest, ARightClickSendsTheSelectedShipsToThePoint)
{
    for (int32_t id : {7, 3, 12})
        AddSelectionRing(Unit(id, 1000 + id, 0));
    const irr::core::position2di at = ScreenOf(400, 300);
    const irr::core::position2di world = WorldUnder(at);
    EXPECT_NEAR(world.X, 400, 2);
    EXPECT_FALSE(Mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, at)) << "the panel never claims the click";
    EXPECT_EQ(Sent(94), (std::vector<std::vector<int32_t>>{{3, 7, 12, world.X, world.Y}}));

    // Queued while the order-queue key is held.
    heldActions = {16};
    GameClock += 1000;
    const irr::core::position2di left = ScreenOf(-200, 100);
    Mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, left);
    EXPECT_EQ(Sent(95), (std::vector<std::vector<int32_t>>{{3, 7, 12, WorldUnder(left).X, WorldUnder(left).Y}}));

    // A selection whose first ship is another's sends nothing.
    EraseAllSelectionRings();
    AddSelectionRing(Ship(2, 2000, 0));
    AddSelectionRing(Unit(9, 2100, 0));
    GameClock += 1000;
    Mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, at);
    EXPECT_EQ(Sent(94).size(), 1u);
    EXPECT_EQ(Sent(95).size(), 1u);
}

TEST_F(SpacePanelTest, AShiftAltDragPansPastTenPixelsWithinTheLimit)
{
    // No own unit in view: the drag box stays closed.
    mouse_selection::GetState().active = false;
    const irr::core::position2di press(100, 100);
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, press);
    Alt(true);
    Mouse(irr::EMIE_MOUSE_MOVED, press + irr::core::position2di(8, 0), true);
    EXPECT_EQ(GameCamera.panOffset, irr::core::position2di(0, 0)) << "8 pixels do not pan";
    EXPECT_EQ(panel->dragState(), 1);
    Mouse(irr::EMIE_MOUSE_MOVED, press + irr::core::position2di(11, 0), true);
    EXPECT_EQ(panel->dragState(), 2);
    EXPECT_EQ(GameCamera.panOffset, irr::core::position2di(11, 0));
    Mouse(irr::EMIE_MOUSE_MOVED, press + irr::core::position2di(900, 0), true);
    EXPECT_EQ(GameCamera.panOffset, irr::core::position2di(600, 0)) << "the pan stops at 600";
    // Without Shift the drag does not pan.
    Mouse(irr::EMIE_MOUSE_MOVED, press, false);
    EXPECT_EQ(GameCamera.panOffset, irr::core::position2di(600, 0));
    Mouse(irr::EMIE_LMOUSE_LEFT_UP, press);
    EXPECT_EQ(panel->dragState(), 0);
}

} // namespace

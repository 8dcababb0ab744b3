// The client's routing of mouse events over the space view that no window takes: a click there is the
// player's input in space for the tutorial's recent-activity hints; a move is not.
#include "app/selection_set_up.h"

#include "core/process_values.h"
#include "game/tutorial/tutorial.h"

#include <IEventReceiver.h>

#include <gtest/gtest.h>

TEST(SelectionSetUp, AClickInSpaceIsThePlayersInputThereAMoveIsNot)
{
    ClearTutorialForTests();
    const int64_t savedClock = GameClock;
    GameClock = 5000;
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.X = 10;
    event.MouseInput.Y = 10;
    event.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    RouteSpaceViewEvent(event);
    EXPECT_EQ(ActivityTime, 0);
    for (irr::EMOUSE_INPUT_EVENT click : {irr::EMIE_LMOUSE_PRESSED_DOWN, irr::EMIE_RMOUSE_PRESSED_DOWN})
    {
        ActivityTime = 0;
        event.MouseInput.Event = click;
        RouteSpaceViewEvent(event);
        EXPECT_EQ(ActivityTime, 5000) << click;
    }
    ClearTutorialForTests();
    GameClock = savedClock;
}

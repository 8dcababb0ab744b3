// The drag box over the null driver's game view: when it opens, which own units it selects on the screen
// and on the plane, its edges and minimum size, and the projection's failures.
#include "selection_world.h"

#include <ICameraSceneNode.h>

using namespace selection_test;

namespace
{

// Only the kind, the position and Shift are filled in. A test that depends on Control or on the
// button states has to set them itself.
irr::SEvent Mouse(irr::EMOUSE_INPUT_EVENT kind, irr::core::position2di at, bool shift = false)
{
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = at.X;
    event.MouseInput.Y = at.Y;
    event.MouseInput.Shift = shift;
    return event;
}

irr::SEvent Key(irr::EKEY_CODE key, bool down)
{
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = down;
    return event;
}

// Net count of cursor overrides. Raising kind 6 adds 1, raising another kind adds 100 and lowering
// takes 1 away, so 1 means one correct raise still in force and 100 gives a wrong kind away.
int cursorRaised = 0;

class DragSelectionTest : public SelectionWorld
{
protected:
    void SetUp() override
    {
        SelectionWorld::SetUp();
        // The counter is a global and would otherwise carry a failed test's balance into the next
        // one.
        cursorRaised = 0;
        selection::GetSelectionHooks().raiseCursorOverride = [](int32_t kind)
        { cursorRaised += kind == 6 ? 1 : 100; };
        selection::GetSelectionHooks().lowerCursorOverride = [] { --cursorRaised; };
    }
    // Looks the quad up by its id on each call and dereferences it unchecked, so the quad must
    // exist. The reference is to the live quad; copy it to keep old values.
    OverlayQuad& Quad() { return *OverlayQuadById(mouse_selection::GetState().quad); }
    // One id per ring, sorted so that tests don't depend on ring order. A unit with two rings
    // would show up as a repeated id.
    std::vector<int32_t> Selected() const
    {
        std::vector<int32_t> ids;
        for (const SelectionRing& ring : SelectionRings())
            ids.push_back(ring.objectId);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // A drag from one point to another with the button still held.
    bool Drag(irr::core::position2di from, irr::core::position2di to, bool shift = false)
    {
        EXPECT_FALSE(mouse_selection::HandleEvent(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, from)))
            << "the press goes on";
        // Only the move carries Shift, and its result is the one returned: true when the drag
        // consumed the event.
        return mouse_selection::HandleEvent(Mouse(irr::EMIE_MOUSE_MOVED, to, shift));
    }
};

} // namespace

TEST_F(DragSelectionTest, TheBoxOpensFromEightPixelsAndReleasingClosesIt)
{
    struct Case
    {
        int dx, dy;
        bool opens;
    };
    const irr::core::position2di start(300, 200);
    // The threshold is the straight-line distance: (5,5) is 7.07 pixels and stays shut, while
    // (-6,6) is 8.49 and opens although neither axis reaches 8.
    for (const Case& c : {Case{7, 0, false}, Case{0, -7, false}, Case{5, 5, false}, Case{8, 0, true},
                          Case{0, 8, true}, Case{-6, 6, true}})
    {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(Drag(start, start + irr::core::position2di(c.dx, c.dy)), c.opens);
        EXPECT_EQ(mouse_selection::BoxOpen(), c.opens);
        // The camera's capture is held during the drag whether or not the box has opened, so a
        // short drag must give it back too.
        EXPECT_EQ(GameCamera.captureReceiver, &mouse_selection::GetState().receiver);
        EXPECT_EQ(GameCamera.captureMode, 3);
        EXPECT_EQ((Quad().flags & EOQF_VISIBLE) != 0, c.opens);
        EXPECT_EQ(cursorRaised, c.opens ? 1 : 0);
        // The release is consumed only if a box was open; after a shorter move it goes on to the
        // other handlers as a plain click.
        EXPECT_EQ(mouse_selection::HandleEvent(Mouse(irr::EMIE_LMOUSE_LEFT_UP, start)), c.opens);
        EXPECT_FALSE(mouse_selection::BoxOpen());
        EXPECT_EQ(GameCamera.captureReceiver, nullptr);
        EXPECT_EQ(Quad().flags & EOQF_VISIBLE, 0);
        EXPECT_EQ(cursorRaised, 0);
    }
}

TEST_F(DragSelectionTest, ASecondCaptureOrNoOwnUnitInViewLeavesThePressAlone)
{
    // No own unit in view: the marker update clears the active flag.
    TargetRingsUpdate();
    EXPECT_FALSE(mouse_selection::GetState().active);
    EXPECT_FALSE(Drag({100, 100}, {200, 200}));
    EXPECT_FALSE(mouse_selection::GetState().held);
    EXPECT_EQ(GameCamera.captureReceiver, nullptr);

    // With a unit in view the selection is active again, so the refusal below can only come from
    // the foreign capture.
    Unit(600, 100, 0);
    TargetRingsUpdate();
    EXPECT_TRUE(mouse_selection::GetState().active);
    // Only its address matters: it stands for another receiver that already holds the camera's
    // capture.
    struct Busy : irr::IEventReceiver
    {
        bool OnEvent(const irr::SEvent&) override { return false; }
    } busy;
    GameCamera.captureReceiver = &busy;
    EXPECT_FALSE(Drag({100, 100}, {200, 200}));
    EXPECT_FALSE(mouse_selection::GetState().held);
    // The receiver is a local, so the global camera must not keep its address after the test.
    GameCamera.captureReceiver = nullptr;
}

TEST_F(DragSelectionTest, TheScreenBoxSelectsTheOwnUnitsInsideAndNeverThePlayersShip)
{
    Unit(601, 100, 100);
    Unit(602, -100, -100);
    Unit(603, 400, 0);
    Ship(604, 50, 50); // another player's
    // Made like 604 and also inside the box; the visibility flag is what gets this ship selected.
    Spaceship* friendBit = Ship(605, -50, 60);
    friendBit->m_visibilityFlags = Spaceship::kAlwaysVisible;
    EXPECT_TRUE(Drag(ScreenOf(-150, -150), ScreenOf(150, 150)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{601, 602, 605}));

    // Shrinking the box drops the rings left outside; releasing keeps the last selection.
    EXPECT_TRUE(mouse_selection::HandleEvent(Mouse(irr::EMIE_MOUSE_MOVED, ScreenOf(0, 0))));
    // The box now runs from (-150,-150) to (0,0): 602 at (-100,-100) stays, 605 has x inside but y
    // = 60 outside.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{602}));
    mouse_selection::HandleEvent(Mouse(irr::EMIE_LMOUSE_LEFT_UP, ScreenOf(0, 0)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{602}));
}

TEST_F(DragSelectionTest, OnThePlaneTheLeftAndTopEdgesCountAndTheRightAndBottomOnesDoNot)
{
    Unit(611, -100, 0);
    Unit(612, 100, 0);
    Unit(613, 0, -100);
    Unit(614, 0, 100);
    Unit(615, 99, 99);
    mouse_selection::SetMode(1);
    OverlayQuad& quad = Quad();
    // Without the grow flag no margin is added, so the edges lie exactly at the coordinates
    // written below.
    quad.flags = static_cast<uint16_t>(quad.flags & ~EOQF_GROW);
    quad.cornerRadius = 2.f;
    // The corners are given in reverse, larger one first, so the selection has to order them
    // before comparing.
    quad.x1 = 100;
    quad.y1 = 100;
    quad.x2 = -100;
    quad.y2 = -100;
    mouse_selection::DrawRect();
    // Inside means -100 <= x < 100, and the same for y: 611 and 613 lie on the counted edges, 612
    // and 614 on the others. 615 is 1 unit from both far edges, within the corner radius of 2, and
    // still counts.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{611, 613, 615}));
}

TEST_F(DragSelectionTest, ADragBackToItsStartSelectsTheMinimumSquareTowardLargerCoordinates)
{
    // On the plane in world units: the square of side 2r from the start, grown by r(1 - 1/sqrt 2).
    mouse_selection::SetMode(1);
    const irr::core::position2di start = ScreenOf(0, 0);
    const auto p = mouse_selection::ProjectToPlane(start.X, start.Y);
    ASSERT_TRUE(p);
    const double r = Quad().cornerRadius;
    const double margin = r * 0.29289323;
    // Offsets are taken from the projected start rather than from (0,0), because a whole pixel
    // need not project back to exactly that point.
    const auto place = [&](int32_t id, double dx, double dy)
    {
        Spaceship* unit = Unit(id, 0, 0);
        unit->m_x = p->first + dx;
        unit->m_y = p->second + dy;
    };
    // 621 lies just inside the far corner and 622 just inside the margin before the start; 623,
    // 624 and 625 each miss by 0.1 on the left, right and top.
    place(621, 2 * r - 0.5, 2 * r - 0.5);
    place(622, -margin + 0.1, -margin + 0.1);
    place(623, -margin - 0.1, 0);
    place(624, 2 * r + margin + 0.1, 0);
    place(625, 0, -margin - 0.1);
    // The 40-pixel move opens the box first. Returning to the start then leaves it open, since the
    // threshold only governs opening.
    EXPECT_TRUE(Drag(start, start + irr::core::position2di(40, 0)));
    EXPECT_TRUE(mouse_selection::HandleEvent(Mouse(irr::EMIE_MOUSE_MOVED, start)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{621, 622}));
}

TEST_F(DragSelectionTest, InModeTwoShiftChoosesThePlaneAndChangesItWhileDragging)
{
    Unit(631, 60, 60);
    EXPECT_TRUE(Drag(ScreenOf(0, 0), ScreenOf(100, 100), true));
    EXPECT_TRUE(mouse_selection::GetState().plane);
    EXPECT_EQ(Quad().flags & EOQF_SCREEN, 0);
    EXPECT_NEAR(Quad().x2, 100.f, 2.f) << "plane units";
    // Letting Shift go needs no mouse move: the rectangle is recomputed in screen pixels from the
    // last mouse position.
    EXPECT_TRUE(mouse_selection::HandleEvent(Key(irr::KEY_LSHIFT, false)));
    EXPECT_FALSE(mouse_selection::GetState().plane);
    EXPECT_NE(Quad().flags & EOQF_SCREEN, 0);
    EXPECT_EQ(Quad().x2, static_cast<float>(ScreenOf(100, 100).X)) << "screen pixels";
    EXPECT_FALSE(mouse_selection::HandleEvent(Key(irr::KEY_KEY_A, true)));

    // Modes 0 and 1 fix the flag; Shift does nothing there.
    mouse_selection::SetMode(0);
    // The drag from above is still held here, so the key is ignored because of the mode and not
    // for want of a drag.
    EXPECT_FALSE(mouse_selection::HandleEvent(Key(irr::KEY_SHIFT, true)));
    EXPECT_FALSE(mouse_selection::GetState().plane);
    mouse_selection::SetMode(1);
    EXPECT_TRUE(mouse_selection::GetState().plane);
}

TEST_F(DragSelectionTest, ARayParallelToThePlaneOrMeetingItBehindTheCameraKeepsThePreviousRectangle)
{
    Unit(641, 20, 20);
    mouse_selection::SetMode(1);
    EXPECT_TRUE(Drag(ScreenOf(0, 0), ScreenOf(50, 50)));
    // A copy, because Quad() refers to the live quad that UpdateRect may write.
    const OverlayQuad before = Quad();
    ASSERT_TRUE(mouse_selection::ProjectToPlane(ScreenOf(0, 0).X, ScreenOf(0, 0).Y));

    // A camera level with the plane, 100 under it, looking along +x: the centre ray runs parallel to the
    // plane, the rays above it meet the plane behind the camera.
    irr::scene::ICameraSceneNode* camera = GameCamera.activeCamera;
    camera->setPosition({0.f, 0.f, -100.f});
    camera->setUpVector({0.f, 0.f, 1.f});
    camera->setTarget({1000.f, 0.f, -100.f});
    // The absolute position has to be current before render() builds the matrices that the
    // projection uses.
    camera->updateAbsolutePosition();
    camera->render();
    const irr::core::dimension2du size = null.driver()->getScreenSize();
    const int32_t cx = static_cast<int32_t>(size.Width / 2), cy = static_cast<int32_t>(size.Height / 2);
    EXPECT_FALSE(mouse_selection::ProjectToPlane(cx, cy));
    // Only one of the two may succeed; the check leaves open which side of the horizon it is.
    EXPECT_FALSE(mouse_selection::ProjectToPlane(cx, cy + 100) &&
                 mouse_selection::ProjectToPlane(cx, cy - 100))
        << "one side of the horizon meets the plane behind the camera";
    mouse_selection::UpdateRect(cx, cy);
    EXPECT_EQ(Quad().x1, before.x1);
    EXPECT_EQ(Quad().y1, before.y1);
    EXPECT_EQ(Quad().x2, before.x2);
    EXPECT_EQ(Quad().y2, before.y2);
}

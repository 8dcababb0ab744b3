// Picking under the cursor through the game camera's real ray: the pick radius, the click's list of
// overlapping objects and its cycling, the double click, the player's own ship, the hover beside the
// target; and the click on an object with its rings and the orders to the selected units.
#include "selection_world.h"

using namespace selection_test;

namespace
{

class PickingTest : public SelectionWorld
{
protected:
    SpaceObject* Click(const irr::core::position2di& at, int64_t after = 400)
    {
        GameClock += after;
        return PickObjectAt(at.X, at.Y, kPickClick);
    }
    std::vector<int32_t> Ringed() const
    {
        std::vector<int32_t> ids;
        for (const SelectionRing& ring : SelectionRings())
            ids.push_back(ring.objectId);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

TEST_F(PickingTest, ThePickRadiusIsHalfTheSizeOrDiagonalPlusFifty)
{
    struct Case
    {
        int16_t a, b;
        int32_t radius;
    };
    for (const Case& c :
         {Case{30, 40, 75}, Case{30, 30, 65}, Case{0, 0, 50}, Case{41, 41, 70}, Case{10, 11, 57}})
    {
        Spaceship object;
        object.m_size = c.a;
        object.m_size2 = c.b;
        EXPECT_EQ(PickRadius(object), c.radius) << c.a << "/" << c.b;
    }
    // Under the ray: within the radius of the object's point, measured in 3D.
    Spaceship* near = Ship(600, 150, 0, 30);
    near->m_size2 = 40;
    const irr::core::position2di at = ScreenOf(150, 0);
    EXPECT_LT(DistanceToPickRay(*near, at.X, at.Y), 1.f);
    near->m_y = 74;
    EXPECT_TRUE(IsUnderPickRay(near, at.X, at.Y));
    near->m_y = 76;
    EXPECT_FALSE(IsUnderPickRay(near, at.X, at.Y));
    EXPECT_FALSE(IsUnderPickRay(nullptr, at.X, at.Y));
}

TEST_F(PickingTest, ASingleObjectClickedBecomesTheReportedTarget)
{
    Spaceship* other = Ship(600, 150, 0);
    EXPECT_EQ(Click(ScreenOf(*other)), other);
    EXPECT_EQ(TargetId, 600);
    EXPECT_EQ(Reported(), std::vector<int32_t>{600});
    EXPECT_EQ(Click(ScreenOf(150, 400)), nullptr) << "nothing there";
}

TEST_F(PickingTest, LaterClicksAtTheSamePlaceStepThroughTheOverlappingObjectsAndWrap)
{
    Ship(601, 170, 0);
    Ship(602, 150, 0);
    Ship(603, 160, 0);
    const irr::core::position2di at = ScreenOf(150, 0);
    std::vector<int32_t> picked;
    for (int click = 0; click < 4; ++click)
        picked.push_back(Click(at)->m_id);
    EXPECT_EQ(picked, (std::vector<int32_t>{602, 603, 601, 602})) << "nearest the ray first";
    EXPECT_EQ(Reported(), picked);

    // Two clicks within 250 ms keep the object and hand it to the click handling.
    EXPECT_EQ(Click(at, 200)->m_id, 602);
    EXPECT_EQ(GetPickList().index, 0u);
    // After 2000 ms the list starts again from the nearest.
    Click(at);
    EXPECT_EQ(Click(at, 2100)->m_id, 602);
    // So does a click more than 30 units away: nearest that point first, then the next nearest.
    EXPECT_EQ(Click(at)->m_id, 603);
    const irr::core::position2di away = ScreenOf(210, 0);
    EXPECT_EQ(Click(away)->m_id, 601);
    EXPECT_EQ(Click(away)->m_id, 603);
}

TEST_F(PickingTest, ThePlayersOwnShipUnderTheCursorIsSkipped)
{
    Spaceship* other = Ship(600, 10, 0);
    const irr::core::position2di at = ScreenOf(0, 0);
    EXPECT_EQ(Click(at), other);
    EXPECT_EQ(Click(at), other) << "the ship joins the list but is passed over";
    EXPECT_EQ(Reported(), (std::vector<int32_t>{600, 600}));
}

TEST_F(PickingTest, HoveringTheTargetShowsTheNextListedObject)
{
    Spaceship* a = Ship(600, 150, 0);
    Spaceship* b = Ship(601, 165, 0);
    const irr::core::position2di at = ScreenOf(150, 0);
    // Without a list every mode answers the nearest; only a click keeps one.
    EXPECT_EQ(PickObjectAt(ScreenOf(165, 0).X, ScreenOf(165, 0).Y, 0), b);
    EXPECT_EQ(PickObjectAt(at.X, at.Y, kPickHover), a);
    EXPECT_EQ(Click(at), a);
    ASSERT_EQ(TargetId, 600);
    EXPECT_EQ(PickObjectAt(at.X, at.Y, kPickHover), b);
    EXPECT_EQ(TargetId, 600) << "a hover selects nothing";
    EXPECT_EQ(Reported(), std::vector<int32_t>{600});
}

TEST_F(PickingTest, AClickOnAnOwnUnitSelectsItAlonePreviousModifierTogglesRepeatedClicksAddMatchingUnits)
{
    Spaceship* first = Unit(600, 300, 0);
    Spaceship* second = Unit(601, 600, 0);
    Spaceship* third = Unit(602, -300, 0);
    third->m_shipTypeName = "Hauler";
    Spaceship* stranger = Ship(603, 0, 300);

    OnSpaceObjectClicked(first);
    EXPECT_EQ(Ringed(), std::vector<int32_t>{600});
    GameClock += 400;
    OnSpaceObjectClicked(second);
    EXPECT_EQ(Ringed(), std::vector<int32_t>{601}) << "a plain click replaces the selection";
    heldActions = {16};
    GameClock += 400;
    OnSpaceObjectClicked(first);
    EXPECT_EQ(Ringed(), (std::vector<int32_t>{600, 601}));
    GameClock += 400;
    OnSpaceObjectClicked(first);
    EXPECT_EQ(Ringed(), std::vector<int32_t>{601});
    heldActions.clear();

    // A second click within 300 ms: the units of the same kind and type join.
    GameClock += 400;
    OnSpaceObjectClicked(first);
    GameClock += 300;
    OnSpaceObjectClicked(first);
    EXPECT_EQ(Ringed(), (std::vector<int32_t>{600, 601}));
    GameClock += 400;
    OnSpaceObjectClicked(stranger);
    EXPECT_EQ(TargetId, 603);
    EXPECT_EQ(Ringed(), (std::vector<int32_t>{600, 601})) << "another's ship leaves the selection alone";
    OnSpaceObjectClicked(nullptr);
    EXPECT_EQ(TargetId, 603);
}

TEST_F(PickingTest, SelectedUnitsTakeTheOrderOnAnObjectQueuedWhileThePreviousModifierIsHeld)
{
    Spaceship* target = Ship(700, 900, 0);
    EXPECT_FALSE(RtsOrderOnObject(target)) << "nothing selected";
    AddSelectionRing(Unit(602, 300, 0));
    AddSelectionRing(Unit(601, 600, 0));
    EXPECT_TRUE(RtsOrderOnObject(target));
    heldActions = {16};
    GoToSpaceObject(target);
    EXPECT_EQ(Sent(249), (std::vector<std::vector<int32_t>>{{601, 602, 700}}));
    EXPECT_EQ(Sent(250), (std::vector<std::vector<int32_t>>{{601, 602, 700}}));
}

// The target markers and selection rings on the null driver: how markers turn, the inside, outside and
// ghost markers of the per-frame update, the hide action, the ring looks by order type and the hide count.
#include "selection_world.h"

#include "model/objects/space_base.h"
#include "rendering/flat_plane_node.h"

#include <cmath>
#include <numbers>

using namespace selection_test;

namespace
{

// Fixture over SelectionWorld, which supplies the ships, the mouse, the held actions and the
// scene. Tests either drive one marker directly through Update, or go through the per-frame
// functions: TargetRingsUpdate decides which inside, outside and ghost markers exist, and
// UpdateTargetMarkers turns, hides and releases the live ones.
class TargetMarkersTest : public SelectionWorld
{
protected:
    // A marker on the object, turned toward a fixed point, with its angle and clock as a test sets them.
    TargetMarker* TurningMarker(SpaceObject& object, float angleOffset, float current)
    {
        TargetMarker* marker = AcquireTargetMarker();
        // The point lies 100 further along x at the object's own height, so its direction is 0 and
        // the angle to reach is simply angleOffset - 90.
        marker->Setup(
            0xFFFFFFFF, TargetMarker::kTowardPoint,
            OrderTarget{static_cast<int32_t>(object.m_x) + 100, static_cast<int32_t>(object.m_y), 0}, &object,
            "targetInside.png", 26.f, angleOffset);
        // Both fields are written after Setup so that the test's values stand. With lastTurnTime
        // at the present clock, the first step of 10 ms measures exactly 10 ms and not the time
        // since some earlier turn.
        marker->currentAngle = current;
        marker->lastTurnTime = GameClock;
        return marker;
    }
    static bool Attached(const TargetMarker* marker)
    {
        // Being on screen means that the node hangs in the scene. A hidden marker keeps its node
        // and its holder but has no parent, so a null check alone would not tell the two states
        // apart.
        return marker != nullptr && marker->node != nullptr && marker->node->getParent() != nullptr;
    }
};

} // namespace

TEST_F(TargetMarkersTest, AMarkerTurnsAtHalfADegreePerMillisecondTheShortWayThroughZero)
{
    struct Case
    {
        float offset; // the target angle is offset - 90
        float current;
        // The expected angle after each further 10 ms, that is, in steps of 5 degrees. The list
        // may stop before the target is reached.
        std::vector<float> after10ms;
    };
    Spaceship* other = Ship(600, 300, 0);
    // First case: 80 - 90 = -10, which is 350. From 10 the short way is 20 degrees down through 0,
    // so 5, 0, 355, 350, and then it rests. The second case crosses upward to 10 and shows 360
    // itself before wrapping to 5. The last two cross no zero: 100 climbs toward 180 and 90 falls
    // toward 0.
    for (const Case& c :
         {Case{80.f, 10.f, {5.f, 0.f, 355.f, 350.f, 350.f}}, Case{100.f, 350.f, {355.f, 360.f, 5.f, 10.f}},
          Case{270.f, 100.f, {105.f, 110.f}}, Case{90.f, 90.f, {85.f, 80.f}}})
    {
        SCOPED_TRACE(testing::Message() << c.current << " toward " << c.offset - 90.f);
        TargetMarker* marker = TurningMarker(*other, c.offset, c.current);
        for (float expected : c.after10ms)
        {
            GameClock += 10;
            EXPECT_FALSE(marker->Update());
            // The node's Z rotation must follow currentAngle at each step, while X keeps the 90
            // degrees that lay the marker flat.
            EXPECT_NEAR(marker->currentAngle, expected, 1e-3f);
            EXPECT_NEAR(marker->node->getRotation().Z, expected, 1e-3f);
            EXPECT_FLOAT_EQ(marker->node->getRotation().X, 90.f);
        }
        // Releasing the marker here keeps the cases apart, since they all bind to the same ship.
        marker->Release();
    }
}

TEST_F(TargetMarkersTest, ModesTurnByHeadingTowardAnObjectOrAPointOrNotAtAll)
{
    Spaceship* other = Ship(600, 300, 0);
    // A quarter turn of heading counts as -90 for the marker; less the fixed 90 this is -180,
    // which is stored as 180.
    other->m_heading = std::numbers::pi / 2;
    TargetMarker* heading = AcquireTargetMarker();
    heading->Setup(0xFFFFFFFF, TargetMarker::kHeading, std::nullopt, other, "targetInside.png", 26.f, 0.f);
    TargetMarker* towardShip = AcquireTargetMarker();
    // The third member of OrderTarget is the object's id. The own ship lies to the left of x =
    // 300, in direction 180, and 180 - 90 = 90.
    towardShip->Setup(0xFFFFFFFF, TargetMarker::kTowardObject, OrderTarget{0, 0, kOwnShip}, other,
                      "targetOutside.png", 26.f, 0.f);
    TargetMarker* towardPoint = AcquireTargetMarker();
    // The point (300, 500) is straight along y from the object at (300, 0): direction 90, less 90,
    // gives 0.
    towardPoint->Setup(0xFFFFFFFF, TargetMarker::kTowardPoint, OrderTarget{300, 500, 0}, other, "x.png", 26.f,
                       0.f);
    TargetMarker* fixed = AcquireTargetMarker();
    // This mode puts the offset of 30 directly on the node and leaves currentAngle at -1, the
    // value of a marker that has not turned.
    fixed->Setup(0xFFFFFFFF, TargetMarker::kFixed, std::nullopt, other, "x.png", 26.f, 30.f);
    // A single update brings these markers all the way to their angles; the gradual turn of the
    // previous test does not show here.
    UpdateTargetMarkers();
    EXPECT_FLOAT_EQ(heading->currentAngle, 180.f) << "-90 - 90";
    EXPECT_FLOAT_EQ(towardShip->currentAngle, 90.f) << "the ship lies at 180";
    EXPECT_EQ(towardShip->originId, kOwnShip);
    EXPECT_FLOAT_EQ(towardPoint->currentAngle, 0.f) << "the point lies at 90";
    EXPECT_FLOAT_EQ(fixed->currentAngle, -1.f) << "never turned";
    EXPECT_FLOAT_EQ(fixed->node->getRotation().Z, 30.f) << "set once at its set-up";
    EXPECT_EQ(fixed->texturePath, "Textures/Misc/x.png");
    // Size: the object's size / 32 times the factor, on every axis.
    EXPECT_FLOAT_EQ(fixed->node->getScale().X, 30.f * 0.03125f * 26.f);

    // An object that leaves the targetable objects releases its markers at the next update.
    RemoveSob(600, true);
    UpdateTargetMarkers();
    EXPECT_TRUE(LiveTargetMarkers().empty());
}

TEST_F(TargetMarkersTest, ATargetShowsInsideAndOutsideMarkersUnlessItsKindNeverShowsInside)
{
    Spaceship* enemy = Ship(600, 100, 0);
    enemy->m_relation = 1;
    // The enemy needs a graph because the test asks whether its markers hang in the scene. The
    // station further down has none, and there only the marker's fields are checked.
    WithGraph(*enemy);
    SelectTarget(enemy, true);
    // Selecting does not build the markers; this per-frame call does, so each selection below is
    // followed by one before new markers are expected.
    TargetRingsUpdate();
    ASSERT_NE(insideMarker, nullptr);
    ASSERT_NE(outsideMarker, nullptr);
    EXPECT_EQ(insideMarker->texturePath, "Textures/Misc/targetInside.png");
    EXPECT_EQ(insideMarker->mode, TargetMarker::kHeading);
    // The colour follows the relation: 1 gives this red, and 3, on the station below, gives the
    // blue.
    EXPECT_EQ(insideMarker->colour, 0xFFFF3F51u);
    EXPECT_EQ(outsideMarker->texturePath, "Textures/Misc/targetOutside.png");
    EXPECT_EQ(outsideMarker->mode, TargetMarker::kTowardObject);
    EXPECT_EQ(outsideMarker->originId, kOwnShip);
    EXPECT_TRUE(Attached(insideMarker));
    EXPECT_TRUE(Attached(outsideMarker));

    // A new target releases both; the next frame builds them for it. A station never shows the inside one.
    SpaceBase* station = Add<SpaceBase>(700, -100, 0);
    station->m_relation = 3;
    SelectTarget(station, true);
    EXPECT_EQ(insideMarker, nullptr) << "released by the selection";
    TargetRingsUpdate();
    EXPECT_EQ(insideMarker, nullptr);
    ASSERT_NE(outsideMarker, nullptr);
    EXPECT_EQ(outsideMarker->objectId, 700);
    EXPECT_EQ(outsideMarker->colour, 0xFF009AD5u);

    // With no target the next update leaves no outside marker behind.
    SelectTarget(nullptr, true);
    TargetRingsUpdate();
    EXPECT_EQ(outsideMarker, nullptr);
}

TEST_F(TargetMarkersTest, TheGhostMarkerShowsTheHoveredObjectButNotTheTargetOrThePlayersShip)
{
    Spaceship* other = Ship(600, 150, 0);
    Spaceship* unit = Unit(601, -150, 0);
    // The pointer is put on the object's place on the screen, so the hover is found from the mouse
    // as in play.
    mouse = ScreenOf(*other);
    TargetRingsUpdate();
    ASSERT_NE(ghostMarker, nullptr);
    EXPECT_EQ(ghostMarker->objectId, 600);
    EXPECT_EQ(ghostMarker->texturePath, "Textures/Misc/targetGhost.png");
    EXPECT_FLOAT_EQ(ghostMarker->size, 26.2f);
    const TargetMarker* first = ghostMarker;
    TargetRingsUpdate();
    // Comparing the pointers shows that the marker is reused. A marker rebuilt each frame would
    // have the same fields and pass the checks above.
    EXPECT_EQ(ghostMarker, first) << "kept while bound to the hovered object";

    // A ringed object gets the smaller ghost, 23.7 in place of 26.2, so that it fits within the
    // ring of size 29.
    AddSelectionRing(unit);
    mouse = ScreenOf(*unit);
    TargetRingsUpdate();
    ASSERT_NE(ghostMarker, nullptr);
    EXPECT_EQ(ghostMarker->objectId, 601);
    EXPECT_FLOAT_EQ(ghostMarker->size, 23.7f) << "inside the unit's ring";

    // Hovering the object that is already the target removes the ghost, as does hovering the
    // player's own ship next.
    SelectTarget(other, true);
    mouse = ScreenOf(*other);
    TargetRingsUpdate();
    EXPECT_EQ(ghostMarker, nullptr);
    mouse = ScreenOf(*ship);
    TargetRingsUpdate();
    EXPECT_EQ(ghostMarker, nullptr);
    // The mouse still rests on the player's ship, which alone gives no ghost. The marker for 601
    // can therefore come only from the override.
    hoverOverrideId = 601;
    TargetRingsUpdate();
    ASSERT_NE(ghostMarker, nullptr) << "the small target frames' hover wins";
    EXPECT_EQ(ghostMarker->objectId, 601);
    hoverOverrideId = 0;
}

TEST_F(TargetMarkersTest, HoldingTheHideActionHidesShownMarkersUntilTheyAreShownAgain)
{
    Spaceship* other = Ship(600, 150, 0);
    WithGraph(*other);
    SelectTarget(other, true);
    TargetRingsUpdate();
    ASSERT_TRUE(Attached(outsideMarker));
    // Action 54 is the one that hides markers while held. The update takes their nodes out of the
    // scene and clears shown, but the marker objects stay with their holders.
    heldActions = {54};
    UpdateTargetMarkers();
    EXPECT_FALSE(Attached(outsideMarker));
    EXPECT_FALSE(Attached(insideMarker));
    EXPECT_FALSE(outsideMarker->shown);
    heldActions.clear();
    UpdateTargetMarkers();
    EXPECT_FALSE(Attached(outsideMarker)) << "released keys show nothing by themselves";
    // Only this explicit call puts the node back; the update after the key is let go does not.
    SetTargetMarkerVisible(outsideMarker, true);
    EXPECT_TRUE(Attached(outsideMarker));
}

TEST_F(TargetMarkersTest, TheRingTakesTheLookOfItsOrderAndTypesOutsideTheTableThePlainRing)
{
    struct Case
    {
        int32_t type;
        const char* icon; // null: no icon
        // The modes are given as plain numbers. With 3 the icon takes the target's id as its
        // origin, and with 4 it takes the target's point; the checks at the end of the loop rely
        // on this.
        int32_t iconMode;
        const char* ring;
        int32_t ringMode;
    };
    Spaceship* unit = Unit(600, 100, 0);
    Ship(601, 300, 300);
    // The target carries both a point and an id, so each order type must pick the part that its
    // mode needs. Ship 601 exists so that the id stands for a real object.
    const OrderTarget target{500, -200, 601};
    // Types 1, 11 and -3 share the plain ring without an icon: the first is in the table, the
    // other two lie on either side of it and fall back to the same look.
    for (const Case& c : std::vector<Case>{{1, nullptr, 0, "rtsSelection.png", 1},
                                           {2, "rtsAttack.png", 3, "rtsSelectionFeedback.png", 3},
                                           {3, "rtsHeal.png", 3, "rtsSelectionFeedback.png", 3},
                                           {4, "rtsMove.png", 4, "rtsSelectionFeedback.png", 4},
                                           {5, "rtsDock.png", 3, "rtsSelectionFeedback.png", 3},
                                           {6, "rtsWarp.png", 3, "rtsSelectionFeedback.png", 3},
                                           {7, "rtsGuard.png", 4, "rtsSelectionFeedback.png", 4},
                                           {8, "rtsGuardStill.png", 2, "rtsSelectionStill.png", 2},
                                           {9, "rtsGuard.png", 3, "rtsSelectionFeedback.png", 3},
                                           {10, "rtsScoop.png", 4, "rtsSelectionFeedback.png", 4},
                                           {11, nullptr, 0, "rtsSelection.png", 1},
                                           {-3, nullptr, 0, "rtsSelection.png", 1}})
    {
        SCOPED_TRACE(c.type);
        SelectionRing* ring = AddSelectionRing(unit);
        ASSERT_NE(ring, nullptr);
        // Loading the attack look first gives the ring an icon and a feedback texture. The types
        // without an icon must then remove it, which a fresh ring would not prove.
        LoadRtsRingTextures(ring, 2, target, unit);
        LoadRtsRingTextures(ring, c.type, target, unit);
        ASSERT_NE(ring->ring, nullptr);
        EXPECT_EQ(ring->ring->texturePath, std::string("Textures/Misc/RtsRings/") + c.ring);
        EXPECT_EQ(ring->ring->mode, c.ringMode);
        EXPECT_EQ(ring->ring->colour, 0xFFC0F8FDu);
        EXPECT_FLOAT_EQ(ring->ring->size, 29.f);
        if (c.icon == nullptr)
            EXPECT_EQ(ring->icon, nullptr);
        else
        {
            ASSERT_NE(ring->icon, nullptr);
            EXPECT_EQ(ring->icon->texturePath, std::string("Textures/Misc/RtsRings/") + c.icon);
            EXPECT_EQ(ring->icon->mode, c.iconMode);
            // Outside mode 3 the origin id must be 0, and outside mode 4 the fixed point must be
            // 0, so nothing of the target leaks into a mode that does not use it.
            EXPECT_EQ(ring->icon->originId, c.iconMode == 3 ? 601 : 0);
            EXPECT_EQ(ring->icon->fixedX, c.iconMode == 4 ? 500 : 0);
        }
        // Type 0 changes nothing.
        const std::string before = ring->ring->texturePath;
        LoadRtsRingTextures(ring, 0, std::nullopt, unit);
        EXPECT_EQ(ring->ring->texturePath, before);
        EraseSelectionRing(ring);
        // Erasing the ring must release its ring and icon markers too; otherwise they would pile
        // up over the cases.
        EXPECT_TRUE(LiveTargetMarkers().empty());
    }
}

TEST_F(TargetMarkersTest, AHiddenObjectsRingKeepsItsLookUntilEveryHideIsUndone)
{
    Spaceship* unit = Unit(600, 100, 0);
    WithGraph(*unit);
    SelectionRing* ring = AddSelectionRing(unit);
    ASSERT_TRUE(Attached(ring->ring));
    // SetHiddenState reaches the rings only through this callback, so it must be in place before
    // the first hide.
    GetSobServices().hiddenStateChanged = &TargetMarkersFollowHiddenState;
    unit->SetHiddenState(1);
    // Each call with a state other than 0 adds one hide, whatever its value: after 1 and 2 the
    // count is 2, not 3.
    unit->SetHiddenState(2);
    EXPECT_EQ(ring->hideCount, 2);
    EXPECT_FALSE(Attached(ring->ring));
    LoadRtsRingTextures(ring, 2, std::nullopt, unit);
    EXPECT_EQ(ring->icon, nullptr) << "the look stays while hidden";
    // Each 0 takes back a single hide. After the first the count is 1 and the ring stays out of
    // the scene.
    unit->SetHiddenState(0);
    EXPECT_EQ(ring->hideCount, 1);
    EXPECT_FALSE(Attached(ring->ring));
    unit->SetHiddenState(0);
    // The third 0 has no hide left to undo. A count of -1 would swallow the next hide, so it must
    // stop at 0.
    unit->SetHiddenState(0);
    EXPECT_EQ(ring->hideCount, 0) << "never below 0";
    EXPECT_TRUE(Attached(ring->ring));
    // The services are shared beyond this test, so the callback is taken out again.
    GetSobServices().hiddenStateChanged = nullptr;
}

TEST_F(TargetMarkersTest, ThePlayersShipNeverKeepsARingAndDockedShipsGetNone)
{
    Spaceship* unit = Unit(600, 100, 0);
    // Toggling refuses the player's ship outright, while on another unit it adds the ring at the
    // first call and removes it at the second.
    ToggleSelectionRing(ship);
    EXPECT_EQ(FindTargetMarker(kOwnShip), nullptr);
    ToggleSelectionRing(unit);
    ASSERT_NE(FindTargetMarker(600), nullptr);
    ToggleSelectionRing(unit);
    EXPECT_EQ(FindTargetMarker(600), nullptr);
    // Adding directly does not refuse the ship. The ring exists until the next update, which
    // removes it.
    AddSelectionRing(ship);
    ASSERT_NE(FindTargetMarker(kOwnShip), nullptr);
    UpdateTargetMarkers();
    EXPECT_EQ(FindTargetMarker(kOwnShip), nullptr);
}

TEST_F(TargetMarkersTest, AReleasedMarkerIsForgottenByEveryHolderBoundOrNot)
{
    SelectionRing* ring = AddSelectionRing(Unit(600, 100, 0));
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(ring->ring, nullptr);
    // Releasing the inner marker leaves the selection ring itself in place; only its pointer to
    // the marker becomes null.
    ring->ring->Release();
    EXPECT_EQ(FindTargetMarker(600)->ring, nullptr);

    // A marker the per-frame update has not bound to an object yet.
    TargetMarker* unbound = AcquireTargetMarker();
    // The same marker is put in two holders before it has an object id. Clearing them must
    // therefore go by the pointer, as a search by object would miss it.
    insideMarker = unbound;
    ghostMarker = unbound;
    unbound->Release();
    EXPECT_EQ(insideMarker, nullptr);
    EXPECT_EQ(ghostMarker, nullptr);
    UpdateTargetMarkers();
}

TEST(FlatPlaneNode, KeepsItsOwnTurnAndScaleUnderATurnedParentAndBoxesItsSquare)
{
    NullDevice null;
    irr::scene::ISceneManager* scene = null.scene();
    irr::scene::ISceneNode* parent = scene->addEmptySceneNode(scene->getRootSceneNode());
    parent->setPosition({10.f, 20.f, 30.f});
    parent->setRotation({0.f, 0.f, 90.f});
    parent->setScale({2.f, 2.f, 2.f});
    auto* plane = new irr::scene::CFlatPlaneSceneNode(scene, 1.f);
    parent->addChild(plane);
    // addChild takes its own reference, so the one from new is given up here and the parent keeps
    // the node alive.
    plane->drop();
    plane->setPosition({1.f, 0.f, 0.f});
    // The parent goes first, because the child's absolute place is worked out from the parent's.
    parent->updateAbsolutePosition();
    plane->updateAbsolutePosition();
    const irr::core::vector3df at = plane->getAbsolutePosition();
    // Only the parent's position is added: 10 + 1 = 11. An ordinary child would have its offset
    // doubled and turned 90 degrees, and would land at (10, 22, 30).
    EXPECT_FLOAT_EQ(at.X, 11.f) << "the parent's turn and scale do not move it";
    EXPECT_FLOAT_EQ(at.Y, 20.f);
    EXPECT_EQ(plane->getAbsoluteTransformation().getScale(), irr::core::vector3df(1.f, 1.f, 1.f));
    EXPECT_EQ(plane->getBoundingBox(), irr::core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
    EXPECT_EQ(static_cast<uint32_t>(plane->getType()), 0x746F7270u);
    EXPECT_EQ(plane->getMaterialCount(), 1u);
    EXPECT_FALSE(plane->isDrawable());
}

TEST_F(TargetMarkersTest, OwnUnitsShareTheShipsRealOwnerOrAnswerToThePlayer)
{
    struct Case
    {
        int32_t shipOwner, objectOwner;
        bool friendBit, own;
    };
    Spaceship* other = Ship(600, 100, 0);
    // Equal owners count only when they name a real owner, so -1 with -1 and 0 with 0 are not own
    // units. In the last case the owners differ and the flag alone decides.
    for (const Case& c : {Case{77, 77, false, true}, Case{77, 5, false, false}, Case{-1, -1, false, false},
                          Case{0, 0, false, false}, Case{77, 5, true, true}})
    {
        ship->m_ownerId = c.shipOwner;
        other->m_ownerId = c.objectOwner;
        other->m_visibilityFlags = c.friendBit ? Spaceship::kAlwaysVisible : 0;
        EXPECT_EQ(IsOwnUnit(*other, ship), c.own)
            << c.shipOwner << " " << c.objectOwner << " " << c.friendBit;
    }
}

TEST_F(TargetMarkersTest, AResetRemovesEveryRingAndPutsTheSafetyLockBackOn)
{
    AddSelectionRing(Unit(600, 100, 0));
    AddSelectionRing(Unit(601, 200, 0));
    // The lock is opened first, so the 1 expected below must come from the reset.
    WeaponSafetyLock = 0;
    ResetGameStatus();
    EXPECT_TRUE(SelectionRings().empty());
    EXPECT_TRUE(LiveTargetMarkers().empty());
    EXPECT_EQ(WeaponSafetyLock, 1);
}

// The jump effects' timing, choice and ring, the interference overlay's alpha and reference object, the
// warp trail's slots, end point, strip and emission accumulator, and the weapon-safety halo's fade, growth,
// turn and colours.
#include "core/fast_random.h"
#include "core/process_values.h"
#include "effects/effect_node_hooks.h"
#include "effects/hyperspace_effects.h"
#include "effects/interference_effect.h"
#include "effects/point_sprite_node.h"
#include "effects/warp_trail_node.h"
#include "game/game_status.h"
#include "model/objects/interference.h"
#include "model/objects/effect.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "rendering/materials/screen_effect_callbacks.h"
#include "rendering/post_processor.h"
#include "support/null_device.h"
#include "visage/kinds/effect_kinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using irr::core::vector3df;

// Checks the jump effects, the interference overlay, the warp trail and the weapon-safety halo on
// a null device, without a running game loop. Jump effects measure time from the global game
// clock, so their tests move it and render the node directly, while the warp trail and the halo
// are advanced by seconds passed in. Nodes made by a start function are fetched back from the
// scene root by type, which needs exactly one of that type there. Warp trails write their
// particles into shared point sprite slots, so those must exist before a trail advances and be
// emptied between counts.
template <class Node> Node* OnlyChild(irr::scene::ISceneManager* scene)
{
    Node* found = nullptr;
    // Only direct children of the root are searched. The result is null when none matches, so
    // callers check it before use.
    for (irr::scene::ISceneNode* child : scene->getRootSceneNode()->getChildren())
        if (auto* node = dynamic_cast<Node*>(child))
        {
            // This cannot be an ASSERT, since those return without a value and so need a void
            // function.
            EXPECT_EQ(found, nullptr) << "more than one";
            found = node;
        }
    return found;
}

// Steps the game clock and draws the node once.
void DrawAfter(irr::scene::ISceneNode* node, int64_t ms)
{
    // The clock has to move before the draw, because the node works out its elapsed time while
    // rendering.
    GameClock += ms;
    node->render();
}

// Puts the game clock back after the test.
class OnTheClock : public testing::Test
{
protected:
    // Saving in the constructor comes before any derived SetUp changes the clock, and fixtures can
    // override SetUp and TearDown without calling a base version.
    OnTheClock() : saved_(GameClock) {}
    ~OnTheClock() override { GameClock = saved_; }

private:
    int64_t saved_;
};

class Hyperspace : public OnTheClock
{
protected:
    // A start far from 0 shows that nodes count from their creation: measured from 0, a jump would
    // be 50 s old and over at once.
    void SetUp() override { GameClock = 50000; }
    NullDevice device;
};

TEST_F(Hyperspace, JumpInWarpsFromFullToNothingOverPointEightSecondsThenLeaves)
{
    // The factor falls in a straight line, 1 - 0.4 / 0.8 = 0.5 at the middle, and is held at 0
    // past the end.
    for (auto [elapsed, factor] : {std::pair{0.0f, 1.0f}, {0.4f, 0.5f}, {0.8f, 0.0f}, {1.2f, 0.0f}})
        EXPECT_FLOAT_EQ(effects::JumpInWarpFactor(elapsed), factor) << elapsed;

    effects::StartHyperspaceIn(device.scene());
    auto* node = OnlyChild<effects::CHyperSpaceEffect>(device.scene());
    ASSERT_NE(node, nullptr);
    DrawAfter(node, 400);
    EXPECT_FLOAT_EQ(node->Elapsed(), 0.4f);
    EXPECT_FLOAT_EQ(materials::ScreenWarpFactor, 0.5f);
    DrawAfter(node, 400);
    EXPECT_FALSE(node->Finished()) << "0.8 s is not yet past the end";
    DrawAfter(node, 10);
    EXPECT_TRUE(node->Finished());
    EXPECT_FLOAT_EQ(materials::ScreenWarpFactor, 0.0f);
    // Irrlicht removes queued nodes when this list is cleared, which drawAll normally does.
    // Rendering a node directly skips that, so the test clears it itself.
    device.scene()->clearDeletionList();
    EXPECT_TRUE(device.scene()->getRootSceneNode()->getChildren().empty());
}

TEST_F(Hyperspace, JumpOutIsDetailedOnlyWithAPostProcessorAboveLevelOne)
{
    struct Case
    {
        bool post;
        int32_t level;
        bool detailed;
    };
    // Level 2 is the lowest detailed one, and without a post processor even level 3 gets the
    // simple ring.
    for (const Case& c : {Case{true, 2, true}, Case{true, 3, true}, Case{true, 1, false}, Case{false, 3, false},
                          Case{false, 0, false}})
    {
        effects::StartHyperspaceOut(device.scene(), c.post, c.level);
        if (c.detailed)
            EXPECT_NE(OnlyChild<effects::CHyperSpaceOutEffectHigh>(device.scene()), nullptr) << c.level;
        else if (auto* low = OnlyChild<effects::CHyperSpaceEffectLow>(device.scene()))
        {
            EXPECT_TRUE(low->Reversed());
            EXPECT_FLOAT_EQ(low->Duration(), 0.5f);
        }
        else
            ADD_FAILURE() << "no low-detail node for " << c.post << " " << c.level;
        // Emptying the root keeps the next case from finding this case's node.
        device.scene()->getRootSceneNode()->removeAll();
    }
}

TEST_F(Hyperspace, DetailedJumpOutPlacesItsSpritesWithinTheScreenAndEndsAfterHalfASecond)
{
    const irr::core::dimension2du screen(640, 480);
    // Inputs beyond the 640 x 480 screen must still land inside it, and a screen without a size
    // gives the origin.
    EXPECT_EQ(effects::CHyperSpaceOutEffectHigh::SpritePosition(1000, 700, screen), vector3df(60, 40, 0));
    EXPECT_EQ(effects::CHyperSpaceOutEffectHigh::SpritePosition(5, 9, irr::core::dimension2du(0, 0)),
              vector3df(0, 0, 0));
    effects::StartHyperspaceOut(device.scene(), true, 3);
    auto* node = OnlyChild<effects::CHyperSpaceOutEffectHigh>(device.scene());
    ASSERT_NE(node, nullptr);
    // Exactly 500 ms is not yet the end; the node finishes only once the time is past it.
    DrawAfter(node, 500);
    EXPECT_FALSE(node->Finished());
    DrawAfter(node, 10);
    EXPECT_TRUE(node->Finished());
}

TEST_F(Hyperspace, LowDetailRingGrowsOutwardsReversedAndShrinksBackOnTheWayIn)
{
    // Out: reversed over 0.5 s, from g = 0 (streaks at their base radii, invisible) to g = 1.
    effects::StartHyperspaceLow(device.scene(), 0.5f, true);
    auto* out = OnlyChild<effects::CHyperSpaceEffectLow>(device.scene());
    ASSERT_NE(out, nullptr);
    // The factor function is not told the direction. The outward node starts at 0 here and the
    // inward one at 1 below, so Elapsed() itself must already account for the reversal.
    EXPECT_FLOAT_EQ(effects::LowDetailRingFactor(out->Elapsed(), out->Duration()), 0.0f);
    DrawAfter(out, 250);
    EXPECT_FLOAT_EQ(effects::LowDetailRingFactor(out->Elapsed(), out->Duration()), 0.5f);
    EXPECT_FALSE(out->Finished());
    DrawAfter(out, 250);
    EXPECT_FLOAT_EQ(effects::LowDetailRingFactor(out->Elapsed(), out->Duration()), 1.0f);
    // Unlike the detailed jump effects, the ring counts as finished on reaching its duration, not
    // just after it.
    EXPECT_TRUE(out->Finished());
    device.scene()->getRootSceneNode()->removeAll();

    // In: 0.8 s from g = 1; a streak sits at 2 x (radius + g) from the centre along its angle.
    effects::StartHyperspaceLow(device.scene(), 0.8f, false);
    auto* in = OnlyChild<effects::CHyperSpaceEffectLow>(device.scene());
    ASSERT_NE(in, nullptr);
    EXPECT_FLOAT_EQ(effects::LowDetailRingFactor(in->Elapsed(), in->Duration()), 1.0f);
    for (int32_t i : {0, 17, 511})
    {
        // Angle() is a share of a full turn, converted to radians here.
        const float a = in->Angle(i) * 2.0f * 3.14159265f;
        const vector3df start = in->StreakPosition(i, 1.0f);
        // With a radius of 1, for example, the streak is 4 from the centre at g = 1 and 2 at g =
        // 0.
        EXPECT_NEAR(start.getLength(), 2.0f * (in->Radius(i) + 1.0f), 1e-4f);
        EXPECT_NEAR(start.X, -2.0f * std::sin(a) * (in->Radius(i) + 1.0f), 1e-4f);
        EXPECT_NEAR(in->StreakPosition(i, 0.0f).getLength(), 2.0f * in->Radius(i), 1e-4f);
    }
    DrawAfter(in, 800);
    EXPECT_TRUE(in->Finished());
    // A duration of 0 gives the factor 0, not a division by it.
    EXPECT_FLOAT_EQ(effects::LowDetailRingFactor(0.0f, 0.0f), 0.0f);
}

class Interference : public OnTheClock
{
protected:
    void SetUp() override
    {
        GameClock = 70000;
        InstallGameStatusServices();
    }
    void TearDown() override
    {
        // A base id left set would make the overlay measure from a base instead of the player's
        // ship.
        dockedBaseId = 0;
        ResetGameStatus();
    }
    // Creates an object and enters it in the registry at the given place. Both coordinate pairs
    // are filled so that they agree; the overlay follows the integer pair, as moving the ship by
    // m_ix alone shows.
    template <class Kind> Kind* Place(int32_t id, int32_t x, int32_t y)
    {
        auto* object = new Kind();
        object->SetId(id);
        object->m_x = x;
        object->m_y = y;
        object->m_ix = x;
        object->m_iy = y;
        addSob(object);
        return object;
    }
    void Field(SpaceObject* object, double strength, double radius)
    {
        object->m_interference = std::make_unique<InterferenceField>();
        object->m_interference->strength = strength;
        object->m_interference->radius = radius;
        // The top byte is 0 because the overlay's alpha comes from distance and strength, not from
        // the field's colour.
        object->m_interference->colour = 0x00336699;
    }
    NullDevice device;
};

TEST_F(Interference, AlphaFallsFromTheCentreAndAStrongFieldStaysOpaqueFurtherOut)
{
    SpaceObject* source = Place<Spaceship>(20, 0, 0);
    Field(source, 1.0, 100.0);
    // The optional is dereferenced unchecked, so this may be used only at points inside the field.
    // Points outside are tested with has_value() instead.
    const auto alphaAt = [source](int32_t x) { return effects::InterferenceAlpha(*InterferenceAt(*source, x, 0)); };
    EXPECT_EQ(alphaAt(0), 254u) << "never 255";
    EXPECT_EQ(alphaAt(50), 127u);
    // One hundredth of the full scale is a little over 2.5, cut to 2.
    EXPECT_EQ(alphaAt(99), 2u);
    EXPECT_FALSE(InterferenceAt(*source, 100, 0).has_value()) << "the truncated radius counts as outside";
    source->m_interference->strength = 2.0;
    // Opaque out to r (1 - 1 / s) = 50.
    EXPECT_EQ(alphaAt(50), 254u);
    // 2 x (1 - 75 / 100) = 0.5, the alpha that strength 1 has at 50.
    EXPECT_EQ(alphaAt(75), 127u);
    source->m_interference.reset();
    EXPECT_FALSE(InterferenceAt(*source, 0, 0).has_value());
}

TEST_F(Interference, OneOverlayPerFieldAroundTheShipOrTheDockedBase)
{
    effects::CreateInterferenceEffect(device.scene());
    auto* effect = OnlyChild<effects::CInterferenceEffect>(device.scene());
    ASSERT_NE(effect, nullptr);
    effect->render();
    EXPECT_EQ(effect->LastOverlayCount(), 0) << "neither docked nor in a ship";

    Spaceship* ship = Place<Spaceship>(10, 0, 0);
    SetPlayerShipId(10);
    Field(Place<Spaceship>(20, 50, 0), 1.0, 100.0);
    Field(Place<Spaceship>(30, 100, 0), 1.0, 100.0);
    effect->render();
    EXPECT_EQ(effect->LastOverlayCount(), 1) << "the field 100 away counts as outside";
    // The ship is 50 from a field of radius 100, so the overlay has half alpha together with the
    // field's red, green and blue.
    EXPECT_EQ(effect->Quad().vertices()[0].Color, irr::video::SColor(127, 0x33, 0x66, 0x99));

    // At 60 the ship is 10 from one field and 40 from the other, inside both.
    ship->m_ix = 60;
    GameClock += 10;
    effect->render();
    EXPECT_EQ(effect->LastOverlayCount(), 2);

    // Docked: the base's position counts, not the ship's.
    Place<SpaceBase>(40, 1000, 1000);
    dockedBaseId = 40;
    effect->render();
    EXPECT_EQ(effect->LastOverlayCount(), 0);
}

class WarpTrail : public OnTheClock
{
protected:
    void SetUp() override
    {
        GameClock = 90000;
        InstallGameStatusServices();
        // Trails emit into these shared nodes, found by slot number, and not into nodes of their
        // own.
        effects::CreatePointSpriteNodes(device.scene(), 1);
        camera = device.scene()->addCameraSceneNode(device.scene()->getRootSceneNode(), {0, 0, -500}, {0, 0, 0});
        owner.SetId(77);
        // In milliseconds: the trail lasts 1 s at the graphics levels that play it.
        owner.m_effectValue = 1000;
        owner.m_travellerId = 10;
        owner.m_destX = 400.0;
        owner.m_destY = 0.0;
        // The owner is a member of the fixture and never enters the registry, so the flag is set
        // by hand.
        owner.m_properlyRemoved = true;
        // A fixed seed makes the random part of the emission repeatable.
        FastRandomSeed(3);
    }
    void TearDown() override
    {
        // Done here because TearDown runs while the device and its scene still exist.
        effects::ReleasePointSpriteNodes();
        ResetGameStatus();
    }
    effects::WarpTrailNode* Trail(int32_t level)
    {
        auto* node = new effects::WarpTrailNode(device.scene()->getRootSceneNode(), device.scene(), &owner, level);
        // The parent holds its own reference, so the one from new is given up and the returned
        // pointer stays valid as long as the node is attached.
        node->drop();
        node->updateAbsolutePosition();
        return node;
    }
    static size_t Count(int32_t slot) { return effects::GetPointSpriteNode(slot)->ParticleCount(); }

    NullDevice device;
    irr::scene::ICameraSceneNode* camera = nullptr;
    DestinationEffect owner;
};

TEST_F(WarpTrail, SlotsBySize)
{
    // The borders shown, 3, 6, 24 and 48, lie halfway between powers of two, and a size on a
    // border goes up: 47 gives slot 4, 48 gives slot 5. A negative size falls to slot 0.
    for (auto [size, slot] : {std::pair{2, 0}, {3, 1}, {5, 1}, {6, 2}, {23, 3}, {24, 4}, {32, 4}, {47, 4}, {48, 5},
                              {64, 5}, {-4, 0}})
        EXPECT_EQ(effects::PointSpriteSlotForSize(size), slot) << size;
}

TEST_F(WarpTrail, ReachesTheDestinationOnlyForThePlayersOwnWarp)
{
    auto* ship = new Spaceship();
    ship->SetId(10);
    addSob(ship);
    // The owner's traveller id is 10 as well, which makes this the player's own warp.
    SetPlayerShipId(10);
    EXPECT_EQ(Trail(1)->End(), vector3df(400, 0, 0));

    // Another traveller's warp: everything at the node, trail particles standing still, no strip area.
    owner.m_travellerId = 11;
    effects::WarpTrailNode* other = Trail(1);
    EXPECT_EQ(other->End(), vector3df(0, 0, 0));
    other->setPosition(vector3df(5, 6, 0));
    other->updateAbsolutePosition();
    other->Advance(0.05f);
    // Without any particles the loops below would pass without checking a thing.
    ASSERT_GT(Count(4), 0u);
    for (const auto& particle : effects::GetPointSpriteNode(4)->Particles())
        EXPECT_EQ(particle.velocity, vector3df(0, 0, 0));
    for (const auto& vertex : effects::GetPointSpriteNode(4)->Vertices())
        EXPECT_EQ(vertex.Pos, vector3df(5, 6, 0));
    const irr::video::S3DVertex* strip = other->Strip();
    EXPECT_EQ(strip[0].Pos, strip[1].Pos);
    EXPECT_EQ(strip[2].Pos, strip[3].Pos);
}

TEST_F(WarpTrail, TheFirstFrameEmitsTheHeadAndOneTrailParticlePerWholeStepOfTheAccumulator)
{
    // A = 10.0 exactly (no time passed): nine particles, 1.0 left.
    effects::WarpTrailNode* still = Trail(1);
    still->Advance(0.0f);
    EXPECT_EQ(Count(5), 1u) << "the head particle";
    EXPECT_EQ(Count(4), 9u);
    // A step is taken only while more than 1 is held, so an exact 10.0 keeps its last whole unit,
    // whereas 10.3 below yields ten.
    EXPECT_FLOAT_EQ(still->Accumulator(), 1.0f);
    // Recreating the nodes empties the slots, so the next count does not include these nine
    // particles.
    effects::ReleasePointSpriteNodes();
    effects::CreatePointSpriteNodes(device.scene(), 1);

    // A = 10.3: ten particles, 0.3 left. The rate takes the entry after the head particle's colour.
    owner.m_effectValue = 1000000;
    FastRandomSeed(5);
    // Skips the draw that goes to the head particle's colour, so the next one is the draw the
    // trail uses for its rate.
    FastRandomNext();
    const float rate = static_cast<float>(55 + FastRandomNext() % 15);
    // Seeding again lets the trail see the same sequence. Nothing before its first Advance may
    // draw a number, or the predicted rate no longer fits.
    FastRandomSeed(5);
    // The rate lies between 55 and 69 a second, so this step of about 5 ms adds exactly 0.3 to the
    // starting 10.
    const float dt = 0.3f / rate;
    effects::WarpTrailNode* moving = Trail(1);
    moving->Advance(dt);
    EXPECT_EQ(Count(4), 10u);
    EXPECT_NEAR(moving->Accumulator(), 0.3f, 1e-3f);
}

TEST_F(WarpTrail, StripFadesFromJustBelow229AndTheTrailStopsAtItsDuration)
{
    effects::WarpTrailNode* trail = Trail(2);
    trail->Advance(0.01f);
    EXPECT_EQ(trail->Strip()[0].Color.getAlpha(), 227u);
    trail->Advance(0.49f);
    // Halfway through the 1 s the alpha is half of its start, about 229 / 2, cut to 114.
    EXPECT_EQ(trail->Strip()[0].Color.getAlpha(), 114u);
    const size_t emitted = Count(4);
    // The steps add up to 1.1 s, so the elapsed time is clamped to the duration of 1 s.
    trail->Advance(0.6f);
    EXPECT_FLOAT_EQ(trail->Elapsed(), 1.0f);
    EXPECT_EQ(Count(4), emitted) << "nothing emitted once run out";
    // The strip is drawn in the post processor's pass only while the trail plays; the answer is true either way.
    EXPECT_TRUE(trail->renderBrightPass());

    // Graphics level 0: no duration, so it never emits.
    effects::WarpTrailNode* idle = Trail(0);
    idle->Advance(0.1f);
    EXPECT_FLOAT_EQ(idle->Duration(), 0.0f);
    EXPECT_FLOAT_EQ(idle->Elapsed(), 0.0f);
    EXPECT_EQ(Count(4), emitted);
}

TEST_F(WarpTrail, ThePostProcessorsPassesReachTheTrailsOwnDrawing)
{
    // Must come before the hook is read, as the test takes a copy of it.
    effects::InstallEffectNodeHooks();
    const auto own = rendering::GetPostProcessingHooks().renderOwnPass;
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own(Trail(2)));
    // The hook is handed plain scene nodes and answers false for one that has no drawing of its
    // own.
    EXPECT_FALSE(own(device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode())));
}

TEST_F(WarpTrail, FollowsItsParentsPositionButNeverItsTurnOrScale)
{
    irr::scene::ISceneNode* parent = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode(), -1);
    parent->setPosition(vector3df(10, 20, 30));
    // Inheriting the turn and scale would carry the child's offset (1, 0, 0) to (0, 3, 0) and
    // place it at (10, 23, 30) instead of (11, 20, 30).
    parent->setRotation(vector3df(0, 0, 90));
    parent->setScale(vector3df(3, 3, 3));
    // The parent goes first, because the child reads its absolute transformation.
    parent->updateAbsolutePosition();
    auto* trail = new effects::WarpTrailNode(parent, device.scene(), &owner, 1);
    trail->drop();
    trail->setPosition(vector3df(1, 0, 0));
    trail->updateAbsolutePosition();
    EXPECT_EQ(trail->getAbsolutePosition(), vector3df(11, 20, 30));
    vector3df x(1, 0, 0);
    // rotateVect leaves out the translation but applies turn and scale, so an unchanged vector
    // rules out both.
    trail->getAbsoluteTransformation().rotateVect(x);
    EXPECT_EQ(x, vector3df(1, 0, 0));
}

class WeaponSafety : public testing::Test
{
protected:
    void SetUp() override
    {
        // A duration of 2 s, in milliseconds. The two sizes differ so that the test can tell which
        // one scales the halo.
        owner.m_effectValue = 2000;
        owner.m_size = 40;
        owner.m_size2 = 60;
        owner.m_properlyRemoved = true;
    }
    NullDevice device;
    Effect owner;
};

TEST_F(WeaponSafety, FadesInHoldsAndFadesOutWhileItSwellsAndTurns)
{
    using effects::WeaponSafetyNode;
    struct Case
    {
        float share;
        float fade;
        float growth;
    };
    // The fade rises as twice the share up to 0.5, holds until 0.75, then falls as 4 x (1 -
    // share): 0.875 gives 0.5. The growth is 0.6 + 1.8 x share, capped at 1: 0.1 gives 0.78, and
    // 0.4 / 1.8 is where it reaches the cap.
    for (const Case& c : {Case{0.0f, 0.0f, 0.6f}, Case{0.1f, 0.2f, 0.78f}, Case{0.4f / 1.8f, 0.4f / 0.9f, 1.0f},
                          Case{0.5f, 1.0f, 1.0f}, Case{0.75f, 1.0f, 1.0f}, Case{0.875f, 0.5f, 1.0f},
                          Case{1.0f, 0.0f, 1.0f}})
    {
        EXPECT_NEAR(WeaponSafetyNode::Fade(c.share * 2.0f, 2.0f), c.fade, 1e-5f) << c.share;
        EXPECT_NEAR(WeaponSafetyNode::Growth(c.share * 2.0f, 2.0f), c.growth, 1e-5f) << c.share;
    }
    EXPECT_FLOAT_EQ(WeaponSafetyNode::Fade(0.0f, 0.0f), 0.0f) << "a duration of 0 shows nothing";

    WeaponSafetyNode halo(device.scene(), &owner);
    EXPECT_FLOAT_EQ(halo.Advance(0.0f), 0.0f);
    halo.Advance(5.0f);
    EXPECT_FLOAT_EQ(halo.Elapsed(), 2.0f) << "clamped to the duration";
    // At the end: turned by -180 degrees about the view axis and scaled by the larger size.
    irr::scene::ICameraSceneNode* camera =
        device.scene()->addCameraSceneNode(device.scene()->getRootSceneNode(), {0, 0, -100}, {0, 0, 0});
    const irr::core::matrix4 world = halo.HaloTransform(*camera);
    vector3df corner = halo.Vertices()[0].Pos;
    world.transformVect(corner);
    // Half of the larger size 60 at full growth; the smaller size 40 would give 20.
    EXPECT_NEAR(corner.X, 30.0f, 1e-3f);
    EXPECT_NEAR(corner.Y, -30.0f, 1e-3f);
}

TEST_F(WeaponSafety, GreenWithTheSafetyOnRedWithItOffOrWithoutItsVisage)
{
    effects::WeaponSafetyNode plain(device.scene(), &owner);
    EXPECT_FALSE(plain.SafetyOn());
    // An alpha share of 0.5 becomes 127, as 127.5 is cut.
    EXPECT_EQ(plain.Colour(0.5f), irr::video::SColor(127, 255, 0, 0));

    auto* visage = new WeaponSafetyVisage();
    visage->safetyOn = 1;
    owner.SetVisage(visage);
    effects::WeaponSafetyNode on(device.scene(), &owner);
    EXPECT_TRUE(on.SafetyOn());
    EXPECT_EQ(on.Colour(0.5f), irr::video::SColor(127, 0, 255, 0));
    // Detached before it is deleted, because the owner belongs to the fixture and outlives this
    // body; it must not keep a pointer to freed memory.
    owner.SetVisage(nullptr);
    delete visage;
}

} // namespace

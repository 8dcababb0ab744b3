// The billboard effect visages on the engine's null driver with a recording point-sprite hook and an
// injected frame clock: the ink bomb's growth and bursts, the radiation flower's ring, and the effect-node
// kinds' object conditions.
#include "visage/kinds/billboard_effect_nodes.h"
#include "visage/kinds/effect_kinds.h"

#include "model/objects/effect.h"
#include "model/objects/spaceship.h"
#include "visage/visage_builders.h"

#include "rendering/post_processor.h"
#include "support/fake_video_driver.h"
#include "visage_scene_fixture.h"

#include <algorithm>
#include <cmath>

using irr::core::vector3df;
using irr::scene::ISceneNode;
using visage_effects::BillboardInkBombNode;
using visage_effects::BillboardRadiationFlowerNode;

namespace
{

// One recorded call of the point-sprite hook. The velocities are copied because the hook receives
// only a pointer and a count; the arguments no test checks are dropped.
struct Burst
{
    int32_t slot;
    uint32_t startColour;
    uint32_t endColour;
    int32_t pass;
    std::vector<vector3df> velocities;
};
// The recorder, the clock value and the scene are globals because the hook lambdas capture
// nothing.
std::vector<Burst> bursts;
float frameSeconds = 0.0f;
irr::scene::ISceneManager* hookScene = nullptr;

class BillboardEffects : public VisageSceneTest
{
protected:
    // Replaces the frame clock and the effect hooks once the base fixture is set up. The clock
    // reads frameSeconds at each call, so a test changes the frame length by assigning that
    // variable.
    void SetUp() override
    {
        VisageSceneTest::SetUp();
        hookScene = device.scene();
        bursts.clear();
        savedClock = VisageFrameSeconds();
        VisageFrameSeconds() = [] { return frameSeconds; };
        GetVisageEffectHooks().emitPointSprites = [](int32_t slot, uint32_t, uint32_t, uint32_t start, uint32_t end,
                                                     int32_t pass, const vector3df&, const vector3df* velocities,
                                                     int32_t count)
        { bursts.push_back({slot, start, end, pass, std::vector<vector3df>(velocities, velocities + count)}); };
        GetVisageEffectHooks().makeLevelUpNode = [](SpaceObject&) -> ISceneNode*
        { return new PlainEffectNode(nullptr, hookScene); };
        // Unlike the level-up double above, this node is hung under the container it is given,
        // which lets the tests find it as a child.
        GetVisageEffectHooks().makeWarpTrailNode = [](ISceneNode* container, SpaceObject&) -> ISceneNode*
        { return new PlainEffectNode(container, hookScene); };
    }
    void TearDown() override
    {
        VisageSceneTest::TearDown();
        VisageFrameSeconds() = savedClock;
    }
    // Builds through the visage and returns the graph's main node as the wanted class. The result
    // is null both when no graph was made and when the node is of another class.
    template <class Node> Node* Built(Visage& visage, SpaceObject* sob)
    {
        return dynamic_cast<Node*>(GetGraphMainNode(Keep(visage.CreateSceneNode(sob, nullptr, kNoVisageGraph, -1))));
    }
    // Calls render directly, since the nodes advance their growth and burst timers there. The
    // frame length stays set after the call.
    static void Frames(ISceneNode* node, int count, float seconds)
    {
        frameSeconds = seconds;
        for (int i = 0; i < count; ++i)
            node->render();
    }

    FrameSecondsSource savedClock = nullptr;
};

TEST_F(BillboardEffects, AnInkBombGrowsInOverFiftyFramesToItsObjectsSizeOrTwoHundred)
{
    Loose<Effect> effect;
    effect.m_size = 40;
    effect.m_size2 = 60;
    InkBombVisage visage;
    // Only the lower three bytes reach the sprite unchanged; its alpha follows the growth.
    visage.inkColour = 0x80102030;
    auto* bomb = Built<BillboardInkBombNode>(visage, &effect);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->ParticleCount(), 0) << "LOW";
    // Halfway through fifty frames: 25 / 50 of the width 40 is 20, and half of 255 is 127.5, cut
    // to 127.
    Frames(bomb, 25, 0.01f);
    EXPECT_NEAR(bomb->Sprite().scale.X, 20.0f, 1e-3f);
    EXPECT_EQ(bomb->Sprite().vertices[0].Color.getAlpha(), 127u);
    // That makes 55 frames, five past the end of the growth, so the size has to stop at 40 by 60
    // and not overshoot.
    Frames(bomb, 30, 0.01f);
    EXPECT_NEAR(bomb->Sprite().scale.X, 40.0f, 1e-3f);
    EXPECT_NEAR(bomb->Sprite().scale.Y, 60.0f, 1e-3f);
    EXPECT_EQ(bomb->Sprite().vertices[0].Color.color & 0x00FFFFFF, 0x102030u);
    EXPECT_TRUE(bursts.empty()) << "no particles at LOW";

    // Without an object: 200 by 200. Slow frames still stop growing after 99 drawn frames.
    auto* loose = new BillboardInkBombNode(nullptr, 0xFF000000);
    // The clock stands still here and the size still reaches 200, so growth counts drawn frames
    // and not seconds.
    Frames(loose, 50, 0.0f);
    EXPECT_NEAR(loose->Sprite().scale.X, 200.0f, 1e-2f);
    // Made without a parent it holds itself too: told it has none, it lets that go.
    loose->setParent(nullptr);
    loose->drop();
    // The visage refuses to build without an object, although the node's constructor accepts none.
    EXPECT_EQ(Built<BillboardInkBombNode>(visage, nullptr), nullptr);
}

TEST_F(BillboardEffects, InkBombBurstsComeOnceEveryTwentiethOfASecondWithTwoRingsByLevel)
{
    SetLevel(2);
    Loose<Effect> effect;
    InkBombVisage visage;
    auto* bomb = Built<BillboardInkBombNode>(visage, &effect);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->ParticleCount(), 100);
    // 0.2 s spans four intervals of 0.05 s, yet missed bursts are not made up.
    Frames(bomb, 1, 0.2f);
    ASSERT_EQ(bursts.size(), 1u) << "a long frame gives one burst";
    EXPECT_EQ(bursts[0].slot, 12);
    EXPECT_EQ(bursts[0].pass, 128);
    EXPECT_EQ(bursts[0].startColour, 0xFF0000FFu);
    // Two rings of ParticleCount() particles each: 2 * 100.
    ASSERT_EQ(bursts[0].velocities.size(), 200u);
    for (const vector3df& velocity : bursts[0].velocities)
        EXPECT_LE(velocity.getLength(), 1.0f + 1e-5f);
    // The timer started again: two frames of 0.03 s make the next burst.
    Frames(bomb, 1, 0.03f);
    // Had the 0.15 s left over from the long frame been kept, this frame would already have fired.
    EXPECT_EQ(bursts.size(), 1u);
    Frames(bomb, 1, 0.03f);
    EXPECT_EQ(bursts.size(), 2u);
}

TEST_F(BillboardEffects, ARadiationFlowerStepsItsRingByWholeDegreesAndDriftsWithItsObject)
{
    SetLevel(1);
    Loose<Effect> effect;
    // The drift reaches the velocities ten times larger: 0.5 here is the 5.0 in X that is
    // subtracted below.
    effect.m_vx = 0.5;
    static SpaceObject* found = nullptr;
    // The static pointer lets a lambda without captures hand out this effect for id 9.
    found = &effect;
    effect.m_id = 9;
    const auto savedFind = GetSobServices().findSob;
    GetSobServices().findSob = [](int32_t id) { return id == 9 ? found : nullptr; };
    RadiationFlowerVisage visage;
    auto* flower = Built<BillboardRadiationFlowerNode>(visage, &effect);
    ASSERT_NE(flower, nullptr);
    EXPECT_EQ(flower->ParticleCount(), 100);
    Frames(flower, 1, 0.06f);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].slot, 11);
    EXPECT_EQ(bursts[0].pass, -1);
    // One ring of 100, where the ink bomb sends two.
    ASSERT_EQ(bursts[0].velocities.size(), 100u);
    // The last of 100 lies on the line at 297 degrees once the drift is taken off (its radius may have
    // wandered below 0).
    const vector3df last = bursts[0].velocities.back() - vector3df(5.0f, 0.0f, 0.0f);
    const double degrees = std::atan2(last.Y, last.X) * 180.0 / 3.14159265358979;
    // A negative radius points the opposite way, at 117 degrees. Taking the angle modulo 180 maps
    // both 297 and 117 to 117, so either sign passes.
    EXPECT_NEAR(std::fmod(degrees + 360.0, 180.0), 117.0, 1e-2);
    GetSobServices().findSob = savedFind;

    SetLevel(0);
    auto* low = new BillboardRadiationFlowerNode(nullptr);
    // At level 0 the count is not fixed, so only its range from 60 to 99 is checked.
    EXPECT_GE(low->ParticleCount(), 60);
    EXPECT_LE(low->ParticleCount(), 99);
    low->setParent(nullptr);
    low->drop();
}

TEST_F(BillboardEffects, EffectNodeKindsNeedTheirObjectClass)
{
    Loose<Spaceship> ship;
    Loose<Effect> effect;
    Loose<DestinationEffect> destination;
    LevelUpVisage levelUp;
    // A ship is refused while the plain effect on the next line is accepted, with the same hook
    // installed for both.
    EXPECT_EQ(levelUp.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    EXPECT_NE(Keep(levelUp.CreateSceneNode(&effect, nullptr, kNoVisageGraph, -1)), kNoVisageGraph);
    WeaponSafetyVisage safety;
    // The fixture installs makers for the level-up and warp-trail nodes but none for this kind.
    EXPECT_EQ(safety.CreateSceneNode(&effect, nullptr, kNoVisageGraph, -1), kNoVisageGraph) << "no node";

    WarpTrailVisage trail;
    EXPECT_EQ(trail.CreateSceneNode(&effect, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    // The trail asks for a DestinationEffect; a plain Effect was refused just above.
    const uint32_t handle = Keep(trail.CreateSceneNode(&destination, nullptr, kNoVisageGraph, -1));
    ASSERT_NE(handle, kNoVisageGraph);
    ISceneNode* container = GetGraphMainNode(handle);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getChildren().size(), 1u);
    // The trail moves with its object but does not turn with it.
    EXPECT_FALSE(FindGraphRecord(handle)->flags & kGraphFollowsOrientation);
    EXPECT_TRUE(FindGraphRecord(handle)->flags & kGraphFollowsPosition);
}

TEST_F(BillboardEffects, TheWarpTrailIsRegisteredForTheDistortionPassAtVeryHighWithAPostProcessor)
{
    Loose<DestinationEffect> destination;
    WarpTrailVisage visage;
    // The graph's main node is the container, and its first child is the node made by the hook.
    const auto trailOf = [](uint32_t handle) { return *GetGraphMainNode(handle)->getChildren().begin(); };
    // Without a post processor there is nothing to register with.
    SetLevel(3);
    EXPECT_NE(Keep(visage.CreateSceneNode(&destination, nullptr, kNoVisageGraph, -1)), kNoVisageGraph);

    FakeVideoDriver driver;
    // The test never hands this object to the visage, so the visage has to find it by itself. The
    // driver is declared first and therefore outlives it.
    rendering::PostProcessor post(&driver, device.scene(), "", irr::core::dimension2du(0, 0));
    for (int32_t level : {2, 3})
    {
        SetLevel(level);
        ISceneNode* trail = trailOf(Keep(visage.CreateSceneNode(&destination, nullptr, kNoVisageGraph, -1)));
        const std::vector<ISceneNode*>& distortion = post.DistortionNodes();
        // The lists belong to one post processor shared by both rounds, so the check counts this
        // round's trail and not the length of the list.
        EXPECT_EQ(std::count(distortion.begin(), distortion.end(), trail), level == 3 ? 1 : 0) << level;
        EXPECT_TRUE(post.BrightNodes().empty()) << level;
    }
}

} // namespace

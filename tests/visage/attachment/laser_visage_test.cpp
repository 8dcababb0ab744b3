// The laser visage on the engine's null driver with recording beam and bolt nodes behind the effect hooks:
// the kinds' nodes and flashes, the graph flags, the flashes' size scale, and the three animators stepped
// by an injected frame clock.
#include "visage/kinds/indexed_kinds.h"

#include "model/objects/effect.h"
#include "rendering/extended_billboard_node.h"
#include "visage/visage_builders.h"

#include "visage_scene_fixture.h"

#include <ISceneManager.h>

#include <map>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

// A beam or bolt double: an engine node that keeps the last frame its animator wrote.
class RecordingRay : public ISceneNode, public LaserRay
{
public:
    // The ISceneNode constructor adds the new node to the parent's children, so Collect can find
    // it later without a list of its own.
    RecordingRay(ISceneNode* parent, irr::scene::ISceneManager* scene, bool beam)
        : ISceneNode(parent, scene, -1), beam(beam)
    {
    }
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    // Overwrites the last frame and counts the call. The count shows whether an animator wrote at
    // all, which equal frame values could not.
    void SetRayFrame(const LaserRayFrame& value) override
    {
        frame = value;
        ++frames;
    }

    // True for nodes from the beam hook and false for those from the lightning hook; the kinds
    // test counts the two apart by it.
    bool beam;
    // Filled by the beam hook alone; a bolt keeps the default settings.
    BeamSettings settings;
    LaserRayFrame frame;
    int frames = 0;

private:
    irr::core::aabbox3df box_;
};

// The hook lambdas capture nothing, so they reach the scene, the object table and the frame time
// through these three variables.
irr::scene::ISceneManager* laserScene = nullptr;
// Holds plain pointers to objects that live in the fixture or on a test's stack. An entry has to
// go, or the map be cleared, before its object is used after its end; SetUp clears it for each
// test.
std::map<int32_t, SpaceObject*> objects;
float laserFrameSeconds = 0.0f;

class LaserVisages : public VisageSceneTest
{
protected:
    void SetUp() override
    {
        VisageSceneTest::SetUp();
        laserScene = device.scene();
        objects.clear();
        // The services and the clock are shared by the whole process, so the earlier values are
        // kept for TearDown to put back.
        savedFind = GetSobServices().findSob;
        GetSobServices().findSob = [](int32_t id)
        {
            const auto found = objects.find(id);
            return found != objects.end() ? found->second : nullptr;
        };
        savedClock = VisageFrameSeconds();
        VisageFrameSeconds() = [] { return laserFrameSeconds; };
        GetVisageEffectHooks().makeBeamNode = [](ISceneNode* parent, const BeamSettings& settings) -> ISceneNode*
        {
            auto* beam = new RecordingRay(parent, laserScene, true);
            beam->settings = settings;
            return beam;
        };
        GetVisageEffectHooks().makeLightningNode = [](ISceneNode* parent, int32_t, bool, bool) -> ISceneNode*
        { return new RecordingRay(parent, laserScene, false); };
        // The laser stands at x 10 with an end of 100, and the beam test expects a full-grown end
        // of 100, not 90: the end is measured from the laser. Object 60, its source, is not in the
        // table unless a test puts it there.
        laser.m_id = 50;
        laser.m_x = 10;
        laser.m_endX = 100;
        laser.m_startObjectId = 60;
        objects[50] = &laser;
    }
    void TearDown() override
    {
        // The base tears down first, so whatever it still steps or looks up there meets the test's
        // finder and clock, not the restored ones.
        VisageSceneTest::TearDown();
        GetSobServices().findSob = savedFind;
        VisageFrameSeconds() = savedClock;
    }
    // The visage is shared: the animators keep a share of it after the test lets its own go.
    static LaserVisage& Make(VisageRef& holder)
    {
        holder.reset(new LaserVisage);
        return static_cast<LaserVisage&>(*holder);
    }
    // The laser's graph, placed by its object's first step as the game places it.
    uint32_t Build(LaserVisage& visage)
    {
        const uint32_t handle = BuildUnplaced(visage);
        // Until this call the animators of the beam and its flash write nothing, so a test that
        // checks frames has to come through here or make the call itself.
        visage.UpdateTransform(handle, &laser);
        return handle;
    }
    uint32_t BuildUnplaced(LaserVisage& visage)
    {
        const uint32_t handle = Keep(visage.CreateSceneNode(&laser, nullptr, kNoVisageGraph, -1));
        // The handle goes into the laser before any frame runs, so code that finds the laser by
        // its id also finds its graph.
        laser.m_sceneObjectId = static_cast<int32_t>(handle);
        return handle;
    }
    // One frame of the graph's animators after the seconds passed (the graph is not shown before its
    // object's first step, so the engine's own animation pass would skip it).
    void Frame(uint32_t handle, float seconds)
    {
        // The value is the time since the previous frame, not a running clock: calls with 0.1, 0.1
        // and 1.0 bring the animators to 1.2 s.
        laserFrameSeconds = seconds;
        Animate(GetGraphRootNode(handle));
    }
    static void Animate(ISceneNode* node)
    {
        // A parent is updated before its children because a child's absolute position is worked
        // out from its parent's. The time argument to the animators is a constant 0; they advance
        // by the injected frame seconds.
        node->updateAbsolutePosition();
        for (irr::scene::ISceneNodeAnimator* animator : node->getAnimators())
            animator->animateNode(node, 0);
        for (ISceneNode* child : node->getChildren())
            Animate(child);
    }
    // Walks depth first and puts a node before its descendants, so front() is the first match in
    // child order. The dynamic_cast lets one function find both the doubles and the billboards.
    template <class Node> static std::vector<Node*> Collect(ISceneNode* node)
    {
        std::vector<Node*> found;
        if (auto* typed = dynamic_cast<Node*>(node))
            found.push_back(typed);
        for (ISceneNode* child : node->getChildren())
            for (Node* inner : Collect<Node>(child))
                found.push_back(inner);
        return found;
    }

    Loose<Laser> laser;
    SpaceObject* (*savedFind)(int32_t) = nullptr;
    FrameSecondsSource savedClock = nullptr;
};

TEST_F(LaserVisages, EachKindMakesItsBoltsBeamAndFlashesInAGraphThatFollowsThePosition)
{
    // The expected number of each node type for one value of laserKind.
    struct Case
    {
        int8_t kind;
        size_t bolts;
        size_t beams;
        size_t flashes;
    };
    // Kinds 1, 2, 5, 7 and 9 make bolts without a beam, and 9 has no flashes either. Kind 3 makes
    // both a bolt and a beam. Values such as 0 and -4 give the same counts as 6 and 8: one beam
    // with one flash.
    for (const Case c : {Case{1, 3, 0, 5}, Case{2, 4, 0, 5}, Case{5, 5, 0, 5}, Case{7, 1, 0, 5}, Case{9, 1, 0, 0},
                         Case{3, 1, 1, 5}, Case{6, 0, 1, 1}, Case{8, 0, 1, 1}, Case{0, 0, 1, 1}, Case{-4, 0, 1, 1}})
    {
        VisageRef holder;
        LaserVisage& visage = Make(holder);
        visage.laserKind = c.kind;
        const uint32_t handle = Build(visage);
        ISceneNode* top = GetGraphMainNode(handle);
        ASSERT_NE(top, nullptr) << int(c.kind);
        size_t bolts = 0;
        size_t beams = 0;
        for (RecordingRay* ray : Collect<RecordingRay>(top))
            ++(ray->beam ? beams : bolts);
        EXPECT_EQ(bolts, c.bolts) << int(c.kind);
        EXPECT_EQ(beams, c.beams) << int(c.kind);
        EXPECT_EQ(Collect<rendering::ExtendedBillboardSceneNode>(top).size(), c.flashes) << int(c.kind);
        if (c.bolts > 0)
        {
            EXPECT_STREQ(top->getName(), "laser_visage_container");
        }
        EXPECT_TRUE(FindGraphRecord(handle)->flags & kGraphFollowsPosition);
        // Kind 3 is left out, so this test says nothing about its orientation flag.
        if (c.kind != 3)
        {
            EXPECT_FALSE(FindGraphRecord(handle)->flags & kGraphFollowsOrientation) << int(c.kind);
        }
    }
    // With no beam factory the default kind has nothing to draw, and creation must report no graph
    // instead of an empty one.
    GetVisageEffectHooks().makeBeamNode = nullptr;
    VisageRef holder;
    LaserVisage& beamless = Make(holder);
    EXPECT_EQ(beamless.CreateSceneNode(&laser, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    EXPECT_EQ(beamless.CreateSceneNode(nullptr, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
}

TEST_F(LaserVisages, ABeamGrowsInAFifthOfASecondAndFadesOverItsLastEightTenths)
{
    VisageRef holder;
    LaserVisage& visage = Make(holder);
    visage.widthSixteenths = 8;
    visage.width = 0.5;
    // The duration is in milliseconds, so the beam lasts 2 s in the steps below.
    visage.duration = 2000;
    const uint32_t handle = Build(visage);
    RecordingRay* beam = Collect<RecordingRay>(GetGraphMainNode(handle)).front();
    Frame(handle, 0.0f);
    Frame(handle, 0.1f);
    // 0.1 s is half of the 0.2 s growth, so the end has come half of the way to 100. With 1.9 s
    // left the intensity is still held at 1.
    EXPECT_NEAR(beam->frame.end.X, 100.0f * 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(beam->frame.intensity, 1.0f);
    EXPECT_FLOAT_EQ(beam->frame.width, 1.5f);
    Frame(handle, 0.1f);
    EXPECT_NEAR(beam->frame.end.X, 100.0f, 0.01f);
    Frame(handle, 1.0f); // 1.2 s: 0.8 s left
    // During the fade the intensity equals the seconds left: 0.8 here, and 0.4 after the next step
    // brings the time to 1.6 s.
    EXPECT_NEAR(beam->frame.intensity, 0.8f, 1e-4f);
    Frame(handle, 0.4f);
    EXPECT_NEAR(beam->frame.intensity, 0.4f, 1e-4f);
    // A step far past the end must stop at zero and not turn the intensity negative.
    Frame(handle, 5.0f);
    EXPECT_FLOAT_EQ(beam->frame.intensity, 0.0f);
    EXPECT_EQ(beam->frame.colour1, visage.colour1);
    EXPECT_EQ(beam->settings.glowWidth, 6.0f);
}

TEST_F(LaserVisages, BoltsAreDarkForTheirFirstTenthAndLastAtLeastASecond)
{
    // The third value is the expected life in seconds. 400 ms is raised to the 1 s minimum, 3000
    // ms stays 3 s, and kind 7 lasts 2 s when given 1000 ms.
    for (const auto& [kind, duration, seconds] :
         {std::tuple{int8_t(1), 400u, 1.0f}, std::tuple{int8_t(1), 3000u, 3.0f}, std::tuple{int8_t(7), 1000u, 2.0f}})
    {
        VisageRef holder;
        LaserVisage& visage = Make(holder);
        visage.laserKind = kind;
        visage.duration = duration;
        const uint32_t handle = Build(visage);
        RecordingRay* bolt = Collect<RecordingRay>(GetGraphMainNode(handle)).front();
        Frame(handle, 0.0f);
        Frame(handle, 0.09f);
        EXPECT_FLOAT_EQ(bolt->frame.intensity, 0.0f) << int(kind);
        EXPECT_FLOAT_EQ(bolt->frame.width, 2.0f);
        // The total is now 0.11 s, just past the dark tenth.
        Frame(handle, 0.02f);
        EXPECT_GT(bolt->frame.intensity, 0.0f);
        // Half a second before its end the bolt is at half a unit of strength... of its own duration.
        Frame(handle, seconds - 0.11f - 0.5f);
        EXPECT_NEAR(bolt->frame.intensity, 0.5f, 1e-3f) << int(kind) << " " << duration;
    }
}

TEST_F(LaserVisages, FlashesAreScaledByTheSourceAndATwistingFlashStaysFaint)
{
    Loose<SpaceObject> source;
    // Id 60 is the laser's m_startObjectId, so the flash animators now find a source to scale by.
    objects[60] = &source;
    struct Case
    {
        int16_t a;
        int16_t b;
        float scale;
    };
    // The scales fit size / 500 held between 0.05 and 2: 40 gives 0.08, 3000 would give 6 and is
    // cut to 2, and 10 would give 0.02 and is raised to 0.05.
    for (const Case c : {Case{40, 40, 0.08f}, Case{3000, 3000, 2.0f}, Case{10, 10, 0.05f}})
    {
        source.m_size = c.a;
        source.m_size2 = c.b;
        VisageRef holder;
        LaserVisage& visage = Make(holder);
        visage.laserKind = 1;
        const uint32_t handle = Build(visage);
        std::vector<rendering::ExtendedBillboardSceneNode*> flashes =
            Collect<rendering::ExtendedBillboardSceneNode>(GetGraphMainNode(handle));
        ASSERT_EQ(flashes.size(), 5u);
        float maxAlpha = 0.0f;
        // One frame of zero length and 19 of 0.05 s cover 0.95 s. The largest alpha is kept
        // because a single frame may catch the flash while it is dark.
        for (int frame = 0; frame < 20; ++frame)
        {
            Frame(handle, frame == 0 ? 0.0f : 0.05f);
            irr::video::SColor top;
            irr::video::SColor bottom;
            flashes[0]->getColor(top, bottom);
            maxAlpha = std::max(maxAlpha, static_cast<float>(top.getAlpha()));
        }
        EXPECT_NEAR(flashes[0]->getSize().Width, 60.0f * c.scale, 1e-3f) << c.a;
        // 51 is a fifth of the full alpha of 255.
        EXPECT_LE(maxAlpha, 51.0f);
        EXPECT_GT(maxAlpha, 0.0f);
    }
    // Without a source the flash keeps its unscaled width of 60. The entry must also go because
    // source is a local of this test.
    objects.erase(60);
    VisageRef holder;
    LaserVisage& visage = Make(holder);
    visage.laserKind = 1;
    const uint32_t handle = Build(visage);
    Frame(handle, 0.0f);
    EXPECT_FLOAT_EQ(Collect<rendering::ExtendedBillboardSceneNode>(GetGraphMainNode(handle))[0]->getSize().Width,
                    60.0f);
}

TEST_F(LaserVisages, AGoneLaserLeavesItsNodesAsTheyWere)
{
    VisageRef holder;
    LaserVisage& visage = Make(holder);
    const uint32_t handle = Build(visage);
    RecordingRay* beam = Collect<RecordingRay>(GetGraphMainNode(handle)).front();
    Frame(handle, 0.0f);
    const int frames = beam->frames;
    // The finder now returns null for the laser while its graph still stands. One more write would
    // raise the frame count by one.
    objects.erase(50);
    Frame(handle, 0.1f);
    EXPECT_EQ(beam->frames, frames);
}

// The beam and its flash wait for the object's first step, and only for that: a shot fired at the world's
// origin is drawn like any other.
TEST_F(LaserVisages, BeamsAndFlashesWaitForTheirObjectsFirstStepWhereverItPutsThem)
{
    // At x 0 the placed laser stands where an unplaced node stands too, so an animator that judged
    // placement by a non-zero position would fail the second round.
    for (const double x : {10.0, 0.0})
    {
        laser.m_x = x;
        VisageRef holder;
        LaserVisage& visage = Make(holder);
        const uint32_t handle = BuildUnplaced(visage);
        RecordingRay* beam = Collect<RecordingRay>(GetGraphMainNode(handle)).front();
        auto* flash = Collect<rendering::ExtendedBillboardSceneNode>(GetGraphMainNode(handle)).front();
        Frame(handle, 0.0f);
        EXPECT_EQ(beam->frames, 0) << x;
        // 1 is the width the flash has before its animator first writes to it.
        EXPECT_EQ(flash->getSize().Width, 1.0f) << x;
        visage.UpdateTransform(handle, &laser);
        Frame(handle, 0.0f);
        EXPECT_EQ(GetGraphRootNode(handle)->getAbsolutePosition().X, static_cast<float>(x));
        // Exactly one write: the frame before the step left no trace, and the one after it counts
        // once.
        EXPECT_EQ(beam->frames, 1) << x;
        EXPECT_EQ(flash->getSize().Width, 60.0f) << x;
    }
}

} // namespace

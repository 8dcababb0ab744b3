// The ship thruster binding against ships the test steers, and the ray nodes' type.
#include "effects/ray_node.h"
#include "effects/ship_thruster_binding.h"
#include "game/autopilot.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "rendering/object_scene_graph.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

namespace
{

// Checks how a ShipThrusterBinding reads a Spaceship and a list of thruster points: thrusting,
// point access, size, velocity, object id and jump scale. The fixture routes the playerShip
// service to the file-level pointer below, so the binding takes `ship` for the player's and
// `other` for a stranger's, and puts the service back afterwards. The tests write ship fields
// directly and read them through an already built binding, so it has to look at the ship on each
// call. A last test checks the type a ray node reports.
Spaceship* player = nullptr;

class ShipThrusterBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = GetSobServices().playerShip;
        // The service is a plain function pointer, so the lambda can capture nothing; it reads the
        // file-level pointer at each call instead of the fixture.
        GetSobServices().playerShip = [] { return static_cast<SpaceObject*>(player); };
        ship.SetId(5);
        other.SetId(6);
        player = &ship;
    }
    void TearDown() override
    {
        GetSobServices().playerShip = saved;
        player = nullptr;
        // The jump scale test leaves this global false, so it is set back here for whatever runs
        // next.
        JumpAnswered = true;
    }

    SpaceObject* (*saved)() = nullptr;
    Spaceship ship;
    Spaceship other;
    std::vector<irr::core::vector3df> points{{1, 2, 3}, {4, 5, 6}};
};

TEST_F(ShipThrusterBindingTest, ThePlayersShipThrustsByItsBuffBitsUnlessItDrifts)
{
    ShipThrusterBinding binding(&ship, &points);
    struct Case
    {
        uint64_t bits;
        uint8_t drift;
        uint8_t thrustState;
        bool thrusting;
    };
    const Case cases[] = {
        {1ull << 40 | 1ull << 27, 0, 1, false}, // bit 40 wins
        {1ull << 27, 0, 0, true},
        {1ull << 40 | 1ull << 27, 1, 1, true},  // drifting: the thrust-state byte
        {1ull << 40 | 1ull << 27, 1, 0, false},
        {0, 0, 1, true},
        {0, 0, 2, false},                       // braking is no thrust
    };
    for (const Case& c : cases)
    {
        ship.m_buffMasks[0] = c.bits;
        ship.m_driftMode = c.drift;
        ship.m_thrustState = c.thrustState;
        EXPECT_EQ(binding.IsThrusting(), c.thrusting) << std::hex << c.bits << " " << int(c.drift);
    }
    // Another ship reads only its thrust-state byte.
    ShipThrusterBinding otherBinding(&other, &points);
    // The bit that makes the player's ship thrust has no effect here, as this ship is not the one
    // the service returns.
    other.m_buffMasks[0] = 1ull << 27;
    EXPECT_FALSE(otherBinding.IsThrusting());
    other.m_thrustState = 1;
    EXPECT_TRUE(otherBinding.IsThrusting());
}

TEST_F(ShipThrusterBindingTest, ReadsPointsSizeVelocityAndJumpScale)
{
    ShipThrusterBinding binding(&ship, &points);
    EXPECT_EQ(binding.GetThrusterCount(), 2u);
    EXPECT_EQ(binding.GetThrusterPosition(1), irr::core::vector3df(4, 5, 6));
    ship.m_size = 30;
    ship.m_size2 = -4;
    irr::core::vector2df size;
    binding.GetShipSize(&size);
    EXPECT_EQ(size, irr::core::vector2df(30, -4));
    ship.m_vx = 0.5;
    ship.m_vy = -0.25;
    irr::core::vector3df velocity;
    binding.GetVelocity(&velocity);
    // Velocity comes out a thousand times the ship's own figures: 0.5 becomes 500 and -0.25
    // becomes -250, with Z at 0.
    EXPECT_EQ(velocity, irr::core::vector3df(500, -250, 0));
    EXPECT_EQ(binding.GetObjectId(), 5u);
    EXPECT_EQ(ShipThrusterBinding(nullptr, nullptr).GetObjectId(), 0u);

    NullDevice device;
    SetUpSceneGraphs();
    const uint32_t graph = CreateObjectSceneGraph(device.scene(), device.scene()->getRootSceneNode(), kGraphTypeObject, kVisageGraphFlags);
    ASSERT_TRUE(SetGraphScaleFactor(graph, 2.5f));
    ship.m_sceneObjectId = static_cast<int32_t>(graph);
    EXPECT_FLOAT_EQ(binding.GetJumpScale(), 2.5f);
    JumpAnswered = false; // a jump waits for its answer
    EXPECT_EQ(binding.GetJumpScale(), 0.0f);
    // The ship lets go of the graph id before the graph is released, and the loop then empties the
    // deletion queue while the local device still exists.
    ship.m_sceneObjectId = -1;
    ReleaseObjectSceneGraph(graph);
    while (DeletionQueueLength() > 0)
        FlushDeletedNodes();
}

struct TestRay : irr::scene::IRayNode
{
    TestRay() : IRayNode(nullptr, nullptr, -1) {}
    void setPostProcessPass(bool active) override { pass = active; }
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box; }
    irr::core::aabbox3df box;
    bool pass = false;
};

TEST(RayNode, HasTheRayType)
{
    TestRay* ray = new TestRay;
    EXPECT_EQ(static_cast<uint32_t>(ray->getType()), 0x67796172u);
    ray->setParent(nullptr);
    ray->drop();
}

} // namespace

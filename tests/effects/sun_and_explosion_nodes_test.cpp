// The sun's node trees by type and level, its mesh by size, the invalid-type line, its light's reach and
// its particle debt; the billboard explosion's timings and its clamp at the end; the explosion's burst where
// the explosion stands.
#include "core/process_values.h"
#include "effects/billboard_explosion_node.h"
#include "effects/explosion_particle_node.h"
#include "effects/particles/particle_hooks.h"
#include "effects/particles/particle_registry.h"
#include "effects/particles/particle_system.h"
#include "effects/point_sprite_node.h"
#include "effects/sun_node.h"
#include "model/objects/explosion.h"
#include "support/null_device.h"
#include "visage/declarations/object_declarations.h"

#include <ILightSceneNode.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace
{
using irr::scene::ISceneNode;

// The names of the node and its descendants, depth first.
void Names(const ISceneNode* node, std::vector<std::string>& out)
{
    // Unnamed nodes add nothing to the list but their children are still visited, so an expected
    // list holds the named nodes alone, a parent ahead of its children.
    if (node->getName()[0] != '\0')
        out.emplace_back(node->getName());
    for (const ISceneNode* child : node->getChildren())
        Names(child, out);
}

// Lets a node go: one under a parent leaves it; one without a parent lets its own reference go, and the
// creator's when it was made with new (an engine add call has dropped that one already).
void Release(ISceneNode* node)
{
    if (node->getParent() != nullptr)
    {
        node->remove();
        return;
    }
    // The count is read before setParent(nullptr), because that call may let the last reference go
    // and the node must not be touched after it. A count above one means the creator's reference
    // is still there to drop.
    const bool creatorHolds = node->getReferenceCount() > 1;
    node->setParent(nullptr);
    if (creatorHolds)
        node->drop();
}

// The multiplier of 2 puts the floor of the light's reach at 500 x 2 = 1000, and the colours
// differ from one another so that a result shows which of them it came from.
SunDeclaration Sun(int32_t type)
{
    TiXmlElement entry("sun");
    SunDeclaration sun(entry);
    sun.type = type;
    sun.color1 = irr::video::SColor(0x10FF8000);
    sun.color2 = irr::video::SColor(0x20FFFF00);
    sun.coronacolor = irr::video::SColor(0xFFFFA040);
    sun.lightcolor = irr::video::SColor(0xFFFFFFFF);
    sun.radiusmultiplier = 2.0f;
    return sun;
}

TEST(SunNode, EachTypeBuildsItsTreeAndItsLight)
{
    NullDevice device;
    effects::SunWorld world{device.scene(), 0, nullptr, 0.0f};
    struct Case
    {
        int32_t type;
        std::vector<std::string> names;
    };
    // Type 7 expects the tree of type 0: a type outside the known ones falls back to the particle
    // sun instead of giving null.
    for (const Case& c : {Case{0, {"particle_sun_center", "particle_sun_corona"}},
                          Case{1, {"sphere_sun_mesh", "sphere_sun_corona"}},
                          Case{2, {"dark_sun_water_surface_a", "dark_sun_water_surface_b", "dark_sun_core"}},
                          Case{7, {"particle_sun_center", "particle_sun_corona"}}})
    {
        const SunDeclaration sun = Sun(c.type);
        ISceneNode* light = nullptr;
        // Two nodes come back: the sun's root as the result and the light through the third
        // argument. The light hangs under the scene's root, not under the sun, so each is released
        // on its own.
        ISceneNode* root = effects::BuildSunNode(&sun, 10.0f, &light, world);
        ASSERT_NE(root, nullptr) << c.type;
        std::vector<std::string> names;
        Names(root, names);
        EXPECT_EQ(names, c.names) << c.type;
        ASSERT_NE(light, nullptr);
        EXPECT_STREQ(light->getName(), "sun_lamp");
        // In the scene until its caller places it: a light outside the scene lights nothing.
        EXPECT_EQ(light->getParent(), device.scene()->getRootSceneNode());
        // The reach never falls below 500 x the factor.
        light->OnAnimate(0);
        EXPECT_FLOAT_EQ(static_cast<irr::scene::ILightSceneNode*>(light)->getRadius(), 1000.0f);
        // At scale 1 the floor hides what the sun's size adds. A scale of 40 lifts the reach to
        // 2000, which shows that the light reads the root's scale again when it animates.
        root->setScale({40, 40, 40});
        light->OnAnimate(1);
        EXPECT_FLOAT_EQ(static_cast<irr::scene::ILightSceneNode*>(light)->getRadius(), 2000.0f);
        // The light goes first, so that the root whose scale it reads outlives it.
        Release(light);
        Release(root);
    }
    EXPECT_EQ(effects::BuildSunNode(nullptr, 10.0f, nullptr, world), nullptr);
}

TEST(SunNode, LevelZeroSphereSunIsLowLitHalfwayToWhiteWithAWideCorona)
{
    NullDevice device;
    effects::SunWorld world{device.scene(), 0, nullptr, 0.0f};
    const SunDeclaration sun = Sun(1);
    ISceneNode* root = effects::BuildSunNode(&sun, 100.0f, nullptr, world);
    ASSERT_NE(root, nullptr);
    ISceneNode* sphere = root->getSceneManager()->getSceneNodeFromName("sphere_sun_mesh", root);
    ASSERT_NE(sphere, nullptr);
    // Each channel of color1 moves halfway to white: FF stays FF, 80 becomes C0 and 00 becomes 80.
    // The alpha is FF, not the declared 10.
    EXPECT_EQ(sphere->getMaterial(0).EmissiveColor.color, 0xFFFFC080u);
    EXPECT_EQ(sphere->getRotation().Y, 0.0f);
    ISceneNode* corona = root->getSceneManager()->getSceneNodeFromName("sphere_sun_corona", root);
    ASSERT_NE(corona, nullptr);
    const irr::core::dimension2df size = static_cast<irr::scene::IBillboardSceneNode*>(corona)->getSize();
    EXPECT_EQ(size.Width, 1000.0f);
    EXPECT_EQ(size.Height, 900.0f);
    Release(root);
}

TEST(SunNode, SphereMeshesFollowTheSizeTable)
{
    struct Case
    {
        float size;
        int32_t level;
        float detail;
        const char* name;
        int32_t segments;
    };
    // The rows sit at the table's edges: 400 still takes 32 segments and 400.5 takes 64, level 0
    // forces the low mesh even at 500, and at size 1.5 the detail decides between 2 and 6
    // segments.
    for (const Case& c : {Case{1.5f, 3, 0.1f, "sunSphereFlat", 2}, Case{1.5f, 3, 0.05f, "sunSphereTiny", 6},
                          Case{19.0f, 3, 0, "sunSphereLow", 16}, Case{500.0f, 0, 0, "sunSphereLow", 16},
                          Case{400.0f, 3, 0, "sunSphere", 32}, Case{400.5f, 3, 0, "sunSphereLarge", 64}})
    {
        int32_t segments = 0;
        EXPECT_STREQ(effects::SunSphereMeshName(c.size, c.level, c.detail, &segments), c.name) << c.size;
        EXPECT_EQ(segments, c.segments) << c.size;
    }
}

TEST(SunNode, AParticleSunEmitsOnePerMillisecondAtMostAThousandAFrame)
{
    NullDevice device;
    // The sun puts its particles into a shared sprite node, so these nodes must exist before Emit
    // and are released only after the sun.
    effects::CreatePointSpriteNodes(device.scene(), 0);
    auto* sun = new effects::SunParticleNode(device.scene(), 10.0f, irr::video::SColor(0xFFFF0000),
                                             irr::video::SColor(0xFFFFFF00), 0);
    // Of 5000 ms only 1000 count; 999 particles go out and one stays owed, and the other 4000 are
    // forgotten. The one owed stays back afterwards: 1 + 0 emits 0 and 1 + 3 emits 3.
    EXPECT_EQ(sun->Emit(5000), 999);
    EXPECT_EQ(sun->Debt(), 1);
    EXPECT_EQ(effects::GetPointSpriteNode(effects::kSunSpriteSlot)->ParticleCount(), 999u);
    EXPECT_EQ(sun->Emit(0), 0);
    EXPECT_EQ(sun->Emit(3), 3);
    Release(sun);
    effects::ReleasePointSpriteNodes();
}

TEST(BillboardExplosion, PlaysForItsDurationAndClampsTheLastFrame)
{
    NullDevice device;
    device.scene()->setActiveCamera(device.scene()->addCameraSceneNode(device.scene()->getRootSceneNode()));
    effects::CreatePointSpriteNodes(device.scene(), 0);
    struct LooseExplosion : Explosion
    {
        LooseExplosion() { m_properlyRemoved = true; }
    } explosion;
    explosion.m_lifetime = 1000;
    explosion.m_size = 0;
    // The clock is set before the node is made, since the node counts from its creation: 10700
    // then reads as 0.7 s elapsed.
    GameClock = 10000;
    auto* node = new effects::BillboardExplosionNode(device.scene(), &explosion);
    EXPECT_FLOAT_EQ(node->Duration(), 0.8f);
    EXPECT_FLOAT_EQ(node->Radius(), 50.0f);
    for (int64_t t = 10100; t <= 10700; t += 100)
    {
        GameClock = t;
        node->render();
        // The puff born at 0.3 s lives to the end: 0.5 s, aged from its first frame.
        if (t == 10500)
        {
            EXPECT_EQ(node->Puffs().size(), 1u);
        }
    }
    EXPECT_FALSE(node->RefractionPending());
    EXPECT_NEAR(node->Elapsed(), 0.7f, 1e-4f);
    // Unclamped, this frame would stand at 2.0 s. It is held at the duration of 0.8 s, which is
    // also where the last puff ends.
    GameClock = 12000;
    node->render();
    EXPECT_FLOAT_EQ(node->Elapsed(), 0.8f);
    EXPECT_TRUE(node->Puffs().empty());
    // The radius follows the explosion's size after construction too. Size 0 stands for the
    // default of 50, while -10 gives 1.5 times itself, sign kept.
    explosion.m_size = -10;
    EXPECT_FLOAT_EQ(node->Radius(), -15.0f);
    Release(node);
    effects::ReleasePointSpriteNodes();
    // The clock is a global, so it is put back for the tests that run after this one in the same
    // process.
    GameClock = 0;
}

// The burst's emitter stands where the explosion is, and follows it.
TEST(ExplosionParticles, TheBurstIsEmittedWhereTheExplosionIs)
{
    NullDevice device;
    particles::InitParticleSystems(device.device);
    {
        struct LooseExplosion : Explosion
        {
            LooseExplosion() { m_properlyRemoved = true; }
        } explosion;
        explosion.m_hitMark = 40;
        explosion.m_x = 400.0;
        explosion.m_y = -30.0;
        auto* node = new effects::ExplosionParticleNode(device.scene(), &explosion, 2);
        // The parent takes its own reference, so the drop below leaves the scene as the owner and
        // node->remove() ends the node.
        device.scene()->getRootSceneNode()->addChild(node);
        node->drop();
        particles::ParticleSystem* system = particles::FindParticleSystem(node->Handle());
        ASSERT_NE(system, nullptr);
        ISceneNode* emitter = system->binding.Node();
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->getAbsolutePosition(), irr::core::vector3df(400.f, -30.f, 0.f));
        explosion.m_x = -50.0;
        explosion.m_y = 70.0;
        // Animating from the scene's root reaches the explosion node through its parent, as a
        // frame would, and brings the emitter to the new place.
        device.scene()->getRootSceneNode()->OnAnimate(16);
        EXPECT_EQ(emitter->getAbsolutePosition(), irr::core::vector3df(-50.f, 70.f, 0.f));
        node->remove();
        particles::ReleaseObjectParticleSystems(explosion);
    }
    // The systems go while the device is still alive; the null device then detaches the module
    // from one that ends with this test.
    particles::DestroyAllParticleSystems();
    particles::InitParticleSystems(nullptr);
}

} // namespace

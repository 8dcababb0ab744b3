// The shock wave's node: its plasma systems on the wave's arc, the missing first system, the frozen post
// pass and the fade-out when it goes. The tractor beam's node: the ring width, the ring mesh, the sections
// travelling along the beam in either direction and the frozen post pass.
#include "core/process_values.h"
#include "effects/particles/kinds/adv_plasma.h"
#include "effects/particles/kinds/shockwave_particles.h"
#include "effects/particles/kinds/tractor_beam_particles.h"
#include "effects/particles/particle_hooks.h"
#include "effects/particles/particle_random.h"
#include "effects/particles/particle_registry.h"
#include "effects/shockwave_node.h"
#include "effects/tractor_beam_node.h"
#include "model/objects/effect.h"
#include "model/objects/projectile.h"
#include "model/sob_fixture.h"
#include "rendering/rendering_manager.h"
#include "support/log_capture.h"
#include "support/null_device.h"
#include "visage/declarations/particle_system_definition.h"

#include <ISceneManager.h>
#include <SMeshBuffer.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
using irr::core::vector3df;

// A node made without a parent holds itself until told it has none; then the creator's reference goes.
void Discard(irr::scene::ISceneNode* node)
{
    node->setParent(nullptr);
    node->drop();
}

struct TestShockwave : Shockwave
{
    TestShockwave() { m_properlyRemoved = true; }
};

struct TestTractor : TractorBeam
{
    TestTractor() { m_properlyRemoved = true; }
};

class ShockwaveNodeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        particles::InitParticleSystems(device_.device);
        savedClock_ = GameClock;
        GameClock = 10000;
        definition_.name = "wave";
        definition_.atlasTexture = "Textures/Particles/optical_flares_128_4x2.png";
        definition_.atlasWidth = 4;
        definition_.atlasHeight = 2;
        definition_.max_quantity = 8.f;
        definition_.emission_rate = 4.f;
        definition_.lifespan_min = definition_.lifespan_max = 1.f;
        // Radius 100 now: 100 units a second for one second.
        wave_.m_spawnTime = 9000;
        wave_.m_expandSpeed = 100.0;
        wave_.m_heading = 0.5;
        wave_.m_arcHalfWidth = 0.25;
        wave_.m_x = 40;
        wave_.m_y = -20;
        wave_.m_ix = 40;
        wave_.m_iy = -20;
    }
    void TearDown() override
    {
        particles::DestroyAllParticleSystems();
        particles::InitParticleSystems(nullptr);
        GameClock = savedClock_;
    }

    static particles::adv_plasma::AdvancedPlasmaParticles* Plasma(uint64_t handle)
    {
        return dynamic_cast<particles::adv_plasma::AdvancedPlasmaParticles*>(particles::FindParticleSystem(handle));
    }

    NullDevice device_;
    ParticleSystemDefinition definition_;
    TestShockwave wave_;
    int64_t savedClock_ = 0;
};

TEST_F(ShockwaveNodeTest, OneDefinitionGivesOneSystemThatFollowsTheArcAndFadesWithTheNode)
{
    auto* node = new effects::ShockwaveSceneNode(device_.scene(), &wave_, &definition_, nullptr, nullptr);
    EXPECT_STREQ(node->getName(), "shockwave");
    EXPECT_EQ(node->Handle(1), particles::kNullParticleHandle);
    EXPECT_EQ(node->Handle(2), particles::kNullParticleHandle);
    auto* plasma = Plasma(node->Handle(0));
    ASSERT_NE(plasma, nullptr);
    EXPECT_EQ(plasma->ringMode, 1);
    EXPECT_DOUBLE_EQ(plasma->ringCentre, 0.5);
    EXPECT_DOUBLE_EQ(plasma->ringHalfWidth, 0.25);
    EXPECT_DOUBLE_EQ(plasma->ringRadius, 100.0);
    EXPECT_TRUE(plasma->clock.Running());
    EXPECT_EQ(plasma->binding.Target(), &wave_);
    ASSERT_NE(plasma->binding.Node(), nullptr);
    EXPECT_EQ(plasma->binding.Node()->getParent(), device_.scene()->getRootSceneNode());

    // Half a second on, the arc has grown and the box sits on the arc's corner.
    GameClock += 500;
    node->OnAnimate(0);
    EXPECT_DOUBLE_EQ(plasma->ringRadius, 150.0);
    const Shockwave::Bounds bounds = wave_.GetBounds();
    const vector3df corner(static_cast<float>(bounds.left), static_cast<float>(bounds.top), -10.0f);
    EXPECT_EQ(node->getBoundingBox().MinEdge, corner);
    EXPECT_EQ(node->getBoundingBox().MaxEdge, corner);

    // While the post pass draws, the box and the arc stay where they were.
    node->setPostProcessPass(true);
    GameClock += 500;
    node->OnAnimate(0);
    EXPECT_DOUBLE_EQ(plasma->ringRadius, 150.0);
    EXPECT_EQ(node->getBoundingBox().MinEdge, corner);
    node->setPostProcessPass(false);
    node->OnAnimate(0);
    EXPECT_DOUBLE_EQ(plasma->ringRadius, 200.0);

    // The node goes; its system stops and is destroyed by the registry once its particles have died.
    const uint64_t handle = node->Handle(0);
    Discard(node);
    ASSERT_EQ(particles::FindParticleSystem(handle), plasma);
    EXPECT_FALSE(plasma->clock.Running());
    EXPECT_NE(plasma->flags & particles::kDestroyWhenDead, 0u);
}

TEST_F(ShockwaveNodeTest, WithoutAFirstSystemItSaysSoAndKeepsTheOthers)
{
    LogCapture log;
    auto* node = new effects::ShockwaveSceneNode(device_.scene(), &wave_, nullptr, &definition_, &definition_);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                "Invalid particle system for shockwave scene node! Needs at least one valid system!"});
    EXPECT_EQ(node->Handle(0), particles::kNullParticleHandle);
    ASSERT_NE(Plasma(node->Handle(1)), nullptr);
    ASSERT_NE(Plasma(node->Handle(2)), nullptr);
    EXPECT_DOUBLE_EQ(Plasma(node->Handle(2))->ringRadius, 100.0);
    Discard(node);
}

TEST(ShockwaveParticles, EmissionGrowsWithTheRadiusOverTheArc)
{
    EXPECT_FLOAT_EQ(particles::shockwave::ShockwaveEmissionRate(0.f, 1.f), 15.f);
    EXPECT_FLOAT_EQ(particles::shockwave::ShockwaveEmissionRate(100.f, 0.5f), 87.5f);
    EXPECT_FLOAT_EQ(particles::shockwave::ShockwaveEmissionRate(100.f, 0.f), 0.f);
}

TEST_F(ShockwaveNodeTest, TheFlameKindIsBornOnTheArcAndThrownAlongTheWave)
{
    wave_.m_direction[0] = 1.f;
    for (const double halfWidth : {0.25, 0.0})
    {
        wave_.m_arcHalfWidth = halfWidth;
        const uint64_t handle = particles::CreateParticleSystem(particles::kShockwave);
        auto* flame = dynamic_cast<particles::shockwave::ShockwaveParticles*>(particles::FindParticleSystem(handle));
        ASSERT_NE(flame, nullptr);
        EXPECT_NE(flame->binding.Node(), nullptr);
        flame->binding.SetTarget(&wave_);
        flame->clock.SetRunning(true);
        for (uint32_t time = 10000; time <= 11000; time += 50)
            flame->Update(time);
        // Radius 100 here: (100 x 1.6 + 15) over the half-width.
        EXPECT_FLOAT_EQ(flame->parameters.GetFloat(0x11), 175.f * static_cast<float>(halfWidth));
        const SPK::Group& group = *flame->driver.Group();
        if (halfWidth == 0.0)
        {
            EXPECT_EQ(group.getNbParticles(), 0u);
            continue;
        }
        ASSERT_GT(group.getNbParticles(), 20u);
        for (std::size_t i = 0; i < group.getNbParticles(); ++i)
        {
            const SPK::Particle& particle = group.getParticle(i);
            // Born on the arc at radius 100 round (40, -20) and thrown along x; later steps move it on.
            const irr::core::vector3df& velocity = particle.velocity();
            EXPECT_GE(velocity.X, 0.f);
            EXPECT_LT(velocity.X, 200.f);
            EXPECT_FLOAT_EQ(velocity.Y, 0.f);
            const float y = -(particle.position().Y + 20.f);
            EXPECT_GE(std::asin(std::clamp(y / 100.f, -1.f, 1.f)), 0.25f - 1e-3f);
            EXPECT_LE(std::asin(std::clamp(y / 100.f, -1.f, 1.f)), 0.75f + 1e-3f);
        }
        // Without its wave it emits nothing more but keeps what it has.
        flame->binding.SetTarget(nullptr);
        flame->Update(11050);
        EXPECT_FLOAT_EQ(flame->parameters.GetFloat(0x11), 0.f);
        EXPECT_GT(group.getNbParticles(), 0u);
    }
}

TEST(TractorBeamNode, RingWidthFollowsTheTargetsLargerSize)
{
    TestSob small, large, wide;
    small.m_size = 10;
    large.m_size = 1000;
    wide.m_size = 10;
    wide.m_size2 = 200;
    EXPECT_FLOAT_EQ(effects::TractorRingWidth(nullptr), 50.0f);
    EXPECT_FLOAT_EQ(effects::TractorRingWidth(&small), 24.75f);
    EXPECT_FLOAT_EQ(effects::TractorRingWidth(&large), 132.0f);
    EXPECT_FLOAT_EQ(effects::TractorRingWidth(&wide), 66.0f);
}

TEST(TractorBeamNode, RingMeshIsABandWithBrightCentreLines)
{
    for (const bool high : {true, false})
    {
        irr::scene::SMesh* mesh = effects::MakeTractorRingMesh(irr::video::SColor(0xFF00AA00), high);
        const int segments = high ? 64 : 32;
        ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
        const auto* buffer = static_cast<const irr::scene::SMeshBuffer*>(mesh->getMeshBuffer(0));
        EXPECT_EQ(buffer->Vertices.size(), 5u * (segments + 1));
        EXPECT_EQ(buffer->Indices.size(), 24u * segments);
        // Faint, base, bright, base, faint across the band; base has the colour's alpha halved.
        const irr::u32 expected[5] = {0x3F005500, 0x7F00AA00, 0xBF7FD47F, 0x7F00AA00, 0x3F005500};
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(buffer->Vertices[static_cast<irr::u32>(row)].Color.color, expected[row]) << row;
        // The second column's first quad: (5, 0, 1) and (5, 1, 6).
        const std::vector<irr::u16> first(buffer->Indices.const_pointer(), buffer->Indices.const_pointer() + 6);
        EXPECT_EQ(first, (std::vector<irr::u16>{5, 0, 1, 5, 1, 6}));
        const irr::core::aabbox3df box = mesh->getBoundingBox();
        EXPECT_NEAR(box.MinEdge.X, -1.0f, 1e-5f);
        EXPECT_NEAR(box.MaxEdge.Y, 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(box.MaxEdge.Z, 0.15f);
        mesh->drop();
    }
}

class TractorBeamNodeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedClock_ = GameClock;
        GameClock = 0;
        rendering::SetRenderingManager(&manager_);
        source_.m_id = 1;
        target_.m_id = 2;
        target_.m_x = 300;
        target_.m_size = 10;
        beam_.m_sourceLink.Attach(&source_, 1, static_cast<TractorPull*>(&beam_), source_.m_tractorSink);
        beam_.m_targetLink.Attach(&target_, 2, static_cast<TractorPull*>(&beam_), target_.m_tractorSink);
    }
    void TearDown() override
    {
        rendering::SetRenderingManager(nullptr);
        GameClock = savedClock_;
    }

    std::vector<float> Phases(const effects::TractorBeamSceneNode& node) const
    {
        std::vector<float> phases;
        for (irr::u32 i = 0; i < node.Sections().size(); ++i)
            phases.push_back(node.Sections()[i].phase);
        return phases;
    }

    NullDevice device_;
    // Its last drawn frame is at time 0: each animation steps by the game clock.
    rendering::RenderingManager manager_{device_.device, nullptr};
    TestSob source_;
    TestSob target_;
    TestTractor beam_;
    int64_t savedClock_ = 0;
};

TEST_F(TractorBeamNodeTest, SectionsTravelAlongTheBeamAndExpire)
{
    for (const double direction : {1.0, 0.0})
    {
        beam_.m_beamValue = direction;
        GameClock = 0;
        auto* node = new effects::TractorBeamSceneNode(&beam_, irr::video::SColor(0xFF00AA00), true, device_.scene());
        EXPECT_STREQ(node->getName(), "tractor_beam");
        EXPECT_EQ(Phases(*node), (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));

        // One second: a new ring is born at the source's end and every ring moves on by 0.175.
        GameClock = 1000;
        node->OnAnimate(0);
        EXPECT_FLOAT_EQ(node->RingWidth(), 24.75f);
        EXPECT_FLOAT_EQ(node->RingTimer(), 0.8f);
        const std::vector<float> phases = Phases(*node);
        ASSERT_EQ(phases.size(), 6u);
        EXPECT_NEAR(phases[0], 0.025f, 1e-5f);
        EXPECT_NEAR(phases[5], 0.825f, 1e-5f);
        // Each ring sits on the line at its phase, turned to face along it, at its scale.
        for (irr::u32 i = 0; i < node->Sections().size(); ++i)
        {
            const effects::TractorSection& section = node->Sections()[i];
            const float v = direction > 0 ? section.phase : 1.0f - section.phase;
            const vector3df centre = section.transformation.getTranslation();
            EXPECT_NEAR(centre.X, 300.0f * v, 1e-3f);
            EXPECT_NEAR(centre.Y, 0.0f, 1e-3f);
            vector3df rim(0, 1, 0), axis(0, 0, 1);
            section.transformation.transformVect(rim);
            section.transformation.rotateVect(axis);
            EXPECT_NEAR(rim.getDistanceFrom(centre), effects::TractorRingScale(section.phase, 24.75f), 1e-3f);
            EXPECT_NEAR(std::abs(axis.normalize().X), 1.0f, 1e-4f);
        }

        // Two seconds more: the first two rings have passed the end and are gone.
        GameClock = 2000;
        node->OnAnimate(0);
        EXPECT_EQ(node->Sections().size(), 5u);
        Discard(node);
    }
}

TEST_F(TractorBeamNodeTest, PostPassFreezesTheRings)
{
    auto* node = new effects::TractorBeamSceneNode(&beam_, irr::video::SColor(0xFF00AA00), false, device_.scene());
    node->setPostProcessPass(true);
    GameClock = 3000;
    node->OnAnimate(0);
    EXPECT_EQ(Phases(*node), (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    EXPECT_FLOAT_EQ(node->RingTimer(), 0.8f);
    Discard(node);
}

TEST(TractorBeamParticles, ASparkPastOneIsInTheTargetsCloud)
{
    const particles::tractor_beam::SparkPath shaft = particles::tractor_beam::SparkPathOf(1.0f);
    EXPECT_FALSE(shaft.head);
    EXPECT_FLOAT_EQ(shaft.along, 0.85f);
    EXPECT_FLOAT_EQ(shaft.pull, 0.0f);
    const particles::tractor_beam::SparkPath head = particles::tractor_beam::SparkPathOf(1.0001f);
    EXPECT_TRUE(head.head);
    EXPECT_GT(head.pull, 0.0f);
    EXPECT_LT(head.pull, 0.001f);
}

TEST_F(TractorBeamNodeTest, SparksFillTheBeamWhileItShowsAndDieWhenItIsHidden)
{
    particles::InitParticleSystems(device_.device);
    particles::ResetParticleStreams();
    auto* node = new effects::TractorBeamSceneNode(&beam_, irr::video::SColor(0xFF00AA00), true, device_.scene());
    auto* sparks =
        dynamic_cast<particles::tractor_beam::TractorBeamParticles*>(particles::FindParticleSystem(node->Handle()));
    ASSERT_NE(sparks, nullptr);
    // 300 apart, a target of size 10: a tenth of the reference length, a spiral of radius 0.8 x 5.
    EXPECT_FLOAT_EQ(sparks->parameters.GetFloat(0x10), 50.0f);
    EXPECT_FLOAT_EQ(sparks->parameters.GetFloat(0x70), 3.0f);
    EXPECT_FLOAT_EQ(sparks->radius, 4.0f);
    EXPECT_EQ(sparks->end, vector3df(300, 0, 0));

    // The first update fills the group as built; the count of 50 holds from the next.
    sparks->Update(10);
    node->OnAnimate(0);
    sparks->Update(20);
    EXPECT_EQ(sparks->shaftTarget, 35u);
    EXPECT_EQ(sparks->axis, vector3df(1, 0, 0));
    EXPECT_FLOAT_EQ(sparks->length, 300.0f);
    const SPK::Group& group = *sparks->driver.Group();
    // Topped up before the step, in which the odd spark reaches its end.
    ASSERT_LE(group.getNbParticles(), 50u);
    ASSERT_GE(group.getNbParticles(), 45u);
    int onTheSpiral = 0;
    for (std::size_t i = 0; i < group.getNbParticles(); ++i)
    {
        const vector3df& at = group.getParticle(i).position();
        EXPECT_GE(at.X, -1e-3f);
        EXPECT_LE(at.X, 300.0f + 2.5f * 5.0f + 1e-3f);
        if (std::abs(std::hypot(at.Y, at.Z) - 4.0f) < 1e-3f)
            ++onTheSpiral;
    }
    EXPECT_GT(onTheSpiral, 25);

    // Refreshed each shown frame, the group stays full; hidden, the sparks die at the next update.
    node->OnAnimate(0);
    sparks->Update(30);
    EXPECT_GE(group.getNbParticles(), 45u);
    node->setVisible(false);
    node->OnRegisterSceneNode();
    sparks->Update(40);
    sparks->Update(50);
    EXPECT_EQ(group.getNbParticles(), 0u);
    Discard(node);
    particles::DestroyAllParticleSystems();
    particles::InitParticleSystems(nullptr);
}

} // namespace

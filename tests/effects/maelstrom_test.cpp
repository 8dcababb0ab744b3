// Maelstrom cloud particles: reading the clouds, the layout's angles and puff count, the per-puff fades and
// a filled group.
#include "effects/particles/kinds/maelstrom.h"
#include "effects/particles/particle_random.h"
#include "effects/particles/particle_registry.h"
#include "effects/spk/irr/frame_rate.h"
#include "effects/spk/random.h"
#include "effects/spk/system.h"
#include "game/lag_killer.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <cmath>

namespace particles
{
namespace
{

using maelstrom::MaelstromParticles;

// The frame rate, the random seed and the random streams are pinned before the system is made, so
// that a run repeats exactly. They are global, as are the lag overrides.
class MaelstromTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitParticleSystems(device.device);
        SPK::IRR::SetFixedFrameRate(60);
        SPK::SetRandomSeed(7);
        ResetParticleStreams();
        for (int32_t entry : {3, 14})
            SetLagKillerOverride(entry, 0.f);
        handle = CreateParticleSystem(kMaelstrom);
        // The cast gives null both for a dead handle and for a system of another kind. The
        // registry keeps ownership, so this pointer is dead once TearDown destroys the handle.
        cloud = dynamic_cast<MaelstromParticles*>(FindParticleSystem(handle));
        ASSERT_NE(cloud, nullptr);
    }
    void TearDown() override
    {
        // This has to come before the members go: the system's node lives in the scene of the
        // device, which is destroyed after TearDown.
        DestroyParticleSystem(handle);
        SPK::IRR::SetFixedFrameRate(0);
        // The layout's pre-run switched the kit to real steps; the set-up's mode for the next test.
        SPK::System::setStepMode(SPK::STEP_REAL);
        for (int32_t entry : {3, 14})
            SetLagKillerOverride(entry, -1.f);
    }

    NullDevice device;
    uint64_t handle = kNullParticleHandle;
    MaelstromParticles* cloud = nullptr;
};

TEST_F(MaelstromTest, ReadsCloudsUpToTheFirstMissingOrFlatBox)
{
    cloud->ReadClouds(); // nothing declared: one default cloud
    EXPECT_EQ(cloud->CloudCount(), 1);
    EXPECT_EQ(cloud->CloudBox(0).MinEdge, irr::core::vector3df(-1, -1, -1));
    EXPECT_FLOAT_EQ(cloud->CloudColour(0).g, 1.f);
    EXPECT_GE(cloud->CloudSpeed(0), 0.5f);
    EXPECT_LT(cloud->CloudSpeed(0), 5.f);

    decls::KeyValues& values = cloud->parameters;
    values.SetVectorPair(0x60, {-2, -2, -1, 2, 2, 1});
    values.SetVectorPair(0x61, {0, 0, 0, 1, 1, 1});
    // The box has no extent in x (0 to 0), so the valid box at 0x63 behind it is never reached and
    // the count stays at 2.
    values.SetVectorPair(0x62, {0, 0, 0, 0, 1, 1}); // flat: stops the reading
    values.SetVectorPair(0x63, {0, 0, 0, 1, 1, 1});
    // Green and blue lie near the ends of the range on purpose: a jitter of up to 0.1 could take
    // 0.95 to 1.05 and 0.02 to -0.08, so the checks below prove the clamp to 0..1. Alpha is not
    // jittered.
    values.SetColour(0x90, {0.5f, 0.95f, 0.02f, 0.7f});
    values.SetFloat(0x70, 3.f);
    cloud->ReadClouds();
    ASSERT_EQ(cloud->CloudCount(), 2);
    EXPECT_FLOAT_EQ(cloud->CloudSpeed(0), 3.f);
    const decls::Colour4& jittered = cloud->CloudColour(1);
    EXPECT_NEAR(jittered.r, 0.5f, 0.1f);
    EXPECT_LE(jittered.g, 1.f);
    EXPECT_GE(jittered.b, 0.f);
    EXPECT_FLOAT_EQ(jittered.a, 0.7f);

    // Without a first colour the declared clouds give way to the default one.
    decls::KeyValues& bare = cloud->parameters;
    // A fresh record on the same schema drops the values set above. The reference still names the
    // cloud's own parameters.
    bare = decls::KeyValues(bare.Schema());
    bare.SetVectorPair(0x60, {-2, -2, -1, 2, 2, 1});
    cloud->ReadClouds();
    EXPECT_EQ(cloud->CloudCount(), 1);
    EXPECT_EQ(cloud->CloudBox(0).MaxEdge, irr::core::vector3df(1, 1, 1));
}

TEST_F(MaelstromTest, LayoutSetsTheAnglesAndAPuffCountWithinItsLimits)
{
    decls::KeyValues& values = cloud->parameters;
    values.SetFloat(0xB0, 25.f);
    values.SetFloat(0xD0, 0.03f);
    values.SetFloat(0x10, 100.f);
    cloud->binding.Node()->setScale({2, 2, 2});
    // Irrlicht keeps the absolute transform cached, so the new scale does not show in it until
    // this call.
    cloud->binding.Node()->updateAbsolutePosition();
    cloud->ReadClouds();
    cloud->Layout();
    // The default box's corner (1, 1, 1) scaled by 2 lies sqrt(12) = 3.46 from the centre, which
    // gives 346 before the cut.
    EXPECT_EQ(cloud->driver.Group()->getParticleLimit(), 256u); // trunc(sqrt(12) x 100) cut to 256
    const std::array<float, 4>& angle = cloud->driver.Model()->getParamValues(SPK::PARAM_ANGLE);
    // 25 x 0.03 = 0.75, so the range runs from -0.75 pi to 0.75 pi, about 2.356 either way.
    EXPECT_NEAR(angle[1], 0.75f * 3.14159265f, 1e-4f);
    EXPECT_NEAR(angle[0], -0.75f * 3.14159265f, 1e-4f);

    values.SetFloat(0x10, 0.f);
    cloud->Layout();
    // A product of 0 is raised to 1, so the group never gets a limit of zero.
    EXPECT_EQ(cloud->driver.Group()->getParticleLimit(), 1u);
}

TEST_F(MaelstromTest, PuffsFadeAtTheEdgeAndOverTheirLife)
{
    EXPECT_FLOAT_EQ(maelstrom::EdgeFade(0.5f, 1.f), 1.f);
    // Halfway through the outer tenth (0.9 to 1.0) the fade is at one half.
    EXPECT_NEAR(maelstrom::EdgeFade(0.95f, 1.f), 0.5f, 1e-5f);
    EXPECT_LT(maelstrom::EdgeFade(1.f, 1.f), 0.f); // killed
    EXPECT_FLOAT_EQ(maelstrom::LifeEnvelope(0.f), 0.f);
    EXPECT_NEAR(maelstrom::LifeEnvelope(0.1f), 1.f, 1e-4f);
    EXPECT_FLOAT_EQ(maelstrom::LifeEnvelope(0.5f), 1.f);
    EXPECT_NEAR(maelstrom::LifeEnvelope(1.f), 0.f, 1e-4f);
}

TEST_F(MaelstromTest, TheGroupIsKeptFull)
{
    decls::KeyValues& values = cloud->parameters;
    values.SetFloat(0xB0, 10.f);
    values.SetFloat(0x10, 20.f);
    values.SetFloat(0xF0, 1.f);
    values.SetFloat(0xF1, 0.25f);
    values.SetFloat(0xA0, 0.f); // no pulse
    cloud->clock.SetRunning(true);
    cloud->Update(1000);
    cloud->Update(1016);
    SPK::Group& group = *cloud->driver.Group();
    EXPECT_EQ(group.getNbParticles(), group.getParticleLimit());
    // Without this check an empty group with a limit of 0 would pass, and the loop below would
    // test nothing.
    EXPECT_GT(group.getNbParticles(), 0u);
    for (std::size_t i = 0; i < group.getNbParticles(); ++i)
    {
        const float alpha = group.getParticle(i).getParamCurrentValue(SPK::PARAM_ALPHA);
        EXPECT_GE(alpha, 0.f);
        EXPECT_LE(alpha, 1.f);
        EXPECT_FALSE(std::isnan(alpha));
    }
}

} // namespace
} // namespace particles

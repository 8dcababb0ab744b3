// Flare trail particles: the shared flow budget, the flare's flash in and out, and a system's flare, glow and
// trail.
#include "effects/optical_flare_node.h"
#include "effects/particles/kinds/flare_trail.h"
#include "effects/particles/particle_registry.h"
#include "effects/spk/irr/frame_rate.h"
#include "game/lag_killer.h"
#include "rendering/extended_billboard_node.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

namespace particles
{
namespace
{

using namespace particles::flaretrail;

// Checks how flare trail particles divide one flow between them, how bright the flare is as it
// starts and stops, and how a complete system behaves when stepped by hand. Trails first note
// their flow in a budget and then ask again for their share, so the two passes cannot be merged.
// The system test passes millisecond times to Update and switches the system's clock to start and
// stop births. It works on the global budget, frame rate and lag overrides, which it resets or
// puts back.
TEST(FlareTrailBudget, SharesTheFlowOfAllTrailsByDetailAndLag)
{
    struct Case
    {
        int trails;
        int32_t level;
        float lag;
        int32_t flow;
    };
    // Ten trails at 100 come to 1000 and two at 25 come to 50. Twelve at 4 come to 48, as shares
    // are whole numbers: 120 x 50 / 1440 is 4.17. A lone trail keeps its full 120.
    const Case cases[] = {{10, 2, 0.f, 100}, {2, 0, 1.f, 25}, {12, 0, 1.f, 4}, {1, 3, 0.f, 120}, {3, 7, 0.f, 100}};
    for (const Case& c : cases)
    {
        FlowBudget budget;
        std::vector<int32_t> largest(static_cast<std::size_t>(c.trails), 0);
        // The results of this first pass are dropped, because an early trail sees a total that
        // still lacks the later ones.
        for (int32_t& l : largest)
            budget.Share(l, 120, c.level, c.lag);
        EXPECT_EQ(budget.Total(), 120 * c.trails);
        // Every trail's share once all have noted their flow.
        for (int32_t& l : largest)
            EXPECT_EQ(budget.Share(l, 120, c.level, c.lag), c.flow) << c.trails << " trails at level " << c.level;
        // Asking twice must not count a flow twice, or giving back one amount per trail would
        // leave a remainder.
        for (int32_t l : largest)
            budget.Release(l);
        EXPECT_EQ(budget.Total(), 0);
    }
}

TEST(FlareTrailFlash, FlashesUpOverASecondAndOutWithinAFifth)
{
    EXPECT_FLOAT_EQ(FlashCubic(0.f), 0.f);
    EXPECT_FLOAT_EQ(FlashCubic(1.f), 1.f);
    EXPECT_FLOAT_EQ(FlareIntensity(true, 0.5f, 1000), 2.0f);
    EXPECT_FLOAT_EQ(FlareIntensity(true, 3.f, 1000), 1.0f);
    EXPECT_FLOAT_EQ(FlareIntensity(true, 0.5f, 0), 1.0f); // a clock never started
    EXPECT_FLOAT_EQ(FlareIntensity(false, 0.f, 1000), 1.0f);
    EXPECT_FLOAT_EQ(FlareIntensity(false, 0.2f, 1000), 0.0f);
    // Past the fifth of a second the intensity stays at exactly 0 and does not turn negative.
    EXPECT_EQ(FlareIntensity(false, 0.25f, 1000), 0.0f);
}

TEST(FlareTrailSystem, LightsTheFlareWhileRunningAndStopsDrawingAfterTheFlashOut)
{
    NullDevice device;
    InitParticleSystems(device.device);
    SPK::IRR::SetFixedFrameRate(60);
    for (int32_t entry : {3, 14})
        SetLagKillerOverride(entry, 0.f);
    // The total is compared with the 120 of a single trail below, so flow left over from another
    // system would break the check.
    GetFlowBudget().Reset();
    const uint64_t handle = CreateParticleSystem(kFlareTrail);
    auto* trail = dynamic_cast<FlareTrailParticles*>(FindParticleSystem(handle));
    ASSERT_NE(trail, nullptr);
    ASSERT_NE(trail->binding.Node(), nullptr);
    EXPECT_STREQ(trail->binding.Node()->getName(), "flare_trail_particle_container");
    EXPECT_FALSE(trail->Flare()->isVisible());
    // The trail's particle node hangs under the container, in world coordinates.
    SPK::IRR::IRRSystem* particleNode = trail->driver.Node();
    ASSERT_NE(particleNode, nullptr);
    EXPECT_EQ(particleNode->getParent(), trail->binding.Node());
    EXPECT_TRUE(particleNode->isWorldTransformed());

    // Born where the container stands.
    trail->binding.Node()->setPosition({500.f, 0.f, 0.f});
    // Nothing draws the scene here, so the absolute position stays old until it is refreshed by
    // hand.
    trail->binding.Node()->updateAbsolutePosition();
    trail->clock.SetRunning(true);
    for (uint32_t time = 1000; time <= 1500; time += 50)
        trail->Update(time);
    EXPECT_TRUE(trail->Flare()->isVisible());
    EXPECT_TRUE(trail->Glow()->isVisible());
    EXPECT_EQ(GetFlowBudget().Total(), 120);
    ASSERT_TRUE(trail->HasParticles());
    EXPECT_NEAR(trail->driver.Group()->getParticle(0).position().X, 500.f, 30.f);

    trail->clock.SetRunning(false);
    trail->Update(1550);
    // 250 ms after the first stopped update is beyond the 200 ms flash-out, yet soon enough for
    // the last births to be alive.
    trail->Update(1800);
    EXPECT_FALSE(trail->Flare()->isVisible());
    EXPECT_TRUE(trail->IsAlive()); // particles of up to 0.35 s live on

    // Idle, the trail moves with its container; the next births start from where it stands then.
    trail->Update(2300);
    ASSERT_FALSE(trail->HasParticles());
    trail->binding.Node()->setPosition({-400.f, 0.f, 0.f});
    trail->binding.Node()->updateAbsolutePosition();
    // One update while still idle lets the trail take over the new position before births begin
    // again.
    trail->Update(2350);
    trail->clock.SetRunning(true);
    for (uint32_t time = 2400; time <= 2600; time += 50)
        trail->Update(time);
    ASSERT_TRUE(trail->HasParticles());
    EXPECT_NEAR(trail->driver.Group()->getParticle(0).position().X, -400.f, 30.f);
    trail->clock.SetRunning(false);
    DestroyParticleSystem(handle);
    EXPECT_EQ(GetFlowBudget().Total(), 0);
    SPK::IRR::SetFixedFrameRate(0);
    for (int32_t entry : {3, 14})
        SetLagKillerOverride(entry, -1.f);
}

} // namespace
} // namespace particles

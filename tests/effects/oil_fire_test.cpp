// Oil fire particles: smoke every third particle, the lifetimes, the flame and smoke looks and the drag.
#include "effects/particles/kinds/oil_fire.h"
#include "effects/particles/particle_random.h"
#include "effects/particles/particle_registry.h"
#include "effects/spk/irr/frame_rate.h"
#include "effects/spk/random.h"
#include "game/lag_killer.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

namespace particles
{
namespace
{

using oilfire::OilFireParticles;

// Every test gets a fresh oil fire made through the registry, with a fixed seed and a fixed frame
// rate of 60 so that the births repeat from run to run. The registry owns the system: the raw
// pointer is only borrowed through the handle, and it dangles once the handle is destroyed.
class OilFireTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitParticleSystems(device.device);
        SPK::IRR::SetFixedFrameRate(60);
        SPK::SetRandomSeed(7);
        // This has to come before the creation below, because a raised value on either of these
        // lag entries can make the registry refuse the new system.
        for (int32_t entry : {3, 14})
            SetLagKillerOverride(entry, 0.f);
        handle = CreateParticleSystem(kOilFire);
        fire = dynamic_cast<OilFireParticles*>(FindParticleSystem(handle));
        // A fatal failure here also skips the test body, which would otherwise write through a
        // null pointer.
        ASSERT_NE(fire, nullptr);
        decls::KeyValues& values = fire->parameters;
        const uint8_t smoke = 1;
        values.SetBytes(0x00, &smoke, 1);
        values.SetColour(0x90, {1, 1, 1, 1});
        values.SetColour(0x91, {0.4f, 0.2f, 0.1f, 1});
        values.SetColour(0x92, {0.1f, 0.1f, 0.8f, 1});
        values.SetColour(0x93, {0.5f, 0.5f, 0.5f, 1});
        // With 2 and 3 in these two keys the first test expects a fire rate of 1.5 and a smoke
        // rate of 1.0.
        values.SetFloat(0xB0, 2);
        values.SetFloat(0xB1, 3);
        values.SetFloat(0x70, 40);
        fire->orientation.direction = {0, 0, -1};
        fire->orientation.up = {0, 1, 0};
    }
    void TearDown() override
    {
        DestroyParticleSystem(handle);
        SPK::IRR::SetFixedFrameRate(0);
        for (int32_t entry : {3, 14})
            SetLagKillerOverride(entry, -1.f);
    }
    // The pointers lead into the group's own storage, so the list is a snapshot: take it again
    // after an Update.
    std::vector<SPK::Particle*> Particles() const
    {
        std::vector<SPK::Particle*> particles;
        SPK::Group& group = *fire->driver.Group();
        for (std::size_t i = 0; i < group.getNbParticles(); ++i)
            particles.push_back(&group.getParticle(i));
        return particles;
    }

    NullDevice device;
    uint64_t handle = kNullParticleHandle;
    OilFireParticles* fire = nullptr;
};

TEST_F(OilFireTest, EveryThirdParticleIsSmokeAndTheLifetimesComeInThirds)
{
    fire->clock.SetRunning(true);
    // Seven updates, from 1000 to 1096, which is too short a time for a particle with a life of 1
    // second to die.
    for (uint32_t time = 1000; time <= 1100; time += 16)
        fire->Update(time);
    EXPECT_FLOAT_EQ(fire->FireRate(), 1.5f);
    EXPECT_FLOAT_EQ(fire->SmokeRate(), 1.0f);
    const std::vector<SPK::Particle*> particles = Particles();
    ASSERT_GE(particles.size(), 6u);
    int smoke = 0;
    for (SPK::Particle* particle : particles)
        smoke += particle->getParamCurrentValue(SPK::PARAM_TEXTURE_INDEX) >= 4.f ? 1 : 0;
    // The division rounds up because the first birth is already smoke: seven births give smoke at
    // 0, 3 and 6, and (7 + 2) / 3 = 3. It compares births with living particles, so it holds only
    // while none has died.
    EXPECT_EQ(smoke, static_cast<int>((fire->BirthCount() + 2) / 3));
    EXPECT_FLOAT_EQ(particles.front()->getAge() + particles.front()->getLifeLeft(), 1.0f);
    // Stopped, the particles in flight finish and the system then dies.
    fire->clock.SetRunning(false);
    // The last birth comes no later than 1096, so running on to 2396 gives it about 1.3 seconds,
    // more than its life.
    for (uint32_t time = 1116; time <= 2400; time += 16)
        fire->Update(time);
    EXPECT_FALSE(fire->IsAlive());
}

TEST_F(OilFireTest, FlameAndSmokeLooks)
{
    const decls::Colour4 colours[3] = {{1, 1, 1, 1}, {0.4f, 0.2f, 0.1f, 1}, {0.1f, 0.1f, 0.8f, 1}};
    const decls::Colour4 at35 = oilfire::FlameColour(colours, 0.35f);
    EXPECT_FLOAT_EQ(at35.r, 0.4f);
    EXPECT_NEAR(oilfire::FlameBrightness(0.35f), 0.253825f, 1e-6f);
    EXPECT_NEAR(oilfire::FlameBrightness(1.0f), 0.f, 1e-6f);
    EXPECT_FLOAT_EQ(oilfire::FlameBrightness(0.f), 0.8f);
    // Past three quarters a flame holds the third colour.
    const decls::Colour4 late = oilfire::FlameColour(colours, 0.9f);
    EXPECT_FLOAT_EQ(late.b, 0.8f);
    EXPECT_FALSE(std::isnan(late.r));

    fire->clock.SetRunning(true);
    // The first update after SetRunning sets the clock's start; the second, 16 ms later, gives the
    // emitter time to work with.
    fire->Update(1000);
    fire->Update(1016);
    std::vector<SPK::Particle*> particles = Particles();
    ASSERT_FALSE(particles.empty());
    SPK::Particle& particle = *particles.front();
    // Index 4 makes the particle smoke whatever it was born as, and the age and velocity are set
    // by hand too, so the expected figures don't depend on the random stream.
    particle.setParamCurrentValue(SPK::PARAM_TEXTURE_INDEX, 4.f);
    particle.setAge(0.5f); // smoke rate 1: t = 0.5
    particle.velocity() = {3, 0, 0};
    EXPECT_FALSE(fire->Animate(particle, 0.5f));
    EXPECT_FLOAT_EQ(particle.getParamCurrentValue(SPK::PARAM_ALPHA), 0.75f);
    EXPECT_FLOAT_EQ(particle.getParamCurrentValue(SPK::PARAM_SIZE), 0.5f);
    EXPECT_EQ(particle.velocity(), irr::core::vector3df(0, 0, 0)); // a step of 0.5 s stops it
    particle.setAge(1.0f);
    // At the full age t reaches 1 and Animate answers true, the sign that the particle is over; at
    // half its life it answered false.
    EXPECT_TRUE(fire->Animate(particle, 0.01f));
}

} // namespace
} // namespace particles

// The group driver: parameters into the kit's model, group and emitter, thinning under lag, and the
// appearance its callbacks give particles (gradient, fade).
#include "effects/particles/key_schemas.h"
#include "effects/particles/spark_particles.h"
#include "effects/spk/irr/frame_rate.h"
#include "game/lag_killer.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <limits>

namespace particles
{
namespace
{

using namespace particles::spark;

// Runs a SparkParticles driver against the kit's real group, emitter and renderer, without
// drawing. Driver() builds one on the fixture's clock, binding, key values and orientation; a test
// then writes key values, calls Update or ApplyParameters and reads the outcome from the kit's
// objects or from the values themselves, since thinning under lag writes back into them. The lag
// override is held at zero around each test so that only the lag test sees thinning. The five-stop
// gradient function is checked on its own, without the fixture.
class SparkParticlesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DeclareKeySchemas(device_.device);
        SetLagKillerOverride(14, 0.f);
    }
    void TearDown() override { SetLagKillerOverride(14, -1.f); }

    // A driver of the plasma kind's keys: colours, capacity, rate and texture.
    SparkParticles& Driver(uint32_t features)
    {
        driver_ = std::make_unique<SparkParticles>(&clock_, &binding_, &values_, &orientation_);
        // Features, colour limit and key numbers are all set before Build and CreateNode, so the
        // group is built with them in place.
        driver_->features |= features;
        driver_->maxColours = 2;
        driver_->SetKey(kFirstColour, 0x90);
        driver_->SetKey(kCapacity, 0x10);
        driver_->SetKey(kEmissionRate, 0x11);
        driver_->SetKey(kTexture, 0xE0);
        driver_->Build(device_.device, 128, SPK::FLAG_NONE, SPK::FLAG_NONE, SPK::FLAG_NONE, true);
        driver_->CreateNode(device_.scene(), "test", nullptr);
        return *driver_;
    }

    // A particle of the driver's group.
    SPK::Particle& OneParticle()
    {
        driver_->Group()->addParticles(1, SPK::Vector3D(), SPK::Vector3D());
        // The kit only queues added particles; until the flush moves them into the group,
        // getParticle(0) would have nothing to return.
        driver_->Group()->flushAddedParticles();
        return driver_->Group()->getParticle(0);
    }

    NullDevice device_;
    // The schemas are declared before the record is made on one.
    bool declared_ = (DeclareKeySchemas(device_.device), true);
    ParticleClock clock_;
    ParticleSceneBinding binding_;
    decls::KeyValues values_{*KindSchema(kPlasma)};
    ParticleOrientation orientation_;
    // Declared last and so destroyed first, while the clock, binding, values and orientation it
    // points to, and the device, still exist.
    std::unique_ptr<SparkParticles> driver_;
};

TEST_F(SparkParticlesTest, GradientAndFade)
{
    SparkParticles& driver = Driver(kColourGradient | kFade);
    values_.SetColour(0x90, {1.f, 0.f, 0.f, 1.f});
    values_.SetColour(0x91, {0.f, 1.f, 0.f, 0.5f});
    driver.Update();
    ASSERT_EQ(driver.colourCount, 2);
    // The reciprocal must match the end, 1 / 0.25 = 4. A fade-out starting at 1 leaves the end of
    // life undimmed, so at t = 1 the alpha is the second colour's own 0.5.
    driver.fadeInEnd = 0.25f;
    driver.fadeInReciprocal = 4.f;
    driver.fadeOutStart = 1.f;
    SPK::Particle& particle = OneParticle();
    driver.ApplyAppearance(particle, 0.5f);
    EXPECT_FLOAT_EQ(particle.getR(), 0.5f);
    EXPECT_FLOAT_EQ(particle.getG(), 0.5f);
    EXPECT_FLOAT_EQ(particle.getParamCurrentValue(SPK::PARAM_ALPHA), 0.75f);
    driver.ApplyAppearance(particle, 1.f);
    EXPECT_FLOAT_EQ(particle.getG(), 1.f);
    EXPECT_FLOAT_EQ(particle.getParamCurrentValue(SPK::PARAM_ALPHA), 0.5f);
    // Fade-in end 0.25: at t = 0.125, x = 0.5 and the alpha factor is (3 - 1) x 0.25.
    driver.ApplyAppearance(particle, 0.125f);
    // The gradient's alpha at 0.125 is 1 - 0.125 x 0.5 = 0.9375, which the fade factor of 0.5 then
    // multiplies.
    EXPECT_FLOAT_EQ(particle.getParamCurrentValue(SPK::PARAM_ALPHA), 0.9375f * 0.5f);
}

TEST(EvaluateGradient5, QuarterStopsAndTheEndsHeld)
{
    const decls::Colour4 stops[5] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 1, 0.5f}, {1, 1, 1, 1}};
    // The first stop goes before the time and the other four after it.
    const auto at = [&](float t) { return EvaluateGradient5(stops[0], t, stops[1], stops[2], stops[3], stops[4]); };
    // Stops lie 0.25 apart. 0.625 is halfway from the third (1, 1, 0, 1) to the fourth (0, 1, 1,
    // 0.5), giving (0.5, 1, 0.5, 0.75); times below 0 or above 1 take the nearest end stop.
    const struct
    {
        float t;
        decls::Colour4 expected;
    } cases[] = {
        {0.f, {0, 0, 0, 0}},         {0.125f, {0.5f, 0, 0, 0.5f}}, {0.25f, {1, 0, 0, 1}},
        {0.625f, {0.5f, 1, 0.5f, 0.75f}}, {1.f, {1, 1, 1, 1}},       {-1.f, {0, 0, 0, 0}}, {2.f, {1, 1, 1, 1}},
    };
    for (const auto& c : cases)
    {
        const decls::Colour4 colour = at(c.t);
        EXPECT_FLOAT_EQ(colour.r, c.expected.r) << c.t;
        EXPECT_FLOAT_EQ(colour.g, c.expected.g) << c.t;
        EXPECT_FLOAT_EQ(colour.b, c.expected.b) << c.t;
        EXPECT_FLOAT_EQ(colour.a, c.expected.a) << c.t;
    }
}

TEST_F(SparkParticlesTest, CapacityIsHeldToItsRange)
{
    SparkParticles& driver = Driver(0);
    // Not-a-number needs its own case: it compares false with both bounds, so an ordinary clamp
    // would let it through to the integer conversion. Here it gives the minimum of 1, as do 0.5
    // and -5.
    const std::pair<float, std::size_t> cases[] = {
        {100000.f, 16384}, {0.5f, 1}, {200.f, 200}, {std::numeric_limits<float>::quiet_NaN(), 1}, {-5.f, 1}};
    for (const auto& [value, limit] : cases)
    {
        values_.SetFloat(0x10, value);
        driver.ApplyParameters();
        EXPECT_EQ(driver.Group()->getParticleLimit(), limit) << value;
    }
}

TEST_F(SparkParticlesTest, CountAndRateFollowTheLagAndRecover)
{
    SparkParticles& driver = Driver(0);
    values_.SetFloat(0x10, 200.f);
    values_.SetFloat(0x11, 60.f);
    driver.Update();
    SetLagKillerOverride(14, 0.6f); // k = 0.5
    driver.Update();
    // Thinning shows in the key values themselves: 200 x 0.5 = 100 and 60 x 0.5 = 30.
    EXPECT_FLOAT_EQ(values_.GetFloat(0x10), 100.f);
    EXPECT_FLOAT_EQ(values_.GetFloat(0x11), 30.f);
    driver.Update(); // lasting lag does not shrink the rate further
    EXPECT_FLOAT_EQ(values_.GetFloat(0x11), 30.f);
    EXPECT_FLOAT_EQ(driver.Emitter()->getFlow(), 30.f);
    SetLagKillerOverride(14, 0.f);
    // With the values overwritten by the thinned ones, getting 200 and 60 back requires the driver
    // to have kept the declared figures apart.
    driver.Update();
    EXPECT_FLOAT_EQ(values_.GetFloat(0x10), 200.f);
    EXPECT_FLOAT_EQ(values_.GetFloat(0x11), 60.f);
    // A rate the owner sets is the new declared one.
    values_.SetFloat(0x11, 80.f);
    driver.Update();
    EXPECT_FLOAT_EQ(values_.GetFloat(0x11), 80.f);
    // A rate that is not a number counts as 0.
    values_.SetFloat(0x11, std::numeric_limits<float>::quiet_NaN());
    driver.Update();
    EXPECT_EQ(driver.Emitter()->getFlow(), 0.f);
}

TEST_F(SparkParticlesTest, TexturesOutsideTheDataFolderAreRefused)
{
    SparkParticles& driver = Driver(0);
    // An absolute path, a drive prefix, a parent step with either separator and a backslash within
    // a name; each is expected to leave the renderer without a texture.
    for (const char* name : {"/etc/passwd", "C:evil.png", "..\\up.png", "../up.png", "a\\b.png"})
    {
        values_.SetText(0xE0, name);
        driver.ApplyParameters();
        EXPECT_EQ(driver.Renderer()->getTexture(), nullptr) << name;
    }
}

TEST_F(SparkParticlesTest, ClockRunsTheEmitterAndTheNodeUpdatesByTheClockStep)
{
    SparkParticles& driver = Driver(kEmitWhileClockRuns);
    values_.SetFloat(0x11, 100.f);
    ASSERT_NE(binding_.Node(), nullptr);
    // Time moves on while the clock is stopped, so the emitter has to stay inactive despite its
    // rate of 100.
    clock_.Advance(1000);
    driver.Update();
    EXPECT_FALSE(driver.Emitter()->isActive());
    SPK::IRR::SetFixedFrameRate(60);
    clock_.SetRunning(true);
    clock_.Advance(1100);
    driver.Update(); // 0.1 s at 100 per second
    // The fixed frame rate is global to the kit's wrapper, so it goes back to 0 as soon as the
    // measured update is done.
    SPK::IRR::SetFixedFrameRate(0);
    EXPECT_TRUE(driver.Emitter()->isActive());
    EXPECT_EQ(driver.Group()->getNbParticles(), 10u);
}

} // namespace
} // namespace particles

// The particle kinds on the group driver (plasma, advanced plasma, growing sprite, spray, trailpath), made
// through the registry on the null device, fed by a clock and a target object; the sheets the kinds draw.
#include "core/fast_random.h"
#include "effects/optical_flare_node.h"
#include "effects/particles/kinds/adv_plasma.h"
#include "effects/particles/kinds/driven_kind.h"
#include "effects/particles/kinds/flare_trail.h"
#include "effects/particles/kinds/maelstrom.h"
#include "effects/particles/kinds/oil_fire.h"
#include "effects/particles/kinds/shockwave_particles.h"
#include "effects/particles/kinds/growing_sprite.h"
#include "effects/particles/kinds/plasma.h"
#include "effects/particles/kinds/spray_trailpath.h"
#include "effects/particles/particle_hooks.h"
#include "effects/particles/particle_random.h"
#include "effects/particles/particle_registry.h"
#include "effects/spk/irr/frame_rate.h"
#include "effects/spk/random.h"
#include "game/game_status.h"
#include "game/lag_killer.h"
#include "model/sob_fixture.h"
#include "support/null_device.h"
#include "visage/declarations/particle_system_definition.h"
#include "visage/visage_scene_hooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace particles
{
namespace
{


// A target whose clipping the test chooses.
struct Target : TestSob
{
    bool clipped = false;
    bool outside = false;
    // Both answers ignore their argument, so a test switches them by the flags alone.
    bool IsClipped(bool) override { return clipped; }
    bool IsOutsideView(float) override { return outside; }
};

// Systems are made by Make, which notes each handle so that TearDown can end it, and are then
// driven by explicit Update times. The global random sources, the frame rate and the lag entries
// are set before each test, and the frame rate and lag entries are put back after it, so that no
// test depends on the one before.
class ParticleKindsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitParticleSystems(device_.device);
        SPK::IRR::SetFixedFrameRate(60);
        // SPK, the fast random generator and the particle streams each keep their own state, so
        // all three are started again; leaving one out would let earlier tests change the results.
        SPK::SetRandomSeed(7);
        FastRandomSeed(7);
        ResetParticleStreams();
        // Zero keeps lag from refusing a creation, spreading the updates or thinning the counts,
        // except where a test raises an entry itself.
        for (int32_t entry : {1, 3, 12, 14})
            SetLagKillerOverride(entry, 0.f);
    }
    void TearDown() override
    {
        // Some tests leave handles here whose systems have already ended, so this loop relies on a
        // stale handle being accepted.
        for (uint64_t handle : handles_)
            DestroyParticleSystem(handle);
        SPK::IRR::SetFixedFrameRate(0);
        for (int32_t entry : {1, 3, 12, 14})
            SetLagKillerOverride(entry, -1.f);
    }

    // The reference belongs to the registry and is good until the system ends. The cast to a
    // reference throws if the factory made another class than Kind, so a wrong kind number stops
    // the test at once.
    template <class Kind> Kind& Make(int32_t kind)
    {
        const uint64_t handle = CreateParticleSystem(kind);
        EXPECT_NE(handle, kNullParticleHandle);
        handles_.push_back(handle);
        return dynamic_cast<Kind&>(*FindParticleSystem(handle));
    }

    // Updates from time first in steps of step milliseconds, count times.
    static void Run(ParticleSystem& system, uint32_t first, uint32_t step, int count)
    {
        // Run(system, 1000, 100, 3) updates at 1000, 1100 and 1200. With a clock just set running
        // the first of these only marks the start, so 200 ms pass.
        for (int i = 0; i < count; ++i)
            system.Update(first + static_cast<uint32_t>(i) * step);
    }

    // Reads the living particles in the order the group stores them, which need not be the order
    // of birth. The pointers are meant for use before the next Update.
    static std::vector<SPK::Particle*> Particles(const DrivenParticleSystem& system)
    {
        std::vector<SPK::Particle*> particles;
        SPK::Group& group = *system.driver.Group();
        for (std::size_t i = 0; i < group.getNbParticles(); ++i)
            particles.push_back(&group.getParticle(i));
        return particles;
    }

    NullDevice device_;
    // Systems hold a pointer to this target. TearDown ends them before the fixture's members are
    // destroyed, so the target outlives its users.
    Target target_;
    std::vector<uint64_t> handles_;
};

// The sheets the kinds and the optical flare draw with are in the data folder and load: a kind whose texture
// is missing draws its sprites as plain squares.
TEST(ParticleTextures, EveryTextureTheKindsOpenLoadsFromTheData)
{
    NullDevice device;
    // The texture names are relative to the data folder, so nothing would load without this change
    // of directory.
    ASSERT_TRUE(device.device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR));
    // The check is an EXPECT that prints the name, so one run lists all the sheets that fail to
    // load.
    for (const char* name :
         {oilfire::kOilFireTexture, maelstrom::kCloudTexture, kFlareAtlas, flaretrail::kGlowTexture,
          shockwave::kFlameTexture, effects::kOpticalFlareTexture})
        EXPECT_NE(device.driver()->getTexture(name), nullptr) << name;
}

TEST_F(ParticleKindsTest, EveryBuiltKindIsMadeByNumberWithItsRecords)
{
    // The flag tells whether the kind has an orientation record. Rows 2 and 4 are read again by
    // position at the end of the test, so plasma and advanced plasma have to keep their places.
    const std::pair<int32_t, bool> kinds[] = {
        {kSpray, true}, {kGrowingSprite, false}, {kPlasma, true}, {kTrailpath, true}, {kAdvPlasma, true}};
    for (const auto& [kind, oriented] : kinds)
    {
        const uint64_t handle = CreateParticleSystem(kind);
        ASSERT_NE(handle, kNullParticleHandle) << kind;
        handles_.push_back(handle);
        EXPECT_NE(GetParticleParameters(handle), nullptr) << kind;
        EXPECT_EQ(GetParticleOrientation(handle) != nullptr, oriented) << kind;
        // The addresses are compared: a system's parameters must refer to the shared schema of its
        // kind, not to an equal copy.
        EXPECT_EQ(&GetParticleParameters(handle)->Schema(), KindSchema(kind)) << kind;
    }
    // Kind 9 makes its node only when it plays a definition; the others have theirs at once.
    EXPECT_NE(GetParticleSceneBinding(handles_[2])->Node(), nullptr);
    EXPECT_EQ(GetParticleSceneBinding(handles_[4])->Node(), nullptr);
}

TEST_F(ParticleKindsTest, PlasmaPushesAgainstTheTargetsMotion)
{
    auto& plasma = Make<plasma::PlasmaParticles>(kPlasma);
    decls::KeyValues& values = plasma.parameters;
    values.SetFloat(0x11, 100.f);
    values.SetFloat(0x70, 5.f); // a positive speed turns the push by 180 degrees
    // Only the direction of this motion should matter: the push below has the full length 5, with
    // nothing of the 0.3 in it.
    target_.m_vx = 0.3;
    plasma.binding.SetTarget(&target_);
    plasma.clock.SetRunning(true);
    Run(plasma, 1000, 100, 3);
    // Without this check an empty group would pass the loop below without testing anything.
    ASSERT_FALSE(Particles(plasma).empty());
    for (SPK::Particle* particle : Particles(plasma))
    {
        EXPECT_NEAR(particle->velocity().X, -5.f, 1e-4f);
        EXPECT_NEAR(particle->velocity().Y, 0.f, 1e-4f);
    }
}

TEST_F(ParticleKindsTest, PlasmaAt360DegreesScattersEverywhereAndWithoutATargetAddsNothing)
{
    auto& scattered = Make<plasma::PlasmaParticles>(kPlasma);
    scattered.parameters.SetFloat(0x11, 200.f);
    // The spread is the full circle, so the direction of the target's motion no longer shows,
    // while the length of each push stays 5.
    scattered.parameters.SetFloat(0xC0, 360.f);
    scattered.parameters.SetFloat(0x70, 5.f);
    target_.m_vx = 0.3;
    scattered.binding.SetTarget(&target_);
    scattered.clock.SetRunning(true);
    Run(scattered, 1000, 100, 4);
    std::set<int> quadrants;
    for (SPK::Particle* particle : Particles(scattered))
    {
        EXPECT_NEAR(particle->velocity().getLength(), 5.f, 1e-3f);
        // Numbers the quadrant from two bits, 1 for x >= 0 and 2 for y >= 0: a velocity of (-3, 4)
        // gives 2. The set then holds each quadrant that was hit once.
        quadrants.insert((particle->velocity().X >= 0.f ? 1 : 0) + (particle->velocity().Y >= 0.f ? 2 : 0));
    }
    EXPECT_EQ(quadrants.size(), 4u);

    // This system has the same speed and a further setting but no target, so there is no motion to
    // push against and the velocity has to stay exactly zero.
    auto& alone = Make<plasma::PlasmaParticles>(kPlasma);
    alone.parameters.SetFloat(0x11, 100.f);
    alone.parameters.SetFloat(0x70, 5.f);
    alone.parameters.SetFloat(0xF1, 30.f);
    alone.clock.SetRunning(true);
    Run(alone, 1000, 100, 3);
    ASSERT_FALSE(Particles(alone).empty());
    for (SPK::Particle* particle : Particles(alone))
        EXPECT_EQ(particle->velocity(), SPK::Vector3D());
}

TEST_F(ParticleKindsTest, ClippedPlasmaUpdatesAboutOneFrameIn31)
{
    auto& plasma = Make<plasma::PlasmaParticles>(kPlasma);
    target_.clipped = true;
    plasma.binding.SetTarget(&target_);
    int updates = 0;
    uint32_t last = plasma.clock.Current();
    for (uint32_t frame = 1; frame <= 3100; ++frame)
    {
        // Every frame brings a new time, so a change of the clock's current time shows that this
        // Update did its work and was not skipped.
        plasma.Update(frame * 10);
        updates += plasma.clock.Current() != last ? 1 : 0;
        last = plasma.clock.Current();
    }
    // One in 31 of 3100 frames is 100 updates. The skipping is random, so the bounds leave half of
    // that on either side.
    EXPECT_GT(updates, 50);
    EXPECT_LT(updates, 150);
}

TEST_F(ParticleKindsTest, GrowingSpriteThinsItsCountOnceAndEndsAfterItsDuration)
{
    auto& sprite = Make<growing_sprite::GrowingSpriteParticles>(kGrowingSprite);
    // Without a count the flow is 8 x b.
    EXPECT_FLOAT_EQ(sprite.driver.Emitter()->getFlow(), 8.f);
    SetLagKillerOverride(1, 0.6f); // b = 0.45
    sprite.parameters.SetFloat(0x10, 40.f);
    sprite.Update(1000);
    // The count written by the test is replaced in the record itself: 40 x 0.45 = 18.
    EXPECT_FLOAT_EQ(sprite.parameters.GetFloat(0x10), 18.f);
    sprite.parameters.SetFloat(0xA1, 0.3f); // another change re-reads: the count is not thinned again
    sprite.Update(1010);
    // Thinning a second time would give 18 x 0.45 = 8.1.
    EXPECT_FLOAT_EQ(sprite.parameters.GetFloat(0x10), 18.f);
    SetLagKillerOverride(1, 0.f);

    sprite.parameters.SetFloat(0xA0, 0.5f);
    sprite.clock.SetRunning(true);
    uint32_t time = 1020;
    // The update at 1020 starts the clock, and the last one of this loop comes at 1480, 460 ms
    // later and still within the duration of 0.5 s.
    for (; time < 1500; time += 20)
        sprite.Update(time);
    EXPECT_TRUE(sprite.IsAlive());
    EXPECT_TRUE(sprite.driver.Emitter()->isActive());
    EXPECT_GT(sprite.driver.Group()->getNbParticles(), 0u);
    // 520 ms after the start.
    sprite.Update(1540); // past the duration: no more sprites, alive while the last ones live
    EXPECT_FALSE(sprite.driver.Emitter()->isActive());
    EXPECT_TRUE(sprite.IsAlive());
    // The upper limit ends the loop even if the system never finishes, and the check after it then
    // reports that.
    for (time = 1560; time < 2500 && sprite.IsAlive(); time += 20)
        sprite.Update(time);
    EXPECT_FALSE(sprite.IsAlive());

    auto& endless = Make<growing_sprite::GrowingSpriteParticles>(kGrowingSprite);
    // A duration of 0 means no end: the 50 updates cover 4.9 seconds and the emitter is still
    // active.
    endless.parameters.SetFloat(0xA0, 0.f);
    endless.clock.SetRunning(true);
    Run(endless, 1000, 100, 50);
    EXPECT_TRUE(endless.IsAlive());
    EXPECT_TRUE(endless.driver.Emitter()->isActive());
}

TEST_F(ParticleKindsTest, SprayKeepsTheOwnersVelocityOnlyWhenAskedTo)
{
    for (const bool inherit : {false, true})
    {
        auto& spray = Make<spray::SprayParticles>(kSpray);
        if (inherit)
        {
            // Only this byte differs between the two rounds; when it is left out the record counts
            // as off.
            const uint8_t on = 1;
            spray.parameters.SetBytes(0x00, &on, 1);
        }
        spray.parameters.SetFloat(0x11, 100.f);
        spray.clock.SetRunning(true);
        // The offset has to be set again before each update, because a spray that doesn't inherit
        // clears it while updating, as the check after the loop shows.
        for (uint32_t time : {1000u, 1100u})
        {
            spray.binding.SetOffset({3.f, 0.f, 0.f}); // the owner's velocity, every frame
            spray.Update(time);
        }
        EXPECT_EQ(spray.binding.Offset(), irr::core::vector3df(inherit ? 3.f : 0.f, 0.f, 0.f)) << inherit;
        ASSERT_FALSE(Particles(spray).empty());
        for (SPK::Particle* particle : Particles(spray)) // no speed of their own: only the owner's
            EXPECT_EQ(particle->velocity(), SPK::Vector3D(inherit ? 3.f : 0.f, 0.f, 0.f)) << inherit;
    }
}

TEST_F(ParticleKindsTest, ASprayOutsideTheDetailViewIsNotDrawn)
{
    auto& spray = Make<spray::SprayParticles>(kSpray);
    spray.binding.SetTarget(&target_);
    target_.outside = true;
    // The test never starts the clock: the visibility is decided anew on each update, in both
    // directions, whether or not the system has been set going.
    spray.Update(1000);
    EXPECT_FALSE(spray.driver.Node()->isVisible());
    target_.outside = false;
    spray.Update(1010);
    EXPECT_TRUE(spray.driver.Node()->isVisible());
}

TEST_F(ParticleKindsTest, TrailpathLaysASpriteEverySixTenthsOfItsSizeAndCarriesTheRest)
{
    auto& trail = Make<trailpath::TrailpathParticles>(kTrailpath);
    trail.parameters.SetVector(0x30, 10.f, 10.f, 10.f); // step 6
    trail.parameters.SetFloat(0xB0, 10.f);
    target_.m_x = 100.0;
    trail.binding.SetTarget(&target_);
    // The first update only takes the target's place, 100, as the start of the path, so a sprite
    // needs a later update with some movement.
    trail.Update(1000);
    trail.Update(1010); // not moved: nothing laid
    EXPECT_EQ(trail.driver.Group()->getNbParticles(), 0u);
    target_.m_x = 120.0;
    trail.Update(1020);
    std::vector<float> laid;
    for (SPK::Particle* particle : Particles(trail))
        laid.push_back(particle->position().X);
    // The way from 100 to 120 gets sprites at its start and every 6 after it; the next would be at
    // 124, beyond the end.
    EXPECT_EQ(laid, (std::vector<float>{100.f, 106.f, 112.f, 118.f}));
    // What is carried is the way still to go to the next sprite, 124 - 120 = 4, and not the 2
    // covered since the sprite at 118.
    EXPECT_FLOAT_EQ(trail.CarriedDistance(), 4.f);
    // A jump far beyond the pool lays no more than the pool holds.
    target_.m_x = 1e9;
    trail.Update(1030);
    // At a step of 6 the jump would ask for well over a hundred million sprites, so the pool's
    // capacity has to bound the work.
    EXPECT_LE(trail.driver.Group()->getNbParticles(), trail.driver.Group()->getParticlesCapacity());
}

// Holds a small valid definition that each test changes before it calls Play. It is filled in the
// constructor, so it is complete before any SetUp runs, also in the fixture derived from this one.
class AdvancedPlasmaTest : public ParticleKindsTest
{
protected:
    AdvancedPlasmaTest()
    {
        definition_.name = "test";
        definition_.atlasTexture = "Textures/Particles/optical_flares_128_4x2.png";
        definition_.atlasWidth = 4;
        definition_.atlasHeight = 2;
        definition_.max_quantity = 64.f;
        definition_.lifespan_min = definition_.lifespan_max = 5.f;
        // A negative tank means an endless supply to SPK, so only a test that sets a tank can run
        // dry.
        definition_.tank = -1.f;
    }
    ParticleSystemDefinition definition_;
};

TEST_F(AdvancedPlasmaTest, SpiralArmsTakeTurns)
{
    definition_.behavior = ParticleSystemDefinition::SPIRAL;
    definition_.behaviourSettings[0] = 3.f; // arms
    definition_.behaviourSettings[1] = 10.f; // arm emission velocity
    auto& plasma = Make<adv_plasma::AdvancedPlasmaParticles>(kAdvPlasma);
    plasma.Play(definition_, nullptr, nullptr);
    std::vector<int> arms;
    for (int i = 0; i < 4; ++i)
    {
        const irr::core::vector3df velocity = plasma.EmissionVelocity({});
        arms.push_back(plasma.CurrentArm());
        EXPECT_NEAR(velocity.getLength(), 10.f, 1e-4f);
    }
    // The arm moves on before it is used, as (arm + 1) % 3, so the first call already gives arm 1
    // and arm 0 comes third.
    EXPECT_EQ(arms, (std::vector<int>{1, 2, 0, 1}));
    // Arm 1 of 3 without spin leaves at 120 degrees: (-sin, cos) of it.
    plasma.EmissionVelocity({});
    plasma.EmissionVelocity({});
    // The loop ended on arm 1; the two calls above went through 2 and 0, and this third one comes
    // back to 1.
    const irr::core::vector3df arm1 = plasma.EmissionVelocity({});
    ASSERT_EQ(plasma.CurrentArm(), 1);
    // 2.0943951 is a third of a full turn in radians, so the expected velocity is about (-8.66,
    // -5).
    EXPECT_NEAR(arm1.X, -10.f * std::sin(2.0943951f), 1e-4f);
    EXPECT_NEAR(arm1.Y, 10.f * std::cos(2.0943951f), 1e-4f);
}

TEST_F(AdvancedPlasmaTest, TankRefillsEveryResetPeriod)
{
    definition_.tank = 5.f;
    definition_.tank_reset = 2.f;
    auto& plasma = Make<adv_plasma::AdvancedPlasmaParticles>(kAdvPlasma);
    plasma.Play(definition_, nullptr, nullptr);
    plasma.Update(1000);
    EXPECT_EQ(plasma.driver.Emitter()->getTank(), 5);
    // Emptied by hand, so that a tank of 5 can only come from a refill.
    plasma.driver.Emitter()->setTank(0);
    // 1.9 seconds after the first update, just short of the period of 2; the next update, at 2.1
    // seconds, is just past it.
    plasma.Update(2900);
    EXPECT_EQ(plasma.driver.Emitter()->getTank(), 0);
    plasma.Update(3100);
    EXPECT_EQ(plasma.driver.Emitter()->getTank(), 5);
}

TEST_F(AdvancedPlasmaTest, NineColoursKeepTheFirstSeven)
{
    // The blue byte is i x 20, so each colour can be told from its neighbours by its blue alone.
    for (uint32_t i = 0; i < 9; ++i)
        definition_.colors.push_back(0xFF000000u | (i * 20u));
    auto& plasma = Make<adv_plasma::AdvancedPlasmaParticles>(kAdvPlasma);
    plasma.Play(definition_, nullptr, nullptr);
    plasma.Update(1000);
    // The colour keys run from 0x90, so seven colours end at 0x96 and the eighth would have been
    // 0x97.
    EXPECT_TRUE(plasma.parameters.Has(0x96));
    EXPECT_FALSE(plasma.parameters.Has(0x97));
    EXPECT_EQ(plasma.driver.colourCount, 7);
    decls::Colour4 last;
    ASSERT_TRUE(plasma.parameters.TryGetColour(0x96, last));
    // The seventh colour has i = 6, so its blue is 6 x 20 = 120.
    EXPECT_FLOAT_EQ(last.b, 120.f / 255.f);
}

TEST_F(AdvancedPlasmaTest, EmissionByDistanceLaysParticlesAlongThePath)
{
    definition_.emission_distance = 10.f;
    auto& plasma = Make<adv_plasma::AdvancedPlasmaParticles>(kAdvPlasma);
    target_.m_x = 100.0;
    plasma.Play(definition_, &target_, nullptr);
    // As the target has not moved yet, this update only fixes where the path begins.
    plasma.Update(1000);
    EXPECT_EQ(plasma.driver.Group()->getNbParticles(), 0u);
    target_.m_x = 135.0;
    plasma.Update(1010);
    std::vector<float> laid;
    for (SPK::Particle* particle : Particles(plasma))
        laid.push_back(particle->position().X);
    // The order of the particles in the pool is not part of what is tested. The path of 35 has
    // room for four places 10 apart, counting its start.
    std::sort(laid.begin(), laid.end());
    EXPECT_EQ(laid, (std::vector<float>{100.f, 110.f, 120.f, 130.f}));
}

TEST_F(AdvancedPlasmaTest, ATextureOutsideTheDataFolderIsRefused)
{
    definition_.atlasTexture = "../../etc/secret.png";
    auto& plasma = Make<adv_plasma::AdvancedPlasmaParticles>(kAdvPlasma);
    plasma.Play(definition_, nullptr, nullptr);
    EXPECT_EQ(plasma.driver.Renderer()->getTexture(), nullptr);
}

// The plasma visage's way in: by handle through the visage effect hooks, held with the object.
class ParticleHooksTest : public AdvancedPlasmaTest
{
protected:
    // The base set-up comes first, so the hooks are installed over particle systems that are
    // already initialised.
    void SetUp() override
    {
        AdvancedPlasmaTest::SetUp();
        InstallParticleHooks();
    }
    void TearDown() override
    {
        // The systems are ended while the particle hooks are still in place; only then do the
        // saved tables return, so that later tests don't call into this module.
        AdvancedPlasmaTest::TearDown();
        GetVisageEffectHooks() = savedVisage_;
        GetSobServices() = savedSob_;
        GetGameStatusHooks() = savedStatus_;
    }
    // These are copies taken while the fixture is constructed, before SetUp installs anything, so
    // they hold the tables as the test found them.
    VisageEffectHooks savedVisage_ = GetVisageEffectHooks();
    SobServices savedSob_ = GetSobServices();
    GameStatusHooks savedStatus_ = GetGameStatusHooks();
};

TEST_F(ParticleHooksTest, PlasmaSystemsRunUnderTheMainNodeAndGoWithTheirObject)
{
    const VisageEffectHooks& hooks = GetVisageEffectHooks();
    irr::scene::ISceneManager* scene = device_.scene();
    irr::scene::ISceneNode* main = scene->addEmptySceneNode(); // without a parent: the test's to drop
    // Held by pointer so that the test can end the object's life halfway through and watch its
    // systems go.
    auto object = std::make_unique<Target>();
    ParticleParameter rate;
    rate.id = 0x11;
    rate.values[0] = 30.f;
    ParticleParameter sprite;
    sprite.id = 0x20;
    sprite.kind = ParticleParameter::Kind::kInteger;
    sprite.integer = 3;
    ParticleParameter colour;
    colour.id = 0x90;
    colour.kind = ParticleParameter::Kind::kColour;
    colour.values[0] = 1.f;
    colour.values[1] = 0.5f;
    colour.values[3] = 1.f;
    ParticleParameter foreign; // not a plasma key: ignored
    foreign.id = 0x12;
    // The records are passed as a mixed list: each one's kind tells which of its fields holds the
    // value, and a record that sets none is read as a float.
    ASSERT_TRUE(hooks.addPlasmaParticles(*object, main, 128, {rate, sprite, colour, foreign}));
    ASSERT_TRUE(hooks.addAdvancedPlasmaParticles(*object, definition_, main, 128));
    ASSERT_EQ(GetParticleSystemRegistry().Used(), 2u);
    std::vector<ParticleSystem*> systems;
    // With nothing released yet, positions follow the order of creation, so plasma is at 0 and
    // advanced plasma at 1. The pointers are borrowed and must not be used once the object is
    // gone.
    for (uint16_t position = 0; position < 2; ++position)
        systems.push_back(GetParticleSystemRegistry().CellAt(GetParticleSystemRegistry().SlotAt(position)).get());
    auto* plasma = dynamic_cast<plasma::PlasmaParticles*>(systems[0]);
    ASSERT_NE(plasma, nullptr);
    EXPECT_FLOAT_EQ(plasma->parameters.GetFloat(0x11), 30.f);
    EXPECT_EQ(plasma->parameters.GetInt(0x20), 3);
    decls::Colour4 first;
    ASSERT_TRUE(plasma->parameters.TryGetColour(0x90, first));
    EXPECT_FLOAT_EQ(first.g, 0.5f);
    EXPECT_FALSE(plasma->parameters.Has(0x12));
    // Both hooks have to leave a system ready to run: started, tied to the object, and with its
    // node under the given parent in the given render pass.
    for (ParticleSystem* system : systems)
    {
        EXPECT_TRUE(system->clock.Running());
        EXPECT_EQ(system->binding.Target(), object.get());
        ASSERT_NE(system->binding.Node(), nullptr);
        EXPECT_EQ(system->binding.Node()->getParent(), main);
        EXPECT_EQ(system->binding.Node()->getRenderPass(), 128u);
        EXPECT_EQ(system->binding.Node()->getAutomaticCulling(), irr::scene::EAC_OFF);
    }

    object.reset(); // the object dies: its systems go
    EXPECT_EQ(GetParticleSystemRegistry().Used(), 0u);
    // Dropped last, because the systems' nodes hang under it until the object's end removes them.
    main->drop();
}

TEST_F(ParticleHooksTest, TheGameStatusResetEndsEverySystem)
{
    for (int32_t kind : {kPlasma, kSpray, kAdvPlasma})
        handles_.push_back(CreateParticleSystem(kind));
    GetGameStatusHooks().resetAfterObjects();
    EXPECT_EQ(GetParticleSystemRegistry().Used(), 0u);
    // The handles stay in the list after the reset but must find nothing, and TearDown passes them
    // to the registry once more.
    for (uint64_t handle : handles_)
        EXPECT_EQ(FindParticleSystem(handle), nullptr);
}

} // namespace
} // namespace particles

// The particle kit's group: slicing at low frame-rate figures, thinned and dropped births, sorting, packed
// colour validity, the particle limit, callbacks with their user data and buffers.
#include "effects/spk/group.h"
#include "effects/spk/random.h"
#include "effects/spk/system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using SPK::Group;
using SPK::Model;
using SPK::Particle;
using SPK::Registry;
using SPK::Vector3D;

constexpr float kAgeTolerance = 1e-3f;

class GroupTest : public testing::Test
{
protected:
    void SetUp() override { SPK::SetRandomSeed(12345); }
    void TearDown() override
    {
        for (SPK::Registerable* object : made_)
            Registry::instance().destroy(object);
    }

    // A group of immortal particles (so ages show which particles an update visited) with n active ones.
    Group* MakeGroup(std::size_t capacity, uint32_t active, uint32_t enable = SPK::FLAG_NONE, bool immortal = true)
    {
        Model* model = Model::create(enable);
        model->setImmortal(immortal);
        model->setLifeTime(1.f, 1.f);
        Group* group = Group::create(model, capacity);
        made_.push_back(group);
        group->addParticles(active, Vector3D(), Vector3D());
        group->flushAddedParticles();
        return group;
    }

    static std::vector<float> Ages(const Group& group)
    {
        std::vector<float> ages;
        for (std::size_t i = 0; i < group.getNbParticles(); ++i)
            ages.push_back(group.getParticle(i).getAge());
        return ages;
    }

    std::vector<SPK::Registerable*> made_;
};

TEST_F(GroupTest, SliceCountFollowsTheFrameRateFigure)
{
    struct Case
    {
        float figure;
        int32_t slices;
    };
    const Case cases[] = {{31.f, 1}, {30.f, 2}, {16.f, 2}, {15.f, 3}, {11.f, 3}, {10.f, 4}, {2.f, 4},
                          {std::numeric_limits<float>::quiet_NaN(), 4}};
    for (const Case& c : cases)
    {
        Group* group = MakeGroup(16, 8);
        // A cycle of S updates; the next one starts a new cycle (slice index back to 1).
        for (int32_t i = 1; i <= c.slices; ++i)
        {
            group->update(0.01f, c.figure);
            EXPECT_EQ(group->getSliceIndex(), i) << c.figure;
        }
        group->update(0.01f, c.figure);
        EXPECT_EQ(group->getSliceIndex(), 1) << c.figure;
    }
}

TEST_F(GroupTest, FigureAboveThirtyUpdatesEveryParticleWithItsOwnTime)
{
    Group* group = MakeGroup(16, 10);
    group->update(0.1f, 31.f);
    group->update(0.2f, 31.f);
    for (float age : Ages(*group))
        EXPECT_NEAR(age, 0.3f, kAgeTolerance);
}

TEST_F(GroupTest, TwoSlicesWalkHalvesWithTheCycleTime)
{
    Group* group = MakeGroup(16, 10);
    group->update(0.1f, 20.f); // visits 0 to 5 with d1
    std::vector<float> ages = Ages(*group);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(ages[i], i < 6 ? 0.1f : 0.f, kAgeTolerance) << i;
    group->update(0.2f, 20.f); // visits 6 to 10 with d1 + d2
    ages = Ages(*group);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(ages[i], i < 6 ? 0.1f : 0.3f, kAgeTolerance) << i;
    group->update(0.05f, 20.f); // a new cycle with d3 alone
    ages = Ages(*group);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(ages[i], i < 6 ? 0.15f : 0.3f, kAgeTolerance) << i;
}

TEST_F(GroupTest, ParticleExchangedIntoADeadOnesPlaceIsVisitedInTheSameSlice)
{
    Group* group = MakeGroup(16, 10, SPK::FLAG_CUSTOM_0);
    for (std::size_t i = 0; i < 10; ++i)
        group->getParticle(i).setParamCurrentValue(SPK::PARAM_CUSTOM_0, static_cast<float>(i));
    group->setCustomUpdate([](Particle& particle, float, void*)
                           { return particle.getParamCurrentValue(SPK::PARAM_CUSTOM_0) == 7.f; });
    group->update(0.1f, 20.f);
    group->update(0.1f, 20.f);
    ASSERT_EQ(group->getNbParticles(), 9u);
    // Particle 9 took place 7 and was visited in the second slice like 6 and 8.
    EXPECT_EQ(group->getParticle(7).getParamCurrentValue(SPK::PARAM_CUSTOM_0), 9.f);
    for (std::size_t i = 6; i < 9; ++i)
        EXPECT_NEAR(group->getParticle(i).getAge(), 0.2f, kAgeTolerance) << i;
}

// Launches the queued particles of one update at the figure; answers how many were launched.
std::size_t LaunchedAt(Group& group, uint32_t pending, float figure)
{
    const std::size_t before = group.getNbParticles();
    group.addParticles(pending, Vector3D(), Vector3D());
    group.update(0.01f, figure);
    return group.getNbParticles() - before;
}

TEST_F(GroupTest, BirthsAreBoundedAndDroppedAtLowFigures)
{
    // Figure 12: at most 2, none when the draw is above 40 (about 60 in 100 updates).
    int none = 0;
    int two = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        SPK::SetRandomSeed(seed);
        Group* group = MakeGroup(64, 0);
        const std::size_t launched = LaunchedAt(*group, 7, 12.f);
        ASSERT_TRUE(launched == 0 || launched == 2) << launched;
        (launched == 0 ? none : two)++;
    }
    EXPECT_GT(none, 90);
    EXPECT_GT(two, 50);

    // Figure 36: four and no draw; figure 40: all of them; below 5: none.
    SPK::SetRandomSeed(99);
    const uint32_t expectedNext = [] {
        SPK::SetRandomSeed(99);
        return SPK::RandomBits();
    }();
    SPK::SetRandomSeed(99);
    EXPECT_EQ(LaunchedAt(*MakeGroup(64, 0), 9, 36.f), 4u);
    EXPECT_EQ(SPK::RandomBits(), expectedNext);
    EXPECT_EQ(LaunchedAt(*MakeGroup(64, 0), 9, 40.f), 9u);
    Group* slow = MakeGroup(64, 0);
    EXPECT_EQ(LaunchedAt(*slow, 3, 4.9f), 0u);
    // Births that were not launched stay queued.
    EXPECT_EQ(slow->getNbBufferedParticles(), 3u);
}

TEST_F(GroupTest, DyingParticleIsRebornBelowFigureFive)
{
    Group* group = MakeGroup(16, 1, SPK::FLAG_NONE, false);
    group->addParticles(2, Vector3D(5.f, 0.f, 0.f), Vector3D());
    group->update(2.f, 4.9f); // the particle's life of 1 s ends in this update
    ASSERT_EQ(group->getNbParticles(), 1u);
    EXPECT_EQ(group->getParticle(0).position().X, 5.f);
    EXPECT_EQ(group->getNbBufferedParticles(), 1u);
}

TEST_F(GroupTest, OldPositionIsTheLaunchPositionThenWhereTheLastStepStarted)
{
    Group* group = MakeGroup(16, 0);
    group->addParticles(1, Vector3D(2.f, 0.f, 0.f), Vector3D(10.f, 0.f, 0.f));
    group->flushAddedParticles();
    ASSERT_EQ(group->getNbParticles(), 1u);
    EXPECT_EQ(group->getParticle(0).oldPosition().X, 2.f);
    group->update(0.5f, 60.f);
    EXPECT_FLOAT_EQ(group->getParticle(0).oldPosition().X, 2.f);
    EXPECT_FLOAT_EQ(group->getParticle(0).position().X, 7.f);
    group->update(0.5f, 60.f);
    EXPECT_FLOAT_EQ(group->getParticle(0).oldPosition().X, 7.f);
}

TEST_F(GroupTest, SortByAgeKeepsLaunchOrderWithinAnUpdate)
{
    Group* group = MakeGroup(64, 5);
    group->sortMode = SPK::SORT_BY_AGE;
    group->update(0.5f, 60.f);
    for (std::size_t i = 0; i < 4; ++i)
        group->getParticle(0).setParamCurrentValue(SPK::PARAM_RED, 0.5f); // no effect on order
    group->addParticles(3, Vector3D(1.f, 0.f, 0.f), Vector3D());
    group->update(0.5f, 60.f);
    const std::vector<float> ages = Ages(*group);
    ASSERT_EQ(ages.size(), 8u);
    for (std::size_t i = 1; i < ages.size(); ++i)
        EXPECT_LT(ages[i - 1], ages[i]) << i;
    EXPECT_NEAR(ages[0], 0.f, 1e-7f);
    EXPECT_NEAR(ages[2], 0.00002f, 1e-7f);
    EXPECT_NEAR(ages[3], 1.f, kAgeTolerance);
}

TEST_F(GroupTest, SortByDistancePutsTheFarthestFirst)
{
    SPK::System::setCameraPosition(Vector3D());
    Group* group = MakeGroup(64, 0);
    group->enableDistanceComputation(true);
    group->sortMode = SPK::SORT_BY_DISTANCE;
    for (float x : {3.f, 9.f, 1.f, 5.f, 7.f})
        group->addParticles(1, Vector3D(x, 0.f, 0.f), Vector3D());
    group->update(0.01f, 60.f);
    std::vector<float> xs;
    for (std::size_t i = 0; i < group->getNbParticles(); ++i)
        xs.push_back(group->getParticle(i).position().X);
    EXPECT_EQ(xs, (std::vector<float>{9.f, 7.f, 5.f, 3.f, 1.f}));
}

TEST_F(GroupTest, PackedColourValidity)
{
    Group* group = MakeGroup(8, 1, SPK::FLAG_ALPHA);
    Particle& particle = group->getParticle(0);
    particle.setPackedColor(0xFF00FF00u);
    const float alpha = particle.getParamCurrentValue(SPK::PARAM_ALPHA);
    EXPECT_TRUE(particle.setParamCurrentValue(SPK::PARAM_ALPHA, alpha + 0.000005f));
    EXPECT_TRUE(particle.isColorValid());
    EXPECT_TRUE(particle.setParamCurrentValue(SPK::PARAM_ALPHA, alpha + 0.0001f));
    EXPECT_FALSE(particle.isColorValid());
    // A parameter the model does not enable is refused and changes nothing.
    particle.setPackedColor(1u);
    EXPECT_FALSE(particle.setParamCurrentValue(SPK::PARAM_SIZE, 3.f));
    EXPECT_TRUE(particle.isColorValid());
    // Exchanges (here a particle made inactive by the limit) clear the flags.
    group->addParticles(1, Vector3D(), Vector3D());
    group->flushAddedParticles();
    group->getParticle(0).setPackedColor(1u);
    group->getParticle(1).setPackedColor(1u);
    group->reallocate(1);
    EXPECT_FALSE(group->getParticle(0).isColorValid());
    // Birth clears the packed colour.
    group->addParticles(1, Vector3D(), Vector3D());
    group->flushAddedParticles();
    EXPECT_EQ(group->getParticle(1).getPackedColor(), 0u);
}

TEST_F(GroupTest, MutableColourInvalidatesThePackedColourAsItMoves)
{
    Model* model = Model::create(SPK::FLAG_ALPHA, SPK::FLAG_ALPHA);
    model->setParam(SPK::PARAM_ALPHA, 1.f, 0.f);
    model->setLifeTime(2.f, 2.f);
    Group* group = Group::create(model, 4);
    made_.push_back(group);
    group->addParticles(1, Vector3D(), Vector3D());
    group->flushAddedParticles();
    group->getParticle(0).setPackedColor(1u);
    group->update(1.f, 60.f);
    EXPECT_FALSE(group->getParticle(0).isColorValid());
    EXPECT_NEAR(group->getParticle(0).getParamCurrentValue(SPK::PARAM_ALPHA), 0.5f, 1e-5f);
}

TEST_F(GroupTest, LimitAndReallocate)
{
    // Lowering the limit removes only the particles beyond it.
    Group* few = MakeGroup(100, 30);
    few->reallocate(50);
    EXPECT_EQ(few->getNbParticles(), 30u);
    EXPECT_EQ(few->getParticleLimit(), 50u);
    Group* full = MakeGroup(100, 100);
    full->reallocate(50);
    EXPECT_EQ(full->getNbParticles(), 50u);

    // Above the reserved size the pool grows and the buffers go.
    Group* grown = MakeGroup(10, 10);
    struct Creator : SPK::BufferCreator
    {
        SPK::Buffer* createBuffer(std::size_t, const Group&) const override { return new SPK::Buffer; }
    } creator;
    ASSERT_NE(grown->createBuffer("b", creator, 3, true), nullptr);
    grown->reallocate(20);
    EXPECT_EQ(grown->getParticlesCapacity(), 20u);
    EXPECT_EQ(grown->getNbParticles(), 10u);
    EXPECT_EQ(grown->getBuffer("b"), nullptr);
}

TEST_F(GroupTest, AddingParticlesTrimsToTheLimitFromTheFront)
{
    // Emitter births are bounded by the reserved size only, so 40 particles stand under a limit of 30.
    Group* group = MakeGroup(100, 0);
    group->reallocate(30);
    SPK::StaticEmitter* emitter = SPK::StaticEmitter::create();
    emitter->setFlow(40.f);
    emitter->setTank(40);
    group->addEmitter(emitter);
    group->update(1.f, 60.f);
    ASSERT_EQ(group->getNbParticles(), 40u);
    group->addParticles(0, Vector3D(), Vector3D());
    EXPECT_EQ(group->getNbParticles(), 40u);
    group->addParticles(5, Vector3D(), Vector3D());
    EXPECT_EQ(group->getNbParticles(), 30u);
    EXPECT_EQ(group->getNbBufferedParticles(), 5u);
}

TEST_F(GroupTest, CallbacksGetTheirUserData)
{
    struct Seen
    {
        int births = 0, updates = 0, deaths = 0;
    } seen;
    Group* group = MakeGroup(8, 0, SPK::FLAG_NONE, false);
    group->setCustomBirth([](Particle&, void* data) { static_cast<Seen*>(data)->births++; }, &seen);
    group->setCustomUpdate(
        [](Particle&, float, void* data)
        {
            static_cast<Seen*>(data)->updates++;
            return false;
        },
        &seen);
    group->setCustomDeath([](Particle&, void* data) { static_cast<Seen*>(data)->deaths++; }, &seen);
    group->addParticles(3, Vector3D(), Vector3D());
    group->update(0.5f, 60.f);
    group->update(0.25f, 60.f);
    group->update(1.f, 60.f);
    EXPECT_EQ(seen.births, 3);
    EXPECT_EQ(seen.updates, 3); // the second update; the first had no particle yet and the third kills
    EXPECT_EQ(seen.deaths, 3);
    EXPECT_EQ(group->getNbParticles(), 0u);
}

TEST_F(GroupTest, BuffersAreNeverSwappableAndAFailedCreationStoresNothing)
{
    Group* group = MakeGroup(8, 2);
    struct Creator : SPK::BufferCreator
    {
        bool give = true;
        SPK::Buffer* createBuffer(std::size_t, const Group&) const override
        {
            return give ? new SPK::Buffer : nullptr;
        }
    } creator;
    SPK::Buffer* buffer = group->createBuffer("quads", creator, 7, true);
    ASSERT_NE(buffer, nullptr);
    EXPECT_FALSE(buffer->isSwapEnabled());
    EXPECT_EQ(buffer->getFlag(), 7u);
    creator.give = false;
    EXPECT_EQ(group->createBuffer("quads", creator, 7, true), nullptr);
    EXPECT_EQ(group->getBuffer("quads"), nullptr);
}

TEST_F(GroupTest, EmittersGiveBirthsFromFlowAndTank)
{
    Group* group = MakeGroup(64, 0, SPK::FLAG_NONE, false);
    SPK::StaticEmitter* emitter = SPK::StaticEmitter::create();
    emitter->setFlow(10.f);
    emitter->setTank(5);
    emitter->setPosition(Vector3D(1.f, 2.f, 3.f));
    group->addEmitter(emitter);
    EXPECT_TRUE(group->update(0.35f, 60.f));
    EXPECT_EQ(group->getNbParticles(), 3u);
    EXPECT_EQ(group->getParticle(0).position(), Vector3D(1.f, 2.f, 3.f));
    group->update(0.35f, 60.f);
    EXPECT_EQ(group->getNbParticles(), 5u);
    EXPECT_TRUE(emitter->isSleeping());
    // Tanks and flows: negative or not-a-number tanks mean no limit, such flows count as 0.
    emitter->setTank(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(emitter->getTank(), -1);
    emitter->setFlow(-3.f);
    EXPECT_EQ(emitter->getFlow(), 0.f);
    // The group lives while a particle is active, and dies with the last one.
    EXPECT_TRUE(group->update(0.5f, 60.f));
    EXPECT_FALSE(group->update(1.f, 60.f));
}

TEST_F(GroupTest, RegistryDestroysHeldObjectsNobodyElseHolds)
{
    const std::size_t before = Registry::instance().size();
    Model* model = Model::create();
    Group* a = Group::create(model, 4);
    Group* b = Group::create(model, 4);
    SPK::System* system = SPK::System::create();
    system->addGroup(a);
    Registry::instance().destroy(b); // the model is still held by a
    EXPECT_NE(Registry::instance().find(model->getID()), nullptr);
    Registry::instance().destroy(system); // a and then the model go with it
    EXPECT_EQ(Registry::instance().size(), before);
}

} // namespace

// The effect pools: allocation and slot reuse, the dense order, guard words, the component list and its
// configuration, and the per-frame pass.
#include "effects/effect_base.h"
#include "effects/effect_scene_binding.h"
#include "effects/gas_cloud.h"
#include "effects/particles/particle_registry.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace effects
{
namespace
{


// Builds the pools anew for each test and destroys them afterwards, so live counts start from zero
// and no slot, generation or damaged record carries over.
class EffectPoolsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        particles::InitParticleSystems(nullptr);
        CreateEffectPools();
    }
    void TearDown() override { DestroyEffectPools(); }

    // The component comes back unattached; it takes part in an effect's configuration and
    // destruction only after AddComponent.
    static ExternalDataComponent* External() { return AllocateComponent<ExternalDataComponent>(kExternalDataPool); }
    static uint16_t LiveEffects() { return internal::GetEffectStorage()->Count(); }
};

// Fills every slot, checks the refusal, then frees one effect from the middle. As that is the only
// free slot, the next allocation must return the same address.
TEST_F(EffectPoolsTest, FullPoolRefusesWithTheErrorThenReusesTheFreedSlot)
{
    std::vector<Effect*> effects;
    for (int i = 0; i < kPoolCapacity; ++i)
        effects.push_back(AllocateEffect(kAttachedTag));
    ASSERT_EQ(LiveEffects(), kPoolCapacity);
    {
        // Opened after the pool is full, so it holds just what the refused allocation logs:
        // exactly one line.
        LogCapture log;
        EXPECT_EQ(AllocateEffect(kAttachedTag), nullptr);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Unable to allocate effect...."});
    }
    const internal::EffectStorage& storage = *internal::GetEffectStorage();
    // Read before the release, to compare the slot's generation afterwards.
    const int32_t slot = storage.SlotOf(effects[5000]);
    const int32_t generation = storage.Generation(static_cast<uint16_t>(slot));
    // An effect freed without components logs a leak line, so this one gets a component first.
    effects[5000]->AddComponent(External());
    FreeEffect(effects[5000]);
    // Each release counts the generation up, which tells a reused slot from its former use
    // although the address is the same.
    EXPECT_EQ(storage.Generation(static_cast<uint16_t>(slot)), generation + 1);
    Effect* reused = AllocateEffect(kEnvironmentalTag);
    EXPECT_EQ(reused, effects[5000]);
    // A new effect has no components yet and counts as configured; adding one clears that.
    EXPECT_TRUE(reused->Configured());
    EXPECT_EQ(reused->OwnerTag(), kEnvironmentalTag);
}

// The three effects start at dense positions 0, 1 and 2. Freeing the first moves the last, c, to
// position 0, while b stays at 1. Only the dense order changes: the records keep their slots, so
// pointers to b and c remain good.
TEST_F(EffectPoolsTest, FreeingMovesTheLastLiveRecordIntoThePlace)
{
    Effect* a = AllocateEffect(kAttachedTag);
    Effect* b = AllocateEffect(kAttachedTag);
    Effect* c = AllocateEffect(kAttachedTag);
    for (Effect* effect : {a, b, c})
        effect->AddComponent(External());
    const internal::EffectStorage& storage = *internal::GetEffectStorage();
    const auto slotOf = [&](Effect* effect) { return static_cast<uint16_t>(storage.SlotOf(effect)); };
    FreeEffect(a);
    EXPECT_EQ(LiveEffects(), 2);
    EXPECT_EQ(storage.DenseAt(0), slotOf(c));
    EXPECT_EQ(storage.DensePosition(slotOf(c)), 0);
    EXPECT_EQ(storage.DenseAt(1), slotOf(b));
    // The freed slot is the top of the free stack.
    EXPECT_EQ(AllocateEffect(kAttachedTag), a);
}

TEST_F(EffectPoolsTest, DamagedRecordsAreLeftAlone)
{
    Effect* damaged = AllocateEffect(kAttachedTag);
    damaged->AddComponent(External());
    // With its guard damaged the record is not released: it goes on occupying its slot and is
    // still counted as live.
    damaged->DamageGuard();
    FreeEffect(damaged);
    EXPECT_EQ(LiveEffects(), 1);

    // No components: the leak line, and the record still counts as destroyed.
    LogCapture log;
    Effect* empty = AllocateEffect(kAttachedTag);
    FreeEffect(empty);
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"Effect::RemoveAllComponents potentially leaked some memory to avoid a crash"});
    // The guard is gone after the release, so a second look at the stale pointer can recognise a
    // dead record. The memory itself still belongs to the pool.
    EXPECT_FALSE(empty->IsIntact());
    EXPECT_EQ(LiveEffects(), 1);
}

TEST_F(EffectPoolsTest, ComponentsAreListedNewestFirstAndFoundByPool)
{
    Effect* effect = AllocateEffect(kAttachedTag);
    auto* binding = AllocateComponent<EffectSceneBinding>(kSceneBindingPool);
    ExternalDataComponent* first = External();
    ExternalDataComponent* second = External();
    effect->AddComponent(binding);
    effect->AddComponent(first);
    // Adding the next component takes this state back, so an effect has to be configured again
    // after each addition.
    EXPECT_TRUE(effect->Configure());
    effect->AddComponent(second);
    EXPECT_FALSE(effect->Configured());
    EXPECT_EQ(effect->FirstComponent(), second);
    // Two components come from this pool; the search starts at the head of the list and returns
    // the newer one.
    EXPECT_EQ(effect->FindComponent(kExternalDataPool), second);
    EXPECT_EQ(effect->FindComponent(kSceneBindingPool), binding);
    EXPECT_EQ(effect->FindComponent(kGasCloudPool), nullptr);
    EXPECT_EQ(second->Owner(), effect);
    // Releases the components along with the effect, each to the pool it came from.
    FreeEffect(effect);
    EXPECT_EQ(ComponentPool(kExternalDataPool)->Count(), 0);
    EXPECT_EQ(ComponentPool(kSceneBindingPool)->Count(), 0);
}

TEST_F(EffectPoolsTest, ConfigureAsksEveryComponentAndStopsAtADamagedOne)
{
    // Without a maelstrom kind the gas-cloud components have no system and answer false.
    Effect* effect = AllocateEffect(kEnvironmentalTag);
    auto* refusing = AllocateComponent<GasCloudComponent>(kGasCloudPool);
    auto* alsoRefusing = AllocateComponent<GasCloudComponent>(kGasCloudPool);
    effect->AddComponent(refusing);
    effect->AddComponent(alsoRefusing);
    EXPECT_FALSE(effect->Configure());
    EXPECT_FALSE(effect->Configured());

    Effect* broken = AllocateEffect(kAttachedTag);
    ExternalDataComponent* second = External();
    // Added first, so it ends up behind the other one. The damage is thus met at the second link,
    // after an intact component.
    broken->AddComponent(second);
    broken->AddComponent(External());
    second->DamageGuard();
    {
        LogCapture log;
        EXPECT_FALSE(broken->Configure());
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Effect Configure comp was invalid"});
    }
    // Destruction stops at the damaged link: only the first component goes back.
    FreeEffect(broken);
    // Two were allocated; the intact head went back and the damaged one stays counted.
    EXPECT_EQ(ComponentPool(kExternalDataPool)->Count(), 1);
}

TEST_F(EffectPoolsTest, PerFramePassConfiguresOnceThenUpdatesThePools)
{
    Effect* effect = AllocateEffect(kEnvironmentalTag);
    // A component that refuses, as in the test above. Configure itself leaves such an effect
    // unconfigured, while the per-frame pass marks it configured all the same and so does not ask
    // again every frame.
    effect->AddComponent(AllocateComponent<GasCloudComponent>(kGasCloudPool));
    ASSERT_FALSE(effect->Configured());
    UpdateEffects(1000);
    EXPECT_TRUE(effect->Configured()); // asked once, then counted as configured
}

// A component that records the order of its pool's calls.
std::vector<std::string> calls;
// Takes its name from the allocation argument and writes to a list outside the pool, so the
// entries outlast the records.
struct RecordingComponent : EffectComponent
{
    void Init(const void* arg) override { name = arg != nullptr ? static_cast<const char*>(arg) : "?"; }
    void Release() override { calls.push_back("release " + name); }
    bool Update(uint32_t) override
    {
        calls.push_back("update " + name);
        // False does not remove the component: both records are still there when Clear runs.
        return false;
    }
    ~RecordingComponent() override { calls.push_back("destroy " + name); }
    std::string name;
};

TEST(EffectComponentPool, ClearReleasesEveryRecordBeforeTheFirstDestructor)
{
    calls.clear();
    {
        // The inner block ends the pool's life before the comparison, so anything its destructor
        // released a second time would show up in the list.
        internal::EffectComponentPool<RecordingComponent> pool(7);
        EffectComponent* a = pool.Allocate("a");
        pool.Allocate("b");
        EXPECT_EQ(a->PoolIndex(), 7u);
        pool.UpdateAll(5);
        pool.Clear();
        EXPECT_EQ(pool.Count(), 0);
    }
    // All releases come before the first destructor, so a component can still reach its neighbours
    // in the pool while it is being released.
    EXPECT_EQ(calls, (std::vector<std::string>{"update a", "update b", "release a", "release b", "destroy a", "destroy b"}));
}

} // namespace
} // namespace effects

// The particle-system registry and handles, the lag-killer rules of creation and update, the base system's
// clock and transform following, the parameter records and their schemas, and the particle streams.
#include "effects/particles/key_schemas.h"
#include "effects/particles/particle_random.h"
#include "effects/particles/particle_registry.h"
#include "core/xorshift128.h"
#include "game/lag_killer.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <vector>

namespace particles
{
namespace
{


// Borrows the number of a real kind, so that creation goes through the registry's usual checks,
// including the one on lag entry 3, while the factory set by the tests decides which class is
// made.
constexpr int32_t kTestKind = kOilFire;

// A kind that records its updates and answers the liveness the test chooses.
struct RecordingSystem : ParticleSystem
{
    // Builds nothing, which is why the fixture can initialise the module without a device.
    void Initialize(irr::scene::ISceneManager*) override {}
    bool IsAlive() override { return alive; }
    void Update(uint32_t time) override
    {
        // The base update moves the clock and follows the node's transform, which several tests
        // here read, so it has to run as well as the count.
        ParticleSystem::Update(time);
        ++updates;
    }
    bool alive = true;
    int updates = 0;
};

// Puts a recording system behind the test kind, so that the tests can look at the registry's own
// decisions without any drawing. Each test starts with the lag entries at zero and an empty
// registry, which the checks on the number in use rely on.
class ParticleRegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitParticleSystems(nullptr);
        SetParticleKindFactory(kTestKind, [] { return static_cast<ParticleSystem*>(new RecordingSystem); });
        SetLagKillerOverride(3, 0.f);
        SetLagKillerOverride(14, 0.f);
    }
    void TearDown() override
    {
        ParticleSystemRegistry& registry = GetParticleSystemRegistry();
        // Position 0 is looked up afresh each time round because releasing a slot shortens the
        // list in use. The system is destroyed first and its slot given back after that.
        while (registry.Used() > 0)
        {
            const uint32_t slot = registry.SlotAt(0);
            registry.CellAt(slot).reset();
            registry.ReleaseSlot(slot);
        }
        SetParticleKindFactory(kTestKind, nullptr);
        SetLagKillerOverride(3, -1.f);
        SetLagKillerOverride(14, -1.f);
    }

    // The cast is unchecked and holds only for handles of the test kind; a handle that finds
    // nothing comes out as null.
    static RecordingSystem* Recording(uint64_t handle) { return static_cast<RecordingSystem*>(FindParticleSystem(handle)); }
};

TEST_F(ParticleRegistryTest, HandlesNameSlotsByGeneration)
{
    std::vector<uint64_t> handles;
    for (int i = 0; i < ParticleSystemRegistry::kCapacity; ++i)
        handles.push_back(CreateParticleSystem(kTestKind));
    EXPECT_EQ(CreateParticleSystem(kTestKind), kNullParticleHandle); // the 4097th
    const ParticleSystemHandle old = ParticleSystemHandle::FromValue(handles[100]);
    ASSERT_TRUE(DestroyParticleSystem(handles[100]));
    // The registry was full, so the slot just freed is the only one this creation can take. The
    // index is therefore the same and only the generation tells the old handle from the new one.
    const ParticleSystemHandle reborn = ParticleSystemHandle::FromValue(CreateParticleSystem(kTestKind));
    EXPECT_EQ(reborn.index, old.index);
    EXPECT_EQ(reborn.generation, old.generation + 1);
    EXPECT_EQ(FindParticleSystem(handles[100]), nullptr);
    EXPECT_EQ(GetParticleClock(handles[100]), nullptr);
    EXPECT_NE(FindParticleSystem(reborn.Value()), nullptr);
    EXPECT_EQ(FindParticleSystem(kNullParticleHandle), nullptr);
}

TEST_F(ParticleRegistryTest, RefusedCreationTakesNoSlot)
{
    const uint16_t used = GetParticleSystemRegistry().Used();
    EXPECT_EQ(CreateParticleSystem(10), kNullParticleHandle);
    EXPECT_EQ(CreateParticleSystem(-1), kNullParticleHandle);
    SetParticleKindFactory(kTestKind, nullptr);
    EXPECT_EQ(CreateParticleSystem(kTestKind), kNullParticleHandle); // a kind without a constructor
    SetParticleKindFactory(kTestKind, [] { return static_cast<ParticleSystem*>(new RecordingSystem); });
    // A quarter on entry 3 is already enough to refuse this kind. The entry goes back to zero
    // before entry 14 is tried, so that each refusal has a single cause.
    SetLagKillerOverride(3, 0.25f);
    EXPECT_EQ(CreateParticleSystem(kTestKind), kNullParticleHandle);
    SetLagKillerOverride(3, 0.f);
    SetLagKillerOverride(14, 1.02f);
    EXPECT_EQ(CreateParticleSystem(kTestKind), kNullParticleHandle);
    // A refusal that kept its slot would use up the registry bit by bit, so the number in use must
    // be unchanged after all five attempts.
    EXPECT_EQ(GetParticleSystemRegistry().Used(), used);
}

TEST_F(ParticleRegistryTest, LagSpreadsUpdatesOverFrames)
{
    std::vector<uint64_t> handles;
    for (int i = 0; i < 12; ++i)
        handles.push_back(CreateParticleSystem(kTestKind));
    SetLagKillerOverride(14, 0.5f); // six frames
    ParticleSystemRegistry& registry = GetParticleSystemRegistry();
    // Looks a system up by its position in the registry's list, since the slices are cut by
    // position and not by handle.
    const auto updatesAt = [&](int k)
    { return static_cast<RecordingSystem*>(registry.CellAt(registry.SlotAt(static_cast<uint16_t>(k))).get())->updates; };
    // Twelve systems over six frames make two per frame, but both ends of a slice count: the first
    // frame updates positions 0, 1 and 2 and the second 2, 3 and 4. The positions on a border are
    // thus updated in two frames, and 12 lies past the last system.
    const std::pair<int, int> slices[] = {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}, {10, 12}};
    for (const auto& [first, last] : slices)
    {
        std::vector<int> before;
        for (int k = 0; k < 12; ++k)
            before.push_back(updatesAt(k));
        // The time stays the same in all six calls: what moves is the slice, which goes on by one
        // with each call.
        UpdateParticleSystems(1000);
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(updatesAt(k) - before[static_cast<std::size_t>(k)], k >= first && k <= last ? 1 : 0)
                << first << " " << k;
    }
}

TEST_F(ParticleRegistryTest, FinishedSystemsGoUnlessKeptAndExtremeLagEndsAll)
{
    const uint64_t done = CreateParticleSystem(kTestKind);
    const uint64_t kept = CreateParticleSystem(kTestKind);
    Recording(done)->alive = false;
    Recording(kept)->alive = false;
    // Clears the flag that lets the registry remove a finished system, so this one stays although
    // it reports itself dead.
    Recording(kept)->flags = 0;
    UpdateParticleSystems(1000);
    EXPECT_EQ(FindParticleSystem(done), nullptr);
    ASSERT_NE(FindParticleSystem(kept), nullptr);
    // A kept system is still updated after it has finished.
    EXPECT_EQ(Recording(kept)->updates, 1);
    // Above 1 on entry 14 the registry ends every system, and cleared flags no longer protect one.
    SetLagKillerOverride(14, 1.01f);
    UpdateParticleSystems(1010);
    EXPECT_EQ(FindParticleSystem(kept), nullptr);
    EXPECT_EQ(GetParticleSystemRegistry().Used(), 0);
}

TEST_F(ParticleRegistryTest, ClockNeverGoesBackAndRestartsAtTheNextUpdate)
{
    const uint64_t handle = CreateParticleSystem(kTestKind);
    ParticleClock& clock = *GetParticleClock(handle);
    UpdateParticleSystems(1000);
    EXPECT_EQ(clock.Current(), 1000u);
    EXPECT_EQ(clock.Previous(), 1000u);
    // An earlier time is ignored, so no elapsed time can come out negative.
    UpdateParticleSystems(900);
    EXPECT_EQ(clock.Current(), 1000u);
    clock.SetRunning(true);
    EXPECT_EQ(clock.changeCount, 1u);
    UpdateParticleSystems(1500);
    // The start is the time of the first update after SetRunning, not the last time known when it
    // was called, so the 500 ms in between don't count as elapsed.
    EXPECT_EQ(clock.Start(), 1500u);
    UpdateParticleSystems(1750);
    EXPECT_EQ(clock.Elapsed(), 250u);
    EXPECT_EQ(clock.Previous(), 1500u);
    // Finish stops the clock, and that counts as a second change after the start.
    EXPECT_TRUE(FindParticleSystem(handle)->Finish(false));
    EXPECT_FALSE(clock.Running());
    EXPECT_EQ(clock.changeCount, 2u);
}

TEST_F(ParticleRegistryTest, NodeTransformChangesCountOnce)
{
    NullDevice device;
    const uint64_t handle = CreateParticleSystem(kTestKind);
    ParticleSceneBinding& binding = *GetParticleSceneBinding(handle);
    irr::scene::ISceneNode* node = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
    ASSERT_EQ(device.scene()->getRootSceneNode()->getChildren().size(), 1u);
    binding.SetNode(node);
    // Setting the node is itself a change, so the counts below go on from 1.
    EXPECT_EQ(binding.changeCount, 1u);
    node->setPosition({0.f, 0.f, 0.f});
    // The binding compares absolute transforms, and setPosition alone changes only the relative
    // one, so without this call the move would go unnoticed.
    node->updateAbsolutePosition();
    UpdateParticleSystems(10);
    EXPECT_EQ(binding.changeCount, 1u); // the identity, as stored
    node->setPosition({3.f, 0.f, 0.f});
    node->setScale({2.f, 2.f, 2.f});
    node->updateAbsolutePosition();
    UpdateParticleSystems(20);
    // A second update with the node unmoved, to show that one move is counted once and not on each
    // update.
    UpdateParticleSystems(30);
    EXPECT_EQ(binding.changeCount, 2u);
    // The unscaled transform keeps the place and drops the scale.
    const irr::core::matrix4& unscaled = binding.GetUnscaledTransform();
    // The tolerance allows for the rounding in dividing the scale of 2 back out of the matrix.
    EXPECT_TRUE(unscaled.getScale().equals({1.f, 1.f, 1.f}, 1e-5f));
    EXPECT_TRUE(unscaled.getTranslation().equals({3.f, 0.f, 0.f}, 1e-5f));
    // Offsets within 1e-6 are no change.
    binding.SetOffset({0.0000005f, 0.f, 0.f});
    EXPECT_EQ(binding.changeCount, 2u);
    binding.SetOffset({1.f, 0.f, 0.f});
    EXPECT_EQ(binding.changeCount, 3u);
    // Destroying the system takes the node out of the scene.
    ASSERT_TRUE(DestroyParticleSystem(handle));
    EXPECT_EQ(device.scene()->getRootSceneNode()->getChildren().size(), 0u);
}

// A node whose absolute transform the test writes directly.
struct TransformNode : irr::scene::ISceneNode
{
    explicit TransformNode(irr::scene::ISceneManager* scene) : ISceneNode(nullptr, scene, -1) {}
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box; }
    // Writes one raw matrix element, so that values no position, rotation or scale would give can
    // be tried. A call to updateAbsolutePosition would overwrite it.
    void Set(int element, float value) { AbsoluteTransformation[element] = value; }
    irr::core::aabbox3df box;
};

// The comparison of the node's transform with the last one taken, element by element as != compares:
// a change in any one of the sixteen counts once, -0 is no change from 0, and not-a-number always counts.
TEST(ParticleSceneBinding, TakesAChangeInAnyElementOfTheNodeTransform)
{
    NullDevice device;
    ParticleSceneBinding binding;
    auto* node = new TransformNode(device.scene());
    node->setParent(nullptr); // lets go of the reference a parentless node holds on itself
    binding.SetNode(node);
    // The binding holds its own reference from here on, and that is what keeps the node alive for
    // the rest of the test.
    node->drop();
    uint32_t count = binding.changeCount;
    EXPECT_FALSE(binding.TakeNodeTransform()) << "the identity, as stored";
    for (int element = 0; element < 16; ++element)
    {
        // 7 differs from both the 0 and the 1 of the identity, so every element really changes.
        node->Set(element, 7.f);
        EXPECT_TRUE(binding.TakeNodeTransform()) << "element " << element;
        EXPECT_EQ(binding.changeCount, ++count) << "element " << element;
        EXPECT_FALSE(binding.TakeNodeTransform()) << "element " << element << " again";
        EXPECT_EQ(binding.changeCount, count);
    }
    // The loop left 7 in this element, so going to 0 is a real change and gives the next step a
    // stored 0 to compare with -0.
    node->Set(5, 0.f);
    EXPECT_TRUE(binding.TakeNodeTransform());
    node->Set(5, -0.f);
    EXPECT_FALSE(binding.TakeNodeTransform()) << "-0 equals 0";
    node->Set(15, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(binding.TakeNodeTransform());
    // The stored element is now not a number as well, and the comparison still reports a
    // difference.
    EXPECT_TRUE(binding.TakeNodeTransform()) << "not a number differs from itself";
    binding.SetNode(nullptr);
}

TEST(ParticleOrientation, NormalizeMakesUnitVectorsAndTheirCross)
{
    ParticleOrientation orientation;
    orientation.direction = {0.f, 0.f, 3.f};
    orientation.up = {2.f, 0.f, 0.f};
    orientation.Normalize();
    EXPECT_EQ(orientation.direction, irr::core::vector3df(0.f, 0.f, 1.f));
    // The side is direction x up: z x x gives +y, while the other order would give -y.
    EXPECT_EQ(orientation.side, irr::core::vector3df(0.f, 1.f, 0.f));
    orientation.direction = {0.f, 0.f, 5.f};
    // A new orientation starts out dirty, and the first call cleared that. Writing the field
    // directly doesn't set it again, so the length of 5 stays.
    orientation.Normalize(); // not dirty: nothing changes
    EXPECT_EQ(orientation.direction.Z, 5.f);
}

TEST(KeyValues, SchemaNamesAndRecords)
{
    // The schemas have to be declared before KindSchema is asked for one.
    DeclareKeySchemas(nullptr);
    const decls::KeySchema& schema = *KindSchema(kAdvPlasma);
    EXPECT_EQ(schema.FindCode("END_SIZE_MIN"), 0x32);
    EXPECT_EQ(schema.FindCode("end_size_min"), 0x32);
    EXPECT_EQ(schema.FindCode("sprite index"), 0x20);
    // The start of a longer name is no match; an unknown name gives -1.
    EXPECT_EQ(schema.FindCode("end_size"), -1);
    // Spray's three end-size names share one code; plasma's position is declared again after the rate.
    EXPECT_EQ(KindSchema(kSpray)->FindCode("end_size_max"), 0x31);
    // Offsets follow the order of declaration, so the later declaration of 0x40 is the one that
    // sets its place.
    EXPECT_GT(KindSchema(kPlasma)->Offset(0x40), KindSchema(kPlasma)->Offset(0x11));

    decls::KeyList list;
    list.Insert("life_max", 1);
    list.Insert("life", 2);
    // LowerBound gives the first name that is not less than the one asked for. "life" was inserted
    // second, so the list must be keeping itself sorted.
    EXPECT_EQ(list.LowerBound("lif")->code, 2); // "life" sorts before "life_max"

    decls::KeyValues values(*KindSchema(kGrowingSprite));
    // This schema has no key 0x94, so the value is refused and the change count stays at 0,
    // whereas each accepted write below adds one.
    EXPECT_FALSE(values.SetFloat(0x94, 1.f));
    EXPECT_EQ(values.ChangeCount(), 0u);
    EXPECT_EQ(values.GetFloat(0x10), 0.f);
    EXPECT_TRUE(values.SetFloat(0x10, 40.f));
    EXPECT_TRUE(values.SetFloat(0x10, 18.f));
    EXPECT_EQ(values.GetFloat(0x10), 18.f);
    EXPECT_EQ(values.ChangeCount(), 2u);
    float out = 7.f;
    EXPECT_FALSE(values.TryGetValue(0x11, out));
    // A failed read leaves the caller's variable alone, so a default put there beforehand
    // survives.
    EXPECT_EQ(out, 7.f);
    EXPECT_TRUE(values.SetText(0xE0, std::string(100, 'x')));
    // Longer text is cut to 63 characters and still accepted.
    EXPECT_EQ(values.GetText(0xE0).size(), 63u);
}

TEST(ParticleRandom, StreamsAndRanges)
{
    ResetParticleStreams();
    // Repeats one step of the generator by hand from its start value, so the test fixes the exact
    // stream and not just its range.
    uint32_t s = kXorshift32Start;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The low 23 bits become the mantissa under the exponent of 1.0, which gives a float from 1 up
    // to but not including 2; taking away 1 moves it to the range from 0 to 1.
    EXPECT_EQ(NextUnitFloat(), std::bit_cast<float>((s & 0x7FFFFFu) | 0x3F800000u) - 1.f);
    for (int i = 0; i < 200; ++i)
    {
        // The bounds are given the wrong way round on purpose: the result must still lie between 2
        // and 5.
        const float r = RandomRange(5.f, 2.f);
        EXPECT_GE(r, 2.f);
        EXPECT_LE(r, 5.f);
        // Both ends can come up, and a negative bound gives the range from it up to 0.
        const int32_t n = RandomInt(-3);
        EXPECT_GE(n, -3);
        EXPECT_LE(n, 0);
        const int32_t p = RandomInt(4);
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 4);
        EXPECT_NEAR(RandomUnitVector().getLength(), 1.f, 1e-5f);
        const float u = RandomUnitFloat();
        EXPECT_GE(u, 0.f);
        EXPECT_LT(u, 1.f);
    }
    // A bound of 0 leaves one possible result and must not fail.
    EXPECT_EQ(RandomInt(0), 0);
}

} // namespace
} // namespace particles

// Effects bound to space objects: the per-object records, the scene binding's container rule, the thruster
// gate, the thruster, attached-effect and gas-cloud factories on stand-in particle kinds.
#include "core/decls/declaration_registry.h"
#include "effects/attached_effects.h"
#include "effects/effect_declarations.h"
#include "effects/effect_scene_binding.h"
#include "effects/gas_cloud.h"
#include "effects/object_effects.h"
#include "effects/particle_thruster.h"
#include "effects/particles/key_schemas.h"
#include "effects/particles/kinds/adv_plasma.h"
#include "effects/particles/kinds/driven_kind.h"
#include "effects/particles/particle_registry.h"
#include "game/lag_killer.h"
#include "model/objects/space_object.h"
#include "rendering/object_scene_graph.h"
#include "rendering/sob_attachment_registry.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "visage/declarations/particle_system_definition.h"
#include "visage/declarations/visage_factory.h"
#include "support/log_capture.h"
#include "support/null_device.h"

#include "../core/blob_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace effects
{
namespace
{

using Entries = std::vector<std::pair<std::string, std::string>>;

// A particle kind without particles: its parameter record on the kind's schema and a scene node.
struct StandInSystem : particles::ParticleSystem
{
    // The schema pointer is dereferenced unchecked, so the kind must have one.
    explicit StandInSystem(int32_t kind) : parameters(*particles::KindSchema(kind)) {}
    void Initialize(irr::scene::ISceneManager* sceneManager) override
    {
        // Without a scene manager the binding stays without a node.
        if (sceneManager != nullptr)
            binding.SetNode(sceneManager->addEmptySceneNode(sceneManager->getRootSceneNode(), -1));
    }
    decls::KeyValues* GetParameters() override { return &parameters; }
    particles::ParticleOrientation* GetOrientation() override { return &orientation; }
    // A test keeps a stopped system alive through lingering, as leftover particles would, and
    // clears it to let the registry collect the system.
    bool IsAlive() override { return clock.Running() || lingering; }
    bool Finish(bool freeze) override
    {
        // The count lets a test prove that a system was finished exactly once; the real work stays
        // with the base class.
        ++finished;
        return ParticleSystem::Finish(freeze);
    }
    decls::KeyValues parameters;
    particles::ParticleOrientation orientation;
    // Whether a new system counts as alive before its clock runs (a real kind does not).
    static inline bool lingerFromTheStart = true;
    // The static is read once, when the system is constructed. Changing it later leaves existing
    // systems as they are.
    bool lingering = lingerFromTheStart;
    int finished = 0;
};

// A group of thruster points of a ship that the test steers.
struct FakeThrusterBinding : IThrusterBinding
{
    // The index becomes the x coordinate, so a node's position tells which point it belongs to:
    // point 1 stands at (1, 0, 0).
    irr::core::vector3df GetThrusterPosition(uint32_t index) const override { return {float(index), 0, 0}; }
    uint32_t GetThrusterCount() const override { return points; }
    bool IsThrusting() const override { return thrusting; }
    // The two sides differ so that a test can tell which one a factory used: twice the larger is
    // 80, twice the smaller 60.
    void GetShipSize(irr::core::vector2df* out) const override { *out = irr::core::vector2df(30, 40); }
    uint32_t GetObjectId() const override { return 0; }
    void GetVelocity(irr::core::vector3df* out) const override { *out = velocity; }
    float GetJumpScale() const override { return jumpScale; }

    uint32_t points = 2;
    bool thrusting = true;
    float jumpScale = 1.0f;
    irr::core::vector3df velocity{1, 2, 3};
};

class ObjectEffectsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        particles::InitParticleSystems(device.device);
        for (int32_t kind : {particles::kOilFire, particles::kFlareTrail, particles::kMaelstrom,
                             particles::kGrowingSprite, particles::kSpray})
            particles::SetParticleKindFactory(kind, factories[kind]);
        for (int32_t entry : {1, 3, 14})
            SetLagKillerOverride(entry, 0.f);
        SetDeclarationRegistry(&registry);
        InitEffects();
        SetEffectSceneManager(device.scene());
        SetUpSceneGraphs();
        // The tests name the ship by this number when they remove its effects. Those that use the
        // second object give it 72.
        ship.SetId(71);
    }
    void TearDown() override
    {
        // The effects go back while their pools still exist. Objects without a record are simply
        // passed over.
        for (SpaceObject* object : {&ship, &other})
            RemoveObjectEffect(static_cast<uint32_t>(object->m_id));
        DestroyEffectPools();
        ReleaseEffectSceneManager();
        SetDeclarationRegistry(nullptr);
        particles::ParticleSystemRegistry& systems = particles::GetParticleSystemRegistry();
        // Finished or object-owned systems can still be registered here. Releasing a slot lowers
        // the used count, so the first used slot is a new one in each round and the loop ends. The
        // cell is reset first, which destroys the system before its slot is free for reuse.
        while (systems.Used() > 0)
        {
            const uint32_t slot = systems.SlotAt(0);
            systems.CellAt(slot).reset();
            systems.ReleaseSlot(slot);
        }
        particles::RegisterParticleKinds();
        particles::SetParticleKindFactory(particles::kMaelstrom, nullptr);
        for (int32_t entry : {1, 3, 14})
            SetLagKillerOverride(entry, -1.f);
        // The lag test changes the login state and the GPU level, which are global too.
        LoginState = kLoginStateDisconnected;
        LagKiller.gpuLevel = 0;
    }

    // With the kind as a template argument the result is a plain function without captures, which
    // fits the factory table.
    template <int32_t Kind> static particles::ParticleSystem* MakeStandIn() { return new StandInSystem(Kind); }
    static constexpr particles::ParticleKindFactory factories[] = {
        &MakeStandIn<0>, &MakeStandIn<1>, &MakeStandIn<2>, &MakeStandIn<3>, &MakeStandIn<4>};

    decls::ExpandedDeclaration& Expand(const Entries& entries)
    {
        // Each declaration has its own allocation, so a returned reference stays valid when a
        // later call makes the vector grow.
        expanded.push_back(std::make_unique<decls::ExpandedDeclaration>());
        EXPECT_TRUE(registry.Expand(MakeBlob(entries), expanded.back().get()));
        return *expanded.back();
    }
    static StandInSystem* System(uint64_t handle)
    {
        return static_cast<StandInSystem*>(particles::FindParticleSystem(handle));
    }
    // Takes the same way as a real thruster: the declaration is expanded, the namespace picks the
    // handler and the handler creates the effect. Null means either that no thruster factory fits
    // or that the factory made nothing. The binding must be allocated with new.
    Effect* Thruster(const Entries& entries, FakeThrusterBinding* binding, uint32_t index = 0)
    {
        decls::ExpandedDeclaration& declaration = Expand(entries);
        auto* factory = dynamic_cast<ThrusterFactory*>(ThrusterNamespace().FindHandler(declaration));
        return factory != nullptr ? factory->Create(device.scene(), declaration, binding, index) : nullptr;
    }
    // Dereferences the search result, so the effect must hold a thruster component.
    static ParticleThruster& ThrusterOf(Effect* effect) { return *effect->Find<ParticleThruster>(kParticleThrusterPool); }

    NullDevice device;
    DeclarationRegistry registry;
    std::vector<std::unique_ptr<decls::ExpandedDeclaration>> expanded;
    SpaceObject ship;
    SpaceObject other;
};

TEST_F(ObjectEffectsTest, SetTaggedReplacesTheEffectOfTheSameTag)
{
    other.SetId(72);
    ObjectEffects& record = GetObjectEffects(ship);
    // A second request returns the same record, so callers may keep the reference as long as the
    // object has effects.
    EXPECT_EQ(&GetObjectEffects(ship), &record);
    EXPECT_EQ(ObjectEffectsCount(), 1u);
    const auto make = [] {
        Effect* effect = AllocateEffect(kEnvironmentalTag);
        effect->AddComponent(AllocateComponent<ExternalDataComponent>(kExternalDataPool));
        return effect;
    };
    Effect* first = make();
    Effect* second = make();
    EXPECT_TRUE(record.SetTagged(kEnvironmentalTag, first));
    EXPECT_TRUE(record.SetTagged(kEnvironmentalTag, second));
    // Asking a freed effect relies on the pool keeping its memory after the release.
    EXPECT_FALSE(first->IsIntact()); // freed
    // Setting the effect that is already there must change nothing. Freeing the old one first
    // would destroy the very effect being set.
    EXPECT_FALSE(record.SetTagged(kEnvironmentalTag, second));
    EXPECT_TRUE(second->IsIntact());
    EXPECT_EQ(record.effects, std::vector<Effect*>{second});

    // Removing frees every effect and the record; an object without effects is left alone.
    Effect* attached = make();
    // Pushing straight into the list goes round the replacement by tag, so the record now holds
    // two effects with one tag and the removal has to free both.
    record.effects.push_back(attached);
    // Object 72 has no record, so the ship's stays and the count remains 1.
    RemoveObjectEffect(72);
    EXPECT_EQ(ObjectEffectsCount(), 1u);
    RemoveObjectEffect(71);
    EXPECT_EQ(ObjectEffectsCount(), 0u);
    EXPECT_FALSE(second->IsIntact());
    EXPECT_FALSE(attached->IsIntact());
    // The record hangs on the object as an attachment, which must go along with it.
    EXPECT_EQ(rendering::FindSobAttachment(71, rendering::kObjectEffectsTag), nullptr);
}

TEST_F(ObjectEffectsTest, ASecondNodeBringsTheContainerUnderTheFirstNodesParent)
{
    irr::scene::ISceneNode* parent = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
    Effect* effect = AllocateEffect(kAttachedTag);
    auto* binding = AllocateComponent<EffectSceneBinding>(kSceneBindingPool, device.scene());
    effect->AddComponent(binding);
    // Nine nodes are one more than a binding takes.
    irr::scene::ISceneNode* nodes[9];
    for (auto*& node : nodes)
        node = device.scene()->addEmptySceneNode(parent);

    binding->AddNode(nodes[0]);
    // A single node needs no container and serves as the effect's node itself.
    EXPECT_EQ(binding->Container(), nullptr);
    EXPECT_EQ(EffectNode(*effect), nodes[0]);
    binding->AddNode(nodes[1]);
    irr::scene::ISceneNode* container = binding->Container();
    ASSERT_NE(container, nullptr);
    EXPECT_STREQ(container->getName(), "effect_binding_container");
    // The container takes the first node's place in the graph, so whatever moves the parent still
    // moves the effect.
    EXPECT_EQ(container->getParent(), parent);
    EXPECT_EQ(nodes[0]->getParent(), container);
    EXPECT_EQ(nodes[1]->getParent(), container);
    for (int i = 2; i < 9; ++i)
        binding->AddNode(nodes[i]);
    EXPECT_EQ(binding->NodeCount(), 8);
    EXPECT_EQ(nodes[8]->getParent(), parent); // the ninth is ignored
    EXPECT_EQ(EffectNode(*effect), container);

    // Freeing the effect takes its nodes and the container out of the scene.
    FreeEffect(effect);
    // The parent held the container and the ninth node. The ninth was never bound, so it is the
    // one child left, and it goes with the parent below.
    EXPECT_EQ(parent->getChildren().size(), 1u);
    parent->remove();
}

// An effect attached to its object before it has a node (its particle system's node comes when the frame
// configures it): the container made for the object's graph then takes the first node too, so that the
// effect's particles stand at the object.
TEST_F(ObjectEffectsTest, AContainerMadeBeforeTheFirstNodeTakesThatNode)
{
    irr::scene::ISceneNode* objectNode = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
    Effect* effect = AllocateEffect(kAttachedTag);
    auto* binding = AllocateComponent<EffectSceneBinding>(kSceneBindingPool, device.scene());
    effect->AddComponent(binding);
    // Asking for the node of an empty binding creates the container, where a binding with one node
    // would have returned that node.
    irr::scene::ISceneNode* container = EffectNode(*effect);
    ASSERT_NE(container, nullptr);
    objectNode->addChild(container);
    // The node starts under the root, so finding it under the container proves that AddNode moved
    // it.
    irr::scene::ISceneNode* node = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
    binding->AddNode(node);
    EXPECT_EQ(node->getParent(), container);
    EXPECT_EQ(EffectNode(*effect), container);
    FreeEffect(effect);
    EXPECT_TRUE(objectNode->getChildren().empty());
    objectNode->remove();
}

TEST_F(ObjectEffectsTest, ThrustersAreMadeUpToAModerateLagLevel)
{
    // A negative override lifts the fixture's fixed 0 for this entry, so the value comes from the
    // GPU level again. Each level above 10 adds 0.2 at full weight: 11 gives 0.2 and 14 gives 0.8,
    // and the limit for thrusters lies between them.
    SetLagKillerOverride(3, -1.f);
    LoginState = kLoginStateInGame;
    DetailSettings.weights[3] = 1.0f;
    LagKiller.gpuLevel = 11; // f = 0.2
    EXPECT_TRUE(ThrustersAllowed());
    LagKiller.gpuLevel = 14; // f = 0.8
    EXPECT_FALSE(ThrustersAllowed());
    auto* binding = new FakeThrusterBinding; // deleted by the refusal (checked under the sanitizers)
    EXPECT_EQ(AddThrusterEffectNested(&ship, MakeBlob({{"thruster", "x"}}), binding, -1, 0), nullptr);

    LagKiller.gpuLevel = 0;
    LogCapture log;
    EXPECT_EQ(AddThrusterEffectNested(&ship, MakeBlob({{"thruster", "x"}}), new FakeThrusterBinding, -1, 3), nullptr);
    EXPECT_EQ(log.Warnings().size(), 1u);
    // The name is now declared, but the class it inherits from does not exist. The lookup gets as
    // far as the factory and fails there, which is logged as an error and not as a warning.
    registry.Add(MakeBlob({{"name", "plain"}, {"inherit", "no_such_class"}}));
    EXPECT_EQ(AddThrusterEffectNested(&ship, MakeBlob({{"thruster", "plain"}}), new FakeThrusterBinding, -1, 0),
              nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"AddThrusterEffectNested:: factory was null"});
}

TEST_F(ObjectEffectsTest, OilFireDefaultsAndLegacySize)
{
    struct Case
    {
        const char* size;
        int32_t smoke;
        float scale;
    };
    // The scale is twice the declared size. The two sizes sit on either side of the smoke limit: 8
    // turns smoke on, 7 leaves it off.
    for (const Case& c : {Case{"8", 1, 16.f}, Case{"7", 0, 14.f}})
    {
        Effect* effect = Thruster({{"inherit", "c1_thruster"}, {"size", c.size}}, new FakeThrusterBinding);
        ASSERT_NE(effect, nullptr);
        ParticleThruster& thruster = ThrusterOf(effect);
        // The binding reports two points, and each gets its own system.
        ASSERT_EQ(thruster.SystemCount(), 2u);
        StandInSystem* system = System(thruster.SystemAt(1));
        const auto* smoke = static_cast<const uint8_t*>(system->parameters.GetValue(0x00));
        // The value is read as a raw byte through a pointer that is null for an unset key, so this
        // must stop the test before the comparison.
        ASSERT_NE(smoke, nullptr);
        EXPECT_EQ(*smoke, c.smoke);
        EXPECT_FLOAT_EQ(system->binding.quadScaleX, c.scale);
        EXPECT_FLOAT_EQ(system->parameters.GetFloat(0x70), 40.f); // "speed" keeps its default
        EXPECT_EQ(system->binding.Node()->getParent(), thruster.Container());
        // The system at index 1 stands at point 1, in the container's space.
        EXPECT_EQ(system->binding.Node()->getPosition(), irr::core::vector3df(1, 0, 0));
        EXPECT_EQ(system->orientation.direction, irr::core::vector3df(0, 0, -1));
        FreeEffect(effect);
    }
}

TEST_F(ObjectEffectsTest, FlareTrailSpreadIsTenthsOfADegree)
{
    Effect* effect = Thruster({{"inherit", "c1_thruster"}, {"system", "1"}, {"spread", "150"}}, new FakeThrusterBinding);
    ASSERT_NE(effect, nullptr);
    StandInSystem* system = System(ThrusterOf(effect).SystemAt(0));
    const decls::KeySchema& schema = system->parameters.Schema();
    // 150 tenths make 15 degrees, and the one value fills both angles. The codes are looked up by
    // name because they depend on the kind's schema.
    EXPECT_FLOAT_EQ(system->parameters.GetFloat(static_cast<uint8_t>(schema.FindCode("horizontal_angle"))), 15.f);
    EXPECT_FLOAT_EQ(system->parameters.GetFloat(static_cast<uint8_t>(schema.FindCode("vertical_angle"))), 15.f);
    // The ship measures 30 x 40, so this is 2 x 40.
    EXPECT_FLOAT_EQ(system->binding.quadScaleX, 80.f); // twice the larger ship size
}

// An advanced thruster plays the definition its "system" names, and "Basic Engine" when none has that name.
TEST_F(ObjectEffectsTest, AdvancedThrusterFallsBackToTheBasicEngine)
{
    // Whatever the loader reports fails the test with its text, so a broken data file is not
    // mistaken for a wrong fallback.
    VisageFactory definitions([](const std::string&, const std::string& text) { ADD_FAILURE() << text; });
    definitions.LoadDeclarations(std::string(QV_DATA_DIR) + "/");
    // The definitions are local to this test, so the global pointer has to be put back before they
    // go out of scope.
    VisageFactory* saved = GetVisageFactory();
    SetVisageFactory(&definitions);
    for (const auto& [named, played] :
         {std::pair{"Hot Engine", "Hot Engine"}, std::pair{"No Such Engine", "Basic Engine"}})
    {
        Effect* effect = Thruster({{"inherit", "adv_thruster"}, {"system", named}}, new FakeThrusterBinding);
        ASSERT_NE(effect, nullptr) << named;
        ParticleThruster& thruster = ThrusterOf(effect);
        ASSERT_GT(thruster.SystemCount(), 0u) << named;
        for (uint32_t i = 0; i < thruster.SystemCount(); ++i)
        {
            auto* system = dynamic_cast<particles::adv_plasma::AdvancedPlasmaParticles*>(
                particles::FindParticleSystem(thruster.SystemAt(i)));
            ASSERT_NE(system, nullptr) << named;
            ASSERT_NE(system->Definition(), nullptr) << named;
            EXPECT_EQ(system->Definition()->name, played) << named;
        }
        FreeEffect(effect);
    }
    SetVisageFactory(saved);
}

// A factory fills its thruster's systems while their clocks are stopped and they hold no particles.
TEST_F(ObjectEffectsTest, TheFactoriesFillSystemsThatAreNotRunningYet)
{
    StandInSystem::lingerFromTheStart = false;
    Effect* oilFire = Thruster({{"inherit", "oil_fire"}}, new FakeThrusterBinding);
    Effect* flareTrail = Thruster({{"inherit", "c1_thruster"}, {"system", "1"}}, new FakeThrusterBinding);
    // Set back before the first assertion: a failed ASSERT leaves the test at once and would carry
    // the changed static into later tests.
    StandInSystem::lingerFromTheStart = true;
    ASSERT_NE(oilFire, nullptr);
    ASSERT_NE(flareTrail, nullptr);
    for (auto [effect, scale] : {std::pair{oilFire, 50.f}, std::pair{flareTrail, 80.f}})
    {
        StandInSystem* system = System(ThrusterOf(effect).SystemAt(1));
        // Clock stopped and not lingering, the system counts as dead. The checks below prove that
        // the factory still reached it to write its values.
        ASSERT_FALSE(system->IsAlive());
        EXPECT_FLOAT_EQ(system->binding.quadScaleX, scale);
        EXPECT_EQ(system->orientation.direction, irr::core::vector3df(0, 0, -1));
        const decls::KeySchema& schema = system->parameters.Schema();
        EXPECT_FLOAT_EQ(system->parameters.GetFloat(static_cast<uint8_t>(schema.FindCode("horizontal_angle"))), 15.f);
    }
}

TEST_F(ObjectEffectsTest, ThrustersRunWhileThrustingAndFinishInPlaceWhenFreed)
{
    auto* binding = new FakeThrusterBinding;
    Effect* effect = Thruster({{"inherit", "oil_fire"}}, binding);
    ASSERT_NE(effect, nullptr);
    StandInSystem* system = System(ThrusterOf(effect).SystemAt(0));
    StandInSystem* second = System(ThrusterOf(effect).SystemAt(1));
    // Creating the effect does not start the clocks; that is left to the update.
    EXPECT_FALSE(system->clock.Running());

    binding->jumpScale = 0; // a jump scale of 0 never runs the systems
    UpdateEffects(100);
    EXPECT_FALSE(system->clock.Running());
    binding->jumpScale = 0.5f;
    UpdateEffects(200);
    EXPECT_TRUE(system->clock.Running());
    // The first running update copies the ship's velocity into the offset and the jump scale into
    // the scale.
    EXPECT_EQ(system->binding.Offset(), irr::core::vector3df(1, 2, 3));
    EXPECT_FLOAT_EQ(system->binding.scaleValue, 0.5f);
    const uint32_t changes = system->binding.changeCount;
    // Near 1 a float has steps of about 1.2e-7, so adding 5e-7 really changes the value. It is
    // still too small a change to be written: the change count stays the same and the offset
    // remains exactly 1.
    binding->velocity.X += 5e-7f;
    UpdateEffects(300);
    EXPECT_EQ(system->binding.changeCount, changes);
    EXPECT_EQ(system->binding.Offset().X, 1.f);
    binding->thrusting = false;
    UpdateEffects(400);
    EXPECT_FALSE(system->clock.Running());

    // The engine is started again so that the effect is freed while its systems run.
    binding->thrusting = true;
    UpdateEffects(500);
    FreeEffect(effect);
    EXPECT_EQ(system->finished, 1);
    // The node has moved from the thruster's container to the root, so the particles left over can
    // play out after the container is gone.
    EXPECT_EQ(system->binding.Node()->getParent(), device.scene()->getRootSceneNode());
    EXPECT_TRUE(system->flags & particles::kDestroyWhenDead);
    // From here the stopped clock alone decides. Both systems count as dead, and the next registry
    // update destroys them because of the flag.
    system->lingering = false;
    second->lingering = false;
    particles::UpdateParticleSystems(600);
    EXPECT_EQ(particles::GetParticleSystemRegistry().Used(), 0);
}

TEST_F(ObjectEffectsTest, ResistRingOpacityComesFromTheRingColour)
{
    decls::ExpandedDeclaration& declaration = Expand({{"inherit", "resist_ring"}, {"ring_color", "#FF3366CC"}});
    auto* factory = dynamic_cast<AttachedEffectFactory*>(ObjectNamespace().FindHandler(declaration));
    ASSERT_NE(factory, nullptr);
    GetObjectEffects(ship);
    Effect* effect = CreateAttachedEffect(&ship, factory, declaration, -1);
    ASSERT_NE(effect, nullptr);
    auto* component = effect->Find<GenericParticleEffect>(kGenericParticlePool);
    StandInSystem* system = System(component->System());
    const decls::KeySchema& schema = system->parameters.Schema();
    // The red, green and blue bytes are 51, 102 and 204, which over 255 give 0.2, 0.4 and 0.8.
    // Their mean is 0.467. The leading FF has no part in it.
    EXPECT_NEAR(system->parameters.GetFloat(static_cast<uint8_t>(schema.FindCode("opacity"))),
                (0.2f + 0.4f + 0.8f) * 0.33333334f, 1e-6f);
    EXPECT_TRUE(component->objectOwned);
    EXPECT_TRUE(component->follow);
    EXPECT_TRUE(system->clock.Running());
    EXPECT_EQ(GetObjectEffects(ship).effects, std::vector<Effect*>{effect});
    // The object owns the system: it outlives the effect.
    const uint64_t handle = component->System();
    RemoveObjectEffect(71);
    EXPECT_NE(particles::FindParticleSystem(handle), nullptr);
}

TEST_F(ObjectEffectsTest, SprayFollowsOnlyWithInheritVelocityAndDiesWithItsEffect)
{
    decls::ExpandedDeclaration& declaration = Expand({{"inherit", "c1_particles"}, {"x", "4"}, {"size", "3"}});
    auto* factory = dynamic_cast<AttachedEffectFactory*>(ObjectNamespace().FindHandler(declaration));
    ASSERT_NE(factory, nullptr);
    // The factory is called directly and without an object, so no record is involved and the test
    // frees the effect itself.
    Effect* effect = factory->Create(nullptr, device.scene(), declaration, nullptr);
    ASSERT_NE(effect, nullptr);
    auto* component = effect->Find<GenericParticleEffect>(kGenericParticlePool);
    StandInSystem* system = System(component->System());
    EXPECT_FALSE(component->follow);
    // A position is written when its parts are complete. A lone "x" leaves the key unset instead
    // of filling in zeros.
    EXPECT_FALSE(system->parameters.Has(0x40)); // "x" without "y"
    float size[3];
    // One declared size is enough for a whole vector, unlike the position above.
    EXPECT_TRUE(system->parameters.TryGetVector(0x30, size));
    const uint64_t handle = component->System();
    FreeEffect(effect);
    // Nothing else owns this system, so it goes at once with its effect, unlike the resist ring's.
    EXPECT_EQ(particles::FindParticleSystem(handle), nullptr);
}

TEST_F(ObjectEffectsTest, GasCloudTakesTheDefaultsOnlyWhenNothingIsDeclaredAndRunsItsSystem)
{
    auto* factory = dynamic_cast<EnvironmentalEffectFactory*>(&GasCloudFactoryHandler());
    // One declared value is enough to turn all the defaults off: the life is the declared 10, and
    // the first colour stays unset.
    Effect* withLife = AttachObjectEffect(&ship, factory, Expand({{"inherit", "gas_cloud"}, {"life", "10"}}));
    ASSERT_NE(withLife, nullptr);
    StandInSystem* system = System(withLife->Find<GasCloudComponent>(kGasCloudPool)->System());
    EXPECT_FLOAT_EQ(system->parameters.GetFloat(0xB0), 10.f);
    EXPECT_FALSE(system->parameters.Has(0x90));
    // The cloud's clock runs, so the registry keeps the system while it has no puffs.
    system->lingering = false;
    particles::UpdateParticleSystems(100);
    // Looked up again through the handle, because the old pointer alone would not show whether the
    // registry had dropped the system.
    EXPECT_EQ(System(withLife->Find<GasCloudComponent>(kGasCloudPool)->System()), system);

    other.SetId(72);
    Effect* plain = AttachObjectEffect(&other, factory, Expand({{"inherit", "gas_cloud"}}));
    ASSERT_NE(plain, nullptr);
    StandInSystem* defaults = System(plain->Find<GasCloudComponent>(kGasCloudPool)->System());
    // With nothing declared the default life of 25 applies, and the default colours come with it.
    EXPECT_FLOAT_EQ(defaults->parameters.GetFloat(0xB0), 25.f);
    decls::Colour4 colour;
    ASSERT_TRUE(defaults->parameters.TryGetColour(0x92, colour));
    // 0x6F is 111, so the alpha is about 0.435.
    EXPECT_NEAR(colour.a, 0x6F / 255.f, 1e-6f);

    // A full particle registry: no system, no effect.
    particles::SetParticleKindFactory(particles::kMaelstrom, nullptr);
    EXPECT_EQ(AttachObjectEffect(&ship, factory, Expand({{"inherit", "gas_cloud"}})), nullptr);
    // The refused cloud leaves the ship's record as it was: the earlier cloud is neither replaced
    // nor freed.
    EXPECT_EQ(GetObjectEffects(ship).effects, std::vector<Effect*>{withLife});
}

} // namespace
} // namespace effects

// Pictures of the particle systems drawn by the rendering manager in a real OpenGL window: the kinds along
// moving targets after 1.5 s of game clock in 10 ms steps, the quad renderer's four blend modes over a
// checker with the cells of a 4 x 2 atlas, effects bound to objects, and a moving hull with three kinds of
// thrusters. Seeds and the frame-rate figure (60) are fixed.
#include "core/decls/declaration_registry.h"
#include "core/process_values.h"
#include "core/xorshift128.h"
#include "effects/effect_base.h"
#include "effects/effect_declarations.h"
#include "effects/gas_cloud.h"
#include "effects/object_effects.h"
#include "effects/optical_flare_node.h"
#include "effects/particle_thruster.h"
#include "effects/particles/kinds/adv_plasma.h"
#include "effects/particles/kinds/flare_trail.h"
#include "effects/particles/kinds/driven_kind.h"
#include "effects/particles/kinds/growing_sprite.h"
#include "effects/particles/kinds/plasma.h"
#include "effects/particles/kinds/spray_trailpath.h"
#include "effects/particles/particle_hooks.h"
#include "effects/particles/particle_random.h"
#include "effects/particles/particle_registry.h"
#include "effects/spk/irr/frame_rate.h"
#include "effects/spk/irr/irr_quad_renderer.h"
#include "effects/spk/irr/irr_system.h"
#include "effects/spk/random.h"
#include "effects/spk/registry.h"
#include "model/objects/sob_services.h"
#include "model/sob_fixture.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/rendering_manager.h"
#include "visage/declarations/particle_system_definition.h"
#include "visage/declarations/visage_factory.h"

#include "core/blob_builder.h"

#include "picture_reference.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>

using namespace irr;

namespace
{

// Renders particle systems and effects with fixed seeds and a clock stepped by hand, and compares
// the last frame with a stored picture. The fixture opens the window, hooks the particle update
// into the rendering manager's frame and puts the shared state back afterwards. Render advances
// the clock, lets the test move its objects and draws; the end-of-frame hook copies the back
// buffer into a global frame, which the test then compares. The tests with effects also set up
// pools, materials, declarations and an object look-up through a guard object, whose destructor
// undoes them before the window closes.
constexpr u32 Width = 256;
constexpr u32 Height = 192;

// The end-of-frame hook is a plain function without arguments for its context, so it reaches the
// driver and the kept frame through these two globals.
video::IVideoDriver* pictureDriver = nullptr;
// Overwritten by each frame, so it holds the last one after a run; empty until a frame has ended.
std::optional<Frame> lastFrame;

// Takes the picture before the swap, then ends the scene itself and passes on the result. Without
// that call the frame would never be finished.
bool ReadBackThenEnd()
{
    lastFrame = ReadBackBuffer(Width, Height);
    return pictureDriver->endScene();
}

struct Target : TestSob
{
    // Answers no whatever is asked, so that a target's place relative to the view does not stop
    // its effects.
    bool IsClipped(bool) override { return false; }
};

// A window with the rendering manager's particle step, fixed seeds and figure; the camera looks at the
// x-y plane from z = -300.
class ParticlesPicture : public testing::Test
{
protected:
    void SetUp() override
    {
        device_ = OpenPictureWindow(Width, Height);
        // If the window cannot be opened, the rest of the set-up is skipped, but TearDown still
        // runs and finds the null device.
        ASSERT_NE(device_, nullptr);
        pictureDriver = device_->getVideoDriver();
        scene_ = device_->getSceneManager();
        scene_->addCameraSceneNode(scene_->getRootSceneNode(), {0.f, 0.f, -300.f}, {0.f, 0.f, 0.f});
        particles::InitParticleSystems(device_);
        // Three separate random sources are seeded here. If one were left out, the pictures would
        // differ from run to run.
        SPK::SetRandomSeed(1234);
        particles::ResetParticleStreams();
        SeedSharedXorshift128(1);
        SPK::IRR::SetFixedFrameRate(60);
        rendering::RenderFrameHooks& hooks = rendering::GetRenderFrameHooks();
        // The reference changes the shared hooks in place, so the copy has to be taken before the
        // first change. TearDown writes the whole copy back, which also removes hooks that a test
        // adds later.
        savedHooks_ = hooks;
        hooks.updateParticleSystems = [](int64_t clock) { particles::UpdateParticleSystems(static_cast<uint32_t>(clock)); };
        savedClock_ = GameClock;
        GameClock = 100000;
        pictureDriver->setEndFrameHook(&ReadBackThenEnd);
    }
    // Takes things down in the reverse direction: the particle systems go while the device is
    // still there, then the hooks and the clock are put back, and the window closes last because
    // the driver belongs to it.
    void TearDown() override
    {
        if (device_ == nullptr)
            return;
        particles::DestroyAllParticleSystems();
        particles::InitParticleSystems(nullptr); // the particle code keeps no device that is about to go
        pictureDriver->setEndFrameHook(nullptr);
        SPK::IRR::SetFixedFrameRate(0);
        rendering::GetRenderFrameHooks() = savedHooks_;
        GameClock = savedClock_;
        pictureDriver = nullptr;
        lastFrame.reset();
        ClosePictureWindow(device_);
    }

    // Renders frames of 10 ms each, moving the targets before each.
    template <class Move> void Render(int frames, Move move)
    {
        rendering::RenderingManager manager(device_, nullptr);
        for (int frame = 0; frame < frames; ++frame)
        {
            // The clock moves before the targets do and before the frame is drawn, so the update
            // hook sees exactly 10 ms more each time; 150 frames make 1500 ms, from 100000 to
            // 101500.
            GameClock += 10;
            ++LogicFrameCounter;
            move();
            ASSERT_TRUE(device_->run());
            ASSERT_TRUE(manager.Render());
        }
        // The frame is filled by the end-of-frame hook, so an empty one here means that no frame
        // was finished.
        ASSERT_TRUE(lastFrame.has_value());
    }

    // The number and the type must belong together: the cast to a reference throws if the system
    // made for this number is of another class. The system stays with the particle code, which
    // destroys it in TearDown, so the caller must not delete it. Its clock is started here.
    template <class Kind> Kind& Make(int32_t kind)
    {
        const uint64_t handle = particles::CreateParticleSystem(kind);
        EXPECT_NE(handle, particles::kNullParticleHandle);
        auto& system = dynamic_cast<Kind&>(*particles::FindParticleSystem(handle));
        system.clock.SetRunning(true);
        return system;
    }

    IrrlichtDevice* device_ = nullptr;
    scene::ISceneManager* scene_ = nullptr;
    rendering::RenderFrameHooks savedHooks_;
    int64_t savedClock_ = 0;
};

// The plasma, spray and trailpath systems take their pair of colours under the same two keys, so
// one helper serves the three.
void Colours(decls::KeyValues& values, decls::Colour4 first, decls::Colour4 second)
{
    values.SetColour(0x90, first);
    values.SetColour(0x91, second);
}

// The values before the branch are common to both systems; whatever is not SPIRAL gets the burst
// settings. Equal minimum and maximum values leave no spread, as with the spiral's life of 1.1 s,
// while the burst draws its life between 0.5 and 0.9 s.
ParticleSystemDefinition Definition(ParticleSystemDefinition::Behaviour behaviour)
{
    ParticleSystemDefinition definition;
    definition.name = behaviour == ParticleSystemDefinition::SPIRAL ? "spiral" : "burst";
    definition.behavior = behaviour;
    definition.blending_add = true;
    definition.atlasTexture = particles::kFlareAtlas;
    definition.atlasWidth = 4;
    definition.atlasHeight = 2;
    definition.tank = -1.f;
    definition.max_quantity = 256.f;
    // The range is even around zero, so particles turn either way.
    definition.rotationspeed_min = -0.5f;
    definition.rotationspeed_max = 0.5f;
    definition.initial_angle_max = 10.f; // a random angle
    if (behaviour == ParticleSystemDefinition::SPIRAL)
    {
        definition.atlasIndex = 1;
        definition.emission_rate = 120.f;
        definition.lifespan_min = definition.lifespan_max = 1.1f;
        definition.start_size_min = 9.f;
        definition.start_size_max = 11.f;
        definition.end_size_min = definition.end_size_max = 3.f;
        definition.behaviourSettings[0] = 3.f;  // arms
        definition.behaviourSettings[1] = 70.f; // their emission speed
        definition.behaviourSettings[2] = 2.f;  // their turn, radians per second
        definition.behaviourSettings[3] = 8.f;  // their distance from the centre
        definition.colors = {0xFF80FFFF, 0xFF2040FF};
    }
    else
    {
        definition.atlasIndex = -1; // a random cell for each particle
        definition.emission_rate = 90.f;
        definition.lifespan_min = 0.5f;
        definition.lifespan_max = 0.9f;
        definition.start_size_min = 10.f;
        definition.start_size_max = 16.f;
        definition.end_size_min = 2.f;
        definition.end_size_max = 4.f;
        definition.random_speed_min = 30.f;
        definition.random_speed_max = 70.f;
        definition.random_angle_range = 180.f;
        definition.behaviourSettings[0] = 0.f; // origin spread
        definition.behaviourSettings[1] = 6.f;
        definition.colors = {0xFFFFE060, 0xFFFF5010, 0xFF601000};
    }
    return definition;
}

TEST_F(ParticlesPicture, TheKindsAlongMovingTargets)
{
    std::array<Target, 4> targets; // plasma, spray, trailpath, growing sprite rows
    const float rows[4] = {150.f, 75.f, 0.f, -75.f};
    // At 0.21 units a millisecond the rows travel 315 units in 1500 ms, from x -260 to x 55, which
    // keeps them left of the burst and the spiral at x 190.
    constexpr float kStartX = -260.f;
    constexpr float kSpeedPerMs = 0.21f;

    auto& plasma = Make<particles::plasma::PlasmaParticles>(particles::kPlasma);
    decls::KeyValues& p = plasma.parameters;
    p.SetFloat(0x10, 60.f);
    p.SetFloat(0x11, 60.f);
    p.SetVector(0x30, 10.f, 10.f, 10.f);
    p.SetVector(0x31, 14.f, 14.f, 14.f);
    p.SetVector(0x32, 2.f, 2.f, 2.f);
    p.SetVector(0x33, 4.f, 4.f, 4.f);
    Colours(p, {1.f, 0.9f, 0.3f, 1.f}, {1.f, 0.2f, 0.f, 1.f});
    p.SetInt(0x20, 0);
    p.SetFloat(0xD0, -0.25f);
    p.SetFloat(0xD1, 0.25f);
    p.SetFloat(0xB0, 0.5f);
    p.SetFloat(0xB1, 0.5f);
    p.SetFloat(0x70, 40.f); // pushed back against the motion
    plasma.binding.SetTarget(&targets[0]);

    auto& spray = Make<particles::spray::SprayParticles>(particles::kSpray);
    decls::KeyValues& s = spray.parameters;
    s.SetFloat(0x10, 100.f);
    s.SetFloat(0x11, 70.f);
    s.SetVector(0x50, 0.f, 1.f, 0.f);
    s.SetFloat(0x70, 60.f);
    s.SetFloat(0xC0, 25.f);
    s.SetFloat(0xC1, 25.f);
    s.SetFloat(0xB0, 0.5f);
    s.SetFloat(0xB1, 0.8f);
    s.SetVector(0x30, 9.f, 9.f, 9.f);
    s.SetVector(0x31, 3.f, 3.f, 3.f);
    s.SetInt(0x20, 1);
    Colours(s, {0.4f, 1.f, 0.4f, 1.f}, {0.f, 0.5f, 0.2f, 1.f});
    spray.binding.SetTarget(&targets[1]);

    auto& trail = Make<particles::trailpath::TrailpathParticles>(particles::kTrailpath);
    decls::KeyValues& t = trail.parameters;
    t.SetVector(0x30, 12.f, 12.f, 12.f); // a sprite every 7.2 units
    t.SetVector(0x31, 6.f, 6.f, 6.f);
    t.SetFloat(0xB0, 1.2f);
    t.SetInt(0x20, 3);
    Colours(t, {1.f, 1.f, 1.f, 1.f}, {0.6f, 0.2f, 1.f, 1.f});
    trail.binding.SetTarget(&targets[2]);

    // This system is given no target; it is moved only through its node, in the last row of the
    // table below.
    auto& sprite = Make<particles::growing_sprite::GrowingSpriteParticles>(particles::kGrowingSprite);
    decls::KeyValues& g = sprite.parameters;
    g.SetFloat(0x10, 14.f);
    g.SetFloat(0xA1, 1.2f);
    g.SetVector(0x30, 4.f, 4.f, 4.f);
    g.SetVector(0x31, 6.f, 6.f, 6.f);
    g.SetVector(0x32, 26.f, 26.f, 26.f);
    g.SetVector(0x33, 34.f, 34.f, 34.f);

    // The burst and the spiral stand still: their targets are placed once and are not among those
    // moved in each frame.
    Target burstTarget;
    burstTarget.m_x = 190.0;
    burstTarget.m_y = -120.0;
    Target spiralTarget;
    spiralTarget.m_x = 190.0;
    spiralTarget.m_y = 90.0;
    const ParticleSystemDefinition burstDefinition = Definition(ParticleSystemDefinition::BURST);
    const ParticleSystemDefinition spiralDefinition = Definition(ParticleSystemDefinition::SPIRAL);
    // Both systems are of the same class and kind number; the definition handed to Play makes one
    // a burst and the other a spiral.
    auto& burst = Make<particles::adv_plasma::AdvancedPlasmaParticles>(particles::kAdvPlasma);
    burst.Play(burstDefinition, &burstTarget, nullptr);
    auto& spiral = Make<particles::adv_plasma::AdvancedPlasmaParticles>(particles::kAdvPlasma);
    spiral.Play(spiralDefinition, &spiralTarget, nullptr);

    // Runs parallel to the targets, one entry a row. The trailpath has no entry because it follows
    // its target alone, and the loop skips the null.
    scene::ISceneNode* const movedNodes[4] = {plasma.binding.Node(), spray.binding.Node(), nullptr,
                                              sprite.binding.Node()};
    int64_t elapsed = 0;
    Render(150, [&]
    {
        // The place is worked out from the total time, not added up frame by frame, so no rounding
        // error builds up. The first frame already stands one step on, at x -257.9.
        elapsed += 10;
        for (std::size_t row = 0; row < targets.size(); ++row)
        {
            Target& target = targets[row];
            target.m_x = kStartX + kSpeedPerMs * static_cast<double>(elapsed);
            target.m_y = rows[row];
            // The velocity is in units per millisecond and agrees with the change in position, so
            // code that reads either of them sees the same motion.
            target.m_vx = kSpeedPerMs;
            if (movedNodes[row] != nullptr)
                movedNodes[row]->setPosition(
                    {static_cast<f32>(target.m_x), static_cast<f32>(target.m_y), 0.f});
        }
    });
    ExpectMatchesReference(pictureDriver, *lastFrame, "particles_kinds");
}

// A checker sky face: squares of 16 pixels.
video::ITexture* CheckerFace(video::IVideoDriver* driver, const char* name)
{
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(64, 64));
    // Whole-number division gives the square, and the sum of both decides the shade: pixel 0, 0
    // gives 0 and is dark, 16, 0 gives 1 and is light, 16, 16 gives 2 and is dark again.
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x)
            image->setPixel(x, y, ((x / 16 + y / 16) % 2) == 0 ? video::SColor(255, 70, 70, 80)
                                                                : video::SColor(255, 170, 170, 160));
    video::ITexture* texture = driver->addTexture(name, image);
    // The image is the caller's and is dropped once the texture has been made from it. The texture
    // belongs to the driver, so the caller does not drop it.
    image->drop();
    return texture;
}

// One system node with one group of immortal still particles drawn by a quad renderer.
struct StillParticles
{
    // Built from the inside out, since each step needs the one before: the group takes the model
    // and the renderer, and the node takes the group.
    StillParticles(IrrlichtDevice* device, int blending, bool atlas)
    {
        // The first set of flags switches on the parameters that Add writes for each particle.
        // None is marked as changing over life or as random, so a written value stays as it is.
        model = SPK::Model::create(SPK::FLAG_ALPHA | SPK::FLAG_SIZE | SPK::FLAG_TEXTURE_INDEX | SPK::FLAG_ANGLE,
                                   SPK::FLAG_NONE, SPK::FLAG_NONE);
        // Without this the particles would age with each update and be gone after their lifetime.
        model->setImmortal(true);
        renderer = SPK::IRR::IRRQuadRenderer::create(device);
        // The blend columns draw one round glow; the atlas row the flare sheet, a cell for each particle.
        renderer->setTexture(device->getVideoDriver()->getTexture(atlas ? particles::kFlareAtlas
                                                                        : "Textures/Particles/particle2.png"));
        renderer->setTexturingMode(SPK::TEXTURE_2D);
        renderer->setBlending(blending);
        // With depth neither tested nor written, overlapping quads blend with each other and none
        // cuts into its neighbour.
        renderer->enableDepthTest(false);
        renderer->enableDepthWrite(false);
        renderer->setAtlasDimensions(atlas ? 4 : 1, atlas ? 2 : 1);
        // Room for 16 particles; the fullest group in this test holds the eight atlas cells.
        group = SPK::Group::create(model, 16);
        group->setRenderer(renderer);
        node = SPK::IRR::CreateIRRSystem(device->getSceneManager()->getRootSceneNode(),
                                         device->getSceneManager(), true, 0.f);
        node->addGroup(group);
    }
    ~StillParticles()
    {
        // Destroying the system in SPARK's registry also takes its group, model and renderer,
        // which are not shared. The reference held here is dropped afterwards, so the node is
        // still there while the registry works on it.
        SPK::Registry::instance().destroy(node);
        node->drop();
    }
    void Add(const SPK::Vector3D& position, float size, float index, float angle, float r, float g, float b,
             float a)
    {
        // SPARK only queues a new particle, so the flush is needed before it can be reached.
        // Without it the last index would name an older particle, or be -1 in an empty group.
        group->addParticles(1, position, SPK::Vector3D());
        group->flushAddedParticles();
        SPK::Particle& particle = group->getParticle(group->getNbParticles() - 1);
        particle.setParamCurrentValue(SPK::PARAM_RED, r);
        particle.setParamCurrentValue(SPK::PARAM_GREEN, g);
        particle.setParamCurrentValue(SPK::PARAM_BLUE, b);
        particle.setParamCurrentValue(SPK::PARAM_ALPHA, a);
        particle.setParamCurrentValue(SPK::PARAM_SIZE, size);
        particle.setParamCurrentValue(SPK::PARAM_TEXTURE_INDEX, index);
        particle.setParamCurrentValue(SPK::PARAM_ANGLE, angle);
    }

    SPK::Model* model = nullptr;
    SPK::IRR::IRRQuadRenderer* renderer = nullptr;
    SPK::Group* group = nullptr;
    SPK::IRR::IRRSystem* node = nullptr;
};

TEST_F(ParticlesPicture, FourBlendModesOverACheckerAndTheAtlasCells)
{
    // The sky box puts dark and light squares behind the quads, since the blend modes can only be
    // told apart by what they do with a background.
    video::ITexture* face = CheckerFace(pictureDriver, "particles_checker");
    scene_->addSkyBoxSceneNode(face, face, face, face, face, face, scene_->getRootSceneNode());
    {
        // One column per blend mode: none, add, alpha, premultiplied.
        std::array<std::optional<StillParticles>, 4> modes;
        for (int mode = 0; mode < 4; ++mode)
        {
            // Built in place inside the optional: the destructor gives up the node, so a copied
            // object would give it up twice.
            modes[mode].emplace(device_, mode, false);
            // The columns stand at x -210, -70, 70 and 210. Down each column the rows are at y
            // 150, 80 and 10 with alpha 1, 0.7 and 0.4, so each mode is seen at three strengths.
            const float x = -210.f + 140.f * static_cast<float>(mode);
            for (int row = 0; row < 3; ++row)
                modes[mode]->Add({x, 150.f - 70.f * static_cast<float>(row), 0.f}, 30.f, 0.f, 0.4f * row,
                                 1.f, 0.55f + 0.2f * row, 0.2f, 1.f - 0.3f * static_cast<float>(row));
        }
        // The eight cells of the atlas, additive, in a row.
        StillParticles atlas(device_, SPK::BLENDING_ADD, true);
        // The cells run from x -245 to x 245, 70 apart. Red rises and blue falls with the cell
        // number, which makes a swapped cell show by its tint as well as by its shape.
        for (int cell = 0; cell < 8; ++cell)
            atlas.Add({-245.f + 70.f * static_cast<float>(cell), -150.f, 0.f}, 30.f, static_cast<float>(cell), 0.f,
                      0.6f + 0.05f * cell, 0.9f, 1.f - 0.1f * cell, 1.f);
        // The particles stand still, so there is nothing to move and two frames are enough.
        Render(2, [] {});
        ExpectMatchesReference(pictureDriver, *lastFrame, "particles_blend_atlas");
    }
}

// A hull's group of thruster points at its back, in the frame of the thrusters' container (whose -z, the
// thrust's way, the test turns to the world's -x).
struct HullThrusters : effects::IThrusterBinding
{
    // The points lie 8 units apart, going down from y 8. With the default count of one, only the
    // point at 0, 8, -32 is used.
    irr::core::vector3df GetThrusterPosition(uint32_t index) const override
    {
        return {0.f, 8.f - 8.f * static_cast<float>(index), -32.f};
    }
    uint32_t GetThrusterCount() const override { return points; }
    bool IsThrusting() const override { return true; }
    void GetShipSize(irr::core::vector2df* out) const override { *out = irr::core::vector2df(20, 30); }
    // Has to be the id given to the matching target, so that a look-up by this number finds the
    // ship that carries the thruster.
    uint32_t GetObjectId() const override { return ship; }
    // 0.2 units a millisecond is 2 units in each 10 ms frame, the step by which the test moves its
    // hulls.
    void GetVelocity(irr::core::vector3df* out) const override { *out = {0.2f, 0.f, 0.f}; }
    float GetJumpScale() const override { return 1.f; }
    uint32_t points = 1;
    uint32_t ship = 0;
};

// What effects bound to objects need around a picture, put back at its end: the frame's effect pass, the
// effect pools on the window's scene, the custom materials (the optical flare's), the data's visage
// declarations, a declaration registry and the look-up of the picture's N objects by their ids 1 to N.
template <std::size_t N> class EffectsOnObjects
{
public:
    // Needs the fixture's driver, so it can be made only after SetUp. The saved factory and
    // services are member initialisers and so are read before this body replaces the shared ones.
    // An error while the declarations load fails the test through the function given to the
    // factory.
    explicit EffectsOnObjects(scene::ISceneManager* scene)
        : customMaterials_(pictureDriver),
          definitions_([](const std::string&, const std::string& text) { ADD_FAILURE() << text; })
    {
        // The destructor does not take this hook out; the fixture's TearDown does, by writing back
        // the hooks it saved before this was set.
        rendering::GetRenderFrameHooks().updateEffects = [](int64_t clock)
        { effects::UpdateEffects(static_cast<uint32_t>(clock)); };
        effects::InitEffects();
        effects::SetEffectSceneManager(scene);
        // The budget is shared between tests, so it is cleared both here and in the destructor;
        // otherwise one picture would depend on what ran before it.
        particles::flaretrail::GetFlowBudget().Reset();
        customMaterials_.RegisterAll(true);
        materials::SetCustomMaterials(&customMaterials_);
        definitions_.LoadDeclarations(std::string(QV_DATA_DIR) + "/");
        SetVisageFactory(&definitions_);
        SetDeclarationRegistry(&declarations);
        // The look-up below captures nothing and reads this static pointer instead, so the pointer
        // has to be set first. Ids count from 1: id 1 gives the first object, while 0 and N + 1
        // give null.
        current = &objects;
        GetSobServices().findSob = [](int32_t id) -> SpaceObject*
        { return id >= 1 && id <= static_cast<int32_t>(N) ? &(*current)[static_cast<size_t>(id - 1)] : nullptr; };
    }
    // The pools are emptied while the scene manager is still set, and only then is the manager let
    // go. The shared pointers to the registry, the factory and the materials are reset before the
    // members they point to are destroyed.
    ~EffectsOnObjects()
    {
        effects::DestroyEffectPools();
        effects::ReleaseEffectSceneManager();
        particles::flaretrail::GetFlowBudget().Reset();
        SetDeclarationRegistry(nullptr);
        SetVisageFactory(savedFactory_);
        materials::SetCustomMaterials(nullptr);
        GetSobServices() = savedServices_;
        current = nullptr;
    }
    // Shared pointers lead to members of this one object, and the destructor of a copy would reset
    // them too early.
    EffectsOnObjects(const EffectsOnObjects&) = delete;
    EffectsOnObjects& operator=(const EffectsOnObjects&) = delete;

    DeclarationRegistry declarations;
    std::array<Target, N> objects;

private:
    // A static of a template exists once for each N, so setups of different sizes do not share it.
    // Two of the same size at one time would.
    static inline std::array<Target, N>* current = nullptr;
    materials::CustomMaterials customMaterials_;
    VisageFactory definitions_;
    VisageFactory* savedFactory_ = GetVisageFactory();
    const SobServices savedServices_ = GetSobServices();
};

// The scene getter is a lambda without captures, so it finds the scene through this global, which
// is set before the first graph is made.
irr::scene::ISceneManager* effectsScene = nullptr;
// The attachment point (column B) of an object graph under which effects bound to the object hang.
constexpr int kAttachedEffectsPoint = 3;

// Effects bound to four objects after 1.5 s: top left a gas cloud after its pre-run, top right a resist
// ring, bottom left a spray falling from its object, bottom right a growing sprite; in the middle an optical
// flare of atlas cell 5 at full exposure (the camera's default view: about 0.44 pixels a unit).
TEST_F(ParticlesPicture, EffectsOnObjectsAGasCloudARingASprayAGrowingSpriteAndAnOpticalFlare)
{
    // The step mode is global to SPARK, so it is kept here and written back at the end for the
    // tests that follow.
    const SPK::StepMode savedStepMode = SPK::System::getStepMode();
    effectsScene = scene_;
    SetGraphSceneManager([] { return effectsScene; });
    SetUpSceneGraphs();
    EffectsOnObjects<4> setUp(scene_);
    DeclarationRegistry& declarations = setUp.declarations;
    std::array<Target, 4>& objects = setUp.objects;

    const core::vector3df places[4] = {{-70.f, 45.f, 0.f}, {70.f, 45.f, 0.f}, {-70.f, -50.f, 0.f}, {70.f, -50.f, 0.f}};
    std::vector<uint32_t> graphs;
    // Each object needs three things that agree: an id from 1 to 4 for the look-up, a position,
    // and a scene graph whose root node stands at that position.
    for (int i = 0; i < 4; ++i)
    {
        Target& object = objects[static_cast<size_t>(i)];
        object.SetId(i + 1);
        object.m_x = places[i].X;
        object.m_y = places[i].Y;
        object.m_size = 40;
        object.m_size2 = 40;
        const uint32_t graph = CreateObjectSceneGraph(scene_, scene_->getRootSceneNode(), kGraphTypeObject,
                                                      kVisageGraphFlags);
        GetGraphRootNode(graph)->setPosition(places[i]);
        // The attachment point of effects, which a visage's builder fills.
        ASSERT_TRUE(ReplaceChecked(graph, kAttachedEffectsPoint, scene_->addEmptySceneNode(GetGraphRootNode(graph))));
        // Ties the object to its graph, so that effects bound to the object can find the nodes to
        // hang from. It has to be set before the first effect is attached.
        object.m_sceneObjectId = static_cast<int32_t>(graph);
        graphs.push_back(graph);
    }
    decls::ExpandedDeclaration cloud;
    ASSERT_TRUE(declarations.Expand(MakeBlob({{"inherit", "gas_cloud"},
                                              {"life", "6"},
                                              {"box0", "-50, -35, -10, 50, 35, 10"},
                                              {"color0", "#FF40A0E0"},
                                              {"speed0", "4"},
                                              {"particle_size", "30"},
                                              {"particle_quantity_multiplier", "20"},
                                              {"pulse_duration", "3"},
                                              {"cloud_alpha", "0.8"},
                                              {"shadow_alpha", "0.3"}}),
                                    &cloud));
    // The cloud goes by another route than the other three effects: its handler is taken directly
    // and cast to the environmental factory, while theirs are looked up by the expanded
    // declaration.
    auto* cloudFactory = dynamic_cast<effects::EnvironmentalEffectFactory*>(&effects::GasCloudFactoryHandler());
    ASSERT_NE(effects::AttachObjectEffect(&objects[0], cloudFactory, cloud), nullptr);
    const std::vector<std::pair<std::string, std::string>> attached[3] = {
        {{"inherit", "resist_ring"}, {"ring_color", "#FF3366CC"}},
        {{"inherit", "spray"},
         {"start_size_min", "24"},
         {"end_size_min", "8"},
         {"color0", "#FFFFD060"},
         {"color1", "#FFFF4010"},
         {"start_speed_min", "60"},
         {"vertical_emission_angle", "20"},
         {"horizontal_emission_angle", "20"},
         {"direction", "0, -1, 0"},
         {"life_min", "1"},
         {"particle_count", "64"},
         {"emission_rate", "40"},
         {"sprite", "5"}},
        {{"inherit", "growing_sprite"}}};
    // The first object already has the cloud, so entry i goes to object i + 1: the ring to the
    // second, the spray to the third and the growing sprite to the fourth.
    for (int i = 0; i < 3; ++i)
    {
        decls::ExpandedDeclaration declaration;
        ASSERT_TRUE(declarations.Expand(MakeBlob(attached[i]), &declaration)) << i;
        auto* factory = dynamic_cast<effects::AttachedEffectFactory*>(effects::ObjectNamespace().FindHandler(declaration));
        ASSERT_NE(factory, nullptr) << i;
        ASSERT_NE(effects::CreateAttachedEffect(&objects[static_cast<size_t>(i + 1)], factory, declaration, -1), nullptr)
            << i;
    }
    auto* flare = new effects::OpticalFlareSceneNode(scene_);
    scene_->getRootSceneNode()->addChild(flare);
    // The root node took its own reference when the flare was added, so the one from new is given
    // up. The pointer stays good until the flare is removed at the end.
    flare->drop();
    flare->setFlareSize(60.f, 60.f);
    flare->setFlareColour(1.f, 0.8f, 0.5f, 1.f);
    flare->setAtlasCell(5);
    flare->setMaterialParameter(1.f);

    Render(150, [] {});
    ExpectMatchesReference(pictureDriver, *lastFrame, "effects_objects");

    // The order matters: the effects hang from the graphs' nodes, so they go before the graphs are
    // released. The nodes waiting for deletion are then drained while the scene getter still
    // answers.
    flare->remove();
    for (Target& object : objects)
        effects::RemoveObjectEffect(static_cast<uint32_t>(object.m_id));
    for (uint32_t graph : graphs)
        ReleaseObjectSceneGraph(graph);
    DrainDeletedNodes();
    SetGraphSceneManager(nullptr);
    effectsScene = nullptr;
    SPK::System::setStepMode(savedStepMode);
}

TEST_F(ParticlesPicture, AMovingHullWithAnOilFireAFlareTrailAndAnAdvancedThruster)
{
    EffectsOnObjects<3> setUp(scene_);
    DeclarationRegistry& declarations = setUp.declarations;
    std::array<Target, 3>& ships = setUp.objects;

    // Three hulls one above the other, each a grey box with one kind of thruster at its back.
    const std::vector<std::pair<std::string, std::string>> kinds[3] = {
        {{"inherit", "oil_fire"}},
        {{"inherit", "c1_thruster"}, {"system", "1"}},
        {{"inherit", "adv_thruster"}, {"system", "Hot Engine"}}};
    // These lists and the ships run parallel, with one index for the hull, its thruster's
    // container and its object.
    std::vector<scene::ISceneNode*> hulls;
    std::vector<scene::ISceneNode*> containers;
    std::vector<effects::Effect*> thrusters;
    for (int kind = 0; kind < 3; ++kind)
    {
        // A unit cube scaled to 50 x 24 x 2, with its centre at y 110, 0 or -110, so the three
        // exhausts stay apart.
        scene::IMeshSceneNode* hull = scene_->addCubeSceneNode(
            1.f, scene_->getRootSceneNode(), -1, {-150.f, 110.f - 110.f * static_cast<float>(kind), 0.f},
            {0.f, 0.f, 0.f}, {50.f, 24.f, 2.f});
        // Without lighting the hull shows the vertex colour set next; the scene has no light that
        // would make it visible.
        hull->setMaterialFlag(video::EMF_LIGHTING, false);
        scene_->getMeshManipulator()->setVertexColors(hull->getMesh(), video::SColor(255, 90, 90, 105));
        hulls.push_back(hull);
        decls::ExpandedDeclaration declaration;
        ASSERT_TRUE(declarations.Expand(MakeBlob(kinds[kind]), &declaration));
        auto* factory = dynamic_cast<effects::ThrusterFactory*>(effects::ThrusterNamespace().FindHandler(declaration));
        ASSERT_NE(factory, nullptr) << kind;
        Target& ship = ships[static_cast<size_t>(kind)];
        ship.SetId(kind + 1);
        ship.m_x = hull->getPosition().X;
        ship.m_y = hull->getPosition().Y;
        ship.m_size = 50;
        auto* points = new HullThrusters;
        points->ship = static_cast<uint32_t>(kind + 1);
        effects::Effect* effect = factory->Create(scene_, declaration, points, 0);
        ASSERT_NE(effect, nullptr) << kind;
        // The effect is a bundle of parts, and the particle thruster is fetched from it by its
        // pool, since the container to be moved belongs to that part.
        auto* thruster = effect->Find<effects::ParticleThruster>(effects::kParticleThrusterPool);
        ASSERT_NE(thruster, nullptr);
        // A quarter turn about y takes the container's -z to the world's -x. The point at 0, 8,
        // -32 comes to lie 32 units behind the hull's centre, 7 beyond its back edge at 25.
        thruster->Container()->setRotation({0.f, 90.f, 0.f});
        containers.push_back(thruster->Container());
        thrusters.push_back(effect);
    }
    // 1.5 s at 200 units a second to the right; each thruster's container rides with its hull, as on a
    // ship's scene graph.
    Render(150, [&] {
        // Two units a frame over 150 frames carry the hulls from x -150 to x 150. The containers
        // are not children of the hulls, so each is given the new position by hand, and the ship's
        // own x follows because effects may read it from the object.
        for (size_t i = 0; i < hulls.size(); ++i)
        {
            hulls[i]->setPosition(hulls[i]->getPosition() + core::vector3df(2.f, 0.f, 0.f));
            containers[i]->setPosition(hulls[i]->getPosition());
            ships[i].m_x = hulls[i]->getPosition().X;
        }
    });
    ExpectMatchesReference(pictureDriver, *lastFrame, "effects_thrusters");

    // The effects are freed here, while their pools still exist; the guard object destroys the
    // pools when the test's body ends.
    for (effects::Effect* effect : thrusters)
        effects::FreeEffect(effect);
}

} // namespace

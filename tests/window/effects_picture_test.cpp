// Pictures of the effect nodes drawn by the rendering manager in a real OpenGL window, at a fixed clock with
// the random table seeded: beams and bolts with and without shaders, the three kinds of sun lighting a
// sphere, the explosions with buff billboards and a shield bar, and the flat markers round a level-up glow.
#include "core/fast_random.h"
#include "core/process_values.h"
#include "effects/beam_node.h"
#include "effects/billboard_explosion_node.h"
#include "effects/buff_node.h"
#include "effects/explosion_particle_node.h"
#include "effects/flag_image.h"
#include "effects/flat_marker.h"
#include "effects/level_up_node.h"
#include "effects/light_manager.h"
#include "effects/lightning_node.h"
#include "effects/particles/kinds/shockwave_particles.h"
#include "effects/particles/particle_registry.h"
#include "effects/point_sprite_node.h"
#include "effects/shield_node.h"
#include "effects/shockwave_node.h"
#include "effects/spk/irr/frame_rate.h"
#include "effects/spk/random.h"
#include "effects/sun_node.h"
#include "effects/tractor_beam_node.h"
#include "model/objects/effect.h"
#include "model/objects/explosion.h"
#include "model/objects/projectile.h"
#include "model/objects/spaceship.h"
#include "effects/particles/particle_hooks.h"
#include "model/objects/sob_services.h"
#include "game/game_status.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "services/game_values.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/rendering_manager.h"
#include "visage/declarations/object_declarations.h"
#include "visage/declarations/particle_system_definition.h"

#include "picture_reference.h"
#include "support/loose_object.h"

#include <irrlicht.h>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace
{
using irr::core::vector3df;
using irr::video::SColor;

constexpr irr::u32 kWidth = 256;
constexpr irr::u32 kHeight = 192;

irr::video::IVideoDriver* pictureDriver = nullptr;

std::optional<Frame> lastFrame;

bool ReadBackThenEnd()
{
    lastFrame = ReadBackBuffer(kWidth, kHeight);
    return pictureDriver->endScene();
}

// A window whose camera looks at the x-y plane from z = -300 (one unit a pixel), with the custom
// materials, a fixed clock and a seeded random table.
class EffectsPicture : public testing::Test
{
protected:
    void SetUp() override
    {
        device_ = OpenPictureWindow(kWidth, kHeight);
        ASSERT_NE(device_, nullptr);
        pictureDriver = device_->getVideoDriver();
        scene_ = device_->getSceneManager();
        camera_ = scene_->addCameraSceneNode(scene_->getRootSceneNode(), {0.f, 0.f, -300.f}, {0.f, 0.f, 0.f});
        // The window's height in units at the origin: one unit a pixel.
        camera_->setFOV(2.0f * std::atan(kHeight * 0.5f / 300.0f));
        registry_.emplace(pictureDriver);
        registry_->RegisterAll(true);
        materials::SetCustomMaterials(&*registry_);
        FastRandomSeed(7);
        SPK::IRR::SetFixedFrameRate(60);
        savedHooks_ = rendering::GetRenderFrameHooks();
        savedServices_ = GetSobServices();
        savedClock_ = GameClock;
        GameClock = 100000;
        pictureDriver->setEndFrameHook(&ReadBackThenEnd);
    }
    void TearDown() override
    {
        if (device_ == nullptr)
            return;
        rendering::SetRenderingManager(nullptr);
        manager_.reset();
        effects::ReleasePointSpriteNodes();
        pictureDriver->setEndFrameHook(nullptr);
        SPK::IRR::SetFixedFrameRate(0);
        rendering::GetRenderFrameHooks() = savedHooks_;
        GetSobServices() = savedServices_;
        materials::SetCustomMaterials(nullptr);
        registry_.reset();
        GameClock = savedClock_;
        pictureDriver = nullptr;
        lastFrame.reset();
        ClosePictureWindow(device_);
    }

    // Frames of 10 ms each; the picture of the last. One manager for the test, so that its frame clock runs on
    // from one call to the next.
    Frame Render(int frames)
    {
        if (!manager_)
            manager_.emplace(device_, nullptr);
        for (int frame = 0; frame < frames; ++frame)
        {
            GameClock += 10;
            ++LogicFrameCounter;
            EXPECT_TRUE(device_->run());
            EXPECT_TRUE(manager_->Render());
        }
        EXPECT_TRUE(lastFrame.has_value());
        return lastFrame.value_or(Frame{});
    }

    irr::video::ITexture* Texture(const char* path) { return pictureDriver->getTexture(path); }

    irr::scene::CBeamNode* Beam(float y, bool shaders, bool newCore, SColor glow, SColor core)
    {
        auto* beam = new irr::scene::CBeamNode(scene_->getRootSceneNode(), scene_, &*registry_);
        beam->drop();
        beam->setShaders(shaders);
        beam->setNewCore(newCore);
        beam->setGlowEnabled(true);
        beam->setTextures(Texture("Textures/Lasers/laser4.png"), Texture("Textures/Lasers/laserGlow4.png"),
                          Texture("Textures/Lasers/laserGlowBulge4.png"));
        LaserRayFrame frame;
        frame.intensity = 1.0f;
        frame.start = vector3df(-110, y, 0);
        frame.end = vector3df(20, y, 0);
        frame.box = irr::core::aabbox3df(frame.start);
        frame.box.addInternalPoint(frame.end);
        frame.width = 2.0f;
        frame.colour1 = glow.color;
        frame.colour2 = core.color;
        beam->SetRayFrame(frame);
        return beam;
    }

    // A bolt as long as in a fight (550 units), far enough back to be seen whole: at z = 1200 a pixel is
    // five units, so it starts at pixel column 10 right of the middle and is 110 pixels long.
    irr::scene::CLightningNode* Bolt(float y, bool shaders)
    {
        constexpr float kUnitsPerPixel = 5.0f;
        auto* bolt = new irr::scene::CLightningNode(scene_->getRootSceneNode(), scene_, &*registry_);
        bolt->drop();
        bolt->setShaders(shaders);
        bolt->setPosition(vector3df(10 * kUnitsPerPixel, y * kUnitsPerPixel, 1200));
        LaserRayFrame frame;
        frame.intensity = 1.0f;
        frame.end = vector3df(110 * kUnitsPerPixel, 0, 0);
        frame.box = irr::core::aabbox3df(-50, -300, -50, 600, 300, 50);
        frame.colour1 = 0xFFC0E0FF;
        frame.colour2 = 0xFF80A0FF;
        bolt->SetRayFrame(frame);
        return bolt;
    }

    irr::IrrlichtDevice* device_ = nullptr;
    irr::scene::ISceneManager* scene_ = nullptr;
    irr::scene::ICameraSceneNode* camera_ = nullptr;
    std::optional<materials::CustomMaterials> registry_;
    std::optional<rendering::RenderingManager> manager_;
    rendering::RenderFrameHooks savedHooks_;
    SobServices savedServices_;
    int64_t savedClock_ = 0;
};

TEST_F(EffectsPicture, BeamsAndBoltsAtLevelsZeroAndThree)
{
    // Left: beams; the top three at level 3 (glow and bulge, the new core), the bottom ones at level 0.
    Beam(70, true, false, SColor(0xFFFF4020), SColor(0xFFFFE0A0));
    Beam(35, true, true, SColor(0xFF2080FF), SColor(0xFFC0F0FF));
    Beam(-20, false, false, SColor(0xFF40FF40), SColor(0xFFE0FFE0));
    Beam(-60, false, false, SColor(0xFFFFFFFF), SColor(0xFF000000)); // too dark: not drawn
    // Right: a bolt with branches at each level.
    Bolt(50, true);
    Bolt(-40, false);
    // A fill of the random table under which both bolts fork once.
    FastRandomSeed(12);
    const Frame frame = Render(2);
    ExpectMatchesReference(pictureDriver, frame, "effects_beams");
}

} // namespace

namespace
{

SunDeclaration SunOf(int32_t type, SColor colour1, SColor colour2)
{
    TiXmlElement entry("sun");
    SunDeclaration sun(entry);
    sun.type = type;
    sun.color1 = colour1;
    sun.color2 = colour2;
    sun.coronacolor = colour1;
    sun.lightcolor = colour1;
    // A reach of 115 units: each sun's light takes in the sphere below it and not its neighbours'.
    sun.radiusmultiplier = 0.23f;
    return sun;
}

TEST_F(EffectsPicture, TheThreeSunsLightASphere)
{
    effects::CreatePointSpriteNodes(scene_, 3);
    InstallLightManager(device_, 3);
    rendering::GetRenderFrameHooks().lightsPreRender = [](irr::core::array<irr::scene::ISceneNode*>& lights) {
        GetLightManager()->OnPreRender(lights);
    };
    rendering::GetRenderFrameHooks().lightsPostRender = [] { GetLightManager()->OnPostRender(); };
    effects::SunWorld world{scene_, 3, nullptr, 0.0f};
    const SunDeclaration suns[3] = {SunOf(0, SColor(0xFFFFC040), SColor(0xFFFF6010)),
                                    SunOf(1, SColor(0xFFFFE0A0), SColor(0xFFFF8020)),
                                    SunOf(2, SColor(0xFF8040FF), SColor(0xFF2010A0))};
    const float xs[3] = {-90, 0, 90};
    for (int i = 0; i < 3; ++i)
    {
        irr::scene::ISceneNode* light = nullptr;
        irr::scene::ISceneNode* sun = effects::BuildSunNode(&suns[i], 8.0f, &light, world);
        ASSERT_NE(sun, nullptr);
        sun->setParent(scene_->getRootSceneNode());
        sun->setPosition(vector3df(xs[i], 45, 0));
        sun->setScale(vector3df(12, 12, 12));
        ASSERT_NE(light, nullptr);
        light->setPosition(vector3df(xs[i], 45, -40));
        // Each lights its own sphere below it: the spheres are mesh nodes, whose lights the manager
        // chooses, and opaque in the transparent pass, where it is asked before each node.
        irr::scene::IMesh* sphere = scene_->getGeometryCreator()->createSphereMesh(22.0f, 24, 24);
        irr::scene::IMeshSceneNode* ball =
            scene_->addMeshSceneNode(sphere, scene_->getRootSceneNode(), -1, vector3df(xs[i], -45, 0));
        sphere->drop();
        ball->getMaterial(0).MaterialType = irr::video::EMT_TRANSPARENT_VERTEX_ALPHA;
        ball->getMaterial(0).Lighting = true;
        ball->getMaterial(0).AmbientColor = SColor(0xFF000000);
        ball->getMaterial(0).DiffuseColor = SColor(0xFFFFFFFF);
    }
    scene_->setAmbientLight(irr::video::SColorf(0.05f, 0.05f, 0.05f));
    const Frame frame = Render(10);
    ExpectMatchesReference(pictureDriver, frame, "effects_suns");
}

TEST_F(EffectsPicture, ExplosionsBuffsAndAShieldBar)
{
    effects::CreatePointSpriteNodes(scene_, 3);
    particles::InitParticleSystems(device_);
    SPK::SetRandomSeed(99);
    rendering::GetRenderFrameHooks().updateParticleSystems = [](int64_t clock) {
        particles::UpdateParticleSystems(static_cast<uint32_t>(clock));
    };
    GetSobServices().realTimeMs = [] { return int64_t{1700}; };
    GetSobServices().isFriendlyToPlayer = [](const SpaceObject&) { return true; };

    // A billboard explosion, top left, 0.3 s into its 0.8 s.
    Loose<Explosion> sparkler;
    sparkler.m_lifetime = 1000;
    sparkler.m_size = 30;
    auto* billboard = new effects::BillboardExplosionNode(scene_, &sparkler);
    billboard->setParent(scene_->getRootSceneNode());
    billboard->setPosition(vector3df(-70, 40, 0));
    billboard->drop();

    // An explosion's particles, top right: a Heat explosion of size byte 20 at level 3.
    Loose<Explosion> blast;
    blast.m_damageType = 3;
    blast.m_hitMark = 20;
    blast.m_x = 70;
    blast.m_y = 40;
    auto* particlesNode = new effects::ExplosionParticleNode(scene_, &blast, 3);
    particlesNode->setParent(scene_->getRootSceneNode());
    particlesNode->drop();

    // Buff billboards, bottom left, at the pulse of 700 ms into a rising second.
    auto* buffs = new CBuffSceneNode(scene_->getRootSceneNode(), scene_);
    buffs->drop();
    buffs->setPosition(vector3df(-70, -50, 0));
    irr::video::ITexture* icon = Texture("Textures/Particles/particle1.png");
    const SColor colours[4] = {SColor(0xFFFF4040), SColor(0xFF40FF40), SColor(0xFF4080FF), SColor(0xFFFFFF40)};
    for (int k = 0; k < 4; ++k)
        buffs->AddBuffBillboard(icon, colours[k], vector3df(-24.0f + 16.0f * k, 0, 0));

    // A shield bar over a friendly ship, bottom right, hit 500 ms ago with 60 % of its shields.
    Loose<Spaceship> ship;
    ship.m_size = 60;
    ship.m_relation = 2;
    ship.m_shieldFraction = 0.6;
    irr::scene::ISceneNode* anchor = scene_->addEmptySceneNode(scene_->getRootSceneNode());
    anchor->setPosition(vector3df(70, -70, 0));
    (new CShieldSceneNode(anchor, scene_, &ship))->drop();

    // A tractor beam across the middle, from a hull on the left to a hull on the right, its rings moving
    // toward the source and its sparks spiralling along it into a cloud round the right-hand hull.
    Loose<Spaceship> puller, pulled;
    puller.m_id = 11;
    puller.m_x = -100;
    pulled.m_id = 12;
    pulled.m_x = 100;
    pulled.m_size = 40;
    Loose<TractorBeam> tractor;
    tractor.m_beamValue = 1.0;
    tractor.m_sourceLink.Attach(&puller, 11, static_cast<TractorPull*>(&tractor), puller.m_tractorSink);
    tractor.m_targetLink.Attach(&pulled, 12, static_cast<TractorPull*>(&tractor), pulled.m_tractorSink);
    for (const Spaceship* hull : {&puller, &pulled})
    {
        irr::scene::IMeshSceneNode* ball = scene_->addSphereSceneNode(
            6.0f, 12, scene_->getRootSceneNode(), -1,
            vector3df(static_cast<float>(hull->m_x), static_cast<float>(hull->m_y), 0));
        ball->getMaterial(0).Lighting = false;
        ball->getMaterial(0).EmissiveColor = SColor(0xFF8090A0);
    }
    auto* rings = new effects::TractorBeamSceneNode(&tractor, SColor(0xFF00AA00), true, scene_);
    rings->setParent(scene_->getRootSceneNode());
    rings->drop();

    // A shockwave in the lower middle, its arc opening upwards and reaching radius 100 at the last frame:
    // the wave's plasma flares on the arc and the flame kind thrown upwards from it.
    Loose<Shockwave> wave;
    wave.m_expandSpeed = 100.0;
    wave.m_spawnTime = GameClock + 300 - 1000;
    wave.m_baseTime = 0;
    wave.m_heading = -1.5707964;
    wave.m_arcHalfWidth = 0.35;
    wave.m_maxRadius = 1000.0;
    wave.m_x = wave.m_ix = 0;
    wave.m_y = wave.m_iy = -150;
    wave.m_direction[1] = 0.2f;
    ParticleSystemDefinition flares;
    flares.name = "wave";
    flares.blending_add = true;
    flares.atlasTexture = "Textures/Particles/optical_flares_128_4x2.png";
    flares.atlasWidth = 4;
    flares.atlasHeight = 2;
    flares.max_quantity = 60.f;
    flares.emission_rate = 150.f;
    flares.lifespan_min = flares.lifespan_max = 0.4f;
    flares.start_size_min = flares.start_size_max = 8.f;
    flares.end_size_min = flares.end_size_max = 4.f;
    flares.colors = {0xFFFFF0C0, 0xFFFF8040};
    auto* waveNode = new effects::ShockwaveSceneNode(scene_, &wave, &flares, nullptr, nullptr);
    waveNode->setParent(scene_->getRootSceneNode());
    waveNode->drop();
    const uint64_t flameHandle = particles::CreateParticleSystem(particles::kShockwave);
    auto* flame =
        dynamic_cast<particles::shockwave::ShockwaveParticles*>(particles::FindParticleSystem(flameHandle));
    ASSERT_NE(flame, nullptr);
    flame->parameters.SetFloat(0x31, 14.f); // sprite size
    flame->parameters.SetFloat(0xB0, 0.5f); // life in seconds
    flame->binding.SetTarget(&wave);
    flame->clock.SetRunning(true);

    const int64_t start = GameClock;
    ship.m_shieldReadoutTime = start + 300 - 500;
    const Frame frame = Render(30);
    ExpectMatchesReference(pictureDriver, frame, "effects_explosions");
    // The nodes stay with the scene; the systems go before their objects.
    particles::DestroyAllParticleSystems();
    particles::InitParticleSystems(nullptr);
}

} // namespace

namespace
{

irr::scene::ISceneManager* markerScene = nullptr;
// The team flags the picture's frames update, each with its object.
std::vector<std::pair<flagimage::FlagImage*, SpaceObject*>> pictureFlags;

effects::FlatMarkerSetup MarkerLook(float x, float y, uint32_t colour, int32_t kind, const char* texture)
{
    effects::FlatMarkerSetup setup;
    setup.x = x;
    setup.y = y;
    setup.colour = SColor(colour);
    setup.kind = kind;
    setup.periodMs = 1000.0f;
    setup.texture = texture;
    return setup;
}

// Four markers after 300 ms: a green target pulsing (0.8 of its size), a red one shrinking (0.775), the
// mission indicator standing over a hull (tilted toward the camera, lifted above it), and the player's
// ship's arrow turning from +x toward a mission straight above the ship (54 degrees of its 90 so far).
// Between them a level-up glow at level 3, half-way through its life: the glow with both halos, full
// strength and size, each halo a quarter turn round. Above the glow a base of a team with a shipped image
// flag, and on the right one of a team with a yellow star over blue: their flags stand over them.
TEST_F(EffectsPicture, FlatMarkersPulseShrinkStandAndTurnAroundALevelUpGlowBesideTwoTeamFlags)
{
    GetSobServices().effectsDetailLevel = [] { return 3; };
    markerScene = scene_;
    SetGraphSceneManager([] { return markerScene; });
    SetUpSceneGraphs();
    rendering::GetRenderFrameHooks().updateParticleSystems = [](int64_t) {
        effects::UpdateFlatMarkers();
        for (auto& [flag, object] : pictureFlags)
            EXPECT_TRUE(flag->UpdateForObject(object));
    };
    FrameDeltaMs = 10;

    Loose<Spaceship> ship, station, mission;
    ship.SetId(501);
    ship.m_x = -70;
    ship.m_y = -50;
    station.SetId(502);
    station.m_x = 80;
    station.m_y = -70;
    station.m_size = 40;
    mission.SetId(503);
    mission.m_x = -70;
    mission.m_y = 900;
    for (Spaceship* object : {&ship, &station, &mission})
        sobs[object->m_id] = object;
    SetPlayerShipId(501);
    // The flags show as clearly as the player's ship detects their objects: fully, with a radar that reaches.
    ship.m_radarRange = 10000;

    Loose<Husk> imageTeam, starTeam;
    imageTeam.SetId(504);
    imageTeam.m_flagKind = Husk::kPredefinedFlag;
    imageTeam.m_flagIndex = 1;
    starTeam.SetId(505);
    starTeam.m_flagKind = 1;
    starTeam.m_flagImage = "star";
    starTeam.m_flagValue1 = static_cast<int32_t>(0xFF2040C0);
    starTeam.m_flagValue2 = static_cast<int32_t>(0xFFFFD040);
    flagimage::FlagImage imageFlag, starFlag;
    for (auto [object, x, y] : {std::tuple<Husk*, float, float>{&imageTeam, 0, 48}, {&starTeam, 92, -42}})
    {
        object->m_x = x;
        object->m_y = y;
        const uint32_t graph = CreateObjectSceneGraph(scene_, scene_->getRootSceneNode(), kGraphTypeObject,
                                                      kVisageGraphFlags);
        GetGraphRootNode(graph)->setPosition(vector3df(x, y, 0));
        object->m_sceneObjectId = static_cast<int32_t>(graph);
        sobs[object->m_id] = object;
    }
    pictureFlags = {{&imageFlag, &imageTeam}, {&starFlag, &starTeam}};
    irr::scene::IMeshSceneNode* hull =
        scene_->addSphereSceneNode(20.0f, 16, scene_->getRootSceneNode(), -1, vector3df(80, -70, 0));
    hull->getMaterial(0).Lighting = false;
    hull->getMaterial(0).EmissiveColor = SColor(0xFF506070);

    effects::AcquireFlatMarker()->Setup(MarkerLook(-70, 45, 0xFF40FF60, 3, "UI/Images/Misc/target.png"));
    effects::AcquireFlatMarker()->Setup(MarkerLook(70, 45, 0xFFFF4030, 2, "UI/Images/Misc/target.png"));
    effects::FlatMarker* indicator = effects::AcquireFlatMarker();
    indicator->held = true;
    indicator->followId = 502;
    effects::FlatMarkerSetup standing = MarkerLook(80, -70, 0xFFFFFFFF, 0, "UI/Images/Misc/missionindicator.png");
    standing.upright = true;
    indicator->Setup(standing);
    effects::FlatMarker* arrow = effects::AcquireFlatMarker();
    arrow->held = true;
    arrow->followId = 501;
    arrow->turn = true;
    arrow->turnTargetId = 503;
    effects::FlatMarkerSetup pointing =
        MarkerLook(-70, -50, 0xFFFFFFFF, 0, "UI/Images/Misc/missionindicator_directional.png");
    pointing.scale = 1.5f;
    arrow->Setup(pointing);

    // The first frame starts the manager's frame clock, from which the glow counts its time.
    Render(1);
    rendering::SetRenderingManager(&*manager_);
    Loose<Effect> levelUp;
    levelUp.m_effectValue = 580;
    levelUp.m_size = 40;
    levelUp.m_size2 = 40;
    auto* glow = new effects::LevelUpNode(scene_, &levelUp);
    scene_->getRootSceneNode()->addChild(glow);
    glow->setPosition(vector3df(0, -5, 0));
    glow->drop();

    const Frame frame = Render(29);
    EXPECT_NEAR(arrow->Heading() * 180.0 / 3.14159265358979, 54.0, 1e-3);
    EXPECT_FLOAT_EQ(glow->Fade(), 1.0f);
    for (const flagimage::FlagImage* flag : {&imageFlag, &starFlag})
    {
        ASSERT_NE(flag->FlagBillboard(), nullptr);
        EXPECT_TRUE(flag->FlagBillboard()->isVisible());
    }
    EXPECT_NE(starFlag.BackingBillboard(), nullptr);
    ExpectMatchesReference(pictureDriver, frame, "effects_markers");

    pictureFlags.clear();
    for (flagimage::FlagImage* flag : {&imageFlag, &starFlag})
        flag->UpdateForObject(nullptr);
    for (Husk* object : {&imageTeam, &starTeam})
    {
        ReleaseObjectSceneGraph(static_cast<uint32_t>(object->m_sceneObjectId));
        sobs.erase(object->m_id);
    }
    DrainDeletedNodes();
    effects::ClearFlatMarkers();
    for (Spaceship* object : {&ship, &station, &mission})
        sobs.erase(object->m_id);
    SetPlayerShipId(0);
    FrameDeltaMs = 0;
    SetGraphSceneManager(nullptr);
    markerScene = nullptr;
}

} // namespace

// Ship, planet, base and projectile visages built from the sample data by their builders, drawn by the
// rendering manager through the game view's orthographic camera at LOW (no post processor), with a fixed
// clock, and compared with their stored pictures; stations, drones and bodies at MEDIUM through the post
// processor, and the node kinds built from their records.
#include "core/config.h"
#include "core/fast_random.h"
#include "core/graphics_settings.h"
#include "core/process_values.h"
#include "model/objects/effect.h"
#include "model/objects/explosion.h"
#include "model/objects/pillbox.h"
#include "model/objects/projectile.h"
#include "model/objects/solar_body.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/game_view.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"
#include "visage/indexed_visage_factory.h"
#include "visage/declarations/station_builders.h"
#include "visage/declarations/visage_factory.h"
#include "visage/kinds/billboard_effect_nodes.h"
#include "visage/kinds/composite_visages.h"
#include "visage/kinds/effect_kinds.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/kinds/node_kinds.h"
#include "visage/named_visage_factory.h"
#include "visage/records/scene_node_params.h"
#include "visage/visage_builders.h"
#include "visage/visage_scene_hooks.h"
#include "visage/visage_skin.h"
#include "visage/texture_caches.h"
#include "app/text_label_setup.h"
#include "game/game_status.h"
#include "gui/toolkit/qvgui_environment.h"
#include "rendering/text_labels.h"
#include "support/loose_object.h"
#include "support/temp_folder.h"

#include "picture_reference.h"
#include "rendering/object_scene_graph.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

constexpr irr::u32 kWidth = 320;
constexpr irr::u32 kHeight = 240;

irr::IrrlichtDevice* pictureDevice = nullptr;
SpaceObject* pictureShip = nullptr;
std::optional<Frame> lastFrame;
std::map<int32_t, SpaceObject*> objects;

bool ReadBackThenEnd()
{
    lastFrame = ReadBackBuffer(kWidth, kHeight);
    return pictureDevice->getVideoDriver()->endScene();
}

// A lightning bolt that draws nothing: the muzzle flashes hang under it.
class QuietBolt : public ISceneNode, public LaserRay
{
public:
    QuietBolt(ISceneNode* parent, irr::scene::ISceneManager* scene) : ISceneNode(parent, scene, -1) {}
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    void SetRayFrame(const LaserRayFrame&) override {}

private:
    irr::core::aabbox3df box_;
};

// The process-wide factories with the declaration builders, for the visages that build through them; the
// earlier ones come back at the end of the test.
struct ProcessFactories
{
    ProcessFactories()
    {
        auto indexed = std::make_unique<IndexedVisageSceneGraphFactory>();
        auto named = std::make_unique<NamedVisageSceneGraphFactory>();
        RegisterDeclarationBuilders(*indexed, *named);
        savedIndexed = ReplaceIndexedVisageSceneGraphFactory(std::move(indexed));
        savedNamed = ReplaceNamedVisageSceneGraphFactory(std::move(named));
    }
    ~ProcessFactories()
    {
        ReplaceIndexedVisageSceneGraphFactory(std::move(savedIndexed));
        ReplaceNamedVisageSceneGraphFactory(std::move(savedNamed));
    }
    std::unique_ptr<IndexedVisageSceneGraphFactory> savedIndexed;
    std::unique_ptr<NamedVisageSceneGraphFactory> savedNamed;
};

class VisagesPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedServices_ = GetSobServices();
        savedHooks_ = rendering::GetRenderFrameHooks();
        device_ = OpenPictureWindow(kWidth, kHeight);
        ASSERT_NE(device_, nullptr);
        pictureDevice = device_;
        pictureShip = &player_;
        objects.clear();
        GetGameViewHooks() = {};
        GetGameViewHooks().device = [] { return pictureDevice; };
        GetSobServices().playerShip = [] { return pictureShip; };
        GetSobServices().effectsDetailLevel = [] { return 0; };
        GetSobServices().findSob = [](int32_t id)
        {
            const auto found = objects.find(id);
            return found != objects.end() ? found->second : nullptr;
        };
        rendering::GetRenderFrameHooks() = {};
        rendering::GetRenderFrameHooks().updateCameraAspect = &UpdateCameraAspect;
        GetVisageEffectHooks() = {};
        savedClock_ = VisageFrameSeconds();
        config_.SetCameraDistance(200.f);
        config_.StoreInt("OrthographicCamera", 1);
        config_.SetCameraAngle(0.f);
        PublishConfig(&config_);
        GameClock = 100000;
        device_->getVideoDriver()->setEndFrameHook(&ReadBackThenEnd);
        scene_ = device_->getSceneManager();
        SetUpSceneGraphs();
        pictureScene = scene_;
        SetGraphSceneManager([] { return pictureScene; });
        factory_.LoadDeclarations("./");
        SetVisageFactory(&factory_);
        RegisterDeclarationBuilders(indexed_, named_);
        registry_.emplace(device_->getVideoDriver());
        registry_->RegisterAll(true);
        materials::SetCustomMaterials(&*registry_);
        GameView::Init();
        GameCamera.currentZoom = GameCamera.targetZoom;
        GameCamera.currentPitch = GameCamera.targetPitch;
        UpdateCameraOffset();
        scene_->addLightSceneNode(GameCamera.baseNode, {-400, -300, 500}, irr::video::SColorf(1.f, 1.f, 1.f),
                                  3000.f);
        scene_->setAmbientLight(irr::video::SColorf(0.5f, 0.5f, 0.5f));
    }
    void TearDown() override
    {
        for (uint32_t handle : graphs_)
            ReleaseObjectSceneGraph(handle);
        DrainDeletedNodes();
        ReleaseGameView();
        GetDeclaredVisageBuilders() = {};
        SetVisageFactory(nullptr);
        SetGraphSceneManager(nullptr);
        GetGameViewHooks() = {};
        GetVisageEffectHooks() = {};
        VisageFrameSeconds() = savedClock_;
        GetSobServices() = savedServices_;
        rendering::GetRenderFrameHooks() = savedHooks_;
        materials::SetCustomMaterials(nullptr);
        registry_.reset();
        PublishConfig(nullptr);
        lastFrame.reset();
        pictureShip = nullptr;
        GameClock = 0;
        if (device_ != nullptr)
        {
            device_->getVideoDriver()->setEndFrameHook(nullptr);
            ClosePictureWindow(device_);
        }
        pictureDevice = nullptr;
    }

    // The graph placed at the point of the game plane (x right, y up), its root under the game view's base.
    void Place(uint32_t handle, const vector3df& at, float scale = 1.0f)
    {
        ASSERT_NE(handle, kNoVisageGraph);
        graphs_.push_back(handle);
        if (GraphRecord* graph = FindGraphRecord(handle))
            graph->owner = nullptr;
        ISceneNode* root = GetGraphRootNode(handle);
        ASSERT_NE(root, nullptr);
        root->setParent(GameCamera.baseNode);
        root->setPosition(at);
        root->setScale(vector3df(scale, scale, scale));
        root->setVisible(true);
        if (ISceneNode* model = GetGraphMainNode(handle))
            model->setVisible(true);
    }
    Frame Draw()
    {
        // The post processor draws its frame through the current rendering manager.
        rendering::RenderingManager manager(device_, nullptr);
        rendering::SetRenderingManager(&manager);
        for (int frame = 0; frame < 2; ++frame)
        {
            // A logic frame as the main loop runs it: the labels follow the view, then the frame is drawn.
            GameClock += 20;
            ++LogicFrameCounter;
            rendering::UpdateAllTexts();
            EXPECT_TRUE(device_->run());
            EXPECT_TRUE(manager.Render());
        }
        rendering::SetRenderingManager(nullptr);
        EXPECT_TRUE(lastFrame.has_value());
        return lastFrame.value_or(Frame{});
    }
    // The frame's graphics level and a post processor of it with its chain built, drawing the frames.
    std::unique_ptr<rendering::PostProcessor> StartPostProcessor(int32_t level)
    {
        frameLevel = level;
        GetSobServices().effectsDetailLevel = [] { return frameLevel; };
        GraphicsSettings graphics = config_.GetGraphicsSettings();
        graphics.graphicsLevel = level;
        config_.SetGraphicsSettings(graphics);
        auto processor = std::make_unique<rendering::PostProcessor>(device_->getVideoDriver(), scene_, "shaders",
                                                                    irr::core::dimension2du(0, 0));
        while (!processor->BuildChain())
        {
        }
        processor->ClearTargets();
        framePost = processor.get();
        rendering::GetRenderFrameHooks().hasPostProcessor = [] { return framePost != nullptr; };
        rendering::GetRenderFrameHooks().updatePostProcessor = [] { framePost->Update(); };
        return processor;
    }
    // The graphs go before the post processor that lists their nodes.
    void StopPostProcessor(std::unique_ptr<rendering::PostProcessor>& processor)
    {
        for (uint32_t handle : graphs_)
            ReleaseObjectSceneGraph(handle);
        graphs_.clear();
        DrainDeletedNodes();
        framePost = nullptr;
        processor.reset();
    }
    // The planet of the size (and count of light points) in the visage of the declaration, placed at the point;
    // the visage lives as long as the answer.
    VisageRef PlacePlanet(Loose<Planet>& planet, int16_t index, int16_t size, int8_t lightPoints,
                          const vector3df& at)
    {
        planet.m_size = size;
        planet.m_size2 = size;
        planet.m_planetFlag = static_cast<uint8_t>(lightPoints);
        auto* visage = new PlanetVisage;
        visage->index = index;
        VisageRef kept(visage);
        Place(visage->Attach(&planet, nullptr, kNoVisageGraph, -1), at);
        return kept;
    }
    // A pixel of the point of the game plane is not the clear colour.
    void ExpectDrawnAt(const Frame& frame, const vector3df& at, const char* what)
    {
        const irr::core::position2di pixel = WorldToScreen(at);
        ASSERT_TRUE(pixel.X >= 0 && pixel.Y >= 0 && pixel.X < int(kWidth) && pixel.Y < int(kHeight)) << what;
        const irr::video::SColor colour = frame.at(static_cast<irr::u32>(pixel.X), static_cast<irr::u32>(pixel.Y));
        EXPECT_GT(colour.getRed() + colour.getGreen() + colour.getBlue(), 60u) << what;
    }

    static inline irr::scene::ISceneManager* pictureScene = nullptr;
    static inline rendering::PostProcessor* framePost = nullptr;
    static inline int32_t frameLevel = 0;
    irr::IrrlichtDevice* device_ = nullptr;
    irr::scene::ISceneManager* scene_ = nullptr;
    Config config_;
    Loose<Spaceship> player_;
    SobServices savedServices_;
    rendering::RenderFrameHooks savedHooks_;
    FrameSecondsSource savedClock_ = nullptr;
    VisageFactory factory_{[](const std::string&, const std::string&) {}};
    IndexedVisageSceneGraphFactory indexed_;
    NamedVisageSceneGraphFactory named_;
    std::optional<materials::CustomMaterials> registry_;
    std::vector<uint32_t> graphs_;
};

TEST_F(VisagesPicture, ShipsAtLowMatchTheReference)
{
    // A static hull, the three-material hull with its specular map on layer 1, the animated hull at rest on
    // its start frame: previews (no live object), so that no name tags or thrusters are asked for.
    Loose<Spaceship> preview;
    preview.m_previewMark = true;
    const std::pair<int16_t, vector3df> hulls[] = {{0, {-60, 0, 0}}, {3, {0, 0, 0}}, {2, {60, 0, 0}}};
    for (const auto& [index, at] : hulls)
    {
        VisageRef visage(new ShipVisage(index));
        Place(visage->Attach(&preview, nullptr, kNoVisageGraph, -1), at, 1.5f);
    }
    const Frame frame = Draw();
    ExpectMatchesReference(device_->getVideoDriver(), frame, "visages_ships");
    for (const auto& [index, at] : hulls)
        ExpectDrawnAt(frame, at, "a hull");
}

TEST_F(VisagesPicture, PlanetsAtLowMatchTheReference)
{
    // The graphs fit the planets to their objects' sizes.
    Loose<Planet> rock;
    const VisageRef rockVisage = PlacePlanet(rock, 0, 80, 0, {-55, 0, 0});
    Loose<Planet> ocean;
    const VisageRef oceanVisage = PlacePlanet(ocean, 1, 90, 4, {55, 0, 0});
    const Frame frame = Draw();
    ExpectMatchesReference(device_->getVideoDriver(), frame, "visages_planets");
    ExpectDrawnAt(frame, {-55, 0, 0}, "the rock");
    ExpectDrawnAt(frame, {55, 0, 0}, "the ocean");
}

// Live ships at MEDIUM through the post processor's ship materials, each with its name tag in its relation's
// colour: the three-material hull with its specular map and the normal map the texture cache makes from its
// texture (orange, a level 3 ranger mark), a hull tinted by a skin's three masks (a player with a star, red)
// and the animated hull on its start frame (blue). The tags are laid out at zoom 1000, so that they read at
// the picture's size.
TEST_F(VisagesPicture, ShipsAtMediumWithNameTagsMatchTheReference)
{
    auto processor = StartPostProcessor(kGraphicsMedium);
    TempFolder cache;
    TextureCaches caches(*device_->getVideoDriver(), *device_->getFileSystem(), std::string(QV_DATA_DIR) + "/", cache.File(""));
    static TextureCaches* maps = nullptr;
    maps = &caches;
    GetTextureMapHooks().normalMapTexture = [](const std::string& texture)
    { return maps->GetNormalMapTexture(texture, false); };
    static qvgui::QVGUIEnvironment* labelsInterface = nullptr;
    labelsInterface = new qvgui::QVGUIEnvironment(device_, device_->getGUIEnvironment());
    GetGameViewHooks().guiEnvironment = [] { return labelsInterface; };
    // The client's fonts in the skin, as the game loads them: the tags take theirs from it.
    for (std::size_t kind = 0; kind < kFontSlotCount; ++kind)
    {
        const std::string& file = config_.GetFont(static_cast<FontSlot>(kind));
        irr::gui::IGUIFont* font = labelsInterface->getFont(file.c_str());
        ASSERT_NE(font, nullptr) << file;
        labelsInterface->getSkin()->setFont(font, static_cast<irr::gui::EGUI_DEFAULT_FONT>(kind));
    }
    InstallTextLabelHooks();

    struct Pilot
    {
        int16_t hull;
        const char* name;
        uint8_t flags;
        uint8_t relation;
        int16_t star;
        int32_t rangerMarks;
        vector3df at;
    };
    const Pilot pilots[] = {{3, "Vega", 0x00, 2, 0, 3, {-65, -10, 0}},
                            {0, "Lyra", 0x02, 1, 16, 0, {0, -10, 0}},
                            {2, "Deneb", 0x00, 3, 0, 0, {65, -10, 0}}};
    const auto tint = std::make_unique<VisageSkinTintTexture>("tinted");
    tint->tintTextures = {"tint_mask1.png", "tint_mask2.png", "tint_mask3.png"};
    // The hull keeps its own texture and glow map under the tints.
    tint->textureReplacement = "-1";
    tint->glowReplacement = "-1";
    tint->tintColours = {0xFFC03020, 0xFF2060C0, 0xFFE0C040};
    std::vector<std::unique_ptr<Loose<Spaceship>>> ships;
    std::vector<VisageRef> visages;
    // The player's ship, out of the picture, whose radar sees the three: the tags show what it sees.
    Loose<Spaceship> player;
    player.m_id = 800;
    player.m_radarRange = 10000;
    sobs[player.m_id] = &player;
    SetPlayerShipId(player.m_id);
    ForgetPlayerShip();
    const float zoom = GameCamera.currentZoom;
    GameCamera.currentZoom = 1000.0f;
    for (const Pilot& pilot : pilots)
    {
        auto& ship = *ships.emplace_back(std::make_unique<Loose<Spaceship>>());
        ship.m_id = 800 + static_cast<int32_t>(ships.size());
        ship.m_name = pilot.name;
        ship.m_size = 40;
        ship.m_size2 = 40;
        ship.m_shipFlags = pilot.flags;
        ship.m_relation = pilot.relation;
        ship.m_starValue = pilot.star;
        ship.m_rangerMarks = pilot.rangerMarks;
        if (pilot.hull == 0)
            ship.SetVisageSkin(tint.get());
        sobs[ship.m_id] = &ship;
        visages.emplace_back(new ShipVisage(pilot.hull));
        Place(visages.back()->Attach(&ship, nullptr, kNoVisageGraph, -1), pilot.at, 1.5f);
    }
    ASSERT_EQ(rendering::LiveTexts().size(), 3u) << "a tag for each ship";
    const Frame frame = Draw();
    GameCamera.currentZoom = zoom;
    ExpectMatchesReference(device_->getVideoDriver(), frame, "visages_ships_medium");
    for (const Pilot& pilot : pilots)
        ExpectDrawnAt(frame, pilot.at, pilot.name);

    rendering::ReleaseAllTexts();
    rendering::DropIconTextures();
    for (const auto& ship : ships)
    {
        sobs.erase(ship->m_id);
        ship->SetVisageSkin(nullptr);
    }
    sobs.erase(player.m_id);
    SetPlayerShipId(0);
    ForgetPlayerShip();
    StopPostProcessor(processor);
    GetTextureMapHooks() = {};
    GetShipNameTagHooks() = {};
    GetGameViewHooks().guiEnvironment = nullptr;
    labelsInterface->drop();
    labelsInterface = nullptr;
}

// Planets at HIGH through the post processor: the ocean with its glow map, its rim shell, its clouds and the
// light points of a lit world, the ice world with thick clouds and its rim; the light points from the seeded
// random table.
TEST_F(VisagesPicture, PlanetsAtHighMatchTheReference)
{
    auto processor = StartPostProcessor(kGraphicsHigh);
    FastRandomSeed(21);
    Loose<Planet> ocean;
    const VisageRef oceanVisage = PlacePlanet(ocean, 1, 90, 6, {-55, 0, 0});
    Loose<Planet> ice;
    const VisageRef iceVisage = PlacePlanet(ice, 3, 80, 0, {55, 0, 0});
    std::multiset<int32_t> glowing;
    for (const rendering::BrightnessNode& bright : processor->BrightNodes())
        glowing.insert(bright.mode);
    EXPECT_EQ(glowing, (std::multiset<int32_t>{rendering::kBrightGlowTexture, 8, 8})) << "the glow map and two rims";
    const Frame frame = Draw();
    ExpectMatchesReference(device_->getVideoDriver(), frame, "visages_planets_high");
    ExpectDrawnAt(frame, {-55, 0, 0}, "the ocean");
    ExpectDrawnAt(frame, {55, 0, 0}, "the ice world");
    StopPostProcessor(processor);
}

TEST_F(VisagesPicture, BasesAndProjectilesMatchTheReference)
{
    static irr::scene::ISceneManager* boltScene = nullptr;
    boltScene = scene_;
    GetVisageEffectHooks().makeLightningNode = [](ISceneNode* parent, int32_t, bool, bool) -> ISceneNode*
    { return new QuietBolt(parent, boltScene); };
    static float seconds = 0.0f;
    VisageFrameSeconds() = [] { return seconds; };

    // A player base of 15 expanders and its glow at 2000 ms into the pulse.
    Loose<UserBase> base;
    base.m_size = 70;
    base.m_size2 = 70;
    base.m_expanderCount = 15;
    base.m_glowColourIndex = 3;
    base.m_spawnTime = GameClock - 2000;
    // Its parts in the container, which lays them into the plane.
    auto* ring = new UserbaseExtensionVisage;
    ring->modelFile = "UserBases/expander1.obj";
    ring->textureFile = "UserBases/expander.png";
    ring->angleStep = 24.0;
    auto* glow = new UserbaseGlowVisage;
    glow->modelFile = "UserBases/base_glow.obj";
    glow->textureFile = "UserBases/base_glow.png";
    UserbaseContainer container;
    container.parts.push_back({0, VisageRef(ring)});
    container.parts.push_back({0, VisageRef(glow)});
    const uint32_t baseGraph = container.Attach(&base, nullptr, kNoVisageGraph, -1);
    Place(baseGraph, {40, 45, 0});
    container.Animate(baseGraph, &base);

    // Plasma: a glow, the fire mesh and the physical sphere.
    Loose<Plasma> shot;
    shot.m_id = 70;
    shot.m_size = 16;
    shot.m_size2 = 16;
    const std::pair<uint8_t, vector3df> plasmas[] = {{0, {-70, -20, 0}}, {4, {-40, -20, 0}}, {7, {-10, -20, 0}}};
    for (const auto& [kind, at] : plasmas)
    {
        auto* plasma = new PlasmaVisage;
        plasma->index = kind;
        plasma->plasmaKind = kind;
        plasma->modColour = 0xFF40C0FF;
        VisageRef plasmaRef(plasma);
        Place(plasma->Attach(&shot, nullptr, kNoVisageGraph, -1), at, 1.0f);
    }

    // A bolt bundle's muzzle flashes 0.1 s into the shot, and an ink bomb after 25 drawn frames.
    Loose<Laser> laser;
    laser.m_id = 71;
    laser.m_x = 30;
    laser.m_y = -25;
    laser.m_endX = 40;
    objects[71] = &laser;
    auto* beam = new LaserVisage;
    beam->laserKind = 1;
    beam->widthSixteenths = 4;
    beam->width = 0.25;
    beam->colour1 = 0xFFFFC040;
    VisageRef beamRef(beam);
    const uint32_t laserGraph = beam->Attach(&laser, nullptr, kNoVisageGraph, -1);
    laser.m_sceneObjectId = static_cast<int32_t>(laserGraph);
    Place(laserGraph, {30, -25, 0});
    beam->UpdateTransform(laserGraph, &laser);
    Loose<Effect> ink;
    ink.m_size = 30;
    ink.m_size2 = 30;
    VisageRef inkVisage(new InkBombVisage);
    static_cast<InkBombVisage&>(*inkVisage).inkColour = 0xFF2030A0;
    const uint32_t inkGraph = inkVisage->Attach(&ink, nullptr, kNoVisageGraph, -1);
    Place(inkGraph, {80, -30, 0});

    // The laser's animators: placed, then its first step and 0.1 s on; the ink bomb's 25 frames.
    std::function<void(ISceneNode*)> animate = [&animate](ISceneNode* node)
    {
        node->updateAbsolutePosition();
        for (irr::scene::ISceneNodeAnimator* animator : node->getAnimators())
            animator->animateNode(node, 0);
        for (ISceneNode* child : node->getChildren())
            animate(child);
    };
    GetGraphRootNode(laserGraph)->updateAbsolutePosition();
    for (const float step : {0.0f, 0.0f, 0.1f})
    {
        seconds = step;
        animate(GetGraphRootNode(laserGraph));
    }
    seconds = 0.0f;
    auto* bomb = dynamic_cast<visage_effects::BillboardInkBombNode*>(GetGraphMainNode(inkGraph));
    ASSERT_NE(bomb, nullptr);
    for (int i = 0; i < 25; ++i)
        bomb->render();

    const Frame frame = Draw();
    ExpectMatchesReference(device_->getVideoDriver(), frame, "visages_bases_projectiles");
    ExpectDrawnAt(frame, {-40, -20, 0}, "the fire mesh");
    objects.clear();
}

// Stations, a drone and the bodies at MEDIUM, drawn through the post processor: the station's glow map, the
// debris' glow map and the wormhole's sparkle copy in the bright pass, the debris with its environment map.
TEST_F(VisagesPicture, StationsDronesAndBodiesAtMediumMatchTheReference)
{
    auto processor = StartPostProcessor(kGraphicsMedium);
    // The asteroid's spin and the debris' axis come from the seeded random table.
    FastRandomSeed(56);
    const ProcessFactories factories;

    Loose<SpaceBase> station;
    station.m_size = 60;
    station.m_size2 = 60;
    Loose<Pillbox> drone;
    drone.m_size = 24;
    drone.m_size2 = 24;
    Loose<Moon> moon;
    moon.m_size = 50;
    moon.m_size2 = 50;
    Loose<Asteroid> asteroid;
    asteroid.m_size = 40;
    asteroid.m_size2 = 40;
    Loose<Debris> debris;
    debris.m_size = 16;
    debris.m_size2 = 16;
    Loose<Wormhole> wormhole;
    wormhole.m_size = 70;
    wormhole.m_size2 = 70;
    struct Body
    {
        SpaceObject* object;
        int16_t index;
        vector3df at;
        const char* what;
    };
    const Body bodies[] = {{&station, 0, {-75, 40, 0}, "the AI station"}, {&drone, 0, {0, 45, 0}, "the drone"},
                           {&moon, 0, {70, 40, 0}, "the moon"},           {&asteroid, 1, {-75, -40, 0}, "the asteroid"},
                           {&debris, 5, {0, -40, 0}, "the debris"},       {&wormhole, 0, {70, -40, 0}, "the wormhole"}};
    std::vector<VisageRef> visages;
    for (const Body& body : bodies)
    {
        visages.emplace_back(new IndexedVisage(body.index));
        const uint32_t handle = visages.back()->Attach(body.object, nullptr, kNoVisageGraph, -1);
        Place(handle, body.at);
    }
    // The station's glow map, the debris' glow map and the wormhole's sparkle copy (unnamed) glow.
    std::multiset<std::pair<std::string, int32_t>> glowing;
    for (const rendering::BrightnessNode& bright : processor->BrightNodes())
        glowing.emplace(bright.node->getName(), bright.mode);
    EXPECT_EQ(glowing, (std::multiset<std::pair<std::string, int32_t>>{{"", 0}, {"base_mesh", 4}, {"debris_mesh", 4}}));

    const Frame frame = Draw();
    ExpectMatchesReference(device_->getVideoDriver(), frame, "visages_bodies_stations");
    for (const Body& body : bodies)
        ExpectDrawnAt(frame, body.at, body.what);
    StopPostProcessor(processor);
}

// The node kinds built from their records: cube, billboard, billboard text, sphere, text, sky dome, sky box,
// a light lighting a sphere, a composite of three parts fitted by its largest extent and a "Default" flat
// marker.
TEST_F(VisagesPicture, NodeKindsMatchTheReference)
{
    static int32_t level = kGraphicsMedium;
    GetSobServices().effectsDetailLevel = [] { return level; };
    const ProcessFactories factories;
    scene_->setAmbientLight(irr::video::SColorf(0.f, 0.f, 0.f));
    Loose<Spaceship> carrier;
    carrier.m_size = 24;
    carrier.m_size2 = 24;
    carrier.m_previewMark = true;
    Loose<Spaceship> wide;
    wide.m_size = 40;
    wide.m_size2 = 16;
    wide.m_id = 5;
    wide.m_previewMark = true;
    std::vector<VisageRef> visages;
    auto build = [&](Visage* visage, SpaceObject* object, const vector3df& at, float scale = 1.0f)
    {
        visages.emplace_back(visage);
        Place(visage->Attach(object, nullptr, kNoVisageGraph, -1), at, scale);
    };

    // The sky box and a sky dome cap over it, both around the camera.
    auto* sky = new SkyboxNodeVisage;
    const char* const faces[6] = {"test_skybox_1_top3.png",   "test_skybox_1_bottom4.png",
                                  "test_skybox_1_left2.png",  "test_skybox_1_right1.png",
                                  "test_skybox_1_front5.png", "test_skybox_1_back6.png"};
    for (int i = 0; i < 6; ++i)
        static_cast<IrrSkyboxSceneNodeParams*>(sky->nodeParams.Get())->faces[i] = faces[i];
    build(sky, nullptr, {0, 0, 0});
    auto* dome = new SkyDomeNodeVisage;
    auto* domeRecord = static_cast<IrrSkyDomeSceneNodeParams*>(dome->nodeParams.Get());
    domeRecord->spherePercentage = 0.3;
    domeRecord->textures.push_back({0, "Textures/Misc/checker.png"});
    build(dome, nullptr, {0, 0, 0});

    auto* cube = new CubeNodeVisage;
    cube->nodeParams.Get()->rotation = {30.0, 40.0, 0.0};
    cube->nodeParams.Get()->textures.push_back({0, "Textures/Misc/checker.png"});
    build(cube, &carrier, {-90, 50, 0});
    auto* billboard = new BillboardNodeVisage;
    billboard->nodeParams.Get()->textures.push_back({0, "Textures/Particles/particle4.png"});
    static_cast<IrrBillboardSceneNodeParams*>(billboard->nodeParams.Get())->topColour = 0xFFFFA040;
    static_cast<IrrBillboardSceneNodeParams*>(billboard->nodeParams.Get())->bottomColour = 0xFFFF4020;
    build(billboard, &wide, {-30, 50, 0});
    auto* label = new BillboardTextNodeVisage;
    auto* labelRecord = static_cast<IrrBillboardTextSceneNodeParams*>(label->nodeParams.Get());
    labelRecord->text = "VISAGE";
    labelRecord->textColour = 0xFFFFE060;
    build(label, &wide, {30, 50, 0});
    auto* text = new TextNodeVisage;
    auto* textRecord = static_cast<IrrTextSceneNodeParams*>(text->nodeParams.Get());
    textRecord->text = "text node";
    textRecord->colour = 0xFF80FFFF;
    build(text, nullptr, {90, 50, 0});

    // A sphere lit by the light visage's node alone (its record turns lighting back on).
    auto* sphere = new SphereNodeVisage;
    static_cast<IrrSphereSceneNodeParams*>(sphere->nodeParams.Get())->radius = 18.0;
    sphere->nodeParams.Get()->materialFlags.push_back({irr::video::EMF_LIGHTING, 1});
    build(sphere, nullptr, {-90, -30, 0});
    auto* light = new LightNodeVisage;
    auto* lightRecord = static_cast<IrrLightSceneNodeParams*>(light->nodeParams.Get());
    lightRecord->position = {-40.0, 40.0, 60.0};
    lightRecord->radius = 400.0;
    lightRecord->diffuseColour = 0xFFFFD0A0;
    lightRecord->specularColour = 0;
    lightRecord->castShadows = 0;
    build(light, nullptr, {-90, -30, 0});

    // Three cubes in a row, fitted into a ship's size by the row's largest extent (a preview's placeholder
    // would leave the composite unsized).
    Loose<Spaceship> ship;
    ship.m_size = 24;
    ship.m_size2 = 24;
    auto* composite = new CompVisage;
    for (int i = 0; i < 3; ++i)
    {
        auto* part = new CubeNodeVisage;
        part->nodeParams.Get()->position = {-12.0 + 12.0 * i, 0.0, 0.0};
        part->nodeParams.Get()->textures.push_back({0, "Textures/Misc/checker.png"});
        composite->parts.push_back({0, VisageRef(part)});
    }
    build(composite, &ship, {-20, -30, 0});

    // A flat marker of a texture the named table does not know, fitted to its ship's size by the square
    // it draws.
    auto* marker = new NamedVisage;
    marker->name = "Textures/Misc/RtsRings/rtsGuard.png";
    build(marker, &carrier, {50, -30, 0});

    const Frame frame = Draw();
    ExpectMatchesReference(device_->getVideoDriver(), frame, "visages_node_kinds");
    ExpectDrawnAt(frame, {-90, 50, 0}, "the cube");
    ExpectDrawnAt(frame, {-90, -30, 0}, "the lit sphere");
    ExpectDrawnAt(frame, {-20, -30, 0}, "the composite");
    // The sky box lies behind everything: the marker's middle is its white badge, not the sky.
    const irr::core::position2di badge = WorldToScreen({50, -30, 0});
    EXPECT_GT(frame.at(static_cast<irr::u32>(badge.X), static_cast<irr::u32>(badge.Y)).getBlue(), 200u);
}

} // namespace

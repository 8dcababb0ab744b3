// A picture of the object state effects drawn by the rendering manager in a real OpenGL window at a fixed
// clock: a hull a quarter of a second into cloaking, hulls in stasis of kinds 1 and 2, caustics moving over
// a hull and an envelopment at graphics level 3.
#include "core/fast_random.h"
#include "core/process_values.h"
#include "effects/caustics.h"
#include "effects/effect_node_common.h"
#include "effects/envelopment_node.h"
#include "effects/object_effect_states.h"
#include "effects/stasis_effect.h"
#include "effects/spk/irr/frame_rate.h"
#include "model/objects/husk.h"
#include "model/objects/sob_services.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"
#include "visage/object_effect_state.h"

#include "picture_reference.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
using irr::core::vector3df;
using irr::video::SColor;

constexpr irr::u32 kWidth = 256;
constexpr irr::u32 kHeight = 192;

// File-level because the end-frame hook is a plain function that can capture nothing, and the
// scene source given to the graphs reads statesScene when called. SetUp fills the two pointers and
// TearDown clears them, so they are valid only while a test of this fixture runs.
irr::video::IVideoDriver* statesDriver = nullptr;
irr::scene::ISceneManager* statesScene = nullptr;
std::optional<Frame> statesFrame;

// Installed as the driver's end-frame hook. The copy has to come before endScene, because the swap
// leaves the back buffer's content undefined. Each frame overwrites the one before, so statesFrame
// ends up holding the last one drawn.
bool ReadBackThenEnd()
{
    statesFrame = ReadBackBuffer(kWidth, kHeight);
    return statesDriver->endScene();
}

// Lets a test keep a space object as a local variable. The flag is set again in the destructor,
// whose body runs before Kind's own destructor, so the base sees it true whatever happened to the
// object in between.
template <class Kind> struct Loose : Kind
{
    Loose() { this->m_properlyRemoved = true; }
    ~Loose() override { this->m_properlyRemoved = true; }
};

class EffectStatesPicture : public testing::Test
{
protected:
    void SetUp() override
    {
        device_ = OpenPictureWindow(kWidth, kHeight);
        ASSERT_NE(device_, nullptr);
        statesDriver = device_->getVideoDriver();
        statesScene = device_->getSceneManager();
        scene_ = statesScene;
        camera_ = scene_->addCameraSceneNode(scene_->getRootSceneNode(), {0.f, 0.f, -300.f}, {0.f, 0.f, 0.f});
        // One unit a pixel at the origin.
        camera_->setFOV(2.0f * std::atan(kHeight * 0.5f / 300.0f));
        scene_->setAmbientLight(irr::video::SColorf(1, 1, 1));
        registry_.emplace(statesDriver);
        registry_->RegisterAll(true);
        materials::SetCustomMaterials(&*registry_);
        SetGraphSceneManager([] { return statesScene; });
        SetUpSceneGraphs();
        // The seeds, the fixed frame rate and the fixed clock below make every run draw the same
        // picture; a stored reference could not be matched otherwise.
        FastRandomSeed(7);
        ose::ResetStasisRandom();
        SPK::IRR::SetFixedFrameRate(60);
        // The whole service table is copied before one entry is replaced, so TearDown can put it
        // back for later tests in the same process.
        savedServices_ = GetSobServices();
        GetSobServices().effectsDetailLevel = [] { return 3; };
        savedClock_ = GameClock;
        GameClock = 100000;
        LoginState = kLoginStateDisconnected;
        statesDriver->setEndFrameHook(&ReadBackThenEnd);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed its assertion; without a window none of the globals
        // were changed, so there is nothing to restore.
        if (device_ == nullptr)
            return;
        // Each global pointer is cleared before the object it points to is destroyed, here and for
        // the material registry below. The window closes last, since the textures and nodes
        // released before it belong to its device.
        rendering::SetRenderingManager(nullptr);
        manager_.reset();
        effects::ReleaseCausticsTextureCaches();
        statesDriver->setEndFrameHook(nullptr);
        SPK::IRR::SetFixedFrameRate(0);
        GetSobServices() = savedServices_;
        SetGraphSceneManager(nullptr);
        materials::SetCustomMaterials(nullptr);
        registry_.reset();
        GameClock = savedClock_;
        statesDriver = nullptr;
        statesScene = nullptr;
        statesFrame.reset();
        ClosePictureWindow(device_);
    }

    // A hull sphere of the radius at the position in its own object graph, drawn with diffuse alpha.
    uint32_t Hull(SpaceObject& object, float x, float y, float radius, uint8_t flags)
    {
        const uint32_t graph = CreateObjectSceneGraph(scene_, scene_->getRootSceneNode(), kGraphTypeObject,
                                                      kGraphEffectsFlag | kGraphAnimated);
        GetGraphRootNode(graph)->setPosition(vector3df(x, y, 0));
        // A mesh of its own: each hull keeps its own materials.
        irr::scene::IMesh* mesh = scene_->getGeometryCreator()->createSphereMesh(radius, 24, 24);
        irr::scene::IMeshSceneNode* sphere = scene_->addMeshSceneNode(mesh);
        // The scene node holds its own reference, so the creator's one is given up here.
        mesh->drop();
        irr::video::SMaterial& material = sphere->getMaterial(0);
        material.setTexture(0, statesDriver->getTexture("Textures/Misc/checker.png"));
        material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
        material.MaterialTypeParam = effects::PackedBlend(effects::kBlendAlpha);
        // Vertex colours are left out of the lighting, so the material's own ambient and diffuse
        // colours count.
        material.ColorMaterial = irr::video::ECM_NONE;
        material.AmbientColor = SColor(0xFFB0B8C8);
        material.DiffuseColor = SColor(0xFFFFFFFF);
        SetGraphRole5Node(graph, sphere);
        GetGraphNodeByRoleColumnA(graph, 1);
        GetObjectEffectState(graph)->flags = flags;
        object.m_sceneObjectId = static_cast<int32_t>(graph);
        // The object's size is the sphere's diameter: a radius of 30 gives 60.
        object.m_size = static_cast<int16_t>(radius * 2);
        object.m_size2 = object.m_size;
        return graph;
    }

    // Frames of 10 ms each, the objects' effects stepped before each; the picture of the last.
    Frame Render(int frames, const std::vector<std::pair<SpaceObject*, uint32_t>>& objects)
    {
        // Built on the first call and kept, so a later call continues with the same manager and
        // its frame clock.
        if (!manager_)
        {
            // The level-up glow steps by the manager's frames.
            manager_.emplace(device_, nullptr);
            rendering::SetRenderingManager(&*manager_);
        }
        for (int frame = 0; frame < frames; ++frame)
        {
            // The clock moves before the effects are stepped, so both see the same time. From
            // 100000 the first frame is at 100010, and 25 more end at 100260, 250 ms after it.
            GameClock += 10;
            for (const auto& [object, graph] : objects)
                effects::UpdateObjectEffects(statesDriver, *object, graph, static_cast<uint32_t>(GameClock));
            EXPECT_TRUE(device_->run());
            EXPECT_TRUE(manager_->Render());
        }
        EXPECT_TRUE(statesFrame.has_value());
        // If the hook never ran, the test fails above and gets an empty frame instead of reading
        // an empty optional.
        return statesFrame.value_or(Frame{});
    }

    irr::IrrlichtDevice* device_ = nullptr;
    irr::scene::ISceneManager* scene_ = nullptr;
    irr::scene::ICameraSceneNode* camera_ = nullptr;
    std::optional<materials::CustomMaterials> registry_;
    std::optional<rendering::RenderingManager> manager_;
    SobServices savedServices_;
    int64_t savedClock_ = 0;
};

TEST_F(EffectStatesPicture, CloakStasisCausticsAndEnvelopment)
{
    Loose<Husk> cloaked, blue, yellow, gleaming, enveloped;
    cloaked.m_cloak = 1.0;
    cloaked.m_cloakPattern = 0;
    cloaked.m_cloakColor = static_cast<int32_t>(0xFF60A0FF);
    blue.m_driftMode = 1;
    yellow.m_driftMode = 2;
    // The view spans x from -128 to 128 and y from -96 to 96: three hulls stand in the upper row,
    // two in the lower.
    const uint32_t cloakGraph = Hull(cloaked, -80, 45, 30, kEffectCloak);
    const uint32_t blueGraph = Hull(blue, 0, 45, 30, kEffectStasis);
    const uint32_t yellowGraph = Hull(yellow, 80, 45, 30, kEffectStasis);

    // Caustics of effect 0 added over the hull's own texture.
    const uint32_t causticsGraph = Hull(gleaming, -80, -45, 30, 0);
    irr::scene::ISceneNode* gleamingHull = GetGraphMainNode(causticsGraph);
    // Replaces the alpha blend set by Hull, so that a second texture layer is added to the first.
    gleamingHull->getMaterial(0).MaterialType = irr::video::EMT_LIGHTMAP_ADD;
    auto* caustics = new effects::CausticsAnimator(1, 0, effects::GetCausticsTextureCache(0, device_));
    gleamingHull->addAnimator(caustics);
    caustics->drop();

    const uint32_t envelopedGraph = Hull(enveloped, 0, -45, 20, 0);
    // Hull stored 40 for the radius of 20, so this must come after it; the envelopment is then
    // built for an object larger than its mesh.
    enveloped.m_size = 60;
    auto* envelopment = new effects::EnvelopmentNode(scene_, &*registry_, &enveloped, SColor(0xFF2060C0),
                                                     SColor(0xC080C0FF));
    GetGraphRootNode(envelopedGraph)->addChild(envelopment);
    envelopment->drop();

    const std::vector<std::pair<SpaceObject*, uint32_t>> stepped = {
        {&cloaked, cloakGraph}, {&blue, blueGraph}, {&yellow, yellowGraph}};
    // The first frame starts the cloak and the manager's frame clock.
    Render(1, stepped);

    // 0.25 s into the cloak's half second.
    const Frame frame = Render(25, stepped);
    // Guards the picture: the cloak must still be in transition, and the stasis hull must have its
    // clone node, before the comparison means anything.
    EXPECT_EQ(GetObjectEffectState(cloakGraph)->cloakPhase, kCloakCloaking);
    EXPECT_NE(GetRoleNode(FindGraphRecord(blueGraph), kRoleEffectClone), nullptr);
    ExpectMatchesReference(statesDriver, frame, "effects_states");
}

} // namespace

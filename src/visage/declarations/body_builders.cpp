/*
 * Builds the scene nodes of space bodies and effects and wraps them in an object graph whose
 * handle is returned. The declaration index or the object's kind selects file names, a declaration
 * or an effect hook; the nodes are then loaded, given materials and animators, and attached.
 * Simple bodies leave the graph to BuildObjectGraph. Debris, suns and wormholes create it
 * themselves, because they change flags, layout or attachments before SetupNode runs. A builder
 * that cannot get its main parts returns kNoVisageGraph. Wormholes share two textures held in this
 * file's variables.
 */
#include "visage/declarations/body_builders.h"

#include "core/config.h"
#include "core/fast_random.h"
#include "core/graphics_settings.h"
#include "model/objects/sob_services.h"
#include "model/objects/sob_type.h"
#include "model/objects/space_object.h"
#include "rendering/billboard_group.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/node_animators.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "services/ambient_colour.h"
#include "visage/declarations/visage_factory.h"
#include "visage/visage.h"
#include "visage/visage_builders.h"
#include "visage/visage_scene_hooks.h"

#include <IAnimatedMesh.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <MaterialDefaults.h>

#include <string>

using irr::scene::ISceneNode;

namespace
{

constexpr uint32_t kBodyOptions = 7;
constexpr uint32_t kEffectOptions = 5;
constexpr irr::u32 kSolidPass = 8;
constexpr int32_t kGlowPassMode = 4;
constexpr int32_t kAmbientHalf = 2;
constexpr float kDebrisTurn = 20.0f;
constexpr int kSunExtraAttachment = 7;
constexpr uint16_t kSunGraphFlag = 0x0080;
constexpr irr::s32 kWormholeGlowPass = 32;
constexpr float kWormholeGlowSortBias = 0.0f;
constexpr float kWormholeGlowSize = 200.0f;
constexpr float kWormholeFitMultiplier = 1.5f;
// 180 divided by pi. Irrlicht node rotations are in degrees, so a heading of 1.5708 has to become
// about 90.
constexpr float kRadiansToDegrees = 57.295776f;

// A visage that is not an IndexedVisage counts as index 0, so a moon built from one looks for
// moon0.
int16_t DeclarationIndex(const Visage& visage)
{
    const auto* indexed = dynamic_cast<const IndexedVisage*>(&visage);
    return indexed != nullptr ? indexed->index : 0;
}

// The driver's cache owns the texture, so callers do not drop it. The result may be null, and
// passing null to setTexture leaves that layer without a texture.
irr::video::ITexture* LoadTexture(irr::scene::ISceneManager& scene, const std::string& path)
{
    irr::video::IVideoDriver* driver = scene.getVideoDriver();
    return driver != nullptr && !path.empty() ? driver->getTexture(path.c_str()) : nullptr;
}

// The wormhole's two shared textures: loaded on first use and held for the rest of the run.
irr::video::ITexture* HeldTexture(irr::scene::ISceneManager& scene, irr::video::ITexture*& held, const char* path)
{
    // A failed load leaves the variable null, so the next wormhole tries again. The grab keeps the
    // texture alive even if the driver removes it from its cache.
    if (held == nullptr)
    {
        held = LoadTexture(scene, path);
        if (held != nullptr)
            held->grab();
    }
    return held;
}
// HeldTexture takes these two by reference and fills them in, so wormholes built later reuse the
// same pointers.
irr::video::ITexture* sparkles = nullptr;
irr::video::ITexture* glowParticle = nullptr;

// The tunnel surfaces are seen from inside as well, hence no backface culling. They do not write
// depth, so one layer does not hide what is drawn after it.
void SetTunnelMaterial(irr::video::SMaterial& material, irr::video::ITexture* texture)
{
    material.setTexture(0, texture);
    material.Lighting = false;
    material.ZWriteEnable = false;
    material.BackfaceCulling = false;
}

} // namespace

// The hint is set on the cached mesh, which nodes loading the same path share. Its vertices should
// therefore not be altered per frame; the cache keeps ownership, so callers do not drop it.
irr::scene::IMesh* LoadStaticMesh(irr::scene::ISceneManager& scene, const std::string& path)
{
    irr::scene::IAnimatedMesh* animated = scene.getMesh(path.c_str());
    irr::scene::IMesh* mesh = animated != nullptr ? animated->getMesh(0, 255, -1, -1) : nullptr;
    if (mesh != nullptr)
        mesh->setHardwareMappingHint(irr::scene::EHM_STATIC, irr::scene::EBT_VERTEX_AND_INDEX);
    return mesh;
}

namespace
{

irr::scene::IMeshSceneNode* AddMeshNode(irr::scene::ISceneManager& scene, irr::scene::IMesh* mesh,
                                        const char* name)
{
    irr::scene::IMeshSceneNode* node = scene.addMeshSceneNode(mesh, nullptr, -1);
    if (node != nullptr)
        node->setName(name);
    return node;
}

// Without a registry, or for an id it answers with a negative type, the mesh falls back to
// EMT_SOLID and is drawn without blending.
irr::video::E_MATERIAL_TYPE CustomMaterialType(int32_t id)
{
    const materials::CustomMaterials* registry = materials::GetCustomMaterials();
    const int32_t type = registry != nullptr ? registry->GetMaterialType(id) : -1;
    return static_cast<irr::video::E_MATERIAL_TYPE>(type >= 0 ? type : irr::video::EMT_SOLID);
}

void ApplyDeviceFilters(irr::video::SMaterial& material)
{
    const irr::video::TextureLayerDefaults& filters = irr::video::getTextureLayerDefaults();
    for (irr::video::SMaterialLayer& layer : material.TextureLayer)
    {
        layer.TrilinearFilter = filters.TrilinearFilter;
        layer.AnisotropicFilter = filters.AnisotropicFilter;
    }
}

// Takes over the reference that new gave the caller: the node grabs the animator and the drop
// releases ours. The animator then lives as long as the node keeps it, so callers pass a fresh one
// and do not touch it afterwards.
void AddAnimator(ISceneNode& node, irr::scene::ISceneNodeAnimator* animator)
{
    node.addAnimator(animator);
    animator->drop();
}

// Asks the level hook at the time of the call, whereas StoredGraphicsLevel reads the
// configuration. The wormhole uses this one and debris the stored one, so the two can decide
// differently.
int32_t DeviceGraphicsLevel()
{
    const auto level = GetSobServices().effectsDetailLevel;
    return level != nullptr ? level() : -1;
}

// The graphics level of the stored settings; -1 without them.
int32_t StoredGraphicsLevel()
{
    const Config* config = GetConfig();
    return config != nullptr ? config->GetGraphicsSettings().graphicsLevel : -1;
}

// model and texture are bare file names that the debris builder puts behind its folder paths; glow
// and environment are full paths already. A null glow or environment skips that effect.
struct DebrisLook
{
    const char* model = "";
    const char* texture = "";
    const char* glow = nullptr;
    const char* environment = nullptr;
};

// The index matters for SOB_DEBRIS alone, where 6 selects a model with neither glow nor
// environment texture. Credits and augmenter debris look the same whatever their index.
DebrisLook DebrisLookOf(int32_t sobType, int16_t index)
{
    switch (sobType)
    {
    case SOB_DEBRIS:
        if (index == 6)
            return {"DodozEviro.obj", "DodozEviro.jpg"};
        return {"GenericDebrisMesh.obj", "GenericDebrisTexture.png", "Textures/Debris/GenericDebris_Glow.png",
                "Textures/Environment Maps/e2.jpg"};
    case SOB_DEBRISCREDITS:
        return {"CoinDebrisMesh.obj", "CoinDebrisTexture.png", "Textures/Debris/CoinDebris_Glow.png",
                "Textures/Debris/CoinDebrisTexture.jpg"};
    case SOB_DEBRISAUGMENTER:
        return {"AugmentedDebrisMesh.obj", "AugmentedDebrisTexture.png",
                "Textures/Debris/AugmentedDebris_Glow.png", "Textures/Environment Maps/e2.jpg"};
    default:
        return {};
    }
}

} // namespace

uint32_t MoonIndexedVisageCreationCallback::BuildSceneGraph(Visage& visage, SpaceObject* sob,
                                                            Visage* parentVisage, uint32_t)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (scene == nullptr)
        return kNoVisageGraph;
    const std::string textureBase = "Textures/Moons/moon" + std::to_string(DeclarationIndex(visage));
    irr::scene::IMesh* mesh = LoadStaticMesh(*scene, "Models/Misc/sphere250.obj");
    if (mesh == nullptr)
        return kNoVisageGraph;
    irr::scene::IMeshSceneNode* node = AddMeshNode(*scene, mesh, "moon_mesh");
    if (node == nullptr)
        return kNoVisageGraph;
    irr::video::ITexture* texture = LoadTexture(*scene, textureBase + ".png");
    if (texture == nullptr)
        texture = LoadTexture(*scene, textureBase + ".jpg");
    // The node works on its own copy of the mesh's materials, so this moon's texture does not
    // spread to others using the same sphere.
    irr::video::SMaterial& material = node->getMaterial(0);
    material.NormalizeNormals = true;
    material.setTexture(0, texture);
    material.MaterialType = CustomMaterialType(materials::ECMT_TRANSPARENT_DIFFUSE_ALPHA);
    material.ZWriteEnable = true;
    ApplyDeviceFilters(material);
    return BuildObjectGraph(visage, node, sob, parentVisage, kBodyOptions);
}

// One name serves both files: index 4 gives Models/Asteroids/Asteroid4.obj and
// Textures/Asteroids/Asteroid4.jpg. A missing model ends the build, a missing texture does not.
uint32_t AsteroidIndexedVisageCreationCallback::BuildSceneGraph(Visage& visage, SpaceObject* sob,
                                                                Visage* parentVisage, uint32_t)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (scene == nullptr)
        return kNoVisageGraph;
    const std::string name = "Asteroid" + std::to_string(DeclarationIndex(visage));
    irr::scene::IMesh* mesh = LoadStaticMesh(*scene, "Models/Asteroids/" + name + ".obj");
    if (mesh == nullptr)
        return kNoVisageGraph;
    irr::scene::IMeshSceneNode* node = AddMeshNode(*scene, mesh, "asteroid_mesh");
    if (node == nullptr)
        return kNoVisageGraph;
    // The pass is set explicitly because the material type chosen below is one of the transparent
    // types; the forced pass keeps the asteroid in kSolidPass regardless.
    node->setRenderPass(kSolidPass);
    node->setForcedRenderPass(kSolidPass);
    irr::video::SMaterial& material = node->getMaterial(0);
    material.AmbientColor = irr::video::SColor(GetScaledAmbientColor(kAmbientHalf));
    material.DiffuseColor = irr::video::SColor(0xFFFFFFFF);
    material.SpecularColor = irr::video::SColor(0xFF7FFFFF);
    material.NormalizeNormals = true;
    material.setTexture(0, LoadTexture(*scene, "Textures/Asteroids/" + name + ".jpg"));
    material.MaterialType = CustomMaterialType(materials::ECMT_TRANSPARENT_DIFFUSE_ALPHA);
    material.ZWriteEnable = true;
    // Two draws, one for x and one for z. The y part stays 0.
    const float a = static_cast<float>(FastRandomNext() % 50 - 25);
    const float b = static_cast<float>(FastRandomNext() % 50 - 25);
    AddAnimator(*node, new rendering::IncrementalRotationAnimator(irr::core::vector3df(a, 0.0f, b)));
    return BuildObjectGraph(visage, node, sob, parentVisage, kBodyOptions);
}

// The object is required here, since its kind selects the look and its size gives the radius. The
// graph is created by hand so that the radius and the fit flag are in place before SetupNode.
uint32_t DebrisIndexedVisageCreationCallback::BuildSceneGraph(Visage& visage, SpaceObject* sob,
                                                              Visage* parentVisage, uint32_t)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (sob == nullptr || scene == nullptr)
        return kNoVisageGraph;
    const int32_t type = sob->SobType();
    const DebrisLook look = DebrisLookOf(type, DeclarationIndex(visage));
    irr::scene::IMesh* mesh = LoadStaticMesh(*scene, std::string("Models/Debris/") + look.model);
    if (mesh == nullptr)
        return kNoVisageGraph;
    irr::scene::IMeshSceneNode* node = AddMeshNode(*scene, mesh, "debris_mesh");
    if (node == nullptr)
        return kNoVisageGraph;
    irr::video::SMaterial& material = node->getMaterial(0);
    material.Lighting = true;
    material.NormalizeNormals = true;
    material.SpecularColor = irr::video::SColor(0xFFFFFFFF);
    material.DiffuseColor = irr::video::SColor(0xFFFFFFFF);
    material.Shininess = 16.0f;
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    // The blend alpha comes from the vertex colour, not from the texture. With lighting on and
    // ColorMaterial off, that alpha is the one of the diffuse colour, 0xFF here, so debris starts
    // out opaque.
    material.MaterialTypeParam =
        irr::video::pack_textureBlendFunc(irr::video::EBF_SRC_ALPHA, irr::video::EBF_ONE_MINUS_SRC_ALPHA,
                                          irr::video::EMFN_MODULATE_1X, irr::video::EAS_VERTEX_COLOR);
    material.setTexture(0, LoadTexture(*scene, std::string("Textures/Debris/") + look.texture));
    material.ColorMaterial = irr::video::ECM_NONE;
    material.ZWriteEnable = true;
    // The glow needs three things: a path in the look, a running post processor and a texture that
    // loads. Lacking one, debris simply does not glow.
    if (look.glow != nullptr)
        if (rendering::PostProcessor* postProcessor = rendering::GetPostProcessor())
            if (irr::video::ITexture* glow = LoadTexture(*scene, look.glow))
                postProcessor->AddBrightPassNode(node, kGlowPassMode, glow, irr::video::SColor(0xFFFFFFFF));
    if (look.environment != nullptr && StoredGraphicsLevel() > kGraphicsLow)
        if (irr::video::ITexture* environment = LoadTexture(*scene, look.environment))
            material.setTexture(1, environment);
    const uint32_t handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeObject, kVisageGraphFlags);
    // Credits keep the layout the graph was created with. Other debris is shifted by -1 on all
    // three axes and gets a fixed radius of twice its size, so a size of 3 gives 6. The flag must
    // accompany the radius to mark it as set.
    if (type != SOB_DEBRISCREDITS)
    {
        node->setPosition(irr::core::vector3df(-1.0f));
        if (GraphRecord* graph = FindGraphRecord(handle); graph != nullptr && graph->Layout() != nullptr)
        {
            graph->Layout()->radius = static_cast<float>(sob->m_size) * 2.0f;
            graph->flags |= kGraphRadiusSet;
        }
    }
    // Drawn in separate statements because C++ leaves the evaluation order of constructor
    // arguments open. This way the first draw goes to x and the second to z.
    const float r1 = RandomFloat();
    const float r2 = RandomFloat();
    irr::core::vector3df axis(0.5f - r1, 0.0f, 0.5f - r2);
    // Normalising first makes the turn equally strong whatever was drawn. Draws of 0.2 and 0.9
    // give (0.3, 0, -0.4), of length 0.5, hence (0.6, 0, -0.8) and finally (12, 0, -16). Two draws
    // of exactly 0.5 leave a zero vector, and the debris does not turn.
    AddAnimator(*node, new rendering::IncrementalRotationAnimator(axis.normalize() * kDebrisTurn));
    SetGraphFlags(handle, kGraphFitLargestExtent, true);
    SetGraphRole5Node(handle, node);
    visage.SetupNode(handle, sob, parentVisage, kBodyOptions);
    return handle;
}

// The node itself comes from the buildSunNode hook, which receives a quarter of the object's size
// (400 becomes 100) and may hand back a second node through extra. Without the hook there is no
// sun.
uint32_t SunIndexedVisageCreationCallback::BuildSceneGraph(Visage& visage, SpaceObject* sob,
                                                           Visage* parentVisage, uint32_t)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (sob == nullptr || scene == nullptr)
        return kNoVisageGraph;
    const auto build = GetVisageEffectHooks().buildSunNode;
    ISceneNode* extra = nullptr;
    ISceneNode* main =
        build != nullptr ? build(DeclarationIndex(visage), static_cast<float>(sob->m_size) * 0.25f, extra) : nullptr;
    // Both comparisons are strict, so a sun at z -2000 or 1000 still counts as on the plane.
    // Beyond that its nodes are switched to perspective and the visage is marked off-plane.
    if (sob->m_z < -2000.0 || sob->m_z > 1000.0)
    {
        SetPerspectiveRecursive(main, true);
        visage.offPlane = 1;
    }
    if (main == nullptr)
        return kNoVisageGraph;
    const uint32_t handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeObject, kVisageGraphFlags);
    // The second node goes into its own attachment slot, apart from the main node in role 5, and
    // before SetupNode sees the graph.
    if (extra != nullptr)
        ReplaceChecked(handle, kSunExtraAttachment, extra);
    SetGraphRole5Node(handle, main);
    SetGraphFlags(handle, kSunGraphFlag, true);
    visage.SetupNode(handle, sob, parentVisage, kBodyOptions);
    return handle;
}

// The hook takes the object by reference, so a null object is refused first. Its node goes
// straight to BuildObjectGraph, with kEffectOptions in place of the options used for bodies.
uint32_t TractorBeamIndexedVisageCreationCallback::BuildSceneGraph(Visage& visage, SpaceObject* sob,
                                                                   Visage* parentVisage, uint32_t)
{
    const auto make = GetVisageEffectHooks().makeTractorBeamNode;
    if (sob == nullptr || make == nullptr)
        return kNoVisageGraph;
    return BuildObjectGraph(visage, make(*sob), sob, parentVisage, kEffectOptions);
}

// Follows the tractor beam's path with the makeShockwaveNode hook.
uint32_t ShockwaveIndexedVisageCreationCallback::BuildSceneGraph(Visage& visage, SpaceObject* sob,
                                                                 Visage* parentVisage, uint32_t)
{
    const auto make = GetVisageEffectHooks().makeShockwaveNode;
    if (sob == nullptr || make == nullptr)
        return kNoVisageGraph;
    return BuildObjectGraph(visage, make(*sob), sob, parentVisage, kEffectOptions);
}

// Texture, colour and orientation come from the factory's declaration for this index; without one
// nothing is built. A container holds the tunnel and the glow, so turning the container turns the
// whole wormhole, and it is the container that goes into the graph. The object may be null here:
// it is read for the heading alone.
uint32_t WormholeIndexedVisageCreationCallback::BuildSceneGraph(Visage& visage, SpaceObject* sob,
                                                                Visage* parentVisage, uint32_t parentHandle)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    const VisageFactory* factory = GetVisageFactory();
    const WormholeDeclaration* declaration =
        factory != nullptr ? factory->FindWormholeDeclaration(DeclarationIndex(visage)) : nullptr;
    if (declaration == nullptr || scene == nullptr)
        return kNoVisageGraph;
    ISceneNode* container = scene->addEmptySceneNode(nullptr, -1);
    container->setName("wormhole_visage_container");
    irr::scene::IMesh* mesh = LoadStaticMesh(*scene, "Models/Effects/wormhole.irrmesh");
    irr::scene::IMeshSceneNode* tunnel = mesh != nullptr ? scene->addMeshSceneNode(mesh, container, -1) : nullptr;
    if (tunnel == nullptr)
    {
        // No wormhole without its tunnel: the container goes too (made without a parent, it is ours alone).
        container->drop();
        return kNoVisageGraph;
    }
    tunnel->setName("wormhole_mesh");
    tunnel->setPosition(irr::core::vector3df(0.0f, -0.3f, 0.0f));
    tunnel->setScale(irr::core::vector3df(1.75f, 2.5f, 1.75f));
    AddAnimator(*tunnel, new rendering::IncrementalRotationAnimator(irr::core::vector3df(0.0f, 20.0f, 0.0f)));
    AddAnimator(*tunnel, new rendering::TextureScrollAnimator(0.0f, 0.1f));
    SetTunnelMaterial(tunnel->getMaterial(0), LoadTexture(*scene, "Textures/Wormholes/" + declaration->texture));
    rendering::PostProcessor* postProcessor = rendering::GetPostProcessor();
    // From medium detail on, with a post processor present, the outer tunnel becomes vertex-alpha
    // blended and a second, additive tunnel is placed inside it.
    if (DeviceGraphicsLevel() >= kGraphicsMedium && postProcessor != nullptr)
    {
        tunnel->getMaterial(0).MaterialType = irr::video::EMT_TRANSPARENT_VERTEX_ALPHA;
        // As a child of the outer tunnel the inner one inherits its transform. A scale of 0.9 ends
        // up as (1.575, 2.25, 1.575), the offset of 0.1 as 0.25 in the container, and its own turn
        // adds to the outer one's. Its texture also scrolls faster, 0.15 against 0.1, so the
        // layers slide past each other.
        irr::scene::IMeshSceneNode* inner = scene->addMeshSceneNode(mesh, tunnel, -1);
        if (inner != nullptr)
        {
            inner->setScale(irr::core::vector3df(0.9f));
            inner->setPosition(irr::core::vector3df(0.0f, 0.1f, 0.0f));
            AddAnimator(*inner, new rendering::IncrementalRotationAnimator(irr::core::vector3df(0.0f, 20.0f, 0.0f)));
            AddAnimator(*inner, new rendering::TextureScrollAnimator(0.0f, 0.15f));
            SetTunnelMaterial(inner->getMaterial(0), HeldTexture(*scene, sparkles, "Textures/Wormholes/sparkles.jpg"));
            inner->getMaterial(0).MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
            postProcessor->AddBrightPassNode(inner, 0, nullptr, irr::video::SColor(0xFFFFFFFF));
        }
    }
    irr::video::SMaterial glowMaterial;
    glowMaterial.Lighting = false;
    glowMaterial.MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
    glowMaterial.setTexture(0, HeldTexture(*scene, glowParticle, "Textures/Particles/particle2.png"));
    glowMaterial.ZWriteEnable = false;
    // The glow hangs on the container rather than on the tunnel, so the tunnel's stretch and spin
    // do not reach it. The container holds its own reference, which is why ours can be dropped
    // after the last use below.
    auto* glow = new rendering::ExtBillboardSceneNode(container, scene, glowMaterial, declaration->color,
                                                      declaration->color, kWormholeGlowPass, kWormholeGlowSortBias);
    glow->setSize(irr::core::dimension2df(kWormholeGlowSize, kWormholeGlowSize));
    glow->setName("wormhole_glow");
    glow->updateAbsolutePosition();
    glow->drop();
    // Orientation 0 tilts by 30 degrees and follows the object's heading about z; 1 and 2 tilt by
    // 80 degrees in opposite directions and ignore the heading. Other values leave the container
    // unrotated.
    switch (declaration->orientation)
    {
    case 0:
        container->setRotation(irr::core::vector3df(
            30.0f, 0.0f, sob != nullptr ? static_cast<float>(sob->m_heading) * kRadiansToDegrees : 0.0f));
        break;
    case 1:
        container->setRotation(irr::core::vector3df(-80.0f, 0.0f, 0.0f));
        break;
    case 2:
        container->setRotation(irr::core::vector3df(80.0f, 0.0f, 0.0f));
        break;
    default:
        break;
    }
    const uint32_t handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeObject, kVisageGraphFlags);
    // This changes the parent's graph, not the wormhole's own. The multiplier and its flag belong
    // together, and a parent handle that finds no record, or one of another type, is left alone.
    if (GraphRecord* parent = FindGraphRecord(parentHandle);
        parent != nullptr && (parent->type == kGraphTypeObject || parent->type == kGraphTypeComposite))
    {
        parent->Layout()->fitMultiplier = kWormholeFitMultiplier;
        parent->flags |= kGraphFitMultiplierSet;
    }
    SetGraphRole5Node(handle, container);
    visage.SetupNode(handle, sob, parentVisage, kBodyOptions);
    return handle;
}

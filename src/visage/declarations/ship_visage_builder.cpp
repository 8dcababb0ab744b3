/*
 * Turns a ship's declaration into a drawable scene graph and works out what its name tag shows.
 * BuildShipVisage drives it: BuildShipHullNode makes the mesh node with its materials, textures,
 * glow and caustics, then the node goes into a new object graph, a live object gets thrusters and
 * a name tag, and SetupNode attaches the result. The hull choice is written both to the node and
 * to the visage's nodeParams record, and the two must agree because the record is applied during
 * attachment. A missing declaration, scene manager or mesh ends the build before a graph exists,
 * while an absent hook, driver or post processor just drops its own share.
 */
#include "visage/declarations/declared_visage_builders.h"

#include "core/profiler.h"
#include "game/lag_killer.h"
#include "model/objects/sob_type.h"
#include "model/objects/spaceship.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "services/ambient_colour.h"
#include "visage/declarations/visage_factory.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/object_effect_state.h"
#include "visage/visage_builders.h"
#include "visage/visage_scene_hooks.h"
#include "visage/visage_skin.h"

#include <IAnimatedMeshSceneNode.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <MaterialDefaults.h>
#include <irrMath.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

using irr::scene::ISceneNode;

namespace
{

constexpr const char* kShipSource = "sobs/visage/shipvisage";
constexpr const char* kStepLabel = "...->SobOnAdd->AttachVisage->1.3->_2->1.2->";
constexpr uint32_t kShipSetupOptions = 7;
// Source alpha over one minus source alpha, modulate 1x, alpha from the vertex colour and the texture.
constexpr irr::u32 kShipBlend = 0x3167;
constexpr uint32_t kShipEmissive = 0xFF171717;
// The declaration index whose hull carries a glow billboard.
constexpr int16_t kBillboardHullIndex = 40;
constexpr int32_t kTintGlowMode = 10;
// Lag-killer types of the name tags.
constexpr int32_t kHideNameTags = 25;
constexpr int32_t kNoPlayerData = 26;
// These are separate bits of m_shipFlags, so one ship can carry both; the order of the tests in
// ShipNameTagFor then settles the colour.
constexpr uint8_t kStatusPlayer = 0x02;
constexpr uint8_t kStatusGuide = 0x20;

// A profiling step's start and stop marks, the stop also on an early return.
class StepMark
{
public:
    explicit StepMark(const char* step)
    {
        // The profiler is asked once, here. The destructor goes by the label instead, so switching
        // profiling on or off in mid-step cannot leave a start without its stop or a stop without
        // its start.
        if (profiler::IsEnabled())
        {
            label_ = std::string(kStepLabel) + step;
            profiler::Mark(label_, true);
        }
    }
    ~StepMark()
    {
        if (!label_.empty())
            profiler::Mark(label_, false);
    }
    // A copy would carry the same label and send a second stop mark for one start.
    StepMark(const StepMark&) = delete;
    StepMark& operator=(const StepMark&) = delete;

private:
    std::string label_;
};

// Null when the factory does not exist yet, so callers have one pointer to test.
const ShipDeclaration* FindShip(int16_t index)
{
    const VisageFactory* factory = GetVisageFactory();
    return factory != nullptr ? factory->FindShipDeclaration(index) : nullptr;
}

// An empty path counts as "no such map" and does not reach the driver. The null it gives can go
// straight to setTexture, which then leaves that layer without a texture.
irr::video::ITexture* TextureOrNull(irr::video::IVideoDriver* driver, const std::string& path)
{
    return driver != nullptr && !path.empty() ? driver->getTexture(path.c_str()) : nullptr;
}

// The hooks that derive map names may be unset. The empty name returned then becomes a null
// texture in TextureOrNull, so a missing hook and a missing map take the same path.
std::string MapName(std::string (*make)(const std::string&), const std::string& path)
{
    return make != nullptr ? make(path) : std::string();
}

int32_t CustomType(int32_t id)
{
    const materials::CustomMaterials* registry = materials::GetCustomMaterials();
    return registry != nullptr ? registry->GetMaterialType(id) : -1;
}

// SetShaderLayers dereferences the object and its skin on the strength of this test, so both null
// checks have to stay.
bool HasTintSkin(const SpaceObject* sob)
{
    return sob != nullptr && sob->GetVisageSkin() != nullptr && sob->GetVisageSkin()->IsTint();
}

// The hull's mesh file and the node parameter record of its kind, with the hull texture as its one texture.
struct HullChoice
{
    bool animated = false;
    // Set only together with animated: a hull can be static, animated but held still, or animated
    // and looping.
    bool looping = false;
    std::string meshFile;
};

// Picks the hull and writes the same choice into the visage's parameter record. A looping hull
// takes hull.anim even if a combat animation exists. With hull.anim "a.x" and combat.anim "b.x",
// constantanim 1 gives a looping Models/Ships/a.x and constantanim 0 gives Models/Ships/b.x held
// still. Without animations the static model is used, and only that name can be rewritten by the
// skin.
HullChoice ChooseHull(ShipVisage& visage, const ShipDeclaration& declaration, SpaceObject* sob)
{
    HullChoice choice;
    const std::string& animation = !declaration.combat.anim.empty() ? declaration.combat.anim : declaration.hull.anim;
    if (!declaration.hull.anim.empty() && declaration.constantanim == 1)
    {
        choice = {true, true, "Models/Ships/" + declaration.hull.anim};
    }
    else if (!animation.empty())
    {
        choice = {true, false, "Models/Ships/" + animation};
    }
    else
    {
        // Copied because the skin rewrites the name in place, and the declaration must stay as it
        // is for other ships of this index.
        std::string model = declaration.hull.model;
        if (sob != nullptr && sob->GetVisageSkin() != nullptr)
            sob->GetVisageSkin()->RewriteModel(model);
        choice = {false, false, "Models/Ships/" + model};
    }
    // The kind has to be set before Get, as it decides which record type comes back. The casts
    // below check this, and a null or mismatched record throws, so record is not null once they
    // are passed.
    visage.nodeParams.SetKind(choice.animated ? 2 : 1);
    IrrSceneNodeParams* record = visage.nodeParams.Get();
    if (auto* animated = dynamic_cast<IrrAniMeshSceneNodeParams*>(record); animated != nullptr && choice.animated)
    {
        // The attachment applies the record to the node: it carries the hull's speed and looping.
        animated->meshFile = choice.meshFile;
        animated->animationSpeed = choice.looping ? declaration.animationspeed : 0.0;
        animated->loop = choice.looping ? 1 : 0;
    }
    else if (auto* mesh = dynamic_cast<IrrMeshSceneNodeParams*>(record); mesh != nullptr && !choice.animated)
        mesh->meshFile = choice.meshFile;
    else
        throw std::runtime_error(std::string("Invalid parameters in: ") + kShipSource);
    // Assigning the list replaces textures left from an earlier choice. Layer 0 is the hull
    // texture; the higher layers are set directly on the node's materials.
    record->textures = {{0, "Textures/Ships/" + declaration.TextureFor(sob)}};
    return choice;
}

ISceneNode* CreateHullMeshNode(irr::scene::ISceneManager& scene, const ShipDeclaration& declaration,
                               const HullChoice& choice)
{
    // The scene manager caches meshes by path, so ships with the same model share one mesh, and
    // the mapping hints below apply to that shared mesh rather than to one ship.
    irr::scene::IAnimatedMesh* mesh = scene.getMesh(choice.meshFile.c_str());
    if (mesh == nullptr)
        return nullptr;
    const irr::core::vector3df unit(1.0f, 1.0f, 1.0f);
    if (!choice.animated)
    {
        ISceneNode* node = scene.addMeshSceneNode(mesh, nullptr, -1, declaration.centeroffset,
                                                  declaration.rotationoffset, unit);
        if (node != nullptr)
            mesh->setHardwareMappingHint(irr::scene::EHM_STATIC, irr::scene::EBT_VERTEX_AND_INDEX);
        return node;
    }
    irr::scene::IAnimatedMeshSceneNode* node = scene.addAnimatedMeshSceneNode(
        mesh, nullptr, -1, declaration.centeroffset, declaration.rotationoffset, unit);
    if (node == nullptr)
        return nullptr;
    // Animation changes the vertices from frame to frame, so the buffers are hinted as dynamic,
    // unlike those of the static hull above.
    mesh->setHardwareMappingHint(irr::scene::EHM_DYNAMIC, irr::scene::EBT_VERTEX_AND_INDEX);
    // A negative endframe stands for the last frame. Frames count from 0, so a mesh with 100
    // frames ends at 99.
    const irr::s32 end = declaration.endframe < 0.0f ? static_cast<irr::s32>(mesh->getFrameCount()) - 1
                                                     : static_cast<irr::s32>(declaration.endframe);
    node->setFrameLoop(static_cast<irr::s32>(declaration.startframe), end);
    // Speed 0 holds a hull that does not loop on its start frame. ChooseHull puts the same speed
    // and loop flag into the record, so a change here needs one there too.
    node->setAnimationSpeed(choice.looping ? declaration.animationspeed : 0.0f);
    node->setLoopMode(choice.looping);
    return node;
}

// Gives the hull a complete material that works without the post processor. SetShaderLayers may
// replace the material type later, but the colours, depth settings and filters set here stay in
// force. A causticseffect of -1 means no caustics.
void SetHullMaterials(ISceneNode& hull, const ShipDeclaration& declaration, bool specular)
{
    const bool caustics = declaration.causticseffect != -1;
    const int32_t type = specular ? CustomType(caustics ? materials::ECMT_TRANSPARENT_CAUSTICS_SPECULAR_SOLID
                                                        : materials::ECMT_TRANSPARENT_SPECULAR_SOLID)
                                  : CustomType(caustics ? materials::ECMT_TRANSPARENT_CAUSTICS_SOLID
                                                        : materials::ECMT_TRANSPARENT_SOLID);
    const irr::video::TextureLayerDefaults& filters = irr::video::getTextureLayerDefaults();
    for (irr::u32 i = 0; i < hull.getMaterialCount(); ++i)
    {
        irr::video::SMaterial& material = hull.getMaterial(i);
        material.Shininess = declaration.shininess;
        material.SpecularColor = declaration.specularcolor;
        material.NormalizeNormals = true;
        material.AmbientColor = GetScaledAmbientColor(1);
        material.EmissiveColor = kShipEmissive;
        SetKnownMaterialType(material, type);
        // FR reinterprets the bits as a float instead of converting the number. A plain conversion
        // would store 12647.0, whose bits are no longer the packed blend mode.
        material.MaterialTypeParam = irr::core::FR(kShipBlend);
        // With vertex colours out of the lighting, the ambient and diffuse colours of this
        // material count. The engine's default would take diffuse from the vertices and ignore the
        // white below.
        material.ColorMaterial = irr::video::ECM_NONE;
        material.DiffuseColor = 0xFFFFFFFF;
        material.ZBuffer = irr::video::ECFN_LESSEQUAL;
        material.ZWriteEnable = true;
        // Layers that are still empty get the filters as well, so textures put on them later in
        // the build are filtered alike.
        for (irr::video::SMaterialLayer& layer : material.TextureLayer)
        {
            layer.TrilinearFilter = filters.TrilinearFilter;
            layer.AnisotropicFilter = filters.AnisotropicFilter;
        }
    }
}

void AddHullBillboard(ISceneNode& hull, irr::scene::ISceneManager& scene, irr::video::IVideoDriver* driver)
{
    // Touches the first material only and has to follow SetHullMaterials, which would overwrite
    // it. SetShaderLayers runs later still and may set the type once more.
    hull.getMaterial(0).MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    auto* billboard = new rendering::ExtendedBillboardSceneNode(
        &hull, &scene, -1, irr::core::vector3df(0.0f, 0.0f, 0.0f), irr::core::dimension2df(50.0f, 50.0f),
        irr::video::SColor(0xFF555555), irr::video::SColor(0xFF555555), 128);
    irr::video::SMaterial& material = billboard->getMaterial(0);
    // Additive blending lets the black parts of the particle texture vanish. The colour 0x55 is 85
    // of 255, so the glow adds a third of full brightness.
    material.MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
    material.Lighting = false;
    material.ZBuffer = irr::video::ECFN_LESSEQUAL;
    // The glow is tested against depth but leaves no depth of its own, so its transparent corners
    // do not hide what is drawn behind it.
    material.ZWriteEnable = false;
    material.setTexture(0, TextureOrNull(driver, "Textures/Particles/particle2.png"));
    // Gives up the reference from new. The hull, as parent, holds its own and releases the
    // billboard when it goes.
    billboard->drop();
}

// The post processor's layers and materials; answers the texture layer the caustics animate.
uint32_t SetShaderLayers(ISceneNode& hull, const ShipDeclaration& declaration, SpaceObject* sob,
                         irr::video::IVideoDriver* driver, const std::string& hullTexture,
                         irr::video::ITexture* specular, const rendering::PostProcessor& postProcessor)
{
    // Layer 1 takes the normal map and layer 2 the environment map. A tint skin fills layers 3 to
    // 5, which needs an engine built with at least six texture layers. Otherwise caustics take
    // layer 3 and push the specular map from 3 to 4.
    const irr::u32 count = hull.getMaterialCount();
    irr::video::ITexture* normal =
        TextureOrNull(driver, MapName(GetTextureMapHooks().normalMapTexture, hullTexture));
    for (irr::u32 i = 0; i < count; ++i)
        hull.getMaterial(i).setTexture(1, normal);
    for (std::size_t e = 0; e < declaration.environmentBufferIndices.size(); ++e)
    {
        // The index and texture lists are read in parallel, so there must be a texture for each
        // index. The first index beyond the material count ends the loop: with 3 materials and
        // indices 0, 5, 1 only material 0 gets a map.
        const uint32_t buffer = declaration.environmentBufferIndices[e];
        if (buffer >= count)
            break;
        hull.getMaterial(buffer).setTexture(
            2, TextureOrNull(driver, "Textures/Environment Maps/" + declaration.environmentBufferTextures[e]));
    }
    const bool caustics = declaration.causticseffect != -1;
    if (HasTintSkin(sob))
    {
        // A tint skin uses one material type whether or not a specular map or caustics exist, and
        // returns before the choice among the four plain types.
        const VisageSkin& skin = *sob->GetVisageSkin();
        irr::video::ITexture* tints[3];
        for (int32_t n = 1; n <= 3; ++n)
            tints[n - 1] = TextureOrNull(driver, "Textures/Ships/" + declaration.TintTextureFor(sob, n));
        for (irr::u32 i = 0; i < count; ++i)
        {
            irr::video::SMaterial& material = hull.getMaterial(i);
            for (int32_t n = 0; n < 3; ++n)
                material.setTexture(3 + n, tints[n]);
            material.TintColor1 = skin.TintColour(1);
            material.TintColor2 = skin.TintColour(2);
            material.TintColor3 = skin.TintColour(3);
            SetKnownMaterialType(material, postProcessor.Material(rendering::kShipTintedSpecular));
        }
        return caustics ? 3 : 1;
    }
    // The type must match the layers filled below, because the shader reads its maps by layer
    // number.
    int32_t type = rendering::kShip;
    if (specular != nullptr)
        type = caustics ? rendering::kShipCausticsSpecular : rendering::kShipSpecular;
    else if (caustics)
        type = rendering::kShipCaustics;
    for (irr::u32 i = 0; i < count; ++i)
    {
        irr::video::SMaterial& material = hull.getMaterial(i);
        if (specular != nullptr)
            material.setTexture(caustics ? 4 : 3, specular);
        SetKnownMaterialType(material, postProcessor.Material(type));
    }
    // Without caustics the answer goes unread, since the caller adds the animator only when
    // causticseffect is not -1.
    return caustics ? 3 : 1;
}

void RegisterHullGlow(ISceneNode& hull, const ShipDeclaration& declaration, SpaceObject* sob,
                      irr::video::IVideoDriver* driver, rendering::PostProcessor& postProcessor)
{
    const std::string glowMap = declaration.GlowMapFor(sob);
    if (glowMap.empty())
        return;
    irr::video::ITexture* glow = TextureOrNull(driver, "Textures/Ships/" + glowMap);
    const bool tint = HasTintSkin(sob);
    // The two glow modes exclude each other. The mode not wanted is removed before the other is
    // added, so the hull is not drawn into the bright pass twice.
    postProcessor.RemoveBrightPassNode(&hull, tint ? rendering::kBrightGlowTexture : kTintGlowMode);
    postProcessor.AddBrightPassNode(&hull, tint ? kTintGlowMode : rendering::kBrightGlowTexture, glow,
                                    irr::video::SColor(0xFFFFFFFF));
}

void AttachNameTag(const ShipVisage& visage, SpaceObject& sob, ISceneNode* parent)
{
    const ShipNameTagHooks& hooks = GetShipNameTagHooks();
    ShipNameTag tag;
    if (parent == nullptr || hooks.showShipNameTag == nullptr || !ShipNameTagFor(visage, sob, tag))
        return;
    hooks.showShipNameTag(parent, tag);
}

} // namespace

// Returns null without a declaration, scene manager or mesh. ChooseHull runs before the mesh is
// loaded, so the visage's parameter record has changed even when the load fails. The steps after
// it build on each other: base materials first, then the billboard, then the shader layers that
// override them.
irr::scene::ISceneNode* BuildShipHullNode(ShipVisage& visage, SpaceObject* sob)
{
    const ShipDeclaration* declaration = FindShip(visage.index);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (declaration == nullptr || scene == nullptr)
        return nullptr;
    irr::video::IVideoDriver* driver = scene->getVideoDriver();
    rendering::PostProcessor* postProcessor = rendering::GetPostProcessor();
    const HullChoice choice = ChooseHull(visage, *declaration, sob);
    ISceneNode* hull = CreateHullMeshNode(*scene, *declaration, choice);
    if (hull == nullptr)
        return nullptr;
    hull->setName("ship_mesh");
    const std::string hullTexture = "Textures/Ships/" + declaration->TextureFor(sob);
    // A declared specular map wins; otherwise the hook derives a name from the hull texture. What
    // counts afterwards is whether the texture was loaded, not whether a name was found.
    const std::string specularPath = !declaration->hull.speculartexture.empty()
                                         ? "Textures/Ships/" + declaration->hull.speculartexture
                                         : MapName(GetTextureMapHooks().specularMapTexture, hullTexture);
    irr::video::ITexture* specular = TextureOrNull(driver, specularPath);
    SetHullMaterials(*hull, *declaration, specular != nullptr);
    if (visage.index == kBillboardHullIndex)
        AddHullBillboard(*hull, *scene, driver);

    // These are the layers for the path without shaders: the specular map sits on 1 and moves
    // caustics to 2, or caustics take 1 themselves. SetShaderLayers replaces the number with that
    // of its own layout.
    uint32_t causticsLayer = specular != nullptr ? 2 : 1;
    if (rendering::FrameGraphicsLevel() >= 1 && postProcessor != nullptr)
    {
        causticsLayer = SetShaderLayers(*hull, *declaration, sob, driver, hullTexture, specular, *postProcessor);
    }
    else if (specular != nullptr)
    {
        for (irr::u32 i = 0; i < hull->getMaterialCount(); ++i)
            hull->getMaterial(i).setTexture(1, specular);
    }
    // Glow depends on the post processor alone, so it is registered at graphics level 0 too.
    if (postProcessor != nullptr)
        RegisterHullGlow(*hull, *declaration, sob, driver, *postProcessor);
    if (declaration->causticseffect != -1)
        if (const auto add = GetVisageEffectHooks().addCausticsAnimator)
            add(hull, causticsLayer, declaration->causticseffect);
    SpaceObject* live = LiveObject(sob);
    // Replaces the working name "ship_mesh". Builds with no live object behind them share the name
    // "fakesob".
    hull->setName(("ShipNode::" + (live != nullptr ? live->GetName() : std::string("fakesob"))).c_str());
    return hull;
}

// Decides whether a ship has a tag and fills it in. The refusals come before the first write, so
// tag is untouched when the result is false.
bool ShipNameTagFor(const ShipVisage& visage, SpaceObject& sob, ShipNameTag& tag)
{
    if (visage.noNameTag != 0 || LagKillerReduction(kHideNameTags) > 0.0f)
        return false;
    const auto* ship = dynamic_cast<const Spaceship*>(&sob);
    if (ship == nullptr)
        return false;
    const bool player = (ship->m_shipFlags & kStatusPlayer) != 0;
    if (LagKillerReduction(kNoPlayerData) > 0.0f)
    {
        const std::string& name = ship->m_name;
        if (player || name.starts_with("CB") || name.starts_with("TB") || name.starts_with("WB"))
            return false;
    }
    // The first match wins: a guide flag on a spaceship beats the relation colours, and relation 1
    // turns red only for players. Other ships fall through to grey.
    if (ship->SobType() == SOB_SPACESHIP && (ship->m_shipFlags & kStatusGuide) != 0)
        tag.colour = 0xFF00C0C0;
    else if (ship->m_relation == 2)
        tag.colour = 0xFFFF7E00;
    else if (ship->m_relation == 3)
        tag.colour = 0xFF00BFFF;
    else if (ship->m_relation == 1 && player)
        tag.colour = 0xFFFF0000;
    else
        tag.colour = 0xFFE0E0E0;
    if (player && ship->m_starValue > 0)
    {
        tag.icon = "UI/Images/Misc/empstar.png";
        // The icon grows with the square root of the value and the fraction is cut off: 1 gives
        // 7.2 and so 7 pixels, 4 gives 10.4 and so 10, 9 gives 13.6 and so 13.
        const int32_t size = static_cast<int32_t>((std::sqrt(static_cast<double>(ship->m_starValue)) - 1.0) * 3.2 + 7.2);
        tag.iconWidth = size;
        tag.iconHeight = size;
    }
    // Comes after the star so that ranger marks replace its icon and size. Marks are capped at 10:
    // 15 marks show RangerMark10.png at 32 by 16, a single mark shows its icon at 16 by 16.
    if (ship->m_rangerMarks > 0)
    {
        const int32_t level = std::clamp(ship->m_rangerMarks, 1, 10);
        tag.icon = "UI/Images/Misc/RangerMark" + std::to_string(level) + ".png";
        tag.iconWidth = level > 1 ? 32 : 16;
        tag.iconHeight = 16;
    }
    const ShipNameTagHooks& hooks = GetShipNameTagHooks();
    tag.bare = hooks.nameTagActionHeld != nullptr && hooks.nameTagActionHeld();
    // Half the diagonal of the two sizes plus a margin of 16. Sizes 60 and 80 have a diagonal of
    // 100, which gives 50 + 16 = 66.
    const double height = std::hypot(static_cast<double>(ship->m_size), static_cast<double>(ship->m_size2)) * 0.5 + 16.0;
    tag.yOffset = static_cast<int32_t>(height);
    tag.text = !ship->m_alias.empty() ? ship->m_alias : ship->GetName();
    tag.objectId = ship->m_id;
    return true;
}

// Returns kNoVisageGraph if the level is too low or the declaration or hull is missing; past those
// checks the graph is created and its handle returned. The inner blocks exist to end each
// profiling mark at the right step.
uint32_t BuildShipVisage(ShipVisage& visage, SpaceObject* sob, Visage* parentVisage, int32_t minimumLevel)
{
    if (GraphicsLevelBelow(minimumLevel))
        return kNoVisageGraph;
    SpaceObject* live = nullptr;
    const ShipDeclaration* declaration = nullptr;
    {
        StepMark mark("1.");
        live = LiveObject(sob);
        declaration = FindShip(visage.index);
    }
    if (declaration == nullptr)
        return kNoVisageGraph;
    ISceneNode* hull = nullptr;
    {
        StepMark mark("2.");
        hull = BuildShipHullNode(visage, sob);
    }
    if (hull == nullptr)
        return kNoVisageGraph;
    // A live object's hull starts hidden, before it enters the graph. A build without a live
    // object stays visible from the start.
    if (live != nullptr)
        hull->setVisible(false);
    uint32_t handle = kNoVisageGraph;
    {
        StepMark mark("3.");
        handle = CreateObjectSceneGraph(GraphSceneManager(), nullptr, kGraphTypeObject, kVisageGraphFlags);
        SetGraphRole5Node(handle, hull);
        if (hull->getType() == irr::scene::ESNT_ANIMATED_MESH)
            if (ObjectEffectState* record = GetObjectEffectState(handle))
            {
                // Sets the animated bit and clears the looping bit while keeping the others. The
                // looping bit is then set again only for constantanim 1.
                record->flags = static_cast<uint8_t>((record->flags | kEffectHullAnimated) & ~kEffectHullLooping);
                if (declaration->constantanim == 1)
                    record->flags |= kEffectHullLooping;
                // Kept here because the node itself may stand at speed 0: a hull declared at 30
                // that does not loop has 0 on the node and 30 in this record.
                record->animationSpeed = declaration->animationspeed;
            }
    }
    if (live != nullptr)
    {
        StepMark step("4.");
        // This mark and the one above last to the end of the block, so their times include the
        // root lookup and the name tag. Destructors run in reverse order, which keeps the stops
        // properly nested.
        StepMark thrusters("4.1");
        {
            StepMark walk("4.1.1");
            StepMark nested("4.1.2");
            if (const auto add = GetVisageEffectHooks().addThrusterEffectNested)
                add(*live, *declaration, handle);
        }
        ISceneNode* root = nullptr;
        {
            StepMark mark("4.2");
            root = GetGraphRootNode(handle);
        }
        StepMark mark("4.3");
        AttachNameTag(visage, *live, root);
    }
    {
        StepMark mark("5.");
        if (parentVisage == nullptr)
            if (IrrSceneNodeParams* params = visage.nodeParams.Get())
            {
                // Without a parent visage the record is turned about x and z, leaving y alone.
                // This has to happen before SetupNode, since a later change would miss the
                // attachment.
                params->rotation.x = 90.0;
                params->rotation.z = 90.0;
            }
    }
    StepMark mark("6.");
    // Runs last because it needs the filled graph and the final record. It is given live, not sob,
    // so an object that is not live is passed as null.
    visage.SetupNode(handle, live, parentVisage, kShipSetupOptions);
    return handle;
}

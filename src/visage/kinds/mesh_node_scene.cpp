// The scene side of the mesh node visage and of the player-base parts built on it: one mesh with its
// materials by mode, the plate passes, the glow and the extra texture; the base's expander ring, trade bay,
// elevator, pulsing glow and the container placed on its partner. Engine builds only.
#include "visage/kinds/composite_visages.h"
#include "visage/kinds/node_kinds.h"

#include "core/process_values.h"
#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_base.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "services/ambient_colour.h"
#include "visage/visage_builders.h"
#include "visage/visage_scene_hooks.h"
#include "visage/visage_skin.h"

#include <IAnimatedMeshSceneNode.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <irrMath.h>

#include <algorithm>
#include <string>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

constexpr const char* kSmallPlate = "Effects/64plate.obj";
// Neither plate name contains the other, so a test meant for both plates has to search for both.
constexpr const char* kPlate = "Effects/plate.obj";
constexpr double kFarPlateDepth = -1000.0;
constexpr int16_t kPlateSize = 500;
constexpr int32_t kUnsortedPass = 4096;
constexpr int32_t kSkyBoxPass = 4;
// Source alpha over one minus source alpha, and source alpha added; modulate 1x, alpha from the vertex
// colour and the texture.
constexpr irr::u32 kAlphaBlend = 0x3167;
// Differs from kAlphaBlend only in its last hex digit, the destination factor: 7 keeps one minus
// source alpha of what lies behind, 1 keeps all of it.
constexpr irr::u32 kAdditiveBlend = 0x3161;
constexpr uint32_t kOwnColoursMarker = 0xFFFFFFFE;
constexpr int32_t kBaseExtensions = 21;
constexpr const char* kSingleExpander = "UserBases/expander1.obj";
constexpr int64_t kGlowPeriodMs = 8000;
// Exactly half of kGlowPeriodMs, and also the start offset of the second fade in
// UserbaseGlowVisage::Animate. The factor 0.00025 in ApplyGlowPulse is one over this value, so the
// three have to change together.
constexpr int64_t kGlowHalfMs = 4000;
// The frames of a graph's column A that the base parts place.
constexpr int kRootFrame = 0;
constexpr int kOrientationFrame = 1;

// Gives -1 when there is no material registry.
int32_t CustomType(int32_t id)
{
    const materials::CustomMaterials* registry = materials::GetCustomMaterials();
    return registry != nullptr ? registry->GetMaterialType(id) : -1;
}

irr::video::ITexture* Texture(irr::video::IVideoDriver* driver, const std::string& path)
{
    return driver != nullptr ? driver->getTexture(path.c_str()) : nullptr;
}

std::string MapName(std::string (*make)(const std::string&), const std::string& path)
{
    return make != nullptr ? make(path) : std::string();
}

// Modes 0 and 2 give a lit surface that writes depth. Mode 1 gives an alpha-blended surface and
// every other value an additive one, both without depth writes. CreateSceneNode may replace the
// shininess and the material type afterwards.
void SetModeMaterial(irr::video::SMaterial& material, int32_t mode, irr::video::ITexture* texture)
{
    // Keeps vertex colours out of the lighting; otherwise they could stand in for the material
    // colours set below.
    material.ColorMaterial = irr::video::ECM_NONE;
    material.ZBuffer = irr::video::ECFN_LESSEQUAL;
    material.setTexture(0, texture);
    if (mode == 0 || mode == 2)
    {
        SetKnownMaterialType(material, CustomType(materials::ECMT_TRANSPARENT_SOLID));
        material.MaterialTypeParam = irr::core::FR(kAlphaBlend);
        material.DiffuseColor = 0xFFFFFFFF;
        material.AmbientColor = GetScaledAmbientColor(1);
        material.SpecularColor = 0x44444444;
        material.EmissiveColor = 0xFF171717;
        material.Shininess = mode == 0 ? 32.0f : 1.0f;
        material.NormalizeNormals = true;
        material.ZWriteEnable = true;
        return;
    }
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam = irr::core::FR(mode == 1 ? kAlphaBlend : kAdditiveBlend);
    // Black diffuse with white emissive shows the texture at full brightness whatever the lights
    // do, and the full diffuse alpha leaves the transparency to the texture.
    material.DiffuseColor = 0xFF000000;
    material.AmbientColor = 0;
    material.SpecularColor = 0;
    material.EmissiveColor = 0x00FFFFFF;
    // A blended surface that wrote depth would hide things behind it that are drawn later.
    material.ZWriteEnable = false;
    material.Lighting = true;
    material.BackfaceCulling = false;
}

const UserBase* AsUserBase(const SpaceObject* sob)
{
    return dynamic_cast<const UserBase*>(sob);
}

bool BaseExtensionsReduced()
{
    return LagKillerReduction(kBaseExtensions) > kBaseExtensionReductionLimit;
}

} // namespace

// Gives kNoVisageGraph when the graphics level is too low, there is no scene, the mesh does not
// load or no node is made; a missing texture does not stop the build. The materials are set in
// layers, with the look by mode first, then the specular type, then the post-processor's ship
// type, so a later step overrides the type chosen before it.
uint32_t MeshNodeVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    SpaceObject* live = LiveObject(sob);
    const VisageSkin* skin = sob != nullptr ? sob->GetVisageSkin() : nullptr;
    irr::scene::ISceneManager* scene = GraphSceneManager();
    const int32_t level = rendering::FrameGraphicsLevel();
    if (level < minimumLevel || scene == nullptr)
        return kNoVisageGraph;
    std::string model = modelFile;
    bool plate = false;
    if (live != nullptr)
    {
        // The swap comes before the size test below, which accepts both names, so a far plate that
        // is also large still gets its plate pass.
        if (live->m_z < kFarPlateDepth && model.find(kSmallPlate) != std::string::npos)
            model = kPlate;
        if ((live->m_size > kPlateSize || live->m_size2 > kPlateSize) &&
            (model.find(kSmallPlate) != std::string::npos || model.find(kPlate) != std::string::npos))
            plate = true;
    }
    std::string path = ModelFolder() + model;
    // The skin sees the whole path, folder included, and has the last word over the plate swap.
    // Texture names go to it without their folder.
    if (skin != nullptr)
        skin->RewriteModel(path);
    irr::scene::IAnimatedMesh* mesh = scene->getMesh(path.c_str());
    if (mesh == nullptr)
        return kNoVisageGraph;
    ISceneNode* node = nullptr;
    // A mesh with one frame never changes, so its buffers can stay in static video memory; an
    // animated one has its vertices rewritten and needs the dynamic hint.
    if (mesh->getFrameCount() == 1)
    {
        node = scene->addMeshSceneNode(mesh, nullptr, -1);
        mesh->setHardwareMappingHint(irr::scene::EHM_STATIC, irr::scene::EBT_VERTEX_AND_INDEX);
    }
    else
    {
        irr::scene::IAnimatedMeshSceneNode* animated = scene->addAnimatedMeshSceneNode(mesh, nullptr, -1);
        mesh->setHardwareMappingHint(irr::scene::EHM_DYNAMIC, irr::scene::EBT_VERTEX_AND_INDEX);
        if (animated != nullptr)
        {
            animated->setReadOnlyMaterials(true);
            animated->setAnimationSpeed(0.1f);
        }
        node = animated;
    }
    if (node == nullptr)
        return kNoVisageGraph;
    // The flag is set only for a live object, so reading its depth needs no null test here. A
    // plate with positive z goes to the unsorted pass, one at zero or below to the sky box pass.
    if (plate)
        node->setRenderPass(live->m_z > 0.0 ? kUnsortedPass : kSkyBoxPass);
    node->setScale(vector3df(1.0f, 1.0f, 1.0f));

    irr::video::IVideoDriver* driver = scene->getVideoDriver();
    std::string textureName = textureFile;
    if (skin != nullptr)
        skin->RewriteTexture(textureName);
    irr::video::ITexture* texture = Texture(driver, TextureFolder() + textureName);
    rendering::PostProcessor* postProcessor = rendering::GetPostProcessor();
    // Stays -1 without a post-processor. The test for -1 further down therefore also guards the
    // use of the postProcessor pointer in that block.
    const int32_t shipType = postProcessor != nullptr ? postProcessor->Material(rendering::kShip) : -1;
    const std::string specularName = MapName(GetTextureMapHooks().specularMapTexture, textureName);
    irr::video::ITexture* specular = specularName.empty() ? nullptr : Texture(driver, specularName);
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i)
    {
        irr::video::SMaterial& material = node->getMaterial(i);
        SetModeMaterial(material, materialMode, texture);
        if (specular != nullptr)
        {
            material.Shininess = 1.5f;
            SetKnownMaterialType(material, CustomType(materials::ECMT_TRANSPARENT_SPECULAR_SOLID));
        }
    }
    // Modes 1 and 3 are left out because the ship type would replace their blending type.
    if (materialMode != 1 && materialMode != 3 && level >= 1 && shipType != -1)
    {
        const int32_t type = specular != nullptr ? postProcessor->Material(rendering::kShipSpecular) : shipType;
        irr::video::ITexture* first = node->getMaterialCount() > 0 ? node->getMaterial(0).getTexture(0) : nullptr;
        // The normal map is looked up once, from the path of the first material's texture, and
        // shared by all materials. That is enough because SetModeMaterial gave them all the same
        // texture.
        irr::video::ITexture* normal =
            first != nullptr
                ? Texture(driver, MapName(GetTextureMapHooks().normalMapTexture, first->getName().getPath().c_str()))
                : nullptr;
        for (irr::u32 i = 0; i < node->getMaterialCount(); ++i)
        {
            irr::video::SMaterial& material = node->getMaterial(i);
            if (specular != nullptr)
                material.setTexture(3, specular);
            SetKnownMaterialType(material, type);
            // Texture slots are 0 for the colour texture, 1 for the normal map, 2 for the extra
            // texture and 3 for the specular map. A normal map that was not found clears slot 1.
            if (first != nullptr)
                material.setTexture(1, normal);
        }
    }
    std::string glowName = glowTextureFile;
    if (skin != nullptr)
        skin->RewriteGlowTexture(glowName);
    if (postProcessor != nullptr && !glowName.empty())
        if (irr::video::ITexture* glow = Texture(driver, TextureFolder() + glowName))
            postProcessor->AddBrightPassNode(node, rendering::kBrightGlowTexture, glow,
                                             irr::video::SColor(glowMode == 0 ? 0xFFFFFFFF : kOwnColoursMarker));
    // Has to follow the loop above, since it tests the type set there. The extra texture goes on
    // the first material only, and only for a caller that asked for a minimum level other than 0.
    if (minimumLevel != 0 && !extraTextureFile.empty() && node->getMaterialCount() > 0 &&
        node->getMaterial(0).MaterialType == shipType)
        if (irr::video::ITexture* extra = Texture(driver, TextureFolder() + extraTextureFile))
            node->getMaterial(0).setTexture(2, extra);

    // All failure returns lie above this point, so a failed build leaves no empty graph behind.
    const uint32_t handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeObject, kVisageGraphFlags);
    SetGraphRole5Node(handle, node);
    if (FindGraphRecord(handle) != nullptr)
        SetGraphFlags(handle, kGraphFitLargestExtent, true);
    SetupNode(handle, live, parentVisage,
              kSetupFitModel | kSetupAddRecordTransform | ((options & kFitPerAxis) != 0 ? kSetupFitPerAxis : 0));
    return handle;
}

// Builds the ring by running the mesh node build once per piece with modelFile switched to that
// piece, then gathers the pieces under one composite graph. Pieces that fail are skipped, so at a
// graphics level below the minimum the result is a valid graph with no pieces.
uint32_t UserbaseExtensionVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                                                  int32_t minimumLevel)
{
    const UserBase* base = AsUserBase(sob);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (base == nullptr || BaseExtensionsReduced() || scene == nullptr)
        return kNoVisageGraph;
    const uint32_t handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeComposite, kVisageGraphFlags);
    ISceneNode* container = GetGraphRole9Node(handle);
    const std::string ownModel = modelFile;
    const bool pieces = ownModel.find(kSingleExpander) != std::string::npos;
    const int32_t count = static_cast<int8_t>(base->m_expanderCount);
    for (int32_t i = 0; i < count; ++i)
    {
        if (pieces)
        {
            // The index jumps to the last segment a piece covers and the loop adds the final step.
            // With 17 expanders, a ten-piece ends at 9, a four-piece at 13, and singles take 14,
            // 15 and 16.
            const int32_t rest = count - i;
            if (rest >= 10)
            {
                i += 9;
                modelFile = "UserBases/expander1x10.obj";
            }
            else if (rest >= 4)
            {
                i += 3;
                modelFile = "UserBases/expander1x4.obj";
            }
            else
            {
                modelFile = ownModel;
            }
        }
        const uint32_t segment = MeshNodeVisage::CreateSceneNode(sob, parentVisage, parentHandle, minimumLevel);
        if (segment == kNoVisageGraph)
            continue;
        // The angle uses the advanced index, so a long piece is turned to the place of its last
        // segment: the ten-piece above gets 9 times angleStep, not 0.
        if (ISceneNode* orientation = GetGraphNodeByRoleColumnA(segment, kOrientationFrame))
            orientation->setRotation(vector3df(0.0f, static_cast<float>(angleStep * i), 0.0f));
        // Only a root that is free or hangs directly under the scene root is moved; one that
        // already has another parent stays there.
        ISceneNode* root = GetGraphRootNode(segment);
        if (root != nullptr && container != nullptr &&
            (root->getParent() == nullptr || root->getParent() == scene->getRootSceneNode()))
            root->setParent(container);
    }
    // modelFile is a saved field, and the next build reads it to decide whether pieces are
    // allowed, so the piece name must not remain in it.
    modelFile = ownModel;
    SetupNode(handle, sob, parentVisage, kSetupFitModel | kSetupEffectsFlag);
    return handle;
}

uint32_t UserbaseTradeBayVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                                                 int32_t minimumLevel)
{
    const UserBase* base = AsUserBase(sob);
    // An object that is not a base passes this test and gets the mesh; the expander ring and the
    // elevator refuse such an object.
    if (BaseExtensionsReduced() || (base != nullptr && base->m_hasTradeBay == 0))
        return kNoVisageGraph;
    return MeshNodeVisage::CreateSceneNode(sob, parentVisage, parentHandle, minimumLevel);
}

uint32_t UserbaseElevatorVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                                                 int32_t minimumLevel)
{
    const UserBase* base = AsUserBase(sob);
    if (base == nullptr || !base->HasAttachment())
        return kNoVisageGraph;
    return MeshNodeVisage::CreateSceneNode(sob, parentVisage, parentHandle, minimumLevel);
}

uint32_t UserbaseGlowVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                                             int32_t minimumLevel)
{
    // Must be set before the mesh build, which reads it to choose the bright-pass colour. The
    // value stays in the visage, so Serialize writes it from then on.
    glowMode = 1;
    const uint32_t handle = MeshNodeVisage::CreateSceneNode(sob, parentVisage, parentHandle, minimumLevel);
    if (ISceneNode* node = GetGraphMainNode(handle))
        for (irr::u32 i = 0; i < node->getMaterialCount(); ++i)
        {
            irr::video::SMaterial& material = node->getMaterial(i);
            // ApplyGlowPulse skips unlit materials, so lighting has to be on for the pulse to
            // show. The parts start black and take their colour from the first Animate that falls
            // within a fade.
            material.Lighting = true;
            material.DiffuseColor = 0xFF000000;
            material.EmissiveColor = 0xFF000000;
            material.SpecularColor = 0x00000000;
            material.AmbientColor = 0xFF000000;
        }
    return handle;
}

// Negative indexes are read as 0. Indexes above 20 give the same green as rows 17 to 19, while row
// 20 itself is red.
uint32_t UserbaseGlowVisage::GlowColour(int32_t index)
{
    static constexpr uint32_t kColours[21] = {
        0xFF9AB59D, 0xFF6C4B70, 0xFFB6CA32, 0xFF5FE0A8, 0xFFF5B3C7, 0xFF6A1FAA, 0xFFBE34FE,
        0xFFBE34FE, 0xFFBE34FE, 0xFF6A88CC, 0xFF6A1F00, 0xFF6A1F00, 0xFFCB6B84, 0xFFCB6B84,
        0xFFFFBC2C, 0xFFFFBC2C, 0xFF927BAC, 0xFF7CC249, 0xFF7CC249, 0xFF7CC249, 0xFFFF0000};
    if (index < 0)
        index = 0;
    return index > 20 ? 0xFF7CC249 : kColours[index];
}

// Scales each channel, cuts it at 255 and takes the overflow away from the channels that are not
// dominant, so a strong colour gets purer instead of drifting to white. At a graphics level above
// 0, 0xFFF5B3C7 scales to 318, 232 and 258; the overflow of 63 plus 3 leaves red 255, green 166
// and blue 189.
uint32_t UserbaseGlowVisage::ShadeGlowColour(uint32_t colour, bool bright)
{
    int32_t red = static_cast<int32_t>((colour >> 16) & 0xFF);
    int32_t green = static_cast<int32_t>((colour >> 8) & 0xFF);
    int32_t blue = static_cast<int32_t>(colour & 0xFF);
    enum class Dominant
    {
        kNone,
        kRed,
        kGreen,
        kBlue
    };
    // Dominance is decided on the unscaled channels and needs a strict lead over both others. On a
    // tie it stays kNone, and any overflow is simply dropped.
    Dominant dominant = Dominant::kNone;
    if (red > green && red > blue)
        dominant = Dominant::kRed;
    else if (blue > green && blue > red)
        dominant = Dominant::kBlue;
    else if (green > red && green > blue)
        dominant = Dominant::kGreen;
    // Multiplied by -0.2 below, these factors mean 30 percent brighter, 60 percent brighter at
    // graphics level 0, or 20 percent darker.
    const double factor = bright ? (rendering::FrameGraphicsLevel() > 0 ? 1.5 : 3.0) : -1.0;
    int32_t spill = 0;
    for (int32_t* channel : {&green, &blue, &red})
    {
        if (*channel <= 0)
            continue;
        int32_t v = *channel - static_cast<int32_t>(*channel * factor * -0.2);
        if (v > 255)
        {
            spill += v - 255;
            v = 255;
        }
        else if (v < 0)
        {
            spill += v;
            v = 0;
        }
        *channel = v;
    }
    const auto take = [spill](int32_t& channel) { channel = std::clamp(channel - spill, 0, 255); };
    switch (dominant)
    {
    case Dominant::kRed:
        take(green);
        take(blue);
        break;
    case Dominant::kBlue:
        take(green);
        take(red);
        break;
    case Dominant::kGreen:
        take(red);
        take(blue);
        break;
    case Dominant::kNone:
        break;
    }
    return (colour & 0xFF000000) | (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) |
           static_cast<uint32_t>(blue);
}

void UserbaseGlowVisage::ApplyGlowPulse(int64_t startOffset, uint32_t from, uint32_t to, SpaceObject* sob,
                                        ISceneNode* node)
{
    int64_t t = GameClock - (sob != nullptr ? sob->m_spawnTime : 0);
    // With an age of 10000 ms the remainder is 2000, so the fade at offset 0 is half done, while
    // the one at offset 4000 gets -2000 and returns. An object whose spawn time is ahead of the
    // clock gives a negative value and keeps its colours.
    t = t % kGlowPeriodMs - startOffset;
    if (t < 0 || t >= kGlowHalfMs)
        return;
    const double x = static_cast<double>(t) * 0.00025;
    uint32_t blend = 0;
    // Blends the four bytes separately, alpha included, so that no channel carries into its
    // neighbour.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const double a = static_cast<double>((from >> shift) & 0xFF);
        const double b = static_cast<double>((to >> shift) & 0xFF);
        blend |= static_cast<uint32_t>(a * (1.0 - x) + b * x) << shift;
    }
    if (node == nullptr)
        return;
    const rendering::PostProcessor* postProcessor = rendering::GetPostProcessor();
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i)
    {
        irr::video::SMaterial& material = node->getMaterial(i);
        if (!material.Lighting)
            continue;
        // The ship material takes the whole blend as diffuse. Other types show the colour as
        // emissive, independent of the lights, and keep only the alpha in diffuse.
        if (postProcessor != nullptr && material.MaterialType == postProcessor->Material(rendering::kShip))
        {
            material.DiffuseColor = blend;
        }
        else
        {
            material.DiffuseColor = blend & 0xFF000000;
            material.EmissiveColor = blend & 0x00FFFFFF;
        }
    }
}

void UserbaseGlowVisage::Animate(uint32_t handle, SpaceObject* sob)
{
    Visage::Animate(handle, sob);
    const UserBase* base = AsUserBase(sob);
    const uint32_t colour = GlowColour(base != nullptr ? base->GlowColourIndex() : 0);
    const uint32_t bright = ShadeGlowColour(colour, true);
    const uint32_t dark = ShadeGlowColour(colour, false);
    ISceneNode* node = GetGraphMainNode(handle);
    // The two fades cover separate halves of the period, so at most one of these calls changes the
    // materials. Each ends on the shade the other starts from, which keeps the cycle free of
    // jumps.
    ApplyGlowPulse(0, bright, dark, sob, node);
    ApplyGlowPulse(kGlowHalfMs, dark, bright, sob, node);
}

uint32_t UserbaseContainer::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                                            int32_t minimumLevel)
{
    const uint32_t handle = CompVisage::CreateSceneNode(sob, parentVisage, parentHandle, minimumLevel);
    // Only a container built without a parent visage is tipped by 90 degrees about X; the other
    // two angles are kept.
    if (parentVisage == nullptr && handle != kNoVisageGraph)
        if (ISceneNode* root = GetGraphRootNode(handle))
        {
            vector3df rotation = root->getRotation();
            rotation.X = 90.0f;
            root->setRotation(rotation);
        }
    return handle;
}

void UserbaseContainer::Animate(uint32_t handle, SpaceObject* sob)
{
    Visage::Animate(handle, sob);
    const UserBase* base = AsUserBase(sob);
    if (base == nullptr)
        return;
    ISceneNode* root = GetGraphNodeByRoleColumnA(handle, kRootFrame);
    ISceneNode* orientation = GetGraphNodeByRoleColumnA(handle, kOrientationFrame);
    if (!base->HasAttachment())
    {
        // Clears the turn left from an earlier attachment.
        if (orientation != nullptr)
            orientation->setRotation(vector3df(0.0f, 0.0f, 0.0f));
        return;
    }
    const auto find = GetSobServices().findSob;
    const SpaceObject* partner = find != nullptr ? find(base->m_attachmentPartnerId) : nullptr;
    // Without a partner the raise is left out, but the container still turns with the base below.
    if (root != nullptr && partner != nullptr)
    {
        vector3df position = root->getPosition();
        // For example, a base of size 200 at z 10 with a partner of size 80 gives 100 + 20 + 7 -
        // 10 = 117, added to the z the root has after Visage::Animate.
        const double raise = base->m_size / 2 + partner->m_size / 4 + 7 - base->m_z;
        position.Z += static_cast<float>(raise);
        root->setPosition(position);
    }
    // Turns the heading from radians to degrees with the sign reversed: a quarter turn of about
    // 1.5708 becomes -90.
    if (orientation != nullptr)
        orientation->setRotation(vector3df(0.0f, static_cast<float>(base->m_heading * -57.29577791868205), 0.0f));
}

// The scene side of the plasma visage: by its kind a camera-facing glow (whose billboards of one colour share
// one mesh buffer), a glowing mesh or a lit translucent sphere; a light that lives 200 ms; and its particles,
// the plasma kind set up from the visage's emitter values or up to three advanced systems by definition
// name, through the effect hooks. The lag killer thins plasma visuals and their particles. Engine builds only.
#include "visage/kinds/indexed_kinds.h"

#include "core/colour_hsl.h"
#include "core/fast_random.h"
#include "game/lag_killer.h"
#include "model/math/random_int_range.h"
#include "model/objects/space_object.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/node_animators.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "visage/visage_builders.h"
#include "visage/visage_scene_hooks.h"

#include <ILightSceneNode.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <irrMath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

// Lag-killer types.
constexpr int32_t kPlasmaGpuReduction = 1;
// A second pair of lag-killer types: CreateSceneNode reads this one to leave out whole visages and
// kCpuRemove to leave out particle effects, each with its own counter.
constexpr int32_t kGpuRemove = 2;
constexpr int32_t kCpuRemove = 6;
// A reduction at or below this counts as none, both for the choice of pass and for the thinning of
// visages.
constexpr float kReductionLimit = 0.01f;
constexpr int32_t kPlasmaPass = 40;
constexpr int32_t kReducedPass = 2048;
constexpr int32_t kThinningCycle = 10;
// Source alpha added, and source alpha over one minus source alpha; modulate 1x, alpha from the vertex
// colour and the texture.
constexpr irr::u32 kPlasmaAdditiveBlend = 0x3161;
constexpr irr::u32 kPlasmaAlphaBlend = 0x3167;
constexpr float kLightRadius = 100.0f;
constexpr irr::u32 kLightLifeMs = 200;
// Bounds of the wire reals that size particle work.
constexpr double kMaxEmissionRate = 50.0;
constexpr double kMaxParticleLife = 10.0;
constexpr const char* kFallbackDefinition = "Pulse Gun";

// Both counters start at -1 because Thinned increments before it compares, so the first call sees
// 0. They are kept apart so that a visage left out does not shift the rhythm in which particles
// are left out.
int32_t thinningCounter = -1;
int32_t particleCounter = -1;

// One more of every ten: true while the counter is below the share the reduction takes away.
bool Thinned(int32_t& counter, float share)
{
    // The counter runs from 0 to 9 and round again, and the share is cut to a whole number. A
    // share of 3.7 becomes 3, so counts 0, 1 and 2 are thinned and 3 to 9 pass. A share below 1
    // thins nothing.
    if (++counter >= kThinningCycle)
        counter = 0;
    return counter < static_cast<int32_t>(share);
}

// NaN counts as 0; the value is kept within its bounds.
double Bounded(double value, double high)
{
    // NaN needs its own test because std::clamp compares, every comparison with NaN is false, and
    // the NaN would come out unchanged. An infinite value ends at the nearer bound.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, high);
}

// The process keeps its plasma textures (one reference each) by driver and path; the map is never
// destroyed, so that the references stay held to the end. A path found is looked up without a copy.
irr::video::ITexture* LoadPlasmaTexture(irr::video::IVideoDriver& driver, const char* path)
{
    using Paths = std::map<std::string, irr::video::ITexture*, std::less<>>;
    static auto* cache = new std::map<const irr::video::IVideoDriver*, Paths>;
    // Textures belong to the driver that made them, so each driver has its own path table and one
    // driver is never handed a texture of another.
    Paths& paths = (*cache)[&driver];
    const std::string_view key(path);
    if (const auto found = paths.find(key); found != paths.end())
        return found->second;
    irr::video::ITexture* texture = driver.getTexture(path);
    // A texture that did not load is not kept: a later build may find it.
    if (texture != nullptr)
    {
        // getTexture gives the caller no reference of its own. Without this grab the driver could
        // free the texture while the map still points to it.
        texture->grab();
        paths.emplace(key, texture);
    }
    return texture;
}

// The billboards' shared buffers by colour: the first glow of each colour lends its buffer to the later
// ones. Kept (one reference each) to the end of the process.
std::map<uint32_t, irr::scene::SMeshBuffer*>& GlowBuffers()
{
    static auto* buffers = new std::map<uint32_t, irr::scene::SMeshBuffer*>;
    return *buffers;
}

// Leaves the kind at its default and fills only the first value. Colour and the sprite parameter
// set their kind themselves.
ParticleParameter Real(uint8_t id, float value)
{
    ParticleParameter parameter;
    parameter.id = id;
    parameter.values[0] = value;
    return parameter;
}

// Unpacks the packed colour into fractions from 0 to 1, stored red, green, blue, alpha and not in
// the packed order. 0xFF800000 becomes about 0.502, 0, 0 and 1.
ParticleParameter Colour(uint8_t id, uint32_t argb)
{
    ParticleParameter parameter;
    parameter.id = id;
    parameter.kind = ParticleParameter::Kind::kColour;
    const irr::video::SColorf colour{irr::video::SColor(argb)};
    parameter.values[0] = colour.r;
    parameter.values[1] = colour.g;
    parameter.values[2] = colour.b;
    parameter.values[3] = colour.a;
    return parameter;
}

// The main node's row of the kind table.
struct PlasmaRow
{
    // Chooses which of the three Create methods builds the main node. The model is read only for
    // kMesh, and kSphere uses neither texture nor scale.
    enum class Node
    {
        kGlow,
        kMesh,
        kSphere
    };
    // These defaults are a complete row: RowOf returns them unchanged for any kind it does not
    // list, so changing one changes all those kinds.
    Node node = Node::kGlow;
    const char* texture = "Textures/Particles/EnergyPlasma.png";
    const char* model = "";
    float scale = 1.0f;
    bool follow = false;
    int32_t sprite = 0;
};

// The row holds bare pointers, so each name must outlive it: they are literals or strings of the
// static array. Kind 13 draws at random, so two calls for one visage may disagree; call once and
// keep the row. The variant matters only for kinds 8 and 10.
PlasmaRow RowOf(int32_t kind, int32_t variant)
{
    using Node = PlasmaRow::Node;
    constexpr const char* fire = "Textures/Misc/PlasmaFire.png";
    constexpr const char* fireModel = "Models/Misc/PlasmaFire.obj";
    // The frozen planet textures 1 to 9.
    static const std::array<std::string, 9> frozen = []
    {
        std::array<std::string, 9> names;
        for (size_t i = 0; i < names.size(); ++i)
            names[i] = "Textures/Planets/temperature/frozen/frozen0" + std::to_string(i + 1) + ".png";
        return names;
    }();
    switch (kind)
    {
    case 2: return {Node::kGlow, "Textures/Misc/MagTear.png", "", 1.0f, true, 6};
    case 4: return {Node::kMesh, fire, fireModel, 1.0f, true, 0};
    case 5: return {Node::kGlow, "Textures/Particles/particle2.png", "", 1.0f, false, 6};
    case 7: return {Node::kSphere, "Textures/Misc/NO_TEXTURE_USED.png", "", 1.0f, false, 4};
    case 8:
        if (variant == 0x40)
            return {Node::kMesh, fire, fireModel, 1.0f, true, 0};
        return {Node::kGlow, "Textures/Particles/HeatPlasma.png", "", 1.0f, true, 0};
    case 9: return {Node::kGlow, "Textures/Particles/MiningPlasma.png", "", 1.0f, false, 1};
    case 10:
        if (variant == 0x20)
            return {Node::kGlow, "Textures/Misc/Thorax.png", "", 1.0f, true, 6};
        if (variant == 0x30)
            return {Node::kGlow, "Textures/Particles/Torpedo1.png", "", 1.3f, true, 1};
        return {Node::kGlow, "Textures/Particles/EnergyPlasma.png", "", 1.3f, true, 1};
    case 11: return {Node::kGlow, "Textures/Particles/SurgicalPlasma.png", "", 1.5f, false, 3};
    case 13:
        // The draw from 1 to 9 is lowered by one to index the array. The pointer from c_str stays
        // valid because the array is static and its strings never change.
        return {Node::kMesh, frozen[static_cast<size_t>(RandomIntRange(1, 9) - 1)].c_str(), "Models/Misc/sphereLow.obj",
                1.0f, true, 0};
    case 14: return {Node::kMesh, "Textures/Particles/cubeProjectile.png", "Models/Misc/Cube.obj", 1.0f, false, 0};
    default: return {};
    }
}

// Changes the lightness and keeps the hue. The saturation argument is ignored unless setSaturation
// is true. HSL carries no alpha, so the top byte of the colour is carried over separately.
uint32_t WithLightness(uint32_t colour, float saturation, float lightness, bool setSaturation)
{
    Hsl hsl = ColourToHsl(colour);
    if (setSaturation)
        hsl.saturation = saturation;
    hsl.lightness = lightness;
    return HslToColour(hsl, static_cast<uint8_t>(colour >> 24));
}

// Shared by the sphere and the mesh. With ECM_NONE, lighting takes the material's own colours and
// not the vertex colours, so the colours the callers set are the ones that show.
void SetBlendMaterial(irr::video::SMaterial& material)
{
    material.ZWriteEnable = true;
    material.ColorMaterial = irr::video::ECM_NONE;
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam = irr::core::FR(kPlasmaAlphaBlend);
    material.setFlag(irr::video::EMF_ZBUFFER, true);
    material.setFlag(irr::video::EMF_ZWRITE_ENABLE, true);
}

} // namespace

// Puts both counters back to their start, so the next visage and the next particle effect each
// begin a new cycle at count 0.
void ResetPlasmaThinning()
{
    thinningCounter = -1;
    particleCounter = -1;
}

// Turns the visage's emitter values into numbered parameters for the particle hook. Only life and
// rate are bounded, since together they decide how many particles there are; sizes, speed and
// angles pass through scaled or as they are.
PlasmaParticleParameters PlasmaVisage::ParticleParameters(int32_t sprite, float detail) const
{
    // The 0.15 is added before bounding, so a life of 0 still gives 0.15; 255 gives 1.15 and very
    // large values stop at 10.
    const float life = static_cast<float>(Bounded(particleLife / 255.0 + 0.15, kMaxParticleLife));
    // With full detail an emission rate of 50 or more gives 300. The first parameter below, twice
    // life times rate, is then 690 for a life of 1.15 and can reach 6000 at a life of 10.
    const float rate = detail * static_cast<float>(Bounded(emissionRate, kMaxEmissionRate)) * 6.0f;
    ParticleParameter spriteParameter;
    spriteParameter.id = 0x20;
    spriteParameter.kind = ParticleParameter::Kind::kInteger;
    spriteParameter.integer = sprite;
    // Each size is halved and sent as a pair whose first value is three quarters of the second: a
    // startSize of 8 gives 3 and 4.
    return {Real(0x10, 2.0f * life * rate),
            Real(0x11, rate),
            Real(0x30, static_cast<float>(startSize * 0.5 * 0.75)),
            Real(0x31, static_cast<float>(startSize * 0.5)),
            Real(0x32, static_cast<float>(endSize * 0.5 * 0.75)),
            Real(0x33, static_cast<float>(endSize * 0.5)),
            Colour(0x90, particleColour1),
            Colour(0x91, particleColour2),
            spriteParameter,
            Real(0xD0, -0.25f),
            Real(0xD1, 0.25f),
            Real(0xB0, life),
            Real(0xB1, life),
            Real(0x70, static_cast<float>(particleSpeed * 10.0)),
            Real(0xC0, static_cast<float>(emissionAngle)),
            Real(0xF1, static_cast<float>(originSpread)),
            Real(0xF2, static_cast<float>(relativeVelocity)),
            Real(0xF3, static_cast<float>(trailPercent))};
}

// Returns the empty parent, not the billboard. The light, the particles and the graph are then
// attached to the parent, and the billboard goes wherever it goes. A texture that failed to load
// does not stop the glow from being built.
ISceneNode* PlasmaVisage::CreateGlow(SpaceObject& sob, const char* texturePath, int32_t pass, float scale)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    ISceneNode* parent = scene->addEmptySceneNode(nullptr, sob.m_id);
    parent->setName("PlasmaNode");
    irr::video::ITexture* texture = LoadPlasmaTexture(*scene->getVideoDriver(), texturePath);
    const float width = static_cast<float>(sob.m_size);
    const float height = static_cast<float>(sob.m_size2);
    // A colour seen before takes that glow's buffer and builds no quad of its own.
    std::map<uint32_t, irr::scene::SMeshBuffer*>& buffers = GlowBuffers();
    // lower_bound serves twice: it finds the colour, or else the place where it belongs, which
    // emplace_hint uses below. Nothing may be added to or removed from the map in between, or the
    // hint would no longer fit.
    const auto shared = buffers.lower_bound(modColour);
    rendering::ExtendedBillboardSceneNode* billboard = nullptr;
    const irr::core::dimension2df size(width, height);
    // lower_bound stops at the first key not below the one asked for, so the key must still be
    // compared. With only 0xFFFF0000 stored, asking for 0xFF00FF00 finds that entry, which is not
    // a match.
    if (shared != buffers.end() && shared->first == modColour)
    {
        billboard = new rendering::ExtendedBillboardSceneNode(parent, scene, -1, vector3df(0.0f, 0.0f, 0.0f), size,
                                                              shared->second, pass);
    }
    else
    {
        billboard = new rendering::ExtendedBillboardSceneNode(parent, scene, -1, vector3df(0.0f, 0.0f, 0.0f), size,
                                                              modColour, modColour, pass);
        irr::scene::SMeshBuffer* own = billboard->getMeshBuffer();
        // The map needs its own reference, so that the buffer outlives the billboard that lent it
        // and later glows of this colour can still use it.
        own->grab();
        buffers.emplace_hint(shared, modColour, own);
    }
    // The new billboard's material is the engine's default: the glow's settings go straight into it.
    irr::video::SMaterial& material = billboard->getMaterial(0);
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    // FR puts the integer's bits into the float field unchanged. An ordinary conversion to float
    // would change the bits and lose the packed blend factors.
    material.MaterialTypeParam = irr::core::FR(kPlasmaAdditiveBlend);
    material.ZBuffer = irr::video::ECFN_LESSEQUAL;
    material.ColorMaterial = irr::video::ECM_DIFFUSE;
    material.Lighting = false;
    // Depth is tested but not written, so a glow is hidden behind solid things while overlapping
    // glows do not cut holes in each other.
    material.ZWriteEnable = false;
    material.AmbientColor = modColour;
    material.DiffuseColor = modColour;
    material.EmissiveColor = modColour;
    material.setTexture(0, texture);
    billboard->setSize(irr::core::dimension2df(width * scale, height * scale));
    billboard->setName("plasma_glow");
    billboard->setBindingId(sob.m_id);
    // The parent has held the billboard since its construction, so this gives back only the
    // reference from new. The billboard must not be used after this unless through the parent.
    billboard->drop();
    if (rendering::PostProcessor* postProcessor = rendering::GetPostProcessor())
        postProcessor->AddBrightPassNode(parent, rendering::kBrightColour, nullptr, irr::video::SColor(modColour));
    return parent;
}

ISceneNode* PlasmaVisage::CreatePhysicalSphere(SpaceObject& sob)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    const int32_t size = sob.m_size;
    // The radius is a quarter of the object's size and the polygon count grows with it, never
    // below 8 for sizes from 0 up. A size of 40 gives a radius of 10 and a count of 28.
    ISceneNode* sphere = scene->addSphereSceneNode(static_cast<float>(size) * 0.25f, size / 2 + 8, nullptr, sob.m_id);
    if (sphere == nullptr)
        return nullptr;
    irr::video::SMaterial& material = sphere->getMaterial(0);
    material.NormalizeNormals = true;
    material.DiffuseColor = modColour;
    material.Shininess = 32.0f;
    // The same hue and saturation at one eighth lightness, used for ambient and emissive so that
    // the unlit side keeps a faint tint. The highlight below uses full saturation at 0.9 lightness
    // instead.
    const uint32_t dim = WithLightness(modColour, 0.0f, 0.125f, false);
    material.AmbientColor = dim;
    material.EmissiveColor = dim;
    material.SpecularColor = WithLightness(modColour, 1.0f, 0.9f, true);
    SetBlendMaterial(material);
    sphere->setName("plasma_physical_sphere");
    irr::scene::ISceneNodeAnimator* spin = new rendering::IncrementalRotationAnimator(vector3df(0.0f, 100.0f, 0.0f));
    sphere->addAnimator(spin);
    // addAnimator took its own reference; this gives back the one from new, so the animator goes
    // with the sphere.
    spin->drop();
    return sphere;
}

// A missing mesh or node gives null, which CreateSceneNode turns into no visage at all. The turn
// of -90 degrees given here holds for every mesh kind but 14, whose rotation is replaced
// afterwards.
ISceneNode* PlasmaVisage::CreateMeshNode(SpaceObject& sob, const char* texturePath, const char* model)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    irr::scene::IAnimatedMesh* mesh = scene->getMesh(model);
    if (mesh == nullptr)
        return nullptr;
    irr::video::ITexture* texture = LoadPlasmaTexture(*scene->getVideoDriver(), texturePath);
    ISceneNode* node = scene->addMeshSceneNode(mesh, nullptr, sob.m_id, vector3df(0.0f, 0.0f, 0.0f),
                                               vector3df(0.0f, -90.0f, 0.0f));
    if (node == nullptr)
        return nullptr;
    node->setScale(vector3df(2.3f, 2.3f, 2.3f));
    node->setName("plasma_fire");
    irr::video::SMaterial& material = node->getMaterial(0);
    material.setTexture(0, texture);
    material.Shininess = 0.0f;
    rendering::PostProcessor* postProcessor = rendering::GetPostProcessor();
    irr::video::SColor halfColour(modColour);
    halfColour.setAlpha(0x7F);
    // Material colours count only under lighting, so they are set together with it. Without a post
    // processor the mesh is drawn unlit and modColour has no effect on it.
    if (postProcessor != nullptr)
    {
        material.AmbientColor = halfColour;
        material.SpecularColor = halfColour;
        material.DiffuseColor = halfColour;
        material.EmissiveColor = halfColour;
        material.Lighting = true;
    }
    else
    {
        material.Lighting = false;
    }
    SetBlendMaterial(material);
    if (postProcessor != nullptr)
        postProcessor->AddBrightPassNode(node, rendering::kBrightColour, nullptr, halfColour);
    return node;
}

// Builds the main node first, then the light and particles that hang on it, and last the graph.
// Each failure returns before the graph exists, so there is no handle to release.
uint32_t PlasmaVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    const int32_t pass = LagKillerReduction(kPlasmaGpuReduction) > kReductionLimit ? kReducedPass : kPlasmaPass;
    const float remove = LagKillerReduction(kGpuRemove);
    // The limit is tested first, so the counter stands still while there is no reduction. A
    // reduction of 0.5 gives a share of 4, four of every ten visages left out; a reduction of 1
    // leaves out eight.
    if (remove > kReductionLimit && Thinned(thinningCounter, remove * 8.0f))
        return kNoVisageGraph;
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (GraphicsLevelBelow(minimumLevel) || sob == nullptr || scene == nullptr)
        return kNoVisageGraph;
    const PlasmaRow row = RowOf(index, plasmaVariant);
    uint32_t options = kSetupAddRecordTransform;
    ISceneNode* main = nullptr;
    switch (row.node)
    {
    case PlasmaRow::Node::kGlow:
        main = CreateGlow(*sob, row.texture, pass, row.scale);
        break;
    case PlasmaRow::Node::kSphere:
        main = CreatePhysicalSphere(*sob);
        break;
    case PlasmaRow::Node::kMesh:
        // This overwrites the visage's own colour, and it stays white afterwards. It must come
        // before CreateMeshNode, which reads modColour. Kind 14 alone keeps its colour.
        if (index != 14)
            modColour = 0xFFFFFFFF;
        main = CreateMeshNode(*sob, row.texture, row.model);
        if (main != nullptr && index == 14)
        {
            // Three separate statements keep the order of the random draws fixed; as arguments of
            // one call they could be evaluated in any order.
            const float z = static_cast<float>(FastRandomRange(0.0, 180.0));
            const float y = static_cast<float>(FastRandomRange(0.0, 180.0));
            const float x = static_cast<float>(FastRandomRange(0.0, 180.0));
            main->setRotation(vector3df(x, y, z));
            options = kSetupFitModel | kSetupAddRecordTransform;
        }
        break;
    }
    if (main == nullptr)
        return kNoVisageGraph;
    if (rendering::FrameGraphicsLevel() >= 1)
        if (irr::scene::ILightSceneNode* light = scene->addLightSceneNode(
                main, vector3df(0.0f, 0.0f, 0.0f), irr::video::SColorf(1.0f, 1.0f, 1.0f, 1.0f), kLightRadius, -1))
        {
            irr::video::SLight& data = light->getLightData();
            data.DiffuseColor = irr::video::SColorf(irr::video::SColor(particleColour1));
            light->setRadius(kLightRadius);
            // Set after setRadius, because in Irrlicht that call may reset the attenuation to one
            // over the radius. With 0.08 the light is at full strength up to a distance of 12.5
            // and at one eighth at 100.
            data.Attenuation = vector3df(0.0f, 0.08f, 0.0f);
            // Removes only the light after its time; the main node stays.
            irr::scene::ISceneNodeAnimator* end = scene->createDeleteAnimator(kLightLifeMs);
            light->addAnimator(end);
            end->drop();
        }
    const VisageEffectHooks& hooks = GetVisageEffectHooks();
    // One name that is not empty is enough to replace the emitter-value particles altogether; the
    // two ways are never mixed.
    if (effectName1.empty() && effectName2.empty() && effectName3.empty())
    {
        // No limit is tested here, so the counter moves for every visage that gets this far. With
        // no reduction the share is 0 and nothing is left out; a reduction of 1 leaves out nine of
        // ten.
        if (!Thinned(particleCounter, LagKillerReduction(kCpuRemove) * 9.0f) && hooks.addPlasmaParticles != nullptr)
        {
            // The 1.3 gives some slack: reductions up to 0.3 keep full detail, and 0.5 gives 0.8.
            const float detail = std::min(1.3f - LagKillerReduction(kPlasmaGpuReduction), 1.0f);
            hooks.addPlasmaParticles(*sob, main, pass, ParticleParameters(row.sprite, detail));
        }
    }
    else
    {
        const auto find = GetDeclaredVisageBuilders().findParticleDefinition;
        for (const std::string* name : {&effectName1, &effectName2, &effectName3})
        {
            if (name->empty() || find == nullptr || hooks.addAdvancedPlasmaParticles == nullptr)
                continue;
            const ParticleSystemDefinition* definition = find(*name);
            // An unknown name still gets particles, those of the fallback definition; if that is
            // unknown too, the name is passed over. A name given twice adds its system twice.
            if (definition == nullptr)
                definition = find(kFallbackDefinition);
            if (definition != nullptr)
                hooks.addAdvancedPlasmaParticles(*sob, *definition, main, pass);
        }
    }
    const uint32_t handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeObject, kVisageGraphFlags);
    SetGraphRole5Node(handle, main);
    SetGraphFlags(handle, kGraphFollowsOrientation, row.follow);
    SetupNode(handle, sob, parentVisage, options);
    return handle;
}

/*
 * Builds the scene-node tree of a sun and drives the parts that change from frame to frame.
 * BuildSunNode loads the shared glow texture first, makes both colours opaque, lets the
 * declaration's type pick one of three builders and then adds a lamp on request. The glow texture
 * and the noise shader sit in file-level variables, so the suns built here share them. Afterwards
 * a particle sun emits while it is rendered, the shader callback copies the material's colours and
 * then uploads them, and an animator refits the lamp's reach to the sun's scale.
 */
#include "effects/sun_node.h"

#include "core/fast_random.h"
#include "core/process_values.h"
#include "effects/effect_node_common.h"
#include "effects/point_sprite_node.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/materials/material_common.h"
#include "rendering/materials/shader_loader.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "visage/declarations/object_declarations.h"

#include <IAnimatedMesh.h>
#include <ILightSceneNode.h>
#include <ILogger.h>
#include <IMaterialRendererServices.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <glog/logging.h>

#include <algorithm>
#include <string>

namespace effects
{
namespace
{
using irr::core::vector3df;
using irr::video::SColor;

constexpr int32_t kBrightSphereTexture = 1;
constexpr int32_t kBrightSphereShader = 2;
constexpr float kCoronaBias = -0.00001f;

bool particleTried = false;
irr::video::ITexture* particle2 = nullptr;
int32_t noiseMaterial = -1;
// Set before the shader is made, so a failed attempt is not repeated for the next sun.
bool noiseMade = false;

SColor Opaque(SColor colour)
{
    colour.setAlpha(255);
    return colour;
}

// Halfway between the colour and opaque white, per channel, halves up.
SColor TowardsWhite(SColor colour)
{
    return BlendColours(colour, SColor(0xFFFFFFFF), 0.5f);
}

irr::video::ITexture* SunTexture(irr::video::IVideoDriver* driver, const std::string& name)
{
    return driver != nullptr ? driver->getTexture(("Textures/Suns/" + name).c_str()) : nullptr;
}

// Irrlicht takes the speed in degrees per 10 ms: the sphere's 0.053 is 5.3 degrees a second, a
// full turn in about 68 seconds.
void Rotate(irr::scene::ISceneManager* scene, irr::scene::ISceneNode* node, const vector3df& speed)
{
    if (irr::scene::ISceneNodeAnimator* turn = scene->createRotationAnimator(speed))
    {
        node->addAnimator(turn);
        turn->drop();
    }
}

struct BillboardLook
{
    irr::s32 type;
    irr::video::ITexture* texture;
    bool depthTest;
    SColor colour;
    int32_t pass;
    float bias;
    irr::core::dimension2df size;
    const char* name;
};

void AddBillboard(irr::scene::ISceneManager* scene, irr::scene::ISceneNode* parent, const BillboardLook& look)
{
    auto* billboard = new rendering::ExtendedBillboardSceneNode(parent, scene, -1, vector3df(0, 0, 0), {1, 1},
                                                                look.colour, look.colour, look.pass);
    irr::video::SMaterial& material = billboard->getMaterial(0);
    material.Lighting = false;
    material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(look.type);
    material.MaterialTypeParam = PackedBlend(kBlendAlpha);
    material.setTexture(0, look.texture);
    material.ZWriteEnable = false;
    // Without the depth test a billboard is drawn over what is already on screen, which is how a
    // corona shows in front of its own sphere instead of being cut by it.
    material.ZBuffer = look.depthTest ? irr::video::ECFN_LESSEQUAL : irr::video::ECFN_NEVER;
    billboard->setSortBias(look.bias);
    billboard->setSize(look.size);
    billboard->setName(look.name);
    // The parent holds it.
    billboard->drop();
}

// The radius is fixed at 1, so the mesh carries no sun size and can be shared; Irrlicht returns
// the mesh already registered under a name instead of building another.
irr::scene::IMesh* SphereMesh(irr::scene::ISceneManager* scene, const char* name, irr::u32 segments)
{
    irr::scene::IAnimatedMesh* mesh = scene->addSphereMesh(name, 1.0f, segments, segments);
    if (mesh == nullptr || mesh->getMeshBufferCount() == 0)
        return mesh;
    mesh->getMeshBuffer(0)->recalculateBoundingBox();
    return mesh;
}

// The better look needs both a graphics level above 0 and a post-processor. Otherwise the sphere
// gets a paler emissive colour, and its corona uses the shared glow texture in place of the
// declared one.
irr::scene::ISceneNode* SphereSun(const SunDeclaration& sun, float size, const SunWorld& world, SColor colour1,
                                  SColor colour2)
{
    irr::scene::ISceneManager* scene = world.scene;
    irr::video::IVideoDriver* driver = scene->getVideoDriver();
    irr::scene::ISceneNode* root = scene->addEmptySceneNode(nullptr, -1);
    int32_t segments = 0;
    const char* meshName = SunSphereMeshName(size, world.graphicsLevel, world.detailFactor, &segments);
    irr::scene::IMesh* mesh = SphereMesh(scene, meshName, static_cast<irr::u32>(segments));
    if (mesh != nullptr)
        mesh->setHardwareMappingHint(irr::scene::EHM_STATIC, irr::scene::EBT_VERTEX_AND_INDEX);
    irr::scene::IMeshSceneNode* sphere = scene->addMeshSceneNode(mesh, root, -1);
    if (sphere == nullptr)
        return root;
    sphere->setName("sphere_sun_mesh");
    irr::video::SMaterial& material = sphere->getMaterial(0);
    material.setTexture(0, SunTexture(driver, sun.texture));
    material.Lighting = true;
    material.BackfaceCulling = false;
    material.ZBuffer = irr::video::ECFN_LESSEQUAL;
    material.ZWriteEnable = true;
    Rotate(scene, sphere, vector3df(0, 0, 0.053f));
    const bool shaded = world.graphicsLevel > 0 && world.postProcessor != nullptr;
    if (shaded)
    {
        sphere->setRotation(vector3df(90, static_cast<float>(FastRandomNext() % 360), 0));
        material.DiffuseColor = SColor(0);
        material.EmissiveColor = colour1;
        if (world.graphicsLevel < 2)
        {
            world.postProcessor->AddBrightPassNode(sphere, kBrightSphereTexture, nullptr, SColor(0xFFFFFFFF));
            material.setTexture(1, SunTexture(driver, "sunm1.jpg"));
        }
        else
        {
            // The material type and its callback serve later spheres too, so those spheres also
            // share the one random time offset.
            if (!noiseMade)
            {
                noiseMade = true;
                auto* callback = new SunSphereNoiseCallBack(FastRandomNext());
                noiseMaterial = materials::AddShaderMaterialFromFile(
                    driver, scene->getFileSystem(),
                    {"shaders/SunNoiseSphere.hlsl", "vertexMain", "pixelMain", materials::ShaderModel::Three},
                    callback, irr::video::EMT_SOLID, 0);
                callback->drop();
            }
            if (noiseMaterial >= 0)
                material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(noiseMaterial);
            material.MaterialTypeParam = PackedBlend(kBlendAlpha);
            // The noise shader gets its input through the material: OnSetMaterial reads
            // EmissiveColor as the first colour, DiffuseColor as the second and Lighting as the
            // bright-pass switch. With lighting off here, an ordinary draw shows colour1; a change
            // to one of these three changes what the shader receives.
            material.Lighting = false;
            material.DiffuseColor = colour2;
            world.postProcessor->AddBrightPassNode(sphere, kBrightSphereShader, nullptr, SColor(0xFFFFFFFF));
        }
        if (sun.corona)
            AddBillboard(scene, root,
                         {irr::video::EMT_TRANSPARENT_ADD_COLOR, SunTexture(driver, sun.coronatexture), false,
                          sun.coronacolor, 32, kCoronaBias,
                          {4 * size * sun.coronaradius, 4 * size * sun.coronaradius}, "sphere_sun_corona"});
    }
    else
    {
        sphere->setRotation(vector3df(90, 0, 0));
        material.EmissiveColor = TowardsWhite(colour1);
        if (sun.corona)
            AddBillboard(scene, root,
                         {irr::video::EMT_TRANSPARENT_ADD_COLOR, particle2, false, ScaleColour(sun.coronacolor, 0.8f),
                          32, kCoronaBias, {10 * size, 9 * size}, "sphere_sun_corona"});
    }
    return root;
}

// Both water surfaces start from the same sphere, since Irrlicht ripples a copy of the mesh it is
// given, and they turn in opposite senses about x and y. They add their light without writing
// depth, so neither hides the other whatever the drawing order.
irr::scene::ISceneNode* DarkSun(const SunDeclaration& sun, float size, const SunWorld& world, SColor colour1,
                                SColor colour2)
{
    irr::scene::ISceneManager* scene = world.scene;
    irr::video::IVideoDriver* driver = scene->getVideoDriver();
    irr::scene::ISceneNode* root = scene->addEmptySceneNode(nullptr, -1);
    irr::scene::IMesh* mesh = SphereMesh(scene, "sunSphereDark", world.graphicsLevel < 2 ? 16 : 32);
    struct Surface
    {
        const char* name;
        float height, speed, length;
        SColor emissive;
        vector3df turn;
    };
    // Irrlicht divides the time by the speed value, so a larger one is slower: a wave takes 2 pi x
    // 500 ms, about 3.1 seconds, on the first surface and about 6.3 on the second.
    for (const Surface& surface : {Surface{"dark_sun_water_surface_a", 0.05f, 500, 0.1f, colour1, {0.07f, 0.153f, 0.05f}},
                                   Surface{"dark_sun_water_surface_b", 0.1f, 1000, 0.3f, colour2, {-0.053f, -0.178f, 0.01f}}})
    {
        irr::scene::ISceneNode* node =
            scene->addWaterSurfaceSceneNode(mesh, surface.height, surface.speed, surface.length, root, -1);
        if (node == nullptr)
            continue;
        node->setName(surface.name);
        irr::video::SMaterial& material = node->getMaterial(0);
        material.setTexture(0, SunTexture(driver, sun.texture));
        material.Lighting = true;
        material.AmbientColor = SColor(0xFF000000);
        material.BackfaceCulling = true;
        material.MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
        material.MaterialTypeParam = PackedBlend(kBlendAlpha);
        material.ZBuffer = irr::video::ECFN_LESSEQUAL;
        material.ZWriteEnable = false;
        material.EmissiveColor = surface.emissive;
        Rotate(scene, node, surface.turn);
    }
    // Black added to the screen would change nothing, so the core uses a blending type where the
    // other billboards add.
    AddBillboard(scene, root,
                 {irr::video::EMT_ONETEXTURE_BLEND, particle2, false, SColor(160, 0, 0, 0), 128, -1.0f,
                  {7 * size, 7 * size}, "dark_sun_core"});
    return root;
}

// The emitter itself is the root here. For a size of 100, particles start 140 from the centre,
// within the centre billboard's half width of 250. That billboard is depth-tested, so nearer
// objects hide it; the corona is not.
irr::scene::ISceneNode* ParticleSun(const SunDeclaration& sun, float size, const SunWorld& world, SColor colour1,
                                    SColor colour2)
{
    irr::scene::ISceneManager* scene = world.scene;
    auto* root = new SunParticleNode(scene, size, colour1, colour2, world.graphicsLevel);
    AddBillboard(scene, root,
                 {irr::video::EMT_TRANSPARENT_ADD_COLOR, particle2, true, TowardsWhite(colour2), 32, 0.0f,
                  {5 * size, 5 * size}, "particle_sun_center"});
    if (sun.corona)
        AddBillboard(scene, root,
                     {irr::video::EMT_TRANSPARENT_ADD_COLOR, SunTexture(scene->getVideoDriver(), sun.coronatexture),
                      false, sun.coronacolor, 32, kCoronaBias,
                      {4 * size * sun.coronaradius, 4 * size * sun.coronaradius}, "particle_sun_corona"});
    return root;
}
} // namespace

SunParticleNode::SunParticleNode(irr::scene::ISceneManager* sceneManager, float size, SColor colourA, SColor colourB,
                                 int32_t graphicsLevel)
    : ISceneNode(nullptr, sceneManager, -1), colourA_(colourA), colourB_(colourB), radius_(1.4f * size),
      graphicsLevel_(graphicsLevel)
{
}

void SunParticleNode::OnRegisterSceneNode()
{
    // Emitting happens in render, so a hidden sun emits nothing and builds up no debt to release
    // later.
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(40), 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

// Works off a debt of one particle per millisecond and stops with 1 left over. A new node given 16
// ms emits 15 and keeps 1; the next 16 ms make 17 and emit 16. Negative time counts as 0 and a
// long pause as 1000, which bounds the loop.
int32_t SunParticleNode::Emit(int64_t elapsedMs)
{
    CQVParticleSceneNode* sprites = GetPointSpriteNode(kSunSpriteSlot);
    const float r1 = RandomFloat(), r2 = RandomFloat(), r3 = RandomFloat();
    const vector3df velocity(r3 - 0.5f, r2 - 0.5f, (r1 - 0.5f) * 0.1f);
    // The sprite node is shared, so this sun's colours and drift are set again before its
    // particles go in. Without that node the debt is still worked off and counted, so nothing
    // bursts out later.
    if (sprites != nullptr)
        sprites->SetEmitter(graphicsLevel_ > 0 ? 500 : 100, 1000, box_, colourA_, colourB_, velocity);
    debt_ += static_cast<int32_t>(std::clamp<int64_t>(elapsedMs, 0, 1000));
    int32_t emitted = 0;
    while (debt_ > 1)
    {
        const float a = RandomFloat(), b = RandomFloat(), c = RandomFloat();
        const vector3df direction = NormalisedOrKept(vector3df(c - 0.5f, b - 0.5f, a - 0.5f));
        if (sprites != nullptr)
            sprites->EmitParticle(getAbsolutePosition() + direction * radius_);
        --debt_;
        ++emitted;
    }
    return emitted;
}

void SunParticleNode::render()
{
    Emit(GameClock - rendering::PreviousFrameTime());
}

void SunSphereNoiseCallBack::OnSetMaterial(const irr::video::SMaterial& material)
{
    first_ = irr::video::SColorf(material.EmissiveColor);
    second_ = irr::video::SColorf(material.DiffuseColor);
    brightPass_ = material.Lighting ? 1.0f : 0.0f;
}

void SunSphereNoiseCallBack::OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32)
{
    static materials::ShaderConstant worldViewProj("mWorldViewProj");
    static materials::ShaderConstant colour("EColor");
    static materials::ShaderConstant time("Time");
    static materials::ShaderConstant bright("BrightPass");
    static materials::MissingConstants missing("SunNoiseSphere");
    float matrix[16];
    materials::WorldViewProjection(services->getVideoDriver(), matrix);
    materials::SetVertexChecked(services, worldViewProj, matrix, 16, missing);
    const irr::video::SColorf& chosen = brightPass_ > 0.5f ? second_ : first_;
    const float rgba[4] = {chosen.r, chosen.g, chosen.b, chosen.a};
    materials::SetPixelChecked(services, colour, rgba, 4, missing);
    // One unit of shader time is 2000 ms: a clock plus offset of 6000 gives 3.0.
    const float seconds = static_cast<float>(GameClock + timeOffset_) * 0.0005f;
    materials::SetPixelChecked(services, time, &seconds, 1, missing);
    materials::SetPixelChecked(services, bright, &brightPass_, 1, missing);
}

void LightRadiusAnimator::animateNode(irr::scene::ISceneNode* node, irr::u32)
{
    auto* light = dynamic_cast<irr::scene::ILightSceneNode*>(node);
    if (light == nullptr || sun_ == nullptr)
        return;
    // A scale of 100 with factor 1 reaches 2500; a scale of 5 is raised to 20 and reaches 500.
    const float r = std::max(sun_->getScale().X, 20.0f) * 25.0f * factor_;
    light->setRadius(r);
    irr::video::SLight& data = light->getLightData();
    // Must follow setRadius, which in Irrlicht overwrites the attenuation. At distance r the three
    // terms are 1 + 1 + 1, so a third of the light is left there; a reach of 0 keeps just the
    // constant term and avoids the division.
    data.Attenuation = vector3df(1.0f, r > 0.0f ? 1.0f / r : 0.0f, r > 0.0f ? 1.0f / (r * r) : 0.0f);
}

const char* SunSphereMeshName(float size, int32_t graphicsLevel, float detailFactor, int32_t* segments)
{
    struct Row
    {
        const char* name;
        int32_t segments;
    };
    Row row{"sunSphereLarge", 64};
    if (size < 2.0f && detailFactor >= 0.1f)
        row = {"sunSphereFlat", 2};
    else if (size < 2.0f)
        row = {"sunSphereTiny", 6};
    else if (size < 20.0f || graphicsLevel == 0)
        row = {"sunSphereLow", 16};
    else if (size <= 400.0f)
        row = {"sunSphere", 32};
    if (segments != nullptr)
        *segments = row.segments;
    return row.name;
}

int32_t SunMaterialType()
{
    return noiseMaterial;
}

irr::scene::ISceneNode* BuildSunNode(const SunDeclaration* declaration, float size, irr::scene::ISceneNode** light,
                                     const SunWorld& world)
{
    if (declaration == nullptr || world.scene == nullptr)
        return nullptr;
    // Has to come before the builders, which read particle2 for their billboards.
    LoadOnce(world.scene->getVideoDriver(), "Textures/Particles/particle2.png", particleTried, particle2);
    const SColor colour1 = Opaque(declaration->color1);
    const SColor colour2 = Opaque(declaration->color2);
    irr::scene::ISceneNode* root = nullptr;
    switch (declaration->type)
    {
    case 1:
        root = SphereSun(*declaration, size, world, colour1, colour2);
        break;
    case 2:
        root = DarkSun(*declaration, size, world, colour1, colour2);
        break;
    default:
        if (declaration->type != 0)
        {
            const std::string line = "Warning: Invalid sun type (Type " + std::to_string(declaration->type) +
                                     ") encountered, creating type 0.";
            if (world.logger != nullptr)
                world.logger->log(line.c_str(), irr::ELL_INFORMATION);
            else
                LOG(INFO) << line;
        }
        root = ParticleSun(*declaration, size, world, colour1, colour2);
        break;
    }
    // When no lamp is made the slot is left untouched, so the caller has to initialise it.
    if (declaration->light && light != nullptr)
    {
        // Under the scene's root until the caller places it: a light without a parent is never drawn.
        irr::scene::ILightSceneNode* lamp = world.scene->addLightSceneNode(
            world.scene->getRootSceneNode(), vector3df(0, 0, 0), irr::video::SColorf(1, 1, 1, 1), 100.0f, -1);
        lamp->setName("sun_lamp");
        lamp->setPosition(vector3df(0, 0, 1));
        // The animator keeps a bare pointer to the root without taking a reference, and the lamp
        // is not a child of the sun, so the lamp or its animator has to go before the sun does.
        // The lamp's radius of 100 holds until the animator first runs.
        auto* reach = new LightRadiusAnimator(root, declaration->radiusmultiplier);
        lamp->addAnimator(reach);
        reach->drop();
        irr::video::SLight& data = lamp->getLightData();
        data.DiffuseColor = irr::video::SColorf(declaration->lightcolor);
        data.SpecularColor = irr::video::SColorf(declaration->lightcolor);
        *light = lamp;
    }
    return root;
}

} // namespace effects

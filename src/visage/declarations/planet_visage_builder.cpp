/*
 * Builds a planet as one textured sphere with its extras hung beneath it as children: a rim shell,
 * a cloud shell and small light points. The builder first makes the surface with a plain material,
 * changes it to the shader materials when the graphics level and post-processor allow, adds the
 * extras, and then hands the surface to an object graph whose handle it returns. Clouds come after
 * the shader set-up because they alter the surface's material. Most missing prerequisites give no
 * graph, but missing node parameters throw.
 */
#include "visage/declarations/declared_visage_builders.h"

#include "core/fast_random.h"
#include "model/objects/solar_body.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "services/ambient_colour.h"
#include "visage/declarations/body_builders.h"
#include "visage/declarations/visage_factory.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/visage_builders.h"
#include "visage/visage_scene_hooks.h"

#include <IBillboardSceneNode.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <ISceneNodeAnimator.h>
#include <ICameraSceneNode.h>
#include <IVideoDriver.h>

#include <map>
#include <utility>
#include <stdexcept>
#include <string>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

constexpr const char* kPlanetSource = "sobs/visage/planetvisage";
constexpr uint32_t kPlanetSetupOptions = 7;
constexpr int32_t kRimGlowMode = 8;
// Both scales are relative to the surface. The rim must stay larger than the clouds, and both
// above 1, to keep the shells outside the planet: on a sphere of radius 100 they lie at 104 and
// 103.
constexpr float kRimScale = 1.04f;
constexpr float kCloudScale = 1.03f;
constexpr uint32_t kCloudAmbient = 0x11111111;
constexpr int32_t kLightPointSpread = 50;

// The planets' surface textures by driver and path: each one found is kept (one reference) for the life of
// the process; the map is never destroyed.
irr::video::ITexture* SurfaceTexture(irr::video::IVideoDriver& driver, const std::string& path)
{
    // The driver is part of the key, so a texture is not handed to a driver other than the one
    // that made it.
    static auto* cache = new std::map<std::pair<const irr::video::IVideoDriver*, std::string>, irr::video::ITexture*>;
    const auto key = std::make_pair(&driver, path);
    if (const auto found = cache->find(key); found != cache->end())
        return found->second;
    if (irr::video::ITexture* texture = driver.getTexture(path.c_str()))
    {
        // The extra reference keeps the stored pointer valid even if the driver lets go of the
        // texture.
        texture->grab();
        cache->emplace(key, texture);
        return texture;
    }
    // The same picture as a jpg file; not kept.
    std::string jpg = path;
    // Swaps the last three characters, so "planet3.png" becomes "planet3.jpg"; the name is
    // expected to end in a three-letter extension. The result may still be null, which callers
    // must allow for.
    if (jpg.size() >= 3)
        jpg.replace(jpg.size() - 3, 3, "jpg");
    return driver.getTexture(jpg.c_str());
}

// Null when no hook is set or the hook returns no name; the callers pass the result straight on as
// a texture layer.
irr::video::ITexture* NormalMapOf(irr::video::IVideoDriver& driver, const std::string& path)
{
    const auto make = GetTextureMapHooks().normalMapTexture;
    const std::string name = make != nullptr ? make(path) : std::string();
    return name.empty() ? nullptr : driver.getTexture(name.c_str());
}

// Works on a copy, so the declaration keeps its own alpha. 0xFF80CCFF with alpha 100 becomes
// 0x6480CCFF.
irr::video::SColor WithAlpha(irr::video::SColor colour, irr::u32 alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// Measures from the surface the cloud shell hangs under (its parent), so that it holds no pointer that could
// outlive the surface, nor a reference that would keep the surface and its children alive together.
class AtmosphereAnimator : public irr::scene::ISceneNodeAnimator
{
public:
    void animateNode(ISceneNode* node, irr::u32) override
    {
        // If any link is missing, such as a shell without a parent or a scene without an active
        // camera, the shell keeps its last position.
        ISceneNode* surface = node != nullptr ? node->getParent() : nullptr;
        irr::scene::ISceneManager* scene = node != nullptr ? node->getSceneManager() : nullptr;
        irr::scene::ICameraSceneNode* camera = scene != nullptr ? scene->getActiveCamera() : nullptr;
        if (camera == nullptr || surface == nullptr)
            return;
        // A node's position is relative to its parent, so the camera is first brought into the
        // surface's space, where the centre is the origin. With an unrotated, unscaled surface at
        // (100, 0, 0) and the camera at (100, 0, -50), q becomes (0, 0, -50) and then (0, 0, -1).
        // getPosition is itself relative to the camera's parent, so the result holds for a camera
        // that hangs under no moved node.
        irr::core::matrix4 inverse;
        surface->getAbsoluteTransformation().getInverse(inverse);
        vector3df q = camera->getPosition();
        inverse.transformVect(q);
        // This is the squared length: a camera within 0.0001 units of the centre gives no usable
        // direction, and q is taken as it is.
        const float length = q.getLengthSQ();
        if (length < -1e-8f || length > 1e-8f)
            q.normalize();
        node->setPosition(q);
    }
    // The animator has no state of its own, so a fresh one is a full copy. The caller owns the
    // reference.
    ISceneNodeAnimator* createClone(ISceneNode*, irr::scene::ISceneManager*) override
    {
        return new AtmosphereAnimator();
    }
};

// Reuses the planet's mesh at a larger scale. As a child of the surface the shell moves and turns
// with it, and the surface holds it, so callers must not drop the pointer. Null when the scene
// makes no node.
ISceneNode* AddShell(irr::scene::ISceneManager& scene, irr::scene::IMesh* mesh, ISceneNode* surface, float scale)
{
    ISceneNode* shell = scene.addMeshSceneNode(mesh, surface, -1);
    if (shell != nullptr)
        shell->setScale(vector3df(scale, scale, scale));
    return shell;
}

void AddClouds(irr::scene::ISceneManager& scene, irr::video::IVideoDriver& driver, irr::scene::IMesh* mesh,
               ISceneNode* surface, const PlanetDeclaration& declaration, bool surfaceTexture,
               rendering::PostProcessor* postProcessor)
{
    const std::string path = "Textures/Planets/Clouds/" + declaration.atmosphere;
    ISceneNode* clouds = AddShell(scene, mesh, surface, kCloudScale);
    if (clouds == nullptr)
        return;
    irr::video::SMaterial& material = clouds->getMaterial(0);
    material.MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
    material.Lighting = true;
    material.NormalizeNormals = true;
    material.AmbientColor = kCloudAmbient;
    material.DiffuseColor = 0xFFFFFFFF;
    material.EmissiveColor = 0;
    material.setTexture(0, driver.getTexture(path.c_str()));
    // The shell is tested against the depth buffer but does not write to it: nearer objects hide
    // the clouds, while the transparent clouds do not block what is drawn after them.
    material.ZBuffer = irr::video::ECFN_LESSEQUAL;
    material.ZWriteEnable = false;
    // Irrlicht takes the speed in degrees per 10 milliseconds, so -0.05 is 5 degrees a second, a
    // full turn in 72 seconds.
    irr::scene::ISceneNodeAnimator* spin = scene.createRotationAnimator(vector3df(0.0f, 0.0f, -0.05f));
    clouds->addAnimator(spin);
    // addAnimator takes its own reference; dropping ours leaves the node as the owner. The follow
    // animator below is handled the same way.
    spin->drop();
    irr::scene::ISceneNodeAnimator* follow = CreateAtmosphereAnimator();
    clouds->addAnimator(follow);
    follow->drop();
    // The additive material set above stays in use when the level is below 2 or the shader
    // material is absent (-1).
    if (rendering::FrameGraphicsLevel() >= 2 && postProcessor != nullptr &&
        postProcessor->Material(rendering::kPlanetAdditive) != -1)
    {
        SetKnownMaterialType(material, postProcessor->Material(rendering::kPlanetAdditive));
        material.EmissiveColor = WithAlpha(declaration.rimcolor, 100);
        if (surfaceTexture)
            material.setTexture(1, NormalMapOf(driver, path));
        // Changes the planet's own material, not the clouds'. The surface must already have its
        // emissive colour, or a later assignment would bring the alpha back.
        surface->getMaterial(0).EmissiveColor.setAlpha(0);
    }
}

void AddLightPoints(irr::scene::ISceneManager& scene, irr::video::IVideoDriver& driver, irr::scene::IMesh* mesh,
                    ISceneNode* surface, int32_t level)
{
    // The remainder is taken before the addition: level 3 with a remainder of 20 gives 35 points.
    // A negative level can bring the count to zero or below, and the loop then adds none.
    const int32_t count = FastRandomNext() % kLightPointSpread + 5 * level;
    const irr::core::aabbox3df& box = mesh->getBoundingBox();
    // Half the width along X serves as the radius, which is right for a sphere centred on its
    // origin.
    const float radius = (box.MaxEdge.X - box.MinEdge.X) * 0.5f;
    irr::video::ITexture* texture = driver.getTexture("Textures/Particles/particle1.png");
    for (int32_t i = 0; i < count; ++i)
    {
        // Each point hangs on a pivot at the planet's centre. The point sits at the radius along
        // the pivot's Z axis, so turning the pivot moves it over the surface without changing its
        // distance.
        ISceneNode* pivot = scene.addEmptySceneNode(nullptr, -1);
        pivot->setParent(surface);
        const float rx = static_cast<float>(FastRandomNext() % 359);
        const float ry = static_cast<float>(FastRandomNext() % 359);
        irr::scene::IBillboardSceneNode* point = scene.addBillboardSceneNode(
            pivot, irr::core::dimension2df(1.5f, 1.5f), vector3df(0.0f, 0.0f, 0.0f), -1, 0xFFFFFFFF, 0xFFFFFFFF);
        point->setPosition(vector3df(0.0f, 0.0f, radius));
        // Without lighting the points keep their full colour on the dark side too, and with
        // additive blending the black parts of the picture add nothing.
        point->setMaterialFlag(irr::video::EMF_LIGHTING, false);
        point->setMaterialType(irr::video::EMT_TRANSPARENT_ADD_COLOR);
        point->getMaterial(0).setTexture(0, texture);
        // The surface holds the pivot since it took it as a child.
        pivot->setRotation(vector3df(rx, ry, 0.0f));
    }
}

} // namespace

// The caller receives the only reference and must drop it once a node has taken the animator.
irr::scene::ISceneNodeAnimator* CreateAtmosphereAnimator()
{
    return new AtmosphereAnimator();
}

uint32_t BuildPlanetVisage(PlanetVisage& visage, SpaceObject* sob, Visage* parentVisage, int32_t minimumLevel)
{
    // These tests come before any node is made, so returning here leaves nothing to release.
    if (GraphicsLevelBelow(minimumLevel) || sob == nullptr)
        return kNoVisageGraph;
    const VisageFactory* factory = GetVisageFactory();
    const PlanetDeclaration* declaration = factory != nullptr ? factory->FindPlanetDeclaration(visage.index) : nullptr;
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (declaration == nullptr || scene == nullptr)
        return kNoVisageGraph;
    irr::video::IVideoDriver& driver = *scene->getVideoDriver();
    const int32_t level = rendering::FrameGraphicsLevel();
    // The graphics level alone picks the sphere. The same mesh then serves the surface and both
    // shells and gives the light points their radius.
    const std::string meshPath = std::string("Models/Misc/") + (level >= 1 ? "sphere1000.obj" : "sphere250.obj");
    irr::scene::IMesh* mesh = LoadStaticMesh(*scene, meshPath);
    // Without its sphere a planet has nothing to draw on.
    if (mesh == nullptr)
        return kNoVisageGraph;
    mesh->setDebugName(meshPath.c_str());
    ISceneNode* surface = scene->addMeshSceneNode(mesh, nullptr, -1);
    surface->setName("planet_mesh");

    // May be null. The planet is still built then, but the surface and the clouds get no normal
    // map.
    irr::video::ITexture* texture = SurfaceTexture(driver, "Textures/Planets/" + declaration->texture);
    irr::video::SMaterial& material = surface->getMaterial(0);
    material.AmbientColor = GetScaledAmbientColor(2);
    material.DiffuseColor = 0xFFFFFFFF;
    material.SpecularColor = 0;
    material.NormalizeNormals = true;
    material.setTexture(0, texture);
    material.ZWriteEnable = true;
    material.MaterialType = irr::video::EMT_SOLID;

    rendering::PostProcessor* postProcessor = rendering::GetPostProcessor();
    // Both materials are required, even for a planet without a specular map. Otherwise the surface
    // keeps the solid material set above and gets neither rim nor glow.
    if (level >= 2 && postProcessor != nullptr && postProcessor->Material(rendering::kPlanetSolid) != -1 &&
        postProcessor->Material(rendering::kPlanetSpecular) != -1)
    {
        SetKnownMaterialType(material, postProcessor->Material(rendering::kPlanetSolid));
        material.EmissiveColor = WithAlpha(declaration->rimcolor, 100);
        // Uses the path of the texture that was really loaded, which may be the jpg found in place
        // of the declared name.
        if (texture != nullptr)
            material.setTexture(1, NormalMapOf(driver, texture->getName().getPath().c_str()));
        // Builds on the solid set-up: layers 0 and 1 stay, layers 2 and 3 are added, and the
        // material type is changed once more.
        if (!declaration->specular.empty())
        {
            material.Shininess = 16.0f;
            material.setTexture(2, driver.getTexture(("Textures/Planets/" + declaration->specular).c_str()));
            SetKnownMaterialType(material, postProcessor->Material(rendering::kPlanetSpecular));
            material.setTexture(3, driver.getTexture("Textures/Environment Maps/e3.jpg"));
        }
        // No rim without its material: the shell would draw as a plain solid sphere over the planet.
        const int32_t rimType = postProcessor->Material(rendering::kPlanetRimOnly);
        if (rimType != -1)
            if (ISceneNode* rim = AddShell(*scene, mesh, surface, kRimScale))
            {
                irr::video::SMaterial& rimMaterial = rim->getMaterial(0);
                SetKnownMaterialType(rimMaterial, rimType);
                rimMaterial.EmissiveColor = declaration->rimcolor;
                rimMaterial.ZBuffer = irr::video::ECFN_LESSEQUAL;
                rimMaterial.ZWriteEnable = false;
                postProcessor->AddBrightPassNode(rim, kRimGlowMode, nullptr, irr::video::SColor(0xFFFFFFFF));
            }
        if (!declaration->glowmap.empty())
            if (irr::video::ITexture* glow = driver.getTexture(("Textures/Planets/" + declaration->glowmap).c_str()))
                postProcessor->AddBrightPassNode(surface, rendering::kBrightGlowTexture, glow,
                                                 irr::video::SColor(0xFFFFFFFF));
    }
    // Must follow the block above, since AddClouds may clear the emissive alpha that is set there.
    if (!declaration->atmosphere.empty())
        AddClouds(*scene, driver, mesh, surface, *declaration, texture != nullptr, postProcessor);
    // Objects of other classes get no lights. The flag is read as a signed 8-bit number, so 200
    // counts as -56, which gives a negative count and no points.
    if (const auto* planet = dynamic_cast<const Planet*>(sob))
        if (const int32_t lights = static_cast<int8_t>(planet->m_planetFlag); lights != 0)
            AddLightPoints(*scene, driver, mesh, surface, lights);

    // By now the surface exists with its children, so it has to be released before the exception
    // leaves the function.
    if (visage.nodeParams.Get() == nullptr)
    {
        // Made without a parent, the surface is ours alone.
        surface->drop();
        throw std::runtime_error(std::string("Could not get params in:") + kPlanetSource);
    }
    // The surface is placed in the graph before SetupNode, which is given the graph's handle and
    // not the node.
    const uint32_t handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeObject, kVisageGraphFlags);
    SetGraphRole5Node(handle, surface);
    visage.SetupNode(handle, sob, parentVisage, kPlanetSetupOptions);
    return handle;
}

void RegisterShipAndPlanetBuilders()
{
    DeclaredVisageBuilders& builders = GetDeclaredVisageBuilders();
    builders.ship = BuildShipVisage;
    builders.planet = BuildPlanetVisage;
    // Asks for the factory at each call instead of keeping a pointer, so registration may come
    // before the factory exists. Until then each name gives null.
    builders.findParticleDefinition = [](const std::string& name) -> const ParticleSystemDefinition*
    {
        const VisageFactory* factory = GetVisageFactory();
        return factory != nullptr ? factory->FindDeclaration(name) : nullptr;
    };
}

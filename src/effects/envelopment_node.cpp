/*
 * Builds the scene subtree of the rippling sphere once, in the constructor, and afterwards only
 * registers it for drawing. The constructor picks the sphere mesh by graphics level, lays a
 * water-surface node over it, sizes that node from the object and passes its material to
 * SetUpMaterial, which chooses between the custom material and a plain blend. A failed step ends
 * the constructor early and leaves a node without a ripple. MakeEnvelopmentNode supplies the scene
 * and the custom materials.
 */
#include "effects/envelopment_node.h"

#include "model/objects/space_object.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"

#include <IAnimatedMesh.h>
#include <IMeshBuffer.h>
#include <ISceneManager.h>

#include <cstdio>

namespace effects
{
namespace
{
// Source alpha and one minus source alpha, modulate 1x.
constexpr uint32_t kEnvelopmentBlend = 0x167;
constexpr float kSphereRadius = 100.0f;
// Object size to sphere scale: the sphere's radius is 0.65 of the size.
constexpr float kSizeToScale = 0.0065f;

// Level 2 and up with custom materials takes the textured look and returns early. Any other case
// falls through to an untextured blend, which also clears the specular colour and the shininess
// set first.
void SetUpMaterial(irr::video::SMaterial& material, irr::scene::ISceneManager& scene,
                   materials::CustomMaterials* customMaterials, irr::video::SColor emissive,
                   irr::video::SColor diffuse, int32_t level)
{
    material.DiffuseColor = diffuse;
    material.AmbientColor = irr::video::SColor(48, 0, 0, 0);
    material.EmissiveColor = emissive;
    material.Lighting = true;
    material.BackfaceCulling = true;
    material.Shininess = 5.0f;
    // The sphere is tested against depth but does not write it, or it would hide what is drawn
    // later inside or behind it.
    material.ZWriteEnable = false;
    material.ZBuffer = irr::video::ECFN_LESSEQUAL;
    if (level >= 2 && customMaterials != nullptr)
    {
        const int32_t type = customMaterials->GetMaterialType(materials::ECMT_ENVELOPMENT);
        // With -1 there is no custom type to use, so the stock alpha material stands in and needs
        // no packed blend.
        if (type == -1)
            material.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
        else
        {
            material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
            material.MaterialTypeParam = PackedBlend(kEnvelopmentBlend);
        }
        irr::video::IVideoDriver* driver = scene.getVideoDriver();
        material.setTexture(0, driver->getTexture("Textures/Misc/difference_clouds.png"));
        material.setTexture(0, driver->getTexture("Textures/Misc/difference_clouds2.png"));
        return;
    }
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam = PackedBlend(kBlendAlphaOneVertexTextureAlpha);
    material.SpecularColor = irr::video::SColor(0);
    material.Shininess = 0.0f;
    material.setTexture(0, nullptr);
}
} // namespace

EnvelopmentNode::EnvelopmentNode(irr::scene::ISceneManager* sceneManager,
                                 materials::CustomMaterials* customMaterials, SpaceObject* object,
                                 irr::video::SColor emissive, irr::video::SColor diffuse)
    : UprightEffectNode(nullptr, sceneManager, -1), object_(object)
{
    irr::scene::ISceneNode* holder = sceneManager->addEmptySceneNode(this, -1);
    const int32_t level = rendering::FrameGraphicsLevel();
    char name[32];
    // The name is the mesh cache's key, so nodes with the same name share one mesh.
    std::snprintf(name, sizeof name, "EnvelopmentGeoSphere%i", level < 2 ? 4 : 5);
    sphere_ = sceneManager->addSphereMesh(name, kSphereRadius, 32, 16);
    if (sphere_ == nullptr || holder == nullptr)
        return;
    if (sphere_->getMeshBufferCount() > 0)
        sphere_->getMeshBuffer(0)->recalculateBoundingBox();
    water_ = sceneManager->addWaterSurfaceSceneNode(sphere_, 0.8f, 500.0f, 10.0f, holder, -1);
    if (water_ == nullptr)
        return;
    // The mesh has radius 100, so a size of 200 gives a scale of 1.3 and a radius of 130. Without
    // an object the scale is 0.
    const float scale = object != nullptr ? object->m_size * kSizeToScale : 0.0f;
    water_->setScale(irr::core::vector3df(scale, scale, scale));
    water_->setRotation(irr::core::vector3df(90, 0, 0));
    if (water_->getMaterialCount() > 0)
        SetUpMaterial(water_->getMaterial(0), *sceneManager, customMaterials, emissive, diffuse, level);
}

void EnvelopmentNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(40),
                                               0.0f);
    // The base call lets the holder and the water node register themselves; without it no ripple
    // is drawn.
    ISceneNode::OnRegisterSceneNode();
}

irr::scene::ISceneNode* MakeEnvelopmentNode(SpaceObject& object, uint32_t emissive, uint32_t diffuse)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (scene == nullptr)
        return nullptr;
    // The caller receives the reference that new creates and has to drop it once the node is
    // attached.
    return new EnvelopmentNode(scene, materials::GetCustomMaterials(), &object, irr::video::SColor(emissive),
                               irr::video::SColor(diffuse));
}

} // namespace effects

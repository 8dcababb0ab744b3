/*
 * Gives a scene node's materials one common look for lit, alpha-blended meshes. The material type
 * comes from the post processor's hook or, failing that, from the custom material registry. The
 * texture and the normal map belonging to it are loaded through the node's own scene manager, then
 * written with the rest into the node's materials in one loop.
 */
#include "visage/base_materials.h"

#include "core/graphics_settings.h"
#include "model/objects/sob_services.h"
#include "rendering/materials/custom_materials.h"
#include "visage/visage_scene_hooks.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <IVideoDriver.h>
#include <MaterialDefaults.h>
#include <irrMath.h>

#include <string>

namespace
{

// Source alpha over one minus source alpha, modulate 1x, alpha from the vertex colour and the texture.
constexpr irr::u32 kVertexAndTextureAlphaBlend = 0x3167;

// The ship type wins when its hook is set, returns 0 or more, and the detail level is at least
// kGraphicsMedium. A missing level hook counts as -1.
int32_t BaseMaterialType()
{
    const PostProcessorHooks& postProcessor = GetPostProcessorHooks();
    const int32_t shipType =
        postProcessor.shipMaterialType != nullptr ? postProcessor.shipMaterialType() : -1;
    const SobServices& services = GetSobServices();
    const int32_t level = services.effectsDetailLevel != nullptr ? services.effectsDetailLevel() : -1;
    if (shipType >= 0 && level >= kGraphicsMedium)
        return shipType;
    const materials::CustomMaterials* registry = materials::GetCustomMaterials();
    return registry != nullptr ? registry->GetMaterialType(materials::ECMT_TRANSPARENT_SOLID) : -1;
}

} // namespace

void SetupBaseMaterials(irr::scene::ISceneNode* node, const char* textureFile, float shininess,
                        uint32_t specularColour)
{
    if (node == nullptr)
        return;
    const int32_t type = BaseMaterialType();
    irr::video::ITexture* texture = nullptr;
    irr::video::ITexture* normalMap = nullptr;
    irr::scene::ISceneManager* scene = node->getSceneManager();
    irr::video::IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
    if (textureFile != nullptr && driver != nullptr)
    {
        texture = driver->getTexture(textureFile);
        const TextureMapHooks& maps = GetTextureMapHooks();
        if (texture != nullptr && maps.normalMapTexture != nullptr)
        {
            // The lookup uses the path the loaded texture reports, not textureFile, so the two may
            // differ in spelling. An empty answer means no normal map, and layer 1 stays as it
            // was.
            const std::string normalName = maps.normalMapTexture(texture->getName().getPath().c_str());
            if (!normalName.empty())
                normalMap = driver->getTexture(normalName.c_str());
        }
    }
    const irr::video::TextureLayerDefaults& filters = irr::video::getTextureLayerDefaults();
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i)
    {
        irr::video::SMaterial& material = node->getMaterial(i);
        // FR reinterprets the bits as a float; a numeric conversion would destroy the packed blend
        // factors.
        material.MaterialTypeParam = irr::core::FR(kVertexAndTextureAlphaBlend);
        material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
        material.NormalizeNormals = true;
        material.SpecularColor = irr::video::SColor(specularColour);
        material.Shininess = shininess;
        // With ECM_NONE lighting takes its colours from the material, so the emissive and diffuse
        // values below apply instead of the vertex colours.
        material.ColorMaterial = irr::video::ECM_NONE;
        material.EmissiveColor = irr::video::SColor(255, 23, 23, 23);
        material.DiffuseColor = irr::video::SColor(255, 255, 255, 255);
        material.ZWriteEnable = true;
        material.ZBuffer = irr::video::ECFN_LESSEQUAL;
        if (texture != nullptr)
            material.setTexture(0, texture);
        if (normalMap != nullptr)
            material.setTexture(1, normalMap);
        // The filters go to the layers without a texture too, so one set later is already
        // filtered.
        for (irr::video::SMaterialLayer& layer : material.TextureLayer)
        {
            layer.TrilinearFilter = filters.TrilinearFilter;
            layer.AnisotropicFilter = filters.AnisotropicFilter;
        }
    }
}

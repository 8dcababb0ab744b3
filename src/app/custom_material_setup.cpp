/*
 * Builds the custom material registry, publishes it process-wide and takes it down again. The
 * parts own the registry, while the process-wide pointer only refers to it.
 * RegisterCustomMaterials works through that pointer, so it can run again later on the same
 * registry.
 */
#include "app/custom_material_setup.h"

#include "app/irrlicht_manager.h"
#include "app/manager_table.h"
#include "app/start_game_controller.h"
#include "core/graphics_settings.h"
#include "rendering/materials/custom_materials.h"
#include "visage/texture_caches.h"
#include "visage/visage_scene_hooks.h"

void CreateCustomMaterials(ClientParts& parts)
{
    // The base materials of stations, bases and drones take their normal maps from the texture caches.
    GetTextureMapHooks().normalMapTexture = [](const std::string& texturePath) -> std::string
    {
        // Both managers are looked up when a texture is asked for, not when the hook is set; if
        // either is absent, the result is an empty string.
        TextureCaches* caches = GetTextureCaches();
        IrrlichtManager* irrlicht = GetIrrlichtManager();
        if (caches == nullptr || irrlicht == nullptr)
            return {};
        return caches->GetNormalMapTexture(texturePath, irrlicht->UsesDdsTextures());
    };
    GetTextureMapHooks().specularMapTexture = [](const std::string& texturePath) -> std::string
    {
        TextureCaches* caches = GetTextureCaches();
        IrrlichtManager* irrlicht = GetIrrlichtManager();
        if (caches == nullptr || irrlicht == nullptr)
            return {};
        return caches->GetSpecularMapTexture(texturePath, irrlicht->UsesDdsTextures());
    };
    irr::video::IVideoDriver* driver = parts.irrlicht != nullptr ? parts.irrlicht->GetVideoDriver() : nullptr;
    // The hooks above are set even when this returns early; an existing registry is kept, not
    // replaced.
    if (driver == nullptr || parts.customMaterials != nullptr)
        return;
    parts.customMaterials = std::make_unique<materials::CustomMaterials>(driver);
    // Must come before RegisterCustomMaterials, which finds the registry through this pointer and
    // returns without registering when it is null.
    materials::SetCustomMaterials(parts.customMaterials.get());
    RegisterCustomMaterials();
}

void RegisterCustomMaterials()
{
    materials::CustomMaterials* registry = materials::GetCustomMaterials();
    IrrlichtManager* irrlicht = GetIrrlichtManager();
    if (registry == nullptr || irrlicht == nullptr)
        return;
    registry->RegisterAll(irrlicht->GetGraphicsSettings().graphicsLevel > kGraphicsLow);
}

void DestroyCustomMaterials(ClientParts& parts)
{
    // Cleared before the registry is deleted, so that the pointer is not left on freed memory, and
    // only when it refers to this registry: one published by other parts stays.
    if (materials::GetCustomMaterials() == parts.customMaterials.get())
        materials::SetCustomMaterials(nullptr);
    parts.customMaterials.reset();
}

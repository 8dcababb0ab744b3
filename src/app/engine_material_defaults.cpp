/*
 * Installs a hook that copies one set of graphics-setting values into the engine's shared material
 * and texture-layer default records.
 */
#include "app/engine_material_defaults.h"

#include "core/graphics_settings.h"

#include <MaterialDefaults.h>

void ConnectEngineMaterialDefaults()
{
    SetEngineMaterialDefaultsHook(
        [](const EngineMaterialDefaults& values)
        {
            // Both records are read first and written back whole, so fields the settings do not
            // carry, and the optional two when empty, keep what the engine already had.
            irr::video::MaterialDefaults material = irr::video::getMaterialDefaults();
            irr::video::TextureLayerDefaults layer = irr::video::getTextureLayerDefaults();
            material.AntiAliasing = values.antiAliasingMode;
            // Only a complete read of the settings decides these two; otherwise they keep their values.
            if (values.gouraudShading)
                material.GouraudShading = *values.gouraudShading;
            if (values.setBySettings)
                material.SetBySettings = *values.setBySettings;
            layer.BilinearFilter = values.bilinearFilter;
            layer.TrilinearFilter = values.trilinearFilter;
            layer.AnisotropicFilter = values.anisotropy;
            irr::video::setMaterialDefaults(material, layer);
        });
}

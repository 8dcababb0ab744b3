/*
 * Checks that values given to ApplyEngineMaterialDefaults reach the engine's shared default
 * records and, through them, a material made afterwards. Both tests save the records, connect the
 * hook, apply and read back. The saved copy's destructor then restores the records and clears the
 * hook, so neither test changes what the next one starts from.
 */
#include "app/engine_material_defaults.h"

#include "core/graphics_settings.h"

#include <irrlicht.h>
#include <MaterialDefaults.h>

#include <gtest/gtest.h>

namespace
{

// Puts the engine's records back as the test found them.
struct SavedEngineDefaults
{
    // Held by value, so the changes a test makes do not alter what the destructor writes back.
    irr::video::MaterialDefaults material = irr::video::getMaterialDefaults();
    irr::video::TextureLayerDefaults layer = irr::video::getTextureLayerDefaults();
    ~SavedEngineDefaults()
    {
        irr::video::setMaterialDefaults(material, layer);
        SetEngineMaterialDefaultsHook(nullptr);
    }
};

} // namespace

TEST(EngineMaterialDefaults, AppliedSettingsReachNewMaterials)
{
    SavedEngineDefaults saved;
    ConnectEngineMaterialDefaults();

    EngineMaterialDefaults values;
    values.antiAliasingMode = irr::video::EAAM_SIMPLE;
    values.bilinearFilter = false;
    values.trilinearFilter = true;
    values.anisotropy = 8;
    values.gouraudShading = false;
    values.setBySettings = true;
    ApplyEngineMaterialDefaults(values);

    // Must be constructed after the apply, because a material takes its defaults at construction.
    // Layers 0, 3 and 7 are sampled to show that the one layer record reaches beyond the first
    // layer.
    irr::video::SMaterial material;
    EXPECT_EQ(material.AntiAliasing, irr::video::EAAM_SIMPLE);
    EXPECT_FALSE(material.GouraudShading);
    EXPECT_FALSE(material.TextureLayer[0].BilinearFilter);
    EXPECT_TRUE(material.TextureLayer[7].TrilinearFilter);
    EXPECT_EQ(material.TextureLayer[3].AnisotropicFilter, 8);
    EXPECT_TRUE(irr::video::getMaterialDefaults().SetBySettings);
}

TEST(EngineMaterialDefaults, APartialApplyKeepsShadingAndTheSettingsMark)
{
    SavedEngineDefaults saved;
    ConnectEngineMaterialDefaults();
    // Starts from shading on and the mark off, so the checks do not depend on the state found.
    irr::video::MaterialDefaults before = irr::video::getMaterialDefaults();
    before.GouraudShading = true;
    before.SetBySettings = false;
    irr::video::setMaterialDefaults(before, irr::video::getTextureLayerDefaults());

    EngineMaterialDefaults values; // no shading, no mark: a graphics record applied on its own
    values.anisotropy = 4;
    ApplyEngineMaterialDefaults(values);

    EXPECT_TRUE(irr::video::getMaterialDefaults().GouraudShading);
    EXPECT_FALSE(irr::video::getMaterialDefaults().SetBySettings);
    EXPECT_EQ(irr::video::getTextureLayerDefaults().AnisotropicFilter, 4);
}

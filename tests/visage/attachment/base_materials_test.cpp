// The base material of station, base and drone meshes on the engine's null driver: the ship material of the
// post processor only from the level MEDIUM on, else the transparent solid type, and the texture with its
// normal map only when they load.
#include "visage/base_materials.h"

#include "model/objects/sob_services.h"
#include "rendering/materials/custom_materials.h"
#include "support/null_device.h"
#include "support/temp_folder.h"
#include "support/tga_image.h"
#include "visage/visage_scene_hooks.h"

#include <MaterialDefaults.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

// The hooks and defaults the step reads, set for one test and put back afterwards.
class BaseMaterials : public testing::Test
{
protected:
    // Saves the global hooks and layer defaults before the tests change them, then installs a
    // registry and builds the node that every test works on. TearDown relies on all four saved
    // values, so a test may overwrite those globals without restoring them.
    void SetUp() override
    {
        savedPostProcessor_ = GetPostProcessorHooks();
        savedMaps_ = GetTextureMapHooks();
        savedLevel_ = GetSobServices().effectsDetailLevel;
        savedLayer_ = irr::video::getTextureLayerDefaults();
        registry_.RegisterAll(false);
        materials::SetCustomMaterials(&registry_);
        // Both textures exist as real files, so a load can succeed. Their alpha values differ, 255
        // for the hull and 9 for the normal map.
        WriteFile(folder_.File("hull.tga"),
                  TgaBytes(2, 2, PatternWithAlpha([](uint32_t, uint32_t) { return 255; })));
        WriteFile(folder_.File("hull_NM.tga"),
                  TgaBytes(2, 2, PatternWithAlpha([](uint32_t, uint32_t) { return 9; })));
        normalFor = folder_.File("hull_NM.tga");
        askedFor.clear();
        // The lambda captures nothing and reaches the fixture through static members. These
        // outlive a single test, which is why they are set again here each time.
        GetTextureMapHooks().normalMapTexture = [](const std::string& path)
        {
            askedFor = path;
            return normalFor;
        };
        // A mesh node with two materials.
        irr::scene::SMesh* mesh = new irr::scene::SMesh();
        // One mesh buffer gives the node one material, so two buffers let the tests see that the
        // step covers more than material 0. The mesh holds its own reference to the buffer, and
        // drop gives up the one from new.
        for (int i = 0; i < 2; ++i)
        {
            irr::scene::SMeshBuffer* buffer = new irr::scene::SMeshBuffer();
            mesh->addMeshBuffer(buffer);
            buffer->drop();
        }
        node_ = device_.scene()->addMeshSceneNode(mesh, device_.scene()->getRootSceneNode());
        mesh->drop();
    }
    void TearDown() override
    {
        // The registry is a member and dies after TearDown, so the global pointer to it has to be
        // cleared first.
        materials::SetCustomMaterials(nullptr);
        GetPostProcessorHooks() = savedPostProcessor_;
        GetTextureMapHooks() = savedMaps_;
        GetSobServices().effectsDetailLevel = savedLevel_;
        // Only the layer defaults are put back; the material defaults are passed through as they
        // stand.
        irr::video::setMaterialDefaults(irr::video::getMaterialDefaults(), savedLayer_);
    }

    static inline int32_t level = 0;
    static inline std::string normalFor;
    static inline std::string askedFor;

    NullDevice device_;
    // Built from the driver of device_, so it must stay declared after it: members are constructed
    // in this order and destroyed in reverse.
    materials::CustomMaterials registry_{device_.driver()};
    TempFolder folder_;
    irr::scene::ISceneNode* node_ = nullptr;

private:
    PostProcessorHooks savedPostProcessor_;
    TextureMapHooks savedMaps_;
    int32_t (*savedLevel_)() = nullptr;
    irr::video::TextureLayerDefaults savedLayer_{};
};

TEST_F(BaseMaterials, TheShipMaterialNeedsAPostProcessorAndTheLevelMedium)
{
    GetSobServices().effectsDetailLevel = [] { return level; };
    static int32_t shipType = -1;
    GetPostProcessorHooks().shipMaterialType = [] { return shipType; };
    const int32_t solid = registry_.GetMaterialType(materials::ECMT_TRANSPARENT_SOLID);
    struct Case
    {
        int32_t level;
        int32_t ship;
        int32_t type;
    };
    // Both conditions are needed. Level 0 refuses ship type 42, levels 1 and 3 take it, and at
    // level 2 a ship type of -1 still falls back to the solid type. The node is reused, so the
    // last case also shows 42 being replaced.
    for (const Case& c : {Case{0, 42, solid}, Case{1, 42, 42}, Case{3, 42, 42}, Case{2, -1, solid}})
    {
        level = c.level;
        shipType = c.ship;
        SetupBaseMaterials(node_, nullptr, 0.0f, 0);
        for (irr::u32 i = 0; i < node_->getMaterialCount(); ++i)
            EXPECT_EQ(node_->getMaterial(i).MaterialType, c.type) << c.level << " " << c.ship;
    }
}

TEST_F(BaseMaterials, EveryMaterialGetsTheBlendColoursFiltersAndTheTexturesThatLoad)
{
    // The node's materials were made in SetUp, before this change, so the filter checks below show
    // the step carrying the current defaults onto existing layers.
    irr::video::TextureLayerDefaults filters = irr::video::getTextureLayerDefaults();
    filters.TrilinearFilter = true;
    filters.AnisotropicFilter = 4;
    irr::video::setMaterialDefaults(irr::video::getMaterialDefaults(), filters);
    const std::string hull = folder_.File("hull.tga");
    SetupBaseMaterials(node_, hull.c_str(), 1.5f, 0xFF102030);

    EXPECT_EQ(askedFor, hull);
    // findTexture only looks among textures already loaded, so a result that is not null proves
    // that the call above loaded the file.
    irr::video::ITexture* texture = device_.driver()->findTexture(hull.c_str());
    irr::video::ITexture* normal = device_.driver()->findTexture(normalFor.c_str());
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(normal, nullptr);
    ASSERT_EQ(node_->getMaterialCount(), 2u);
    for (irr::u32 i = 0; i < node_->getMaterialCount(); ++i)
    {
        const irr::video::SMaterial& m = node_->getMaterial(i);
        // The parameter is a float used as a carrier for packed bits, so its bit pattern is
        // compared and not its numeric value.
        EXPECT_EQ(irr::core::IR(m.MaterialTypeParam), 0x3167u);
        EXPECT_EQ(m.MaterialType, registry_.GetMaterialType(materials::ECMT_TRANSPARENT_SOLID));
        EXPECT_TRUE(m.NormalizeNormals);
        EXPECT_EQ(m.SpecularColor, irr::video::SColor(0xFF102030));
        EXPECT_EQ(m.Shininess, 1.5f);
        EXPECT_EQ(m.ColorMaterial, irr::video::ECM_NONE);
        EXPECT_EQ(m.EmissiveColor, irr::video::SColor(255, 23, 23, 23));
        EXPECT_EQ(m.DiffuseColor, irr::video::SColor(0xFFFFFFFF));
        EXPECT_TRUE(m.ZWriteEnable);
        EXPECT_EQ(m.ZBuffer, irr::video::ECFN_LESSEQUAL);
        EXPECT_EQ(m.getTexture(0), texture);
        EXPECT_EQ(m.getTexture(1), normal);
        // Covers every layer, including those that hold no texture.
        for (const irr::video::SMaterialLayer& layer : m.TextureLayer)
        {
            EXPECT_TRUE(layer.TrilinearFilter);
            EXPECT_EQ(layer.AnisotropicFilter, 4);
        }
    }

    // A texture that does not load leaves the layers as they were; the rest is applied again.
    node_->getMaterial(0).Shininess = 0.0f;
    // This path was never written to the folder. Shininess going from 0 to 2 shows that the step
    // does not stop at the failed load.
    SetupBaseMaterials(node_, folder_.File("missing.tga").c_str(), 2.0f, 0xFF000000);
    EXPECT_EQ(node_->getMaterial(0).getTexture(0), texture);
    EXPECT_EQ(node_->getMaterial(0).getTexture(1), normal);
    EXPECT_EQ(node_->getMaterial(0).Shininess, 2.0f);
}

} // namespace

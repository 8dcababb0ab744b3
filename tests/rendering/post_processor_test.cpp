// The post processor without a screen: its targets, the chain's steps (files, entry points, shader models,
// callbacks), its completion, the update's passes and composition by the frame's flags, the bright-pass
// registration and restoring, the refraction throttle and the normal-and-depth material choice.
#include "core/process_values.h"
#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "rendering/materials/effect_shader_callbacks.h"
#include "rendering/materials/material_callbacks.h"
#include "rendering/materials/screen_effect_callbacks.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "core/config.h"
#include "support/null_device.h"
#include "rendering/sprites.h"
#include "support/fake_texture.h"
#include "support/fake_video_driver.h"
#include "support/recording_shader_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using irr::core::dimension2du;
using rendering::PostProcessor;

// Tests the post processor on fake drivers that record instead of draw. ChainDriver notes the
// render targets made, cleared and removed and the material and target of each quad, and its
// RecordingGpu keeps the shader sources given for compiling. The tests build the shader chain step
// by step or run Update, then compare these records with the post processor's own materials and
// targets. The graphics level, the lag killer's overrides, the hooks, the configuration and the
// game clock are shared by the process, so they are set up around the test that needs them.
struct CompiledMaterial
{
    std::string vertex;
    std::string pixel;
    irr::video::E_VERTEX_SHADER_TYPE vertexTarget;
    std::string callback;
    irr::video::E_MATERIAL_TYPE base;
};

// Stands in for the shader compiler. Only the overload that takes source text succeeds, so a
// compiled material means the caller read the file itself and passed on its contents.
class RecordingGpu : public irr::video::IGPUProgrammingServices
{
public:
    std::vector<CompiledMaterial> compiled;

    irr::s32 addHighLevelShaderMaterial(const irr::c8* vertex, const irr::c8*, irr::video::E_VERTEX_SHADER_TYPE vs,
                                        const irr::c8* pixel, const irr::c8*, irr::video::E_PIXEL_SHADER_TYPE,
                                        const irr::c8*, const irr::c8*, irr::video::E_GEOMETRY_SHADER_TYPE,
                                        irr::scene::E_PRIMITIVE_TYPE, irr::scene::E_PRIMITIVE_TYPE, irr::u32,
                                        irr::video::IShaderConstantSetCallBack* callback,
                                        irr::video::E_MATERIAL_TYPE base, irr::s32,
                                        irr::video::E_GPU_SHADING_LANGUAGE) override
    {
        // The callback is kept as its type's name, not as a pointer, so the record stays valid
        // after the callback is gone. An empty name means no callback was given.
        compiled.push_back({vertex, pixel, vs, callback != nullptr ? typeid(*callback).name() : "", base});
        // The first material becomes 101, the second 102. The tests rely on this to get from a
        // material type back to its record, at index type - 101.
        return 100 + static_cast<irr::s32>(compiled.size());
    }
    irr::s32 addHighLevelShaderMaterialFromFiles(const irr::io::path&, const irr::c8*,
                                                 irr::video::E_VERTEX_SHADER_TYPE, const irr::io::path&,
                                                 const irr::c8*, irr::video::E_PIXEL_SHADER_TYPE,
                                                 const irr::io::path&, const irr::c8*,
                                                 irr::video::E_GEOMETRY_SHADER_TYPE, irr::scene::E_PRIMITIVE_TYPE,
                                                 irr::scene::E_PRIMITIVE_TYPE, irr::u32,
                                                 irr::video::IShaderConstantSetCallBack*, irr::video::E_MATERIAL_TYPE,
                                                 irr::s32, irr::video::E_GPU_SHADING_LANGUAGE) override
    {
        // -1 is the engine's answer for a material that could not be made. A chain going through
        // the file overloads would fail the tests' check for types of at least 101.
        return -1;
    }
    irr::s32 addHighLevelShaderMaterialFromFiles(irr::io::IReadFile*, const irr::c8*,
                                                 irr::video::E_VERTEX_SHADER_TYPE, irr::io::IReadFile*,
                                                 const irr::c8*, irr::video::E_PIXEL_SHADER_TYPE, irr::io::IReadFile*,
                                                 const irr::c8*, irr::video::E_GEOMETRY_SHADER_TYPE,
                                                 irr::scene::E_PRIMITIVE_TYPE, irr::scene::E_PRIMITIVE_TYPE, irr::u32,
                                                 irr::video::IShaderConstantSetCallBack*, irr::video::E_MATERIAL_TYPE,
                                                 irr::s32, irr::video::E_GPU_SHADING_LANGUAGE) override
    {
        return -1;
    }
    irr::s32 addShaderMaterial(const irr::c8*, const irr::c8*, irr::video::IShaderConstantSetCallBack*,
                               irr::video::E_MATERIAL_TYPE, irr::s32) override
    {
        return -1;
    }
    irr::s32 addShaderMaterialFromFiles(irr::io::IReadFile*, irr::io::IReadFile*,
                                        irr::video::IShaderConstantSetCallBack*, irr::video::E_MATERIAL_TYPE,
                                        irr::s32) override
    {
        return -1;
    }
    irr::s32 addShaderMaterialFromFiles(const irr::io::path&, const irr::io::path&,
                                        irr::video::IShaderConstantSetCallBack*, irr::video::E_MATERIAL_TYPE,
                                        irr::s32) override
    {
        return -1;
    }
};

// One record per addRenderTargetTexture call, in the order of the calls. The tests index the list
// with the post processor's target numbers, so the targets have to be made in that order.
struct MadeTarget
{
    std::string name;
    dimension2du size;
    irr::video::ECOLOR_FORMAT format;
};

// The recording driver behind the post processor. It owns the textures it makes: each starts with
// the driver's reference, which goes either in removeTexture or, for those still live at the end,
// in the destructor.
class ChainDriver : public FakeVideoDriver
{
public:
    ~ChainDriver() override
    {
        for (FakeTexture* texture : live)
            texture->drop();
    }
    // The shader models the chain asks about. A test erases entries before making the post
    // processor to play a weaker graphics card.
    std::set<irr::video::E_VIDEO_DRIVER_FEATURE> features{irr::video::EVDF_PIXEL_SHADER_2_0,
                                                          irr::video::EVDF_VERTEX_SHADER_3_0,
                                                          irr::video::EVDF_PIXEL_SHADER_3_0};
    RecordingGpu gpu;
    std::vector<MadeTarget> made;
    std::vector<std::string> removed;
    std::vector<std::string> cleared;
    std::set<FakeTexture*> live;
    dimension2du screen{800, 600};

    bool queryFeature(irr::video::E_VIDEO_DRIVER_FEATURE feature) const override
    {
        return features.count(feature) > 0;
    }
    irr::video::IGPUProgrammingServices* getGPUProgrammingServices() override { return &gpu; }
    const dimension2du& getScreenSize() const override { return screen; }
    irr::video::ITexture* addRenderTargetTexture(const dimension2du& size, const irr::io::path& name,
                                                 irr::video::ECOLOR_FORMAT format, irr::u32) override
    {
        made.push_back({name.c_str(), size, format});
        auto* texture = new FakeTexture(name, size.Width, size.Height, true);
        live.insert(texture);
        return texture;
    }
    void removeTexture(irr::video::ITexture* texture) override
    {
        // The cast holds only for FakeTexture objects, such as those made by
        // addRenderTargetTexture.
        auto* fake = static_cast<FakeTexture*>(texture);
        // The name is copied out first, because the drop below can delete the texture.
        removed.push_back(texture->getName().getPath().c_str());
        live.erase(fake);
        fake->drop();
    }
    bool setRenderTarget(irr::video::ITexture* texture, bool, bool, irr::video::SColor) override
    {
        // Every switch to a target through this overload is noted here, whatever the clear flags
        // say, with null standing for the frame buffer. A test interested in clearing alone
        // therefore empties the list first.
        cleared.push_back(texture != nullptr ? texture->getName().getPath().c_str() : "frame");
        target = texture != nullptr ? texture->getName().getPath().c_str() : "frame";
        targetSize = texture != nullptr ? texture->getSize() : screen;
        return true;
    }
    bool setRenderTarget(irr::video::E_RENDER_TARGET, bool, bool, irr::video::SColor) override
    {
        // The overload by target kind treats every kind as the frame buffer and adds nothing to
        // the cleared list.
        target = "frame";
        targetSize = screen;
        return true;
    }
    const dimension2du& getCurrentRenderTargetSize() const override { return targetSize; }
    void setMaterial(const irr::video::SMaterial& material) override { current = material; }
    void drawVertexPrimitiveList(const void*, irr::u32, const void*, irr::u32, irr::video::E_VERTEX_TYPE,
                                 irr::scene::E_PRIMITIVE_TYPE, irr::video::E_INDEX_TYPE) override
    {
        // Stores copies of the target's name and the current material. Changes made to the
        // material after the draw, such as restored filters, do not reach the record.
        quads.push_back({target, current});
    }
    bool copyRenderTarget(irr::video::ITexture* source, irr::video::ITexture*, bool) override
    {
        // Only the source is noted. A null source means the copy was taken from the back buffer.
        copies.push_back(source != nullptr ? source->getName().getPath().c_str() : "back buffer");
        return true;
    }

    struct QuadDraw
    {
        std::string target;
        irr::video::SMaterial material;
    };
    std::vector<QuadDraw> quads;
    std::vector<std::string> copies;
    std::string target = "frame";
    // Takes the default size of 800 by 600, since screen is declared earlier and so initialised
    // first. A test that changes screen later sees the new size here only after the next switch to
    // the frame.
    dimension2du targetSize = screen;
    irr::video::SMaterial current;
};

// The graphics level the post processor reads, for the length of a test.
class GraphicsLevel
{
public:
    explicit GraphicsLevel(int32_t level) : saved_(GetSobServices().effectsDetailLevel)
    {
        value = level;
        // The service is a plain function pointer, so the lambda can capture nothing and the level
        // has to be static. Two of these objects alive at once would share one level.
        GetSobServices().effectsDetailLevel = [] { return value; };
    }
    ~GraphicsLevel() { GetSobServices().effectsDetailLevel = saved_; }
    static inline int32_t value = 0;

private:
    int32_t (*saved_)();
};

// The real shader files, so the chain tests also check the contents of the data folder. Tests that
// need no shaders pass an empty path instead, and the chain then finishes at once.
const std::string kShaders = std::string(QV_DATA_DIR) + "/shaders";

// Builds the chain to its end; the number of calls it took.
int BuildAll(PostProcessor& post)
{
    // Counts the constructor's step, the calls that return false and the last one that returns
    // true. With 28 steps that is 1 + 26 + 1.
    int calls = 1; // the constructor's
    while (!post.BuildChain())
        ++calls;
    return calls + 1;
}

bool Defines(const std::string& source, const std::string& entry)
{
    // The line break is part of the search, so pixelMain does not match a source that defines
    // ENTRY_pixelMainAdapt.
    return source.find("#define ENTRY_" + entry + "\n") != std::string::npos;
}

TEST(PostProcessorChain, BuildsEveryStepWithItsFileEntryShaderModelAndCallback)
{
    GraphicsLevel level(2);
    ChainDriver driver;
    PostProcessor post(&driver, nullptr, kShaders.c_str(), dimension2du(0, 0));
    // The constructor ran step 0; the chain completes on the call that passes step 27.
    EXPECT_EQ(BuildAll(post), 28);

    // The file mark is a phrase looked for in the pixel shader's source, which shows which file
    // was loaded. An empty mark is found in any text, so those rows check only the entry point,
    // the shader model and the callback.
    struct Expected
    {
        int32_t material;
        const char* fileMark;
        const char* pixelEntry;
        irr::video::E_VERTEX_SHADER_TYPE target;
        const std::type_info& callback;
    };
    const Expected table[] = {
        {rendering::kSimplePresent, "Copies the scene target", "pixelMain", irr::video::EVST_VS_2_0,
         typeid(materials::ScreenQuadCB)},
        {rendering::kBloomAndDistort, "Bloom of the scene", "pixelMain", irr::video::EVST_VS_3_0,
         typeid(materials::ZoomShaderCallback)},
        {rendering::kShip, "", "pixelMain", irr::video::EVST_VS_3_0, typeid(materials::ShipMaterialCB)},
        {rendering::kPlanetSpecular, "", "pixelMain", irr::video::EVST_VS_3_0, typeid(materials::PlanetMaterialCB)},
        {rendering::kScreenInterference, "Screen interference", "pixelMain", irr::video::EVST_VS_2_0,
         typeid(materials::ScreenInterferenceCB)},
        {rendering::kLuminanceIterate + 4, "Scene luminance", "pixelMainIterate", irr::video::EVST_VS_2_0,
         typeid(materials::ScreenQuadCB)},
        {rendering::kLuminanceAdapt, "Scene luminance", "pixelMainAdapt", irr::video::EVST_VS_2_0,
         typeid(materials::ScreenQuadCB)},
        {rendering::kNormalDepthBump, "normal map of layer 1", "pixelMain", irr::video::EVST_VS_2_0,
         typeid(rendering::NormalDepthCB)},
        {rendering::kSSAOProcessOrtho, "orthographic camera", "pixelMain", irr::video::EVST_VS_3_0,
         typeid(materials::ScreenQuadCB)},
        {rendering::kShipTintedGlow, "", "pixelMain", irr::video::EVST_VS_3_0,
         typeid(materials::ShipTintGlowMaterialCB)},
    };
    for (const Expected& expected : table)
    {
        SCOPED_TRACE(expected.material);
        const int32_t type = post.Material(expected.material);
        // Stops the test before the index below is formed: a material that was not compiled is -1
        // and would give an index far outside the list.
        ASSERT_GE(type, 101) << "not compiled";
        const CompiledMaterial& compiled = driver.gpu.compiled[static_cast<std::size_t>(type - 101)];
        EXPECT_NE(compiled.pixel.find(expected.fileMark), std::string::npos);
        EXPECT_TRUE(Defines(compiled.pixel, expected.pixelEntry));
        EXPECT_EQ(compiled.vertexTarget, expected.target);
        EXPECT_EQ(compiled.callback, expected.callback.name());
    }
    // Every material of the table was compiled; at HIGH with shader model 3 the ship files are the P3 ones.
    for (int32_t i = 0; i < rendering::kPostMaterialCount; ++i)
        EXPECT_GE(post.Material(i), 101) << i;
    EXPECT_NE(driver.gpu.compiled[static_cast<std::size_t>(post.Material(rendering::kShip) - 101)].pixel.find(
                  "#version 130"),
              std::string::npos);
    // The chain starts again at 0 for the next post processor.
    driver.gpu.compiled.clear();
    PostProcessor second(&driver, nullptr, kShaders.c_str(), dimension2du(0, 0));
    ASSERT_EQ(driver.gpu.compiled.size(), 1u);
    EXPECT_NE(driver.gpu.compiled[0].pixel.find("faint grid"), std::string::npos);
    // Runs the second chain to its end as well, so the test leaves no half-built chain behind.
    while (!second.BuildChain())
    {
    }
}

TEST(PostProcessorChain, WithoutVertexShader3SkipsThePlanetsAndUsesTheP2ShipFiles)
{
    GraphicsLevel level(3);
    ChainDriver driver;
    driver.features.erase(irr::video::EVDF_VERTEX_SHADER_3_0);
    PostProcessor post(&driver, nullptr, kShaders.c_str(), dimension2du(0, 0));
    // The call count is still 28: a step whose material is skipped takes its call all the same.
    EXPECT_EQ(BuildAll(post), 28);
    for (int32_t planet : {rendering::kPlanetSolid, rendering::kPlanetSpecular, rendering::kPlanetAdditive})
        EXPECT_EQ(post.Material(planet), -1);
    // The level is the highest used in these tests, yet the ship gets the files for the lower
    // shader model. What the driver supports limits the choice, not the level alone.
    const CompiledMaterial& ship = driver.gpu.compiled[static_cast<std::size_t>(post.Material(rendering::kShip) - 101)];
    EXPECT_EQ(ship.vertexTarget, irr::video::EVST_VS_2_0);
    EXPECT_NE(ship.vertex.find("#version 120"), std::string::npos);
}

TEST(PostProcessorChain, CompletesAtOnceWithoutPixelShadersOrAFolder)
{
    GraphicsLevel level(1);
    ChainDriver noShaders;
    // The shader folder is valid here, so the missing pixel shader support alone has to end the
    // chain. The second half turns this round, with full support and no folder.
    noShaders.features.clear();
    PostProcessor first(&noShaders, nullptr, kShaders.c_str(), dimension2du(0, 0));
    EXPECT_TRUE(first.BuildChain());
    EXPECT_TRUE(noShaders.gpu.compiled.empty());
    EXPECT_EQ(first.Material(rendering::kSimplePresent), -1);

    ChainDriver noFolder;
    PostProcessor second(&noFolder, nullptr, "", dimension2du(0, 0));
    EXPECT_TRUE(second.BuildChain());
    EXPECT_TRUE(noFolder.gpu.compiled.empty());
}

TEST(PostProcessorTargets, SizesFormatsClearingAndRemovalFollowTheTables)
{
    struct Case
    {
        int32_t level;
        dimension2du requested;
        dimension2du full;
        irr::video::ECOLOR_FORMAT base;
    };
    // A requested size of 0 by 0 means the driver's screen size. In the second case the width is
    // given, so its height of 0 is taken as it stands and not filled in from the screen. The base
    // format is floating point at level 3 and left to the driver at level 1.
    const Case cases[] = {
        {3, {0, 0}, {800, 600}, irr::video::ECF_A16B16G16R16F},
        {1, {1024, 0}, {1024, 0}, irr::video::ECF_UNKNOWN},
    };
    for (const Case& c : cases)
    {
        GraphicsLevel level(c.level);
        // Declared outside the inner block, so the driver's records can still be read after the
        // post processor has been destroyed.
        ChainDriver driver;
        {
            PostProcessor post(&driver, nullptr, "", c.requested);
            ASSERT_EQ(driver.made.size(), static_cast<std::size_t>(rendering::kPostTargetCount));
            EXPECT_EQ(driver.made[0].name, "screenRTT");
            EXPECT_EQ(driver.made[0].size, c.full);
            EXPECT_EQ(driver.made[0].format, c.base);
            EXPECT_EQ(driver.made[rendering::kDistortion].size,
                      dimension2du(c.full.Width / 2, c.full.Height / 2));
            // The luminance target keeps its fixed size and floating-point format in both cases,
            // whatever the screen size and the level are.
            EXPECT_EQ(driver.made[rendering::kLuminance0].size, dimension2du(729, 729));
            EXPECT_EQ(driver.made[rendering::kLuminance0].format, irr::video::ECF_A16B16G16R16F);
            EXPECT_EQ(driver.made[rendering::kAdaptedB].name, "adaptLuminanceRTT1");
            // Making the post processor may already have switched targets, and those entries would
            // upset the count below.
            driver.cleared.clear();
            post.ClearTargets();
            ASSERT_EQ(driver.cleared.size(), static_cast<std::size_t>(rendering::kPostTargetCount));
            EXPECT_EQ(driver.cleared[3], "DistortRTT");
            EXPECT_EQ(driver.cleared.back(), "ssaoRTT");
            EXPECT_EQ(rendering::GetPostProcessor(), &post);
        }
        EXPECT_EQ(rendering::GetPostProcessor(), nullptr);
        ASSERT_EQ(driver.removed.size(), static_cast<std::size_t>(rendering::kPostTargetCount));
        // Removal runs opposite to creation: the last target made goes first and the screen target
        // last. An empty live set afterwards shows that no target was left out.
        EXPECT_EQ(driver.removed.front(), "ssaoRTT");
        EXPECT_EQ(driver.removed.back(), "screenRTT");
        EXPECT_TRUE(driver.live.empty());
    }
}

// A node with two materials whose drawing records what its materials were.
class MaterialNode : public irr::scene::ISceneNode
{
public:
    MaterialNode() : ISceneNode(nullptr, nullptr) {}
    // Notes a copy of the first material as it is at the moment of drawing, which is the only time
    // the post processor's temporary changes can be seen.
    void render() override { drawn.push_back(materials[0]); }
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box; }
    irr::u32 getMaterialCount() const override { return 2; }
    // Returns a reference into the array, so the post processor changes the node's own materials
    // and has to put them back itself.
    irr::video::SMaterial& getMaterial(irr::u32 i) override { return materials[i]; }

    irr::video::SMaterial materials[2];
    std::vector<irr::video::SMaterial> drawn;
    irr::core::aabbox3d<irr::f32> box;
};

TEST(BrightPassNodes, RegisteredOncePerModeAndGoneWithTheNodesAnimators)
{
    GraphicsLevel level(2);
    ChainDriver driver;
    PostProcessor post(&driver, nullptr, "", dimension2du(0, 0));
    auto* node = new MaterialNode();
    FakeTexture glow("glow.png", 4, 4);
    // The same node, mode and texture are registered twice. The second call must add neither an
    // entry nor a texture reference, which is why the count below is 2: one for the test and one
    // for the entry.
    post.AddBrightPassNode(node, 4, &glow, irr::video::SColor(0xFFFFFFFF));
    post.AddBrightPassNode(node, 4, &glow, irr::video::SColor(0xFFFFFFFF));
    post.AddBrightPassNode(node, 5, nullptr, irr::video::SColor(0xFF00FF00));
    // Mode 6 is for ray nodes only.
    post.AddBrightPassNode(node, 6, nullptr, irr::video::SColor(0));
    EXPECT_EQ(post.BrightNodes().size(), 2u);
    EXPECT_EQ(node->getAnimators().size(), 2u);
    EXPECT_EQ(glow.getReferenceCount(), 2);

    // Disabling leaves the entries in the list. The removal after it takes only the one with mode
    // 4 and releases its texture, while mode 5 of the same node stays.
    post.SetBrightPassNodeEnabled(node, false);
    post.RemoveBrightPassNode(node, 4);
    ASSERT_EQ(post.BrightNodes().size(), 1u);
    EXPECT_EQ(post.BrightNodes()[0].mode, 5);
    EXPECT_EQ(glow.getReferenceCount(), 1);

    // Each registration is tied to an animator on the node. When the animators go, as they also do
    // with a deleted node, the entries disappear and the post processor holds no pointer to a dead
    // node.
    node->removeAnimators();
    EXPECT_TRUE(post.BrightNodes().empty());
    // Made without a parent, the node holds its own reference until told it has none.
    node->setParent(nullptr);
    node->drop();
}

TEST(BrightPassNodes, EveryChangedFieldIsRestoredAfterTheDrawing)
{
    GraphicsLevel level(2);
    ChainDriver driver;
    PostProcessor post(&driver, nullptr, "", dimension2du(0, 0));
    FakeTexture glow("glow.png", 4, 4);
    FakeTexture hull("hull.png", 4, 4);
    for (int32_t mode : {1, 2, 4, 5, 7, 8, 10})
    {
        SCOPED_TRACE(mode);
        MaterialNode node;
        irr::video::SMaterial& m = node.materials[0];
        // The fields get values unlike those of a default material, so one that is reset to its
        // default instead of being restored makes the comparison fail.
        m.MaterialType = irr::video::EMT_SOLID;
        m.Lighting = false;
        m.DiffuseColor = irr::video::SColor(60, 10, 20, 30);
        m.EmissiveColor = irr::video::SColor(0);
        m.SpecularColor = irr::video::SColor(255, 1, 2, 3);
        m.TextureLayer[0].Texture = &hull;
        m.ZBuffer = irr::video::ECFN_ALWAYS;
        node.materials[1] = m;
        // Modes 7 and 8 start from a hidden node. The check after the drawing wants the visibility
        // back as it was, so a mode that shows the node for its drawing has to hide it again.
        node.setVisible(mode != 7 && mode != 8);
        const irr::video::SMaterial before = m;
        rendering::BrightnessNode entry{true, &node, mode, &glow, irr::video::SColor(0xFF00FF00)};
        // Twice: a second frame starts from the first frame's restored materials.
        post.DrawBrightNode(entry);
        post.DrawBrightNode(entry);
        EXPECT_TRUE(m == before);
        EXPECT_TRUE(node.materials[1] == before);
        EXPECT_EQ(node.isVisible(), mode != 7 && mode != 8);
        // Looks at the second drawing, where anything left over from the first would show. The
        // node is drawn with the glow texture, the entry's colour as emissive and a diffuse alpha
        // of 180 in place of its own 60.
        if (mode == 4)
        {
            ASSERT_EQ(node.drawn.size(), 2u);
            EXPECT_EQ(node.drawn[1].MaterialType, irr::video::EMT_ONETEXTURE_BLEND);
            EXPECT_EQ(node.drawn[1].TextureLayer[0].Texture, &glow);
            EXPECT_EQ(node.drawn[1].DiffuseColor.getAlpha(), 180u);
            EXPECT_EQ(node.drawn[1].EmissiveColor, irr::video::SColor(0xFF00FF00));
        }
        if (mode == 7)
        {
            EXPECT_EQ(node.drawn.size(), 2u) << "a hidden mode-7 node is drawn";
        }
    }
}

TEST(BrightPassNodes, ANodeThatDrawsItsOwnGlowIsNotRenderedAgain)
{
    GraphicsLevel level(2);
    ChainDriver driver;
    PostProcessor post(&driver, nullptr, "", dimension2du(0, 0));
    // These are static because the hook's lambda must work without captures, so it can reach only
    // objects that need none.
    static MaterialNode* ownDrawer = nullptr;
    static int ownDrawings = 0;
    rendering::PostProcessingHooks& hooks = rendering::GetPostProcessingHooks();
    // The hooks belong to the whole process. The copy is put back right after the drawing, before
    // the checks, so the other tests find them as they were.
    const rendering::PostProcessingHooks saved = hooks;
    hooks.renderOwnPass = [](irr::scene::ISceneNode* node)
    {
        // False means the hook did not draw the node, and the post processor renders it in the
        // usual way. True has to keep render from being called, or the glow would be drawn twice.
        if (node != ownDrawer)
            return false;
        ++ownDrawings;
        return true;
    };
    MaterialNode own;
    MaterialNode plain;
    ownDrawer = &own;
    for (MaterialNode* node : {&own, &plain})
        post.DrawBrightNode(rendering::BrightnessNode{true, node, 5, nullptr, irr::video::SColor(0xFFFFFFFF)});
    hooks = saved;
    EXPECT_EQ(ownDrawings, 1);
    EXPECT_TRUE(own.drawn.empty());
    EXPECT_EQ(plain.drawn.size(), 1u);
}

// Update on a fake driver over a null device's scene: the flags choose the passes and the composition.
class PostProcessorUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The camera becomes the scene's active one, the engine's default for a newly added
        // camera.
        camera = scene.scene()->addCameraSceneNode(scene.scene()->getRootSceneNode());
        manager.emplace(scene.device, nullptr);
        rendering::SetRenderingManager(&*manager);
        PublishConfig(&config);
    }
    void TearDown() override
    {
        // The configuration and the manager are members of the fixture, so the global pointers to
        // them are cleared before the members are destroyed.
        PublishConfig(nullptr);
        rendering::SetRenderingManager(nullptr);
    }
    // The quad draws of one update, as (target, material) pairs.
    std::vector<ChainDriver::QuadDraw> Frame(PostProcessor& post)
    {
        // The lists are emptied first, so the result holds one update only. It is returned as a
        // copy and stays valid when the next update clears them again.
        driver.quads.clear();
        driver.copies.clear();
        post.Update();
        return driver.quads;
    }

    // Declared first and therefore destroyed last: the manager is built on this device and has to
    // go before it.
    NullDevice scene;
    irr::scene::ICameraSceneNode* camera = nullptr;
    // Optional because it is built in SetUp, after the camera has been added to the scene.
    std::optional<rendering::RenderingManager> manager;
    Config config;
    ChainDriver driver;
};

TEST_F(PostProcessorUpdate, AtMediumABrightNodeGoesThroughTheBloomOfTheBrightPassAndItsCopy)
{
    GraphicsLevel level(1);
    PostProcessor post(&driver, scene.scene(), kShaders.c_str(), dimension2du(0, 0));
    while (!post.BuildChain())
    {
    }
    // An empty node draws nothing itself. Its registration alone is enough to make the update run
    // the bright pass and the bloom.
    irr::scene::ISceneNode* glowing = scene.scene()->addEmptySceneNode(scene.scene()->getRootSceneNode());
    post.AddBrightPassNode(glowing, rendering::kBrightColour, nullptr, irr::video::SColor(0xFFFFFFFF));
    const std::vector<ChainDriver::QuadDraw> quads = Frame(post);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads.back().target, "frame");
    EXPECT_EQ(quads.back().material.MaterialType, post.Material(rendering::kBloom));
    // In the final quad layer 0 is the scene and layer 2 the copy of the bright pass. The single
    // recorded copy shows that the bright pass is copied once in a frame.
    EXPECT_EQ(quads.back().material.TextureLayer[0].Texture, post.Target(rendering::kSceneColour));
    EXPECT_EQ(quads.back().material.TextureLayer[2].Texture, post.Target(rendering::kBrightPassCopy));
    EXPECT_EQ(driver.copies, std::vector<std::string>{"BrightnessRTT"});
    // Removed while the post processor still exists, since the node's registration hangs on its
    // animators and goes with them.
    glowing->remove();
}

// The bloom point samples the scene and the bright pass only where its pixels fall on their texel centres and
// a bilinear read returns the texel alone: targets of the frame buffer's size and no anisotropic filter. The
// quad's layers have their filters back after the drawing.
TEST_F(PostProcessorUpdate, TheBloomPointSamplesTheSceneAndTheBrightPassOnlyOnTheirTexelCentres)
{
    GraphicsLevel level(1);
    PostProcessor post(&driver, scene.scene(), kShaders.c_str(), dimension2du(0, 0));
    while (!post.BuildChain())
    {
    }
    irr::scene::ISceneNode* glowing = scene.scene()->addEmptySceneNode(scene.scene()->getRootSceneNode());
    post.AddBrightPassNode(glowing, rendering::kBrightColour, nullptr, irr::video::SColor(0xFFFFFFFF));
    const int32_t renderres = LagKillerTypeIndex("renderres");
    struct Case
    {
        const char* name;
        float reduction;
        irr::u8 anisotropy;
        bool pointSampled;
    };
    // Each of the two conditions is broken alone: a render size reduced by half, then an
    // anisotropic filter at the full size. The first case meets both and is the only one to expect
    // point sampling. The reduction of -1 gives the full size.
    for (const Case& c : {Case{"full size", -1.0f, 0, true}, Case{"reduced size", 0.5f, 0, false},
                          Case{"anisotropic", -1.0f, 16, false}})
    {
        SCOPED_TRACE(c.name);
        SetLagKillerOverride(renderres, c.reduction);
        // Sets known filters on the quad's layers before each frame, so that the drawn and the
        // restored values can both be compared with them.
        for (irr::video::SMaterialLayer& layer : post.Quad().getMaterial().TextureLayer)
        {
            layer.BilinearFilter = true;
            layer.TrilinearFilter = false;
            layer.AnisotropicFilter = c.anisotropy;
        }
        const std::vector<ChainDriver::QuadDraw> quads = Frame(post);
        ASSERT_FALSE(quads.empty());
        ASSERT_EQ(quads.back().material.MaterialType, post.Material(rendering::kBloom));
        for (irr::u32 layer = 0; layer < 3; ++layer)
        {
            SCOPED_TRACE(layer);
            const irr::video::SMaterialLayer& drawn = quads.back().material.TextureLayer[layer];
            // Only layers 0 and 1 switch to point sampling. Layer 2, the bright pass copy, keeps
            // its filters in all three cases.
            const bool point = c.pointSampled && layer < 2;
            EXPECT_EQ(drawn.BilinearFilter, !point);
            EXPECT_EQ(drawn.AnisotropicFilter, point ? 0 : c.anisotropy);
            // The recorded material shows the filters during the draw, the quad's own material
            // those after it. Filters that were not put back would carry over into the next
            // drawing with this quad.
            const irr::video::SMaterialLayer& after = post.Quad().getMaterial().TextureLayer[layer];
            EXPECT_TRUE(after.BilinearFilter);
            EXPECT_EQ(after.AnisotropicFilter, c.anisotropy);
        }
    }
    // The override applies to the whole process, so it is taken back for the tests that follow.
    SetLagKillerOverride(renderres, -1.0f);
    glowing->remove();
}

TEST_F(PostProcessorUpdate, AtVeryHighWithOcclusionAloneTheOcclusionIsProcessedBlurredAndComposed)
{
    GraphicsLevel level(3);
    // With high dynamic range off and no bright node registered, the occlusion passes are the only
    // quads expected in this frame.
    config.SetSSAO(true);
    config.SetHDR(false);
    PostProcessor post(&driver, scene.scene(), kShaders.c_str(), dimension2du(0, 0));
    while (!post.BuildChain())
    {
    }
    const std::vector<ChainDriver::QuadDraw> quads = Frame(post);
    std::vector<irr::s32> materials;
    for (const ChainDriver::QuadDraw& quad : quads)
        materials.push_back(quad.material.MaterialType);
    // The order matters as much as the set: the occlusion has to be computed before it is blurred,
    // horizontally and then vertically, and composed last.
    const std::vector<irr::s32> expected = {post.Material(rendering::kSSAOProcess), post.Material(rendering::kBlurH),
                                            post.Material(rendering::kBlurV), post.Material(rendering::kSSAOPass)};
    EXPECT_EQ(materials, expected);
    EXPECT_EQ(quads[1].target, "NormalRTT") << "the blur's scratch is the refraction-scene target";
    EXPECT_EQ(quads.back().target, "frame");
}

// A node that notes the render target it is drawn into.
class TargetNotingNode : public irr::scene::ISceneNode
{
public:
    // Being made with the root as parent puts the node in the scene, but it does not register
    // itself for any render pass. Only a direct call of render, as the distortion pass makes,
    // draws it.
    TargetNotingNode(irr::scene::ISceneManager* scene, const ChainDriver& driver)
        : ISceneNode(scene->getRootSceneNode(), scene), driver_(driver)
    {
    }
    // Reads the target from the driver that was given to the post processor, where the target
    // switches take place.
    void render() override { drawnInto.push_back(driver_.target); }
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }

    std::vector<std::string> drawnInto;

private:
    const ChainDriver& driver_;
    irr::core::aabbox3d<irr::f32> box_;
};

TEST_F(PostProcessorUpdate, DistortionNodesAndRefractionSpritesAreDrawnIntoTheirTargetsAndComposed)
{
    // Outlives the post processor and every material that names it (the driver's current one included).
    FakeTexture bump("refbump.png", 4, 4);
    GraphicsLevel level(3);
    config.SetSSAO(false);
    config.SetHDR(false);
    PostProcessor post(&driver, scene.scene(), kShaders.c_str(), dimension2du(0, 0));
    BuildAll(post);
    const std::string distortion = post.Target(rendering::kDistortion)->getName().getPath().c_str();
    const std::string normals = post.Target(rendering::kRefractionNormals)->getName().getPath().c_str();
    // Counts one frame's quads that went into the target of the given name.
    const auto drawsInto = [](const std::vector<ChainDriver::QuadDraw>& quads, const std::string& target)
    {
        return std::count_if(quads.begin(), quads.end(),
                             [&](const ChainDriver::QuadDraw& quad) { return quad.target == target; });
    };

    // Nothing registered: neither pass runs.
    auto* trail = new TargetNotingNode(scene.scene(), driver);
    // The root node keeps the trail alive from here on, until remove takes it out of the scene.
    trail->drop();
    std::vector<ChainDriver::QuadDraw> quads = Frame(post);
    EXPECT_TRUE(trail->drawnInto.empty());
    EXPECT_EQ(drawsInto(quads, normals), 0);
    ASSERT_FALSE(quads.empty());
    EXPECT_NE(quads.back().material.MaterialType, post.Material(rendering::kDistortPass));

    post.AddDistortionNode(trail);
    // Refraction sprites are throttled by the game clock, and a sprite asked for too soon after
    // the last one is refused with null. One second is well past the 50 ms that apply without a
    // reduction.
    GameClock += 1000;
    ASSERT_NE(post.AddRefractionNode(0, &bump, {400, 300, 0}, 0.5f, 0.4f, 1.0f), nullptr);
    quads = Frame(post);
    EXPECT_EQ(trail->drawnInto, std::vector<std::string>{distortion});
    // Takes the first quad drawn into the refraction normals. It has to be the sprite, with the
    // bubble material and the bump texture on layer 0.
    const auto sprite = std::find_if(quads.begin(), quads.end(), [&](const ChainDriver::QuadDraw& quad)
                                     { return quad.target == normals; });
    ASSERT_NE(sprite, quads.end());
    EXPECT_EQ(sprite->material.MaterialType, post.Material(rendering::kRefBubble));
    EXPECT_EQ(sprite->material.TextureLayer[0].Texture, &bump);
    EXPECT_EQ(quads.back().target, "frame");
    EXPECT_EQ(quads.back().material.MaterialType, post.Material(rendering::kDistortPass));
    // The last quad composes the frame and reads the distortion target on layer 1, so the trail
    // drawn there reaches the picture.
    EXPECT_EQ(quads.back().material.TextureLayer[1].Texture, post.Target(rendering::kDistortion));
    trail->remove();
    quads.clear();
    // The driver belongs to the fixture and outlives this function's texture. Its recorded draws
    // and current material are emptied, so that none of them is left pointing at the bump texture.
    driver.quads.clear();
    driver.current = irr::video::SMaterial();
}

TEST_F(PostProcessorUpdate, AReducedRenderSizeMakesTheTargetsAgainAtTheNewSize)
{
    GraphicsLevel level(1);
    // Set before the post processor is made, since a requested size of 0 by 0 makes the
    // constructor take the screen size.
    driver.screen = dimension2du(1920, 1080);
    PostProcessor post(&driver, scene.scene(), "", dimension2du(0, 0));
    const int32_t renderres = LagKillerTypeIndex("renderres");
    SetLagKillerOverride(renderres, 0.95f);
    // Drops the records of the constructor's targets, so the first entry below is one made again
    // by the update.
    driver.made.clear();
    Frame(post);
    ASSERT_FALSE(driver.made.empty());
    EXPECT_EQ(driver.made[0].name, "ScreenRTT.1");
    // A reduction of 0.95 gives a tenth of each side, 192 by 108, and not the 96 by 54 that 1 -
    // 0.95 would leave.
    EXPECT_EQ(driver.made[0].size, dimension2du(192, 108));
    SetLagKillerOverride(renderres, -1.0f);
    driver.made.clear();
    Frame(post);
    // Once the override is lifted the next update returns to the full size by itself, making the
    // targets once more.
    EXPECT_EQ(post.RenderSize(), dimension2du(1920, 1080));
    EXPECT_EQ(driver.made[0].size, dimension2du(1920, 1080));
}

TEST(RefractionNodes, ThrottledByTheLagKillerAndNotMadeWhileSuspended)
{
    GraphicsLevel level(2);
    ChainDriver driver;
    // Before the post processor, whose refraction nodes hold it until they go.
    FakeTexture bubble("bubble.png", 4, 4);
    PostProcessor post(&driver, nullptr, "", dimension2du(0, 0));
    const int32_t refraction = LagKillerTypeIndex("refraction");
    const int64_t savedClock = GameClock;
    // Starts the clock at a large value, so the first sprite is not held back by the time of an
    // earlier one.
    GameClock = 1000000;
    SetLagKillerOverride(refraction, 0.0f);
    rendering::RefractionNode* first = post.AddRefractionNode(1, &bubble, {0, 0, 0}, 1.0f, 10.0f, 2.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(bubble.getReferenceCount(), 2);
    GameClock += 49;
    // 49 ms after the first sprite the second is refused, and at 50 ms it is made. The refused
    // attempt does not restart the wait, or the one a millisecond later would fail too.
    EXPECT_EQ(post.AddRefractionNode(1, &bubble, {0, 0, 0}, 1.0f, 10.0f, 2.0f), nullptr);
    GameClock += 1;
    EXPECT_NE(post.AddRefractionNode(0, &bubble, {0, 0, 0}, 1.0f, 10.0f, 2.0f), nullptr);
    // Half reduced: 775 ms between sprites.
    SetLagKillerOverride(refraction, 0.5f);
    GameClock += 774;
    // The wait is shared by both kinds of sprite. The last sprite of kind 1 is 824 ms old here,
    // beyond the 775, yet it is refused because one of kind 0 was made 774 ms ago.
    EXPECT_EQ(post.AddRefractionNode(1, &bubble, {0, 0, 0}, 1.0f, 10.0f, 2.0f), nullptr);
    GameClock += 1;
    // The wait is over at this point, so only the suspension can be the reason for the null.
    post.suspended = true;
    EXPECT_EQ(post.AddRefractionNode(1, &bubble, {0, 0, 0}, 1.0f, 10.0f, 2.0f), nullptr);
    post.suspended = false;
    SetLagKillerOverride(refraction, 0.99f);
    // At the same clock time a reduction of 0.99 still refuses the sprite, while 0.5 allows it
    // below. Neither this refusal nor the suspended one used up the turn.
    EXPECT_EQ(post.AddRefractionNode(1, &bubble, {0, 0, 0}, 1.0f, 10.0f, 2.0f), nullptr);
    SetLagKillerOverride(refraction, 0.5f);
    EXPECT_NE(post.AddRefractionNode(1, &bubble, {0, 0, 0}, 1.0f, 10.0f, 2.0f), nullptr);
    // The three calls that returned a node: the first, the one at 50 ms and the last.
    EXPECT_EQ(post.RefractionNodes().size(), 3u);
    SetLagKillerOverride(refraction, -1.0f);
    GameClock = savedClock;
}

TEST(NormalDepthMaterial, ShipsPlanetsAndTheSolidCustomMaterialsAreDrawnWithTheNormalDepthShaders)
{
    irr::video::SMaterial material;
    // A type outside the engine's built-in materials. With no post processor there is nothing to
    // compare it with, and the answer has to be false.
    material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(500);
    EXPECT_FALSE(rendering::SelectNormalDepthMaterial(material)) << "without a post processor";

    GraphicsLevel level(3);
    ChainDriver driver;
    PostProcessor post(&driver, nullptr, kShaders.c_str(), dimension2du(0, 0));
    while (!post.BuildChain())
    {
    }
    FakeTexture normals("normals.png", 4, 4);
    // Runs the choice on a fresh material and returns the type it ends up with. The flag that
    // tells whether the material is drawn in the normal and depth pass comes back through the
    // reference.
    const auto select = [](int32_t type, irr::video::ITexture* layer1, bool& drawn)
    {
        irr::video::SMaterial m;
        m.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
        m.TextureLayer[1].Texture = layer1;
        drawn = rendering::SelectNormalDepthMaterial(m);
        return static_cast<int32_t>(m.MaterialType);
    };
    bool drawn = false;
    // A ship material with a texture on layer 1 takes the variant that reads a normal map. Without
    // one it takes the plain shader, and a planet takes the plain shader even with a texture
    // there.
    EXPECT_EQ(select(post.Material(rendering::kShipSpecular), &normals, drawn),
              post.Material(rendering::kNormalDepthBump));
    EXPECT_TRUE(drawn);
    EXPECT_EQ(select(post.Material(rendering::kShip), nullptr, drawn), post.Material(rendering::kNormalDepth));
    EXPECT_EQ(select(post.Material(rendering::kPlanetRimOnly), &normals, drawn),
              post.Material(rendering::kNormalDepth));
    // A material that is not chosen keeps its type. The built-in solid type and the post
    // processor's own bloom material both come back unchanged with false.
    EXPECT_EQ(select(irr::video::EMT_SOLID, nullptr, drawn), irr::video::EMT_SOLID);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(select(post.Material(rendering::kBloom), nullptr, drawn), post.Material(rendering::kBloom));
    EXPECT_FALSE(drawn);
}

TEST(NormalDepthCallback, SendsTheMatricesByNameAndTheBumpExtras)
{
    FakeVideoDriver driver;
    for (bool bump : {false, true})
    {
        // A new recorder for each variant, since the number of constants is compared: 3 without
        // the bump map and 6 with it, where the inverse transpose of the world matrix is one of
        // the three added.
        RecordingShaderServices services(&driver);
        rendering::NormalDepthCB callback(bump);
        callback.OnSetConstants(&services, 0);
        for (const char* name : {"Projection", "View", "World"})
        {
            const RecordedConstant* constant = services.Find(name);
            ASSERT_NE(constant, nullptr) << name;
            EXPECT_TRUE(constant->vertex);
            EXPECT_EQ(constant->values.size(), 16u);
        }
        EXPECT_EQ(services.Find("WorldInverseTranspose") != nullptr, bump);
        EXPECT_EQ(services.sets.size(), bump ? 6u : 3u);
    }
}

TEST(Sprites, TheFacingMatrixTurnsTheQuadTowardsTheCamera)
{
    const irr::core::matrix4 facing =
        CSimpleSprite::FacingMatrix({0, 0, -10}, {0, 0, 0}, {0, 1, 0}, irr::core::vector3df(5, 6, 7));
    // The camera stands at z = -10, so a quad facing it must have its +Z normal turned to -Z.
    // rotateVect leaves out the translation, which is checked on its own.
    irr::core::vector3df normal(0, 0, 1);
    facing.rotateVect(normal);
    EXPECT_NEAR(normal.Z, -1.0f, 1e-6f);
    EXPECT_EQ(facing.getTranslation(), irr::core::vector3df(5, 6, 7));
    // A camera on its own target leaves the forward vector zero rather than failing.
    const irr::core::matrix4 degenerate = CSimpleSprite::FacingMatrix({1, 1, 1}, {1, 1, 1}, {0, 1, 0}, {});
    EXPECT_EQ(degenerate[2], 0.0f);
    EXPECT_EQ(degenerate[10], 0.0f);
}

} // namespace

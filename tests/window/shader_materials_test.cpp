// The shader files of the effect and object materials on the OpenGL driver (Mesa's llvmpipe under Xvfb):
// every file compiles and links through the shader loader, and every constant its callback sends reaches a
// uniform of the program; then a picture of the effect materials, the refraction bubble and the tinted
// ship at a fixed clock.
#include "core/process_values.h"
#include "effects/point_sprite_node.h"
#include "effects/sun_node.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/materials/effect_shader_callbacks.h"
#include "rendering/materials/material_callbacks.h"
#include "rendering/materials/post_processor_scene.h"
#include "rendering/materials/shader_loader.h"
#include "rendering/materials/shader_preprocessor.h"

#include "picture_reference.h"
#include "support/recording_shader_services.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace materials;

namespace
{

// Gives the material callbacks a post processor that offers a scene manager. The pointer stays
// null until the fixture sets it.
struct ScenePostProcessor : rendering::PostProcessorScene
{
    irr::scene::ISceneManager* scene = nullptr;
    irr::scene::ISceneManager* GetSceneManager() const override { return scene; }
};

// Passes the callback's sets on to the material's own services and keeps what each answered.
class ProbeCallback : public irr::video::IShaderConstantSetCallBack
{
public:
    // Takes over the caller's reference without adding one, so a callback made with new goes
    // straight in and is dropped together with the probe.
    explicit ProbeCallback(irr::video::IShaderConstantSetCallBack* callback) : callback_(callback) {}
    ~ProbeCallback() override { callback_->drop(); }

    void OnSetMaterial(const irr::video::SMaterial& material) override { callback_->OnSetMaterial(material); }
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override
    {
        // The recorder wraps the real services, so the constants still reach the program while the
        // answer to each set is noted. A new recorder for each call means that sets holds the
        // latest call alone, while calls keeps counting.
        RecordingShaderServices recording(services->getVideoDriver(), services);
        callback_->OnSetConstants(&recording, userData);
        sets = recording.sets;
        ++calls;
    }

    std::vector<RecordedConstant> sets;
    int calls = 0;

private:
    irr::video::IShaderConstantSetCallBack* callback_;
};

// A program together with a factory for its callback. A factory is needed because some callbacks
// take the post processor, which belongs to the fixture; each call makes a new callback whose
// reference the caller owns.
struct ObjectMaterial
{
    ShaderProgramSpec program;
    std::function<irr::video::IShaderConstantSetCallBack*(rendering::PostProcessorScene*)> callback;
};

// The object materials the post processor compiles, each file with both stages.
std::vector<ObjectMaterial> ObjectMaterials()
{
    std::vector<ObjectMaterial> materials;
    for (const char* name : {"Ship", "ShipSpecular", "ShipCaustics", "ShipCausticsSpecular"})
    {
        // The specs take c_str() pointers and are returned to the caller, so the names have to
        // outlive this function.
        static std::vector<std::string> files;
        files.push_back(std::string("shaders/") + name + "MaterialP3.hlsl");
        files.push_back(std::string("shaders/") + name + "MaterialP2.hlsl");
        // Two names were just appended, so size() - 2 is the P3 file and back() the P2 file. Each
        // goes with the matching shader model, and the callback is told the same model number, 3
        // or 2.
        materials.push_back({{files[files.size() - 2].c_str(), "vertexMain", "pixelMain", ShaderModel::Three},
                             [](rendering::PostProcessorScene* p) { return new ShipMaterialCB(p, 3); }});
        materials.push_back({{files.back().c_str(), "vertexMain", "pixelMain", ShaderModel::Two},
                             [](rendering::PostProcessorScene* p) { return new ShipMaterialCB(p, 2); }});
    }
    materials.push_back(
        {{"shaders/ShipTintedSpecularMaterialP3.hlsl", "vertexMain", "pixelMain", ShaderModel::Three},
         [](rendering::PostProcessorScene* p) { return new ShipTintMaterialCB(p); }});
    materials.push_back({{"shaders/ShipTintedGlow.hlsl", "vertexMain", "pixelMain", ShaderModel::Three},
                         [](rendering::PostProcessorScene*) { return new ShipTintGlowMaterialCB(); }});
    materials.push_back({{"shaders/PlanetMaterialP.hlsl", "vertexMain", "pixelMain", ShaderModel::Three},
                         [](rendering::PostProcessorScene* p) { return new PlanetMaterialCB(p, false); }});
    materials.push_back({{"shaders/PlanetMaterialSpecP.hlsl", "vertexMain", "pixelMain", ShaderModel::Three},
                         [](rendering::PostProcessorScene* p) { return new PlanetMaterialCB(p, true); }});
    materials.push_back({{"shaders/PlanetRimOnlyP.hlsl", "vertexMain", "pixelMain", ShaderModel::Two},
                         [](rendering::PostProcessorScene* p) { return new PlanetRimOnlyMaterialCB(p); }});
    materials.push_back({{"shaders/RefBubble.hlsl", "vertexMain", "pixelMain", ShaderModel::Two},
                         [](rendering::PostProcessorScene*) { return new RefBubbleShaderCB(); }});
    materials.push_back({{"shaders/PSprites.hlsl", "vertexMain", "pixelMain", ShaderModel::Two},
                         [](rendering::PostProcessorScene*) { return new effects::PointSpriteCB(); }});
    materials.push_back({{"shaders/SunNoiseSphere.hlsl", "vertexMain", "pixelMain", ShaderModel::Three},
                         [](rendering::PostProcessorScene*) { return new effects::SunSphereNoiseCallBack(7); }});
    return materials;
}

// A quad of the given size around (x, y) at depth 10, textured across.
void DrawQuad(irr::video::IVideoDriver* driver, float x, float y, float size, irr::video::SColor colour)
{
    // The corners run bottom left, top left, top right, bottom right, and the two triangles share
    // the diagonal from 0 to 2. As y grows upwards, v is 1 at the lower edge, which keeps the
    // texture upright. A call with (32, 32) and size 32 covers 16 to 48 both ways. Material and
    // transforms must be set beforehand.
    const float h = size / 2;
    const irr::video::S3DVertex vertices[4] = {
        {x - h, y - h, 10, 0, 0, -1, colour, 0, 1},
        {x - h, y + h, 10, 0, 0, -1, colour, 0, 0},
        {x + h, y + h, 10, 0, 0, -1, colour, 1, 0},
        {x + h, y - h, 10, 0, 0, -1, colour, 1, 1},
    };
    const irr::u16 indices[6] = {0, 1, 2, 0, 2, 3};
    driver->drawIndexedTriangleList(vertices, 4, indices, 2);
}

// Opens a window for each test and sets transforms under which world units are picture pixels. A
// constructor can't use the fatal assertions, so a failed window leaves the pointers null and each
// test checks device first.
struct ShaderMaterialsTest : testing::Test
{
    static constexpr irr::u32 kWidth = 256;
    static constexpr irr::u32 kHeight = 192;

    // Members are initialised in the order of declaration, so device has to stay above driver and
    // scene, which are derived from it.
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    irr::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    irr::scene::ISceneManager* scene = device ? device->getSceneManager() : nullptr;
    ScenePostProcessor postProcessor;

    ShaderMaterialsTest()
    {
        if (device == nullptr)
            return;
        postProcessor.scene = scene;
        // One unit a pixel, y up, the origin at the bottom left.
        irr::core::matrix4 projection;
        projection.buildProjectionMatrixOrthoLH(float(kWidth), float(kHeight), 0, 100);
        irr::core::matrix4 view;
        // The orthographic volume is centred on the view's origin, reaching from -128 to 128
        // across and from -96 to 96 upwards. Moving the world by (-128, -96) puts the point (0, 0)
        // on the lower left corner.
        view.setTranslation({-float(kWidth) / 2, -float(kHeight) / 2, 0});
        driver->setTransform(irr::video::ETS_PROJECTION, projection);
        driver->setTransform(irr::video::ETS_VIEW, view);
        driver->setTransform(irr::video::ETS_WORLD, irr::core::matrix4());
    }
    ~ShaderMaterialsTest() override
    {
        if (device != nullptr)
            ClosePictureWindow(device);
    }

    // Common state for the test draws. The type must be a valid material number, which the tests
    // assert before drawing, because a failed compile gives a negative one. Depth is neither
    // tested nor written, so quads drawn over each other at the same depth all appear; drawSphere
    // turns depth back on in its own copy.
    irr::video::SMaterial Material(irr::s32 type, const char* texture) const
    {
        irr::video::SMaterial material;
        material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
        material.MaterialTypeParam = irr::video::pack_textureBlendFunc(
            irr::video::EBF_SRC_ALPHA, irr::video::EBF_ONE_MINUS_SRC_ALPHA, irr::video::EMFN_MODULATE_1X,
            irr::video::EAS_TEXTURE | irr::video::EAS_VERTEX_COLOR);
        // The blend the base material sets stays on only with a blend operation.
        material.BlendOperation = irr::video::EBO_ADD;
        material.Lighting = false;
        material.ZBuffer = irr::video::ECFN_ALWAYS;
        material.ZWriteEnable = false;
        material.BackfaceCulling = false;
        material.setTexture(0, driver->getTexture(texture));
        return material;
    }
};

} // namespace

TEST_F(ShaderMaterialsTest, EveryShaderFileCompilesAndEveryConstantItsCallbackSendsReachesTheProgram)
{
    ASSERT_NE(device, nullptr);
    // The lists below contain programs for shader model 3, so a driver without it stops the test
    // here with a clear reason instead of a row of compile failures.
    ASSERT_TRUE(driver->queryFeature(irr::video::EVDF_PIXEL_SHADER_3_0));
    ASSERT_TRUE(driver->queryFeature(irr::video::EVDF_VERTEX_SHADER_3_0));
    irr::io::IFileSystem* files = device->getFileSystem();
    scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -50});
    // Nothing in this test renders the scene through its manager, so the light is entered in the
    // list by hand for callbacks that look there.
    scene->getLightList().push_back(scene->addLightSceneNode(scene->getRootSceneNode(), {0, 50, -50}));

    // Keeps the probe next to the name used in failure messages and the material number. The test
    // holds its own reference to the probe, since the results are read after the drawing, and
    // drops it at the end.
    struct Compiled
    {
        std::string what;
        ProbeCallback* probe;
        irr::s32 type;
    };
    std::vector<Compiled> compiled;
    for (const ShaderMaterialEntry& entry : ShaderMaterialTable())
    {
        // The test's reference is kept here, unlike in the picture test, which drops its callbacks
        // as soon as the material is added.
        auto* probe = new ProbeCallback(NewShaderMaterialCallback(entry.id));
        compiled.push_back({std::string(entry.program.file) + " " + entry.program.pixelEntry, probe,
                            AddShaderMaterialFromFile(driver, files, entry.program, probe,
                                                      irr::video::EMT_ONETEXTURE_BLEND, 0)});
    }
    for (const ObjectMaterial& object : ObjectMaterials())
    {
        // These are added over the solid base material, whereas the table's effects above use the
        // blending one.
        auto* probe = new ProbeCallback(object.callback(&postProcessor));
        compiled.push_back(
            {object.program.file, probe,
             AddShaderMaterialFromFile(driver, files, object.program, probe, irr::video::EMT_SOLID, 0)});
    }

    // A program without the constants of another id: those sets answer false.
    auto* mismatched = new ProbeCallback(new LaserShaderCallback(ECMT_LASER_NEW_LIGHTNING));
    // The lightning callback is paired with the program at index 2 of the table. The checks below
    // rely on that program having WorldViewProjection but none of the callback's other four
    // constants, so reordering the table can break them.
    const irr::s32 mismatchedType = AddShaderMaterialFromFile(
        driver, files, ShaderMaterialTable()[2].program, mismatched, irr::video::EMT_ONETEXTURE_BLEND, 0);
    ASSERT_GE(mismatchedType, 0);

    // Constants are sent when something is drawn with the material, so compiling alone would leave
    // the probes empty. Each material draws one quad, all in the same place, as no picture is
    // compared here.
    driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    driver->setMaterial(Material(mismatchedType, "Textures/Particles/particle2.png"));
    DrawQuad(driver, 32, 32, 32, irr::video::SColor(255, 255, 255, 255));
    for (const Compiled& material : compiled)
    {
        // Checked before the number is used as a material type, so a failed compile names its file
        // and ends the test.
        ASSERT_GE(material.type, 0) << material.what << " does not compile";
        driver->setMaterial(Material(material.type, "Textures/Particles/particle2.png"));
        DrawQuad(driver, 32, 32, 32, irr::video::SColor(255, 255, 255, 255));
    }
    driver->endScene();

    // Fatal, because the lines below index into the list. This case proves that a set can answer
    // false, without which the checks for true further down would mean little.
    ASSERT_EQ(mismatched->sets.size(), 5u);
    EXPECT_TRUE(mismatched->sets[0].set) << "WorldViewProjection";
    for (std::size_t i = 1; i < mismatched->sets.size(); ++i)
        EXPECT_FALSE(mismatched->sets[i].set) << mismatched->sets[i].name;
    mismatched->drop();
    for (const Compiled& material : compiled)
    {
        // One quad was drawn with each material, so one call is due. None would mean that the
        // callback was never attached to its material.
        EXPECT_EQ(material.probe->calls, 1) << material.what;
        // Without this check, a callback that sent nothing would pass the loop below without
        // testing a single constant.
        EXPECT_FALSE(material.probe->sets.empty()) << material.what;
        for (const RecordedConstant& constant : material.probe->sets)
            EXPECT_TRUE(constant.set) << material.what << " lacks " << constant.name;
        // Only now, after its sets have been read, is the test's reference given up.
        material.probe->drop();
    }
}

TEST_F(ShaderMaterialsTest, ThePreprocessorKeepsTheShaderModel3BranchWhereGlsl130IsThere)
{
    ASSERT_NE(device, nullptr);
    rendering::ShaderPreprocessor preprocessor(driver, device->getFileSystem());
    // Must come before Preprocess, whose choice of branch depends on the names defined here.
    preprocessor.AddDriverFeatureDefines();
    EXPECT_NE(preprocessor.Defines().find("EVDF_VERTEX_SHADER_3_0"), nullptr);
    EXPECT_NE(preprocessor.Defines().find("EVDF_PIXEL_SHADER_2_0"), nullptr);
    // The branch that is kept has its directive turned into a comment, ## becoming //. The rest,
    // from ##else to ##endif, is blanked with its line breaks: 6 + 1 + 3 + 1 + 7 = 18 characters
    // give 18 spaces, so the text keeps its length.
    EXPECT_EQ(preprocessor.Preprocess("##ifdef EVDF_PIXEL_SHADER_3_0\nthree\n##else\ntwo\n##endif\n"),
              "//ifdef EVDF_PIXEL_SHADER_3_0\nthree\n" + std::string(18, ' ') + "\n");
    // A file through the device's file system, comments and all when it has no block.
    EXPECT_EQ(preprocessor.LoadShader("shaders/OpticalFlare.hlsl").rfind("// Optical flare", 0), 0u);
}

TEST_F(ShaderMaterialsTest, EffectMaterialsTheBubbleAndTheTintedShipMatchTheirPicture)
{
    ASSERT_NE(device, nullptr);
    irr::io::IFileSystem* files = device->getFileSystem();
    // A fixed clock gives the animated effects the same phase in each run. It is set back to 0
    // after the drawing, since the clock is global.
    GameClock = 1234;
    // Level with the middle of the 256 x 192 picture. The picture itself is projected by the
    // transforms from the fixture's constructor; the camera is there for callbacks that ask the
    // scene for one.
    scene->addCameraSceneNode(scene->getRootSceneNode(), {128, 96, -100});
    irr::scene::ILightSceneNode* light = scene->addLightSceneNode(scene->getRootSceneNode(), {40, 180, -60});
    // Repeats the node's position in the light data, as no scene pass runs here that would carry
    // it over.
    light->getLightData().Position = {40, 180, -60};
    light->getLightData().DiffuseColor = irr::video::SColorf(0.8f, 0.8f, 0.7f);
    light->getLightData().SpecularColor = irr::video::SColorf(0.6f, 0.6f, 0.6f);
    light->getLightData().Radius = 400;
    scene->getLightList().push_back(light);
    irr::scene::IMesh* sphere = scene->getGeometryCreator()->createSphereMesh(26, 24, 24);
    const char* particle = "Textures/Particles/particle2.png";

    // Cells of 64 pixels, four to a row from the top left.
    const auto cellCentre = [](int cell)
    { return irr::core::vector2df(32.0f + 64.0f * (cell % 4), 160.0f - 64.0f * (cell / 4)); };
    // Draws the shared sphere in a cell. The material comes by value, so switching on depth
    // affects this draw alone; depth is needed because back faces are not culled and the far half
    // could otherwise cover the near one. At z = 50 with radius 26 the sphere spans 24 to 76,
    // inside the 0 to 100 of the projection.
    const auto drawSphere = [&](irr::video::SMaterial material, int cell)
    {
        irr::core::matrix4 world;
        const irr::core::vector2df centre = cellCentre(cell);
        world.setTranslation({centre.X, centre.Y, 50});
        driver->setTransform(irr::video::ETS_WORLD, world);
        material.ZBuffer = irr::video::ECFN_LESSEQUAL;
        material.ZWriteEnable = true;
        driver->setMaterial(material);
        driver->drawMeshBuffer(sphere->getMeshBuffer(0));
        // Back to the identity, because DrawQuad gives its corners directly in picture coordinates
        // and would otherwise be shifted by the last sphere's cell.
        driver->setTransform(irr::video::ETS_WORLD, irr::core::matrix4());
    };

    // Material number and table id, in table order. The id is kept because the drawing below
    // treats two of the effects differently.
    std::vector<std::pair<irr::s32, int>> effects;
    for (const ShaderMaterialEntry& entry : ShaderMaterialTable())
    {
        irr::video::IShaderConstantSetCallBack* callback = NewShaderMaterialCallback(entry.id);
        effects.push_back({AddShaderMaterialFromFile(driver, files, entry.program, callback,
                                                     irr::video::EMT_ONETEXTURE_BLEND, 0),
                           entry.id});
        // The material holds its own reference to the callback, so the one from new can go at
        // once.
        callback->drop();
    }
    irr::video::IShaderConstantSetCallBack* bubbleCallback = new RefBubbleShaderCB();
    const irr::s32 bubble =
        AddShaderMaterialFromFile(driver, files, ObjectMaterials().back().program, bubbleCallback,
                                  irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL, 0);
    bubbleCallback->drop();
    irr::video::IShaderConstantSetCallBack* tintCallback = new ShipTintMaterialCB(&postProcessor);
    const irr::s32 tinted = AddShaderMaterialFromFile(
        driver, files,
        {"shaders/ShipTintedSpecularMaterialP3.hlsl", "vertexMain", "pixelMain", ShaderModel::Three},
        tintCallback, irr::video::EMT_SOLID, 0);
    tintCallback->drop();

    driver->beginScene(true, true, irr::video::SColor(255, 24, 28, 40));
    // Counts up once for each thing drawn. Cell 0 is centred at (32, 160) and cell 5 at (96, 96).
    // The picture has room for 4 x 3 = 12 cells, so the table's entries and the two draws after
    // them must not exceed that; cell 12 would fall below the lower edge.
    int cell = 0;
    for (const auto& [type, id] : effects)
    {
        ASSERT_GE(type, 0) << id;
        irr::video::SMaterial material = Material(type, particle);
        // The green part rises with the cell, 120 in the first and 150 in the fourth, so
        // neighbouring effects get different colours. It is read before cell is advanced further
        // down.
        material.DiffuseColor = irr::video::SColor(255, 255, 120 + 10 * cell, 40);
        material.AmbientColor = irr::video::SColor(255, 40, 120, 255);
        material.EmissiveColor = irr::video::SColor(255, 90, 255, 160);
        material.Shininess = 20;
        material.MaterialTypeParam2 = id == ECMT_LASER_BEAM_NEW_CORE ? 300.0f : 0.8f;
        // This effect is drawn on the sphere and the others on flat quads. Both paths advance the
        // cell exactly once.
        if (id == ECMT_ENVELOPMENT)
        {
            drawSphere(material, cell++);
            continue;
        }
        driver->setMaterial(material);
        const irr::core::vector2df centre = cellCentre(cell++);
        // A quad of 56 in a cell of 64 leaves a margin of 4 pixels on each side, so neighbours
        // don't touch.
        DrawQuad(driver, centre.X, centre.Y, 56, irr::video::SColor(255, 255, 255, 255));
    }
    ASSERT_GE(bubble, 0);
    irr::video::SMaterial bubbleMaterial = Material(bubble, particle);
    bubbleMaterial.MaterialTypeParam = 0.0f;
    bubbleMaterial.MaterialTypeParam2 = 0.9f;
    driver->setMaterial(bubbleMaterial);
    const irr::core::vector2df bubbleCentre = cellCentre(cell++);
    DrawQuad(driver, bubbleCentre.X, bubbleCentre.Y, 56, irr::video::SColor(255, 255, 255, 255));

    ASSERT_GE(tinted, 0);
    irr::video::SMaterial ship = Material(tinted, "Textures/Drones/drone_scout.png");
    ship.DiffuseColor = irr::video::SColor(255, 255, 255, 255);
    ship.Shininess = 16;
    // Layers 3 to 5 get the particle texture and layer 0 the drone's own from Material(). Layers 1
    // and 2 stay without a texture.
    for (irr::u32 layer = 3; layer < 6; ++layer)
        ship.setTexture(layer, driver->getTexture(particle));
    drawSphere(ship, cell++);

    // Read while the scene is still open, before endScene swaps the buffers. The comparison works
    // on this copy and can therefore wait until the clean-up is done.
    const Frame frame = ReadBackBuffer(kWidth, kHeight);
    driver->endScene();
    sphere->drop();
    GameClock = 0;
    ExpectMatchesReference(driver, frame, "effect_materials");
}

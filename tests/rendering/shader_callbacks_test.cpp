// The shader-constant callbacks against recording services on the null driver: which constants each sends,
// in which order, with how many floats and which values; the light rule; the zoom level; and the report of
// a constant a program lacks.

#include "rendering/materials/effect_shader_callbacks.h"
#include "rendering/materials/material_callbacks.h"
#include "rendering/materials/post_processor_scene.h"

#include "rendering/graph_services.h"

#include "game/lag_killer.h"
#include "rendering/materials/custom_materials.h"
#include "services/game_values.h"
#include "support/fake_texture.h"
#include "support/log_capture.h"
#include "support/null_device.h"
#include "support/recording_shader_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace materials;
using testing::ElementsAre;
using testing::ElementsAreArray;
using UniformNames = std::vector<std::string>;

namespace
{

// The common-constants test sets this value to 0.5, and the fixture's destructor leaves it at -1
// for whatever runs next.
constexpr int kGpuCritical = 3;

// Stands in for the post processor by answering one question, which scene to use. The pointer is
// null until the fixture's constructor fills it.
struct FakePostProcessor : rendering::PostProcessorScene
{
    irr::scene::ISceneManager* scene = nullptr;
    irr::scene::ISceneManager* GetSceneManager() const override { return scene; }
};

// GoogleTest builds a new fixture for each test, so the scene, its light list and the recorded
// constants start empty. Within one test the recordings pile up, which is why tests clear
// services.sets between runs.
struct ShaderCallbacksTest : testing::Test
{
    NullDevice null;
    FakePostProcessor postProcessor;
    // Has to stay below the null device: members are initialised in declaration order and this one
    // asks it for the driver.
    RecordingShaderServices services{null.driver()};

    ShaderCallbacksTest()
    {
        postProcessor.scene = null.scene();
        rendering::SetPostProcessorScene(&postProcessor);
    }
    ~ShaderCallbacksTest() override
    {
        // The registered pointer aims at a member of this fixture, so it is withdrawn before that
        // member is destroyed.
        rendering::SetPostProcessorScene(nullptr);
        SetLagKillerOverride(kGpuCritical, -1.0f);
    }

    // A light registered for this frame.
    irr::scene::ILightSceneNode* AddLight(irr::video::E_LIGHT_TYPE type, irr::core::vector3df position,
                                          bool visible = true)
    {
        // No frame is drawn in these tests, so the light is put on the scene's list by hand and
        // its position is written into the light data as well as the node. A hidden light is
        // listed too, which leaves it to the collecting code to check visibility.
        irr::scene::ILightSceneNode* light =
            null.scene()->addLightSceneNode(null.scene()->getRootSceneNode(), position);
        irr::video::SLight& data = light->getLightData();
        data.Type = type;
        data.Position = position;
        data.Direction = {0, 0, 1};
        data.Radius = 50.0f;
        data.DiffuseColor = irr::video::SColorf(0.2f, 0.4f, 0.6f);
        data.SpecularColor = irr::video::SColorf(1.0f, 0.5f, 0.0f);
        light->setVisible(visible);
        null.scene()->getLightList().push_back(light);
        return light;
    }

    // OnSetConstants is not given the material, so a callback has to take what it needs in
    // OnSetMaterial first. Without an argument the callback sees Irrlicht's default material.
    void Run(irr::video::IShaderConstantSetCallBack& callback, const irr::video::SMaterial& material = {})
    {
        callback.OnSetMaterial(material);
        callback.OnSetConstants(&services, 0);
    }

    // Float counts in sending order, so they line up one to one with services.Names().
    std::vector<int> Sizes() const
    {
        std::vector<int> sizes;
        for (const RecordedConstant& constant : services.sets)
            sizes.push_back(static_cast<int>(constant.values.size()));
        return sizes;
    }
    // A constant that was not sent gives an empty list, so a comparison with expected values fails
    // cleanly and no null pointer is followed.
    std::vector<float> Values(const std::string& name) const
    {
        const RecordedConstant* constant = services.Find(name);
        return constant ? constant->values : std::vector<float>{};
    }
};

// What SetCommonShaderConstants sends with no active camera, no texture offset and no GPU
// reduction. Tests that add a camera expect CamPosition as well.
const UniformNames kCommon = {"mWorld", "mWorldViewProj", "mWorldInverseTranspose"};

// The first list is taken by value, so extending it leaves kCommon untouched.
UniformNames Join(UniformNames a, const UniformNames& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(ShaderCallbacksTest, CommonConstantsFollowTheCameraTheOffsetAndTheGpuCriticalReduction)
{
    // The first call has an offset but no camera, so TextureOffset is sent and CamPosition is not.
    const float offset[2] = {0.25f, 0.5f};
    MissingConstants missing("test");
    SetCommonShaderConstants(null.scene(), &services, offset, missing);
    EXPECT_EQ(services.Names(), Join(kCommon, {"TextureOffset"}));
    EXPECT_THAT(Values("TextureOffset"), ElementsAre(0.25f, 0.5f));
    EXPECT_TRUE(services.Find("mWorld")->vertex);

    services.sets.clear();
    // A camera added this way becomes the active one, so CamPosition now appears. The null offset
    // drops TextureOffset, and the override of 0.5 drops mWorldInverseTranspose.
    null.scene()->addCameraSceneNode(null.scene()->getRootSceneNode(), {4, 5, 6});
    SetLagKillerOverride(kGpuCritical, 0.5f);
    SetCommonShaderConstants(null.scene(), &services, nullptr, missing);
    EXPECT_EQ(services.Names(), (UniformNames{"mWorld", "mWorldViewProj", "CamPosition"}));
    EXPECT_THAT(Values("CamPosition"), ElementsAre(4.0f, 5.0f, 6.0f));
    // A matrix counts 16 floats and the camera position 3.
    EXPECT_EQ(Sizes(), (std::vector<int>{16, 16, 3}));
}

TEST_F(ShaderCallbacksTest, TheLightRuleSkipsHiddenLightsStopsAtTheLimitAndZeroesTheRest)
{
    AddLight(irr::video::ELT_POINT, {10, 20, 30});
    AddLight(irr::video::ELT_POINT, {7, 7, 7}, false);
    AddLight(irr::video::ELT_DIRECTIONAL, {0, 0, 0});
    AddLight(irr::video::ELT_SPOT, {1, 1, 1});

    // With a limit of 2, the point light takes slot 0, the hidden one takes no slot, the
    // directional one takes slot 1, and the spot light comes too late.
    const ShaderLights lights = CollectShaderLights(null.scene(), 2, 4.0f);
    EXPECT_EQ(lights.count, 2);
    // Nine floats cover three slots, one past the limit, to show that unused slots are zero. The
    // directional light has no place of its own: its direction (0, 0, 1) times -10000 gives (0, 0,
    // -10000), and its attenuation below is 0.
    EXPECT_THAT(std::vector<float>(lights.positions, lights.positions + 9),
                ElementsAre(10, 20, 30, 0, 0, -10000, 0, 0, 0));
    EXPECT_THAT(std::vector<float>(lights.attenuations, lights.attenuations + 3),
                ElementsAre(0.02f, 0.0f, 0.0f));
    // The diffuse colour comes out times 1.5: 0.2, 0.4 and 0.6 become 0.3, 0.6 and 0.9, compared
    // with a tolerance because of rounding.
    EXPECT_THAT(std::vector<float>(lights.colours, lights.colours + 3),
                ElementsAre(testing::FloatEq(0.3f), testing::FloatEq(0.6f), testing::FloatEq(0.9f)));
    // The last argument, 4, scales the specular colour (1, 0.5, 0) to (4, 2, 0) for both lights.
    EXPECT_THAT(std::vector<float>(lights.speculars, lights.speculars + 6), ElementsAre(4, 2, 0, 4, 2, 0));

    // An envelopment with no lights in view sends two zero lights.
    null.scene()->getLightList().clear();
    EnvelopmentShaderCallback envelopment;
    Run(envelopment);
    EXPECT_EQ(services.Names(),
              (UniformNames{"WorldViewProj", "World", "MaterialAmbient", "MaterialDiffuse", "MaterialEmissive",
                     "SpecularExponent", "LightPositions", "LightColors", "SpecularColors", "LightAtts"}));
    // Two light slots make 6 floats for each position or colour array and 2 for the attenuations.
    EXPECT_EQ(Sizes(), (std::vector<int>{16, 16, 4, 4, 4, 1, 6, 6, 6, 2}));
    // An absent constant would give this inner loop nothing to check; the comparison of names
    // above rules that out.
    for (const char* name : {"LightPositions", "LightColors", "SpecularColors", "LightAtts"})
        for (float value : Values(name))
            EXPECT_EQ(value, 0.0f) << name;
}

TEST_F(ShaderCallbacksTest, WithoutAPostProcessorTheEnvelopmentLightsFromTheClientsScene)
{
    // Static so that the lambda, which captures nothing, can reach it.
    static irr::scene::ISceneManager* clientScene = nullptr;
    clientScene = null.scene();
    SetGraphSceneManager([] { return clientScene; });
    // The fixture registered a post processor with this same scene. Taking it away leaves the
    // graph scene manager as the source of both the camera and the lights checked below.
    rendering::SetPostProcessorScene(nullptr);
    null.scene()->addCameraSceneNode(null.scene()->getRootSceneNode(), {4, 5, 6});
    AddLight(irr::video::ELT_POINT, {10, 20, 30});

    EnvelopmentShaderCallback envelopment;
    Run(envelopment);
    // The scene dies with the fixture, so the process-wide hook is cleared before the checks.
    SetGraphSceneManager(nullptr);
    EXPECT_EQ(services.Names().front(), "CamPosition");
    EXPECT_THAT(Values("CamPosition"), ElementsAre(4.0f, 5.0f, 6.0f));
    EXPECT_THAT(Values("LightPositions"), ElementsAre(10, 20, 30, 0, 0, 0));
}

TEST_F(ShaderCallbacksTest, ShipMaterialsSendTheirLightsAtTheirLevelsSize)
{
    for (int i = 0; i < 3; ++i)
        AddLight(irr::video::ELT_POINT, {float(i), 0, 0});
    const UniformNames afterCommon = {"TextureOffset",  "AmbientColor",     "DiffuseTint",
                               "LightPositions", "LightColors",      "SpecularColors",
                               "LightAtts",      "SpecularExponent", "DoSphereMapping"};

    // Level 3 has 8 light slots, hence 24 floats per array and 8 attenuations, and it ends with
    // UseNormalMap and LCount. Level 2 has 2 slots and sends neither of those.
    ShipMaterialCB level3(&postProcessor, 3);
    Run(level3);
    EXPECT_EQ(services.Names(), Join(Join(kCommon, afterCommon), {"UseNormalMap", "LCount"}));
    EXPECT_EQ(Sizes(), (std::vector<int>{16, 16, 16, 2, 3, 4, 24, 24, 24, 8, 1, 1, 1, 1}));
    // The count goes out as a float with a half added: 3 lights give 3.5.
    EXPECT_THAT(Values("LCount"), ElementsAre(3.5f));
    const std::vector<float> positions = Values("LightPositions");
    // Three lights fill the first 9 of 24 floats; the 15 left belong to the five empty slots.
    EXPECT_EQ(std::vector<float>(positions.begin() + 9, positions.end()), std::vector<float>(15, 0.0f));
    // No texture in layer 2, no matrix on layer 0.
    EXPECT_THAT(Values("DoSphereMapping"), ElementsAre(0.0f));
    EXPECT_THAT(Values("TextureOffset"), ElementsAre(0.0f, 0.0f));
    EXPECT_THAT(Values("UseNormalMap"), ElementsAre(0.0f));

    services.sets.clear();
    ShipMaterialCB level2(&postProcessor, 2);
    irr::video::SMaterial material;
    // Layer 1 is filled although level 2 sends no UseNormalMap, so the name list also shows that
    // the texture does not bring the constant back. Layer 2 is what turns DoSphereMapping on.
    material.setTexture(1, null.driver()->addTexture({4, 4}, "normal map"));
    material.setTexture(2, null.driver()->addTexture({4, 4}, "sphere map"));
    material.getTextureMatrix(0).setTextureTranslate(0.125f, 0.75f);
    // SColor takes alpha first, while the constant is sent red, green, blue, alpha: (255, 0, 51,
    // 255) becomes 0, 51 / 255 = 0.2, 1, 1.
    material.DiffuseColor = irr::video::SColor(255, 0, 51, 255);
    material.Shininess = 12.0f;
    Run(level2, material);
    EXPECT_EQ(services.Names(), Join(kCommon, afterCommon));
    EXPECT_EQ(Sizes(), (std::vector<int>{16, 16, 16, 2, 3, 4, 6, 6, 6, 2, 1, 1}));
    EXPECT_THAT(Values("DoSphereMapping"), ElementsAre(1.0f));
    EXPECT_THAT(Values("TextureOffset"), ElementsAre(0.125f, 0.75f));
    EXPECT_THAT(Values("DiffuseTint"), ElementsAre(0.0f, 0.2f, 1.0f, 1.0f));
    EXPECT_THAT(Values("SpecularExponent"), ElementsAre(12.0f));
}

TEST_F(ShaderCallbacksTest, TintedShipsAndTheirGlowSendTheTintLayers)
{
    irr::video::SMaterial material;
    const std::array<irr::video::SColor, 3> tints = MaterialTints(material);
    ShipTintMaterialCB tinted(&postProcessor);
    Run(tinted, material);
    // Kept in a local so that both iterators below belong to the same vector.
    const UniformNames names = services.Names();
    EXPECT_THAT(UniformNames(names.end() - 5, names.end()),
                ElementsAre("UseNormalMap", "LCount", "TintLayer1", "TintLayer2", "TintLayer3"));
    EXPECT_EQ(services.Find("LightPositions")->values.size(), 24u);

    services.sets.clear();
    ShipTintGlowMaterialCB glow;
    Run(glow, material);
    EXPECT_EQ(services.Names(), (UniformNames{"TintLayer1", "TintLayer2", "TintLayer3"}));
    // The names count from 1 and the array from 0, so TintLayer2 is tints[1]. Three floats are
    // sent, without alpha.
    EXPECT_THAT(Values("TintLayer2"), ElementsAre(tints[1].getRed() / 255.0f, tints[1].getGreen() / 255.0f,
                                                  tints[1].getBlue() / 255.0f));
}

TEST_F(ShaderCallbacksTest, PlanetsSendTheirRimBetweenLightsAndSpecularsOnlyWithTheFlag)
{
    AddLight(irr::video::ELT_POINT, {0, 0, 0});
    irr::video::SMaterial material;
    // The alpha of 51 is what Visibility reports, 51 / 255 = 0.2. The red emissive colour below it
    // becomes RimColor.
    material.DiffuseColor = irr::video::SColor(51, 255, 255, 255);
    material.EmissiveColor = irr::video::SColor(255, 255, 0, 0);

    PlanetMaterialCB plain(&postProcessor, false);
    Run(plain, material);
    EXPECT_EQ(services.Names(), Join(kCommon, {"AmbientColor", "LightPositions", "LightColors", "RimColor",
                                               "LightAtts", "LCount", "Visibility", "UseNormalMap"}));
    EXPECT_THAT(Values("Visibility"), ElementsAre(0.2f));
    EXPECT_THAT(Values("LCount"), ElementsAre(1.5f));

    services.sets.clear();
    // The flag adds SpecularColors between RimColor and LightAtts and changes no other name or
    // position.
    PlanetMaterialCB specular(&postProcessor, true);
    Run(specular, material);
    EXPECT_EQ(services.Names(),
              Join(kCommon, {"AmbientColor", "LightPositions", "LightColors", "RimColor", "SpecularColors",
                             "LightAtts", "LCount", "Visibility", "UseNormalMap"}));
    const std::vector<float> speculars = Values("SpecularColors");
    // The light's specular colour (1, 0.5, 0) times 4, as for the ships.
    EXPECT_THAT(std::vector<float>(speculars.begin(), speculars.begin() + 3), ElementsAre(4.0f, 2.0f, 0.0f));

    services.sets.clear();
    // The rim alone sends no light arrays and no LCount, although a light is listed.
    PlanetRimOnlyMaterialCB rim(&postProcessor);
    Run(rim, material);
    EXPECT_EQ(services.Names(), Join(kCommon, {"RimColor", "Visibility"}));
    EXPECT_THAT(Values("RimColor"), ElementsAre(1.0f, 0.0f, 0.0f));
}

TEST_F(ShaderCallbacksTest, EffectCallbacksSendWhatTheirIdAsksFor)
{
    // The clock counts milliseconds and GlobalTime is in seconds, so 2500 is sent as 2.5. The
    // clock is global, which is why the test ends by setting it to 0.
    GameClock = 2500;
    const struct
    {
        int32_t id;
        // The names expected after WorldViewProjection, which each of these ids sends first.
        UniformNames after;
    } cases[] = {
        {ECMT_LASER_LIGHTNING, {"MaterialDiffuse"}},
        {ECMT_LASER_BEAM_CORE, {"MaterialDiffuse"}},
        {ECMT_LASER_NEW_LIGHTNING, {"GlobalTime", "Fade", "CoreColor", "GlowColor"}},
        {ECMT_LASER_BEAM_NEW_CORE, {"GlobalTime", "LaserLength"}},
        {ECMT_LASER_BEAM_GLOW, {"GlobalTime"}},
        {ECMT_LASER_BEAM_HEAL_GLOW_BULGE, {"GlobalTime"}},
        {ECMT_LASER_MUZZLE, {"GlobalTime"}},
        {ECMT_WARP_TRAIL, {"GlobalTime"}},
    };
    irr::video::SMaterial material;
    // Red diffuse and blue ambient tell the two apart: CoreColor comes from the first and
    // GlowColor from the second, whose alpha of 0 is sent too. MaterialTypeParam2 returns as Fade
    // and, for the flare, as Exposure.
    material.DiffuseColor = irr::video::SColor(255, 255, 0, 0);
    material.AmbientColor = irr::video::SColor(0, 0, 0, 255);
    material.MaterialTypeParam2 = 0.75f;
    for (const auto& c : cases)
    {
        services.sets.clear();
        LaserShaderCallback laser(c.id);
        Run(laser, material);
        EXPECT_EQ(services.Names(), Join({"WorldViewProjection"}, c.after)) << c.id;
    }
    // Reads what the last case recorded, since the loop clears before a run and not after it. The
    // last entry of the table therefore has to be one that sends GlobalTime.
    EXPECT_THAT(Values("GlobalTime"), ElementsAre(2.5f));

    services.sets.clear();
    LaserShaderCallback newLightning(ECMT_LASER_NEW_LIGHTNING);
    Run(newLightning, material);
    EXPECT_THAT(Values("Fade"), ElementsAre(0.75f));
    EXPECT_THAT(Values("CoreColor"), ElementsAre(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_THAT(Values("GlowColor"), ElementsAre(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(services.Find("CoreColor")->vertex);

    services.sets.clear();
    OpticalFlareShaderCallback flare;
    Run(flare, material);
    EXPECT_EQ(services.Names(), (UniformNames{"WorldViewProjection", "Exposure"}));
    EXPECT_THAT(Values("Exposure"), ElementsAre(0.75f));

    services.sets.clear();
    RefBubbleShaderCB bubble;
    Run(bubble, material);
    EXPECT_EQ(services.Names(), (UniformNames{"mWorldViewProj", "BubbleAlpha"}));
    GameClock = 0;
}

TEST_F(ShaderCallbacksTest, AConstantTheProgramLacksIsLoggedOncePerMaterialAndName)
{
    // The recording services treat these two names as absent from the program.
    services.missing = {"WorldViewProjection", "GlobalTime"};
    LogCapture log;
    LaserShaderCallback glow(ECMT_LASER_BEAM_GLOW);
    LaserShaderCallback muzzle(ECMT_LASER_MUZZLE);
    // Both callbacks live through three frames, so the matrix fails six times yet leaves two
    // lines, one for each material id.
    for (int frame = 0; frame < 3; ++frame)
    {
        Run(glow);
        Run(muzzle);
    }
    // The checked set is reported per material; the unchecked "GlobalTime" is not.
    EXPECT_THAT(log.Errors(),
                ElementsAre("Shader constant not set: WorldViewProjection (LaserShaderCallback 1016)",
                            "Shader constant not set: WorldViewProjection (LaserShaderCallback 1020)"));
}

TEST_F(ShaderCallbacksTest, ZoomLevelFollowsTheZoomAfterTheScreenQuadConstants)
{
    // A larger zoom gives a smaller level.
    EXPECT_FLOAT_EQ(ZoomShaderCallback::ZoomLevel(200), 1.3f);
    EXPECT_FLOAT_EQ(ZoomShaderCallback::ZoomLevel(1000), 0.975f);
    EXPECT_FLOAT_EQ(ZoomShaderCallback::ZoomLevel(5000), 0.08125f);

    float zoom = 1000;
    // The flags choose which screen-quad constants are sent. The zoom is read through a reference
    // to the local, so changing it later needs no new callback, but the local has to outlive this
    // object.
    ZoomShaderCallback callback(ScreenQuadCB::PIXEL_RENDER_TARGET_W | ScreenQuadCB::TEXTURE0_W |
                                    ScreenQuadCB::TEXTURE2_W | ScreenQuadCB::TEXTURE2_H |
                                    ScreenQuadCB::GLOBAL_TIME,
                                [&zoom] { return zoom; });
    // The width of 8 and height of 2 differ, so Texture0W cannot pass by reading the wrong side.
    FakeTexture layer0("layer 0", 8, 2);
    irr::video::SMaterial material;
    material.setTexture(0, &layer0);
    Run(callback, material);
    // Layer 2 has no texture: neither of its sizes goes.
    EXPECT_EQ(services.Names(), (UniformNames{"RenderTargetW", "Texture0W", "GlobalTime", "ZoomLevel"}));
    EXPECT_THAT(Values("Texture0W"), ElementsAre(8.0f));
    EXPECT_THAT(Values("ZoomLevel"), ElementsAre(testing::FloatEq(0.975f)));
    EXPECT_FALSE(services.Find("RenderTargetW")->vertex);

    services.sets.clear();
    // The same callback is run again, which shows that the zoom is asked for at each send and not
    // kept from the first.
    zoom = 200;
    Run(callback, material);
    EXPECT_THAT(Values("ZoomLevel"), ElementsAre(testing::FloatEq(1.3f)));
}

// The game view in a real window, compared with its stored pictures: the game camera at zoom 600 over the
// player's ship at the origin, the sample sky box 1, one light, and under the game view's base a planet
// with its shader and rim shell, a hull with the ship shader and a normal map, and a hull with the
// transparent specular solid material; once through the orthographic camera looking straight down, once
// through the perspective camera tilted by 30 degrees. The rendering manager draws the frame, read back
// before the swap.
#include "core/config.h"
#include "core/process_values.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/game_view.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/materials/material_callbacks.h"
#include "rendering/materials/post_processor_scene.h"
#include "rendering/materials/shader_loader.h"
#include "rendering/orthographic_camera.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"

#include "picture_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace
{

constexpr irr::u32 kWidth = 320;
constexpr irr::u32 kHeight = 240;

irr::IrrlichtDevice* pictureDevice = nullptr;
SpaceObject* pictureShip = nullptr;
std::optional<Frame> lastFrame;

bool ReadBackThenEnd()
{
    lastFrame = ReadBackBuffer(kWidth, kHeight);
    return pictureDevice->getVideoDriver()->endScene();
}

struct ScenePostProcessor : rendering::PostProcessorScene
{
    irr::scene::ISceneManager* scene = nullptr;
    irr::scene::ISceneManager* GetSceneManager() const override { return scene; }
};

// A normal map of ridges across the hull: normals tilted one way and the other in 8-texel bands.
irr::video::ITexture* RidgedNormalMap(irr::video::IVideoDriver* driver)
{
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, {64, 64});
    for (irr::u32 y = 0; y < 64; ++y)
        for (irr::u32 x = 0; x < 64; ++x)
            image->setPixel(x, y,
                            (x / 8) % 2 == 0 ? irr::video::SColor(255, 200, 128, 230)
                                             : irr::video::SColor(255, 56, 128, 230));
    irr::video::ITexture* texture = driver->addTexture("hull_ridges_normal", image);
    image->drop();
    return texture;
}

class GameViewPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedServices_ = GetSobServices();
        savedHooks_ = rendering::GetRenderFrameHooks();
        device_ = OpenPictureWindow(kWidth, kHeight);
        ASSERT_NE(device_, nullptr);
        pictureDevice = device_;
        pictureShip = &ship_;
        GetGameViewHooks() = {};
        GetGameViewHooks().device = [] { return pictureDevice; };
        GetSobServices().playerShip = [] { return pictureShip; };
        rendering::GetRenderFrameHooks() = {};
        rendering::GetRenderFrameHooks().updateCameraAspect = &UpdateCameraAspect;
        LoginState.store(kLoginStateInGame);
        config_.SetCameraDistance(600.f);
        PublishConfig(&config_);
        postProcessor_.scene = device_->getSceneManager();
        device_->getVideoDriver()->setEndFrameHook(&ReadBackThenEnd);
    }
    void TearDown() override
    {
        ReleaseGameView();
        GetGameViewHooks() = {};
        GetSobServices() = savedServices_;
        rendering::GetRenderFrameHooks() = savedHooks_;
        materials::SetCustomMaterials(nullptr);
        registry_.reset();
        PublishConfig(nullptr);
        LoginState.store(kLoginStateDisconnected);
        lastFrame.reset();
        pictureShip = nullptr;
        if (device_ != nullptr)
        {
            device_->getVideoDriver()->setEndFrameHook(nullptr);
            ClosePictureWindow(device_);
        }
        pictureDevice = nullptr;
    }

    irr::s32 ShaderMaterial(const char* file, materials::ShaderModel model,
                            irr::video::IShaderConstantSetCallBack* callback,
                            irr::video::E_MATERIAL_TYPE base)
    {
        const irr::s32 type =
            materials::AddShaderMaterialFromFile(device_->getVideoDriver(), device_->getFileSystem(),
                                                 {file, "vertexMain", "pixelMain", model}, callback, base, 0);
        callback->drop();
        EXPECT_GE(type, 0) << file << " does not compile";
        return type;
    }

    // The view at rest at zoom 600 and the pitch, with its scene; the frame the rendering manager drew.
    Frame Draw(bool orthographic, float pitch)
    {
        config_.StoreInt("OrthographicCamera", orthographic ? 1 : 0);
        config_.SetCameraAngle(pitch);
        GameView::Init();
        GameCamera.currentZoom = GameCamera.targetZoom;
        GameCamera.currentPitch = GameCamera.targetPitch;
        UpdateCameraOffset();
        LoadSkybox(1);

        irr::scene::ISceneManager* scene = device_->getSceneManager();
        irr::video::IVideoDriver* driver = device_->getVideoDriver();
        registry_.emplace(driver);
        registry_->RegisterAll(true);
        materials::SetCustomMaterials(&*registry_);
        const irr::s32 planetType =
            ShaderMaterial("shaders/PlanetMaterialP.hlsl", materials::ShaderModel::Three,
                           new materials::PlanetMaterialCB(&postProcessor_, false), irr::video::EMT_SOLID);
        const irr::s32 rimType = ShaderMaterial("shaders/PlanetRimOnlyP.hlsl", materials::ShaderModel::Two,
                                                new materials::PlanetRimOnlyMaterialCB(&postProcessor_),
                                                irr::video::EMT_TRANSPARENT_ADD_COLOR);
        const irr::s32 shipType =
            ShaderMaterial("shaders/ShipMaterialP3.hlsl", materials::ShaderModel::Three,
                           new materials::ShipMaterialCB(&postProcessor_, 3), irr::video::EMT_SOLID);

        // The planet, its surface lit by the shader, and the rim shell just outside it.
        irr::scene::IMesh* sphereMesh = scene->getMesh("Models/Misc/sphere528.obj");
        irr::scene::IMeshSceneNode* planet =
            scene->addMeshSceneNode(sphereMesh, GameCamera.baseNode, -1, {-110, 0, 0});
        planet->setScale({70, 70, 70});
        irr::video::SMaterial& surface = planet->getMaterial(0);
        surface.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(planetType);
        surface.setTexture(0, driver->getTexture("Textures/Planets/planet_rock.png"));
        surface.DiffuseColor = irr::video::SColor(255, 255, 255, 255);
        surface.EmissiveColor = irr::video::SColor(255, 90, 150, 255);
        irr::scene::IMeshSceneNode* rim =
            scene->addMeshSceneNode(sphereMesh, planet, -1, {}, {}, {1.08f, 1.08f, 1.08f});
        irr::video::SMaterial& shell = rim->getMaterial(0);
        shell.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(rimType);
        shell.DiffuseColor = irr::video::SColor(255, 255, 255, 255);
        shell.EmissiveColor = irr::video::SColor(255, 90, 150, 255);
        shell.ZWriteEnable = false;

        // Two hulls to the right: the ship shader with its normal map nearer the centre, the transparent
        // specular solid beyond it.
        irr::scene::IMesh* hullMesh = scene->getMesh("Models/Ships/hull_skiff.obj");
        irr::video::ITexture* hullTexture = driver->getTexture("Textures/Ships/hull_skiff.png");
        irr::video::ITexture* normalMap = RidgedNormalMap(driver);
        irr::scene::IMeshSceneNode* shipHull =
            scene->addMeshSceneNode(hullMesh, GameCamera.baseNode, -1, {30, 0, 0}, {-90, 0, 0}, {4, 4, 4});
        irr::scene::IMeshSceneNode* solidHull =
            scene->addMeshSceneNode(hullMesh, GameCamera.baseNode, -1, {130, 0, 0}, {-90, 0, 0}, {4, 4, 4});
        for (irr::u32 i = 0; i < shipHull->getMaterialCount(); ++i)
        {
            irr::video::SMaterial& material = shipHull->getMaterial(i);
            material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(shipType);
            material.setTexture(0, hullTexture);
            material.setTexture(1, normalMap);
            material.DiffuseColor = irr::video::SColor(255, 255, 255, 255);
            material.Shininess = 20.f;
        }
        for (irr::u32 i = 0; i < solidHull->getMaterialCount(); ++i)
        {
            irr::video::SMaterial& material = solidHull->getMaterial(i);
            material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(
                registry_->GetMaterialType(materials::ECMT_TRANSPARENT_SPECULAR_SOLID));
            material.MaterialTypeParam = irr::video::pack_textureBlendFunc(
                irr::video::EBF_SRC_ALPHA, irr::video::EBF_ONE_MINUS_SRC_ALPHA, irr::video::EMFN_MODULATE_1X,
                irr::video::EAS_TEXTURE | irr::video::EAS_VERTEX_COLOR);
            material.setTexture(0, hullTexture);
            material.setTexture(1, driver->getTexture("Textures/Ships/hull_skiff_glow.png"));
            material.NormalizeNormals = true;
            material.DiffuseColor = irr::video::SColor(255, 255, 255, 255);
            material.SpecularColor = irr::video::SColor(255, 255, 255, 255);
            material.Shininess = 20.f;
        }
        scene->addLightSceneNode(GameCamera.baseNode, {-400, -300, 500}, irr::video::SColorf(1.f, 1.f, 1.f),
                                 3000.f);

        rendering::RenderingManager manager(device_, nullptr);
        // The orthographic projection follows the placement of the frame before.
        for (int frame = 0; frame < 2; ++frame)
        {
            GameClock += 20;
            ++LogicFrameCounter;
            EXPECT_TRUE(device_->run());
            EXPECT_TRUE(manager.Render());
        }
        EXPECT_TRUE(lastFrame.has_value());
        return lastFrame.value_or(Frame{});
    }

    irr::IrrlichtDevice* device_ = nullptr;
    Config config_;
    SpaceObject ship_;
    SobServices savedServices_;
    rendering::RenderFrameHooks savedHooks_;
    ScenePostProcessor postProcessor_;
    std::optional<materials::CustomMaterials> registry_;
};

// Nothing drawn there: the frame clears to transparent black.
bool IsClear(irr::video::SColor colour)
{
    return ChannelDistance(colour, irr::video::SColor(0, 0, 0, 0)) < 8;
}

int Brightest(irr::video::SColor colour)
{
    return std::max({colour.getRed(), colour.getGreen(), colour.getBlue()});
}

// From the planet's centre leftwards to its rim shell: the first pixel where blue leads red, or -1.
int RimFrom(const Frame& frame, irr::core::position2di centre)
{
    for (int x = centre.X; x > centre.X - 60 && x >= 0; --x)
    {
        const irr::video::SColor colour = frame.at(x, centre.Y);
        if (colour.getBlue() > colour.getRed() + 40)
            return centre.X - x;
    }
    return -1;
}

} // namespace

TEST_F(GameViewPicture, TheOrthographicViewFromAboveMatchesTheReference)
{
    const Frame frame = Draw(true, 0.f);
    ASSERT_EQ(device_->getSceneManager()->getActiveCamera(), GameCamera.orthoCamera);
    ExpectMatchesReference(device_->getVideoDriver(), frame, "game_view_ortho");
    // The sky box covers the clear colour in every corner.
    for (const auto& [x, y] :
         {std::pair{10u, 10u}, {kWidth - 10, 10u}, {10u, kHeight - 10}, {kWidth - 10, kHeight - 10}})
        EXPECT_FALSE(IsClear(frame.at(x, y))) << x << ", " << y;
    // The face drawn as a flat image reaches the last column too, also when it is drawn into a smaller
    // target and stretched.
    for (irr::u32 y : {10u, kHeight / 2, kHeight - 10})
        EXPECT_FALSE(IsClear(frame.at(kWidth - 1, y))) << "the right edge at " << y;
    // 70 units of a view 494 units high: the planet's radius is about 34 pixels, 53 pixels left of the
    // centre, lit by the planet shader on its side towards the light, its rim shell just outside.
    const irr::video::SColor lit = frame.at(160 - 53 - 10, 120 - 10);
    const irr::video::SColor shaded = frame.at(160 - 53 + 20, 120 + 20);
    EXPECT_GT(lit.getRed(), 100) << "the light stands up and to the left";
    EXPECT_LT(shaded.getRed() + 40, lit.getRed()) << "the side away from the light is darker";
    EXPECT_NEAR(RimFrom(frame, {160 - 53, 120}), 35, 4);
    // Both hulls are drawn, each at its place right of the centre.
    for (const float hull : {30.f, 130.f})
        EXPECT_GT(Brightest(frame.at(160 + int(hull * 0.486f), 120)), 120) << hull;
}

TEST_F(GameViewPicture, ThePerspectiveViewTiltedBy30DegreesMatchesTheReference)
{
    const Frame frame = Draw(false, -30.f);
    ASSERT_EQ(device_->getSceneManager()->getActiveCamera(), GameCamera.perspectiveCamera);
    EXPECT_NEAR(GameCamera.perspectiveCamera->getPosition().Y, 300.f, 1e-3f);
    ExpectMatchesReference(device_->getVideoDriver(), frame, "game_view_perspective");
    EXPECT_FALSE(IsClear(frame.at(5, 5)));
    // The look-at point, between the objects, is the picture's centre; the planet is lit on its side
    // towards the light, inside its rim shell.
    int32_t x = 160;
    int32_t y = 120;
    ScreenToWorldPlane(x, y);
    EXPECT_NEAR(x, 0, 2);
    EXPECT_NEAR(y, 0, 2);
    const irr::core::position2di sphere = WorldToScreen({-110, 0, 0});
    EXPECT_LT(sphere.X, 160);
    const irr::video::SColor lit = frame.at(sphere.X - 8, sphere.Y - 8);
    const irr::video::SColor shaded = frame.at(sphere.X + 20, sphere.Y + 20);
    EXPECT_GT(lit.getRed(), 80);
    EXPECT_LT(shaded.getRed() + 40, lit.getRed());
    EXPECT_GT(RimFrom(frame, sphere), 25);
    for (const float hull : {30.f, 130.f})
    {
        const irr::core::position2di at = WorldToScreen({hull, 0, 0});
        EXPECT_GT(Brightest(frame.at(at.X, at.Y)), 120) << hull;
    }
}

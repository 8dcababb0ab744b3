// The game view in a real window, compared with its stored pictures: the game camera at zoom 600 over the
// player's ship at the origin, the sample sky box 1, a sphere and a hull under the game view's base with the
// engine's plain lit materials and one light; once through the orthographic camera looking straight down,
// once through the perspective camera tilted by 30 degrees. The scene manager draws the frame.
#include "core/config.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/game_view.h"
#include "rendering/orthographic_camera.h"
#include "services/game_state.h"

#include "picture_reference.h"

#include <gtest/gtest.h>

namespace
{

constexpr irr::u32 kWidth = 320;
constexpr irr::u32 kHeight = 240;

irr::IrrlichtDevice* pictureDevice = nullptr;
SpaceObject* pictureShip = nullptr;

class GameViewPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedServices_ = GetSobServices();
        device_ = OpenPictureWindow(kWidth, kHeight);
        ASSERT_NE(device_, nullptr);
        pictureDevice = device_;
        pictureShip = &ship_;
        GetGameViewHooks() = {};
        GetGameViewHooks().device = [] { return pictureDevice; };
        GetSobServices().playerShip = [] { return pictureShip; };
        LoginState.store(kLoginStateInGame);
        config_.SetCameraDistance(600.f);
        PublishConfig(&config_);
    }
    void TearDown() override
    {
        ReleaseGameView();
        GetGameViewHooks() = {};
        GetSobServices() = savedServices_;
        PublishConfig(nullptr);
        LoginState.store(kLoginStateDisconnected);
        pictureShip = nullptr;
        pictureDevice = nullptr;
        if (device_ != nullptr)
            ClosePictureWindow(device_);
    }

    // The view at rest at zoom 600 and the pitch, with its scene; the frame read back before the swap.
    Frame Draw(bool orthographic, float pitch)
    {
        config_.StoreInt("OrthographicCamera", orthographic ? 1 : 0);
        config_.SetCameraAngle(pitch);
        GameView::Init();
        GameCamera.currentZoom = GameCamera.targetZoom;
        GameCamera.currentPitch = GameCamera.targetPitch;
        UpdateCameraOffset();
        // The orthographic projection follows the placement before.
        UpdateCameraAspect();
        UpdateCameraAspect();
        LoadSkybox(1);

        irr::scene::ISceneManager* scene = device_->getSceneManager();
        irr::video::IVideoDriver* driver = device_->getVideoDriver();
        irr::scene::IMeshSceneNode* sphere = scene->addMeshSceneNode(
            scene->getMesh("Models/Misc/sphere528.obj"), GameCamera.baseNode, -1, {-110, 0, 0});
        sphere->setScale({70, 70, 70});
        sphere->setMaterialFlag(irr::video::EMF_NORMALIZE_NORMALS, true);
        irr::scene::IMeshSceneNode* hull = scene->addMeshSceneNode(
            scene->getMesh("Models/Ships/hull_skiff.obj"), GameCamera.baseNode, -1, {110, 0, 0}, {-90, 0, 0});
        hull->setScale({4, 4, 4});
        hull->setMaterialFlag(irr::video::EMF_NORMALIZE_NORMALS, true);
        hull->setMaterialTexture(0, driver->getTexture("Textures/Ships/hull_skiff.png"));
        scene->addLightSceneNode(GameCamera.baseNode, {-400, -300, 500}, irr::video::SColorf(1.f, 1.f, 1.f),
                                 3000.f);

        driver->beginScene(true, true, irr::video::SColor(255, 255, 0, 255));
        scene->drawAll();
        Frame frame = ReadBackBuffer(kWidth, kHeight);
        driver->endScene();
        return frame;
    }

    irr::IrrlichtDevice* device_ = nullptr;
    Config config_;
    SpaceObject ship_;
    SobServices savedServices_;
};

bool IsClearColour(irr::video::SColor colour)
{
    return ChannelDistance(colour, irr::video::SColor(255, 255, 0, 255)) < 8;
}

} // namespace

TEST_F(GameViewPicture, TheOrthographicViewFromAboveMatchesTheReference)
{
    const Frame frame = Draw(true, 0.f);
    ASSERT_EQ(device_->getSceneManager()->getActiveCamera(), GameCamera.orthoCamera);
    ExpectMatchesReference(device_->getVideoDriver(), frame, "game_view_ortho");
    // The sky box fills the background; the sphere and the hull stand on either side of the centre, both
    // the same size wherever they stand.
    EXPECT_FALSE(IsClearColour(frame.at(5, 5)));
    EXPECT_FALSE(IsClearColour(frame.at(kWidth - 5, kHeight - 5)));
    // 70 units of a view 494 units high: the sphere's radius is about 34 pixels, 53 pixels left of the
    // centre.
    const irr::video::SColor lit = frame.at(160 - 53 - 10, 120 - 10);
    EXPECT_GT(lit.getRed(), 120) << "the light stands up and to the left";
    const irr::video::SColor shaded = frame.at(160 - 53 + 20, 120 + 20);
    EXPECT_LT(shaded.getRed() + 40, lit.getRed()) << "the side away from the light is darker";
}

TEST_F(GameViewPicture, ThePerspectiveViewTiltedBy30DegreesMatchesTheReference)
{
    const Frame frame = Draw(false, -30.f);
    ASSERT_EQ(device_->getSceneManager()->getActiveCamera(), GameCamera.perspectiveCamera);
    EXPECT_NEAR(GameCamera.perspectiveCamera->getPosition().Y, 300.f, 1e-3f);
    ExpectMatchesReference(device_->getVideoDriver(), frame, "game_view_perspective");
    EXPECT_FALSE(IsClearColour(frame.at(5, 5)));
    // The look-at point, between the two objects, is the picture's centre; the sphere is lit on its side
    // towards the light.
    int32_t x = 160;
    int32_t y = 120;
    ScreenToWorldPlane(x, y);
    EXPECT_NEAR(x, 0, 2);
    EXPECT_NEAR(y, 0, 2);
    const irr::core::position2di sphere = WorldToScreen({-110, 0, 0});
    EXPECT_LT(sphere.X, 160);
    EXPECT_GT(frame.at(sphere.X - 8, sphere.Y - 8).getRed(), 120);
}

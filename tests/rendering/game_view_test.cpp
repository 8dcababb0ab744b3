// The game view and its cameras on the engine's null driver (a 640 × 480 view): zoom, tilt and pan, the
// placement over the followed object, the mappings between screen and world, the view test, the sky box and
// the keys.
#include "rendering/game_view.h"

#include "core/config.h"
#include "core/process_values.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_factory.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "net/recorder.h"
#include "net/server_globals.h"
#include "rendering/graph_services.h"
#include "rendering/orthographic_camera.h"
#include "services/game_state.h"

#include "gui/toolkit_environment.h"
#include "support/temp_folder.h"
#include "support/thrown_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using irr::core::position2di;
using irr::core::vector3df;

namespace
{

// The hook and service lambdas capture nothing, so whatever they return or record sits in these
// globals, which SetUp fills and TearDown clears.
irr::IrrlichtDevice* testDevice = nullptr;
std::vector<std::string> sounds;
SpaceObject* playerShip = nullptr;
SpaceObject* dockedBase = nullptr;

// Runs the real game view on a null device with a ship at (1000, 500), a saved zoom of 600 and a
// saved pitch of -30. A test calls Init first, then advances time with Frame or jumps to rest with
// Settle.
class GameViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The service table is global: it is saved before the entries below are replaced and put
        // back in TearDown.
        savedServices_ = GetSobServices();
        testDevice = device.device;
        GetGameViewHooks() = {};
        GetGameViewHooks().device = [] { return testDevice; };
        SobServices& services = GetSobServices();
        services.playSoundFile = [](const std::string& file) { sounds.push_back(file); };
        services.playerShip = [] { return playerShip; };
        services.dockedBase = [] { return dockedBase; };
        InstallGameViewServices();
        sounds.clear();
        ship.m_x = 1000.0;
        ship.m_y = 500.0;
        playerShip = &ship;
        dockedBase = nullptr;
        config.SetCameraDistance(600.f);
        config.SetCameraAngle(-30.f);
        // Publishes the address of a fixture member, so TearDown has to withdraw it before the
        // fixture is destroyed.
        PublishConfig(&config);
        GameClock = 0;
        // Both the glide and the placement stand still while logged out, so most tests need this
        // state.
        LoginState.store(kLoginStateInGame);
        // No feature bits means the limited zoom and pan ranges apply; tests set
        // kUnlimitedViewFeature to lift them.
        ServerFeaturesLow.store(0);
    }
    void TearDown() override
    {
        // Runs first, while the hooks, the settings and the device that the cameras belong to
        // still exist.
        ReleaseGameView();
        GetGameViewHooks() = {};
        GetSobServices() = savedServices_;
        PublishConfig(nullptr);
        playerShip = dockedBase = nullptr;
        testDevice = nullptr;
        GameClock = 0;
        LoginState.store(kLoginStateDisconnected);
        GameState = kGameStateStartup;
        ServerFeaturesLow.store(0);
    }

    // The setting is stored before GameView::Init because Init picks the active camera from it.
    void Init(bool orthographic = false)
    {
        config.StoreInt("OrthographicCamera", orthographic ? 1 : 0);
        GameView::Init();
    }
    // One frame later: the turn's glide, then the placement and the camera's drawing set-up.
    void Frame(int64_t ms = 100)
    {
        GameClock += ms;
        UpdateGameCamera();
        UpdateCameraAspect();
        // Rendering the camera refreshes its view and projection matrices; without it the screen
        // mappings would work from the previous placement.
        GameCamera.activeCamera->render();
    }
    // The camera at rest at its targets (the orthographic projection takes a placement to follow).
    void Settle()
    {
        // Writing the current values directly skips the glide, so the offset has to be recomputed
        // by hand before the frames.
        GameCamera.currentZoom = GameCamera.targetZoom;
        GameCamera.currentPitch = GameCamera.targetPitch;
        UpdateCameraOffset();
        // Neither frame advances the clock. The first places the camera, and the second lets the
        // orthographic projection catch up with that placement.
        Frame(0);
        Frame(0);
    }

    // Declared before the other members and so destroyed after them.
    NullDevice device;
    Config config;
    SpaceObject ship;
    SobServices savedServices_;
};

} // namespace

TEST_F(GameViewTest, InitMakesTheRootsAndCamerasAndTakesTheSavedZoomAndPitch)
{
    // Both settings run in one test; the release at the end of each round clears the way for the
    // next Init.
    for (const bool orthographic : {false, true})
    {
        Init(orthographic);
        irr::scene::ISceneNode* root = device.scene()->getRootSceneNode();
        ASSERT_NE(GameCamera.baseNode, nullptr);
        EXPECT_STREQ(GameCamera.baseNode->getName(), "game_view_base");
        EXPECT_EQ(GameCamera.baseNode->getParent(), root);
        EXPECT_EQ(ObjectSceneRoot(), GameCamera.baseNode) << "space objects hang under the base";
        EXPECT_STREQ(GameCamera.singleNodeBase->getName(), "game_view_single_node_base");
        EXPECT_FALSE(GameCamera.singleNodeBase->isVisible());
        EXPECT_EQ(device.scene()->getAmbientLight().toSColor(), irr::video::SColor(0xFFFFFFFF))
            << "the materials' ambient colour shows whole";
        // The two cameras have different static types, so one needs the cast for the conditional
        // to compile.
        irr::scene::ICameraSceneNode* active =
            orthographic ? static_cast<irr::scene::ICameraSceneNode*>(GameCamera.orthoCamera)
                         : GameCamera.perspectiveCamera;
        EXPECT_EQ(GameCamera.activeCamera, active);
        EXPECT_EQ(device.scene()->getActiveCamera(), active);
        // Both cameras are made whatever the setting, which lets a later switch just change the
        // active one.
        for (irr::scene::ICameraSceneNode* camera :
             {static_cast<irr::scene::ICameraSceneNode*>(GameCamera.orthoCamera),
              GameCamera.perspectiveCamera})
        {
            EXPECT_EQ(camera->getParent(), root);
            EXPECT_FLOAT_EQ(camera->getNearValue(), 10.f);
            EXPECT_FLOAT_EQ(camera->getFarValue(), 100000.f);
            // Compared exactly: the value is slightly below pi/4, and the pan test computes its
            // scale from the same number.
            EXPECT_EQ(camera->getFOV(), 0.7853975f);
            // Up is -Y because world y grows downwards on the screen.
            EXPECT_EQ(camera->getUpVector(), vector3df(0, -1, 0));
        }
        EXPECT_EQ(GameCamera.targetZoom, 600.f);
        EXPECT_EQ(GameCamera.targetPitch, -30.f);
        // Init sets only the targets from the settings; the current values start at 200 and 0 and
        // reach them through later turns.
        EXPECT_EQ(GameCamera.currentZoom, 200.f) << "the camera glides from its start values";
        EXPECT_EQ(GameCamera.currentPitch, 0.f);
        EXPECT_FLOAT_EQ(GameCamera.zoomScale, 1.f / 200.f);
        ReleaseGameView();
    }
}

TEST_F(GameViewTest, InitWithoutDeviceOrSettingsThrowsItsText)
{
    GetGameViewHooks().device = nullptr;
    EXPECT_EQ(ThrownText([] { GameView::Init(); }), "No IrrDevice in GameView::Init");
    // The device is put back so that the second call gets past the first check and fails on the
    // settings instead.
    GetGameViewHooks().device = [] { return testDevice; };
    PublishConfig(nullptr);
    EXPECT_EQ(ThrownText([] { GameView::Init(); }), "Could not get config manager");
}

TEST_F(GameViewTest, ZoomAndPitchGlideToTheirTargetsAndStopThere)
{
    Init();
    Frame(0);
    // 3 × the remaining distance per second, 100 ms a turn.
    Frame();
    // 400 units remain, so the step is 400 × 3 × 0.1 = 120 and the zoom goes from 200 to 320. The
    // pitch goes 30 × 0.3 = 9 degrees down from 0.
    EXPECT_FLOAT_EQ(GameCamera.currentZoom, 320.f);
    EXPECT_FLOAT_EQ(GameCamera.currentPitch, -9.f);
    EXPECT_TRUE(GameCamera.cameraChanged);
    // The highest zoom seen would reveal an overshoot that later turns correct.
    float highest = 0.f;
    for (int turn = 0; turn < 30; ++turn)
    {
        Frame();
        highest = std::max(highest, GameCamera.currentZoom);
    }
    EXPECT_LE(highest, 600.f);
    // Each turn leaves 0.7 of the distance, so the zoom only approaches its target and is compared
    // with a tolerance, while the pitch is set exactly once it is close.
    EXPECT_NEAR(GameCamera.currentZoom, 600.f, 1.f) << "the glide ends within a unit";
    EXPECT_EQ(GameCamera.currentPitch, -30.f) << "the last degree snaps";
    EXPECT_FALSE(GameCamera.cameraChanged);
    // At a pitch of -30 degrees the offset splits the zoom by sine and cosine: for 600 about 300
    // along Y and 519.6 along Z.
    EXPECT_NEAR(GameCamera.cameraOffset.Y, GameCamera.currentZoom * 0.5f, 1e-3f);
    EXPECT_NEAR(GameCamera.cameraOffset.Z, GameCamera.currentZoom * 0.8660254f, 1e-3f);

    // A long turn does not step past the target.
    GameCamera.targetZoom = 900.f;
    // Unlimited, the step would be about 300 × 3 × 1 = 900 units, three times the distance left.
    Frame(1000);
    EXPECT_EQ(GameCamera.currentZoom, 900.f);

    // Targets from outside are kept in range.
    GameCamera.targetPitch = 20.f;
    GameCamera.targetZoom = 10.f;
    // Targets written directly are clamped during the turn, not at the time of writing: pitch 20
    // becomes 0 and zoom 10 becomes 200.
    Frame();
    EXPECT_EQ(GameCamera.targetPitch, 0.f);
    EXPECT_EQ(GameCamera.targetZoom, 200.f);
    ServerFeaturesLow.store(kUnlimitedViewFeature);
    GameCamera.targetZoom = 9000.f;
    Frame();
    EXPECT_EQ(GameCamera.targetZoom, 9000.f) << "the unlimited view lifts the range";

    // Logged out nothing glides.
    LoginState.store(kLoginStateConnected);
    // The target is still 9000, so an unchanged zoom shows that the turn was skipped and not that
    // the glide had ended.
    const float zoom = GameCamera.currentZoom;
    Frame();
    EXPECT_EQ(GameCamera.currentZoom, zoom);
}

TEST_F(GameViewTest, TheOrthographicSettingKeepsThePitchAtZero)
{
    // The graphics options may ask before the game's set-up made the cameras.
    GameView::SetCameraMode(true);
    EXPECT_EQ(device.scene()->getActiveCamera(), nullptr);
    Init(true);
    GameCamera.currentPitch = -30.f;
    GameCamera.currentZoom = 750.f;
    // Computing the offset is what forces the pitch to 0 under this setting, leaving the camera
    // straight above the target at the zoom's height.
    UpdateCameraOffset();
    EXPECT_EQ(GameCamera.currentPitch, 0.f);
    EXPECT_EQ(GameCamera.cameraOffset, vector3df(0, 0, 750.f));

    config.StoreInt("OrthographicCamera", 0);
    GameView::SetCameraMode(false);
    EXPECT_EQ(GameCamera.activeCamera, GameCamera.perspectiveCamera);
    // The stored setting is still 0 here, so the switch follows its argument and not the
    // configuration.
    GameView::SetCameraMode(true);
    EXPECT_EQ(GameCamera.activeCamera, GameCamera.orthoCamera);
    EXPECT_EQ(GameCamera.targetPitch, 0.f);
}

TEST_F(GameViewTest, ZoomAndTiltKeysStepTheTargetsWithinTheirRangesAndSaveThem)
{
    Init();
    // Products in f32: 600 × 2/3 is 400, then 266.66669, then 177.7778 raised to 200.
    std::vector<float> zooms;
    // The loop ends on the call that returns false, once the target is already at the minimum and
    // cannot change.
    while (ZoomCameraIn())
        zooms.push_back(GameCamera.targetZoom);
    EXPECT_EQ(zooms, (std::vector<float>{400.f, 266.66669f, 200.f}));
    // Four calls were made but only three changed the zoom, hence three sounds.
    EXPECT_EQ(sounds, std::vector<std::string>(3, "CameraChange2.wav")) << "no sound without a change";
    EXPECT_EQ(config.Settings().cameraDistance, 200.f);

    // One step below the top: 2278.125 × 1.5 = 3417.1875 is the limit, so the next call is refused
    // until the feature lifts it.
    GameCamera.targetZoom = 2278.125f;
    EXPECT_TRUE(ZoomCameraOut());
    EXPECT_EQ(GameCamera.targetZoom, 3417.1875f);
    EXPECT_FALSE(ZoomCameraOut());
    ServerFeaturesLow.store(kUnlimitedViewFeature);
    EXPECT_TRUE(ZoomCameraOut());
    EXPECT_EQ(GameCamera.targetZoom, 5125.78125f);
    EXPECT_EQ(config.Settings().cameraDistance, 5125.78125f);

    std::vector<float> pitches;
    // Each press adds 15 degrees, from the saved -30 to -15 and 0, where the next press is
    // refused.
    while (TiltCameraForward())
        pitches.push_back(GameCamera.targetPitch);
    EXPECT_EQ(pitches, (std::vector<float>{-15.f, 0.f}));
    EXPECT_EQ(config.Settings().cameraAngle, 0.f);
    // The refusal looks at the pitch before the step: -45 may not go further, but -40 may and
    // overshoots to -55.
    GameCamera.targetPitch = -45.f;
    EXPECT_FALSE(TiltCameraBack());
    GameCamera.targetPitch = -40.f;
    EXPECT_TRUE(TiltCameraBack());
    EXPECT_EQ(GameCamera.targetPitch, -55.f) << "the next turn clamps it";
}

TEST_F(GameViewTest, TheCamerasFollowTheDockedBaseElseTheShip)
{
    Init();
    Frame(0);
    EXPECT_EQ(GameCamera.target, vector3df(1000, 500, 0));
    EXPECT_EQ(GameCamera.perspectiveCamera->getTarget(), vector3df(1000, 500, 0));
    // The camera sits at the followed point plus the offset, so zoom and pitch affect only its
    // position and never where it looks.
    EXPECT_EQ(GameCamera.perspectiveCamera->getPosition(), vector3df(1000, 500, 0) + GameCamera.cameraOffset);

    // A ship above the plane lifts the perspective look-at by its height less 50; the orthographic camera
    // looks at the plane.
    ship.m_z = 80.0;
    UpdateCameraAspect();
    // 80 - 50 = 30 above the plane.
    EXPECT_EQ(GameCamera.perspectiveCamera->getTarget(), vector3df(1000, 500, 30));
    EXPECT_EQ(GameCamera.orthoCamera->getTarget(), vector3df(1000, 500, 0));

    SpaceObject base;
    base.m_x = -300.0;
    base.m_y = 40.0;
    dockedBase = &base;
    // The ship is still set, so this also shows that the docked base takes precedence.
    UpdateCameraAspect();
    EXPECT_EQ(GameCamera.target, vector3df(-300, 40, 0));
    // With the base gone the ship would be followed next, so a target that stays at the base
    // proves that the placement was skipped.
    dockedBase = nullptr;

    // Logged out the target stays.
    LoginState.store(kLoginStateConnected);
    UpdateCameraAspect();
    EXPECT_EQ(GameCamera.target, vector3df(-300, 40, 0));
}

TEST_F(GameViewTest, APanSpringsBackInStepsTwoSecondsAfterTheLastDrag)
{
    Init();
    GameClock = 10000;
    // 2500 ms before the clock, past the two seconds after which the pan starts to return.
    GameCamera.panTime = 7500;
    GameCamera.panOffset = position2di(30, 40);
    std::vector<position2di> steps;
    // The bound of 20 keeps a pan that never reaches the centre from hanging the test.
    while (GameCamera.panOffset != position2di(0, 0) && steps.size() < 20)
    {
        UpdateCameraAspect();
        steps.push_back(GameCamera.panOffset);
    }
    // The clock stands still between these calls, so the steps are per placement and not per
    // millisecond. The first shortens the offset from 50 to 45 pixels, and the last drops (3, 5)
    // to zero, so the pan ends exactly at the centre.
    EXPECT_EQ(steps, (std::vector<position2di>{{27, 36},
                                               {24, 32},
                                               {21, 28},
                                               {18, 25},
                                               {14, 20},
                                               {11, 16},
                                               {8, 12},
                                               {6, 9},
                                               {4, 7},
                                               {3, 5},
                                               {0, 0}}));

    // Outside the radius of 100 pixels an offset stays, unless it is sent back to the centre.
    GameCamera.panOffset = position2di(120, 0);
    UpdateCameraAspect();
    EXPECT_EQ(GameCamera.panOffset, position2di(120, 0));
    // The flag overrides the radius: from 120 the offset now moves to 117.
    GameCamera.returnToCentre = true;
    UpdateCameraAspect();
    EXPECT_EQ(GameCamera.panOffset, position2di(117, 0));
    // Right after a drag a small offset stays too.
    GameCamera.returnToCentre = false;
    GameCamera.panOffset = position2di(-20, 10);
    GameCamera.panTime = GameClock - 1000;
    UpdateCameraAspect();
    EXPECT_EQ(GameCamera.panOffset, position2di(-20, 10));
}

TEST_F(GameViewTest, ThePanShiftsTheTargetByItsPixelsWithinItsLimit)
{
    Init();
    GameClock = 10000;
    // A drag at the current time holds off the spring-back, which would otherwise change the
    // offsets under test.
    GameCamera.panTime = GameClock;
    GameCamera.currentZoom = 600.f;
    // tan(fov) × zoom × 1.6460905 / 480 world units per pixel, half of it per pan pixel.
    const float unitsPerPixel = std::tan(0.7853975f) * 600.f * 1.6460905f / 480.f;
    EXPECT_FLOAT_EQ(WorldUnitsPerPixel(), unitsPerPixel);
    struct Case
    {
        position2di pan;
        bool unlimited;
        float shiftX;
        float shiftY;
    };
    // Without the feature a pan of 2500 pixels counts as 2000; with it both axes count in full.
    for (const Case& c : {Case{{100, -60}, false, 100.f, -60.f}, Case{{2500, 0}, false, 2000.f, 0.f},
                          Case{{2500, -3000}, true, 2500.f, -3000.f}})
    {
        ServerFeaturesLow.store(c.unlimited ? kUnlimitedViewFeature : 0);
        GameCamera.panOffset = c.pan;
        UpdateCameraAspect();
        // The target moves against the pan, so the picture follows the drag: 100 pixels to the
        // right put the target near 1000 - 102.9 = 897.1.
        EXPECT_NEAR(GameCamera.target.X, 1000.f - c.shiftX * unitsPerPixel * 0.5f, 1e-2f) << c.pan.X;
        EXPECT_NEAR(GameCamera.target.Y, 500.f - c.shiftY * unitsPerPixel * 0.5f, 1e-2f) << c.pan.Y;
    }
}

TEST_F(GameViewTest, ScreenPointsMapToThePlaneAndBack)
{
    for (const bool orthographic : {true, false})
    {
        Init(orthographic);
        // Negative coordinates make sure that the signs survive the mapping in both directions.
        ship.m_x = -1000.0;
        ship.m_y = -500.0;
        Settle();
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        int32_t x = 320;
        int32_t y = 240;
        // The arguments are in and out: pixels go in and whole world units come back in the same
        // variables.
        ScreenToWorldPlane(x, y);
        EXPECT_NEAR(x, -1000, 1);
        EXPECT_NEAR(y, -500, 1);
        EXPECT_EQ(WorldToScreen({-1000, -500, 0}), position2di(320, 240));
        EXPECT_EQ(PlanePointToScreen(-1000, -500), position2di(320, 240));
        // Off the centre both projections agree to the pixel.
        const position2di projected = WorldToScreen({-900, -450, 0});
        const position2di planar = PlanePointToScreen(-900, -450);
        EXPECT_NEAR(planar.X, projected.X, 1);
        EXPECT_NEAR(planar.Y, projected.Y, 1);
        EXPECT_GT(projected.X, 320) << "world x grows to the right";
        EXPECT_GT(projected.Y, 240) << "world y grows downwards";
        ReleaseGameView();
    }
}

TEST_F(GameViewTest, TheOrthographicViewSpansItsHeightAndTruncatesTowardsZero)
{
    Init(true);
    ship.m_x = -1000.0;
    ship.m_y = -500.0;
    // Settle is needed after moving the ship, since the projection follows the last placement.
    Settle();
    // 600 × 0.8235294 high, 4/3 of it wide: the corner lies 329.41 and 247.06 units off the centre.
    int32_t x = 0;
    int32_t y = 0;
    ScreenToWorldPlane(x, y);
    // -1000 - 329.41 = -1329.41 and -500 - 247.06 = -747.06; both lose their fraction towards
    // zero.
    EXPECT_EQ(x, -1329);
    EXPECT_EQ(y, -747);
    double worldX = 0.0;
    double worldY = 0.0;
    // The service returns doubles, yet the values are whole: -1000 + 329.41 = -670.59 gives -670,
    // where rounding down would give -671.
    ASSERT_TRUE(GetSobServices().screenToWorldPlane(640, 480, worldX, worldY));
    EXPECT_EQ(worldX, -670.0);
    EXPECT_EQ(worldY, -252.0);
    const ClipView view = GetSobServices().clipView();
    // Half the view in pixels; the zoom below converts them to world units.
    EXPECT_EQ(view.halfWidth, 320.f);
    EXPECT_EQ(view.halfHeight, 240.f);
    EXPECT_FLOAT_EQ(view.zoom, WorldUnitsPerPixel());
    EXPECT_EQ(view.centreX, -1000.f);
    EXPECT_EQ(view.centreY, -500.f);
}

TEST_F(GameViewTest, NodesOutsideTheViewAreFoundOnlyWhenTheyMayBeCulled)
{
    for (const bool orthographic : {true, false})
    {
        Init(orthographic);
        Settle();
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        // One cube at the followed ship and one 8000 units to its right, far beyond either
        // camera's view at zoom 600.
        irr::scene::ISceneNode* near =
            device.scene()->addCubeSceneNode(10.f, device.scene()->getRootSceneNode(), -1, {1000, 500, 0});
        irr::scene::ISceneNode* far =
            device.scene()->addCubeSceneNode(10.f, device.scene()->getRootSceneNode(), -1, {9000, 500, 0});
        // No scene is drawn here, so the absolute positions that the view test relies on are
        // brought up to date by hand.
        near->updateAbsolutePosition();
        far->updateAbsolutePosition();
        EXPECT_FALSE(IsNodeOutsideView(near));
        for (const irr::u32 culling :
             {irr::scene::EAC_BOX, irr::scene::EAC_FRUSTUM_BOX, irr::scene::EAC_FRUSTUM_SPHERE})
        {
            far->setAutomaticCulling(culling);
            EXPECT_TRUE(IsNodeOutsideView(far)) << culling;
        }
        // The cube has not moved. With these two modes it is reported as not outside, because no
        // box or frustum culling may drop it.
        for (const irr::u32 culling : {irr::scene::EAC_OFF, irr::scene::EAC_OCC_QUERY})
        {
            far->setAutomaticCulling(culling);
            EXPECT_FALSE(IsNodeOutsideView(far)) << culling;
        }
        near->remove();
        far->remove();
        ReleaseGameView();
    }
}

TEST_F(GameViewTest, ThePerspectiveSwitchGoesToThePerspectiveCameraAndBackOutsideSingleObjectDrawing)
{
    Init(true);
    DoPerspective(true);
    EXPECT_EQ(device.scene()->getActiveCamera(), GameCamera.perspectiveCamera);
    // A repeated switch changes nothing and is not counted: the single call with false below goes
    // straight back.
    DoPerspective(true);
    EXPECT_EQ(GameCamera.activeCamera, GameCamera.perspectiveCamera);
    DoPerspective(false);
    EXPECT_EQ(device.scene()->getActiveCamera(), GameCamera.orthoCamera);

    device.scene()->setRenderContext(2);
    DoPerspective(true);
    EXPECT_EQ(GameCamera.activeCamera, GameCamera.orthoCamera) << "inert while one object is drawn alone";
    // The context belongs to the scene manager, so it is reset before the remaining switches are
    // tried.
    device.scene()->setRenderContext(0);

    // Without the setting the perspective camera stays.
    config.StoreInt("OrthographicCamera", 0);
    DoPerspective(true);
    DoPerspective(false);
    EXPECT_EQ(GameCamera.activeCamera, GameCamera.perspectiveCamera);
}

TEST_F(GameViewTest, ASkyBoxReplacesTheOneBeforeAndTurnsWithTheFollowedObject)
{
    // The sky box textures are found relative to the working directory, which must therefore be
    // the test data folder.
    ASSERT_TRUE(device.device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR));
    LoadSkybox(1);
    EXPECT_EQ(GameCamera.skyBox, nullptr) << "nothing before the cameras exist";
    Init();
    LoadSkybox(1);
    irr::scene::ISceneNode* first = GameCamera.skyBox;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getType(), irr::scene::ESNT_SKY_BOX);
    // Collects one texture path per material. A face without a texture becomes "none", so it fails
    // the name check instead of dereferencing null.
    std::vector<std::string> faces;
    for (irr::u32 i = 0; i < first->getMaterialCount(); ++i)
    {
        irr::video::ITexture* texture = first->getMaterial(i).getTexture(0);
        faces.push_back(texture != nullptr ? std::string(texture->getName().getPath().c_str()) : "none");
    }
    ASSERT_EQ(faces.size(), 6u);
    // Each face file must be used exactly once; which material holds it is not checked.
    for (const char* face : {"front5", "left2", "back6", "right1", "top3", "bottom4"})
        EXPECT_EQ(std::count_if(faces.begin(), faces.end(),
                                [face](const std::string& name) {
                                    return name.find(std::string("test_skybox_1_") + face + ".png") !=
                                           std::string::npos;
                                }),
                  1)
            << face;

    LoadSkybox(1);
    // Counts the sky boxes directly under the scene root, where an old one left behind would make
    // two.
    int skyBoxes = 0;
    device.scene()->getRootSceneNode()->getChildren().forEach(
        [&skyBoxes](irr::scene::ISceneNode* node)
        { skyBoxes += node->getType() == irr::scene::ESNT_SKY_BOX; });
    EXPECT_EQ(skyBoxes, 1);

    UpdateCameraAspect();
    // The angles follow the ship's position at 0.005 degrees per unit: y = 500 gives -2.5 about X,
    // and x = 1000 gives 5 about Y.
    EXPECT_EQ(GameCamera.skyBox->getRotation(), vector3df(-2.5f, 5.f, 0.f));
}

namespace
{

// The galaxy-map widget as the map keys see it.
class GalaxyMapDouble : public qvgui::QVGUIElement, public GalaxyMapKeys
{
public:
    explicit GalaxyMapDouble(qvgui::QVGUIEnvironment* environment, irr::gui::IGUIElement* parent)
        : qvgui::QVGUIElement(122, environment, parent, 1, irr::core::recti(0, 0, 10, 10))
    {
        // The parent holds its own reference, so giving up the creator's leaves the dialog as sole
        // owner. Hence a test makes it with new, never deletes it and must pass a parent.
        drop();
    }
    void ApplyPendingRefresh() override { calls.push_back("refresh"); }
    void ToggleFullMapMode() override { calls.push_back("full"); }
    // The calls in order, gathered over the whole test, so each check lists the earlier ones too.
    std::vector<std::string> calls;
};

// Builds a layout of a single container. The IdName value is the name under which findDialog
// returns it; the name goes into the XML unescaped.
std::string DialogLayout(const std::string& name, bool visible)
{
    return std::string(R"(<?xml version="1.0"?><irr_gui><element type="container"><attributes>)") +
           R"(<bool name="Visible" value=")" + (visible ? "true" : "false") +
           R"("/><string name="IdName" value=")" + name + R"("/></attributes></element></irr_gui>)";
}

// Points at the factory that the fixture owns, for the hook lambda that captures nothing.
qvgui::QVGUIFactory* testFactory = nullptr;
std::vector<bool> missionToggles;

// Adds a real toolkit with two small dialogs, a visible radar and a hidden map. Both bases have a
// member called device, so its uses here have to name the base.
class GameViewInterfaceTest : public GameViewTest, protected ToolkitEnvironment
{
protected:
    void SetUp() override
    {
        // Must come first: it clears the hooks, and would wipe the ones set below.
        GameViewTest::SetUp();
        WriteFile(folder.File("radar.xml"), DialogLayout("radarDialog", true));
        WriteFile(folder.File("map.xml"), DialogLayout("galaxyMapDialog", false));
        // The root file refers to the other two by their full paths in the temporary folder, so
        // all three must be written before the factory loads it.
        WriteFile(folder.File("root.xml"), "<root><dialog xml=\"" + folder.File("radar.xml") +
                                               "\" deferred=\"false\"/><dialog xml=\"" +
                                               folder.File("map.xml") + "\" deferred=\"false\"/></root>");
        factory = std::make_unique<qvgui::QVGUIFactory>(*environment, folder.File("root.xml"));
        ASSERT_TRUE(factory->loadRoot());
        testFactory = factory.get();
        GetGameViewHooks().dialogFactory = [] { return testFactory; };
        missionToggles.clear();
        GetGameViewHooks().toggleMissions = [](bool inGame) { missionToggles.push_back(inGame); };
    }
    void TearDown() override
    {
        // The pointer is cleared before the factory goes, so the hook, still installed until the
        // base's TearDown, never returns a destroyed one.
        testFactory = nullptr;
        factory.reset();
        GameViewTest::TearDown();
    }
    // Sets the flag at each name's position in the command list. The names must be in that list,
    // since the position found is used as an index unchecked.
    static KeyCommands Press(std::initializer_list<const char*> names)
    {
        KeyCommands commands{};
        const auto all = input::CommandNames();
        for (const char* name : names)
            commands[static_cast<size_t>(std::find(all.begin(), all.end(), name) - all.begin())] = true;
        return commands;
    }
    irr::gui::IGUIElement* Dialog(const char* name) { return factory->findDialog(name); }

    TempFolder folder;
    std::unique_ptr<qvgui::QVGUIFactory> factory;
};

} // namespace

TEST_F(GameViewInterfaceTest, OutsideTheGameADialogKeyOnlyHidesAndInTheGameItToggles)
{
    irr::gui::IGUIElement* radar = Dialog("radarDialog");
    irr::gui::IGUIElement* map = Dialog("galaxyMapDialog");
    ASSERT_NE(radar, nullptr);
    ASSERT_NE(map, nullptr);
    // Owned by the map dialog, under which the map keys have to find it.
    auto* widget = new GalaxyMapDouble(environment, map);

    GameState = kGameStateRunning;
    ToggleDialogByKey(Press({"mRADAR", "mGALAXYMAP", "mFULLSCREENMAP"}));
    EXPECT_FALSE(radar->isVisible()) << "a visible dialog is hidden";
    EXPECT_FALSE(map->isVisible()) << "a hidden one is not shown";
    EXPECT_TRUE(widget->calls.empty()) << "the full-screen map waits for the game";
    // A second press with the radar hidden shows that the key does not toggle outside the game.
    ToggleDialogByKey(Press({"mRADAR"}));
    EXPECT_FALSE(radar->isVisible());

    GameState = kGameStateInGame;
    ToggleDialogByKey(Press({"mRADAR", "mGALAXYMAP"}));
    EXPECT_TRUE(radar->isVisible());
    EXPECT_TRUE(map->isVisible());
    // Showing the map refreshes its widget; the earlier press, which left it hidden, did not.
    EXPECT_EQ(widget->calls, std::vector<std::string>{"refresh"});
    // Hidden again, so the full-screen key has to open the dialog itself.
    map->setVisible(false);
    ToggleDialogByKey(Press({"mFULLSCREENMAP", "mMISSIONS_ALT"}));
    EXPECT_TRUE(map->isVisible());
    // Only "full" is added: opening the map through the full-screen key makes no separate refresh.
    EXPECT_EQ(widget->calls, (std::vector<std::string>{"refresh", "full"}));
    EXPECT_EQ(missionToggles, std::vector<bool>{true});
}

TEST_F(GameViewInterfaceTest, TheCameraKeysZoomAndTiltAndMissingDialogsAreSkipped)
{
    Init();
    // The test folder has no options or character dialog, so these two keys find nothing and must
    // not disturb the camera keys pressed with them.
    ToggleDialogByKey(Press({"mZOOMIN_ALT", "mCAMERATILTFORWARD", "mOPTIONS", "mCHARACTER"}));
    // 600 × 2/3 = 400 and -30 + 15 = -15; the opposite keys below lead back to exactly the saved
    // values.
    EXPECT_EQ(GameCamera.targetZoom, 400.f);
    EXPECT_EQ(GameCamera.targetPitch, -15.f);
    ToggleDialogByKey(Press({"mZOOMOUT", "mCAMERATILTBACK"}));
    EXPECT_EQ(GameCamera.targetZoom, 600.f);
    EXPECT_EQ(GameCamera.targetPitch, -30.f);
    EXPECT_EQ(config.Settings().cameraDistance, 600.f);
    // One sound for each of the four changes, tilts included.
    EXPECT_EQ(sounds.size(), 4u);
}

TEST_F(GameViewTest, AGlideIsRecordedAsPitchThenZoomAndItsPlaybackSetsTheTargets)
{
    Init();
    // Placed before the recorder exists, so the file holds just the one gliding turn that follows.
    Frame(0);
    TempFolder folder;
    const std::string path = folder.File("camera.qvrec");
    GetRecorderState().recorder = std::make_unique<PacketRecorder>(path);
    Frame();
    // Destroying the recorder closes the file, which has to happen before it is read back.
    GetRecorderState().recorder.reset();

    std::ifstream in(path, std::ios::binary);
    RecordReader reader(in);
    Record record;
    int states = 0;
    while (reader.Next(record))
    {
        ASSERT_EQ(record.kind, RecordKind::CameraState);
        // Two doubles of 8 bytes each must be there before the copy reads them.
        ASSERT_GE(record.payload.size(), 16u);
        double values[2];
        // Copied out because the payload is a byte buffer with no promise of alignment for a
        // double.
        std::memcpy(values, record.payload.data(), sizeof values);
        EXPECT_EQ(values[0], -30.0) << "the pitch first";
        EXPECT_EQ(values[1], 600.0);
        ++states;
    }
    // Both records carry the full pair of targets, so each can be replayed without the other.
    EXPECT_EQ(states, 2) << "one for the zoom's glide, one for the pitch's";

    // Moved away from the recorded values, so the checks pass only if the playback sets them.
    GameCamera.targetPitch = 0.f;
    GameCamera.targetZoom = 1000.f;
    PacketPlayer player(path);
    // Moves the clock on so that the recorded states are due.
    GameClock += 1000;
    // Packets would go to this empty callback; the camera states are applied by the player itself.
    player.PlayDue([](const Packet&) {});
    EXPECT_EQ(GameCamera.targetPitch, -30.f);
    EXPECT_EQ(GameCamera.targetZoom, 600.f);
    EXPECT_EQ(GameCamera.lastUpdate, GameClock) << "the replayed state moves the camera at once";
}

namespace
{
qvgui::QVGUIEnvironment* testEnvironment = nullptr;
} // namespace

TEST_F(GameViewInterfaceTest, TheSkinsCentreOffsetShiftsTheLookAtPointAndIsReadOnce)
{
    // The skin comes from the toolkit's own driver and not from the game view's device.
    auto* skin = new qvgui::QVGUIQuorvaneSkin(ToolkitEnvironment::device.driver());
    irr::io::IAttributes* attributes =
        ToolkitEnvironment::device.device->getFileSystem()->createEmptyAttributes();
    attributes->addInt("centerOffsetX", 40);
    attributes->addInt("centerOffsetY", -20);
    skin->deserializeAttributes(attributes);
    attributes->drop();
    environment->setSkin(skin);
    // The environment keeps its own reference from setSkin, so the creator's is given up.
    skin->drop();
    testEnvironment = environment;
    // Installed before the first placement, as the offset is read then and not again.
    GetGameViewHooks().guiEnvironment = [] { return testEnvironment; };

    Init();
    GameCamera.currentZoom = 600.f;
    UpdateCameraAspect();
    const float half = WorldUnitsPerPixel() * 0.5f;
    // The skin's offset works like a pan in pixels: 40 takes about 41.2 units off x, and -20 adds
    // about 20.6 to y.
    EXPECT_NEAR(GameCamera.target.X, 1000.f - 40.f * half, 1e-2f);
    EXPECT_NEAR(GameCamera.target.Y, 500.f + 20.f * half, 1e-2f);

    // Without an environment a second read would find no skin, so an unchanged target shows that
    // the kept offset is used.
    GetGameViewHooks().guiEnvironment = nullptr;
    UpdateCameraAspect();
    EXPECT_NEAR(GameCamera.target.X, 1000.f - 40.f * half, 1e-2f) << "read once, on the first placement";
    testEnvironment = nullptr;
}

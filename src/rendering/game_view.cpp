/*
 * Keeps the game's camera on the docked base or the player's ship and converts between screen
 * pixels and the world plane z = 0. Input changes the target zoom and pitch in GameCamera;
 * UpdateGameCamera moves the current values towards them and, when they moved, recomputes the
 * camera offset; UpdateCameraAspect then places both cameras at target plus offset. Init must come
 * first, since it makes the cameras and base nodes the rest reads, and ReleaseGameView puts the
 * shared record back to its defaults.
 */
#include "rendering/game_view.h"

#include "core/config.h"
#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/toolkit/qvgui_environment.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "net/recorder.h"
#include "net/server_globals.h"
#include "rendering/graph_services.h"
#include "rendering/orthographic_camera.h"
#include "services/game_state.h"

#include <ICameraSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SViewFrustum.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

GameCameraRecord GameCamera;

namespace
{

constexpr double kDegreesToRadians = 0.017453292519943295;
// The share of the remaining gap closed per second: an update 0.1 seconds after the last closes
// 30% of it.
constexpr float kApproachRate = 3.0f;
constexpr float kNearValue = 10.0f;
constexpr float kFarValue = 100000.0f;
// Deliberately a little below π/4.
constexpr float kFieldOfView = 0.7853975f;
constexpr float kLookAtLift = 50.0f;
// Degrees per world unit: 1000 units along x turn the sky box by 5 degrees about y.
constexpr float kSkyBoxTurn = 0.005f;
constexpr float kWorldUnitsPerPixelFactor = 1.6460905f;
const irr::core::vector3df kStartPosition(0.f, -325.f, 500.f);
// Up is towards negative y, so larger world y lies lower on the screen.
const irr::core::vector3df kUpVector(0.f, -1.f, 0.f);
// A centre offset component this large has not been read from the skin yet.
constexpr int32_t kUnreadOffset = 100000;
constexpr int64_t kPanRestMs = 2000;
// The square of 100 pixels, compared without a square root: an offset of (60, 80) gives exactly
// 10000 and no longer counts as small.
constexpr int32_t kPanRestRadiusSquared = 10000;
// The single-object drawing's render context: the perspective switch keeps out of it.
constexpr irr::s32 kSingleObjectContext = 2;

irr::core::position2di skinCentreOffset(kUnreadOffset, kUnreadOffset);

bool UnlimitedView()
{
    return (ServerFeaturesLow.load(std::memory_order_relaxed) & kUnlimitedViewFeature) != 0;
}

bool OrthographicSetting()
{
    const Config* config = GetConfig();
    return config != nullptr && config->Settings().orthographicCamera;
}

irr::scene::ISceneManager* SceneManagerOrThrow()
{
    GameViewHooks& hooks = GetGameViewHooks();
    irr::IrrlichtDevice* device = hooks.device != nullptr ? hooks.device() : nullptr;
    if (device == nullptr)
        throw std::string("No IrrDevice in GameView::Init");
    irr::scene::ISceneManager* scene = device->getSceneManager();
    if (scene == nullptr)
        throw std::string("Could not get Irrlicht scene manager");
    return scene;
}

irr::scene::ISceneManager* CameraSceneManager()
{
    if (GameCamera.activeCamera != nullptr)
        return GameCamera.activeCamera->getSceneManager();
    return nullptr;
}

irr::video::IVideoDriver* CameraDriver()
{
    irr::scene::ISceneManager* scene = CameraSceneManager();
    return scene != nullptr ? scene->getVideoDriver() : nullptr;
}

// The size the current render target was asked for (the screen's while the frame buffer is the target).
irr::core::dimension2du ViewSize()
{
    irr::video::IVideoDriver* driver = CameraDriver();
    return driver != nullptr ? driver->getCurrentRenderTargetOriginalSize() : irr::core::dimension2du(0, 0);
}

void PlayCameraSound()
{
    if (const auto play = GetSobServices().playSoundFile)
        play(kCameraChangeSound);
}

void SaveZoom()
{
    PlayCameraSound();
    // The target is saved, not the current zoom, which is still on its way there.
    if (Config* config = GetConfig())
        config->SetCameraDistance(GameCamera.targetZoom);
}

void SavePitch()
{
    PlayCameraSound();
    if (Config* config = GetConfig())
        config->SetCameraAngle(GameCamera.targetPitch);
}

void ReadSkinCentreOffset()
{
    if (skinCentreOffset.X < kUnreadOffset && skinCentreOffset.Y < kUnreadOffset)
        return;
    // Zero replaces the marker before the skin is asked, so without an environment or with another
    // skin the offset is 0 and is not looked up again until ReleaseGameView restores the marker.
    skinCentreOffset = irr::core::position2di(0, 0);
    const auto environment = GetGameViewHooks().guiEnvironment;
    qvgui::QVGUIEnvironment* gui = environment != nullptr ? environment() : nullptr;
    if (gui == nullptr)
        return;
    if (const auto* skin = dynamic_cast<const qvgui::QVGUIQuorvaneSkin*>(gui->getSkin()))
        skinCentreOffset = skin->getCenterOffset();
}

// Two seconds after the last drag a small offset springs back in steps; returnToCentre springs back any.
void DecayPan()
{
    irr::core::position2di& pan = GameCamera.panOffset;
    const bool resting =
        GameClock - GameCamera.panTime > kPanRestMs && pan.X * pan.X + pan.Y * pan.Y < kPanRestRadiusSquared;
    if (!GameCamera.returnToCentre && !resting)
        return;
    const int32_t largest = std::max(std::abs(pan.X), std::abs(pan.Y));
    auto scale = [&pan](int32_t numerator, int32_t denominator)
    {
        // Integer division cuts towards zero, so each step shrinks a nonzero component by at least
        // one pixel: 60 becomes 58, 26 becomes 23, 6 becomes 4. The steps are per call, not per
        // unit of time.
        pan.X = pan.X * numerator / denominator;
        pan.Y = pan.Y * numerator / denominator;
    };
    if (largest > 50)
        scale(98, 100);
    else if (largest > 25)
        scale(9, 10);
    else if (largest > 5)
        scale(8, 10);
    else
    {
        pan = irr::core::position2di(0, 0);
        GameCamera.returnToCentre = false;
    }
}

// The followed object's point, shifted by the pan and the skin's centre offset.
void FollowObject()
{
    // While docked the base is followed rather than the ship; with neither, the target stays where
    // it was.
    SpaceObject* followed = LookUpDockedBase();
    if (followed == nullptr)
        followed = LookUpPlayerShip();
    if (followed == nullptr)
        return;
    const auto x = static_cast<float>(followed->m_x);
    const auto y = static_cast<float>(followed->m_y);
    if (GameCamera.skyBox != nullptr)
        GameCamera.skyBox->setRotation({-y * kSkyBoxTurn, x * kSkyBoxTurn, 0.f});
    // Looks 50 units below the object but not under the plane: a height of 200 gives 150 and one
    // of 30 gives 0.
    GameCamera.target = {x, y, std::max(static_cast<float>(followed->m_z) - kLookAtLift, 0.f)};
    ReadSkinCentreOffset();
    DecayPan();
    const irr::core::position2di sum = GameCamera.panOffset + skinCentreOffset;
    irr::core::position2di shift = sum;
    if (!UnlimitedView())
    {
        // Pan and skin offset are limited as a sum, per axis; the stored pan is left as it is.
        shift.X = std::clamp(shift.X, -kPanLimit, kPanLimit);
        shift.Y = std::clamp(shift.Y, -kPanLimit, kPanLimit);
    }
    if (sum.X == 0 && sum.Y == 0)
        return;
    const float unitsPerPixel = WorldUnitsPerPixel() * 0.5f;
    // The point looked at moves against the shift, so the object appears moved along it. Without a
    // view size unitsPerPixel is 0 and nothing moves.
    GameCamera.target.X -= static_cast<float>(shift.X) * unitsPerPixel;
    GameCamera.target.Y -= static_cast<float>(shift.Y) * unitsPerPixel;
}

// x and y come in as screen pixels and leave as world coordinates; on false they are unchanged.
bool RayToPlane(int32_t& x, int32_t& y)
{
    irr::scene::ISceneManager* scene = CameraSceneManager();
    if (scene == nullptr || scene->getSceneCollisionManager() == nullptr)
        return false;
    const irr::core::line3df ray =
        scene->getSceneCollisionManager()->getRayFromScreenCoordinates({x, y}, GameCamera.activeCamera);
    // A ray parallel to the plane has no single meeting point and would divide by zero below; the
    // origin is reported as a success.
    if (ray.end.Z == ray.start.Z)
    {
        x = y = 0;
        return true;
    }
    // Solves start.Z + t * (end.Z - start.Z) = 0: from 500 down to -500, t is 0.5.
    const float t = -ray.start.Z / (ray.end.Z - ray.start.Z);
    // A ray nearly parallel to the plane meets it far away: kept within range.
    x = SaturatingCast<int32_t>(ray.start.X + t * (ray.end.X - ray.start.X));
    y = SaturatingCast<int32_t>(ray.start.Y + t * (ray.end.Y - ray.start.Y));
    return true;
}

// What the model measures its clip test against: half the view in pixels, world units per pixel and the
// camera's centre.
ClipView GameClipView()
{
    ClipView view;
    const irr::core::dimension2du size = ViewSize();
    if (size.Width != 0 && size.Height != 0)
    {
        view.halfWidth = static_cast<float>(size.Width) * 0.5f;
        view.halfHeight = static_cast<float>(size.Height) * 0.5f;
    }
    view.zoom = WorldUnitsPerPixel();
    view.centreX = GameCamera.target.X;
    view.centreY = GameCamera.target.Y;
    return view;
}

} // namespace

GameViewHooks& GetGameViewHooks()
{
    static GameViewHooks hooks;
    return hooks;
}

void GameView::Init()
{
    GameCamera.zoomScale = 1.0f;
    irr::scene::ISceneManager* scene = SceneManagerOrThrow();
    Config* config = GetConfig();
    if (config == nullptr)
        throw std::string("Could not get config manager");
    irr::scene::ISceneNode* root = scene->getRootSceneNode();

    GameCamera.baseNode = scene->addEmptySceneNode(root, 0);
    if (GameCamera.baseNode == nullptr)
        throw std::string("Could not add an empty scene node for the root");
    GameCamera.baseNode->setName("game_view_base");
    SetObjectSceneRoot(GameCamera.baseNode);

    GameCamera.singleNodeBase = scene->addEmptySceneNode(root, 0);
    if (GameCamera.singleNodeBase == nullptr)
        throw std::string("Could not add the empty scene node for the alternative root");
    GameCamera.singleNodeBase->setVisible(false);
    GameCamera.singleNodeBase->setName("game_view_single_node_base");
    // The materials carry the galaxy's ambient colour scaled by the ambient level; the scene passes it on
    // whole. With the engine's dark ambient no lit surface would show more than its emissive colour.
    scene->setAmbientLight(irr::video::SColorf(1.f, 1.f, 1.f, 1.f));

    const bool orthographic = config->Settings().orthographicCamera;
    auto* ortho = new irr::scene::COrthCameraSceneNode(root, scene, -1, kStartPosition, {0.f, 0.f, 0.f});
    GameCamera.orthoCamera = ortho;
    if (orthographic)
    {
        scene->setActiveCamera(ortho);
        GameCamera.activeCamera = ortho;
    }
    ConfigureGameCamera(ortho);
    // The root took its own reference when the camera was made as its child, so the one from new
    // is released.
    ortho->drop();

    GameCamera.perspectiveCamera =
        scene->addCameraSceneNode(root, kStartPosition, {0.f, 0.f, 0.f}, -1, !orthographic);
    if (GameCamera.perspectiveCamera == nullptr)
        throw std::string("Could not add a perspective camera scene node");
    if (!orthographic)
        GameCamera.activeCamera = GameCamera.perspectiveCamera;
    ConfigureGameCamera(GameCamera.perspectiveCamera);
    if (GameCamera.activeCamera == nullptr)
        throw std::string("Failed setting main camera scene node");

    // These are targets; the current zoom and pitch keep the record's values and approach them in
    // UpdateGameCamera.
    GameCamera.targetPitch = config->Settings().cameraAngle;
    GameCamera.targetZoom = config->Settings().cameraDistance;
    UpdateCameraOffset();
    UpdateCameraAspect();
}

void GameView::SetCameraMode(bool orthographic)
{
    if (orthographic && GameCamera.activeCamera != nullptr &&
        GameCamera.activeCamera == GameCamera.orthoCamera)
        return;
    irr::scene::ISceneManager* scene = SceneManagerOrThrow();
    // Before Init there are no cameras to choose from.
    if (GameCamera.orthoCamera == nullptr || GameCamera.perspectiveCamera == nullptr)
        return;
    irr::scene::ICameraSceneNode* camera = GameCamera.perspectiveCamera;
    if (orthographic)
    {
        GameCamera.targetPitch = 0.f;
        camera = GameCamera.orthoCamera;
    }
    // The record and the scene must name the same camera: the conversions here read the record,
    // while the scene draws with its own.
    GameCamera.activeCamera = camera;
    scene->setActiveCamera(camera);
}

void ConfigureGameCamera(irr::scene::ICameraSceneNode* camera)
{
    camera->setNearValue(kNearValue);
    camera->setFarValue(kFarValue);
    camera->setFOV(kFieldOfView);
    camera->setUpVector(kUpVector);
}

// Lets part of a frame be drawn in perspective while the player's setting is orthographic. The
// switch back needs that setting, so a player who chose perspective keeps the perspective camera
// throughout.
void DoPerspective(bool perspective)
{
    irr::scene::ISceneManager* scene = CameraSceneManager();
    if (scene == nullptr || scene->getRenderContext() == kSingleObjectContext)
        return;
    const bool orthoActive = GameCamera.activeCamera == GameCamera.orthoCamera;
    if (perspective && orthoActive)
    {
        GameView::SetCameraMode(false);
        // Choosing a camera does not reach the driver; rendering it loads its projection and view
        // for what is drawn next in this frame.
        GameCamera.perspectiveCamera->render();
    }
    else if (!perspective && !orthoActive && OrthographicSetting())
    {
        GameView::SetCameraMode(true);
        GameCamera.orthoCamera->render();
    }
}

void UpdateGameCamera()
{
    if (LoginState.load() != kLoginStateInGame)
        return;
    GameCameraRecord& camera = GameCamera;
    // The clock counts milliseconds; dt is in seconds. Outside the game lastUpdate stands still,
    // so the first dt afterwards can be large, which the overshoot checks below absorb.
    const double dt = static_cast<double>(GameClock - camera.lastUpdate) * 0.001;
    camera.lastUpdate = GameClock;
    bool moved = false;

    if (!UnlimitedView())
        camera.targetZoom = std::clamp(camera.targetZoom, kMinimumZoom, kMaximumZoom);
    if (std::fabs(camera.currentZoom - camera.targetZoom) > 1.f)
    {
        RecordCameraState(camera.targetPitch, camera.targetZoom);
        const bool below = camera.currentZoom < camera.targetZoom;
        // From 1000 towards 2000 with dt 0.1 the zoom reaches 1300. With dt 0.5 it would reach
        // 2500, so the next test cuts it to the target.
        camera.currentZoom = static_cast<float>(
            camera.currentZoom + (camera.targetZoom - camera.currentZoom) * dt * kApproachRate);
        if (below ? camera.currentZoom > camera.targetZoom : camera.currentZoom < camera.targetZoom)
            camera.currentZoom = camera.targetZoom;
        moved = true;
    }

    camera.targetPitch = std::clamp(camera.targetPitch, kMinimumPitch, kMaximumPitch);
    const float gap = std::fabs(camera.targetPitch - camera.currentPitch);
    if (gap > 1.f)
    {
        RecordCameraState(camera.targetPitch, camera.targetZoom);
        const auto pitch = static_cast<float>(
            camera.currentPitch + (camera.targetPitch - camera.currentPitch) * dt * kApproachRate);
        camera.currentPitch = std::clamp(pitch, kMinimumPitch, kMaximumPitch);
        moved = true;
    }
    else if (gap > 0.01f)
    {
        // Within one degree the glide would just creep, so the pitch jumps the rest; gaps up to
        // 0.01 count as arrived.
        camera.currentPitch = camera.targetPitch;
        moved = true;
    }

    if (moved)
        UpdateCameraOffset();
    camera.cameraChanged = moved;
}

void UpdateCameraOffset()
{
    GameCamera.cameraOffset = {0.f, 0.f, GameCamera.currentZoom};
    if (OrthographicSetting())
    {
        // The orthographic view has no tilt: the camera stands straight above the target at the
        // zoom distance.
        GameCamera.currentPitch = 0.f;
        return;
    }
    const double pitch = static_cast<double>(GameCamera.currentPitch) * kDegreesToRadians;
    // The camera moves on a circle of radius currentZoom: at zoom 1000 and pitch 30 the offset is
    // about (0, -500, 866).
    GameCamera.cameraOffset.Y = static_cast<float>(-std::sin(pitch) * GameCamera.currentZoom);
    GameCamera.cameraOffset.Z = static_cast<float>(std::cos(pitch) * GameCamera.currentZoom);
}

void UpdateCameraAspect()
{
    GameCameraRecord& camera = GameCamera;
    if (camera.activeCamera == nullptr)
        return;
    const irr::core::dimension2du size = ViewSize();
    if (size.Height != 0)
    {
        const float aspect = static_cast<float>(size.Width) / static_cast<float>(size.Height);
        // Both cameras are kept up to date, since DoPerspective can switch between them in
        // mid-frame.
        camera.orthoCamera->setAspectRatio(aspect);
        camera.perspectiveCamera->setAspectRatio(aspect);
    }
    if (LoginState.load() == kLoginStateInGame)
        FollowObject();
    if (camera.activeCamera == camera.orthoCamera)
        camera.target.Z = 0.f;
    // Order matters: the perspective camera is placed while target.Z may still hold the object's
    // height, then Z is zeroed for the orthographic one and stays zero in the record.
    camera.perspectiveCamera->setPosition(camera.target + camera.cameraOffset);
    camera.perspectiveCamera->setTarget(camera.target);
    camera.orthoCamera->setPitch(camera.currentPitch);
    camera.target.Z = 0.f;
    camera.orthoCamera->setPosition(camera.target + camera.cameraOffset);
    camera.orthoCamera->setTarget(camera.target);
    // Without this the camera's absolute position would lag until the scene next updates its
    // nodes.
    camera.activeCamera->updateAbsolutePosition();
    camera.zoomScale = 1.f / camera.currentZoom;
}

bool ZoomCameraIn()
{
    if (GameCamera.targetZoom <= kMinimumZoom)
        return false;
    // The product is held at the minimum; once there, calls return false without a sound or a
    // save.
    GameCamera.targetZoom = std::max(GameCamera.targetZoom * kZoomInFactor, kMinimumZoom);
    SaveZoom();
    return true;
}

bool ZoomCameraOut()
{
    const bool unlimited = UnlimitedView();
    if (!unlimited && GameCamera.targetZoom >= kMaximumZoom)
        return false;
    GameCamera.targetZoom *= kZoomOutFactor;
    if (!unlimited)
        GameCamera.targetZoom = std::min(GameCamera.targetZoom, kMaximumZoom);
    SaveZoom();
    return true;
}

bool TiltCameraForward()
{
    if (GameCamera.targetPitch >= kMaximumPitch)
        return false;
    // The limit is tested before the step, so the target can pass it by less than a step until
    // UpdateGameCamera clamps it.
    GameCamera.targetPitch += kPitchStep;
    SavePitch();
    return true;
}

bool TiltCameraBack()
{
    if (GameCamera.targetPitch <= kMinimumPitch)
        return false;
    GameCamera.targetPitch -= kPitchStep;
    SavePitch();
    return true;
}

void LoadSkybox(int16_t number)
{
    if (GameCamera.activeCamera == nullptr)
        return;
    irr::scene::ICameraSceneNode* owner =
        GameCamera.perspectiveCamera != nullptr ? GameCamera.perspectiveCamera : GameCamera.orthoCamera;
    irr::scene::ISceneManager* scene = owner->getSceneManager();
    irr::video::IVideoDriver* driver = scene->getVideoDriver();
    const std::string prefix = "Textures/Skyboxes/test_skybox_" + std::to_string(number);
    auto face = [&](const char* suffix) { return driver->getTexture((prefix + suffix).c_str()); };
    irr::video::ITexture* back = face("_back6.png");
    irr::video::ITexture* front = face("_front5.png");
    irr::video::ITexture* right = face("_right1.png");
    irr::video::ITexture* left = face("_left2.png");
    irr::video::ITexture* bottom = face("_bottom4.png");
    irr::video::ITexture* top = face("_top3.png");
    // One sky box at a time: the one made before would otherwise stay, unturned, behind the new one.
    if (GameCamera.skyBox != nullptr)
    {
        // remove gives up the parent's reference and drop the one taken by grab below; both are
        // needed to free the old box.
        GameCamera.skyBox->remove();
        GameCamera.skyBox->drop();
        GameCamera.skyBox = nullptr;
    }
    // Under the scene's root: a node made without a parent would stay out of the scene.
    GameCamera.skyBox =
        scene->addSkyBoxSceneNode(top, bottom, left, right, front, back, scene->getRootSceneNode(), -1);
    if (GameCamera.skyBox != nullptr)
        GameCamera.skyBox->grab();
}

void ScreenToWorldPlane(int32_t& x, int32_t& y)
{
    // The result is ignored: without a camera x and y keep their screen values.
    RayToPlane(x, y);
}

irr::core::position2di WorldToScreen(const irr::core::vector3df& position)
{
    irr::scene::ISceneManager* scene = CameraSceneManager();
    if (scene == nullptr || scene->getSceneCollisionManager() == nullptr)
        return {-1000, -1000};
    return scene->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(position,
                                                                                 GameCamera.activeCamera);
}

irr::core::position2di PlanePointToScreen(float x, float y)
{
    if (GameCamera.activeCamera == nullptr)
        return {0, 0};
    irr::core::matrix4 m = GameCamera.activeCamera->getProjectionMatrix();
    m *= GameCamera.activeCamera->getViewMatrix();
    const irr::core::dimension2du size = ViewSize();
    // z is 0 on the plane, so elements 8 to 11 of the combined matrix are left out.
    const float cx = x * m[0] + y * m[4] + m[12];
    const float cy = x * m[1] + y * m[5] + m[13];
    const float w = x * m[3] + y * m[7] + m[15];
    // A w below 1, near or behind the camera, is not divided by, so the scale stays finite and
    // positive.
    const float v = w < 1.f ? 1.f : 1.f / w;
    const auto halfWidth = static_cast<int32_t>(size.Width / 2);
    const auto halfHeight = static_cast<int32_t>(size.Height / 2);
    // Adding 0.5 before floor rounds to the nearest pixel, and y is subtracted because it grows
    // downwards on the screen. With a width of 1920, cx 50 and w 100, x is 960 + 480 = 1440.
    return {halfWidth + SaturatingCast<int32_t>(std::floor(cx * v * static_cast<float>(halfWidth) + 0.5f)),
            halfHeight - SaturatingCast<int32_t>(std::floor(cy * v * static_cast<float>(halfHeight) + 0.5f))};
}

float WorldUnitsPerPixel()
{
    const irr::core::dimension2du size = ViewSize();
    if (GameCamera.activeCamera == nullptr || size.Height == 0)
        return 0.f;
    // Grows with the zoom and shrinks with the height: at zoom 1000 and 1080 pixels, with the
    // game's field of view, it is about 1.52.
    return std::tan(GameCamera.activeCamera->getFOV()) * GameCamera.currentZoom * kWorldUnitsPerPixelFactor /
           static_cast<float>(size.Height);
}

bool IsNodeOutsideView(irr::scene::ISceneNode* node)
{
    if (GameCamera.baseNode == nullptr || node == nullptr)
        return false;
    const irr::scene::ICameraSceneNode* camera = GameCamera.baseNode->getSceneManager()->getActiveCamera();
    if (camera == nullptr)
        return false;
    const irr::u32 culling = node->getAutomaticCulling();
    // Nodes that do not ask for one of these box or sphere tests count as in view, as they do
    // without a camera.
    if (culling != irr::scene::EAC_BOX && culling != irr::scene::EAC_FRUSTUM_BOX &&
        culling != irr::scene::EAC_FRUSTUM_SPHERE)
        return false;
    irr::core::aabbox3df box = node->getBoundingBox();
    node->getAbsoluteTransformation().transformBoxEx(box);
    const irr::scene::SViewFrustum frustum = *camera->getViewFrustum();
    if (camera->isOrthogonal())
        return !box.intersectsWithBox(frustum.getBoundingBox());
    irr::core::vector3df corners[8];
    box.getEdges(corners);
    for (irr::s32 i = 0; i < irr::scene::SViewFrustum::VF_PLANE_COUNT; ++i)
    {
        const irr::core::plane3df& plane = frustum.planes[i];
        // Plane normals point out of the frustum, so the box is outside when all eight corners lie
        // beyond one plane. A box past an edge of the frustum, with its corners beyond different
        // planes, is still reported as in view: the test errs towards drawing.
        if (std::all_of(std::begin(corners), std::end(corners),
                        [&plane](const irr::core::vector3df& corner)
                        { return plane.Normal.dotProduct(corner) + plane.D > 0.000001f; }))
            return true;
    }
    return false;
}

void ReleaseGameView()
{
    // Gives back the reference LoadSkybox took; the other nodes are held by the scene, not by the
    // record.
    if (GameCamera.skyBox != nullptr)
        GameCamera.skyBox->drop();
    if (GameCamera.baseNode != nullptr && ObjectSceneRoot() == GameCamera.baseNode)
        SetObjectSceneRoot(nullptr);
    GameCamera = GameCameraRecord{};
    // Makes the next session read the skin's offset afresh.
    skinCentreOffset = irr::core::position2di(kUnreadOffset, kUnreadOffset);
}

void InstallGameViewServices()
{
    SobServices& services = GetSobServices();
    services.screenToWorldPlane = [](int32_t screenX, int32_t screenY, double& x, double& y)
    {
        // The parameters are this lambda's own copies, so they serve for input and result, and x
        // and y stay untouched on failure.
        if (!RayToPlane(screenX, screenY))
            return false;
        x = screenX;
        y = screenY;
        return true;
    };
    services.clipView = &GameClipView;
    SetCameraStateHook(
        [](double targetPitch, double targetZoom)
        {
            // Sets the targets alone, so the view glides to a state handed in; the immediate
            // update starts that movement.
            GameCamera.targetPitch = static_cast<float>(targetPitch);
            GameCamera.targetZoom = static_cast<float>(targetZoom);
            UpdateGameCamera();
        });
}

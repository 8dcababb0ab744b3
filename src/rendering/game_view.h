// The game view: the camera of the main 3D view and its state. At the game set-up it makes the two root
// nodes and two cameras (orthographic and perspective) and keeps one active; every main-loop turn the zoom
// and the pitch glide towards their targets, and every frame both cameras are placed over the followed object
// (the docked base, else the player's ship), shifted by the pan and the skin's centre offset. It also maps
// between screen and world, tests nodes against the view, runs the zoom, tilt and dialog keys and loads the
// experimental sky box. Main thread only.
#pragma once

#include "gui/input/input_actions.h"

#include <array>
#include <cstdint>
#include <span>

#include <position2d.h>
#include <vector3d.h>

namespace irr
{
class IEventReceiver;
class IrrlichtDevice;
namespace gui
{
class IGUIElement;
}
namespace scene
{
class ICameraSceneNode;
class ISceneNode;
class COrthCameraSceneNode;
} // namespace scene
} // namespace irr

namespace qvgui
{
class QVGUIEnvironment;
class QVGUIFactory;
} // namespace qvgui

// The game camera: one process-wide record. Other parts read it directly; the message player writes the two
// targets, the space panel the pan fields.
struct GameCameraRecord
{
    // While set the pan offset springs back every frame.
    bool returnToCentre = false;
    // The look-at point.
    irr::core::vector3df target;
    // 1 / currentZoom after every placement.
    float zoomScale = 0.f;
    // "game_view_base": space objects hang their graphs under it.
    irr::scene::ISceneNode* baseNode = nullptr;
    // "game_view_single_node_base", invisible; kept for the single-object drawing.
    irr::scene::ISceneNode* singleNodeBase = nullptr;
    irr::scene::COrthCameraSceneNode* orthoCamera = nullptr;
    irr::scene::ICameraSceneNode* perspectiveCamera = nullptr;
    irr::scene::ICameraSceneNode* activeCamera = nullptr;
    // Camera position minus target.
    irr::core::vector3df cameraOffset;
    // Distances in world units.
    float currentZoom = 200.f;
    float targetZoom = 600.f;
    // Tilts in degrees.
    float currentPitch = 0.f;
    float targetPitch = -30.f;
    // The last UpdateGameCamera moved zoom or pitch.
    bool cameraChanged = false;
    // Pan in screen pixels, and the game clock of the last drag.
    irr::core::position2di panOffset;
    int64_t panTime = 0;
    // Game clock of the last UpdateGameCamera.
    int64_t lastUpdate = 0;
    // The last sky box LoadSkybox made, held with a reference.
    irr::scene::ISceneNode* skyBox = nullptr;
    // While set, every input event goes to this receiver first (the drag box's capture, mode 3).
    irr::IEventReceiver* captureReceiver = nullptr;
    int32_t captureMode = 0;
};
extern GameCameraRecord GameCamera;

inline constexpr float kMinimumZoom = 200.0f;
// 200 × 1.5⁷.
inline constexpr float kMaximumZoom = 3417.1875f;
inline constexpr float kZoomInFactor = 0.6666667f;
inline constexpr float kZoomOutFactor = 1.5f;
inline constexpr float kMinimumPitch = -45.0f;
inline constexpr float kMaximumPitch = 0.0f;
inline constexpr float kPitchStep = 15.0f;
inline constexpr int32_t kPanLimit = 2000;
// The low protocol feature word's bit that lifts the zoom and pan limits.
inline constexpr uint32_t kUnlimitedViewFeature = 0x20;
inline constexpr const char* kCameraChangeSound = "CameraChange2.wav";

// What the galaxy-map widget offers the map keys; the map widget implements it.
class GalaxyMapKeys
{
public:
    virtual ~GalaxyMapKeys() = default;
    virtual void ApplyPendingRefresh() = 0;
    virtual void ToggleFullMapMode() = 0;
};

// What the game view asks of the client above it; an empty entry means the neighbour is missing.
struct GameViewHooks
{
    // The engine device of the engine manager.
    irr::IrrlichtDevice* (*device)() = nullptr;
    // The interface, whose skin gives the centre offset.
    qvgui::QVGUIEnvironment* (*guiEnvironment)() = nullptr;
    // The dialogs the keys show and hide.
    qvgui::QVGUIFactory* (*dialogFactory)() = nullptr;
    // The missions key: the character window toggles its missions when it exists and the player is in the
    // game or its missions show.
    void (*toggleMissions)(bool inGame) = nullptr;
};
GameViewHooks& GetGameViewHooks();

namespace GameView
{
// Makes the root nodes and the cameras and reads the settings; throws a text when the engine, its scene
// manager, the settings or a node is missing (nodes made before the failure stay).
void Init();
// Makes the orthographic (true) or the perspective camera the active one; throws like Init without a
// device or scene manager.
void SetCameraMode(bool orthographic);
} // namespace GameView

// Near 10, far 100000, the field of view and the up vector (0, −1, 0).
void ConfigureGameCamera(irr::scene::ICameraSceneNode* camera);
// The engine's perspective hook: true switches to the perspective camera for nodes drawn with perspective,
// false back to the orthographic one when the settings ask for it. Inert during single-object drawing.
void DoPerspective(bool perspective);

// Every main-loop turn while logged in: zoom and pitch glide towards their targets.
void UpdateGameCamera();
void UpdateCameraOffset();
// Every frame: places both cameras.
void UpdateCameraAspect();

// Each answers whether it changed the target; a change plays the camera sound and is saved in the settings.
bool ZoomCameraIn();
bool ZoomCameraOut();
bool TiltCameraForward();
bool TiltCameraBack();

// The frame's window and camera commands (in input::CommandNames' order).
using KeyCommands = std::array<bool, input::kCommandCount>;
void ToggleDialogByKey(const KeyCommands& commands);

// Adds the sky box "Textures/Skyboxes/test_skybox_<number>_*.png" in place of the one made before.
void LoadSkybox(int16_t number);

// The point of the plane z = 0 under a screen point (truncated towards zero); (0, 0) for a ray parallel to
// it.
void ScreenToWorldPlane(int32_t& x, int32_t& y);
irr::core::position2di WorldToScreen(const irr::core::vector3df& position);
irr::core::position2di PlanePointToScreen(float x, float y);
float WorldUnitsPerPixel();
// Whether the node's box lies outside the active camera's view (false for nodes that are never culled).
bool IsNodeOutsideView(irr::scene::ISceneNode* node);

// The end of the client's run (before the scene goes): gives back the sky box and forgets the nodes, the
// cameras and the skin's centre offset; the record takes its start values.
void ReleaseGameView();

// Fills the model's view services (the plane under a screen point, the clip view) and the recorder's
// camera replay.
void InstallGameViewServices();

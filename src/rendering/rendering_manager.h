// The frame: RenderingManager::Render decides whether a frame is due and draws it in fixed, profiled steps
// (updates, animation and registration of the scene, the 3D view through the post processor or the
// standard passes, the overlay passes, the screen overlays, the interface, the cursor). It also keeps the
// optimised interface image: the interface drawn into an off-screen texture at a reduced rate, its drawing
// spread over the frames of one interval, shown as one image per frame. Main thread only.
#pragma once

#include <dimension2d.h>
#include <irrArray.h>
#include <irrTypes.h>

#include <cstdint>

namespace irr
{
class IrrlichtDevice;
namespace scene
{
class ISceneManager;
class ISceneNode;
} // namespace scene
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace irr

namespace rendering
{

// The frame's steps that other subsystems provide, filled by them at set-up; an empty hook is skipped
// (for the post processor: none exists; for the interface: no interface).
struct RenderFrameHooks
{
    // Step 1.0: the game view's cameras follow the window's aspect ratio.
    void (*updateCameraAspect)() = nullptr;
    // Step 1.2, with the game clock: the particle systems; the effects (new ones configured, then the
    // five component pools updated); the drag-box selection rectangle (updated while dragging, drawn).
    void (*updateParticleSystems)(int64_t clock) = nullptr;
    void (*updateEffects)(int64_t clock) = nullptr;
    void (*updateSelectionRectangle)() = nullptr;
    // Step 1.3: the floating labels' layout and the update of the interface registered as "target".
    void (*layoutFloaties)() = nullptr;
    void (*updateTargetInterface)() = nullptr;
    // Step 1.8: whether a post processor exists, and its update (which draws the 3D view).
    bool (*hasPostProcessor)() = nullptr;
    void (*updatePostProcessor)() = nullptr;
    // The standard passes: the light manager around them, given the lights registered this frame.
    void (*lightsPreRender)(irr::core::array<irr::scene::ISceneNode*>& lights) = nullptr;
    void (*lightsPostRender)() = nullptr;
    // Step 1.A: the screen overlay quads. After the interface: the mouse cursor.
    void (*drawScreenOverlayQuads)() = nullptr;
    void (*drawCursor)() = nullptr;
    // The interface: whether it exists, its drawing in steps (0 starts a pass, 1 finishes it) and whole.
    bool (*interfaceExists)() = nullptr;
    void (*drawInterfaceStep)(float progress) = nullptr;
    void (*drawInterface)() = nullptr;
    // The pressed state of the hide-interface action ("mHIDE_UI").
    bool (*hideInterfacePressed)() = nullptr;
    // The keyboard's scroll-lock state.
    bool (*scrollLockOn)() = nullptr;
    // The background stars made again for the current "starbg" reduction.
    void (*rebuildStarField)() = nullptr;
};
RenderFrameHooks& GetRenderFrameHooks();

// Whether the interface is shown (the hide-interface action clears it).
extern bool InterfaceVisible;
// The hide-interface action's mode: false, hidden while held; true, each press flips the interface.
extern bool HideInterfaceToggle;
// Set while the frame draws its main 3D view (step 1.8); the standard passes flush for the profiler then.
extern bool MainViewDrawing;

class RenderingManager
{
public:
    // A null scene manager means the device's. A null device, or no scene manager at all, ends the program.
    RenderingManager(irr::IrrlichtDevice* device, irr::scene::ISceneManager* sceneManager);
    virtual ~RenderingManager();
    RenderingManager(const RenderingManager&) = delete;
    RenderingManager& operator=(const RenderingManager&) = delete;

    // The frame gate: with "frameskip" n a frame is due on every (n + 1)th main-loop turn; always with a
    // detached present.
    bool ShouldRenderFrame() const;
    // Draws one frame when one is due and the driver can draw; true when a frame was drawn and ended.
    bool Render();
    // Puts the driver into the state the passes expect: identity transforms, the default material, no
    // dynamic lights, white ambient light.
    void ResetDriverState();
    // Applies the active camera and makes its position the origin of the transparent sort.
    void DrawActiveCamera();
    // Draws the registered passes into the current target (or the caller's texture, which its size then
    // replaces the screen's for the reduced-resolution sky box and background layers).
    void RenderStandardPasses(bool release, bool lowResolutionAllowed, irr::video::ITexture* target);
    // The normal-and-depth pre-pass into the current target: the solid and transparent lists drawn with the
    // normal-and-depth materials, the other lists emptied.
    void RenderNormalDepthPass();

    // The game clock at the end of the last drawn frame.
    int64_t LastRenderTime() const { return lastRenderTime_; }

private:
    // A reduced-resolution target with the size it was made for.
    struct LowTarget
    {
        irr::video::ITexture* texture = nullptr;
        irr::core::dimension2du size;
    };

    irr::video::IVideoDriver* Driver() const;
    void DrawPassReduced(LowTarget& low, float factor, uint32_t pass, bool release, bool lowResolutionAllowed,
                         irr::video::ITexture* target, irr::core::dimension2du base);
    void FlushForProfiler(bool when) const;
    void UpdateInterfaceVisibility();
    bool OptimisedInterfaceMode(bool scrollLock) const;
    void RefreshInterfaceImage();
    void DrawInterfaceInto(irr::video::ITexture* target, bool clear, float progress);
    void DrawMainView();
    // Into "screenRTTLow" at the scale, then stretched over the screen; false when no target could be made.
    bool DrawMainViewReduced(float scale);
    void DrawInterface(bool optimised, bool scrollLock);

    int64_t lastLogicFrame_ = 0;
    int64_t lastRenderTime_ = 0;
    irr::IrrlichtDevice* device_;
    irr::scene::ISceneManager* sceneManager_;
    int64_t lastInterfaceRefresh_ = 0;
    irr::video::ITexture* interfaceFront_ = nullptr;
    irr::video::ITexture* interfaceBack_ = nullptr;
    float interfaceProgress_ = 0.0f;
    irr::u32 interfaceWidth_ = 0;
    irr::u32 interfaceHeight_ = 0;
    // "screenRTTLow", and the standard passes' sky box and background layers.
    LowTarget screenLow_;
    LowTarget skyLow_;
    LowTarget backgroundLow_;
};

// The manager the game set-up made, or null.
RenderingManager* GetRenderingManager();
// The game clock at the end of the last drawn frame; the game clock itself without a manager.
int64_t PreviousFrameTime();
// Identity transforms, the default material, no dynamic lights and a white ambient light: what a widget
// that drew 3D into a render target leaves behind.
void ResetVideoDriverState(irr::video::IVideoDriver& driver);
void SetRenderingManager(RenderingManager* manager);

} // namespace rendering

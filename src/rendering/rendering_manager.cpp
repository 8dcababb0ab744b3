/*
 * Draws one frame from start to finish: it decides whether a frame is due, updates effects and
 * objects, registers the scene nodes, draws the main view, the overlay passes and the interface,
 * and ends the frame. Work that belongs to other parts of the program is reached through a shared
 * table of hooks, each tested for null before it is called. The main view may be drawn small and
 * stretched, and the interface may come from an image built up over several frames. GameClock
 * paces that image, the warnings and the star field rebuilds, and the lag killer's reductions set
 * how much quality is given up.
 */
#include "rendering/rendering_manager.h"

#include "core/config.h"
#include "core/process_values.h"
#include "core/profiler.h"
#include "game/background_planes.h"
#include "game/lag_killer.h"
#include "game/object_loop.h"
#include "model/objects/sob_services.h"
#include "rendering/frame_steps.h"
#include "rendering/rtt_cache.h"
#include "services/event_lines.h"
#include "services/game_state.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SMaterial.h>

#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace rendering
{

// Written by UpdateInterfaceVisibility and read when the interface is drawn; the cached image goes
// on being refreshed while this is false.
bool InterfaceVisible = true;
// False hides the interface while the key is held; true makes each press switch it over.
bool HideInterfaceToggle = false;
// True only while Render is inside DrawMainView. RenderStandardPasses reads it to decide whether
// its profiled steps wait for their drawing.
bool MainViewDrawing = false;

namespace
{

using irr::core::dimension2du;
using irr::core::recti;
using irr::video::ITexture;
using irr::video::SColor;

constexpr const char* kSpecialParamFatal =
    "This driver does not implement setSpecialParam for special transparency gui settings";
constexpr const char* kRenderTargetDefaultFatal = "This driver does not implement setRenderTargetDefault";
constexpr const char* kScrollLockWarning =
    "Scroll lock is enabled, overriding the gui optimisation, please disable gui render optimisation in "
    "options, or toggle scroll lock off";

constexpr int64_t kScrollLockWarningMs = 5000;
constexpr int64_t kStarFieldRebuildMs = 5000;
constexpr float kStarFieldRebuildChange = 0.1f;
// How far the last refresh may lie ahead of GameClock before the clock is taken to have gone back.
constexpr int64_t kInterfaceClockJumpMs = 500;
constexpr int32_t kLongestInterfaceInterval = 200;
// Partial steps stop short of 1, which leaves the closing draw at 1.0 to the moment the image is
// swapped in.
constexpr float kInterfaceProgressCap = 0.99f;
constexpr float kInterfaceProgressStart = 0.02f;

// Not owned. The destructor does not reset it, so whoever destroys the manager must replace this
// pointer through SetRenderingManager.
RenderingManager* currentManager = nullptr;

// The process-wide state of the frame that outlives a frame but not the process.
bool hideLatch = false;
uint32_t interfaceTargetCounter = 0;
int64_t lastScrollLockWarning = 0;
int64_t lastStarFieldRebuild = 0;
// The reduction at the last rebuild, not at the last frame, so that slow changes add up until they
// pass the limit.
float lastStarFieldReduction = 0.0f;

bool InterfaceExists()
{
    const RenderFrameHooks& hooks = GetRenderFrameHooks();
    return hooks.interfaceExists != nullptr && hooks.interfaceExists();
}

void DrawInterfaceStep(float progress)
{
    if (const auto draw = GetRenderFrameHooks().drawInterfaceStep)
        draw(progress);
}

// Calls a hook if it is set. The argument types are deduced from the hook and from the values
// alike, so a value must have exactly the type of the hook's parameter.
template <class... Args> void Run(void (*hook)(Args...), Args... args)
{
    if (hook != nullptr)
        hook(args...);
}

void SetDefaultTarget(irr::video::IVideoDriver& driver, ITexture* texture)
{
    // A driver that refuses ends the process, because LOG(FATAL) does not return.
    if (!driver.setRenderTargetDefault(texture))
        LOG(FATAL) << kRenderTargetDefaultFatal;
}

// Milliseconds between two refreshes of the interface image. Level 2 with a reduction of 0.5 gives
// 33 + 75 = 108; the lowest levels with a reduction of 1 reach 50 + 150 = 200, which is also the
// cap.
int32_t InterfaceInterval()
{
    const int32_t level = FrameGraphicsLevel();
    const int32_t base = level <= 1 ? 50 : level == 2 ? 33 : 16;
    return std::min(base + static_cast<int32_t>(150.0f * LagKillerReduction(kSlowGui)),
                    kLongestInterfaceInterval);
}

} // namespace

// Without the hook the level is -1, which the comparisons here and in the sky box factor treat
// like the lowest level.
int32_t FrameGraphicsLevel()
{
    const auto level = GetSobServices().effectsDetailLevel;
    return level != nullptr ? level() : -1;
}

// Callers switch this on for a single stretched image and off right after it. A driver without the
// setting ends the process.
void SetSpecialTransparency(irr::video::IVideoDriver& driver, bool on)
{
    if (!driver.setSpecialParam(irr::video::ESP_PREMULTIPLIED_ALPHA, on ? 1.0f : 0.0f))
        LOG(FATAL) << kSpecialParamFatal;
}

// Removes the texture from the driver and forgets it.
void RemoveTarget(irr::video::IVideoDriver& driver, ITexture*& texture)
{
    // The pointer is taken by reference, so the caller's own member becomes null and a later
    // creation test sees that the target is gone.
    if (texture != nullptr)
        driver.removeTexture(texture);
    texture = nullptr;
}

// Draws a texture's top-left part of the given size stretched over the destination size.
void StretchImage(irr::video::IVideoDriver& driver, ITexture* texture, dimension2du from, dimension2du to,
                  bool alpha)
{
    driver.draw2DImage(texture,
                       recti(0, 0, static_cast<irr::s32>(to.Width), static_cast<irr::s32>(to.Height)),
                       recti(0, 0, static_cast<irr::s32>(from.Width), static_cast<irr::s32>(from.Height)),
                       nullptr, nullptr, alpha);
}

// One table for the whole process, returned by reference so that hooks set by other code are the
// ones Render calls.
RenderFrameHooks& GetRenderFrameHooks()
{
    static RenderFrameHooks hooks;
    return hooks;
}

RenderingManager* GetRenderingManager()
{
    return currentManager;
}

// With no manager the current clock is returned, so the time since the previous frame comes out as
// zero.
int64_t PreviousFrameTime()
{
    return currentManager != nullptr ? currentManager->LastRenderTime() : GameClock;
}

void SetRenderingManager(RenderingManager* manager)
{
    currentManager = manager;
}

// The scene manager passed in takes precedence, and the device's own is used when it is null. The
// reference taken by grab is given back by drop in the destructor.
RenderingManager::RenderingManager(irr::IrrlichtDevice* device, irr::scene::ISceneManager* sceneManager)
    : device_(CHECK_NOTNULL(device)),
      sceneManager_(sceneManager != nullptr ? sceneManager : device->getSceneManager())
{
    CHECK_NOTNULL(sceneManager_);
    sceneManager_->grab();
}

RenderingManager::~RenderingManager()
{
    // The scene manager holds the driver, so the targets can still be given back.
    irr::video::IVideoDriver& driver = *Driver();
    // Pointers to the members are listed, so RemoveTarget clears the members themselves and not
    // copies. Targets that were never made are null and are passed over.
    for (ITexture** target :
         {&interfaceFront_, &interfaceBack_, &screenLow_.texture, &skyLow_.texture, &backgroundLow_.texture})
        RemoveTarget(driver, *target);
    sceneManager_->drop();
}

irr::video::IVideoDriver* RenderingManager::Driver() const
{
    return sceneManager_->getVideoDriver();
}

// Render may go ahead when more logic frames than the skip have passed since the last drawn one.
// With a skip of 1 and the last frame drawn at logic frame 10, frame 11 is passed over and frame
// 12 is drawn. A negative setting counts as 0, which draws every time.
bool RenderingManager::ShouldRenderFrame() const
{
    const Config* config = GetConfig();
    const ClientSettings settings = config != nullptr ? config->Settings() : ClientSettings{};
    const int64_t skip = std::max(settings.frameSkip, 0);
    // When presenting runs on its own thread, the frame skip is ignored. Both the setting and the
    // driver's option must say so.
    if (settings.detachPresent)
    {
        const irr::video::DriverOptions* options = Driver()->getDriverOptions();
        if (options != nullptr && options->Option[irr::video::DriverOptions::EDO_PRESENT_THREAD] == 1)
            return true;
    }
    if (skip == 0)
        return true;
    return static_cast<int64_t>(LogicFrameCounter) - lastLogicFrame_ > skip;
}

void RenderingManager::UpdateInterfaceVisibility()
{
    const auto pressedHook = GetRenderFrameHooks().hideInterfacePressed;
    const bool pressed = pressedHook != nullptr && pressedHook();
    if (!HideInterfaceToggle)
    {
        InterfaceVisible = !pressed;
        return;
    }
    // The latch lets one press switch the state once, however many frames the key stays down; it
    // opens again on release.
    if (pressed && !hideLatch)
    {
        InterfaceVisible = !InterfaceVisible;
        hideLatch = true;
    }
    else if (!pressed)
    {
        hideLatch = false;
    }
}

// The cached image is used only in the game, with the option on and scroll lock off. Without a
// config the interface is drawn directly.
bool RenderingManager::OptimisedInterfaceMode(bool scrollLock) const
{
    const Config* config = GetConfig();
    return !scrollLock && config != nullptr && config->Settings().optimisedGuiRender &&
           LoginState.load() == kLoginStateInGame;
}

// Draws one step of the interface into a target. Both the driver's default target and its current
// target are redirected, and both go back to null afterwards, so drawing that follows lands on the
// screen. The progress is stored before the step, so the next step continues from it.
void RenderingManager::DrawInterfaceInto(ITexture* target, bool clear, float progress)
{
    irr::video::IVideoDriver& driver = *Driver();
    SetDefaultTarget(driver, target);
    driver.setRenderTarget(target, clear, clear, SColor(0));
    interfaceProgress_ = progress;
    DrawInterfaceStep(progress);
    SetDefaultTarget(driver, nullptr);
    driver.setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0));
}

void RenderingManager::RefreshInterfaceImage()
{
    irr::video::IVideoDriver& driver = *Driver();
    const int64_t interval = InterfaceInterval();
    // After the clock has gone back, the waiting test below would hold the refresh up until the
    // clock caught up. Moving the last refresh two intervals into the past makes one due at once.
    if (lastInterfaceRefresh_ - GameClock > kInterfaceClockJumpMs)
        lastInterfaceRefresh_ = GameClock - 2 * interval;

    const bool interface = InterfaceExists();
    // The step is the share of the interval that passed since the last frame, and the target is
    // not cleared, because each step adds to the ones before.
    if (interface && interfaceFront_ != nullptr && interfaceProgress_ < kInterfaceProgressCap)
    {
        const float step =
            std::min(1.0f, static_cast<float>(GameClock - lastRenderTime_) / static_cast<float>(interval));
        DrawInterfaceInto(interfaceFront_, false, std::min(interfaceProgress_ + step, kInterfaceProgressCap));
    }

    // A missing target makes a refresh due regardless of time. At the start this lets the second
    // call finish the first image and swap it in without waiting for the interval.
    if (GameClock - lastInterfaceRefresh_ <= interval && interfaceFront_ != nullptr &&
        interfaceBack_ != nullptr)
        return;
    lastInterfaceRefresh_ = GameClock;
    if (interfaceFront_ != nullptr)
    {
        // The closing step must come before the swap, or an unfinished image would be shown.
        if (interfaceProgress_ < 0.9999f && interface)
            DrawInterfaceInto(interfaceFront_, false, 1.0f);
        std::swap(interfaceFront_, interfaceBack_);
    }
    const dimension2du screen = driver.getScreenSize();
    // A new screen size is noticed only when a refresh is due. Both images are then dropped, and
    // the optimised interface shows nothing until the next swap fills the back again.
    if (interfaceWidth_ != screen.Width || interfaceHeight_ != screen.Height)
    {
        RemoveTarget(driver, interfaceFront_);
        RemoveTarget(driver, interfaceBack_);
    }
    // Null here on the first call, after a size change, or when the swap brought an empty back
    // target forward.
    if (interfaceFront_ == nullptr)
    {
        ++interfaceTargetCounter;
        interfaceWidth_ = screen.Width;
        interfaceHeight_ = screen.Height;
        interfaceFront_ = driver.addRenderTargetTexture(
            screen, ("guirtt" + std::to_string(interfaceTargetCounter)).c_str(), irr::video::ECF_UNKNOWN, 0);
    }
    // Nothing is drawn into a target the driver could not make.
    if (interface && interfaceFront_ != nullptr)
    {
        DrawInterfaceInto(interfaceFront_, true, 0.0f);
        // DrawInterfaceInto has just stored 0; the next frame's step counts from this small start
        // instead.
        interfaceProgress_ = kInterfaceProgressStart;
    }
}

// Draws the scene by one of three ways: the post-processor's update hook, the standard passes into
// a reduced target, or the same passes straight to the screen. The post-processor is passed over
// once the critical GPU reduction reaches 0.4.
void RenderingManager::DrawMainView()
{
    irr::video::IVideoDriver& driver = *Driver();
    const RenderFrameHooks& hooks = GetRenderFrameHooks();
    if (hooks.hasPostProcessor != nullptr && hooks.hasPostProcessor() &&
        LagKillerReduction(kGpuCritical) < 0.4f)
    {
        ProfiledStep step(&driver, "RenderingManager->Render->1.8(postupdate)", true);
        Run(hooks.updatePostProcessor);
        return;
    }
    ProfiledStep step(&driver, "RenderingManager->Render->1.8(drawpass)", true);
    // The stronger of the two reductions decides, with a floor of one tenth: 0.3 and 0.5 give a
    // scale of 0.5.
    const float scale = std::max(
        std::min(1.0f - LagKillerReduction(kRenderFull), 1.0f - LagKillerReduction(kRenderResolution)), 0.1f);
    // The full-size path also catches a reduced draw that returned false, so the view is drawn
    // either way.
    if (scale >= 0.99f || !DrawMainViewReduced(scale))
    {
        driver.setRenderTarget(static_cast<ITexture*>(nullptr), true, true, SColor(0));
        RenderStandardPasses(true, true, nullptr);
    }
}

// Draws the view into a smaller target and stretches it over the screen. It returns false, with
// nothing drawn, if the target could not be made, and the caller then draws at full size.
bool RenderingManager::DrawMainViewReduced(float scale)
{
    irr::video::IVideoDriver& driver = *Driver();
    const dimension2du screen = driver.getScreenSize();
    const dimension2du low(static_cast<irr::u32>(static_cast<float>(screen.Width) * scale),
                           static_cast<irr::u32>(static_cast<float>(screen.Height) * scale));
    if (screenLow_.texture != nullptr && screenLow_.size != low)
        RemoveTarget(driver, screenLow_.texture);
    if (screenLow_.texture == nullptr)
    {
        screenLow_.texture = driver.addRenderTargetTexture(low, "screenRTTLow", irr::video::ECF_UNKNOWN, 0);
        screenLow_.size = low;
    }
    // A driver without render targets draws the view at full size.
    if (screenLow_.texture == nullptr)
        return false;
    driver.setRenderTarget(screenLow_.texture, true, true, SColor(0));
    // The target is passed on because the reduced sky and background passes bind their own targets
    // and must return to this one. Their factors then apply to its size, not to the screen's.
    RenderStandardPasses(true, true, screenLow_.texture);
    driver.setRenderTarget(static_cast<ITexture*>(nullptr), true, true, SColor(0));
    // Drawn without alpha, so the view replaces the cleared screen instead of being blended with
    // it.
    StretchImage(driver, screenLow_.texture, low, screen, false);
    return true;
}

void RenderingManager::DrawInterface(bool optimised, bool scrollLock)
{
    irr::video::IVideoDriver& driver = *Driver();
    if (optimised)
    {
        ProfiledStep step(&driver, "RenderingManager->Render->1.B2(DrawGUIImage)", true);
        // The back target holds the last completed image; until one exists nothing is drawn here.
        if (InterfaceVisible && interfaceBack_ != nullptr)
        {
            SetSpecialTransparency(driver, true);
            StretchImage(driver, interfaceBack_, interfaceBack_->getSize(),
                         {interfaceWidth_, interfaceHeight_}, true);
            SetSpecialTransparency(driver, false);
        }
    }
    else
    {
        const Config* config = GetConfig();
        // The same conditions as in OptimisedInterfaceMode except for scroll lock, so the warning
        // appears only when scroll lock alone prevents the cached image.
        const bool onlyScrollLock = scrollLock && config != nullptr &&
                                    config->Settings().optimisedGuiRender &&
                                    LoginState.load() == kLoginStateInGame;
        if (onlyScrollLock && GameClock - lastScrollLockWarning > kScrollLockWarningMs)
        {
            PostEventWarning(L"%hs", kScrollLockWarning);
            lastScrollLockWarning = GameClock;
        }
        if (InterfaceVisible && InterfaceExists())
        {
            ProfiledStep step(&driver, "RenderingManager->Render->1.B(DrawGUI)", true);
            Run(GetRenderFrameHooks().drawInterface);
        }
    }
    // The cursor is drawn in both modes and even with the interface hidden. Kept out of the cached
    // image, it moves every frame and not only at a refresh.
    Run(GetRenderFrameHooks().drawCursor);
}

// Returns true only when a frame was drawn and ended. The order matters: hooks and objects are
// updated before the nodes are registered, the lists are filled before they are drawn, and the
// interface goes over the finished scene.
bool RenderingManager::Render()
{
    if (!ShouldRenderFrame())
        return false;
    irr::video::IVideoDriver* driver = Driver();
    // Nothing has been counted or begun at this point, so the call can simply be made again later.
    if (!driver->isValid() || driver->isPresentPending())
        return false;
    MeasureRenderFps(true);
    driver->setSpecialParam(irr::video::ESP_RENDER_SCALE, 1.0f - LagKillerReduction(kRenderFull));
    // A failed start leaves lastLogicFrame_ as it was, so the frame skip does not begin again and
    // the next call can try at once.
    if (!driver->beginFrame(true, true, SColor(0)))
        return false;
    RttCache::DrainQueue();

    ++RenderFrameCounter;
    profiler::Mark(profiler::kRenderFrameLabel, false);
    profiler::Mark(profiler::kRenderFrameLabel, true);
    const RenderFrameHooks& hooks = GetRenderFrameHooks();
    ProfiledStep frame(driver, "RenderingManager->Render->1");
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.0");
        Run(hooks.updateCameraAspect);
        // The frame skip counts from here, once the driver has really begun a frame.
        lastLogicFrame_ = LogicFrameCounter;
    }
    const bool scrollLock = hooks.scrollLockOn != nullptr && hooks.scrollLockOn();
    // Decided once for the frame, so refreshing the image above the scene work and showing it at
    // the end follow the same mode.
    const bool optimised = OptimisedInterfaceMode(scrollLock);
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.1");
        UpdateInterfaceVisibility();
        if (optimised)
        {
            ProfiledStep gui(driver, "RenderingManager->Render->1.B1(RenderGui)", true);
            ProfiledStep inner(driver, "~9", true);
            RefreshInterfaceImage();
        }
    }
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.2", true);
        // One reading for both hooks, so particles and effects move to the same moment.
        const int64_t clock = GameClock;
        Run(hooks.updateParticleSystems, clock);
        Run(hooks.updateEffects, clock);
        Run(hooks.updateSelectionRectangle);
    }
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.21(OnBeginRender)");
        UpdateObjectsBeforeRender();
    }
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.3");
        Run(hooks.layoutFloaties);
        Run(hooks.updateTargetInterface);
    }
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.4");
        // The interface steps and hooks above may have changed transforms or material, so the
        // scene starts from known values.
        ResetDriverState();
    }
    irr::scene::ISceneNode* root = sceneManager_->getRootSceneNode();
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.5(OnAnimate)");
        // Animation comes before registration, so that nodes are registered with this frame's
        // positions and state.
        root->OnAnimate(static_cast<irr::u32>(GameClock));
    }
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.6(OnRegister)");
        AllowBackgroundPlane(true, false);
        root->OnRegisterSceneNode();
        AllowBackgroundPlane(true, true);
        // Sorting has to wait until registration has filled the lists.
        sceneManager_->sortLists(true, 0xFFFF);
    }
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.7");
        DrawActiveCamera();
    }
    MainViewDrawing = true;
    DrawMainView();
    MainViewDrawing = false;
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.9");
        {
            ProfiledStep inner(driver, "RenderingManager->Render->1.9.1");
        }
        {
            ProfiledStep inner(driver, "RenderingManager->Render->1.9.2", true);
            // The colours of the main view stay and only depth is cleared, so the overlay passes
            // are not hidden behind the scene's geometry.
            driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, true, SColor(0));
        }
        constexpr struct
        {
            const char* label;
            irr::scene::E_SCENE_NODE_RENDER_PASS pass;
        } kOverlayPasses[] = {
            {"RenderingManager->Render->1.9.3", irr::scene::ESNRP_TRANSPARENT_OVERLAY_FB},
            {"RenderingManager->Render->1.9.4", irr::scene::ESNRP_TRANSPARENT_OVERLAY},
            {"RenderingManager->Render->1.9.5", irr::scene::ESNRP_TRANSPARENT_EFFECT_FB},
            {"RenderingManager->Render->1.9.6", irr::scene::ESNRP_TRANSPARENT_EFFECT},
        };
        // The passes are drawn in the order of the table, so later entries lie over earlier ones
        // where they overlap.
        for (const auto& overlay : kOverlayPasses)
        {
            ProfiledStep inner(driver, overlay.label, true);
            sceneManager_->drawPass(overlay.pass, true);
        }
        ProfiledStep inner(driver, "RenderingManager->Render->1.9.7");
        sceneManager_->setSceneNodeRenderPass(irr::scene::ESNRP_NONE);
        // Comes after the last pass, when no list drawn above needs the nodes any more.
        sceneManager_->clearDeletionList();
    }
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.A", true);
        Run(hooks.drawScreenOverlayQuads);
    }
    DrawInterface(optimised, scrollLock);
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.C");
        {
            ProfiledStep inner(driver, "RenderingManager->Render->1.C.1");
        }
        ProfiledStep inner(driver, "RenderingManager->Render->1.C.2");
        driver->endFrame();
    }
    {
        ProfiledStep step(driver, "RenderingManager->Render->1.D");
    }

    const float starReduction = LagKillerReduction(kStarBackground);
    // A rebuild needs both five seconds since the last one and a change above 0.1. Moving from 0
    // to 0.06 does nothing, but a further step to 0.12 rebuilds, since the comparison is with the
    // value at the last rebuild.
    if (GameClock - lastStarFieldRebuild > kStarFieldRebuildMs &&
        std::abs(starReduction - lastStarFieldReduction) > kStarFieldRebuildChange)
    {
        lastStarFieldRebuild = GameClock;
        lastStarFieldReduction = starReduction;
        Run(hooks.rebuildStarField);
    }
    // Set last, because the interface steps and PreviousFrameTime need the previous frame's time
    // while this one is being drawn.
    lastRenderTime_ = GameClock;
    return true;
}

void RenderingManager::ResetDriverState()
{
    ResetVideoDriverState(*Driver());
}

// Puts transforms, material and lights back to plain values, so that what is drawn next does not
// depend on what was drawn before.
void ResetVideoDriverState(irr::video::IVideoDriver& driver)
{
    const irr::core::matrix4 identity;
    driver.setTransform(irr::video::ETS_PROJECTION, identity);
    driver.setTransform(irr::video::ETS_VIEW, identity);
    driver.setTransform(irr::video::ETS_WORLD, identity);
    // Covers the transform of each texture layer, from the highest down to the first.
    for (int state = irr::video::ETS_TEXTURE_0 + irr::video::MATERIAL_MAX_TEXTURES - 1;
         state >= irr::video::ETS_TEXTURE_0; --state)
        driver.setTransform(static_cast<irr::video::E_TRANSFORMATION_STATE>(state), identity);
    driver.setMaterial(irr::video::SMaterial());
    driver.setAllowZWriteOnTransparent(true);
    driver.deleteAllDynamicLights();
    driver.setAmbientLight(irr::video::SColorf(SColor(255, 255, 255, 255)));
}

// Must follow ResetDriverState, which sets the view and projection to identity; rendering the
// camera sets them for the scene. The camera's position then becomes the point that distance
// sorting refers to, or the origin if there is no camera.
void RenderingManager::DrawActiveCamera()
{
    irr::scene::ICameraSceneNode* camera = sceneManager_->getActiveCamera();
    if (camera == nullptr)
    {
        sceneManager_->setSortReferencePoint(0.0f, 0.0f, 0.0f);
        return;
    }
    camera->render();
    const irr::core::vector3df position = camera->getAbsolutePosition();
    sceneManager_->setSortReferencePoint(position.X, position.Y, position.Z);
}

} // namespace rendering

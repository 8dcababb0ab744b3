// The standard passes: the scene manager's pass lists drawn one after another in a fixed order, with the
// sky box and the background layers drawn at a reduced resolution and stretched when the lag killer asks.
#include "game/background_planes.h"
#include "game/lag_killer.h"
#include "rendering/frame_steps.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"

#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <string>

namespace rendering
{
namespace
{

using irr::core::dimension2du;
using irr::scene::E_SCENE_NODE_RENDER_PASS;
using irr::video::ITexture;
using irr::video::SColor;

constexpr float kDirectFactor = 0.99f;
constexpr float kSmallestLowWidth = 64.0f;

// Numbers both targets' names.
uint32_t lowTargetCounter = 0;

// A level of -1, which FrameGraphicsLevel gives without its hook, counts as the lowest and yields
// 0.2.
float SkyBoxFactor(int32_t level)
{
    return level <= 0 ? 0.2f : level == 1 ? 0.35f : level == 2 ? 0.5f : 0.75f;
}

// Draws a transparent pass, or only empties it under critical GPU lag.
void DrawTransparentPass(irr::scene::ISceneManager& scene, E_SCENE_NODE_RENDER_PASS pass, bool release)
{
    // The list is emptied in this case whatever release says, so undrawn nodes do not stay in it.
    if (LagKillerReduction(kGpuCritical) > 0.8f)
        scene.clearLists(pass);
    else
        scene.drawPass(pass, release);
}

} // namespace

// Draws one pass into its low target at the factor of the base size and stretches it onto the caller's
// target, or draws it directly when that is not allowed or the factor is near 1.
void RenderingManager::DrawPassReduced(LowTarget& low, float factor, uint32_t pass, bool release,
                                       bool lowResolutionAllowed, ITexture* target, dimension2du base)
{
    irr::scene::ISceneManager& scene = *sceneManager_;
    const auto list = static_cast<E_SCENE_NODE_RENDER_PASS>(pass);
    // The width test also keeps zero out of the division below.
    if (!lowResolutionAllowed || factor >= kDirectFactor || base.Width == 0)
    {
        scene.drawPass(list, release);
        return;
    }
    irr::video::IVideoDriver& driver = *scene.getVideoDriver();
    // Raises a factor that would make the image narrower than 64: a base of 200 at 0.2 would give
    // 40, so the factor becomes 0.32 and the height follows it.
    if (static_cast<float>(base.Width) * factor < kSmallestLowWidth)
        factor = kSmallestLowWidth / static_cast<float>(base.Width);
    // Fractions of a pixel are cut off: 1366 by 768 at 0.75 gives 1024 by 576.
    const dimension2du size(static_cast<irr::u32>(static_cast<float>(base.Width) * factor),
                            static_cast<irr::u32>(static_cast<float>(base.Height) * factor));
    // The factor can change from frame to frame, and with it the size. RemoveTarget sets the
    // pointer to null, which leads into the creation below.
    if (low.texture != nullptr && low.size != size)
        RemoveTarget(driver, low.texture);
    if (low.texture == nullptr)
    {
        // A fresh number for each creation keeps a remade target from repeating an earlier name.
        ++lowTargetCounter;
        low.texture = driver.addRenderTargetTexture(
            size, ("LowerResSkyRT" + std::to_string(lowTargetCounter)).c_str(), irr::video::ECF_UNKNOWN, 0);
        low.size = size;
    }
    // A driver without render targets draws the pass as it is.
    if (low.texture == nullptr)
    {
        // The pointer is still null, so creation is tried again at the next call.
        scene.drawPass(list, release);
        return;
    }
    // Cleared to transparent black, so places the pass leaves empty let the caller's target show
    // through.
    driver.setRenderTarget(low.texture, true, false, SColor(0));
    scene.drawPass(list, release);
    // Nothing is cleared on the way back, because the target already holds what earlier passes
    // drew.
    driver.setRenderTarget(target, false, false, SColor(0));
    // Blending onto transparent black has already multiplied the colours by their alpha, so the
    // stretch must not do it again. The setting goes off straight after, for the drawing that
    // follows.
    SetSpecialTransparency(driver, true);
    StretchImage(driver, low.texture, size, base, true);
    SetSpecialTransparency(driver, false);
}

// The caller binds and clears the target first: direct passes draw onto whatever is current, and
// reduced ones bind the target again without clearing it. A null target stands for the screen,
// whose size is then the base of the reduced passes.
void RenderingManager::RenderStandardPasses(bool release, bool lowResolutionAllowed, ITexture* target)
{
    using namespace irr::scene;
    irr::video::IVideoDriver* driver = Driver();
    ISceneManager& scene = *sceneManager_;
    // Inside the main view each step waits for its drawing while profiled; elsewhere only the late passes.
    const bool flush = MainViewDrawing;
    const RenderFrameHooks& hooks = GetRenderFrameHooks();

    ProfiledStep all(driver, "1.8(RenderStandardPasses)->1", flush);
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.1", flush);
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.2", flush);
        if (hooks.lightsPreRender != nullptr)
            hooks.lightsPreRender(scene.getLightList());
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.3", flush);
        scene.drawPass(ESNRP_CAMERA, true);
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.4", flush);
        scene.drawPass(ESNRP_LIGHT, true);
    }
    // This is zero or less if the reduction reaches 1; both uses below put their own lower bound
    // on the factor.
    const float backgroundScale = 1.0f - LagKillerReduction(kRenderBackground);
    const dimension2du base = target != nullptr ? target->getOriginalSize() : driver->getScreenSize();
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.5", flush);
        if (LagKillerReduction(kBackgroundPlanes) > 1.2f)
        {
            scene.clearLists(ESNRP_SKY_BOX);
        }
        else
        {
            // Level 2 with a reduction of 0.4 gives 0.5 * 0.6 = 0.3; level 1 with 0.9 would give
            // 0.035 and is raised to 0.08.
            float factor = std::max(SkyBoxFactor(FrameGraphicsLevel()) * backgroundScale, 0.08f);
            const int32_t budget = BackgroundPlaneBudget();
            // A budget of 4 sets the limit at 0.75 and one of 2 at 0.5; from the limit up, the sky
            // is drawn at full size. Testing for 1 or less first keeps zero out of the division.
            if (budget <= 1 || factor >= 1.0f - 1.0f / static_cast<float>(budget))
                factor = 1.0f;
            DrawPassReduced(skyLow_, factor, ESNRP_SKY_BOX, release, lowResolutionAllowed, target, base);
        }
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.6(drawSolidPass)", flush);
        scene.drawPass(ESNRP_SOLID, release);
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.7", flush);
        scene.drawPass(ESNRP_SHADOW, release);
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.8(Transparent_FB)", flush);
        DrawTransparentPass(scene, ESNRP_TRANSPARENT_FB, release);
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.8(Transparent)", flush);
        DrawTransparentPass(scene, ESNRP_TRANSPARENT, release);
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->Render->1.C", true);
        scene.drawPass(ESNRP_PROJECTILES, true);
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->Render->1.C1", true);
        scene.drawPass(ESNRP_PARTICLES, true);
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->Render->1.D", flush);
        // A scale of 0.2 is used as it is, while 0.1 becomes 0.5, so the factor never falls below
        // 0.15.
        const float factor = backgroundScale < 0.15f ? 0.5f : backgroundScale;
        DrawPassReduced(backgroundLow_, factor, ESNRP_PERSPECTIVE, release, lowResolutionAllowed, target,
                        base);
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.9", flush);
        scene.setSceneNodeRenderPass(ESNRP_NONE);
    }
    {
        ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.A", flush);
        if (hooks.lightsPostRender != nullptr)
            hooks.lightsPostRender();
    }
    // Lives to the end of the function and closes before the step around all passes, since locals
    // are destroyed in reverse order.
    ProfiledStep step(driver, "1.8(RenderStandardPasses)->1.B", flush);
    scene.clearLists(ESNRP_LIGHT);
}

// Draws the solid and transparent lists through SelectNormalDepthMaterial and empties the
// left-over lists undrawn, so that their nodes do not wait for a later pass. It binds no target,
// so it draws onto the one the caller has set.
void RenderingManager::RenderNormalDepthPass()
{
    // Passes 2, 4, 16, 32, 1024 and 4096.
    constexpr irr::u32 kLeftOverLists = 0x1436;
    irr::scene::ISceneManager& scene = *sceneManager_;
    scene.drawPassFiltered(irr::scene::ESNRP_SOLID, &SelectNormalDepthMaterial, true);
    if (LagKillerReduction(kGpuCritical) > 0.8f)
    {
        scene.clearLists(irr::scene::ESNRP_TRANSPARENT_FB);
        scene.clearLists(irr::scene::ESNRP_TRANSPARENT);
    }
    else
    {
        scene.drawPassFiltered(irr::scene::ESNRP_TRANSPARENT_FB, &SelectNormalDepthMaterial, true);
        scene.drawPassFiltered(irr::scene::ESNRP_TRANSPARENT, &SelectNormalDepthMaterial, true);
    }
    // The passes are single bits, so one call clears six lists: 2 + 4 + 16 + 32 + 1024 + 4096 is
    // 0x1436.
    scene.clearLists(kLeftOverLists);
    scene.setSceneNodeRenderPass(irr::scene::ESNRP_NONE);
}

} // namespace rendering

/*
 * Makes, rebuilds and drops the post processor held in the client parts, and hands other modules
 * callbacks that reach it. Creation and reload share one factory, which may answer null; otherwise
 * both call BuildChain until it reports the end and then clear the targets. The callbacks look up
 * their object at each call, so they survive a reload and give a fallback value while there is
 * none.
 */
#include "app/post_processing_setup.h"

#include "app/irrlicht_manager.h"
#include "app/loading_screen.h"
#include "app/manager_table.h"
#include "app/start_game_controller.h"
#include "core/graphics_settings.h"
#include "gui/toolkit/qvgui_environment.h"
#include "logic/graphics/graphics_window.h"
#include "messages/message_hooks.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"
#include "visage/visage_scene_hooks.h"

namespace
{

constexpr const char* kShaderFolder = "shaders";
// Game states above this one have a scene whose post processor may be rebuilt.
constexpr int32_t kRebuildFromState = 3;

// A new post processor when the graphics level allows one; null otherwise.
std::unique_ptr<rendering::PostProcessor> MakePostProcessor()
{
    IrrlichtManager* irrlicht = GetIrrlichtManager();
    // The manager is tested first because the later conditions read through it.
    if (irrlicht == nullptr || irrlicht->GetGraphicsSettings().graphicsLevel <= kGraphicsLow ||
        irrlicht->GetVideoDriver() == nullptr)
        return nullptr;
    return std::make_unique<rendering::PostProcessor>(irrlicht->GetVideoDriver(), irrlicht->GetSceneManager(),
                                                      kShaderFolder, irr::core::dimension2du(0, 0));
}

} // namespace

// The bar moves in proportion to the step: from 20 to 40, a step at half of kLastChainStep draws
// 30. It is drawn only after a BuildChain call that left work to do.
void CreatePostProcessor(ClientParts& parts, float from, float to)
{
    parts.postProcessor = MakePostProcessor();
    if (parts.postProcessor == nullptr)
        return;
    // The constructor ran step 0.
    for (int32_t step = 1; !parts.postProcessor->BuildChain(); ++step)
        DrawLoadingScreen(from + (to - from) * static_cast<float>(step) / rendering::kLastChainStep);
    parts.postProcessor->ClearTargets();
}

void DestroyPostProcessor(ClientParts& parts)
{
    if (parts.postProcessor != nullptr)
        parts.postProcessor->ClearTargets();
    parts.postProcessor.reset();
}

void ReloadPostProcessing(bool)
{
    // State 3 itself returns here; 4 is the first state that rebuilds.
    if (GameState <= kRebuildFromState)
        return;
    ClientParts& parts = GetClientParts();
    // The old post processor goes before the new one is made, so the two never exist together. If
    // the level no longer allows one, the part stays null.
    DestroyPostProcessor(parts);
    parts.postProcessor = MakePostProcessor();
    if (parts.postProcessor == nullptr)
        return;
    // Runs all remaining steps within this call, with no loading screen drawn between them.
    while (!parts.postProcessor->BuildChain())
    {
    }
    parts.postProcessor->ClearTargets();
}

void InstallPostProcessingHooks()
{
    rendering::RenderFrameHooks& frame = rendering::GetRenderFrameHooks();
    frame.hasPostProcessor = [] { return rendering::GetPostProcessor() != nullptr; };
    frame.updatePostProcessor = []
    {
        if (rendering::PostProcessor* post = rendering::GetPostProcessor())
            post->Update();
    };
    GetPostProcessorHooks().shipMaterialType = []
    {
        const rendering::PostProcessor* post = rendering::GetPostProcessor();
        return post != nullptr ? post->Material(rendering::kShip) : -1;
    };
    // An empty optional means that no post processor exists, which differs from false, one that is
    // not suspended.
    GetServerMessageHooks().postProcessorPaused = []() -> std::optional<bool>
    {
        const rendering::PostProcessor* post = rendering::GetPostProcessor();
        return post != nullptr ? std::optional<bool>(post->suspended) : std::nullopt;
    };
    GetDeviceOptionsHooks().reloadPostProcessing = &ReloadPostProcessing;
    rendering::GetPostProcessingHooks().antiAliasing = []
    {
        IrrlichtManager* irrlicht = GetIrrlichtManager();
        return irrlicht != nullptr ? irrlicht->GetGraphicsSettings().antiAlias : 0;
    };
}

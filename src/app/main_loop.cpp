#include "app/main_loop.h"

#include "app/client_main.h"
#include "app/irrlicht_manager.h"
#include "app/key_input.h"
#include "app/manager_table.h"
#include "app/modal_boxes.h"
#include "app/window_attention.h"
#include "chat/chat_set_up.h"
#include "core/config.h"
#include "core/process_values.h"
#include "core/profiler.h"
#include "core/task_pool.h"
#include "diagnostics/deadlock_detector.h"
#include "effects/star_field.h"
#include "effects/flat_marker.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/object_loop.h"
#include "game/tutorial/tutorial.h"
#include "hud/gameplay_tips.h"
#include "gui/bound_values/bound_values.h"
#include "logic/social/item_tooltip_manager.h"
#include "logic/character/character_windows.h"
#include "logic/character/special_indicator_manager.h"
#include "logic/inventory/inventory_window.h"
#include "logic/lag_killer/lag_killer_manager.h"
#include "logic/login/login_window.h"
#include "logic/store/store_manager.h"
#include "net/http/http_downloader.h"
#include "net/ping.h"
#include "net/protocol.h"
#include "platform/end_requests.h"
#include "platform/steam.h"
#include "rendering/game_view.h"
#include "rendering/graph_services.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "rendering/text_labels.h"
#include "services/client_folders.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "services/steam_services.h"
#include "sound/sound_controller.h"
#include "visage/background_loader.h"

#include <ITimer.h>
#include <IrrlichtDevice.h>

#include <glog/logging.h>

#include <atomic>
#include <chrono>
#include <cwchar>
#include <optional>
#include <thread>

namespace
{

constexpr std::time_t kProfilerPauseSeconds = 3;
constexpr std::time_t kWorldEntryForgetSeconds = 10;
constexpr std::time_t kWorldEntryUnset = -2;
constexpr std::time_t kWorldEntryPassed = -1;

// Set by the message pump when the device has stopped.
bool windowClosed = false;

std::optional<uint32_t> lastTimerReading;
std::chrono::steady_clock::time_point lastPacePoint;

uint32_t ReadTimerMs()
{
    if (irr::IrrlichtDevice* device = GetIrrlichtDevice())
        return device->getTimer()->getRealTime();
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void EmitText(bound::TextValue& value, const wchar_t* format, long long number)
{
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], format, number);
    value.emit(irr::core::stringw(text));
}

// 1.0: the timer events and the per-frame tick the HUD texts hang on.
void UpdateHudTexts()
{
    if (IrrlichtManager* manager = GetIrrlichtManager())
        if (EventTimer* timer = manager->GetEventTimer())
            timer->Tick();
    bound::NewFrame.emit();
}

// 1.1: the window's events; a stopped device means the window was closed. A termination request from
// the desktop counts as a closed window, so that the orderly exit saves.
void PumpMessages()
{
    if (platform::TerminationRequested())
    {
        LOG(INFO) << "Termination requested: ending as when the window is closed";
        windowClosed = true;
        return;
    }
    irr::IrrlichtDevice* device = GetIrrlichtDevice();
    if (device == nullptr)
        return;
    if (!device->run())
    {
        windowClosed = true;
        return;
    }
    WindowInForeground = device->isWindowActive();
    EndWindowAttentionWhenActive(device->getVideoDriver(), WindowInForeground);
}

// 1.2: the frame's input, left out under a modal box; the sound follows the game at 1.2.1.1, the autopilot
// steers at 1.2.4, the 3D text labels follow their objects, released scene nodes go and the mission
// indicator follows its dialog at 1.2.6.
void UpdateInputAndSound()
{
    ProcessKeyActions();
    profiler::Mark("MainLoop->1.2.1.1", true);
    UpdateSound();
    SetBackgroundDampening(GetDockedBase() != nullptr);
    profiler::Mark("MainLoop->1.2.1.1", false);
    profiler::Mark("MainLoop->1.2.2.4", true);
    ToggleDialogByKey(KeyCommandState.commands);
    profiler::Mark("MainLoop->1.2.2.4", false);
    profiler::Mark("MainLoop->1.2.4", true);
    AutopilotUpdate();
    profiler::Mark("MainLoop->1.2.4", false);
    profiler::Mark("MainLoop->1.2.6", true);
    rendering::UpdateAllTexts();
    FlushDeletedNodesEvery100Ms(GameClock);
    if (auto* indicator = LogicManager::Find<SpecialIndicatorManager>(SpecialIndicatorManager::kName))
        indicator->Update();
    profiler::Mark("MainLoop->1.2.6", false);
}

// 1.2.7: the tutorial's hints, while the player is logged in.
void RunTutorial()
{
    if (LoginState.load() == kLoginStateInGame)
        UpdateTutorial();
    qvgui::UpdateCurrentTip();
}

// 1.2.2: every turn, under a modal box too, zoom and pitch glide towards their targets (the frame places
// the cameras over the followed object).
void UpdateCamera()
{
    UpdateGameCamera();
}

// 1.4
void RunSteamCallbacks()
{
    if (IsSteamEnabled())
        platform::ActiveSteam().RunCallbacks();
}

// Whether the game window was the foreground window at the last managers' step.
bool foregroundAtLastStep = true;

// 1.6.2: the managers' step: the login screen, then the store, whether its window is open or not (it
// refreshes itself once a second), then the mission windows' timers and the inventory windows' deferred
// row builds and the flat markers; when the game window has just lost the foreground, the item tooltips not
// kept open vanish.
void UpdateManagers()
{
    UpdateLoginScreen();
    if (auto* store = LogicManager::Find<gamestore::StoreManager>(gamestore::StoreManager::kName))
        store->Update();
    UpdateMissionWindows();
    UpdateInventoryWindows();
    effects::UpdateFlatMarkers();
    if (foregroundAtLastStep && !WindowInForeground)
        if (itemtooltip::ItemTooltipManager* tooltips = itemtooltip::ItemTooltipManager::Find())
            tooltips->FadeOutAll();
    foregroundAtLastStep = WindowInForeground;
}

// 1.7: the space objects' update, the frame statistics, then the wait that keeps the frame rate at the
// settings' cap.
void UpdateStatisticsAndPace()
{
    UpdateFrameStatistics();
    UpdateLagKiller();
    if (irr::video::IVideoDriver* driver = GetVideoDriver())
        EmitText(bound::FpStatusTextFps, L"%lld", driver->getFPS());
    EmitText(bound::FpStatusTextDelay, L"%lld", static_cast<long long>(GetAveragePing()));

    const Config* config = GetConfig();
    const int32_t cap = config != nullptr ? config->Settings().fpsCap : 0;
    const auto now = std::chrono::steady_clock::now();
    if (cap > 0)
    {
        const auto due = lastPacePoint + std::chrono::microseconds(1000000 / cap);
        if (now < due)
        {
            std::this_thread::sleep_until(due);
            lastPacePoint = due;
            return;
        }
    }
    lastPacePoint = now;
}

// 1.8: the frame, drawn by the rendering manager.
void RenderFrame()
{
    effects::RunPendingStarFieldRebuild();
    if (rendering::RenderingManager* manager = rendering::GetRenderingManager())
        RenderUntilDrawn(*manager,
                         []
                         {
                             PumpMessages();
                             return !windowClosed;
                         });
}

// The player's delayed chat commands, once, in the first frame.
void RunDelayedStartupCommands()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    chat::RunCommandFile(ConfigFolder() + "commandsdelay.txt");
}

// Later issues add their stages here, at their labels: 1.3 the player's ship and the
// autopilot, the loading texts and the managers' step beside the background loads in 1.6
// (the login screen's and the store's are 1.6.2).
const MainLoopStage kStages[] = {
    {"MainLoop->1.0", &UpdateHudTexts},
    {"MainLoop->1.0.1", &RunDelayedStartupCommands, true},
    {"MainLoop->1.1", &PumpMessages},
    {"MainLoop->1.2", &UpdateInputAndSound, true},
    {"MainLoop->1.2.2", &UpdateCamera},
    {"MainLoop->1.2.7", &RunTutorial},
    {"MainLoop->1.4", &RunSteamCallbacks},
    {"MainLoop->1.6", &FinishBackgroundLoads},
    {"MainLoop->1.6.2", &UpdateManagers},
    {"MainLoop->1.7", &UpdateStatisticsAndPace},
    {"MainLoop->1.8", &RenderFrame},
    {"MainLoop->1.9", &CheckNetStuff},
};

} // namespace

std::span<const MainLoopStage> MainLoopStages()
{
    return kStages;
}

void AdvanceGameClock(uint32_t timerMs)
{
    // Unsigned difference: the 32-bit reading wraps after 49 days, the clock goes on.
    const int64_t step = lastTimerReading ? static_cast<uint32_t>(timerMs - *lastTimerReading) : 0;
    lastTimerReading = timerMs;
    // The deadlock detector reads the clock from its own thread.
    std::atomic_ref<int64_t>(GameClock).store(GameClock + step, std::memory_order_relaxed);
    FrameDeltaMs = step;
    FrameDeltaSeconds = static_cast<float>(step) * 0.001f;
}

void UpdateWorldEntryTime(std::time_t now)
{
    if (WorldEntryTime == kWorldEntryUnset && LoginState.load() == kLoginStateInGame)
        WorldEntryTime = now;
    else if (WorldEntryTime >= 0 && now - WorldEntryTime >= kWorldEntryForgetSeconds)
        WorldEntryTime = kWorldEntryPassed;
}

void ApplyProfilerPauseRule(std::time_t now)
{
    if (WorldEntryTime >= 0 && now - WorldEntryTime < kProfilerPauseSeconds)
    {
        profiler::SetPaused(true);
        profiler::ResetAll();
    }
    else
    {
        profiler::SetPaused(false);
    }
}

bool RunLogicFrame(std::span<const MainLoopStage> stages, bool nested)
{
    AdvanceGameClock(ReadTimerMs());
    const std::time_t now = std::time(nullptr);
    UpdateWorldEntryTime(now);
    // Before the frame's marker, so that a frame is measured whole or not at all.
    ApplyProfilerPauseRule(now);
    profiler::Mark(profiler::kLogicFrameLabel, true);
    if (irr::video::IVideoDriver* driver = GetVideoDriver())
        driver->holdTextureSweep(GameState == kGameStateRunning);

    windowClosed = false;
    for (const MainLoopStage& stage : stages)
    {
        if (nested && stage.skippedUnderModalBox)
            continue;
        profiler::Mark(stage.label, true);
        stage.run();
        profiler::Mark(stage.label, false);
        if (windowClosed)
            break;
    }
    ++LogicFrameCounter;
    profiler::Mark(profiler::kLogicFrameLabel, false);
    return !windowClosed;
}

void RunMainLoopTurn(std::span<const MainLoopStage> stages)
{
    if (GenericTaskManager* pool = GetGenericTaskManager())
        pool->Update();
    NoteLoopFrameStarted();
    if (!RunLogicFrame(stages))
        ShutdownAndExit();
}

void MainLoop()
{
    while (GameState != kGameStateQuit)
        RunMainLoopTurn(MainLoopStages());
}

bool RunNestedFrame()
{
    // The main-thread tasks go on under a box too (a reconnection, a finished download's follow-up); the
    // network stage answers the server's pings and keeps its other packets for after the box.
    if (GenericTaskManager* pool = GetGenericTaskManager())
        pool->Update();
    return RunLogicFrame(MainLoopStages(), true);
}

void RenderUntilDrawn(rendering::RenderingManager& manager, const std::function<bool()>& pump)
{
    // A turn the frame gate passes over ends here: its count only moves with the turns, so trying again
    // within the turn would wait for ever.
    rendering::PostProcessor* post = rendering::GetPostProcessor();
    if (!manager.ShouldRenderFrame())
    {
        if (post != nullptr)
            post->suspended = true;
        return;
    }
    if (post != nullptr)
        post->suspended = false;
    while (!manager.Render())
    {
        if (!pump())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void CheckNetStuff()
{
    QuorvaneProtocol::Instance().ReadIncomingData();
    UpdatePing();
    httpdl::PollDownloads();
}

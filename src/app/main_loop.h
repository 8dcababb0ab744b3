// The main loop: until the game state becomes quit it runs the main thread's share of the task pool and
// then one logic frame, whose labelled stages run in the order of one table.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <span>

namespace rendering
{
class RenderingManager;
} // namespace rendering

struct MainLoopStage
{
    // The profiler label, "MainLoop->1.N".
    const char* label;
    void (*run)();
    // Left out of the nested frames a modal box runs (input must not reach the windows behind it).
    bool skippedUnderModalBox = false;
};

// The client's frame stages in their order.
std::span<const MainLoopStage> MainLoopStages();

// Takes the device timer's reading (milliseconds, wrapping at 32 bits) into GameClock, FrameDeltaMs and
// FrameDeltaSeconds. The first reading starts the clock without a step.
void AdvanceGameClock(uint32_t timerMs);

// WorldEntryTime and the profiler: the entry time is taken at the first logged-in frame and dropped ten
// seconds later; during its first three seconds the profiler is paused and emptied every frame.
void UpdateWorldEntryTime(std::time_t now);
void ApplyProfilerPauseRule(std::time_t now);

// One logic frame: the clock, the frame values and the profiler's pause, then the "!LOGICFRAME" marker
// around the stages (each under its label) and LogicFrameCounter. A nested frame leaves out the stages marked
// for modal boxes. False when the window was closed during the frame.
bool RunLogicFrame(std::span<const MainLoopStage> stages, bool nested = false);

// One turn: at most GenericTaskManager::kMaxMainThreadTasksPerTurn main-thread tasks, then a frame.
void RunMainLoopTurn(std::span<const MainLoopStage> stages);

// Turns until GameState is quit. The frame that sees the window closed runs the exit routine.
void MainLoop();

// The frame the nested loop of a modal box runs: the main-thread tasks, then the main loop's table
// without its input stages. False once the window was closed (the box then ends; the next frame of the
// main loop exits).
bool RunNestedFrame();

// The frame of a turn: when the frame gate wants one, Render until a frame is drawn, running pump and
// waiting 5 ms between the tries; pump answers false once the device stopped, which ends the tries.
void RenderUntilDrawn(rendering::RenderingManager& manager, const std::function<bool()>& pump);

// The frame's network stage: reads and dispatches what arrived, keeps the round-trip pings going and
// completes the HTTP downloads whose transfers ended.
void CheckNetStuff();

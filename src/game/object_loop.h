// The per-frame object loop: every space object of the slot vector is updated in slot order (objects off
// screen only now and then), objects marked removed are deleted after the walk, and the slot vector is
// packed when it holds many free slots. A prefetch thread walks a few slots ahead of the loop and calls
// each object's loop hook.
#pragma once

#include <cstdint>

// The loop of one frame (stage "MainLoop->1.7").
void UpdateFrameStatistics();

// Before the objects are drawn: every object's scene transform in slot order, each marked not wanted on
// screen again (the next frame's clip tests set the mark); with profiling on each call is labelled with
// its object kind.
void UpdateObjectsBeforeRender();

// The steps of the frame's object update that later subsystems provide; an empty entry is skipped.
struct ObjectLoopHooks
{
    // Once per frame after the objects: the target markers and selection rings.
    void (*targetRingsUpdate)() = nullptr;
    // Once per frame before the objects: the station control page's held-back vendible list.
    void (*vendibleRebuild)() = nullptr;
};
ObjectLoopHooks& GetObjectLoopHooks();

// Free slots beyond which the loop packs the slot vector.
inline constexpr int32_t kMaxFreeSobSlots = 500;

// Starts the prefetch thread (the game set-up, once); a second call does nothing.
void StartObjectLoopPrefetch();
// Stops it and waits for it to end; nothing when it does not run.
void StopObjectLoopPrefetch();

// Stops the prefetch thread's walk and returns once it has acknowledged: call before changing the slot
// vector (growing, packing, emptying, freeing a slot) or deleting an object that is in it. Main thread only.
void ParkObjectLoopPrefetch();

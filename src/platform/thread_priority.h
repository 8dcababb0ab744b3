// Scheduling priority of the calling thread. Background workers run below normal so that the main thread,
// which draws the frames, keeps the processor.
#pragma once

namespace platform
{

enum class ThreadPriority
{
    BelowNormal,
    Normal,
    AboveNormal,
};

// Sets the calling thread's priority, relative to the main thread's; false when the system refused
// (raising it needs privileges on Linux).
bool SetCurrentThreadPriority(ThreadPriority priority);

// The calling thread's priority against the main thread's, as one of the three steps.
ThreadPriority GetCurrentThreadPriority();

} // namespace platform

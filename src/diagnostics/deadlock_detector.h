// The deadlock detector: a thread that looks at the game clock at a fixed period and, when the clock has
// stood still for a given number of looks in a row (the main loop has stopped advancing it), writes a crash
// dump and ends the process. Looks only count once the main loop has run its first frame, so a slow set-up
// (a cold start under sanitizers) is not taken for a deadlock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct DeadlockDetectorOptions
{
    std::chrono::milliseconds period{100};
    // Looks in a row that see one clock value before the process is ended.
    int stalledLooks = 100;
    // Reads the clock; the default reads GameClock.
    int64_t (*readClock)() = nullptr;
    // Runs on the detector's thread when a deadlock is seen; the default writes the deadlock dump, writes
    // the crash message to the standard error stream and exits the process with code 1.
    void (*onDeadlock)() = nullptr;
};

class DeadlockDetector
{
public:
    explicit DeadlockDetector(const DeadlockDetectorOptions& options = {});
    // Stops the thread and waits for it.
    ~DeadlockDetector();
    DeadlockDetector(const DeadlockDetector&) = delete;
    DeadlockDetector& operator=(const DeadlockDetector&) = delete;

    // From the main loop at the start of a frame: from the first call on, a still clock counts.
    void NoteLoopFrameStarted();

private:
    void Run();

    const DeadlockDetectorOptions options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<bool> loopStarted_{false};
    std::thread thread_;
};

// The process's detector, started by the game set-up and stopped by the exit routine.
void StartDeadlockDetector(const DeadlockDetectorOptions& options = {});
void StopDeadlockDetector();
// The main loop calls it at the start of every frame; nothing while no detector runs.
void NoteLoopFrameStarted();

// The detector's default reaction: the deadlock dump, the crash message, exit code 1.
[[noreturn]] void WriteDeadlockDumpAndExit();

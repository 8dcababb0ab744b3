#include "app/present_thread.h"

#include "core/config.h"

#include <glog/logging.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{

using irr::video::DriverOptions;

struct PresentThreadState
{
    std::mutex mutex;
    std::condition_variable presentRequested;
    // Set by StartPresentThread before the thread starts, cleared by StopPresentThread after it left.
    irr::video::IVideoDriver* driver = nullptr;
    std::thread thread;
    // Under the mutex: a present was asked for since the thread's last one.
    bool requested = false;
    std::atomic<bool> running{false};
    std::atomic<bool> exited{false};
    // From the request until the frame is presented: the next frame must not begin before.
    std::atomic<bool> pending{false};
};

PresentThreadState& State()
{
    static PresentThreadState state;
    return state;
}

bool PresentsOnThread(irr::video::IVideoDriver& driver)
{
    const DriverOptions* options = driver.getDriverOptions();
    return options != nullptr && options->Option[DriverOptions::EDO_PRESENT_THREAD] == 1;
}

bool SettingsAskForDetachedPresent()
{
    const Config* config = GetConfig();
    return config != nullptr ? config->Settings().detachPresent : ClientSettings{}.detachPresent;
}

void InstallHooks(irr::video::IVideoDriver& driver, bool install)
{
    driver.setStopPresentThreadHook(install ? StopPresentThread : nullptr);
    driver.setIsPresentPendingHook(install ? IsPresentPending : nullptr);
    driver.setBeginFrameHook(install ? WaitPresentThenBegin : nullptr);
    driver.setEndFrameHook(install ? RequestPresent : nullptr);
}

} // namespace

bool StartPresentThread(irr::video::IVideoDriver* driver)
{
    PresentThreadState& state = State();
    if (driver == nullptr || !SettingsAskForDetachedPresent() || driver->getDriverOptions() == nullptr)
        return false;
    if (state.running)
    {
        LOG(WARNING) << "The present thread is running already";
        return false;
    }
    state.driver = driver;
    state.requested = false;
    state.pending = false;
    state.exited = false;
    state.running = true;
    InstallHooks(*driver, true);
    state.thread = std::thread(VD_RunThread);
    return true;
}

bool RequestPresent()
{
    PresentThreadState& state = State();
    irr::video::IVideoDriver* driver = state.driver;
    if (driver == nullptr)
        return false;
    // Also when the thread has left (the driver was not valid): a request then would never be presented.
    if (!PresentsOnThread(*driver) || state.exited)
    {
        const bool presented = driver->endScene();
        state.pending = false;
        return presented;
    }
    state.pending = true;
    {
        std::lock_guard lock(state.mutex);
        state.requested = true;
    }
    state.presentRequested.notify_one();
    return true;
}

bool WaitPresentThenBegin(bool backBuffer, bool zBuffer, irr::video::SColor color,
                          const irr::video::SExposedVideoData& videoData,
                          irr::core::rect<irr::s32>* sourceRect)
{
    PresentThreadState& state = State();
    // A thread that left without presenting (the driver was not valid) leaves nothing to wait for.
    while (state.pending && !state.exited)
        std::this_thread::yield();
    state.pending = false;
    irr::video::IVideoDriver* driver = state.driver;
    return driver != nullptr && driver->beginScene(backBuffer, zBuffer, color, videoData, sourceRect);
}

void VD_RunThread()
{
    PresentThreadState& state = State();
    std::unique_lock lock(state.mutex);
    irr::video::IVideoDriver* driver = state.driver;
    if (driver != nullptr && driver->isValid() && PresentsOnThread(*driver))
    {
        while (state.running)
        {
            if (!state.requested)
            {
                state.presentRequested.wait(lock);
                continue;
            }
            state.requested = false;
            driver->endScene();
            state.pending = false;
        }
    }
    state.exited = true;
}

void StopPresentThread()
{
    PresentThreadState& state = State();
    if (!state.thread.joinable())
        return;
    {
        // Under the mutex, so the thread cannot miss the wake-up between its look and its wait.
        std::lock_guard lock(state.mutex);
        state.running = false;
    }
    state.presentRequested.notify_all();
    // Joined rather than detached: the thread has left once its exit mark is set, and nothing of it may
    // outlive the driver.
    state.thread.join();
    irr::video::IVideoDriver* driver = state.driver;
    driver->stopPresentThreadDefault();
    InstallHooks(*driver, false);
    state.driver = nullptr;
    state.pending = false;
}

bool IsPresentPending()
{
    return State().pending;
}

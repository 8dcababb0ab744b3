/*
 * Moves the file work of texture and mesh requests to a worker thread and completes the loads on
 * the main thread. RequestBackgroundLoad puts a name in the request ring and wakes the loader; Run
 * takes it, Load does the file work, and the result waits in loaded_. FinishLoads then empties
 * loaded_, turns the results into textures and meshes, and updates the progress indicator. The
 * mutex mutex_ guards the stop and wake flags, loading_ and loaded_, while the failure set and
 * indicator counts belong to the main thread and have no lock.
 */
#include "visage/background_loader.h"

#include "gui/bound_values/bound_values.h"
#include "visage/background_loading.h"
#include "visage/image_files.h"

#include <IFileSystem.h>
#include <IImage.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{

// A mesh file is read whole; larger ones are refused.
constexpr uint64_t kMaxMeshFileBytes = 256ull * 1024 * 1024;

// Guards the clientLoader pointer, so that a request from another thread can't wake a loader while
// it is being taken away.
std::mutex clientLoaderMutex;
std::unique_ptr<BackgroundLoader> clientLoader;

// The image shrunk by the driver's factor for its name, as the driver loads textures itself; the image
// itself when it stays.
qvgui::EngineRef<irr::video::IImage> ScaledForDriver(irr::video::IVideoDriver& driver,
                                                     const std::string& name,
                                                     qvgui::EngineRef<irr::video::IImage> image)
{
    const irr::video::TextureScaleCallback scale = driver.getTextureScaleCallback();
    const irr::f32 factor = scale != nullptr ? scale(name.c_str()) : 1.0f;
    // Written as a negation so that a NaN factor also leaves the image alone. Compressed images
    // are never rescaled here.
    if (!(factor < 1.0f) || image->isCompressed())
        return image;
    const irr::core::dimension2du loaded = image->getDimension();
    // Neither side may round down to zero: 100 x 1 at a factor of 0.25 becomes 25 x 1. If the
    // smaller image can't be created, the full-size one is used.
    const irr::core::dimension2du size(
        std::max(1u, static_cast<irr::u32>(std::lround(loaded.Width * factor))),
        std::max(1u, static_cast<irr::u32>(std::lround(loaded.Height * factor))));
    qvgui::EngineRef<irr::video::IImage> scaled(driver.createImage(image->getColorFormat(), size));
    if (!scaled)
        return image;
    image->copyToScaling(scaled.get());
    return scaled;
}

} // namespace

BackgroundLoader::BackgroundLoader(irr::IrrlichtDevice& device, irr::video::TexturePathHook pathHook)
    : device_(device), pathHook_(pathHook)
{
}

BackgroundLoader::~BackgroundLoader()
{
    Stop();
}

void BackgroundLoader::Start()
{
    // A joinable thread means the loader was already started, and assigning over a joinable
    // std::thread would terminate the process.
    if (thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before the thread exists, so that a loader stopped earlier can start again;
        // otherwise Run would leave its loop at once.
        stopping_ = false;
    }
    thread_ = std::thread(&BackgroundLoader::Run, this);
}

void BackgroundLoader::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the change can't fall between Run's test of the flag and its
        // wait, where the notification would be lost.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared after the join, when the thread can no longer add a result.
    loaded_.clear();
}

void BackgroundLoader::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag keeps a wake that arrives while the thread is busy loading: its next wait then
        // returns at once instead of sleeping for the poll interval.
        woken_ = true;
    }
    wake_.notify_all();
}

std::uint32_t BackgroundLoader::Outstanding() const
{
    // Under the lock the thread takes requests with, so that a request is counted once, waiting or loading.
    std::lock_guard<std::mutex> lock(mutex_);
    return WaitingBackgroundLoadingRequests() + loading_ + static_cast<std::uint32_t>(loaded_.size());
}

void BackgroundLoader::Run()
{
    // The lock is held for the whole loop except during the wait and Load, so the main thread is
    // never held up by file work.
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_)
    {
        std::optional<std::string> name = TakeBackgroundLoadingRequest();
        if (!name)
        {
            wake_.wait_for(lock, kPollInterval, [this] { return stopping_ || woken_; });
            woken_ = false;
            continue;
        }
        // Set before the lock is released, and cleared under the same lock that adds the result.
        // Outstanding therefore counts the request exactly once at each stage.
        loading_ = 1;
        lock.unlock();
        Loaded loaded = Load(*name);
        lock.lock();
        loading_ = 0;
        loaded_.push_back(std::move(loaded));
    }
}

BackgroundLoader::Loaded BackgroundLoader::Load(const std::string& name) const
{
    Loaded loaded;
    std::string why;
    if (!IsTextureFileName(name))
    {
        loaded.name = name;
        loaded.mesh = true;
        // Only success or failure is kept, not the content; Finish has the scene manager load the
        // mesh by name.
        if (!ReadBoundedFile(name, kMaxMeshFileBytes, why))
            loaded.failure = why;
        return loaded;
    }
    irr::video::IVideoDriver* driver = device_.getVideoDriver();
    irr::io::path path = name.c_str();
    if (pathHook_ != nullptr)
    {
        irr::io::path hooked;
        path = pathHook_(hooked, name.c_str(), 0, path);
    }
    // From here on the hooked name stands for the texture: it is the file decoded, the name given
    // to the driver and the name in a failure message.
    loaded.name = path.c_str();
    if (driver == nullptr)
    {
        loaded.failure = "there is no driver";
        return loaded;
    }
    loaded.image.reset(DecodeImageFile(*driver, *device_.getFileSystem(), loaded.name, why));
    if (!loaded.image)
        loaded.failure = why;
    return loaded;
}

void BackgroundLoader::FinishLoads()
{
    std::deque<Loaded> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped out under the lock and finished outside it, so that the thread can go on adding
        // results while textures and meshes are built.
        finished.swap(loaded_);
    }
    for (Loaded& loaded : finished)
        Finish(loaded);
    // Failed loads count as finished too, so the indicator still reaches the end of the batch.
    finishedInBatch_ += static_cast<std::uint32_t>(finished.size());
    EmitIndicator();
}

void BackgroundLoader::Finish(Loaded& loaded)
{
    if (!loaded.failure.empty())
    {
        ReportFailure(loaded.name, loaded.failure);
        return;
    }
    if (loaded.mesh)
    {
        irr::scene::ISceneManager* scene = device_.getSceneManager();
        // The returned mesh is only tested for null; the call is made so that the scene manager
        // loads it.
        if (scene == nullptr || scene->getMesh(loaded.name.c_str()) == nullptr)
            ReportFailure(loaded.name, "it does not load as a mesh");
        return;
    }
    irr::video::IVideoDriver* driver = device_.getVideoDriver();
    if (driver == nullptr)
        return;
    // The main thread may have loaded it meanwhile.
    const irr::io::path name = loaded.name.c_str();
    if (driver->findTexture(name) != nullptr)
        return;
    const qvgui::EngineRef<irr::video::IImage> image = ScaledForDriver(*driver, loaded.name, loaded.image);
    if (driver->addTexture(name, image.get()) == nullptr)
        ReportFailure(loaded.name, "the driver made no texture of it");
}

void BackgroundLoader::ReportFailure(const std::string& name, const std::string& why)
{
    // insert reports true only for a name not yet in the set, so a broken file requested again and
    // again is logged once.
    if (reportedFailures_.insert(name).second)
        LOG(WARNING) << "Background loading: " << name << " did not load: " << why;
}

void BackgroundLoader::EmitIndicator()
{
    const std::uint32_t outstanding = Outstanding();
    // With nothing left the batch is over, and the next request starts counting from zero again.
    if (outstanding == 0)
        finishedInBatch_ = 0;
    // Emits only on a change. Both shown values start at 0, so a loader that has had no work emits
    // nothing.
    if (outstanding == shownOutstanding_ && finishedInBatch_ == shownFinished_)
        return;
    shownOutstanding_ = outstanding;
    shownFinished_ = finishedInBatch_;
    if (outstanding == 0)
    {
        bound::BgLoadIndicatorImg.emit(irr::core::stringw());
        bound::BgLoadIndicatorImgTt.emit(irr::core::stringw());
        bound::BgLoadIndicatorImgF.emit(irr::core::stringw());
        bound::BgLoadIndicatorImgFRect.emit(irr::core::recti());
        return;
    }
    // Can't be zero, because the case of nothing outstanding returned above; the division below
    // relies on it.
    const std::uint32_t total = finishedInBatch_ + outstanding;
    wchar_t tooltip[96];
    std::swprintf(tooltip, sizeof tooltip / sizeof tooltip[0], L"Loading in the background: %u of %u done",
                  finishedInBatch_, total);
    // The share done as a width in pixels, rounded down. With 3 finished and 5 outstanding, the
    // total is 8 and the filled part is 24 * 3 / 8 = 9 pixels wide.
    const auto filled =
        static_cast<irr::s32>(static_cast<uint64_t>(kBackgroundLoadingImageWidth) * finishedInBatch_ / total);
    bound::BgLoadIndicatorImg.emit(irr::core::stringw(kBackgroundLoadingImage));
    bound::BgLoadIndicatorImgTt.emit(irr::core::stringw(tooltip));
    bound::BgLoadIndicatorImgF.emit(irr::core::stringw(kBackgroundLoadingFilledImage));
    bound::BgLoadIndicatorImgFRect.emit(irr::core::recti(0, 0, filled, kBackgroundLoadingImageHeight));
}

bool RequestBackgroundLoad(std::string_view name)
{
    // Written before the loader is looked for, so a request made with no loader running still
    // returns true and waits in the ring for one.
    if (!WriteBackgroundLoadingRequest(name))
        return false;
    std::lock_guard<std::mutex> lock(clientLoaderMutex);
    if (clientLoader)
        clientLoader->Wake();
    return true;
}

void StartBackgroundLoader(irr::IrrlichtDevice& device, irr::video::TexturePathHook pathHook)
{
    std::lock_guard<std::mutex> lock(clientLoaderMutex);
    // A second start keeps the running loader, with the device and hook it was given.
    if (clientLoader)
        return;
    clientLoader = std::make_unique<BackgroundLoader>(device, pathHook);
    clientLoader->Start();
}

void StopBackgroundLoader()
{
    std::unique_ptr<BackgroundLoader> loader;
    {
        std::lock_guard<std::mutex> lock(clientLoaderMutex);
        loader.swap(clientLoader);
    }
    // Joined outside the lock, so that a request meanwhile only finds no loader to wake.
    loader.reset();
}

void FinishBackgroundLoads()
{
    // Set and cleared on the main thread only, like this call.
    if (clientLoader)
        clientLoader->FinishLoads();
}

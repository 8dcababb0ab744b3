// The background-loading thread: it takes the texture and mesh requests of the background-loading section
// (visage/background_loading.h) and does their file work off the main thread; the main thread, once per frame,
// makes what was loaded into engine objects, since no drawing call leaves it.
//
// A texture (png, jpg, jpeg, tga, bmp, dds) is read and decoded on the thread, from the file the driver's
// texture path hook names (the cached DDS conversion when there is one); the main thread adds it to the
// driver under that name, so that a later getTexture of the requested name finds it. A mesh (any other
// name) is read on the thread (a missing or oversized file fails there, and the read leaves the file in the
// system's file cache) and built on the main thread by the scene manager's getMesh, because the mesh loaders
// load the mesh's textures through the driver and the mesh gets its low-poly version there. A file that
// does not load is logged once.
//
// While requests are outstanding the main thread shows the indicator's bound values ("bgloadindicator"):
// the image, its tooltip, the filled image and the part of it filled by the share done; all empty when
// idle.
#pragma once

#include "gui/toolkit/held_reference.h"

#include <IVideoDriver.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace irr
{
class IrrlichtDevice;
}

// The indicator's images, below the data folder, and their size in pixels.
inline constexpr const wchar_t* kBackgroundLoadingImage = L"UI/Images/Skin/progress.png";
inline constexpr const wchar_t* kBackgroundLoadingFilledImage = L"UI/Images/Skin/progress_filled.png";
inline constexpr irr::s32 kBackgroundLoadingImageWidth = 24;
inline constexpr irr::s32 kBackgroundLoadingImageHeight = 16;

class BackgroundLoader
{
public:
    // The device outlives the loader. pathHook names the file to load for a texture (the driver's own hook);
    // none loads the requested name.
    BackgroundLoader(irr::IrrlichtDevice& device, irr::video::TexturePathHook pathHook);
    // Stops the thread.
    ~BackgroundLoader();
    BackgroundLoader(const BackgroundLoader&) = delete;
    BackgroundLoader& operator=(const BackgroundLoader&) = delete;

    void Start();
    // Asks the thread to stop after the file it is loading and waits for it; what it loaded is dropped.
    void Stop();
    // A request was written: the thread looks at once (it also looks every kPollInterval on its own).
    void Wake();

    // Main thread, once per frame: the loaded textures and meshes go to the engine, then the indicator's
    // values are emitted when what they show changed.
    void FinishLoads();
    // Requests waiting, loading or loaded but not yet finished (any thread).
    std::uint32_t Outstanding() const;

    static constexpr std::chrono::milliseconds kPollInterval{100};

private:
    struct Loaded
    {
        std::string name;
        // A decoded texture; none for a mesh or a failure.
        qvgui::EngineRef<irr::video::IImage> image;
        bool mesh = false;
        // Empty when the file work succeeded.
        std::string failure;
    };

    void Run();
    Loaded Load(const std::string& name) const;
    void Finish(Loaded& loaded);
    void ReportFailure(const std::string& name, const std::string& why);
    void EmitIndicator();

    irr::IrrlichtDevice& device_;
    const irr::video::TexturePathHook pathHook_;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool woken_ = false;
    // Taken out of the ring and being loaded (0 or 1).
    std::uint32_t loading_ = 0;
    std::deque<Loaded> loaded_;

    // Main thread only.
    std::set<std::string> reportedFailures_;
    std::uint32_t finishedInBatch_ = 0;
    std::uint32_t shownFinished_ = 0;
    std::uint32_t shownOutstanding_ = 0;
};

// Writes a request of a texture or mesh, by its name below the data folder, for the background-loading
// thread (any thread). False when it is refused: the name is not valid (logged), the ring is full or the
// section is not mapped. The visages call it.
bool RequestBackgroundLoad(std::string_view name);

// The client's loader: started by the set-up, stopped by the exit before the device goes.
void StartBackgroundLoader(irr::IrrlichtDevice& device, irr::video::TexturePathHook pathHook);
void StopBackgroundLoader();
// The main loop's step: FinishLoads of the client's loader, when there is one.
void FinishBackgroundLoads();

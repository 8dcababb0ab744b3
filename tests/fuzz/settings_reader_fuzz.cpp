// The settings readers over an arbitrary file: the first byte chooses the settings file (config/UserConfig.xml
// or config/dialogs.xml), the rest is its content, read as start-up reads it.
#include "core/config.h"
#include "services/window_layout_file.h"

#include "support/platform_doubles.h"

#include <glog/logging.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
const bool quiet = []
{
    FLAGS_minloglevel = google::GLOG_FATAL;
    return true;
}();

// One file per fuzzing process, in memory where the system offers it: the settings are written back
// (flushed to the disk) as they go away, once per input.
std::string ScratchFile()
{
    static const std::string path = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                                    std::string("/qv-settings-fuzz-") + std::to_string(::getpid()) + ".xml";
    // Registered after the name exists, so it runs while the name still does.
    static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)quiet;
    if (size < 1)
        return 0;
    const std::string path = ScratchFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    if (data[0] % 2 == 0)
    {
        static platform::NoCredentialStore credentials;
        static FixedDesktop desktop(platform::ScreenRect{0, 0, 1920, 1040});
        Config config(ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)});
        // An unreadable file is kept beside as ".bad" and replaced: both go with the next input.
        if (config.OpenDocument(path) == Config::OpenResult::Loaded)
            config.Load();
    }
    else
    {
        DialogLayout layout;
        layout.Load(path);
    }
    std::remove((path + ".bad").c_str());
    return 0;
}

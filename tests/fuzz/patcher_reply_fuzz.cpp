// The md5list reply as the patch server sends it: "+" decoding, then the scan for the base address and
// the URLs to download.
#include "communication.h"
#include "install.h"
#include "patcher.h"

#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static refitter::PatcherOutput output;
    refitter::PatchState state;
    try
    {
        refitter::ReadMd5ListReply(refitter::decodePlus(std::string(reinterpret_cast<const char*>(data), size)), state,
                                   output);
    }
    catch (const std::string&)
    {
    }
    while (output.popLogLine())
    {
    }
    // A queued URL's local path is either refused or stays inside the installation.
    for (const std::string& url : state.downloadQueue)
    {
        const std::string local = url.size() > state.baseAddress.size() ? url.substr(state.baseAddress.size()) : "";
        if (!refitter::IsSafeRelativePath(local))
            continue;
        const std::filesystem::path normal = std::filesystem::path(local).lexically_normal();
        if (normal.is_absolute() || normal.empty() || *normal.begin() == "..")
            __builtin_trap();
    }
    return 0;
}

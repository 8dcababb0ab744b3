// An opened sound file as the sound engine reads it: from a folder on disk or from whatever the 3D engine's
// file system opened (a mounted archive included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace irr::io
{
class IReadFile;
}

namespace snd
{

class SoundFile
{
public:
    virtual ~SoundFile() = default;
    // The resolved name; the engine keeps decoded sounds under it.
    virtual const std::string& name() const = 0;
    virtual int64_t size() const = 0;
    // The bytes read (fewer at the end of the file).
    virtual std::size_t read(void* buffer, std::size_t bytes) = 0;
    virtual bool seek(int64_t position) = 0;
    virtual int64_t tell() const = 0;
};

// None when the file cannot be opened.
std::unique_ptr<SoundFile> OpenDiskSoundFile(const std::string& path);
// Holds a reference of the engine's file until the sound file goes.
std::unique_ptr<SoundFile> AdoptEngineFile(irr::io::IReadFile& file);
// The bytes under a name.
std::unique_ptr<SoundFile> MemorySoundFile(const std::string& name, std::vector<uint8_t> bytes);

// The whole file from its start; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(SoundFile& file);

} // namespace snd

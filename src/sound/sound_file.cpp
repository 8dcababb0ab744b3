/*
 * Gives the sound code one way to read bytes, whether they come from a stdio stream, a file the 3D
 * engine opened, or a vector in memory. A factory function wraps the source in a class hidden in
 * the unnamed namespace, and callers hold it only as a SoundFile. The read position lives in the
 * wrapped source, or in position_ for memory, so reads and seeks on one object affect each other.
 * ReadWholeFile uses just that interface: it asks the size, rewinds and reads once.
 */
#include "sound/sound_file.h"

#include <IReadFile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace snd
{
namespace
{

class DiskSoundFile final : public SoundFile
{
public:
    DiskSoundFile(std::string name, std::FILE* file, int64_t size) : name_(std::move(name)), file_(file), size_(size)
    {
    }
    ~DiskSoundFile() override { std::fclose(file_); }

    const std::string& name() const override { return name_; }
    int64_t size() const override { return size_; }
    std::size_t read(void* buffer, std::size_t bytes) override { return std::fread(buffer, 1, bytes, file_); }
    bool seek(int64_t position) override { return fseeko(file_, position, SEEK_SET) == 0; }
    int64_t tell() const override { return ftello(file_); }

private:
    std::string name_;
    std::FILE* file_;
    int64_t size_;
};

class EngineSoundFile final : public SoundFile
{
public:
    explicit EngineSoundFile(irr::io::IReadFile& file) : file_(file), name_(file.getFileName().c_str())
    {
        // The reference taken here is the one the destructor drops; without it, file_ could refer
        // to a deleted file once the opener dropped its own.
        file_.grab();
    }
    ~EngineSoundFile() override { file_.drop(); }

    const std::string& name() const override { return name_; }
    int64_t size() const override { return file_.getSize(); }
    std::size_t read(void* buffer, std::size_t bytes) override
    {
        // One call asks for at most 1 GiB, which fits both the u32 argument and the s32 result. A
        // larger request comes back short and tell() shows how far it got.
        const irr::s32 got = file_.read(buffer, static_cast<irr::u32>(std::min<std::size_t>(bytes, 1u << 30)));
        // A negative result becomes 0, since casting it to size_t would report an enormous read.
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    bool seek(int64_t position) override
    {
        // The range is checked before the engine sees the position; the end itself (position equal
        // to size) is allowed.
        return position >= 0 && position <= size() && file_.seek(static_cast<long>(position));
    }
    int64_t tell() const override { return file_.getPos(); }

private:
    irr::io::IReadFile& file_;
    std::string name_;
};

class InMemorySoundFile final : public SoundFile
{
public:
    InMemorySoundFile(std::string name, std::vector<uint8_t> bytes) : name_(std::move(name)), bytes_(std::move(bytes))
    {
    }

    const std::string& name() const override { return name_; }
    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
    std::size_t read(void* buffer, std::size_t bytes) override
    {
        // The subtraction can't wrap, because seek refuses positions past the end and read
        // advances by no more than what is left. With 10 bytes and position_ at 8, a request for 5
        // copies 2.
        const std::size_t count = std::min(bytes, bytes_.size() - position_);
        if (count == 0)
            return 0; // an empty file has no storage to copy from
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return count;
    }
    bool seek(int64_t position) override
    {
        // A refused seek leaves position_ as it was. Seeking exactly to the end is accepted, and
        // the next read returns 0.
        if (position < 0 || position > size())
            return false;
        position_ = static_cast<std::size_t>(position);
        return true;
    }
    int64_t tell() const override { return static_cast<int64_t>(position_); }

private:
    std::string name_;
    std::vector<uint8_t> bytes_;
    std::size_t position_ = 0;
};

} // namespace

std::unique_ptr<SoundFile> OpenDiskSoundFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    // The size is found by moving to the end and asking for the position, so the stream must be
    // rewound before it is handed over.
    if (fseeko(file, 0, SEEK_END) != 0)
    {
        std::fclose(file);
        return nullptr;
    }
    const int64_t size = ftello(file);
    // A folder opens but does not read.
    if (size < 0 || fseeko(file, 0, SEEK_SET) != 0 || std::ferror(file))
    {
        std::fclose(file);
        return nullptr;
    }
    // From here the stream belongs to the DiskSoundFile, whose destructor closes it; the failure
    // paths above close it themselves.
    return std::make_unique<DiskSoundFile>(path, file, size);
}

std::unique_ptr<SoundFile> AdoptEngineFile(irr::io::IReadFile& file)
{
    return std::make_unique<EngineSoundFile>(file);
}

std::unique_ptr<SoundFile> MemorySoundFile(const std::string& name, std::vector<uint8_t> bytes)
{
    return std::make_unique<InMemorySoundFile>(name, std::move(bytes));
}

std::vector<uint8_t> ReadWholeFile(SoundFile& file)
{
    const int64_t size = file.size();
    // The rewind makes the result independent of where earlier reads left the position. That
    // position isn't restored afterwards.
    if (size <= 0 || !file.seek(0))
        return {};
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    // The vector shrinks to the count really read, so a short read leaves no zero bytes at the end
    // that would pass for file content.
    bytes.resize(file.read(bytes.data(), bytes.size()));
    return bytes;
}

} // namespace snd

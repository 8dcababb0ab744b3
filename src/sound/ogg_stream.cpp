/*
 * Decodes Ogg Vorbis data from a SoundFile with vorbisfile, which reads, seeks and asks for its
 * position through the callbacks here. Open checks the stream and moves a State holding both file
 * and decoder into the OggStream, whose constructor relies on that check. After that decode moves
 * the single decoding position forward until ended_ is set, and from then on it returns 0.
 */
#include "sound/ogg_stream.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

namespace snd
{
namespace
{

// Counts whole items as fread does, not bytes: 10 bytes read with a size of 4 give 2.
std::size_t ReadCallback(void* out, std::size_t size, std::size_t count, void* source)
{
    if (size == 0)
        return 0;
    return static_cast<SoundFile*>(source)->read(out, size * count) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    SoundFile& file = *static_cast<SoundFile*>(source);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = file.tell();
    else if (whence == SEEK_END)
        base = file.size();
    return file.seek(base + offset) ? 0 : -1;
}

long TellCallback(void* source)
{
    return static_cast<long>(static_cast<SoundFile*>(source)->tell());
}

} // namespace

struct OggStream::State
{
    std::unique_ptr<SoundFile> file;
    OggVorbis_File vorbis{};
    bool open = false;
    ~State()
    {
        // This body runs before the members are destroyed, so the decoder is cleared while its
        // file still exists.
        if (open)
            ov_clear(&vorbis);
    }
};

bool LooksLikeOgg(const uint8_t* bytes, std::size_t size)
{
    return size >= 4 && std::memcmp(bytes, "OggS", 4) == 0;
}

OggStream::OggStream(std::unique_ptr<State> state) : state_(std::move(state))
{
    const vorbis_info* info = ov_info(&state_->vorbis, -1);
    channels_ = info->channels;
    rate_ = static_cast<int32_t>(info->rate);
}

OggStream::~OggStream() = default;

std::unique_ptr<OggStream> OggStream::Open(std::unique_ptr<SoundFile> file)
{
    if (!file || !file->seek(0))
        return nullptr;
    auto state = std::make_unique<State>();
    state->file = std::move(file);
    // There is no close callback because State owns the file; ov_clear must not close it.
    const ov_callbacks callbacks{&ReadCallback, &SeekCallback, nullptr, &TellCallback};
    if (ov_open_callbacks(state->file.get(), &state->vorbis, nullptr, 0, callbacks) != 0)
        return nullptr;
    state->open = true;
    const vorbis_info* info = ov_info(&state->vorbis, -1);
    if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate <= 0 || info->rate > 192000)
        return nullptr;
    return std::unique_ptr<OggStream>(new OggStream(std::move(state)));
}

std::size_t OggStream::decode(uint8_t* out, std::size_t bytes, bool looped)
{
    std::size_t filled = 0;
    // A looped stream that yields nothing from its start is empty: it ends instead of spinning.
    bool restartedEmpty = false;
    while (!ended_ && filled < bytes)
    {
        int section = 0;
        // One call often yields less than asked, hence the loop. The cap keeps the length within
        // an int; the last arguments ask for little-endian, 2-byte, signed samples.
        const long got = ov_read(&state_->vorbis, reinterpret_cast<char*>(out + filled),
                                 static_cast<int>(std::min<std::size_t>(bytes - filled, 1 << 20)), 0, 2, 1, &section);
        if (got > 0)
        {
            filled += static_cast<std::size_t>(got);
            restartedEmpty = false;
        }
        else if (got == 0 && looped && !restartedEmpty && ov_pcm_seek(&state_->vorbis, 0) == 0)
            restartedEmpty = true;
        else
            // The end, or a broken stream: the sound ends with what was decoded.
            ended_ = true;
    }
    return filled;
}

} // namespace snd

// The WAV reader on arbitrary bytes: it refuses or answers samples that lie inside the input.
#include "sound/wav_reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    if (const std::optional<snd::PcmSound> pcm = snd::ReadWav(bytes))
    {
        const uint8_t* first = pcm->samples.data();
        if (first < data || first + pcm->samples.size() > data + size || pcm->samples.empty())
            std::abort();
        // Every byte the engine would hand on is read.
        volatile uint8_t sum = 0;
        for (uint8_t byte : pcm->samples)
            sum = static_cast<uint8_t>(sum + byte);
    }
    return 0;
}

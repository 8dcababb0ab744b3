// Starting a three-minute Ogg Vorbis track on OpenAL Soft's null output against decoding it whole: a
// start decodes only the stream's first buffers (goal: at most 0.05 of the whole decode). The track is
// made for the run with oggenc.
#include "sound/ogg_stream.h"
#include "sound/openal_sound_engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

// Compares the cost of starting a track with that of decoding all of it, both from the same bytes
// in memory. MakeTrack synthesizes a WAV file, has it encoded and reads the result back; Track
// keeps those bytes for the whole process. An empty vector means that encoding failed, and both
// benchmarks then skip.
std::vector<uint8_t> MakeTrack()
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "qv-sound-bench";
    fs::create_directories(folder);
    const fs::path wav = folder / "track.wav";
    const fs::path ogg = folder / "track.ogg";
    // An encoded track left by an earlier run is reused, so a change to the tones or the length
    // shows only after track.ogg is removed from the temporary folder.
    if (!fs::exists(ogg))
    {
        constexpr uint32_t kRate = 44100;
        constexpr uint32_t kFrames = kRate * 180;
        std::ofstream out(wav, std::ios::binary);
        // Writes the low byte first, as RIFF needs: 44100 in four bytes becomes 44 AC 00 00.
        auto put = [&out](uint32_t value, int bytes)
        {
            for (int i = 0; i < bytes; ++i)
                out.put(static_cast<char>(value >> (8 * i)));
        };
        out.write("RIFF", 4);
        // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of
        // the data chunk's header and 4 per stereo frame.
        put(36 + kFrames * 4, 4);
        out.write("WAVEfmt ", 8);
        put(16, 4);
        put(1, 2);
        put(2, 2);
        put(kRate, 4);
        put(kRate * 4, 4);
        put(4, 2);
        put(16, 2);
        out.write("data", 4);
        put(kFrames * 4, 4);
        for (uint32_t i = 0; i < kFrames; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            const auto left = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 220 * t) * std::sin(t));
            const auto right = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 330 * t));
            put(static_cast<uint16_t>(left), 2);
            put(static_cast<uint16_t>(right), 2);
        }
        // Flushes the samples to disk; oggenc would otherwise read a truncated file.
        out.close();
        const std::string command = "oggenc --quiet -q 3 -o '" + ogg.string() + "' '" + wav.string() + "'";
        if (std::system(command.c_str()) != 0)
            return {};
    }
    std::ifstream in(ogg, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<uint8_t>& Track()
{
    static const std::vector<uint8_t> track = MakeTrack();
    return track;
}

void BM_DecodeThreeMinuteTrackWhole(benchmark::State& state)
{
    if (Track().empty())
        return state.SkipWithError("oggenc could not make the track");
    std::vector<uint8_t> out(1 << 16);
    for (auto _ : state)
    {
        auto stream = snd::OggStream::Open(snd::MemorySoundFile("track.ogg", Track()));
        size_t total = 0;
        // A return of 0 ends the track; the stream is opened anew for each iteration because this
        // one is used up.
        while (size_t got = stream->decode(out.data(), out.size(), false))
            total += got;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_DecodeThreeMinuteTrackWhole)->Unit(benchmark::kMillisecond);

void BM_StartThreeMinuteTrack(benchmark::State& state)
{
    if (Track().empty())
        return state.SkipWithError("oggenc could not make the track");
    // Must come before the engine is created, since OpenAL Soft reads the variable when it picks
    // its output.
    setenv("ALSOFT_DRIVERS", "null", 1);
    auto engine = snd::CreateOpenAlSoundEngine();
    if (!engine)
        return state.SkipWithError("no OpenAL output");
    for (auto _ : state)
    {
        snd::ISound* sound = engine->play2D(snd::MemorySoundFile("track.ogg", Track()), false, false, true);
        // Only play2D is timed. Stopping, dropping the reference and updating the engine happen
        // off the clock, so ended sounds don't pile up over the iterations.
        state.PauseTiming();
        sound->stop();
        sound->drop();
        engine->update();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartThreeMinuteTrack)->Unit(benchmark::kMillisecond);

} // namespace

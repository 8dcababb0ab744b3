/*
 * Checks the WAV reader against files built in memory: the formats it accepts, the chunks it
 * skips, data that ends early, and input it refuses. Each test lays out bytes with the shared
 * builder, sometimes damages them by hand, and passes them to ReadWav. A successful result points
 * into those bytes instead of owning samples, so each test keeps the buffer in a named variable
 * while it looks at the result.
 */
#include "sound/wav_bytes.h"
#include "sound/wav_reader.h"

#include <gtest/gtest.h>

namespace
{

TEST(WavReaderTest, ReadsPcmOfEightAndSixteenBitsInMonoAndStereo)
{
    struct Case
    {
        uint16_t channels;
        uint16_t bits;
    };
    for (Case c : {Case{1, 8}, Case{1, 16}, Case{2, 8}, Case{2, 16}})
    {
        // Ten frames in each layout: 10 bytes for 8-bit mono, 40 for 16-bit stereo. The sample
        // size is counted in bytes, not in frames.
        const std::vector<uint8_t> samples(static_cast<size_t>(10 * c.channels * c.bits / 8), 0x40);
        const std::vector<uint8_t> bytes = WavBytes(Layout(c.channels, c.bits, 22050), samples);
        const auto pcm = snd::ReadWav(bytes);
        ASSERT_TRUE(pcm) << c.channels << "x" << c.bits;
        EXPECT_EQ(pcm->channels, c.channels);
        EXPECT_EQ(pcm->bitsPerSample, c.bits);
        EXPECT_EQ(pcm->sampleRate, 22050);
        EXPECT_EQ(pcm->samples.size(), samples.size());
    }
}

TEST(WavReaderTest, SkipsOtherChunksIncludingOddSizedOnes)
{
    WavLayout layout;
    // The three-byte body is followed by a padding byte that its size field does not count, so the
    // reader must step over four bytes to find the next chunk. The empty chunk is a bare header.
    layout.extraChunks = {{"LIST", {1, 2, 3}}, {"junk", {}}};
    // The samples view into the bytes, so they must outlive it.
    const std::vector<uint8_t> bytes = WavBytes(layout, ConstantSamples(4, {7}));
    const auto pcm = snd::ReadWav(bytes);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->samples.size(), 8u);
    // The value 7 is stored low byte first, as 7 then 0, so a reader that started at a wrong
    // offset would show another first byte.
    EXPECT_EQ(pcm->samples[0], 7);
}

TEST(WavReaderTest, ADataChunkCutShortPlaysTheWholeFramesThereAre)
{
    WavLayout layout;
    layout.channels = 2;
    layout.claimedDataSize = 0x7FFFFFF0;
    std::vector<uint8_t> bytes = WavBytes(layout, ConstantSamples(5, {1, 2}));
    // Cut in the middle of the last frame.
    bytes.resize(bytes.size() - 1);
    const auto pcm = snd::ReadWav(bytes);
    ASSERT_TRUE(pcm);
    // Five stereo 16-bit frames take 20 bytes and the cut leaves 19. Four whole frames of 4 bytes
    // fit, hence 16.
    EXPECT_EQ(pcm->samples.size(), 16u);
}

TEST(WavReaderTest, RefusesWhatItDoesNotPlay)
{
    const std::vector<uint8_t> samples = ConstantSamples(4, {1});
    std::vector<uint8_t> fmtBeyondTheFile = WavBytes({}, {});
    // Keeps the 12-byte RIFF header, the 8-byte chunk header and 10 of the 16 format bytes, so the
    // chunk claims more than the file holds.
    fmtBeyondTheFile.resize(12 + 8 + 10);
    std::vector<uint8_t> noData = WavBytes({}, samples);
    // The data chunk's id starts 8 bytes before the samples, ahead of its 4-byte size. Changing
    // its first letter turns it into an unknown chunk.
    noData[noData.size() - samples.size() - 8] = 'x';
    std::vector<uint8_t> dataFirst = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    PutChunk(dataFirst, "data", samples);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"not RIFF", std::vector<uint8_t>(64, 'x')},
        {"float samples", WavBytes(Layout(1, 32, 44100, 3), samples)},
        {"24 bits", WavBytes(Layout(1, 24), samples)},
        {"six channels", WavBytes(Layout(6), samples)},
        {"rate 0", WavBytes(Layout(1, 16, 0), samples)},
        {"no samples", WavBytes({}, {})},
        {"format chunk beyond the file", fmtBeyondTheFile},
        {"no data chunk", noData},
        {"data before format", dataFirst},
    };
    for (const auto& [label, bytes] : cases)
    {
        std::string why;
        // A refusal must also give a reason, whatever its wording.
        EXPECT_FALSE(snd::ReadWav(bytes, &why)) << label;
        EXPECT_FALSE(why.empty()) << label;
    }
}

} // namespace

// Framing and splitting 100,000 small packets received in socket-sized reads, against a plain copy of
// the same bytes in the same reads.
//
// The goal was within twice the copy's time; BM_WalkHeaders shows why no splitter gets there with packets
// this small. It is the floor of any splitter: it only steps from header to header over the stream in
// place. Each step needs the length that the step before read (a load, then an add), so it costs a few
// cycles per packet, while the copy moves an average packet's 21 bytes in a fraction of one. The framer
// adds to the walk only the bounds check and its cursor, which lives in the framer because a nested
// receive may compact the buffer between two packets; it allocates nothing and takes no lock.

#include "net/framing.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kPacketCount = 100000;
constexpr size_t kReadSize = 64 * 1024;

const std::vector<uint8_t>& Stream()
{
    static const std::vector<uint8_t> stream = []
    {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < kPacketCount; ++i)
        {
            const uint16_t length = static_cast<uint16_t>(4 + i % 29);
            uint8_t header[kPacketHeaderSize];
            WritePacketHeader(header, {length, static_cast<uint8_t>(i % 192)});
            bytes.insert(bytes.end(), header, header + kPacketHeaderSize);
            bytes.insert(bytes.end(), length, static_cast<uint8_t>(i));
        }
        return bytes;
    }();
    return stream;
}
} // namespace

static void BM_FramePackets(benchmark::State& state)
{
    const std::vector<uint8_t>& stream = Stream();
    PacketFramer framer;
    for (auto _ : state)
    {
        framer.Clear();
        size_t packets = 0;
        for (size_t at = 0; at < stream.size(); at += kReadSize)
        {
            framer.Compact();
            const size_t count = std::min(kReadSize, stream.size() - at);
            std::memcpy(framer.FreeSpace().data(), stream.data() + at, count);
            framer.Commit(count);
            Packet packet;
            while (framer.Next(packet))
            {
                benchmark::DoNotOptimize(packet.payload.data());
                ++packets;
            }
        }
        if (packets != kPacketCount)
            state.SkipWithError("lost packets");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_FramePackets);

static void BM_CopyStream(benchmark::State& state)
{
    const std::vector<uint8_t>& stream = Stream();
    std::vector<uint8_t> buffer(PacketFramer::kCapacity);
    for (auto _ : state)
    {
        for (size_t at = 0; at < stream.size(); at += kReadSize)
        {
            const size_t count = std::min(kReadSize, stream.size() - at);
            std::memcpy(buffer.data(), stream.data() + at, count);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_CopyStream);

static void BM_WalkHeaders(benchmark::State& state)
{
    const std::vector<uint8_t>& stream = Stream();
    for (auto _ : state)
    {
        size_t packets = 0;
        for (size_t at = 0; at + kPacketHeaderSize <= stream.size(); ++packets)
        {
            benchmark::DoNotOptimize(stream.data() + at + kPacketHeaderSize);
            at += kPacketHeaderSize + ReadPacketHeader(stream.data() + at).payloadLength;
        }
        if (packets != kPacketCount)
            state.SkipWithError("lost packets");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_WalkHeaders);

/*
 * Runs byte streams through PacketFramer in chunks of chosen sizes and compares the packets that
 * come out with those that went in. Each round makes room, copies a chunk into the free space,
 * commits its length and takes out every complete packet, while a partial one stays buffered for
 * the next round.
 */
#include "net/framing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct Sent
{
    uint8_t type;
    std::vector<uint8_t> payload;
    bool operator==(const Sent&) const = default;
};

std::vector<uint8_t> Stream(const std::vector<Sent>& packets)
{
    std::vector<uint8_t> bytes;
    for (const Sent& packet : packets)
    {
        uint8_t header[kPacketHeaderSize];
        WritePacketHeader(header, {static_cast<uint16_t>(packet.payload.size()), packet.type});
        bytes.insert(bytes.end(), header, header + kPacketHeaderSize);
        bytes.insert(bytes.end(), packet.payload.begin(), packet.payload.end());
    }
    return bytes;
}

// Feeds the stream in chunks cut at the given points and collects the packets.
std::vector<Sent> Split(const std::vector<uint8_t>& stream, std::vector<size_t> cuts)
{
    // The end of the stream is the last cut, so the whole stream is fed whatever cuts the caller
    // gives.
    cuts.push_back(stream.size());
    PacketFramer framer;
    std::vector<Sent> packets;
    size_t from = 0;
    for (size_t cut : cuts)
    {
        // Compacting comes before FreeSpace is asked for, because the copy below needs room for
        // the whole chunk.
        framer.Compact();
        std::memcpy(framer.FreeSpace().data(), stream.data() + from, cut - from);
        framer.Commit(cut - from);
        from = cut;
        Packet packet;
        while (framer.Next(packet))
            packets.push_back({packet.type, {packet.payload.begin(), packet.payload.end()}});
    }
    // Bytes left here would mean that a packet was cut short or its length misread.
    EXPECT_EQ(framer.Buffered(), 0u);
    return packets;
}
} // namespace

TEST(PacketFramer, SplitsTheStreamWhereverTheReadsEnd)
{
    const std::vector<Sent> packets = {
        {1, {1, 2, 3}}, {2, {}}, {127, std::vector<uint8_t>(300, 7)}, {5, {9}}};
    const std::vector<uint8_t> stream = Stream(packets);
    for (size_t cut = 0; cut <= stream.size(); ++cut)
        EXPECT_EQ(Split(stream, {cut}), packets) << "cut at " << cut;
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < stream.size(); ++cut)
        everyByte.push_back(cut);
    EXPECT_EQ(Split(stream, everyByte), packets);
}

TEST(PacketFramer, HoldsTheLargestPacketBehindAPartialOne)
{
    const std::vector<Sent> packets = {{3, std::vector<uint8_t>(kMaxPayloadSize, 1)},
                                       {4, std::vector<uint8_t>(kMaxPayloadSize, 2)}};
    const std::vector<uint8_t> stream = Stream(packets);
    // With the three-byte header, the first packet ends at kMaxPayloadSize + 3. The second chunk
    // therefore completes it and brings 7 bytes of the next packet, so the buffer must hold more
    // than one largest packet.
    EXPECT_EQ(Split(stream, {10, kMaxPayloadSize + 10}), packets);
}

// The packet frame, the same in both directions: a 3-byte header (payload length as an unsigned 16-bit
// little-endian number, then the one-byte message type) and the payload.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

inline constexpr uint32_t kPacketHeaderSize = 3;
inline constexpr uint32_t kMaxPayloadSize = 0xFFFF;

struct PacketHeader
{
    uint16_t payloadLength = 0;
    uint8_t type = 0;
};

inline void WritePacketHeader(uint8_t* out, PacketHeader header)
{
    out[0] = static_cast<uint8_t>(header.payloadLength & 0xFF);
    out[1] = static_cast<uint8_t>(header.payloadLength >> 8);
    out[2] = header.type;
}

inline PacketHeader ReadPacketHeader(const uint8_t* in)
{
    return {static_cast<uint16_t>(in[0] | (in[1] << 8)), in[2]};
}

// One received packet: its type and a view of its payload.
struct Packet
{
    uint8_t type = 0;
    std::span<const uint8_t> payload;
};

// Splits the received byte stream into packets. Bytes are received straight into FreeSpace; Next hands
// out complete packets whose payloads stay in place until Compact, which keeps only the partial packet.
// The buffer holds two of the largest packets, so a partial packet never has to be discarded.
class PacketFramer
{
public:
    static constexpr size_t kCapacity = 2 * (kPacketHeaderSize + kMaxPayloadSize + 1);

    PacketFramer();

    std::span<uint8_t> FreeSpace() { return {buffer_.data() + end_, buffer_.size() - end_}; }
    // count bytes were written at the start of FreeSpace.
    void Commit(size_t count) { end_ += count; }
    // The next complete packet, if one is buffered.
    bool Next(Packet& packet);
    // Moves the unread bytes to the front; payloads handed out before are invalid afterwards.
    void Compact();
    void Clear() { begin_ = end_ = 0; }
    size_t Buffered() const { return end_ - begin_; }

private:
    std::vector<uint8_t> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
};

// The packet frame, the same in both directions: a 3-byte header (payload length as an unsigned 16-bit
// little-endian number, then the one-byte message type) and the payload.
#pragma once

#include <cstdint>
#include <span>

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

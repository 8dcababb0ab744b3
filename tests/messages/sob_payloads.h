// New-object payloads as the server sends them with feature words 0 (docs/protocol.md, "Space objects"):
// type, id, the base block, then the kind's own fields.
#pragma once

#include "support/wire_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

struct SobPlace
{
    int32_t x = 0;
    int32_t y = 0;
    std::string name;
    // Extended flags: the owner (E 0x4) when not -1.
    int32_t owner = -1;
};

inline WireBytes BaseBlock(uint8_t type, int32_t id, const SobPlace& place)
{
    WireBytes bytes;
    bytes.U8(type).I32(id).I32(place.x).I32(place.y).I16(20).F64(2.0).I32(100);
    const bool owned = place.owner != -1;
    bytes.U8(static_cast<uint8_t>(0x2 | (owned ? 0x80 : 0))).Str(place.name);
    if (owned)
        bytes.U8(0x4).I32(place.owner);
    return bytes;
}

// Dampening, cloak and visibility; team 0; drift and animation modes; 16 slot counts.
inline WireBytes& HullBlock(WireBytes& bytes)
{
    bytes.F64(0.0).F64(0.0).F64(1.0).I32(0).U8(0).U8(0);
    for (int slot = 0; slot < 16; ++slot)
        bytes.I32(0);
    return bytes;
}

inline std::vector<uint8_t> ShipPayload(int32_t id, const SobPlace& place, double heading = 0.0, int8_t relation = 0)
{
    WireBytes bytes = BaseBlock(4, id, place);
    HullBlock(bytes).F64(heading).F64(100.0).F64(1.0).F64(0.01).F64(0.001).U8(0).U8(0).F64(1.0).U8(0x1).I16(1);
    bytes.Str("Skiff").Str("Scout").U8(0).I8(relation);
    return bytes;
}

inline std::vector<uint8_t> StationPayload(int32_t id, const SobPlace& place)
{
    WireBytes bytes = BaseBlock(9, id, place);
    return HullBlock(bytes);
}

inline std::vector<uint8_t> WormholePayload(int32_t id, const SobPlace& place, int32_t link = 0, bool flag = false)
{
    return BaseBlock(8, id, place).F64(0.0).F64(0.0).I32(link).U8(0).U8(flag ? 1 : 0).U8(0);
}

// A planet that does not orbit: spin and heading, the orbit byte 0, three values and a flag.
inline std::vector<uint8_t> PlanetPayload(int32_t id, const SobPlace& place)
{
    return BaseBlock(1, id, place).F64(0.0).F64(0.0).U8(0).I32(0).I32(0).I32(0).U8(0);
}

inline std::vector<uint8_t> UserBasePayload(int32_t id, const SobPlace& place)
{
    WireBytes bytes = BaseBlock(15, id, place);
    HullBlock(bytes).U8(1).U8(1).U8(1).U8(0).U8(0).U8(0).I8(0).I16(0).U8(0).U8(1);
    return bytes;
}

// A pillbox: the user base's fields, then drone speed, master id and two drone flags (no formation or
// orbit fields with feature words 0).
inline std::vector<uint8_t> PillboxPayload(int32_t id, const SobPlace& place, int32_t master = 0)
{
    WireBytes bytes = BaseBlock(16, id, place);
    HullBlock(bytes).U8(1).U8(1).U8(1).U8(0).U8(0).U8(0).I8(0).I16(0).U8(0).U8(1);
    return bytes.F64(0.5).I32(master).U8(0).U8(0);
}

// Typical compact SC_sobposition traffic (feature word high 0x20), after the object id: small deltas of x
// and y in one byte each, both velocities, a 16-bit angle, and every tenth update an engine state with a
// target heading. 14 to 17 bytes with the id; ids 1 to objectCount in turn.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<std::vector<uint8_t>> CompactPositionTraffic(int updateCount, int objectCount)
{
    const auto put = [](std::vector<uint8_t>& out, auto value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), bytes, bytes + sizeof value);
    };
    std::vector<std::vector<uint8_t>> all;
    for (int i = 0; i < updateCount; ++i)
    {
        std::vector<uint8_t> payload;
        put(payload, static_cast<int32_t>(1 + i % objectCount));
        payload.push_back(0x65); // x and y as 8-bit deltas, velocity x and y
        put(payload, static_cast<int8_t>(i % 7 - 3));
        put(payload, static_cast<int8_t>(i % 5 - 2));
        put(payload, static_cast<int16_t>(i % 300 - 150));
        put(payload, static_cast<int16_t>(100 - i % 200));
        const bool engine = i % 10 == 0;
        payload.push_back(engine ? 0x56 : 0x02); // 16-bit angle; with thrust 1, turn 0, heading
        if (engine)
            put(payload, static_cast<int16_t>(1200));
        put(payload, static_cast<int16_t>(i % 31416));
        all.push_back(std::move(payload));
    }
    return all;
}

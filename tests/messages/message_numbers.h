// The numbers of the server messages that several message tests send: the objects coming into view and the
// player's control, docking, items and visages.
#pragma once

#include <cstdint>

inline constexpr uint8_t kNewSob = 8;
inline constexpr uint8_t kNewControl = 9;
inline constexpr uint8_t kDock = 18;
inline constexpr uint8_t kItem = 21;
inline constexpr uint8_t kNewDockedSob = 25;
inline constexpr uint8_t kVendItem = 92;
inline constexpr uint8_t kVisage = 95;
inline constexpr uint8_t kTopSquads = 177;

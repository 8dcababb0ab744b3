// Type numbers of the client messages that no server-side table fixes; chosen above every number in
// use, and listed in docs/protocol.md, which the test server follows.
#pragma once

#include <cstdint>

inline constexpr uint8_t kClientTypeGetServerGlobals = 240;
inline constexpr uint8_t kClientTypeLogon = 241;
inline constexpr uint8_t kClientTypeSecureLogon = 242;
inline constexpr uint8_t kClientTypeLogout = 243;
inline constexpr uint8_t kClientTypeRping = 244;

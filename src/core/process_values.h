// Process-wide values that the main loop, the renderer and the galaxy-switch message write once per frame
// or per switch, and that the rest of the client reads. All of them live on the main thread. The other
// process-wide game values are in services/game_values.h, which includes this header.
#pragma once

#include <cstdint>
#include <string>

// Game time in milliseconds, advanced by the main loop once per frame.
extern int64_t GameClock;

// Logic frames run so far, advanced by the main loop once per logic frame.
extern int32_t LogicFrameCounter;

// Frames drawn so far, advanced by the renderer once per drawn frame.
extern int32_t RenderFrameCounter;

// Name of the galaxy the player is in, set when the server switches the player's galaxy.
extern std::string CurrentGalaxyName;

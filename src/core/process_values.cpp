/*
 * Defines the shared clock, frame counters and galaxy name, initially zero or empty.
 */
#include "core/process_values.h"

int64_t GameClock = 0;
int32_t LogicFrameCounter = 0;
int32_t RenderFrameCounter = 0;
std::string CurrentGalaxyName;

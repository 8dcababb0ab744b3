// The scene's ambient colour: the process-wide AmbientColor scaled by the configured ambient level and by
// what a material wants of it.
#pragma once

#include <cstdint>

// kind 0: twice, 1: as it is, 2: half, 3: a tenth. A level within 0.95 to 1.05 counts as 1.0; red, green
// and blue are clamped to 255, alpha is kept. Alpha, red, green, blue from the high byte down.
uint32_t GetScaledAmbientColor(int32_t kind);
// The rule on a colour and an ambient level.
uint32_t ScaleAmbientColour(uint32_t colour, double level, int32_t kind);

// The player's experience as the last experience update gave it.
#pragma once

#include <cstdint>

// The experience still needed for the next level.
extern int32_t PlayerExperienceToGo;

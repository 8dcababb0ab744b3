// The protocol feature words of the last server globals, as the model's readers test them: word 1 is the
// first (high) word, word 2 the second (low), word 3 the third (extra).
#pragma once

#include "net/server_globals.h"

#include <cstdint>

inline bool Feature1(uint32_t bit)
{
    return (ServerFeaturesHigh.load(std::memory_order_relaxed) & bit) != 0;
}
inline bool Feature2(uint32_t bit)
{
    return (ServerFeaturesLow.load(std::memory_order_relaxed) & bit) != 0;
}

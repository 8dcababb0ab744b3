// Small random integers from the fast random table.
#pragma once

#include <cstdint>

// A value from the smaller to the larger of a and b, both included; a = b gives a without taking an entry.
// Ranges wider than 32768 values reach only their lowest 32768 values.
int32_t RandomIntRange(int32_t a, int32_t b);

// How strongly an object's interference field acts at a point.
#pragma once

#include <cstdint>
#include <optional>

class SpaceObject;

// s - s / r x distance clamped to 0..1, or nothing without a field or outside it (IsWithin with the radius
// truncated to an integer).
std::optional<double> InterferenceAt(const SpaceObject& object, int32_t x, int32_t y);

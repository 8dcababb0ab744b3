/*
 * Works out an object's interference at a point, fading evenly from the centre to the rim.
 */
#include "model/objects/interference.h"

#include "model/objects/space_object.h"

#include <algorithm>
#include <cmath>

std::optional<double> InterferenceAt(const SpaceObject& object, int32_t x, int32_t y)
{
    if (object.m_interference == nullptr)
        return std::nullopt;
    const InterferenceField& field = *object.m_interference;
    if (!object.IsWithin(x, y, static_cast<int32_t>(field.radius)))
        return std::nullopt;
    const double distance = std::hypot(static_cast<double>(object.m_ix) - x, static_cast<double>(object.m_iy) - y);
    // With strength 2 and radius 100, distance 25 gives 1.5, cut to 1, and distance 75 gives 0.5.
    return std::clamp(field.strength - field.strength / field.radius * distance, 0.0, 1.0);
}

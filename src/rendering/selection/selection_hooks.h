// What the markers, rings, picking, drag box and order feedback ask of the subsystems above them; the
// client fills these at set-up and an empty entry means the neighbour is not there (its step is skipped).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <position2d.h>

class SpaceObject;

namespace selection
{

// A flat marker on the plane of play: where, what colour, how long, and the unit whose feedback placed it.
struct FlatMarkerPlacement
{
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0;
    int32_t durationMs = 0;
    // The marker follows this object and ends when it leaves the registry (0: a fixed point).
    int32_t boundObjectId = 0;
    int32_t tag = 0;
};

// Whether a pooled 3D text could be had and shown.
enum class TextResult
{
    kNoText,
    kShown,
    kNotShown,
};

struct SelectionHooks
{
    // The input devices' mouse position in screen pixels.
    std::optional<irr::core::position2di> (*mousePosition)() = nullptr;
    // Whether the key of a ship-control action is held (54: hide the interface).
    bool (*actionHeld)(int32_t action) = nullptr;
    // The cursor override: raised with a cursor kind while the drag box is open, lowered after.
    void (*raiseCursorOverride)(int32_t kind) = nullptr;
    void (*lowerCursorOverride)() = nullptr;
    // Flat destination markers: placed, and reset by their tag.
    void (*placeFlatMarker)(const FlatMarkerPlacement& placement) = nullptr;
    void (*resetFlatMarkers)(int32_t tag) = nullptr;
    // 3D texts over an object: a rising one (key 0) and a standing one (key 1), and the standing one's
    // release.
    TextResult (*showRisingText)(SpaceObject& unit, const std::string& text, int32_t heightOffset) = nullptr;
    TextResult (*showStandingText)(SpaceObject& unit, const std::string& text,
                                   int32_t heightOffset) = nullptr;
    void (*releaseStandingText)(SpaceObject& unit) = nullptr;
};
SelectionHooks& GetSelectionHooks();

// Fills what the registry, the targeting, the frame, the object loop and the autopilot ask of the markers,
// rings, picking, drag box and order feedback.
void InstallSelectionServices();

} // namespace selection

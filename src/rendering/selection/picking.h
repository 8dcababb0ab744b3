// Picking the space object under the cursor: a click (mode 1) picks and steps through overlapping objects
// at the same place, a hover (mode 2) shows the object under the cursor other than the target, and the
// click on an object selects it and the player's units. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class SpaceObject;

struct PickEntry
{
    int32_t id = 0;
    float distance = 0.f;
    int32_t height = 0;
    bool notCredits = true;
};

struct PickList
{
    std::vector<PickEntry> entries;
    int32_t worldX = 0;
    int32_t worldY = 0;
    int64_t time = 0;
    uint32_t index = 0;
};
PickList& GetPickList();

inline constexpr int32_t kPickClick = 1;
inline constexpr int32_t kPickHover = 2;

SpaceObject* PickObjectAt(int32_t x, int32_t y, int32_t mode);
float DistanceToPickRay(const SpaceObject& object, int32_t x, int32_t y);
bool IsUnderPickRay(const SpaceObject* object, int32_t x, int32_t y);
// s / 2 + 50 with s the object's size (or the diagonal of its two sizes).
int32_t PickRadius(const SpaceObject& object);

// The click on an object: selects it as the target (reported) and the player's units; repeated clicks on
// it within 300 ms select the own units in view that match it.
void OnSpaceObjectClicked(SpaceObject* object);
// Orders the selected units to act on the object; false when no unit is selected.
bool RtsOrderOnObject(const SpaceObject* object);


// Where floaties sit: the border of the floaty container as one edge running clockwise from the bottom-left
// corner of the rectangle of floaty centres, a key along it for the direction from the player to an
// object, the point of a key, and the spreading of keys that would overlap. Pure arithmetic.
#pragma once

#include <cstdint>
#include <vector>

namespace qvgui
{

// A floaty's size in pixels.
inline constexpr int32_t kFloatySize = 50;

// The container's rectangle (screen pixels, y down) and the screen's height.
struct FloatyEdge
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t screenHeight = 0;

    // The vertical and horizontal runs of the centres: height - 50 and width - 50.
    int32_t verticalRun() const { return bottom - top - kFloatySize; }
    int32_t horizontalRun() const { return right - left - kFloatySize; }
    // 2V + 2U.
    float length() const { return 2.0f * static_cast<float>(verticalRun() + horizontalRun()); }
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }

    // The key of the line from the reference point through the object's point (both screen pixels, y
    // down) where it leaves the rectangle of centres.
    float keyToward(float referenceX, float referenceY, float objectX, float objectY) const;
    // The point of a key in the floaties' convention (y up from the screen's bottom): truncated to whole
    // pixels per side as placement does, or exact as shifting does.
    void pointOf(float key, float& x, float& y) const;
    void exactPointOf(float key, float& x, float& y) const;
};

// Brings a key into 0..length; false (key unchanged) for keys beyond +-2e9 or an edge without length.
bool WrapEdgeKey(float& key, float length);

// Spreads keys closer than a floaty's width into runs a width apart, centred on the mean of their group;
// a group may reach across the start of the edge (keys + or - length). Keys are in their fixed order.
void SpreadFloatyKeys(std::vector<float>& keys, float length, float width = kFloatySize);

// Spreading on this thread scans eight keys at a time where the processor has AVX2, else four. Tests run
// both forms: true asks for the eight-key form and answers whether it is in use.
bool UseFloatyWideScanForTests(bool wide);

} // namespace qvgui

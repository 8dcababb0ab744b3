#include "hud/floaty_edge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvgui
{

float FloatyEdge::keyToward(float referenceX, float referenceY, float objectX, float objectY) const
{
    const auto V = static_cast<float>(verticalRun());
    const auto U = static_cast<float>(horizontalRun());
    const int32_t innerLeft = (left + right) / 2 - horizontalRun() / 2;
    const int32_t innerTop = (top + bottom) / 2 - verticalRun() / 2;
    const float a = referenceX - static_cast<float>(innerLeft);
    const float b = referenceY - static_cast<float>(innerTop);
    const float dx = objectX - referenceX;
    const float dy = objectY - referenceY;
    const float qy = dy < 0 ? -dy / b : dy / (V - b);
    const float qx = dx < 0 ? -dx / a : dx / (U - a);
    float key = 0;
    if (qy < qx)
        key = dx < 0 ? V - b - dy / qx : V + U + b + dy / qx;
    else
        key = dy < 0 ? V + a + dx / qy : 2 * V + U + (U - a) - dx / qy;
    // The same point for both (nothing to point along) gives no direction.
    return std::isfinite(key) ? key : 0.0f;
}

void FloatyEdge::pointOf(float key, float& x, float& y) const
{
    const int32_t V = verticalRun();
    const int32_t U = horizontalRun();
    const int32_t xl = left + kFloatySize / 2;
    const int32_t xr = right - kFloatySize / 2;
    const int32_t yt = screenHeight - kFloatySize / 2 - top;
    const int32_t yb = screenHeight + kFloatySize / 2 - bottom;
    const auto truncated = [](float value) { return static_cast<int32_t>(value); };
    if (key < static_cast<float>(V))
        x = static_cast<float>(xl), y = static_cast<float>(yb + truncated(key * static_cast<float>(yt - yb) / static_cast<float>(V)));
    else if (key < static_cast<float>(V + U))
        x = static_cast<float>(xl + truncated((key - static_cast<float>(V)) * static_cast<float>(xr - xl) / static_cast<float>(U))),
        y = static_cast<float>(yt);
    else if (key < static_cast<float>(2 * V + U))
        x = static_cast<float>(xr),
        y = static_cast<float>(yt - truncated((key - static_cast<float>(V + U)) * static_cast<float>(yt - yb) / static_cast<float>(V)));
    else
        x = static_cast<float>(xr - truncated(static_cast<float>(xr - xl) * (key - static_cast<float>(2 * V + U)) / static_cast<float>(U))),
        y = static_cast<float>(yb);
}

void FloatyEdge::exactPointOf(float key, float& x, float& y) const
{
    const auto V = static_cast<float>(verticalRun());
    const auto U = static_cast<float>(horizontalRun());
    const float xl = static_cast<float>(left) + kFloatySize / 2.0f;
    const float xr = static_cast<float>(right) - kFloatySize / 2.0f;
    const float yt = static_cast<float>(screenHeight - top) - kFloatySize / 2.0f;
    const float yb = static_cast<float>(screenHeight - bottom) + kFloatySize / 2.0f;
    if (key < V)
        x = xl, y = yb + key * (yt - yb) / V;
    else if (key < V + U)
        x = xl + (key - V) * (xr - xl) / U, y = yt;
    else if (key < 2 * V + U)
        x = xr, y = yt - (key - V - U) * (yt - yb) / V;
    else
        x = xr - (xr - xl) * (key - 2 * V - U) / U, y = yb;
}

bool WrapEdgeKey(float& key, float length)
{
    if (key > 2e9f || key < -2e9f || !(length > 0))
        return false;
    // One step of the remainder instead of a loop of additions: a far key on a short edge stays cheap.
    if (key < 0 || key > length)
    {
        key = std::fmod(key, length);
        if (key < 0)
            key += length;
    }
    return true;
}

namespace
{

// The first entry from `from` on, never `own`, whose key (as it is, or moved by the length either way)
// lies closer than `reach` to `centre`; `count` when there is none.
size_t FirstJoining(const float* keys, size_t from, size_t count, size_t own, float centre, float reach, float length)
{
    for (size_t j = from; j < count; ++j)
    {
        const float d = centre - keys[j];
        if (j != own && (reach > std::fabs(d) || reach > std::fabs(d - length) || reach > std::fabs(d + length)))
            return j;
    }
    return count;
}

// A group member as one number that orders by key, then by entry: the key's bits made to sort as
// unsigned integers above the entry's index.
uint64_t MemberOrder(float key, size_t index)
{
    key += 0.0f; // -0 orders as 0
    uint32_t bits = 0;
    std::memcpy(&bits, &key, sizeof bits);
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return (static_cast<uint64_t>(bits) << 32) | static_cast<uint32_t>(index);
}

} // namespace

void SpreadFloatyKeys(std::vector<float>& keys, float length, float width)
{
    const size_t count = keys.size();
    // Kept between frames: the layout runs every frame and allocates nothing once these have grown.
    static thread_local std::vector<float> work;
    static thread_local std::vector<uint64_t> group;
    work.assign(keys.begin(), keys.end());
    group.reserve(count);
    float* key = work.data();
    for (size_t o = 0; o < count; ++o)
    {
        group.assign(1, MemberOrder(key[o], o));
        float sum = key[o];
        float centre = key[o];
        size_t members = 1;
        const auto reach = [&] { return ((static_cast<float>(members) - 1) * 0.5f + 1) * width; };
        for (size_t j = FirstJoining(key, 0, count, o, centre, reach(), length); j < count;
             j = FirstJoining(key, j + 1, count, o, centre, reach(), length))
        {
            // The same tests as the scan, in their order of preference.
            const float d = centre - key[j];
            float joined = key[j];
            if (reach() > std::fabs(d))
                joined = key[j];
            else if (reach() > std::fabs(d - length))
                joined = key[j] + length;
            else
                joined = key[j] - length;
            group.push_back(MemberOrder(joined, j));
            sum += joined;
            ++members;
            centre = sum / static_cast<float>(members);
        }
        if (members < 2)
            continue;
        // Equal keys keep the fixed order of their floaties.
        if (!std::is_sorted(group.begin(), group.end()))
            std::sort(group.begin(), group.end());
        float s = centre - static_cast<float>(members - 1) * 0.5f * width;
        for (const uint64_t member : group)
        {
            key[member & 0xFFFFFFFFu] = s;
            s += width;
        }
    }
    std::copy(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(count), keys.begin());
}

} // namespace qvgui

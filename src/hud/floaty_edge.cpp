#include "hud/floaty_edge.h"

#include <algorithm>
#include <cmath>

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

void SpreadFloatyKeys(std::vector<float>& keys, float length, float width)
{
    struct Member
    {
        size_t index;
        float key;
    };
    std::vector<Member> group;
    group.reserve(keys.size());
    for (size_t o = 0; o < keys.size(); ++o)
    {
        group.assign(1, Member{o, keys[o]});
        float sum = keys[o];
        float centre = keys[o];
        for (size_t j = 0; j < keys.size(); ++j)
        {
            if (j == o)
                continue;
            const auto members = static_cast<float>(group.size());
            const float reach = ((members - 1) * 0.5f + 1) * width;
            const float d = centre - keys[j];
            float joined = 0;
            if (reach > std::fabs(d))
                joined = keys[j];
            else if (reach > std::fabs(d - length))
                joined = keys[j] + length;
            else if (reach > std::fabs(d + length))
                joined = keys[j] - length;
            else
                continue;
            group.push_back(Member{j, joined});
            sum += joined;
            centre = sum / static_cast<float>(group.size());
        }
        if (group.size() < 2)
            continue;
        // Equal keys keep the fixed order of their floaties.
        std::sort(group.begin(), group.end(), [](const Member& a, const Member& b)
                  { return a.key != b.key ? a.key < b.key : a.index < b.index; });
        float s = centre - static_cast<float>(group.size() - 1) * 0.5f * width;
        for (const Member& member : group)
        {
            keys[member.index] = s;
            s += width;
        }
    }
}

} // namespace qvgui

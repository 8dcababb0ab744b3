/*
 * Does the arithmetic and keeps the state behind the galaxy maps: layer order, zoom and slider,
 * the path to a target, route marks and the galaxy under the pointer. A path request either edits
 * the kept pairs or sets searchRunning; the caller then searches and hands the result to
 * ApplyGalaxyPathResult, which clears that flag and says whether another target was wanted
 * meanwhile. The pairs, together with those RouteToPairs makes, are what MarkGalaxyRoutes turns
 * into flags on nodes and links.
 */
#include "maps/galaxy_map_model.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace qvgui
{

int CompareLayerOrder(int32_t a, int32_t b)
{
    // The negated values sort below the other positive ones: 10, 1, 2 is ascending, as -10 < -1 <
    // 2.
    auto ordered = [](int32_t v) { return (v == 1 || v == 10) ? -v : v; };
    const int32_t x = ordered(a);
    const int32_t y = ordered(b);
    return x > y ? 1 : (x < y ? -1 : 0);
}

float ClampMapZoom(float zoom)
{
    // std::clamp would let NaN through, and converting it to int in ZoomSliderPosition would be
    // undefined.
    if (std::isnan(zoom))
        return kMaxMapZoom;
    return std::clamp(zoom, kMinMapZoom, kMaxMapZoom);
}

int ZoomSliderPosition(float zoom)
{
    // Two zoom units spread over 100 steps, the fraction cut off: zoom 2.0 gives 1.5 * 50 = 75 and
    // so position 25, which ZoomFromSliderPosition turns back into 2.5 - 0.5 = 2.0.
    return 100 - static_cast<int>((ClampMapZoom(zoom) - kMinMapZoom) * 50.0f);
}

float ZoomFromSliderPosition(int position)
{
    return ClampMapZoom(kMaxMapZoom - static_cast<float>(std::clamp(position, 0, 100)) * 0.02f);
}

PathRequest RequestGalaxyPath(GalaxyPath& path, int32_t current, int32_t target, bool force, bool inGame)
{
    if (target < 1 || !inGame)
        return PathRequest::Refused;
    // Recorded before the running search refuses the request, so that ApplyGalaxyPathResult can
    // notice the newer target when the search ends.
    path.wantedTarget = target;
    if (path.searchRunning)
        return PathRequest::Refused;

    if (target == current)
    {
        path.target = target;
        path.pairs.clear();
        return PathRequest::Updated;
    }
    if (target == path.target)
    {
        if (!force)
            return PathRequest::Refused;
        auto& pairs = path.pairs;
        // With pairs (1,2) (2,1) (2,3) (3,2) and current 2, both pairs of the first jump go and
        // (2,3) (3,2) stay. If current is not the end of the first jump, the code falls through to
        // a new search.
        if (current != 0 && pairs.size() > 1 && pairs.front().second == current)
        {
            // The player made the path's first jump: drop it and its reverse.
            pairs.erase(pairs.begin());
            if (!pairs.empty() && pairs.front().first == current)
                pairs.erase(pairs.begin());
            return PathRequest::Updated;
        }
    }
    else
    {
        const auto onPath = std::find_if(path.pairs.begin(), path.pairs.end(),
                                         [target](const auto& pair) { return pair.second == target; });
        if (onPath != path.pairs.end())
        {
            // Cut after the target's link and its reverse.
            const size_t keep = std::min(path.pairs.size(),
                                         static_cast<size_t>(onPath - path.pairs.begin()) + 2);
            path.pairs.resize(keep);
            path.target = target;
            return PathRequest::Updated;
        }
    }

    path.target = target;
    path.pairs.clear();
    path.searchRunning = true;
    return PathRequest::SearchNeeded;
}

bool ApplyGalaxyPathResult(GalaxyPath& path, const std::vector<int32_t>& galaxies)
{
    path.searchRunning = false;
    path.pairs.clear();
    // Only an empty result means no path; a single galaxy is a valid route without jumps and
    // leaves the pairs empty.
    path.noValidPath = galaxies.empty();
    if (galaxies.size() > 1)
    {
        for (size_t i = 0; i + 1 < galaxies.size(); ++i)
        {
            path.pairs.emplace_back(galaxies[i], galaxies[i + 1]);
            path.pairs.emplace_back(galaxies[i + 1], galaxies[i]);
        }
    }
    return path.wantedTarget != path.target;
}

GalaxyPairs RouteToPairs(int32_t current, const std::vector<int32_t>& route)
{
    GalaxyPairs pairs;
    if (route.empty())
        return pairs;
    // The route does not include current, so its first jump is added here: current 5 and route 6,
    // 7 give (5,6) (6,5) (6,7) (7,6).
    pairs.emplace_back(current, route.front());
    pairs.emplace_back(route.front(), current);
    for (size_t i = 0; i + 1 < route.size(); ++i)
    {
        pairs.emplace_back(route[i], route[i + 1]);
        pairs.emplace_back(route[i + 1], route[i]);
    }
    return pairs;
}

void MarkGalaxyRoutes(std::vector<GalaxyMapNode>& nodes, GalaxyPairs path, GalaxyPairs orderRoute,
                      GalaxyPairs autopilotRoute)
{
    struct MarkedList
    {
        GalaxyPairs* pairs;
        uint32_t mark;
        size_t next = 0;
    };
    // The lists are by-value copies, so sorting them leaves the caller's pairs in travel order.
    // Each keeps its own cursor, which only moves forward while the nodes are walked; a node out
    // of ascending id order would miss its marks.
    MarkedList lists[] = {{&path, kOnPath}, {&orderRoute, kOnOrderRoute}, {&autopilotRoute, kOnAutopilotRoute}};
    for (auto& list : lists)
        std::stable_sort(list.pairs->begin(), list.pairs->end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });

    for (auto& node : nodes)
    {
        node.flags &= ~kRouteMarks;
        for (auto& link : node.links)
            link.flags &= ~kRouteMarks;
        for (auto& list : lists)
        {
            auto& pairs = *list.pairs;
            while (list.next < pairs.size() && pairs[list.next].first < node.galaxyId)
                ++list.next;
            for (; list.next < pairs.size() && pairs[list.next].first == node.galaxyId; ++list.next)
            {
                const int32_t to = pairs[list.next].second;
                for (auto& link : node.links)
                {
                    if (link.targetId != to)
                        continue;
                    link.flags |= list.mark;
                    if ((node.flags & kLayerBits) && (link.flags & kLayerBits))
                        node.flags |= list.mark;
                }
            }
        }
    }
}

std::optional<int32_t> GalaxyHitTester::Test(const std::vector<GalaxyMapNode>& nodes, const MapView& view,
                                             int px, int py)
{
    if (nodes.empty())
        return std::nullopt;
    if (valid_)
    {
        // Measured from the last computed point, not the last pointer position, so slow movement
        // still triggers a new test. An offset of (3, 3) reuses the answer, a miss included; (3,
        // 4) is exactly 5 and computes again.
        const int dx = px - lastX_;
        const int dy = py - lastY_;
        if (static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy))) < 5)
            return last_;
    }
    if (px < view.left || py < view.top || px >= view.left + view.width || py >= view.top + view.height ||
        view.scale <= 0.0f)
        return std::nullopt;

    const float s = view.scale;
    // From pixels to the records' units: at scale 1, with left 0, width 400 and centreX 300, px
    // 250 gives (50 + 300) * 0.01 = 3.5.
    const float gx = ((px - (view.left + view.width * 0.5f)) / s + view.centreX) * 0.01f;
    const float gy = ((py - (view.top + view.height * 0.5f)) / s + view.centreY) * 0.01f;
    const int n = std::clamp(static_cast<int>(s * 5.0f), 4, 15);
    // On screen this radius is 2.5 * n pixels, so 10 to 37.5: scale 1 gives n = 5 and 12.5 pixels.
    const float radius = (0.025f / s) * static_cast<float>(n);

    std::optional<int32_t> hit;
    // Starting at the radius rejects galaxies outside it; of two equally near ones the earlier
    // node wins.
    float best = radius;
    for (const auto& node : nodes)
    {
        const float d = std::hypot(node.x - gx, node.y - gy);
        if (d < best)
        {
            best = d;
            hit = node.galaxyId;
        }
    }
    valid_ = true;
    lastX_ = px;
    lastY_ = py;
    last_ = hit;
    return hit;
}

} // namespace qvgui

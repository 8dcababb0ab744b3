/*
 * Searches the galaxy links breadth first and turns the result into a path or a jump count.
 * FindGalaxyRouteIn searches a map whose lock the caller holds, and FindGalaxyRoute takes the
 * shared lock around it. GalaxyRouteLength keeps its last answer, so a repeated question skips the
 * search until its key changes or ForgetGalaxyRouteLength drops it.
 */
#include "game/universe/galaxy_route.h"

#include "services/game_values.h"

#include <deque>
#include <optional>
#include <unordered_set>

std::set<int32_t> AvoidedGalaxies;
std::set<int32_t> AvoidedTeams;

namespace
{

struct QueueEntry
{
    int32_t galaxy;
    // 0 marks the start entry (no galaxy has id 0).
    int32_t parent;
};

// The route back from the entry at index (whose galaxy links to `to`), walking the discovery queue.
std::vector<int32_t> RouteFrom(const std::vector<QueueEntry>& queue, size_t index, int32_t to)
{
    std::deque<int32_t> route{to};
    int32_t want = queue[index].galaxy;
    // A parent is queued before its children, so one backward pass meets the whole chain. With the
    // queue {1,0} {2,1} {3,1} {5,2}, index 3 and to 9, it picks 5, 2 and 1 and gives [1, 2, 5, 9].
    for (size_t i = index + 1; i-- > 0 && want != 0;)
        if (queue[i].galaxy == want)
        {
            route.push_front(want);
            want = queue[i].parent;
        }
    return {route.begin(), route.end()};
}

struct RouteLengthMemo
{
    int32_t target = 0;
    int32_t fromGalaxy = 0;
    bool useAvoidSets = false;
    int32_t jumps = 0;
};
std::optional<RouteLengthMemo> routeLengthMemo;

} // namespace

std::vector<int32_t> FindGalaxyRouteIn(const GalaxyMap& held, int32_t from, int32_t to, bool useAvoidSets)
{
    std::unordered_set<int32_t> visited{from};
    std::vector<QueueEntry> queue{{from, 0}};
    // The queue is the record of parents: entries are appended and never removed.
    for (size_t index = 0; index < queue.size(); ++index)
    {
        const int32_t current = queue[index].galaxy;
        auto record = held.find(current);
        if (record != held.end())
        {
            // Skips the links of this galaxy, not its discovery: a destination owned by an avoided
            // team was already returned when a neighbour linked to it.
            if (useAvoidSets && AvoidedTeams.count(record->second.owningTeamId) != 0)
                continue;
            for (int32_t next : record->second.links)
            {
                // Marking at discovery keeps a galaxy from being queued twice and leaves it its
                // first, shortest parent.
                if (!visited.insert(next).second)
                    continue;
                if (next == to)
                    return RouteFrom(queue, index, to);
                if (useAvoidSets && AvoidedGalaxies.count(next) != 0)
                    continue;
                queue.push_back({next, current});
            }
        }
        // Only the start gets here as the destination, since other matches return at discovery.
        if (current == to)
            return {from};
    }
    return {};
}

std::vector<int32_t> FindGalaxyRoute(int32_t from, int32_t to, bool useAvoidSets)
{
    ReadLockedGalaxies held;
    return FindGalaxyRouteIn(held.get(), from, to, useAvoidSets);
}

bool IsGalaxyAvoided(int32_t galaxyId, int32_t teamId)
{
    return AvoidedGalaxies.count(galaxyId) != 0 || AvoidedTeams.count(teamId) != 0;
}

int32_t GalaxyRouteLength(int32_t galaxyId, bool useAvoidSets)
{
    if (routeLengthMemo && routeLengthMemo->target == galaxyId &&
        routeLengthMemo->fromGalaxy == CurrentGalaxyId && routeLengthMemo->useAvoidSets == useAvoidSets)
        return routeLengthMemo->jumps;
    // The path counts both ends: three galaxies are 2 jumps, [from] is 0 and an empty route
    // becomes -1.
    const int32_t jumps =
        static_cast<int32_t>(FindGalaxyRoute(CurrentGalaxyId, galaxyId, useAvoidSets).size()) - 1;
    routeLengthMemo = RouteLengthMemo{galaxyId, CurrentGalaxyId, useAvoidSets, jumps};
    return jumps;
}

void ForgetGalaxyRouteLength()
{
    routeLengthMemo.reset();
}

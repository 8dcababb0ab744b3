// Routes through the galaxies: a breadth-first search over the galaxy links with the fewest jumps, keeping
// out of the galaxies and teams the player avoids when asked.
#pragma once

#include "game/universe/universe_info.h"

#include <cstdint>
#include <set>
#include <vector>

// The avoid sets. Read under universeLock (the galaxy maps search on worker threads); change them only
// while holding it exclusively (WriteLockedGalaxies). The autopilot's AutopilotAvoidGalaxy toggles them.
extern std::set<int32_t> AvoidedGalaxies;
extern std::set<int32_t> AvoidedTeams;

// [from, ..., to] with the fewest jumps, links taken in ascending id order; empty when there is none.
// The destination may be avoided, no galaxy in between may; a start galaxy of an avoided team gives no
// route. Takes universeLock shared itself: any thread.
std::vector<int32_t> FindGalaxyRoute(int32_t from, int32_t to, bool useAvoidSets);
// The same search for a caller that holds the lock (held is the guarded map).
std::vector<int32_t> FindGalaxyRouteIn(const GalaxyMap& held, int32_t from, int32_t to, bool useAvoidSets);

// The galaxy is avoided itself or its owning team is. Under the lock.
bool IsGalaxyAvoided(int32_t galaxyId, int32_t teamId);

// The number of jumps from the current galaxy to galaxyId (0 there, -1 unreachable), remembered for one
// target: the galaxy maps ask for the same length on every draw. The remembered answer is keyed by the
// target, the current galaxy and whether avoid sets were used (the maps ask with them, the transwarp
// window without). Main thread.
int32_t GalaxyRouteLength(int32_t galaxyId, bool useAvoidSets);
// Forgets the remembered length (the avoid sets changed).
void ForgetGalaxyRouteLength();

// The visage cache: the process-wide map from visage id to visage that lets any number of objects share
// the visages the server sends on their own and those the client makes for itself. The cache holds one
// share of each visage in it; clearing it gives those shares back, so objects keep showing theirs.
// Main thread only.
#pragma once

#include <cstdint>

class Visage;

// The visages the client makes itself (the login scene's, and those that arrive without an id) take ids of
// their own, from this one down, so that none can hide a server's visage of the same id: the server's ids
// are positive, 0 means "not cached" and -1 "none".
inline constexpr int32_t kFirstLocalVisageId = -2;

Visage* FindCachedVisage(int32_t visageId);
bool IsVisageCached(int32_t visageId);
// Gives back the cache's share of every visage, in id order, and empties the map. The local ids go on
// from where they were.
void ClearVisageCache();
// How many visages the cache holds.
int32_t CachedVisageCount();

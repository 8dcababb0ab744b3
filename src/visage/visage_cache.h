// The visage cache: the process-wide map from visage id to visage that lets any number of objects share
// the visages the server sends on their own and those the client makes for itself. The cache holds one
// share of each visage in it; clearing it gives those shares back, so objects keep showing theirs.
// Main thread only.
#pragma once

#include <cstdint>

class Visage;

Visage* FindCachedVisage(int32_t visageId);
bool IsVisageCached(int32_t visageId);
// Gives back the cache's share of every visage, in id order, and empties the map. The local ids go on
// from where they were.
void ClearVisageCache();
// How many visages the cache holds.
int32_t CachedVisageCount();

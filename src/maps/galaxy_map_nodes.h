// The nodes of a map layer: which galaxies of the universe the 2D map shows on a layer, their links with
// kind and layer bits, and each galaxy's colour. Built by the node task on a worker under universeLock.
#pragma once

#include "game/universe/universe_info.h"
#include "maps/galaxy_map_model.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace qvgui
{

// The layer whose galaxies down links always lead to.
constexpr int32_t kBottomMapLayer = 10;

// The galaxy's colour: by danger, or by region when the server colours the star map by region; grey when
// the galaxy or its owning team is avoided.
uint32_t GalaxyNodeColour(const GalaxyRecord& galaxy, bool regionColours, bool avoided);

// Every known galaxy of layerId, and every cross-layer galaxy linked to one, in ascending id order. No
// layer: no nodes. held is the galaxy map under its lock; the avoid sets are read under the same lock.
std::vector<GalaxyMapNode> BuildGalaxyNodes(const GalaxyMap& held, std::optional<int32_t> layerId,
                                            bool regionColours, const std::set<int32_t>& avoidedGalaxies,
                                            const std::set<int32_t>& avoidedTeams);

} // namespace qvgui

// What the maps tell about a galaxy: the body texts of the 2D and the 3D map's tooltips, and the entries of
// the 2D map's context menu that a right click opens, as the three strings the layout's context menu reads.
#pragma once

#include "game/universe/universe_info.h"
#include "maps/galaxy_map_model.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qvgui
{

// What the tooltip needs beyond the galaxy's record.
struct GalaxyTooltipFacts
{
    // Jumps to the galaxy when it is the map's selection and no search runs (below 1: none shown).
    int32_t jumps = 0;
    // Shown when no jump count is: the selection has no route.
    bool noValidPath = false;
    // The node's layer bits: the galaxy links to another map layer.
    bool connectsLayers = false;
    // The server shows galaxy quality.
    bool qualityShown = false;
};

// The jump count for the selected galaxy: half the path's pairs for a path of more than five, else the
// route length (-1 unreachable).
int32_t TooltipJumpCount(const GalaxyPath& path, int32_t routeLength);

// The tooltip's body: a line per fact, each ending in a line feed.
std::string GalaxyTooltipBody(const GalaxyRecord& galaxy, const GalaxyTooltipFacts& facts);

// The 3D tooltip's body. jumps counts only for the selection while no search runs (0: not shown).
struct Galaxy3DTooltipFacts
{
    int32_t jumps = 0;
    bool noValidPath = false;
};
std::string Galaxy3DTooltipBody(const GalaxyRecord& galaxy, const Galaxy3DTooltipFacts& facts);

// The context menu's entries (texts joined by "|"), their numbers (each followed by "|") and where it opens.
struct GalaxyContextMenu
{
    std::wstring texts;
    std::wstring data;
    std::wstring position;
};

// The menu entries' numbers, which the menu's selection hands back.
enum class GalaxyMenuEntry : int
{
    Autopilot = 0,
    AvoidGalaxy = 1,
    AvoidTeam = 2,
    ShareToChat = 3,
};

// The avoid-team entry only for an owned galaxy, the share entry only when the click hit a galaxy.
GalaxyContextMenu BuildGalaxyContextMenu(bool hitGalaxy, int32_t ownerId, int x, int y,
                                         const std::function<std::wstring(const char*)>& text);

// The entry a selection's data text names, or none for anything but "0" to "3".
std::optional<GalaxyMenuEntry> ParseGalaxyMenuEntry(const std::wstring& data);

} // namespace qvgui

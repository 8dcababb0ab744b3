/*
 * Turns a galaxy record and a few facts about the selection into tooltip text, and builds and
 * reads back the context menu's strings. Both tooltip bodies start with the same opening lines and
 * share the danger and station counts, then differ in wording and in which facts they show. The
 * menu travels as text: BuildGalaxyContextMenu writes the entry numbers, and ParseGalaxyMenuEntry
 * checks and converts the one that comes back. Nothing is stored between calls.
 */
#include "maps/galaxy_map_tooltip.h"

#include "core/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace qvgui
{

namespace
{

constexpr std::array<const char*, 8> kQualityNames = {"Junk",     "Common",   "Uncommon", "Rare",
                                                      "Exotic",   "Artifact", "Exalted",  "Legendary"};
// One past the last index of kQualityNames; a galaxy with this tier gets no quality line at all.
constexpr uint8_t kNoQuality = 8;

// The warp navigation level of a danger percentage.
int WarpNavigationLevel(double percent)
{
    // The upper bounds are exclusive: 29.9 is level 0, 30 is level 1, 129 is level 3 and 399 is
    // level 4. NaN would fail each test and come out as 4, so callers ask DangerPercent first.
    if (percent < 30.0)
        return 0;
    if (percent < 80.0)
        return 1;
    if (percent < 129.0)
        return 2;
    if (percent < 399.0)
        return 3;
    return 4;
}

void AddCount(std::string& body, const char* one, const char* many, int64_t count)
{
    // Only exactly 1 takes the singular label, so zero reads "Wormholes: 0".
    body += count == 1 ? one : many;
    body += std::to_string(count) + "\n";
}

// The lines both maps' tooltips open with: ownership and protection, the jumps or that no path leads there,
// and the wormholes.
void AddOpeningLines(std::string& body, const GalaxyRecord& galaxy, int32_t jumps, bool noValidPath)
{
    const bool owned = galaxy.owningTeamId != 0;
    if (owned && galaxy.protectedFlag)
        body += "Owned, Protected\n";
    else if (owned)
        body += "Owned\n";
    else if (galaxy.protectedFlag)
        body += "Protected\n";
    // A jump count wins over the missing path. With neither, as for a galaxy that is not selected,
    // no line is added.
    if (jumps >= 1)
        body += "Jump Distance: " + std::to_string(jumps) + "\n";
    else if (noValidPath)
        body += "No Valid Path\n";
    AddCount(body, "Wormhole: ", "Wormholes: ", static_cast<int64_t>(galaxy.links.size()));
}

// The danger as an integer percentage; none for a danger from the server that is no finite number.
std::optional<int32_t> DangerPercent(const GalaxyRecord& galaxy)
{
    const double percent = galaxy.danger * 100.0;
    if (!std::isfinite(percent))
        return std::nullopt;
    // Clamped before the cast, because converting a double outside the int32_t range is undefined.
    // The cast cuts the fraction off: a danger of 0.459 shows as 45.
    return static_cast<int32_t>(std::clamp(percent, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

int64_t StationCount(const GalaxyRecord& galaxy)
{
    // The per-kind counts and the list of bases can disagree, so the larger wins: 2 AI and 1
    // player station with 5 bases listed give 5.
    return std::max<int64_t>(galaxy.aiStations + galaxy.playerStations, static_cast<int64_t>(galaxy.bases.size()));
}

} // namespace

int32_t TooltipJumpCount(const GalaxyPath& path, int32_t routeLength)
{
    // 12 entries give 6 jumps. With 5 or fewer, routeLength is returned unchanged, so a caller may
    // pass 0 for it when the pairs decide.
    if (path.pairs.size() > 5)
        return static_cast<int32_t>(path.pairs.size() / 2);
    return routeLength;
}

std::string GalaxyTooltipBody(const GalaxyRecord& galaxy, const GalaxyTooltipFacts& facts)
{
    std::string body;
    if (galaxy.pointOfInterest)
        body += "Point of Interest\n";
    AddOpeningLines(body, galaxy, facts.jumps, facts.noValidPath);
    // A danger that is no finite number shows neither line.
    if (const std::optional<int32_t> danger = DangerPercent(galaxy))
    {
        body += "Danger Factor: " + std::to_string(*danger) + "\n";
        body += "Warp Navigation: " + std::to_string(WarpNavigationLevel(galaxy.danger * 100.0)) + "\n";
    }
    if (facts.connectsLayers)
        body += "Connects to another layer\n";
    AddCount(body, "Station: ", "Stations: ", StationCount(galaxy));
    if (galaxy.aiStations > 0)
        AddCount(body, "  AI Station: ", "  AI Stations: ", galaxy.aiStations);
    if (galaxy.playerStations > 0)
        body += "  Player Stations: " + std::to_string(galaxy.playerStations) + "\n";
    if (galaxy.ownStations > 0)
        AddCount(body, "  My station: ", "  My Stations: ", galaxy.ownStations);
    if (galaxy.teamStations > 0)
        AddCount(body, "  Team Station: ", "  Team Stations: ", galaxy.teamStations);
    if (galaxy.hasPopulation)
        body += "Population: " + FormatShortNumber(galaxy.population) + "\n";
    if (facts.qualityShown && galaxy.qualityTier != kNoQuality)
    {
        body += "Quality: ";
        // A tier above 8 has no name in the table; the check keeps the lookup in bounds and the
        // line then holds the label alone.
        if (galaxy.qualityTier < kQualityNames.size())
            body += kQualityNames[galaxy.qualityTier];
        body += "\n";
    }
    return body;
}

std::string Galaxy3DTooltipBody(const GalaxyRecord& galaxy, const Galaxy3DTooltipFacts& facts)
{
    std::string body;
    AddOpeningLines(body, galaxy, facts.jumps, facts.noValidPath);
    if (const std::optional<int32_t> danger = DangerPercent(galaxy))
        body += "Danger Factor:" + std::to_string(*danger) + "\n";
    AddCount(body, "Station: ", "Stations: ", StationCount(galaxy));
    if (galaxy.aiStations > 0)
        AddCount(body, "  ai base: ", "  ai bases: ", galaxy.aiStations);
    if (galaxy.playerStations > 0)
        AddCount(body, "  user base: ", "  user bases: ", galaxy.playerStations);
    if (galaxy.ownStations > 0)
        AddCount(body, "    my base: ", "    my bases: ", galaxy.ownStations);
    if (galaxy.teamStations > 0)
        AddCount(body, "    team base: ", "    team bases: ", galaxy.teamStations);
    return body;
}

GalaxyContextMenu BuildGalaxyContextMenu(bool hitGalaxy, int32_t ownerId, int x, int y,
                                         const std::function<std::wstring(const char*)>& text)
{
    GalaxyContextMenu menu;
    const auto add = [&](const char* id, GalaxyMenuEntry entry)
    {
        // The texts are separated by bars while each number is followed by one. A hit on an
        // unowned galaxy gives three texts and the data "0|1|3|", so an entry keeps its number
        // even when the one before it is left out.
        if (!menu.texts.empty())
            menu.texts += L"|";
        menu.texts += text(id);
        menu.data += std::to_wstring(static_cast<int>(entry)) + L"|";
    };
    add("id_map_autopilot", GalaxyMenuEntry::Autopilot);
    add("id_toggle_avoid_galaxy", GalaxyMenuEntry::AvoidGalaxy);
    if (ownerId > 0)
        add("id_map_toggle_avoid_team", GalaxyMenuEntry::AvoidTeam);
    if (hitGalaxy)
        add("id_map_share_galaxy_to_chat", GalaxyMenuEntry::ShareToChat);
    menu.position = std::to_wstring(x) + L"|" + std::to_wstring(y);
    return menu;
}

std::optional<GalaxyMenuEntry> ParseGalaxyMenuEntry(const std::wstring& data)
{
    // Decimal digits only; leading zeros are read as the number they spell.
    if (data.empty() || data.size() > 9 || !std::all_of(data.begin(), data.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return std::nullopt;
    // At most nine digits got here, so the value is 999999999 or less, which fits an int, and stoi
    // cannot throw.
    const int value = std::stoi(data);
    // Digits alone cannot spell a negative number, so only the upper bound needs a test: "0003" is
    // the share entry, "4" is none.
    if (value > static_cast<int>(GalaxyMenuEntry::ShareToChat))
        return std::nullopt;
    return static_cast<GalaxyMenuEntry>(value);
}

} // namespace qvgui

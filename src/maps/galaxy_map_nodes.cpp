/*
 * Turns the universe's galaxy records into the nodes a map draws for one layer. BuildGalaxyNodes
 * walks the held records, lets OnMap choose those that belong to the layer, copies their fields,
 * classifies each link by its target's name and layer, and asks GalaxyNodeColour for the colour.
 * It reads the records throughout, so the caller has to keep them unchanged during the call; the
 * nodes themselves hold copies. Route marks are not set here but by MarkGalaxyRoutes.
 */
#include "maps/galaxy_map_nodes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace qvgui
{

namespace
{

uint32_t Argb(float r, float g, float b)
{
    // Clamping first keeps a channel within 0 to 255, so it cannot spill into its neighbour when
    // shifted.
    auto channel = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kAvoidedGrey = 0xFF808080;

// The danger band of danger x 100: 0 to 4, or -1 for a negative value.
int DangerBand(double danger)
{
    const double v = danger * 100.0;
    // Written as a negated comparison so that NaN gives -1 too, instead of falling through to band
    // 4. A danger of 0.5 becomes 50 and lands in band 1.
    if (!(v >= 0.0))
        return -1;
    if (v < 30.0)
        return 0;
    if (v < 80.0)
        return 1;
    if (v < 129.0)
        return 2;
    if (v < 399.0)
        return 3;
    return 4;
}

uint32_t RegionColour(int region)
{
    switch (region)
    {
    case 0: return 0xFF555555;
    case 2: return 0xFF40BF00;
    case 3: return 0xFF0080FF;
    case 4: return 0xFFFF8000;
    case 5: return 0xFF8000BF;
    case 6: return 0xFFFF6767;
    case 7: return 0xFF00FFFF;
    default: return 0xFFFFFFFF;
    }
}

uint32_t ScaledRgb(uint32_t argb, float factor)
{
    const auto c = [&](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f * factor; };
    // Region 2 at factor 0.9 as an example: 0x40BF00 has channels 64, 191 and 0, which become 58,
    // 172 and 0, so 0xFF3AAC00. The alpha of the input is ignored.
    return Argb(c(16), c(8), c(0));
}

bool StartsWith(const std::string& name, std::string_view prefix)
{
    // compare stops at the end of a shorter name, which then simply differs from the prefix.
    return name.compare(0, prefix.size(), prefix) == 0;
}

uint32_t LinkKind(const std::string& targetName)
{
    if (StartsWith(targetName, "Juxtaposition"))
        return kLinkJuxtaposition;
    if (StartsWith(targetName, "Concourse"))
        return kLinkConcourse;
    if (StartsWith(targetName, "Subspace"))
        return kLinkSubspace;
    return 0;
}

bool OnMap(const GalaxyMap& held, const GalaxyRecord& galaxy, int32_t layerId)
{
    if (!galaxy.onMap)
        return false;
    if (galaxy.regionId == layerId)
        return true;
    if (!galaxy.crossLayer)
        return false;
    // A cross-layer galaxy of another region shows only if one of its links leads to a held galaxy
    // of this layer; linked ids that are not held are passed over.
    for (const int32_t linked : galaxy.links)
    {
        const auto target = held.find(linked);
        if (target != held.end() && target->second.regionId == layerId)
            return true;
    }
    return false;
}

} // namespace

uint32_t GalaxyNodeColour(const GalaxyRecord& galaxy, bool regionColours, bool avoided)
{
    // Avoidance is tested first and so overrides both colour schemes. After it, danger decides
    // when region colours are off, and also for region 8, which has its own table; other regions
    // ignore danger.
    if (avoided)
        return kAvoidedGrey;
    const int band = DangerBand(galaxy.danger);
    if (!regionColours)
    {
        static const float kBands[5][3] = {{56, 244, 255}, {13, 110, 190}, {0, 42, 164}, {64, 43, 165}, {104, 20, 156}};
        // Band -1 has to be caught before the table is indexed.
        return band < 0 ? kBlue : Argb(kBands[band][0] / 255.0f, kBands[band][1] / 255.0f, kBands[band][2] / 255.0f);
    }
    if (galaxy.regionId == 8)
    {
        static const uint32_t kBands[5] = {0xFF85F8FF, 0xFF0D6EBE, 0xFF0029A4, 0xFF9602FF, 0xFF3B0B58};
        return band < 0 ? kBlue : kBands[band];
    }
    return ScaledRgb(RegionColour(galaxy.regionId), 0.9f);
}

std::vector<GalaxyMapNode> BuildGalaxyNodes(const GalaxyMap& held, std::optional<int32_t> layerId,
                                            bool regionColours, const std::set<int32_t>& avoidedGalaxies,
                                            const std::set<int32_t>& avoidedTeams)
{
    std::vector<GalaxyMapNode> nodes;
    if (!layerId)
        return nodes;
    const int32_t d = *layerId;
    // Nodes come out in the order held is walked; MarkGalaxyRoutes relies on that being ascending
    // by id.
    for (const auto& [id, galaxy] : held)
    {
        if (!OnMap(held, galaxy, d))
            continue;
        GalaxyMapNode node;
        node.galaxyId = id;
        node.name = galaxy.name;
        node.x = static_cast<float>(galaxy.x);
        node.y = static_cast<float>(galaxy.y);
        node.pointOfInterest = galaxy.pointOfInterest != 0;
        node.pvp = galaxy.pvp != 0;
        node.missionComplete = galaxy.missionComplete != 0;
        node.hiddenLinks = galaxy.hiddenLinkCount;
        node.aiStations = galaxy.aiStations;
        node.playerStations = galaxy.playerStations;
        node.teamStations = galaxy.teamStations;
        node.ownStations = galaxy.ownStations;
        // Unowned galaxies keep the node's defaults, so ownerId 0 also tells that the flag fields
        // are unset.
        if (galaxy.owningTeamId > 0)
        {
            node.ownerId = galaxy.owningTeamId;
            node.flagOverlayNumber = galaxy.flagOverlayNumber;
            node.flagOverlayName = galaxy.flagOverlayName;
            std::copy(std::begin(galaxy.flagValues), std::end(galaxy.flagValues), node.flagValues);
        }
        for (const int32_t linked : galaxy.links)
        {
            if (linked == id)
                continue;
            const auto found = held.find(linked);
            if (found == held.end())
            {
                // The link is kept with this flag alone: without a record there is no name or
                // layer to classify, and the node gains no layer bit from it.
                node.links.push_back({linked, kLinkTargetMissing});
                continue;
            }
            const GalaxyRecord& target = found->second;
            uint32_t kind = LinkKind(target.name);
            const int32_t t = target.regionId;
            const auto up = [&] { kind |= kLinkToHigherLayer; node.flags |= kLinkToHigherLayer; };
            const auto down = [&] { kind = kLinkToLowerLayer; node.flags |= kLinkToLowerLayer; };
            // The order of the tests matters. Links within the layer, and those to cross-layer
            // galaxies above kBottomMapLayer, get no layer bit. Other targets above that value
            // count as higher and the value itself as lower, whatever d is; only targets below it
            // are compared with d.
            if (t == d || (target.crossLayer && t > kBottomMapLayer))
            {
            }
            else if (t > kBottomMapLayer)
                up();
            else if (t == kBottomMapLayer)
                down();
            else if (t > d)
                up();
            else
                down();
            node.links.push_back({linked, kind});
        }
        // The team is looked up by the record's own id, so an unowned galaxy is greyed through its
        // team only if the set contains that id.
        const bool avoided = avoidedGalaxies.count(id) != 0 || avoidedTeams.count(galaxy.owningTeamId) != 0;
        node.colour = GalaxyNodeColour(galaxy, regionColours, avoided);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

} // namespace qvgui

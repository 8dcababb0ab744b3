// What the galaxy maps compute apart from drawing: the nodes and links they show with their route marks,
// the path they keep from the current galaxy to a target, the zoom and its slider, the order of map layers
// and the galaxy under the pointer. Plain data, no toolkit: the map widgets hold one of each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvgui
{

// Node and link flags. Layer bits (node: has such a link; link: its target is there) and route marks.
enum GalaxyMapFlags : uint32_t
{
    kLinkToHigherLayer = 0x1,
    kLinkToLowerLayer = 0x2,
    kOnPath = 0x4,
    kOnAutopilotRoute = 0x8,
    kOnOrderRoute = 0x10,
    // Link kinds by the target's name, and a linked id the universe does not hold.
    kLinkJuxtaposition = 0x20,
    kLinkConcourse = 0x40,
    kLinkSubspace = 0x80,
    kLinkTargetMissing = 0x100,
    kRouteMarks = kOnPath | kOnAutopilotRoute | kOnOrderRoute,
    kLayerBits = kLinkToHigherLayer | kLinkToLowerLayer,
};

struct GalaxyLink
{
    int32_t targetId = 0;
    uint32_t flags = 0;
};

// One galaxy on a map. The node keeps what it draws as copies: records of the universe are never held
// outside its lock.
struct GalaxyMapNode
{
    uint32_t flags = 0;
    std::vector<GalaxyLink> links;
    int32_t galaxyId = 0;
    std::string name;
    // The record's position; the maps multiply it by 100 for map units.
    float x = 0.0f;
    float y = 0.0f;
    uint32_t colour = 0xFFFFFFFF;
    // What the 2D map draws around the galaxy.
    bool pointOfInterest = false;
    bool pvp = false;
    bool missionComplete = false;
    int32_t hiddenLinks = 0;
    uint8_t aiStations = 0, playerStations = 0, teamStations = 0, ownStations = 0;
    // The owning team (0: none) and its flag's fields, kept for owned galaxies only.
    int32_t ownerId = 0;
    int32_t flagOverlayNumber = 0;
    std::string flagOverlayName;
    int32_t flagValues[3] = {0, 0, 0};
};

// (from, to) galaxy pairs; a path holds both directions of every link.
using GalaxyPairs = std::vector<std::pair<int32_t, int32_t>>;

// The layer order of two layer position values: 1 and 10 count as -1 and -10. 1 when a > b, -1 when
// a < b, else 0.
int CompareLayerOrder(int32_t a, int32_t b);

constexpr float kMinMapZoom = 0.5f;
constexpr float kMaxMapZoom = 2.5f;
// Clamped to 0.5 to 2.5; NaN gives the nearest bound, 2.5 (a stored value that is no number is bad input).
float ClampMapZoom(float zoom);
// The zoom slider runs 0 (most zoomed in, 2.5) to 100 (0.5).
int ZoomSliderPosition(float zoom);
float ZoomFromSliderPosition(int position);

// The path a map keeps from its current galaxy to a target, and the search that fills it.
struct GalaxyPath
{
    GalaxyPairs pairs;
    int32_t target = 0;
    // The galaxy last asked for; a running search serves it when it ends.
    int32_t wantedTarget = 0;
    bool searchRunning = false;
    bool noValidPath = false;
};

enum class PathRequest
{
    // Not in game, no target, a search running, or the same target without force: nothing changed.
    Refused,
    // The path was cut or cleared without a search: route marks are dirty.
    Updated,
    // The path was cleared and searchRunning set: the caller starts the route task for path.target.
    SearchNeeded,
};

// Keeps the path leading from current to target: trims the links the player already jumped (forced, same
// target), cuts the path after a target already on it, else asks for a new search.
PathRequest RequestGalaxyPath(GalaxyPath& path, int32_t current, int32_t target, bool force, bool inGame);

// Takes a search result ([from, ..., to], empty for none). True when the wanted target changed while the
// search ran: the caller asks again, not forced, for path.wantedTarget.
bool ApplyGalaxyPathResult(GalaxyPath& path, const std::vector<int32_t>& galaxies);

// Both directions of every jump of a route that starts at current (the autopilot's galaxy list).
GalaxyPairs RouteToPairs(int32_t current, const std::vector<int32_t>& route);

// Clears and sets the route marks of nodes in ascending galaxy id order: a link on a list's pair gets its
// mark, and its node too when both carry a layer bit. Pairs naming no node or no link are skipped.
void MarkGalaxyRoutes(std::vector<GalaxyMapNode>& nodes, GalaxyPairs path, GalaxyPairs orderRoute,
                      GalaxyPairs autopilotRoute);

// The 2D view: where the map's rectangle is on screen, its centre in map units and its scale.
struct MapView
{
    int left = 0, top = 0, width = 0, height = 0;
    float centreX = 0.0f, centreY = 0.0f;
    float scale = 1.0f;
};

// The galaxy under a screen point, cached for pointer moves under 5 pixels.
class GalaxyHitTester
{
public:
    std::optional<int32_t> Test(const std::vector<GalaxyMapNode>& nodes, const MapView& view, int px, int py);
    // A new node list or view: the next test computes again.
    void Forget() { valid_ = false; }

private:
    bool valid_ = false;
    int lastX_ = 0, lastY_ = 0;
    std::optional<int32_t> last_;
};

} // namespace qvgui

// How the 2D galaxy map paints its picture: galaxies as icons joined by textured lines, station markers and
// ring dots around each icon, the owner's team flag and the galaxy's name, queued into quad batches per
// texture and flushed in a fixed order. The same painter, in tooltip mode, paints one galaxy and its links
// into the 128 by 128 tooltip picture. The sizes, colours and counts are plain functions beside it.
#pragma once

#include "maps/galaxy_map_model.h"
#include "rendering/quad_batch.h"

#include <irrlicht.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qvgui
{

class TeamFlagImages;

// n: the icon size from the scale, int(scale × 5) kept to 4 to 15.
int GalaxyIconSize(float scale);
// The icon's half-size: n, 4 more for a point of interest.
int GalaxyIconHalfSize(float scale, bool pointOfInterest);

// The colour of the links between two galaxies of one owner on the layer that colours owners apart: the
// same for the same owner on every call.
uint32_t OwnerLinkColour(int32_t ownerId);

// How one link is drawn: not at all, or a line of width in the primary colour, a wider one in the
// secondary (team) colour, or both, the secondary under the primary.
struct GalaxyLinkLook
{
    bool drawn = false;
    uint32_t primary = 0;
    uint32_t secondary = 0;
    int width = 0;
    // The lines to draw, widest first: (colour, width); none, one or two.
    struct LineList
    {
        std::array<std::pair<uint32_t, int>, 2> items{};
        size_t count = 0;
        const std::pair<uint32_t, int>* begin() const { return items.data(); }
        const std::pair<uint32_t, int>* end() const { return items.data() + count; }
    };
    LineList Lines() const;
};
struct GalaxyLinkFacts
{
    uint32_t flags = 0;
    float scale = 1.0f;
    int32_t ownerId = 0;
    int32_t targetOwnerId = 0;
    int32_t playerTeam = 0;
    int32_t layerId = 0;
};
GalaxyLinkLook LinkLook(const GalaxyLinkFacts& facts);
// The route colour of a link's marks (path, autopilot, order route), or none without marks.
std::optional<uint32_t> RouteMarkColour(uint32_t flags);

// The station markers per kind (AI, player, team, own) after thinning out large counts: at most 15 in all.
std::array<int, 4> StationMarkerCounts(int ai, int player, int team, int own);

// The layer transition: the picture shrinks or grows while a new layer's nodes are made, then settles back
// on zoom². Returns the scale for this frame; the state ends at none.
enum class LayerTransition
{
    None,
    Shrinking,
    Growing,
    Settling
};
float StepLayerTransition(LayerTransition& state, float scale, float zoom);

// The skin's font slot of a galaxy label at that scale; emphasised for the selected and the current galaxy.
int GalaxyLabelFont(float scale, bool emphasised);
// The font slot a team flag measures its place with.
int TeamFlagFont(float scale);

// What one paint draws on: the render area and view, and the galaxies named apart.
struct GalaxyPaintView
{
    int width = 0;
    int height = 0;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float scale = 1.0f;
    int32_t selected = 0;
    int32_t current = 0;
    int32_t layerId = 0;
    int32_t playerTeam = 0;
    // The tooltip picture: one galaxy at the area's centre, every link of it, labels not culled.
    bool tooltip = false;
    // Galaxies with a known transwarp beacon.
    std::vector<int32_t> beacons;
    // The labels' fonts; none draws no labels.
    irr::gui::IGUISkin* skin = nullptr;
};

// A link's texture as the quad batch takes it: laid along +x from position (its thickness centred on the
// line's start), scaled to the line's length and width, turned by angle degrees about centre (the start).
struct TexturedLine
{
    irr::core::vector2df position;
    irr::core::vector2df centre;
    float angle = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
};
TexturedLine PlaceTexturedLine(int width, int x1, int y1, int x2, int y2, int textureWidth, int textureHeight);

// Finds a galaxy's node in a list sorted by galaxy id: through a table of the list's ids once built for it
// (ids 0 to 2^20 - 1; a list with others is searched), else by a search.
class GalaxyNodeIndex
{
public:
    void Build(const std::vector<GalaxyMapNode>& nodes);
    void Clear() { positions_.clear(); }
    // The node, or null when the list has none of that id. The list is the one built for, if any.
    const GalaxyMapNode* Find(const std::vector<GalaxyMapNode>& nodes, int32_t galaxyId) const;

private:
    // Galaxy id to position in the list (-1: none); empty while no table is built.
    std::vector<int32_t> positions_;
};

class GalaxyMapPainter
{
public:
    explicit GalaxyMapPainter(irr::video::IVideoDriver* driver);
    ~GalaxyMapPainter();
    GalaxyMapPainter(const GalaxyMapPainter&) = delete;
    GalaxyMapPainter& operator=(const GalaxyMapPainter&) = delete;

    // Every node of the list (sorted by galaxy id) into the current render target.
    void PaintMap(const std::vector<GalaxyMapNode>& nodes, const GalaxyPaintView& view, TeamFlagImages& flags);
    // One node and its links for the tooltip picture (the view in tooltip mode).
    void PaintTooltip(const GalaxyMapNode& node, const std::vector<GalaxyMapNode>& nodes,
                      const GalaxyPaintView& view, TeamFlagImages& flags);

    // The point a galaxy is drawn at in the render area.
    static irr::core::position2di ScreenPoint(const GalaxyMapNode& node, const GalaxyPaintView& view);

private:
    struct Textures;

    void drawLinks(const GalaxyMapNode& node, const std::vector<GalaxyMapNode>& nodes, const GalaxyPaintView& view);

    void drawTexturedLine(int width, uint32_t colour, int x1, int y1, int x2, int y2);
    void drawStationMarkers(const GalaxyMapNode& node, const GalaxyPaintView& view);
    void drawRingDots(const GalaxyMapNode& node, const GalaxyPaintView& view, irr::core::position2di c, int h);
    void drawGalaxyIcon(const GalaxyMapNode& node, const GalaxyPaintView& view);
    void drawTeamFlag(const GalaxyMapNode& node, const GalaxyPaintView& view, TeamFlagImages& flags);
    void drawGalaxyName(const GalaxyMapNode& node, const GalaxyPaintView& view);
    void flushMarkers();
    void flushFlags();
    void image(rendering::QuadBatch& batch, irr::video::ITexture* texture, const irr::core::recti& box,
               uint32_t colour);

    irr::video::IVideoDriver* driver_;
    std::unique_ptr<Textures> textures_;
    rendering::QuadBatch lines_, ringDots_, icons_, specialIcons_, beacons_, pvpOverlays_, ownedMarkers_,
        stationMarkers_, missionMarkers_, flagBackdrops_;
    std::map<irr::video::ITexture*, std::unique_ptr<rendering::QuadBatch>> flagBatches_;
    // The list PaintMap draws, while it draws it.
    GalaxyNodeIndex nodeIndex_;
};

} // namespace qvgui

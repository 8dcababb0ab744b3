/*
 * Draws the galaxy map and the tooltip's picture of a single galaxy through the Irrlicht driver.
 * Free functions turn plain facts (scale, link flags, owners, station counts) into sizes, colours
 * and line widths, and the painter's draw methods turn those into quads. Shapes are mostly
 * collected in per-kind batches that appear only when flushed, so the order of the flushes decides
 * what lies on top, while names are drawn straight away with the skin's fonts. PaintMap indexes
 * the nodes for link lookups and paints links, markers, flags and names in that order;
 * PaintTooltip does the same for one node without the index. Both need the node list sorted by
 * ascending galaxy id.
 */
#include "maps/galaxy_map_2d_drawing.h"

#include "core/wide_text_rules.h"
#include "effects/flag_image.h"
#include "maps/team_flag_images.h"

#include <glog/logging.h>
#include <IGUIFont.h>
#include <IGUISkin.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace qvgui
{

namespace
{

using irr::core::position2di;
using irr::core::recti;
using irr::core::vector2df;
using irr::video::ITexture;
using irr::video::SColor;

// Edge length of the square tooltip picture in pixels; its galaxy sits at the middle, (64, 64).
constexpr int kTooltipSize = 128;
constexpr float kRadiansToDegrees = 57.2957763671875f;
constexpr uint32_t kGreyLink = 0x9D9D9D9D;
constexpr uint32_t kOwnTeamLink = 0xAA88FF88;
constexpr uint32_t kOtherTeamLink = 0xAA3333FF;
constexpr uint32_t kOrange = 0xFFFF8000;
// The map layer whose owners get a link colour each.
constexpr int32_t kOwnerColoursLayer = 3;

// The order must match kTextureFiles, which is indexed by these values. Slots up to kSelection
// also index kTextureErrors, so a texture inserted before it needs a message there too.
enum TextureSlot
{
    kUpOverlay,
    kDownOverlay,
    kUpDownOverlay,
    kPvpOverlay,
    // Last of the slots whose failed load is logged, and also the dot picture that drawRingDots
    // tints.
    kSelection,
    kGalaxies,
    kProtected,
    kWarpBeacon,
    kOwned,
    kBase,
    kMissionAvailable,
    kMissionComplete,
    kMissionPointer,
    kLine,
    kGalaxy,
    kSpecialGalaxy,
    kGalaxySmall,
    kTextureCount
};

constexpr const char* kTextureFiles[kTextureCount] = {
    "UI/Images/GalaxyMap/up_overlay.png",    "UI/Images/GalaxyMap/down_overlay.png",
    "UI/Images/GalaxyMap/updown_overlay.png", "UI/Images/GalaxyMap/pvpgal_overlay.png",
    "UI/Images/GalaxyMap/selection.png",     "UI/Images/GalaxyMap/galaxies.png",
    "UI/Images/GalaxyMap/protected.png",     "UI/Images/GalaxyMap/warpbeacon.png",
    "UI/Images/GalaxyMap/owned.png",         "UI/Images/GalaxyMap/base.png",
    "UI/Images/Map/missionMapAvail.png",     "UI/Images/Map/missionMapComplete.png",
    "UI/Images/Map/missionMapPointer.png",   "UI/Images/GalaxyMap/starmapline.png",
    "UI/Images/GalaxyMap/Galaxy.png",        "UI/Images/GalaxyMap/Special_Galaxy.png",
    "UI/Images/GalaxyMap/Galaxy_small.png",
};
// Logged when missing; the other textures are optional.
constexpr const char* kTextureErrors[kSelection + 1] = {
    "Failed to load galaxy map up overlay texture",     "Failed to load galaxy map down overlay texture",
    "Failed to load galaxy map upDown overlay texture", "Failed to load galaxy map pvpGal overlay texture",
    "Failed to load galaxy map selection.png texture",
};

// The source rectangle covering the whole picture. A null texture gives 1 x 1, so the size is
// never zero for lack of a texture.
recti FullSource(ITexture* texture)
{
    if (texture == nullptr)
        return recti(0, 0, 1, 1);
    const irr::core::dimension2du size = texture->getOriginalSize();
    return recti(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height));
}

// The edges count as inside, even X == width. Callers pass two opposite corners of a box and draw
// when either of them passes.
bool Inside(position2di p, const GalaxyPaintView& view)
{
    return p.X >= 0 && p.Y >= 0 && p.X <= view.width && p.Y <= view.height;
}

// Separate reaches allow boxes of odd size: Around(c, 8, 7) is 15 pixels wide.
recti Around(position2di c, int low, int high)
{
    return recti(c.X - low, c.Y - low, c.X + high, c.Y + high);
}

// Null without a skin, and possibly with one, so callers must check the result or hand it to
// TextHeight, which accepts null.
irr::gui::IGUIFont* SkinFont(const GalaxyPaintView& view, int slot)
{
    return view.skin != nullptr ? view.skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(slot)) : nullptr;
}

// Measures a fixed sample instead of the real name, so that the vertical layout does not shift
// from one galaxy to the next.
int TextHeight(irr::gui::IGUIFont* font)
{
    return font != nullptr ? static_cast<int>(font->getDimension(L"ILA").Height) : 0;
}

// A team colour mixed 60 % toward black (bright pairs) or white (dark pairs).
SColor MixedFlagColour(SColor colour, bool towardBlack)
{
    // Toward black keeps two fifths of a channel (200 becomes 80); toward white adds three fifths
    // of what is missing (100 becomes 100 + 93 = 193).
    const auto mix = [towardBlack](irr::u32 c) { return towardBlack ? c * 2 / 5 : c + (255 - c) * 3 / 5; };
    return SColor(255, mix(colour.getRed()), mix(colour.getGreen()), mix(colour.getBlue()));
}

// The route marks that show on a dot of a lower- or higher-layer link: path or autopilot.
bool LayerLinkMarked(const GalaxyMapNode& node, uint32_t layerBit)
{
    // One and the same link must carry both the layer bit and a mark. The order route alone does
    // not count here.
    return std::any_of(node.links.begin(), node.links.end(), [layerBit](const GalaxyLink& link)
                       { return (link.flags & layerBit) && (link.flags & (kOnPath | kOnAutopilotRoute)); });
}

} // namespace

// The textures belong to the driver's cache and are not dropped by the painter; a slot is null
// when its load failed.
struct GalaxyMapPainter::Textures
{
    ITexture* slots[kTextureCount] = {};
};

// Five pixels per unit of scale, cut to a whole number and held within 4 to 15. Scale 1.3 gives 6;
// below 1.0 it stays 4 and from 3.0 on it stays 15.
int GalaxyIconSize(float scale)
{
    return std::clamp(static_cast<int>(scale * 5.0f), 4, 15);
}

// Distance from the icon's centre to its edge, which the markers, flag and label are also placed
// by. A point of interest gets 4 pixels more on each side.
int GalaxyIconHalfSize(float scale, bool pointOfInterest)
{
    return GalaxyIconSize(scale) + (pointOfInterest ? 4 : 0);
}

uint32_t OwnerLinkColour(int32_t ownerId)
{
    // The C runtime's generator (15-bit results) seeded with the owner: one colour per owner, every time.
    uint32_t state = static_cast<uint32_t>(ownerId);
    // Unsigned arithmetic is needed: the product is meant to wrap at 32 bits.
    state = state * 214013u + 2531011u;
    const uint32_t random = (state >> 16) & 0x7FFF;
    // The factor is 0xFFFFFF / 0x7FFF, which spreads the 15-bit number over all 24 colour bits.
    // Owner 1 gives 41, then 20992 or 0x5200, so the colour is 0xFF005200.
    return 0xFF000000u | (static_cast<uint32_t>(random * 512.0155949583423) & 0xFFFFFFu);
}

// The order of the tests is the precedence. The path together with either route is orange and must
// be tested first; otherwise a single mark's colour would win. Without any of the three marks
// there is no colour.
std::optional<uint32_t> RouteMarkColour(uint32_t flags)
{
    if ((flags & kOnPath) && (flags & (kOnAutopilotRoute | kOnOrderRoute)))
        return kOrange;
    if (flags & kOnOrderRoute)
        return 0xFFFFFF00u;
    if (flags & kOnPath)
        return 0xFFFF0000u;
    if (flags & kOnAutopilotRoute)
        return 0xFFFFFF00u;
    return std::nullopt;
}

GalaxyLinkLook LinkLook(const GalaxyLinkFacts& facts)
{
    // Starts as not drawn. A link with any flag outside kRouteMarks is returned like that and gets
    // no line; drawRingDots shows special links as dots instead.
    GalaxyLinkLook look;
    if ((facts.flags & ~kRouteMarks) != 0)
        return look;
    // Any mix of route marks is drawn, an autopilot link that is also on the order route too.
    look.drawn = true;
    look.primary = kGreyLink;
    look.secondary = 0;
    // Both ends belong to the same owner: the team colour goes into secondary and the grey primary
    // is cleared, so that Lines yields one team-coloured line. An owner id of 0 means unowned and
    // never matches.
    if (facts.ownerId != 0 && facts.ownerId == facts.targetOwnerId)
    {
        look.primary = 0;
        if (facts.playerTeam == facts.ownerId)
            look.secondary = kOwnTeamLink;
        else
            look.secondary = facts.layerId == kOwnerColoursLayer ? OwnerLinkColour(facts.ownerId) : kOtherTeamLink;
    }
    // Grows with the scale up to 30 pixels: scale 1.0 gives 0.52 * 4.5 + 10 = 12.34, so 12. The
    // cap is reached near scale 4.92.
    look.width = std::min(static_cast<int>((facts.scale - 0.48f) * 4.5f + 10.0f), 30);
    if (const std::optional<uint32_t> marked = RouteMarkColour(facts.flags))
    {
        // Only primary is replaced. A team colour stays in secondary, so the mark is drawn as a
        // core within the team's line.
        look.primary = *marked;
        const bool pathAndAutopilot = (facts.flags & kOnPath) && (facts.flags & kOnAutopilotRoute);
        // An order route over a team-coloured link is half as wide again, 12 becoming 18, unless
        // path and autopilot are both on the link.
        if ((facts.flags & kOnOrderRoute) && !pathAndAutopilot && SColor(look.secondary).getAlpha() > 1)
            look.width += look.width / 2;
    }
    return look;
}

// Turns the two colours into one or two strokes, listed from bottom to top. An alpha below 2 means
// that the colour is absent.
GalaxyLinkLook::LineList GalaxyLinkLook::Lines() const
{
    LineList lines;
    if (!drawn)
        return lines;
    if (SColor(secondary).getAlpha() < 2)
        lines.items[lines.count++] = {primary, width};
    else if (SColor(primary).getAlpha() < 2)
        lines.items[lines.count++] = {secondary, width + 10};
    else
    {
        // With both colours the wide team stroke must come first, or it would cover the narrow
        // mark. Width 12 is raised to 25 and gives strokes of 37 and 10 pixels.
        const int w = std::max(width, 25);
        lines.items[lines.count++] = {secondary, w * 3 / 2};
        lines.items[lines.count++] = {primary, w * 2 / 5};
    }
    return lines;
}

// Thins out large station counts so that they fit on the ring around a galaxy, while a kind that
// is present keeps at least one marker.
std::array<int, 4> StationMarkerCounts(int ai, int player, int team, int own)
{
    const std::array<int, 4> raw = {ai, player, team, own};
    std::array<int, 4> reduced{};
    int reducedTotal = 0;
    int rawTotal = 0;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        // Up to 3 stations are shown one by one, beyond that only the square root of the excess is
        // added: 12 becomes 3 + 3 = 6.
        reduced[i] = raw[i] > 3 ? static_cast<int>(std::sqrt(static_cast<double>(raw[i] - 3))) + 3 : raw[i];
        reducedTotal += reduced[i];
        rawTotal += raw[i];
    }
    if (reducedTotal <= 15)
        return reduced;
    // Still too many, so 15 places are shared out by the raw counts. {30, 20, 2, 0} was reduced to
    // 8 + 7 + 2 = 17 and now becomes {8, 5, 1, 0}. The total cannot be zero here, and the minimum
    // of 1 can lift the sum above 15.
    for (size_t i = 0; i < raw.size(); ++i)
        reduced[i] = raw[i] == 0 ? 0 : std::max(1, 15 * raw[i] / rawTotal);
    return reduced;
}

// Advances the scale by one step and returns the new value. Shrinking and Growing go on until the
// caller changes the state; only Settling ends by itself, by setting the state to None.
float StepLayerTransition(LayerTransition& state, float scale, float zoom)
{
    switch (state)
    {
    case LayerTransition::None:
        return scale;
    case LayerTransition::Shrinking:
        return scale * 0.95f;
    case LayerTransition::Growing:
        return scale * 1.05f;
    case LayerTransition::Settling:
        break;
    }
    // The resting scale is the square of the zoom, so zoom 1.75 settles at 3.0625.
    const float z = zoom * zoom;
    // From a scale of 0 the 20 % steps below would never get anywhere, hence the small minimum.
    scale = std::max(scale, 0.01f);
    // Moves at most 20 % per step and snaps once within 10 % of the goal. From 1.0 toward 3.0625
    // it goes 1.2, 1.44, 1.73, 2.07, 2.49, and the sixth step, 2.99, snaps.
    scale = std::clamp(z, 0.8f * scale, 1.2f * scale);
    if (std::fabs(z - scale) < 0.1f * z)
    {
        scale = z;
        state = LayerTransition::None;
    }
    return scale;
}

// Describes the line as a level quad that starts at the first point and is then turned around that
// point. From (10, 20) to (40, 60) with width 10 and a 100 x 20 texture: length 50, position (10,
// 15), about 53 degrees, both scales 0.5.
TexturedLine PlaceTexturedLine(int width, int x1, int y1, int x2, int y2, int textureWidth, int textureHeight)
{
    TexturedLine line;
    const float length = static_cast<float>(
        static_cast<int>(std::sqrt(static_cast<double>((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)))));
    line.centre = vector2df(static_cast<float>(x1), static_cast<float>(y1));
    // Raised by half the width so that the line's axis, not its upper edge, runs through the start
    // point.
    line.position = vector2df(line.centre.X, line.centre.Y - static_cast<float>(width) * 0.5f);
    // Turned onto the line's direction: clockwise on the screen, whose y runs down.
    line.angle = std::atan2(static_cast<float>(y2 - y1), static_cast<float>(x2 - x1)) * kRadiansToDegrees;
    // The minimum of 1 avoids a division by zero for an empty texture.
    line.scaleX = length / static_cast<float>(std::max(1, textureWidth));
    line.scaleY = static_cast<float>(width) / static_cast<float>(std::max(1, textureHeight));
    return line;
}

// Picks a font slot for SkinFont in three bands of scale. The limits belong to the lower band, so
// exactly 3.0 still uses the middle one.
int GalaxyLabelFont(float scale, bool emphasised)
{
    if (scale > 3.0f)
        return emphasised ? 15 : 11;
    if (scale > 1.5f)
        return emphasised ? 11 : 7;
    return emphasised ? 7 : 16;
}

// Gives the same slots as GalaxyLabelFont does for a name without emphasis. drawTeamFlag only
// measures with it, to place the flag relative to the label, so the two should change together.
int TeamFlagFont(float scale)
{
    return scale <= 1.5f ? 16 : scale <= 3.0f ? 7 : 11;
}

// Without a driver the slots stay null and both paint methods return at once.
GalaxyMapPainter::GalaxyMapPainter(irr::video::IVideoDriver* driver) : driver_(driver), textures_(new Textures)
{
    if (driver_ == nullptr)
        return;
    // Holds a reference for the painter's lifetime; the destructor drops it.
    driver_->grab();
    for (int i = 0; i < kTextureCount; ++i)
    {
        textures_->slots[i] = driver_->getTexture(kTextureFiles[i]);
        if (textures_->slots[i] == nullptr && i <= kSelection)
            LOG(ERROR) << kTextureErrors[i];
    }
}

GalaxyMapPainter::~GalaxyMapPainter()
{
    if (driver_ != nullptr)
        driver_->drop();
}

// Node coordinates times 100 are map units, and the view's centre lands in the middle of the
// picture. With x 1.5, centre 100, scale 2 and width 400 the result is 200 + (150 - 100) * 2 =
// 300.
position2di GalaxyMapPainter::ScreenPoint(const GalaxyMapNode& node, const GalaxyPaintView& view)
{
    return position2di(view.width / 2 + static_cast<int>((node.x * 100.0f - view.centreX) * view.scale),
                       view.height / 2 + static_cast<int>((node.y * 100.0f - view.centreY) * view.scale));
}

// Only queues the picture; it shows when the batch is flushed. A missing texture is skipped, which
// is what makes the optional ones optional.
void GalaxyMapPainter::image(rendering::QuadBatch& batch, ITexture* texture, const recti& box, uint32_t colour)
{
    if (texture == nullptr || driver_ == nullptr)
        return;
    rendering::QuadBatch::AddImageOneColour(driver_, &batch, texture, box, FullSource(texture), SColor(colour));
}

void GalaxyMapPainter::PaintMap(const std::vector<GalaxyMapNode>& nodes, const GalaxyPaintView& view,
                                TeamFlagImages& flags)
{
    if (driver_ == nullptr)
        return;
    // Must come before drawLinks, which looks up the target of each link it may draw.
    nodeIndex_.Build(nodes);
    for (const GalaxyMapNode& node : nodes)
        drawLinks(node, nodes, view);
    // The lines go out before any marker is drawn, so that icons cover the line ends.
    rendering::QuadBatch::Flush(driver_, &lines_);
    for (const GalaxyMapNode& node : nodes)
    {
        drawStationMarkers(node, view);
        drawGalaxyIcon(node, view);
        drawTeamFlag(node, view, flags);
    }
    flushMarkers();
    flushFlags();
    // The selected and the current galaxy's labels lie on top of the others.
    for (const GalaxyMapNode& node : nodes)
        if (node.galaxyId != view.selected && node.galaxyId != view.current)
            drawGalaxyName(node, view);
    // Id 0 stands for no galaxy, and a galaxy that is not on this map is skipped.
    const auto label = [&](int32_t id)
    {
        if (const GalaxyMapNode* found = nodeIndex_.Find(nodes, id); id != 0 && found != nullptr)
            drawGalaxyName(*found, view);
    };
    // A galaxy that is both current and selected is labelled once. The selected one comes last and
    // so lies on top.
    if (view.current != view.selected)
        label(view.current);
    label(view.selected);
    // The index holds positions within this one list, so it must not be used with another list
    // later, such as PaintTooltip's.
    nodeIndex_.Clear();
}

// Expects a view with the tooltip flag set, which centres the node and fixes its sizes. Links are
// looked up by binary search, since no index is built for a single node.
void GalaxyMapPainter::PaintTooltip(const GalaxyMapNode& node, const std::vector<GalaxyMapNode>& nodes,
                                    const GalaxyPaintView& view, TeamFlagImages& flags)
{
    if (driver_ == nullptr)
        return;
    drawLinks(node, nodes, view);
    rendering::QuadBatch::Flush(driver_, &lines_);
    drawStationMarkers(node, view);
    drawGalaxyIcon(node, view);
    flushMarkers();
    drawTeamFlag(node, view, flags);
    flushFlags();
    drawGalaxyName(node, view);
}

// The list is the stacking order, from the ring dots at the bottom to the mission markers on top.
void GalaxyMapPainter::flushMarkers()
{
    for (rendering::QuadBatch* batch : {&ringDots_, &icons_, &specialIcons_, &beacons_, &pvpOverlays_,
                                        &ownedMarkers_, &stationMarkers_, &missionMarkers_})
        rendering::QuadBatch::Flush(driver_, batch);
}

// The backdrops go first because the flag pictures lie over them. There is one batch per flag
// texture.
void GalaxyMapPainter::flushFlags()
{
    rendering::QuadBatch::Flush(driver_, &flagBackdrops_);
    for (auto& [texture, batch] : flagBatches_)
        rendering::QuadBatch::Flush(driver_, batch.get());
}

void GalaxyMapPainter::drawLinks(const GalaxyMapNode& node, const std::vector<GalaxyMapNode>& nodes,
                                 const GalaxyPaintView& view)
{
    const position2di from = view.tooltip ? position2di(kTooltipSize / 2, kTooltipSize / 2) : ScreenPoint(node, view);
    for (const GalaxyLink& link : node.links)
    {
        // A link listed by both of its ends is drawn once, from the end with the lower id. The
        // tooltip paints a single node and therefore takes all of its links.
        if (!view.tooltip && link.targetId < node.galaxyId)
            continue;
        // Galaxies off the map (unknown, or named as special links) are in no node and get no line.
        const GalaxyMapNode* target = nodeIndex_.Find(nodes, link.targetId);
        if (target == nullptr)
            continue;
        const GalaxyLinkLook look = LinkLook({link.flags, view.scale, node.ownerId, target->ownerId,
                                              view.playerTeam, view.layerId});
        if (!look.drawn)
            continue;
        // In the tooltip the target is placed relative to the centred galaxy, so the view's centre
        // plays no part.
        const position2di to =
            view.tooltip ? from + position2di(static_cast<int>((target->x - node.x) * 100.0f * view.scale),
                                              static_cast<int>((target->y - node.y) * 100.0f * view.scale))
                         : ScreenPoint(*target, view);
        // Skips a line only when both ends lie beyond the same edge; one that crosses the picture
        // with both ends outside is kept.
        if (std::max(from.X, to.X) <= 0 || std::min(from.X, to.X) >= view.width || std::max(from.Y, to.Y) <= 0 ||
            std::min(from.Y, to.Y) >= view.height)
            continue;
        for (const auto& [colour, width] : look.Lines())
            drawTexturedLine(width, colour, from.X, from.Y, to.X, to.Y);
    }
}

// Builds a table from galaxy id to list position, so that a lookup needs no search. Ids 3, 7 and 9
// give ten entries, with 1 at index 7 and -1 at index 8.
void GalaxyNodeIndex::Build(const std::vector<GalaxyMapNode>& nodes)
{
    constexpr int32_t kMostIndexedId = 1 << 20;
    positions_.clear();
    // Reads the lowest and highest id from the ends, which is why the list must be sorted; an
    // unsorted one could write outside the table. With a negative or very large id the table stays
    // empty and Find searches instead.
    if (nodes.empty() || nodes.front().galaxyId < 0 || nodes.back().galaxyId >= kMostIndexedId)
        return;
    positions_.assign(static_cast<size_t>(nodes.back().galaxyId) + 1, -1);
    for (size_t i = 0; i < nodes.size(); ++i)
        positions_[static_cast<size_t>(nodes[i].galaxyId)] = static_cast<int32_t>(i);
}

// Needs the same list that Build was given, because the table stores only positions. Returns null
// for an id that is not in the list.
const GalaxyMapNode* GalaxyNodeIndex::Find(const std::vector<GalaxyMapNode>& nodes, int32_t galaxyId) const
{
    if (!positions_.empty())
    {
        if (galaxyId < 0 || static_cast<size_t>(galaxyId) >= positions_.size())
            return nullptr;
        const int32_t at = positions_[static_cast<size_t>(galaxyId)];
        return at < 0 ? nullptr : &nodes[static_cast<size_t>(at)];
    }
    // Without a table this is a binary search, which also relies on ascending ids.
    const auto found = std::lower_bound(nodes.begin(), nodes.end(), galaxyId,
                                        [](const GalaxyMapNode& n, int32_t id) { return n.galaxyId < id; });
    return found == nodes.end() || found->galaxyId != galaxyId ? nullptr : &*found;
}

void GalaxyMapPainter::drawTexturedLine(int width, uint32_t colour, int x1, int y1, int x2, int y2)
{
    ITexture* texture = textures_->slots[kLine];
    if (texture == nullptr)
        return;
    // Cut to whole pixels as in PlaceTexturedLine, where a length of 0 would give a quad without
    // extent.
    const int length = static_cast<int>(std::sqrt(static_cast<double>((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1))));
    if (length == 0)
        return;
    const recti source = FullSource(texture);
    const TexturedLine line = PlaceTexturedLine(width, x1, y1, x2, y2, source.getWidth(), source.getHeight());
    const SColor colours[4] = {SColor(colour), SColor(colour), SColor(colour), SColor(colour)};
    rendering::QuadBatch::AddQuad(driver_, &lines_, line.angle, texture, true, true, colours, source, line.position,
                                  line.centre, line.scaleX, line.scaleY);
}

void GalaxyMapPainter::drawStationMarkers(const GalaxyMapNode& node, const GalaxyPaintView& view)
{
    // Half the icon's size; the tooltip uses a fixed 32 whatever the scale.
    const int h = view.tooltip ? 32 : GalaxyIconHalfSize(view.scale, node.pointOfInterest);
    const position2di c = view.tooltip ? position2di(kTooltipSize / 2, kTooltipSize / 2) : ScreenPoint(node, view);
    const bool owned = node.ownerId > 0;
    // Tests two opposite corners of the icon's box, the upper left one 5 pixels further out. Only
    // the station markers depend on it; the ring dots are queued regardless.
    const bool onScreen = view.tooltip || Inside(c - position2di(h + 5, h + 5), view) || Inside(c + position2di(h, h), view);
    if (onScreen)
    {
        const std::array<int, 4> counts =
            StationMarkerCounts(node.aiStations, node.playerStations, node.teamStations, node.ownStations);
        // In the order of the counts: AI, player, team and own stations.
        constexpr uint32_t kColours[4] = {0xFFEEF9FB, 0xFFEBFF0F, 0xFF33FF00, 0xFF0066FF};
        // Markers are 17 degrees apart around an owned galaxy and 22.5 degrees otherwise. The
        // owned ring is also wider, to clear the owner's marker, except at a point of interest.
        const float step = owned ? 0.296706f : 0.3926991f;
        const float f = node.pointOfInterest ? 1.2f : owned ? 1.37f : 1.1f;
        const float r = static_cast<float>(h) * 1.15f * f;
        ITexture* base = textures_->slots[kBase];
        const bool pictures = view.tooltip || view.scale > 1.2f;
        int k = 0;
        // One running place k serves all four kinds and stops at 11, so the later kinds are the
        // first to be cut.
        for (int kind = 0; kind < 4; ++kind)
            for (int i = 0; i < counts[kind] && k < 11; ++i, ++k)
            {
                // Starts at 306 degrees, which with sine for x and cosine for y is the lower left,
                // and runs clockwise over the top.
                const float a = 5.340708f - static_cast<float>(k) * step;
                const int x = static_cast<int>(static_cast<float>(c.X) + r * std::sin(a) + 0.5f);
                const int y = static_cast<int>(static_cast<float>(c.Y) + r * std::cos(a) + 0.5f);
                // Small scales get a single pixel instead of a picture. It is drawn at once, so it
                // lies beneath the batched markers.
                if (pictures)
                {
                    if (base == nullptr)
                        continue;
                    const recti source = FullSource(base);
                    const float size = 0.05f * static_cast<float>(h);
                    // Places the picture level, straight to the right of the galaxy at distance r.
                    // The turn by 90 degrees minus a around the galaxy then brings it to the same
                    // spot as (x, y) and points it outward.
                    const vector2df corner(
                        static_cast<float>(static_cast<int>(static_cast<float>(c.X) + r - source.getWidth() * size / 2.0f)),
                        static_cast<float>(static_cast<int>(static_cast<float>(c.Y) - source.getHeight() * size / 2.0f)));
                    const SColor colours[4] = {SColor(kColours[kind]), SColor(kColours[kind]), SColor(kColours[kind]),
                                               SColor(kColours[kind])};
                    rendering::QuadBatch::AddQuad(driver_, &stationMarkers_, 90.0f - a * kRadiansToDegrees, base, true,
                                                  true, colours, source, corner,
                                                  vector2df(static_cast<float>(c.X), static_cast<float>(c.Y)), size, size);
                }
                else
                    driver_->draw2DRectangle(SColor(kColours[kind]), recti(x - 1, y - 1, x, y));
            }
    }
    drawRingDots(node, view, c, h);
}

void GalaxyMapPainter::drawRingDots(const GalaxyMapNode& node, const GalaxyPaintView& view, position2di c, int h)
{
    ITexture* dot = textures_->slots[kSelection];
    if (dot == nullptr)
        return;
    const bool owned = node.ownerId > 0;
    // Owned galaxies push the dots outward to clear the owner's marker: with h = 12 the radius is
    // 18.6 instead of 15.6.
    const float r = static_cast<float>(h) * 1.3f + (owned && !node.pointOfInterest ? static_cast<float>(h) * 0.25f : 0.0f);
    // Negative, so the dots run counterclockwise from the lower right, the opposite way to the
    // station markers.
    const float step = owned ? -0.296706f : -0.3926991f;
    const int d = view.scale < 1.2f && !view.tooltip ? 2 : h / 3;
    // Size of a dot laid on a marked one. In the tooltip d is 10 and this is 6, so the mark shows
    // as a rim.
    const int shrunk = std::max(1, 2 * d / 3);
    int k = 0;
    // Draws at place k without advancing it, so that several calls can stack dots on one place.
    // The loops below move k on.
    const auto place = [&](int halfSize, uint32_t colour)
    {
        const float b = static_cast<float>(k) * step - 5.811947f;
        const position2di at(static_cast<int>(static_cast<float>(c.X) + r * std::cos(b)),
                             static_cast<int>(static_cast<float>(c.Y) + r * std::sin(b)));
        image(ringDots_, dot, Around(at, halfSize, halfSize), colour);
    };
    // Hidden links take the first places and shift all following dots along the ring.
    for (int i = 0; i < node.hiddenLinks; ++i, ++k)
        place(d, 0xFFFF8888);
    for (const GalaxyLink& link : node.links)
    {
        uint32_t colour = 0;
        // The first matching kind decides the colour. Ordinary links take no place, as they are
        // drawn as lines.
        if (link.flags & kLinkJuxtaposition)
            colour = 0xFF33EE22;
        else if (link.flags & kLinkConcourse)
            colour = 0xFF33BBDD;
        else if (link.flags & kLinkSubspace)
            colour = 0xFFCCCCCC;
        else
            continue;
        if (const std::optional<uint32_t> marked = RouteMarkColour(link.flags))
        {
            // The larger dot in the route's colour must be queued first, so that the kind's own
            // colour stays visible on it.
            place(d + 1, *marked);
            place(shrunk, colour);
        }
        else
            place(d, colour);
        ++k;
    }
    // One dot per direction, however many links lead there; the node's flags decide whether it
    // appears.
    for (const uint32_t layerBit : {uint32_t(kLinkToLowerLayer), uint32_t(kLinkToHigherLayer)})
    {
        if (!(node.flags & layerBit))
            continue;
        int size = d;
        if (LayerLinkMarked(node, layerBit))
        {
            place(d + 1, kOrange);
            size = shrunk;
        }
        place(size, 0xFFFFFFFF);
        // A black centre tells the higher layer from the lower one. Size 10 gets a centre of 4.
        if (layerBit == kLinkToHigherLayer)
            place(std::max(1, size / 2 - 1), 0xFF000000);
        ++k;
    }
}

void GalaxyMapPainter::drawGalaxyIcon(const GalaxyMapNode& node, const GalaxyPaintView& view)
{
    ITexture* const* t = textures_->slots;
    // A point of interest keeps its own special picture and gets no owner's marker.
    const bool owned = node.ownerId > 0 && !node.pointOfInterest;
    if (view.tooltip)
    {
        // Fixed boxes centred on (64, 64) for the 128-pixel picture; the map's overlays further
        // down are left out of the tooltip.
        if (owned)
            image(ownedMarkers_, t[kOwned], recti(0, 0, 128, 128), 0xFFFFFFFF);
        image(icons_, t[kGalaxy], recti(30, 30, 98, 98), node.colour);
        if (node.pointOfInterest)
            image(specialIcons_, t[kSpecialGalaxy], recti(7, 7, 121, 121), 0xFFFFFFFF);
        return;
    }
    const position2di c = ScreenPoint(node, view);
    const int n = GalaxyIconSize(view.scale);
    const int h = GalaxyIconHalfSize(view.scale, node.pointOfInterest);
    const position2di reach(h + 1, h + 1);
    if (owned && (Inside(c - reach, view) || Inside(c + reach, view)))
        image(ownedMarkers_, t[kOwned], Around(c, 2 * h, 2 * h - 1), 0xFFFFFFFF);
    if (std::find(view.beacons.begin(), view.beacons.end(), node.galaxyId) != view.beacons.end())
        image(beacons_, t[kWarpBeacon], Around(c, 2 * h, 2 * h - 1), 0xFFFFFFFF);
    if (node.missionComplete)
    {
        // Based on the icon size without the point-of-interest bonus: n = 6 gives a reach of 15
        // pixels.
        const int k = static_cast<int>(static_cast<float>(n) * 2.5f);
        image(missionMarkers_, t[kMissionComplete], Around(c, k, k - 1), 0xFFFFFFFF);
    }
    // Comes after the larger pictures above, which can still reach into view when the icon itself
    // does not.
    if (!Inside(c - position2di(h, h), view) && !Inside(c + position2di(h, h), view))
        return;
    image(icons_, t[kGalaxy], h == 0 ? Around(c, 1, 0) : Around(c, h, h), node.colour);
    // A box around the centre whose reach is a fraction of the half size: 1.69 with h = 10 reaches
    // 16.9 pixels before rounding.
    const auto scaled = [c](float factor, int half)
    {
        const float cx = static_cast<float>(c.X), cy = static_cast<float>(c.Y), e = factor * static_cast<float>(half);
        return recti(static_cast<int>(cx - e), static_cast<int>(cy - e), static_cast<int>(cx + e), static_cast<int>(cy + e));
    };
    if (node.pointOfInterest)
        image(specialIcons_, t[kSpecialGalaxy], scaled(1.69f, h), 0xFFFFFFFF);
    if (node.pvp)
        image(pvpOverlays_, t[kPvpOverlay], scaled(0.9f, h), 0xAAFFFFFF);
}

void GalaxyMapPainter::drawTeamFlag(const GalaxyMapNode& node, const GalaxyPaintView& view, TeamFlagImages& flags)
{
    if (node.ownerId <= 0)
        return;
    const int n = view.tooltip ? 32 : GalaxyIconSize(view.scale);
    // The middle of the flag's upper edge, here the tooltip's fixed place.
    position2di anchor(kTooltipSize / 2, 90);
    if (!view.tooltip)
    {
        const int h = GalaxyIconHalfSize(view.scale, node.pointOfInterest);
        const int t = TextHeight(SkinFont(view, TeamFlagFont(view.scale)));
        const position2di c = ScreenPoint(node, view);
        // Sets the flag below the icon, allowing for the label's height. With n = 10, h = 10 and a
        // text height of 12 it is 16 + 7 = 23 pixels below the centre.
        anchor = position2di(c.X, c.Y + 5 * n / 3 + 7 * (h - t / 2) / 4);
        // Tested before the flag is requested, so galaxies well outside the view ask for no image.
        // The 20-pixel margin keeps flags that are partly visible.
        if (anchor.X < -20 || anchor.Y < -20 || anchor.X > view.width + 20 || anchor.Y > view.height + 20)
            return;
    }
    flagimage::FlagImage* flag = flags.ForOwner(node.ownerId, node.flagOverlayNumber, node.flagOverlayName, node.flagValues);
    ITexture* texture = flag != nullptr ? flag->GetTexture() : nullptr;
    // Without a flag image or its texture nothing is drawn, not even the backdrop.
    if (texture == nullptr)
        return;
    // The longer side in pixels. Icon sizes 4 and 5 give less than 9 and show no flag, 6 gives 10,
    // and the tooltip's 32 is capped at 30.
    const float w = std::min(1.6666666f * static_cast<float>(n), 30.0f);
    if (w < 9.0f)
        return;
    const irr::core::dimension2du size = texture->getOriginalSize();
    // Height over width; the shorter side shrinks to keep the proportions. A 64 x 32 flag with w =
    // 25 becomes 25 x 12.5.
    const float q = size.Width > 0 ? static_cast<float>(size.Height) / static_cast<float>(size.Width) : 1.0f;
    float width = w, height = w;
    if (q < 0.9999f)
        height = w * q;
    else if (q > 1.0001f)
        width = w / q;
    const int halfHeight = static_cast<int>(height / 2.0f);
    const recti box(static_cast<int>(static_cast<float>(anchor.X) - width / 2.0f), anchor.Y,
                    static_cast<int>(static_cast<float>(anchor.X) + width / 2.0f), anchor.Y + 2 * halfHeight);
    SColor first(flag->BackgroundColour()), second(flag->PatternColour());
    // Both colours 0 means that none are set, and white and grey stand in.
    if (flag->BackgroundColour() == 0 && flag->PatternColour() == 0)
    {
        first = SColor(0xFFFFFFFF);
        second = SColor(0xFF606060);
    }
    else
    {
        // Sums all six channels, at most 1530. Bright pairs are darkened and dark ones lightened,
        // so that the flag stands out from its backdrop.
        const bool bright = first.getRed() + first.getGreen() + first.getBlue() + second.getRed() + second.getGreen() +
                                second.getBlue() >= 255;
        first = MixedFlagColour(first, bright);
        second = MixedFlagColour(second, bright);
    }
    const SColor backdrop[4] = {first, first, second, second};
    // No texture: a plain quad with two corners in each colour.
    rendering::QuadBatch::AddImage(driver_, &flagBackdrops_, nullptr, box, recti(0, 0, 1, 1), backdrop);
    // The first use of a texture inserts an empty entry, which is filled right below.
    std::unique_ptr<rendering::QuadBatch>& batch = flagBatches_[texture];
    if (batch == nullptr)
        batch = std::make_unique<rendering::QuadBatch>();
    const SColor opaque[4] = {SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF)};
    rendering::QuadBatch::AddImage(driver_, batch.get(), texture, box, FullSource(texture), opaque);
}

void GalaxyMapPainter::drawGalaxyName(const GalaxyMapNode& node, const GalaxyPaintView& view)
{
    const bool selected = node.galaxyId == view.selected;
    const bool emphasised = selected || node.galaxyId == view.current;
    // At small scales only the selected and the current galaxy keep their names, to avoid clutter.
    if (!view.tooltip && view.scale <= 0.8f && !emphasised)
        return;
    const std::wstring name = WidenBytes(node.name);
    irr::gui::IGUIFont* font = nullptr;
    if (view.tooltip)
    {
        // Smaller fonts until the name fits the picture.
        static constexpr int kEmphasised[] = {11, 7, 16};
        static constexpr int kOthers[] = {7, 16};
        // Tried from the front until a name takes at most 126 of the 128 pixels. If none fits, the
        // last slot is used anyway, and the null check below covers a missing font.
        const std::span<const int> slots = emphasised ? std::span<const int>(kEmphasised) : std::span<const int>(kOthers);
        for (const int slot : slots)
        {
            font = SkinFont(view, slot);
            if (font != nullptr && font->getDimension(name.c_str()).Width <= 126)
                break;
        }
    }
    else
        font = SkinFont(view, GalaxyLabelFont(view.scale, emphasised));
    if (font == nullptr)
        return;
    const int h = view.tooltip ? 32 : GalaxyIconHalfSize(view.scale, node.pointOfInterest);
    const position2di c = view.tooltip ? position2di(kTooltipSize / 2, kTooltipSize / 2) : ScreenPoint(node, view);
    const irr::core::dimension2du text = font->getDimension(name.c_str());
    const int width = static_cast<int>(text.Width);
    // The text's upper edge, below the icon. On the map, h = 10 and a text height of 12 give 10 -
    // 6 + 6 = 10 pixels under the centre; in the tooltip the same font starts at 64 + 32 - 6 + 20
    // = 110.
    int top = c.Y + h - TextHeight(font) / 2 + (view.tooltip ? 20 : (2 * h) / 3);
    if (!view.tooltip && view.scale > 2.0f && selected)
        top += 3;
    // The right edge is the left edge plus the width, so an odd width loses no pixel to the
    // halving.
    const recti box(c.X - width / 2, top, c.X - width / 2 + width, top + static_cast<int>(text.Height));
    if (!view.tooltip && !Inside(box.UpperLeftCorner, view) && !Inside(box.LowerRightCorner, view))
        return;
    // The first match wins: selected, then current, then point of interest.
    const uint32_t colour = selected                       ? 0xFFFF8800
                            : node.galaxyId == view.current ? 0xFF00FFFF
                            : node.pointOfInterest          ? 0xFFAA88FF
                                                            : 0xFFDCDCDC;
    // Cuts a name that is only partly in view at the picture's edge.
    const recti clip(0, 0, view.width, view.height);
    font->draw(name.c_str(), box, SColor(colour), true, false, &clip);
}

} // namespace qvgui

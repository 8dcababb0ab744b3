/*
 * Pure calculations for drawing and picking on the 3D galaxy map: none of them touch a driver or
 * keep state between calls, so whatever must persist is passed in by the caller. Camera placement
 * comes first, since its result feeds the screen rays, and those rays, met with the plane at
 * height 0, give both picking lines and the culling boxes of the progressive redraw. Node building
 * turns the held galaxies of a layer into world positions and the bounds that later limit panning.
 * The rest decides looks from plain facts: link stubs, colours, marker dots and label sizes.
 */
#include "maps/galaxy_map_3d_scene.h"

#include <SColor.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvgui
{

namespace
{

const float kFieldOfView = irr::core::PI / 4.0f;
constexpr float kSceneFarPlane = 1000.0f;
// A count from the server beyond this draws no more dots (the circle is full long before).
constexpr int kMostHiddenLinkDots = 32;

// Scales the four bytes separately, alpha included, and truncates, so 0xFF becomes 0xCC and an
// opaque colour comes out slightly transparent.
uint32_t Percent80(uint32_t colour)
{
    uint32_t scaled = 0;
    for (int shift = 0; shift < 32; shift += 8)
        scaled |= (static_cast<uint32_t>(((colour >> shift) & 0xFFu) * 0.8f) & 0xFFu) << shift;
    return scaled;
}


} // namespace

float Clamp3DMapZoom(float zoom)
{
    // std::clamp would hand a NaN straight back because its comparisons are all false, so it is
    // caught first.
    if (std::isnan(zoom))
        return kMax3DMapZoom;
    return std::clamp(zoom, kMin3DMapZoom, kMax3DMapZoom);
}

// The axes swap: map y runs along world X and map x along world Z, with the plane at height 0.
// Code that mixes map and world offsets has to keep to this.
irr::core::vector3df GalaxyWorldPosition(double x, double y)
{
    return {static_cast<float>(y * kGalaxyWorldScale), 0.0f, static_cast<float>(x * kGalaxyWorldScale)};
}

GalaxyCamera PlaceGalaxyCamera(float centreX, float centreZ, float zoom, float pitchDegrees, int width, int height)
{
    GalaxyCamera camera;
    // The 0.1 degree keeps a pitch of 0 from looking exactly straight down, where GalaxyScreenUp
    // would have no horizontal direction to build on.
    const float t = (pitchDegrees - 0.1f) * irr::core::DEGTORAD;
    // Distance follows the shorter side: zoom 10 on an 800 by 512 view gives 20 units. The floor
    // of 1 keeps an empty view from putting the camera on its target.
    const float d = zoom * static_cast<float>(std::max(1, std::min(width, height))) / 256.0f;
    camera.position = {centreX - std::sin(t) * d, std::cos(t) * d, centreZ};
    camera.target = {centreX, 0.0f, centreZ};
    camera.aspect = height > 0 && width > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    return camera;
}

irr::core::vector3df GalaxyScreenUp(const GalaxyCamera& camera)
{
    const irr::core::vector3df forward = (camera.target - camera.position).normalize();
    const irr::core::vector3df side = irr::core::vector3df(forward.Z, 0.0f, -forward.X).normalize();
    return forward.crossProduct(side).normalize();
}

irr::core::line3df GalaxyCameraRay(const GalaxyCamera& camera, float px, float py, int width, int height)
{
    const irr::core::vector3df forward = (camera.target - camera.position).normalize();
    const irr::core::vector3df right = camera.up.crossProduct(forward).normalize();
    const irr::core::vector3df up = forward.crossProduct(right).normalize();
    const float w = static_cast<float>(std::max(1, width));
    const float h = static_cast<float>(std::max(1, height));
    const float ndcX = 2.0f * px / w - 1.0f;
    // Pixel y grows downwards while the view's y grows upwards, hence the flip: py 0 gives 1 and
    // py equal to the height gives -1.
    const float ndcY = 1.0f - 2.0f * py / h;
    const float halfHeight = std::tan(kFieldOfView / 2.0f);
    // Left unnormalised on purpose of scale: forward has length 1, so the ray's end lies at the
    // far plane's depth for any pixel, not at a fixed distance from the camera.
    const irr::core::vector3df direction =
        forward + right * (ndcX * halfHeight * camera.aspect) + up * (ndcY * halfHeight);
    return {camera.position, camera.position + direction * kSceneFarPlane};
}

// Treats the segment as a ray without an end, so a hit beyond its far end still counts. A ray
// parallel to the plane, or one that meets it only behind the start, gives nothing.
std::optional<irr::core::vector3df> HitMapPlane(const irr::core::line3df& ray)
{
    const irr::core::vector3df direction = ray.end - ray.start;
    if (std::fabs(direction.Y) < 1e-9f)
        return std::nullopt;
    const float t = -ray.start.Y / direction.Y;
    if (t < 0.0f)
        return std::nullopt;
    return ray.start + direction * t;
}

irr::core::recti InnerCullRect(int width, int height, float zoom, float pitchDegrees)
{
    // The half size shrinks as the camera backs off and more galaxies fit in the same pixels: 300
    // at zoom 10, 150 at 24 where both formulas meet, about 53 at 60.
    float a = zoom < 24.0f ? 150.0f * (1.0f - (zoom - 24.0f) / 14.0f) : 150.0f * (1.0f - (zoom - 24.0f) / 56.0f);
    a = std::min(a, 1.2f * static_cast<float>(std::max(width, height)));
    const float e = 1.0f - pitchDegrees / 90.0f;
    const int cx = width / 2;
    const int cy = height / 2;
    const int ia = static_cast<int>(a);
    // Only the right edge is pulled in by the tilt; at a pitch of 45 it reaches half as far from
    // the middle as the left edge.
    return {cx - ia, cy - ia, cx + static_cast<int>(a * e), cy + ia};
}

irr::core::recti OuterCullRect(int width, int height, float pitchDegrees)
{
    const float e = 1.0f - pitchDegrees / 90.0f;
    return {-80, -80, static_cast<int>(static_cast<float>(width + 160) * e), height + 330};
}

irr::core::recti PassCullRect(const irr::core::recti& inner, const irr::core::recti& outer, int pass)
{
    const int k = std::clamp(pass, 0, kGalaxyMapLastPass);
    // Multiplying before dividing keeps the integer steps exact at both ends: pass 0 is the inner
    // rectangle and the last pass is the outer one.
    const auto step = [k](int from, int to) { return from + (to - from) * k / kGalaxyMapLastPass; };
    return {step(inner.UpperLeftCorner.X, outer.UpperLeftCorner.X), step(inner.UpperLeftCorner.Y, outer.UpperLeftCorner.Y),
            step(inner.LowerRightCorner.X, outer.LowerRightCorner.X),
            step(inner.LowerRightCorner.Y, outer.LowerRightCorner.Y)};
}

irr::core::aabbox3df CullBox(const GalaxyCamera& camera, const irr::core::recti& rect, int width, int height)
{
    const auto corner = [&](const irr::core::position2di& p)
    {
        const irr::core::line3df ray =
            GalaxyCameraRay(camera, static_cast<float>(p.X), static_cast<float>(p.Y), width, height);
        // A corner whose ray misses the plane, for instance above the horizon, uses the ray's far
        // end so that the box still has an extent.
        return HitMapPlane(ray).value_or(ray.end);
    };
    const irr::core::vector3df a = corner(rect.UpperLeftCorner);
    const irr::core::vector3df b = corner(rect.LowerRightCorner);
    // Starts as a vertical line through the first corner and grows to the second, so it does not
    // matter which corner has the larger coordinates. The 3 units up and down give the flat area
    // some height to test against.
    irr::core::aabbox3df box(a.X, a.Y - 3.0f, a.Z, a.X, a.Y + 3.0f, a.Z);
    box.addInternalPoint(b.X, a.Y - 3.0f, b.Z);
    box.addInternalPoint(b.X, a.Y + 3.0f, b.Z);
    return box;
}

std::vector<Galaxy3DNode> BuildGalaxy3DNodes(const GalaxyMap& held, int32_t layerId,
                                             const irr::core::vector3df& camera, GalaxyWorldBounds& bounds)
{
    std::vector<Galaxy3DNode> nodes;
    bounds = {};
    for (const auto& [id, galaxy] : held)
    {
        // A galaxy of another layer is kept only if it is marked cross-layer and links directly
        // into this one. Links to galaxies that are not held are ignored.
        bool kept = galaxy.onMap && galaxy.regionId == layerId;
        if (!kept && galaxy.crossLayer)
            kept = std::any_of(galaxy.links.begin(), galaxy.links.end(),
                               [&](int32_t linked)
                               {
                                   const auto found = held.find(linked);
                                   return found != held.end() && found->second.regionId == layerId;
                               });
        if (!kept)
            continue;
        Galaxy3DNode node;
        node.galaxy = galaxy;
        // Stricter than being kept: a foreign galaxy whose links into this layer lead only to
        // cross-layer galaxies gets a node but is not hittable.
        node.hittable = galaxy.regionId == layerId ||
                        std::any_of(galaxy.links.begin(), galaxy.links.end(),
                                    [&](int32_t linked)
                                    {
                                        const auto found = held.find(linked);
                                        return found != held.end() && found->second.regionId == layerId &&
                                               !found->second.crossLayer;
                                    });
        node.position = GalaxyWorldPosition(galaxy.x, galaxy.y);
        node.distanceSq = static_cast<float>(camera.getDistanceFromSQ(node.position));
        // The first node seeds the bounds; otherwise their default values would take part in the
        // minimum and maximum. With no nodes the defaults remain.
        if (nodes.empty())
            bounds = {node.position.X, node.position.Z, node.position.X, node.position.Z};
        bounds.minX = std::min(bounds.minX, node.position.X);
        bounds.minZ = std::min(bounds.minZ, node.position.Z);
        bounds.maxX = std::max(bounds.maxX, node.position.X);
        bounds.maxZ = std::max(bounds.maxZ, node.position.Z);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// std::clamp needs each minimum to be no greater than its maximum, which bounds from
// BuildGalaxy3DNodes satisfy once a node was kept.
void ClampToBounds(float& centreX, float& centreZ, const GalaxyWorldBounds& bounds)
{
    centreX = std::clamp(centreX, bounds.minX, bounds.maxX);
    centreZ = std::clamp(centreZ, bounds.minZ, bounds.maxZ);
}

// Picks one of eight places around a galaxy for a link's stub and counts it in the counters, which
// must carry over between calls for the stubs to spread out.
StubEnd NextLinkStub(StubCounters& counters, double x, double y)
{
    static constexpr float kEnds[8][2] = {{-1.5f, -1.5f}, {-2.25f, 0.0f}, {-1.5f, 1.5f}, {0.0f, -2.25f},
                                          {0.0f, 2.25f},  {1.5f, -1.5f},  {2.25f, 0.0f}, {1.5f, 1.5f}};
    // The corner matching the signs of x and y, allowing for the swapped axes: x > 0 with y <= 0
    // gives slot 2, whose dz is positive and dx negative.
    const int quadrant = x > 0 && y > 0 ? 7 : (x > 0 ? 2 : (y > 0 ? 5 : 0));
    int slot = quadrant;
    // A used corner sends the stub to the first empty slot. Once all eight hold one, the corner
    // itself takes a second; after that n rises to 1 and the first slot still holding one is
    // chosen. The loop ends because n eventually reaches the lowest count.
    if (counters[quadrant] > 0)
        for (int n = 0;; ++n)
        {
            const auto free = std::find_if(counters.begin(), counters.end(), [n](int c) { return c <= n; });
            slot = free != counters.end() ? static_cast<int>(free - counters.begin()) : quadrant;
            if (counters[slot] <= n + 1)
                break;
        }
    const int c = counters[slot]++;
    // Repeats in a slot alternate sides and move outwards: 0, +0.5, -1, +1.5. The side slots shift
    // along one axis only, so the second stub in slot 6 ends at (2.25, 0.5).
    const float shift = static_cast<float>(c) * 0.5f * (c % 2 == 1 ? 1.0f : -1.0f);
    StubEnd end{slot, kEnds[slot][0], kEnds[slot][1]};
    if (slot != 1 && slot != 6)
        end.dx += shift;
    if (slot != 3 && slot != 4)
        end.dz += shift;
    return end;
}

uint32_t Galaxy3DSphereColour(double danger, bool colouredStarMap, bool avoided)
{
    uint32_t colour = 0xFFB7F9FF;
    if (!colouredStarMap)
        return colour;
    const double percent = danger * 100.0;
    // Danger is a fraction, so 0.5 is 50 percent and gives blue. A negative or NaN value fails
    // this test and keeps the pale default.
    if (percent >= 0.0)
    {
        if (percent < 30.0)
            colour = 0xFF00FF00;
        else if (percent < 80.0)
            colour = 0xFF0000FF;
        else if (percent < 129.0)
            colour = 0xFFFF0000;
        else
            colour = 0xFFBF00BF;
    }
    return avoided ? 0xFF808080 : colour;
}

// Later rules override earlier ones, so their order matters: shared ownership, then the planned
// route, or else the order route, then the autopilot. The width set by ownership survives the
// route colours.
Galaxy3DLinkLook LinkLook(const Galaxy3DLinkFacts& facts)
{
    constexpr uint32_t kRed = 0xFFFF0000;
    constexpr uint32_t kYellow = 0xFFFFFF00;
    Galaxy3DLinkLook look{Percent80(facts.baseColour), 0xAAAAAAAA, 0.06f};
    if (facts.sharedOwner != 0)
    {
        look.halfWidth = 0.12f;
        look.start = facts.playersTeam ? 0xAA88FF88 : 0xAA8888FF;
        look.end = facts.playersTeam ? 0xED33FF33 : 0xED3333FF;
    }
    if (facts.onPlannedRoute)
        look.start = look.end = kRed;
    else if (facts.onOrderRoute)
        look.start = look.end = 0xFF0000FF;
    if (facts.onAutopilotRoute)
    {
        look.end = kYellow;
        // Only a planned link turns yellow at both ends; an order link runs from blue to yellow.
        // An ordinary start colour cannot be mistaken for red here, as Percent80 leaves its alpha
        // at 0xCC or less.
        if (look.start == kRed)
            look.start = kYellow;
    }
    return look;
}

uint32_t CurrentGalaxyPulse(int64_t clockMs)
{
    // The second modulo brings negative clocks into range: -100 becomes 1500, which folds to 100.
    // The result rises for 800 ms and falls for 800 ms.
    int64_t v = ((clockMs % 1600) + 1600) % 1600;
    if (v > 800)
        v = 1600 - v;
    // Irrlicht applies the weight to the colour the call is made on, so 0 gives the darker colour
    // and the peak of 0.8 stops short of the brighter one.
    return irr::video::SColor(0xFFB7F9FF)
        .getInterpolated(irr::video::SColor(0xFF80B4B9), static_cast<float>(v) / 1000.0f)
        .color;
}

float MarkerDotStep(const GalaxyRecord& galaxy)
{
    return galaxy.owningTeamId > 0 ? 17.0f : 22.5f;
}

std::vector<MarkerDot> BaseAndHiddenLinkDots(const GalaxyRecord& galaxy, int& hiddenDots)
{
    const float step = MarkerDotStep(galaxy);
    std::vector<MarkerDot> dots;
    const std::pair<int, uint32_t> groups[] = {{galaxy.aiStations, 0xFFEEF9FB},
                                               {galaxy.playerStations, 0xFFEBFF0F},
                                               {galaxy.teamStations, 0xFF33FF00},
                                               {galaxy.ownStations, 0xFF0066FF}};
    // Runs on across the groups so their dots follow one another: with a step of 22.5 the third
    // dot sits at 279 degrees whichever group it belongs to.
    int m = 0;
    for (const auto& [count, colour] : groups)
        for (int i = 0; i < count; ++i, ++m)
            dots.push_back({0.87f, 324.0f - static_cast<float>(m) * step, colour});
    // Tells the caller how many dots at the end of the list are hidden links. They run upwards
    // from 45 degrees while the station dots run downwards from 324.
    hiddenDots = std::clamp(galaxy.hiddenLinkCount, 0, kMostHiddenLinkDots);
    for (int i = 0; i < hiddenDots; ++i)
        dots.push_back({0.9f, 45.0f + static_cast<float>(i) * step, 0xFFFF8888});
    return dots;
}

// The match is exact and case-sensitive. The index also selects the colour in SpecialGalaxyColour,
// so both tables must keep the same order; -1 gives colour 0 there.
int SpecialGalaxyKind(const std::string& name)
{
    static constexpr const char* kNames[] = {"Juxtaposition", "Concourse", "Subspace"};
    for (int kind = 0; kind < 3; ++kind)
        if (name == kNames[kind])
            return kind;
    return -1;
}

uint32_t SpecialGalaxyColour(int kind)
{
    static constexpr uint32_t kColours[] = {0xFF33EE22, 0xFF33BBDD, 0xFFCCCCCC};
    return kind >= 0 && kind < 3 ? kColours[kind] : 0;
}

float LabelSize(float zoom, bool highlighted, int sizeMode)
{
    // Grows with the camera's distance to offset the shrinking on screen. Both formulas keep the
    // same ratio, so a highlighted label is about 15 percent larger at any zoom: 3.9 against 3.38
    // at zoom 10.
    const float size = highlighted ? zoom * 0.3f + 0.9f : zoom * 0.26f + 0.78f;
    return sizeMode == 0 ? size * 0.75f : size;
}

} // namespace qvgui

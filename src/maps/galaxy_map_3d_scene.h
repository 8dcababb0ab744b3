// What the 3D galaxy map computes before it draws: where a galaxy stands in the world, the camera over the
// map plane and the ray under a screen point, the boxes of the progressive redraw, which galaxies a layer
// shows, the stubs of links to unknown galaxies, and the colours of spheres, links and marker dots. Plain
// data and arithmetic; the widget (galaxy_map_3d.h) draws with them.
#pragma once

#include "game/universe/universe_info.h"

#include <aabbox3d.h>
#include <dimension2d.h>
#include <line3d.h>
#include <rect.h>
#include <vector3d.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qvgui
{

constexpr float kGalaxyWorldScale = 15.0f;
constexpr float kMin3DMapZoom = 10.0f;
constexpr float kMax3DMapZoom = 60.0f;
// A redraw runs over passes 0 to 20, the centre first.
constexpr int kGalaxyMapLastPass = 20;

// Clamped to 10 to 60; NaN gives the nearest bound, 60.
float Clamp3DMapZoom(float zoom);

// A galaxy at map position (x, y) stands at (15 y, 0, 15 x): world X grows with y, world Z with x.
irr::core::vector3df GalaxyWorldPosition(double x, double y);

// The camera over the map plane, looking at the view centre from above, tilted by the game camera's pitch.
struct GalaxyCamera
{
    irr::core::vector3df position;
    irr::core::vector3df target;
    irr::core::vector3df up{0.0f, 1.0f, 0.0f};
    float aspect = 1.0f;
};
// centre is (X, Z); pitch in degrees (0 to -45); the map's size in pixels.
GalaxyCamera PlaceGalaxyCamera(float centreX, float centreZ, float zoom, float pitchDegrees, int width, int height);

// The camera's upward direction on the screen (unit length, square to the view): labels stand above their
// galaxies along it.
irr::core::vector3df GalaxyScreenUp(const GalaxyCamera& camera);

// The ray from the camera through a point of the map (pixels from its top left corner) to the far plane
// (field of view pi/4, far 1000).
irr::core::line3df GalaxyCameraRay(const GalaxyCamera& camera, float px, float py, int width, int height);

// Where the ray meets the plane y = 0; none for a ray parallel to it.
std::optional<irr::core::vector3df> HitMapPlane(const irr::core::line3df& ray);

// The redraw's screen rectangles, in the map's pixels: the inner one of pass 0, the outer one of the last
// pass and the one between for pass k.
irr::core::recti InnerCullRect(int width, int height, float zoom, float pitchDegrees);
irr::core::recti OuterCullRect(int width, int height, float pitchDegrees);
irr::core::recti PassCullRect(const irr::core::recti& inner, const irr::core::recti& outer, int pass);
// The world box under a screen rectangle: its two corners' rays on the plane, 3 up and down.
irr::core::aabbox3df CullBox(const GalaxyCamera& camera, const irr::core::recti& rect, int width, int height);

// One galaxy the 3D map shows. The record is a copy: records of the universe are never held outside its lock.
struct Galaxy3DNode
{
    GalaxyRecord galaxy;
    float distanceSq = 0.0f;
    irr::core::vector3df position;
    irr::core::dimension2du labelSize;
    // The hit test counts it: on the layer, or linked to a galaxy of the layer that is not on every layer.
    bool hittable = true;
    // The redraw pass that last drew the node and its label.
    uint64_t drawnPass = 0;
    uint64_t labelledPass = 0;
};

// The galaxies' extent on the plane (X and Z); empty before the first node.
struct GalaxyWorldBounds
{
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
};

// Every known galaxy of the layer, and every cross-layer galaxy linked to a galaxy of it, in ascending id
// order, with their distances from the camera; bounds span them (all 0 for none). held is the galaxy map
// under its lock.
std::vector<Galaxy3DNode> BuildGalaxy3DNodes(const GalaxyMap& held, int32_t layerId,
                                             const irr::core::vector3df& camera, GalaxyWorldBounds& bounds);

// The view centre kept inside the bounds.
void ClampToBounds(float& centreX, float& centreZ, const GalaxyWorldBounds& bounds);

// Links to galaxies the universe does not hold are drawn as short stubs fanned around the galaxy in eight
// directions; counters count the stubs and links already drawn in each.
using StubCounters = std::array<int, 8>;
// The direction of the next stub of a galaxy at map position (x, y); the counter of the returned slot is
// raised and the stub's end, relative to the galaxy (X, Z), returned with it.
struct StubEnd
{
    int slot = 0;
    float dx = 0.0f;
    float dz = 0.0f;
};
StubEnd NextLinkStub(StubCounters& counters, double x, double y);

// The sphere's colour: the default one, by danger when the star map is coloured (a negative danger keeps
// the default), grey for an avoided galaxy then.
uint32_t Galaxy3DSphereColour(double danger, bool colouredStarMap, bool avoided);

// What one link looks like.
struct Galaxy3DLinkLook
{
    uint32_t start = 0;
    uint32_t end = 0;
    float halfWidth = 0.06f;
};
// The link's facts: its base colour (the current galaxy's pulse or the ordinary one), the team owning both
// ends (0: none or different), whether the player's ship belongs to it, and its place on the planned route,
// the slave's order route (slave-jump map only) and the autopilot's route.
struct Galaxy3DLinkFacts
{
    uint32_t baseColour = 0xAA70D1D2;
    int32_t sharedOwner = 0;
    bool playersTeam = false;
    bool onPlannedRoute = false;
    bool onOrderRoute = false;
    bool onAutopilotRoute = false;
};
Galaxy3DLinkLook LinkLook(const Galaxy3DLinkFacts& facts);
// The current galaxy's links pulse over 1600 ms of the game clock.
uint32_t CurrentGalaxyPulse(int64_t clockMs);
// A link to a galaxy the universe does not hold.
constexpr uint32_t kStubStart = 0x5070D1D2;
constexpr uint32_t kStubEnd = 0x30AAAAAA;

// One small dot on the circle around a galaxy (angle in degrees, in the plane).
struct MarkerDot
{
    float radius = 0.0f;
    float angleDegrees = 0.0f;
    uint32_t colour = 0;
    float size = 0.2f;
};
// The angle step of the dots: closer for an owned galaxy, whose flag stands beside it.
float MarkerDotStep(const GalaxyRecord& galaxy);
// The dots of the galaxy's bases (AI, user, team, mine, clockwise from 324 degrees) and of its hidden links
// (anticlockwise from 45 degrees); the hidden-link dots are counted in hiddenDots.
std::vector<MarkerDot> BaseAndHiddenLinkDots(const GalaxyRecord& galaxy, int& hiddenDots);

// The three special galaxies a link may lead to, by name in full; -1 for any other.
int SpecialGalaxyKind(const std::string& name);
// Their dots' colours.
uint32_t SpecialGalaxyColour(int kind);

// The size of a label's square billboard.
float LabelSize(float zoom, bool highlighted, int sizeMode);

} // namespace qvgui

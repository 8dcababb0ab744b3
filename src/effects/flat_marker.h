// Flat markers: textured flat meshes laid into the 3D view to mark places and objects (the autopilot's
// destination, order feedback, mission indicators, the markers the server asks for). Each marker is one
// node of "Models/UI/flat.obj" with a texture, a colour, a scale and an optional animation; it may follow an
// object and turn to point from the player's ship toward another. Markers are pooled: made on demand, handed
// out from a free list and given back to it, never deleted one by one. Main thread only.
#pragma once

#include <SColor.h>

#include <cstddef>
#include <cstdint>
#include <string>

class SpaceObject;

namespace irr::scene
{
class IAnimatedMeshSceneNode;
}

namespace effects
{

enum class FlatMarkerKind : int32_t
{
    kNone = 0,
    kGrow = 1,
    kShrink = 2,
    kPulse = 3,
    kBlink = 4,
};

// How a marker is set up.
struct FlatMarkerSetup
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    irr::video::SColor colour{0};
    // Milliseconds; 0 or less: the marker never ends by time.
    int32_t durationMs = -1;
    // A kind outside 0 to 4 counts as 0.
    int32_t kind = 0;
    float scale = 1.0f;
    // Milliseconds of one animation cycle; an animated kind with a period under 1 ms is not animated.
    float periodMs = 1.0f;
    // Stood up (45 degrees instead of 90 about X) and lifted 30 units.
    bool upright = false;
    // Empty: the marker is hidden.
    std::string texture;
    // Drawn again in the post processor's bright pass when not empty (graphics level 1 and up).
    std::string glowTexture;
};

class FlatMarker
{
public:
    FlatMarker();
    ~FlatMarker();
    FlatMarker(const FlatMarker&) = delete;
    FlatMarker& operator=(const FlatMarker&) = delete;

    // Configures the marker and shows it, or hides it when its texture is missing.
    void Setup(const FlatMarkerSetup& setup);
    // Hidden and idle: no follow, no turn, tag 0, back in the free list.
    void Reset();
    // The frame update at the game clock.
    void Update(int64_t now);

    // Shows or hides the marker and its node.
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }
    irr::scene::IAnimatedMeshSceneNode* Node() const { return node_; }
    FlatMarkerKind Kind() const { return kind_; }
    void SetKind(int32_t kind);
    double Heading() const { return heading_; }
    void SetHeading(double radians) { heading_ = radians; }

    // Set by owners that keep the marker; an expired held marker is only hidden.
    bool held = false;
    // The object the marker follows (0: it stays where it was put); it ends when the object goes.
    int32_t followId = 0;
    // Keeps turning to point from the player's ship toward the turn target.
    bool turn = false;
    int32_t turnTargetId = 0;
    // Set by the marker's user (order feedback tags its markers with the unit's id).
    int32_t tag = 0;

private:
    friend FlatMarker* AcquireFlatMarker();
    friend void ClearFlatMarkers();

    void Hide();
    void Expire();
    void Turn();
    void Follow(const SpaceObject* object);
    void Animate(int64_t now);

    irr::scene::IAnimatedMeshSceneNode* node_ = nullptr;
    FlatMarkerKind kind_ = FlatMarkerKind::kNone;
    float periodMs_ = 1.0f;
    float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;
    float baseScale_ = 1.0f;
    int64_t startTime_ = 0;
    int64_t cycleStart_ = 0;
    int64_t durationMs_ = -1;
    bool visible_ = false;
    bool upright_ = false;
    bool inFreeList_ = false;
    double heading_ = 0.0;
};

// A marker from the free list (a new one when the list is empty); the caller sets held, follow and turn.
FlatMarker* AcquireFlatMarker();
// Runs every marker's frame update; the main loop calls it once a frame.
void UpdateFlatMarkers();
// Resets and deletes every marker and drops the cached textures (the game status is reset).
void ClearFlatMarkers();
// Whether the address is a marker that lives.
bool IsFlatMarker(const void* marker);

// Counts for tests and benchmarks.
std::size_t FlatMarkerCount();
std::size_t FreeFlatMarkerCount();
std::size_t CachedFlatMarkerTextures();

// The markers' users.
// A marker the server asked for (not held); a follow id of an absent object shows nothing. Null when none
// was shown.
FlatMarker* ShowServerFlatMarker(const FlatMarkerSetup& setup, int32_t followId);
// The mission indicator of an object and the player's ship's directional indicator, by object id.
FlatMarker* MissionIndicatorOf(int32_t objectId);
FlatMarker* DirectionalIndicatorOf(int32_t shipId);

// Fills the hooks of the object model, the selection, the autopilot and the game status reset.
void InstallFlatMarkerServices();

} // namespace effects

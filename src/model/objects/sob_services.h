// What a space object asks of its neighbours: the game status (registry look-ups, the player's ship), the
// visages, the sound and the floating labels. Each subsystem fills its part at the client's set-up (the
// game status in InstallGameStatusServices). An empty entry means the neighbour is missing: the object then
// does without (no look-up result, no visage, no sound).
#pragma once

#include "core/hook_steps.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class BufIn;
class BufOut;
class SpaceObject;
class Visage;
class VisageSkin;

// The per-object looping sound source.
class SoundEmitter
{
public:
    virtual ~SoundEmitter() = default;
    virtual void SetPosition(float x, float y, float z) = 0;
};

// The view the clip test measures against: half the screen in pixels, the camera zoom and its centre.
struct ClipView
{
    float halfWidth = 960.0f;
    float halfHeight = 590.0f;
    float zoom = 1.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
};

// A tractor beam as the objects it pulls see it (the beam kind implements it). A beam lists itself in the
// pulled object's tractor sink with this interface as the faucet's owner.
class TractorPull
{
public:
    virtual ~TractorPull() = default;
    virtual class SpaceObject* PullSource() const = 0;
    virtual class SpaceObject* PullTarget() const = 0;
    virtual double Range() const = 0;
    virtual double RestLength() const = 0;
    virtual double Strength() const = 0;
    virtual double SourceMassFactor() const = 0;
    // The server's value of the beam; a towing ship is that much easier to detect.
    virtual double BeamValue() const = 0;
    virtual int32_t Mode() const = 0;
    // The direction in which the beam pulls the object (radians).
    virtual double PullAngle(const class SpaceObject& object) const = 0;
};

// The scene node that draws a husk's buff icons as rings around it (the effects' buff node implements it).
class BuffIcons
{
public:
    virtual ~BuffIcons() = default;
    // The two masks the icons were last laid out for.
    virtual bool ShowsMasks(uint64_t first, uint64_t second) const = 0;
    virtual void SetMasks(uint64_t first, uint64_t second) = 0;
    virtual void ClearIcons() = 0;
    // A small billboard with the texture and ARGB colour at the offset from the node.
    virtual void AddIcon(const std::string& texture, uint32_t argb, float x, float y, float z) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetFade(float fade) = 0;
};

// How a station's mission marker looks: a billboard of a size at an offset from the base.
struct MissionMarkerLook
{
    float width = 0.0f;
    float height = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    const char* texture = "";
    // Drawn over everything: no depth test and no depth writes.
    bool overAll = false;
};

struct SobServices
{
    // The registered object of an id (not the detached ones).
    SpaceObject* (*findSob)(int32_t id) = nullptr;
    // The object of an id kept alive out of space (ships docked in the player's base).
    SpaceObject* (*findDetachedSob)(int32_t id) = nullptr;
    SpaceObject* (*playerShip)() = nullptr;
    bool (*isFriendlyToPlayer)(const SpaceObject& object) = nullptr;

    // The visage factory and cache. createVisage(type) makes a visage of that kind or answers null.
    Visage* (*createVisage)(int32_t visageType) = nullptr;
    Visage* (*findCachedVisage)(int32_t visageId) = nullptr;
    void (*unserializeVisage)(Visage& visage, BufIn& in) = nullptr;
    void (*serializeVisage)(const Visage& visage, BufOut& out) = nullptr;
    int32_t (*visageId)(const Visage& visage) = nullptr;
    int8_t (*visageTypeId)(const Visage& visage) = nullptr;
    // Visages are shared by reference count (a copied object shares its original's); the cache holds
    // its own share.
    void (*grabVisage)(Visage* visage) = nullptr;
    void (*releaseVisage)(Visage* visage) = nullptr;

    // Starts the name (".wav" already appended) looping at a position, or answers null when sound is off.
    std::shared_ptr<SoundEmitter> (*playLoopingSound)(const std::string& file, float x, float y, float z,
                                                      float minDistance, float maxDistance) = nullptr;
    void (*updateFloaty)(SpaceObject& object, bool flag) = nullptr;
    // The object leaves space: its floating label, small-target frame, mission indicator and effect
    // bindings go, in this order, each a step of the subsystem that keeps it.
    HookSteps<SpaceObject&> objectLeaves{"floatingLabel", "smallTarget", "missionIndicator", "effectBindings"};
    // The object dies: its small-target frame, mission indicator, effect bindings and the particle systems
    // held with it go, in this order.
    HookSteps<SpaceObject&> objectDestroyed{"smallTarget", "missionIndicator", "effectBindings", "particleSystems"};
    // Makes or releases the object's mission indicator after m_missionIndicator changed.
    void (*updateMissionIndicator)(SpaceObject& object) = nullptr;
    // Shows the indicator while the object is friendly to the player.
    void (*showMissionIndicator)(SpaceObject& object, bool shown) = nullptr;
    // Plays "sound/" + name once at a position in sound category 2 at the default volume.
    void (*playSoundAt)(const std::string& name, int32_t x, int32_t y) = nullptr;
    // Plays the file once, not placed, in sound category 2 at the default volume.
    void (*playSoundFile)(const std::string& file) = nullptr;
    // The player's ship's detail record was read: the inventory windows show its items again.
    void (*playerShipDetailsRead)(int32_t shipId) = nullptr;

    // The registry's index of objects with a signature field and its body index.
    const std::map<int32_t, SpaceObject*>* (*signatureFieldIndex)() = nullptr;
    const std::map<int32_t, SpaceObject*>* (*bodyIndex)() = nullptr;
    SpaceObject* (*currentTarget)() = nullptr;
    bool (*hasDockedBase)() = nullptr;
    // The base the player is docked in (a SpaceBase), or null.
    SpaceObject* (*dockedBase)() = nullptr;
    // The registry's index of targetable objects.
    const std::map<int32_t, SpaceObject*>* (*targetableIndex)() = nullptr;
    double (*characterLevel)() = nullptr;
    // The target-data message names the current target: its values that the message sent (absent ones
    // stay as they are).
    void (*setTargetData)(std::optional<int32_t> value, std::optional<int16_t> shortValue) = nullptr;
    // A buff forced or stopped the player's turn: the autopilot tries its errand again.
    void (*autopilotRetry)() = nullptr;
    // Squad and team membership of a character (the social windows).
    bool (*isSquadMember)(int32_t characterId) = nullptr;
    bool (*isTeamMember)(int32_t characterId) = nullptr;

    // The scene side (visages' graphs in the object scene graph). Without it nothing is drawn: visages
    // count as attached, graphs as absent, and nothing is clipped.
    bool (*visageBudget)(int32_t sobType, bool force) = nullptr;
    // Lets the visage build its graph for the object, moving the role nodes of the old graph; answers
    // the new graph's handle or -1.
    int32_t (*attachVisageGraph)(SpaceObject& object, int32_t oldGraph) = nullptr;
    void (*releaseGraph)(int32_t graph) = nullptr;
    // Takes the graph's root out of the scene or puts it back; false when the graph has no root node.
    bool (*setGraphInScene)(int32_t graph, bool inScene) = nullptr;
    float (*graphHeight)(int32_t graph) = nullptr;
    // The player's detection of the object (0 to 1), for its backdrop billboard.
    float (*playerDetectionFactor)(const SpaceObject& object) = nullptr;
    // The backdrop billboard (the icon, attachment point 2 of the object's graph): made on first use with the
    // object's target-panel image and shown at the opacity, or taken out of the scene.
    void* (*showNameBillboard)(SpaceObject& object, float alpha) = nullptr;
    void (*removeNameBillboard)(SpaceObject& object) = nullptr;
    // Whether the visage still lives (it is dropped otherwise).
    bool (*visageValid)(const Visage& visage) = nullptr;
    // The visage places its graph at the object and the object scene graph updates it (the renderer).
    void (*placeVisageGraph)(SpaceObject& object, int32_t graph, int64_t now) = nullptr;
    // Whether the visage lets its object be clipped.
    bool (*visageClips)(const Visage& visage) = nullptr;
    ClipView (*clipView)() = nullptr;

    // The small-target frames of the ship windows (SmallTargetsManager). add makes a frame unless the
    // object is listed or excluded; addSquadMember makes one unless it is listed; remove drops the frame.
    void (*addSmallTarget)(SpaceObject* object) = nullptr;
    void (*addSquadSmallTarget)(SpaceObject& object) = nullptr;
    void (*removeSmallTarget)(SpaceObject& object) = nullptr;
    // The player's ship's HUD state: a wormhole or a dock within reach, and the dock button's tooltip.
    void (*playerDockState)(bool wormholeNear, bool dockNear, const std::string& tooltip) = nullptr;
    // The directional mission indicator of the player's ship (a flat marker): made when make is set and it
    // does not exist yet, then aimed at the target (none: not aimed) in the mode and shown or hidden.
    void (*directionalIndicator)(SpaceObject& ship, const SpaceObject* target, int32_t mode, bool shown,
                                 bool make) = nullptr;

    // The team flag image of a husk, kept in the attachment map under its id: attach finds or makes it and
    // hangs it under the object's main node; remove deletes it and erases its entry.
    void (*attachTeamFlag)(SpaceObject& husk) = nullptr;
    void (*removeTeamFlag)(int32_t objectId) = nullptr;

    // Buff icons: the buff node of a graph (null when the handle is -1 or stale); a new node under the
    // object's main node with its rotation animator, upright for bases that lie flat (null without a main
    // node or when the graph refuses it); detaching a graph's buff node; the count of live buff nodes.
    BuffIcons* (*findBuffNode)(int32_t graph) = nullptr;
    BuffIcons* (*makeBuffNode)(SpaceObject& object, bool upright) = nullptr;
    void (*removeBuffNode)(int32_t graph) = nullptr;
    int32_t (*liveBuffNodes)() = nullptr;
    // The effects detail level of the engine manager; -1 without one.
    int32_t (*effectsDetailLevel)() = nullptr;
    // Whether the key action that hides the interface is held.
    bool (*interfaceHidden)() = nullptr;
    // The engine's real-time clock in ms.
    int64_t (*realTimeMs)() = nullptr;

    // A station's mission marker: a billboard under the base's main node (null without one or when the
    // engine dropped it), released, or shown and hidden (false when its guard words are broken).
    void* (*makeMissionMarker)(SpaceObject& base, const MissionMarkerLook& look) = nullptr;
    void (*releaseMissionMarker)(void* marker) = nullptr;
    bool (*showMissionMarker)(void* marker, bool shown) = nullptr;

    // Gives the scalable node of the object's graph a uniform scale (a wormhole's eased size).
    void (*scaleGraph)(int32_t graph, float scale) = nullptr;
    // The point of the world plane under a screen point; false without a scene.
    bool (*screenToWorldPlane)(int32_t screenX, int32_t screenY, double& x, double& y) = nullptr;
    // The kind byte of a laser visage; -1 for any other visage.
    int32_t (*laserVisageKind)(const Visage& visage) = nullptr;
    // Plays the file once, not placed, in sound category 2 at the volume (0 to 1).
    void (*playSoundFileAtVolume)(const std::string& file, float volume) = nullptr;
    // Silences every sound that plays (an object's sound arrives while sound is off in the settings).
    void (*stopAllSounds)() = nullptr;

    // The object's visage skin, which the object owns: deleted with the object or when another replaces it;
    // told when the object loses it or takes it; asked when the object is about to store a visage (it may
    // put another in its place, giving the caller a share of that one).
    void (*deleteVisageSkin)(VisageSkin* skin) = nullptr;
    void (*removeVisageSkin)(VisageSkin& skin, SpaceObject& object) = nullptr;
    void (*applyVisageSkin)(VisageSkin& skin, SpaceObject& object) = nullptr;
    void (*substituteVisage)(const VisageSkin& skin, Visage*& visage, SpaceObject& object) = nullptr;
    // The object's skin changed: the ships window shows the ship again.
    void (*visageSkinChanged)(SpaceObject& object) = nullptr;
    // The object's hidden state (0 shown) reaches the target markers and its selection ring.
    void (*hiddenStateChanged)(SpaceObject& object, int32_t state) = nullptr;
};

SobServices& GetSobServices();

// The player's ship and the docked base through the services; null when they are missing.
SpaceObject* LookUpPlayerShip();
SpaceObject* LookUpDockedBase();
// The registered object of an id; null when there is none or the registry is missing.
SpaceObject* LookUpSob(int32_t id);

// Projectiles' neighbours (the visual budget and the plasma visuals' size).
struct ProjectileServices
{
    // Whether the player is logged in (the lag killer's level then thins projectile visuals).
    bool (*loggedIn)() = nullptr;
    // A bare object graph (graph type 0, flags 0x0F20) under the common parent of space objects for an
    // object that gets no visuals; answers its handle or -1.
    int32_t (*makeBareGraph)(SpaceObject& object) = nullptr;
    // The kind number of a plasma visage, or -1 when the visage is of another class.
    int32_t (*plasmaVisageKind)(const Visage& visage) = nullptr;
    // Scales the root node of a graph on all three axes; false when the graph has no root node.
    bool (*scaleGraphRoot)(int32_t graph, float x, float y, float z) = nullptr;
    // Sizes the root node when it is a billboard; false otherwise.
    bool (*sizeRootBillboard)(int32_t graph, float width, float height) = nullptr;
};
ProjectileServices& GetProjectileServices();

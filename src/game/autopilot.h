// The autopilot: flies the player's own ship to a point, a station (and docks), a wormhole (and jumps), or
// along a route of galaxies, by setting the ship's thrust and turn bytes every frame as the keys would and
// reporting the ship's motion to the server. Failures are red lines in the chat's "Event" channel. Main
// thread only, except the avoid sets (game/universe/galaxy_route.h), which the galaxy maps read under
// universeLock.
#pragma once

#include <cstdint>
#include <list>
#include <string>

class SpaceObject;

enum AutopilotStateValue : int32_t
{
    AP_OFF = 0,
    AP_TO_POINT = 1,
    // Flying to the station targetSobId and docking there.
    AP_DOCK = 2,
    // Following the route through wormholes.
    AP_GALAXY_ROUTE = 3,
    // Following the route, then docking at finalBaseId.
    AP_ROUTE_THEN_DOCK = 4,
    // Braking to a full stop after an errand or a failure.
    AP_STOPPING = 5,
    // Flying to the wormhole targetSobId and jumping through it.
    AP_WORMHOLE = 6,
    // Paused until retryDue, then back to savedState.
    AP_RETRY_WAIT = 7,
};
extern int32_t AutopilotState;

// The rest of the autopilot's state; one instance for the whole run.
struct AutopilotRecord
{
    // The player's ship seen last (a change means a new ship) and its size then.
    int32_t shipId = 0;
    double shipSize = 0.0;
    int32_t targetX = 0;
    int32_t targetY = 0;
    // The station or wormhole flown to; 0 for none.
    int32_t targetSobId = 0;
    int32_t finalBaseId = 0;
    int32_t savedState = AP_OFF;
    // The galaxies still to enter, next first (the current galaxy is not in it).
    std::list<int32_t> route;
    // The jumps the status text shows.
    int32_t routeJumps = 0;
    int32_t retriesLeft = 5;
    int64_t retryDue = 0;
    // Unsuccessful jump requests toward the current route step.
    int32_t jumpAttempts = 0;
    // A jump toward the current route step was asked for and not judged yet.
    bool jumpRequested = false;
    // Game-clock times of the last position report the autopilot sent (0 after a stop) and of an extra
    // one due (0: none).
    int64_t lastSend = 0;
    int64_t nextSend = 0;
    // The thrust or turn byte changed since the last position report.
    bool positionDirty = false;
    // The lowest signature x 100 of the ship seen since the last jump.
    double signatureLow = 9999.0;
    bool showStatus = false;
    // ": Travelling to <galaxy>. ", ": Docking into <station>. ", ": Jumping through <wormhole>" or empty.
    std::string statusDestination;
    // The flat marker at the destination point (the markers' handle), or null.
    void* destMarker = nullptr;
};
AutopilotRecord& Autopilot();

// Whether the last jump request has been answered. A request sets it false; the jump result, the text
// "You are too far from the wormhole" and 15 s of game clock without an answer set it true.
extern bool JumpAnswered;
// The game-clock time of the last jump request.
extern int64_t JumpRequestTime;
inline constexpr int64_t kJumpAnswerTimeoutMs = 15000;
// A jump request was written: a jump is under way until the server answers.
void NoteJumpRequested();

// Docking replies as the autopilot follows them; the dock request and the server's answers write them.
enum DockReply : int32_t
{
    DOCK_NONE = 0,
    DOCK_ASKED = 1,
    DOCK_SENT = 2,
    DOCK_REFUSED = 3,
    DOCK_DONE = 4,
};
extern int32_t DockReplyState;

// The per-frame step ("MainLoop->1.2.4").
void AutopilotUpdate();
// Fly to the point; refused (the running errand goes on) when the point lies in strong interference.
void AutopilotStart(double x, double y);
// Fly to the station and dock; nothing when the id is not registered.
void AutopilotDock(int32_t baseId, bool checkInterference);
// Plan a route to the galaxy (avoiding what the player avoids) and follow it.
void AutopilotToGalaxy(int32_t galaxyId);
// Fly to the wormhole and jump through it.
void AutopilotToWormhole(const SpaceObject& wormhole);
// Ends every errand.
void AutopilotStop();
// The ship's steering was taken over: pause and retry in 3 s, five times per errand.
void AutopilotRetry();
// Whether the summed interference at the point is at most 0.3; tells the player when it is not.
bool AutopilotInterferenceOk(int32_t x, int32_t y);
// Toggles the galaxy (or, byTeam, its owning team) in the avoid sets.
void AutopilotAvoidGalaxy(int32_t galaxyId, bool byTeam);
// The game set-up's step: the status text starts empty, and so does the route.
void AutopilotStatusText();

// The steps of the errands (tests call them one by one).
bool AutopilotSteer(double radius, bool precise);
bool AutopilotBrakeToStop();
bool AutopilotWormholeStep();
bool AutopilotDockStep();
void AutopilotShowStatus();
void AutopilotShowDestinationMarker(double x, double y);

// The fly-to action for a chosen object: a wormhole is jumped through, a station or player base docked
// at, anything else flown to. (Orders to selected slave ships come with the group orders.)
void AutopilotToObject(const SpaceObject& object);
// The go-to action of the 3D view and the target box; null does nothing. (Orders to a selected group come
// with the group orders.)
void GoToSpaceObject(const SpaceObject* object);

// How the destination marker looks (the flat markers' setup values, in their order).
struct DestinationMarkerLook
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t first = -1;
    int32_t lifetime = 30000;
    int32_t mode = 2;
    float scale = 1.0f;
    float size = 500.0f;
    int32_t last = 0;
    const char* texture = "UI/Images/Misc/target.png";
    const char* secondTexture = "UI/Images/Misc/targetB.png";
};

// What the autopilot asks of higher layers; an empty entry is skipped.
struct AutopilotHooks
{
    // The status text ("ap_status_text"); empty when nothing is flown.
    void (*publishStatus)(const std::wstring& text) = nullptr;
    // A flat marker set up as the look says, or null; and its release.
    void* (*acquireDestinationMarker)(const DestinationMarkerLook& look) = nullptr;
    void (*releaseDestinationMarker)(void* marker) = nullptr;
    // Both galaxy maps: the route or the avoid sets changed.
    void (*routeChanged)() = nullptr;
    void (*avoidSetsChanged)() = nullptr;
    // The ship-control actions' dock request and jump request.
    void (*dockOrStartTrade)() = nullptr;
    void (*requestWormholeJump)(int32_t wormholeId) = nullptr;
    // The units selected in the 3D view are ordered to act on the object; false when none is selected.
    bool (*orderSelectedUnits)(const SpaceObject& object) = nullptr;
};
AutopilotHooks& GetAutopilotHooks();

// Fills what the model and the client messages ask of the autopilot: the ship's retry on a steering
// takeover and the jump request's flag.
void InstallAutopilotServices();

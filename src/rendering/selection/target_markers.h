// Flat markers on the plane of play under space objects: the inside and outside markers under the current
// target, the ghost marker under the hovered object, and the selection rings of the player's own units with
// their order icons. TargetRingsUpdate keeps them in step once per frame. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>

class SpaceObject;
struct OrderFeedback;

namespace irr::scene
{
class CFlatPlaneSceneNode;
class ISceneManager;
} // namespace irr::scene

// An order's target: a point and an object (0: none).
struct OrderTarget
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t objectId = 0;
    bool operator==(const OrderTarget&) const = default;
};

class TargetMarker
{
public:
    enum Mode : int32_t
    {
        kFixed = 1,
        kHeading = 2,
        kTowardObject = 3,
        kTowardPoint = 4,
    };

    // Binds the marker to the object (none: unbound) and dresses it: colour (ARGB), mode, the object or
    // point it turns toward, "Textures/Misc/" + name, size factor and angle offset in degrees.
    void Setup(uint32_t colour, int32_t mode, const std::optional<OrderTarget>& offset, SpaceObject* object,
               const std::string& name, float size, float angle);
    // Turns or hides the marker; true when it released itself (its object left the targetable index).
    bool Update();
    // Unlinks the marker from every holder and destroys it.
    void Release();

    std::string texturePath;
    int32_t mode = 0;
    int32_t fixedX = 0;
    int32_t fixedY = 0;
    int32_t originId = 0;
    irr::scene::CFlatPlaneSceneNode* node = nullptr;
    int32_t objectId = 0;
    float angleOffset = 0.f;
    float currentAngle = -1.f;
    float size = 0.f;
    int64_t lastTurnTime = 0;
    bool shown = true;
    uint32_t colour = 0;
};

struct SelectionRing
{
    int32_t objectId = 0;
    TargetMarker* icon = nullptr;
    TargetMarker* ring = nullptr;
    // Raised while the object is hidden; the ring's look stays as it is while it is not 0.
    int16_t hideCount = 0;
};

// The three single markers, the object the small target frames report as hovered, the hovered id seen last
// and the hovered own unit's order record. Whether any own unit is in view is the drag box's active flag,
// which only TargetRingsUpdate writes.
extern TargetMarker* insideMarker;
extern TargetMarker* outsideMarker;
extern TargetMarker* ghostMarker;
// The arrow the target panel's pictures show; like the single markers, forgotten when it is released.
extern TargetMarker* previewArrowMarker;
extern int32_t hoverOverrideId;
extern int32_t lastHoverId;
extern std::shared_ptr<OrderFeedback> hoverFeedback;

// The scene manager the markers' nodes are made with (the drag box's, from its Begin).
void SetMarkerSceneManager(irr::scene::ISceneManager* sceneManager);

TargetMarker* AcquireTargetMarker();
void SetTargetMarkerVisible(TargetMarker* marker, bool shown);
// Takes the marker's node out of the scene, wherever it hangs.
void DetachTargetMarkerNode(TargetMarker& marker);
void UpdateTargetMarkers();
// The per-frame step (only while logged in).
void TargetRingsUpdate();
// The live markers, oldest first.
const std::list<std::unique_ptr<TargetMarker>>& LiveTargetMarkers();
// Releases every marker and forgets the rings and single markers (the end of the client's run).
void ReleaseAllTargetMarkers();

// The relation colour of an object (ARGB).
uint32_t RelationColour(uint8_t relation);

SelectionRing* AddSelectionRing(SpaceObject* object);
void RemoveSelectionRing(SpaceObject* object);
void ToggleSelectionRing(SpaceObject* object);
void EraseSelectionRing(SelectionRing* ring);
void EraseAllSelectionRings();
SelectionRing* FindTargetMarker(int32_t objectId);
const std::list<SelectionRing>& SelectionRings();
void LoadRtsRingTextures(SelectionRing* ring, int32_t orderType, const std::optional<OrderTarget>& target,
                         SpaceObject* object);
// An object's hidden state reaches its ring: hidden parts leave the scene and the count rises; shown (0)
// lowers the count and, at 0, brings both parts back. The two target markers follow the state.
void TargetMarkersFollowHiddenState(SpaceObject& object, int32_t state);

// Whether the object has the player's ship's owner (a real one: 0 and -1 name none).
bool SharesPlayersOwner(const SpaceObject& object, const SpaceObject* playerShip);
// Whether the object is one of the player's own units: the ship's owner (not 0), or a ship that answers to
// the player (its friend bit).
bool IsOwnUnit(const SpaceObject& object, const SpaceObject* playerShip);
// Whether the object is one of the docked base's docked ships.
bool IsDockedInPlayerBase(const SpaceObject& object);

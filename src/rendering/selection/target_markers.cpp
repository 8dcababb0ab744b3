/*
 * Owns the textured planes that mark space objects: the target's inside and outside markers, the
 * ghost on the hovered object, and an icon and a ring for each selected unit. AcquireTargetMarker
 * creates a marker, Setup gives it a look and binds it to an object, Update turns it, and Release
 * destroys it and clears the globals and ring entries that point to it. TargetRingsUpdate drives
 * this in game, handling the target first, then the hover, then the turning of the live markers.
 * Marker pointers are borrowed from liveMarkers and are valid only until Release.
 */
#include "rendering/selection/target_markers.h"

#include "core/process_values.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "model/objects/husk.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/flat_plane_node.h"
#include "rendering/object_scene_graph.h"
#include "rendering/selection/drag_selection.h"
#include "rendering/selection/order_feedback.h"
#include "rendering/selection/picking.h"
#include "rendering/selection/selection_hooks.h"
#include "services/game_state.h"

#include <glog/logging.h>

#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <map>

// Null while the marker does not exist. These point into liveMarkers and own nothing.
TargetMarker* insideMarker = nullptr;
TargetMarker* outsideMarker = nullptr;
TargetMarker* ghostMarker = nullptr;
TargetMarker* previewArrowMarker = nullptr;
// A nonzero id makes that object the hovered one ahead of the mouse, as long as it is registered.
int32_t hoverOverrideId = 0;
// The hovered id of the previous update, 0 for none; a difference tells TargetRingsUpdate that the
// hover moved.
int32_t lastHoverId = 0;
// The record whose text the hover put up, held so that the text can still be hidden once nothing
// is hovered.
std::shared_ptr<OrderFeedback> hoverFeedback;

namespace selection
{
SelectionHooks& GetSelectionHooks()
{
    static SelectionHooks hooks;
    return hooks;
}
} // namespace selection

namespace
{
constexpr double kDegreesPerRadian = 57.29577951308232;
// Applied to the game clock in milliseconds: a half turn takes 360 ms.
constexpr float kTurnDegreesPerMs = 0.5f;
constexpr uint32_t kRingColour = 0xFFC0F8FD;
constexpr float kRingSize = 29.0f;
constexpr float kTargetMarkerSize = 26.0f;
constexpr int32_t kHideInterfaceAction = 54;

// The sole owner of the markers. Their addresses stay the same while others come and go.
std::list<std::unique_ptr<TargetMarker>> liveMarkers;
// A list rather than a vector, because FindTargetMarker and AddSelectionRing hand out pointers to
// entries that must survive the adding and erasing of others.
std::list<SelectionRing> rings;
irr::scene::ISceneManager* markerScene = nullptr;
// Loaded once per path and held for the rest of the run; a failed load stays empty.
std::map<std::string, irr::video::ITexture*> markerTextures;

SpaceObject* FindRegistered(int32_t id)
{
    const auto found = sobs.find(id);
    return found != sobs.end() ? found->second : nullptr;
}

SpaceObject* FindTargetable(int32_t id)
{
    const auto found = targetableSobs.find(id);
    return found != targetableSobs.end() ? found->second : nullptr;
}

irr::scene::ISceneNode* ObjectNode(const SpaceObject& object)
{
    const int32_t handle = object.GetSceneObjectId();
    if (handle == -1)
        return nullptr;
    return GetGraphNodeByRoleColumnA(static_cast<uint32_t>(handle), 0);
}

// As a child of the object's node the marker moves along with it. Nothing happens if either node
// is missing.
void Attach(TargetMarker& marker, const SpaceObject& object)
{
    irr::scene::ISceneNode* parent = ObjectNode(object);
    if (marker.node != nullptr && parent != nullptr)
        parent->addChild(marker.node);
}

// Takes the node off its parent, which gives up the parent's reference; the marker's own reference
// keeps the node alive for a later Attach.
void Detach(TargetMarker& marker)
{
    if (marker.node != nullptr)
        marker.node->remove();
}

irr::video::ITexture* MarkerTexture(const std::string& path)
{
    if (const auto found = markerTextures.find(path); found != markerTextures.end())
        return found->second;
    irr::video::ITexture* texture = nullptr;
    irr::video::IVideoDriver* driver = markerScene != nullptr ? markerScene->getVideoDriver() : nullptr;
    if (driver != nullptr)
        texture = driver->getTexture(path.c_str());
    // The extra reference is given back in ReleaseAllTargetMarkers. A failure is stored as well,
    // so the same path is neither tried nor logged again on each update.
    if (texture == nullptr)
        LOG(ERROR) << "Failed to load texture " << path;
    else
        texture->grab();
    markerTextures[path] = texture;
    return texture;
}

// Objects other than husks count as fully detected and so pass the 0.01 thresholds in
// TargetRingsUpdate.
double DetectionFactor(SpaceObject& object)
{
    return object.IsHusk() ? PlayerDetectionFactor(static_cast<Husk&>(object)) : 1.0;
}

bool NeverShowsInside(int32_t kind)
{
    switch (kind)
    {
    case 1:
    case 2:
    case 3:
    case 8:
    case 9:
    case 13:
    case 14:
    case 20:
    case 23:
    case 26:
    case 31:
        return true;
    default:
        return false;
    }
}

void Release(TargetMarker*& marker)
{
    if (marker != nullptr)
        marker->Release();
    marker = nullptr;
}

// Brings an angle into [0, 360].
float Wrap(float angle)
{
    // Both ends are allowed: 360 stays 360, -90 becomes 270 and 725 becomes 5.
    while (angle < 0.f)
        angle += 360.f;
    while (angle > 360.f)
        angle -= 360.f;
    return angle;
}

// One turn from a toward d, at most step degrees, the way the markers turn.
float LimitedTurn(float a, float d, float step)
{
    // Angles that share one of these half circles can be compared directly; other pairs turn
    // through 0. With a step of 15, going from 350 to 20 leaves 30 to turn and gives 365, wrapped
    // to 5, while going from 10 to 340 gives -5, wrapped to 355.
    const bool direct = (a <= 180.f && d <= 180.f) || (a >= 180.f && d >= 180.f) ||
                        (a >= 90.f && a <= 270.f && d >= 90.f && d <= 270.f);
    if (direct)
    {
        // Landing on d once it is within one step keeps the marker from swinging past it and back.
        if (std::fabs(d - a) <= step)
            return d;
        return a + (d > a ? step : -step);
    }
    if (a >= 180.f)
    {
        const float remaining = (360.f - a) + d;
        return remaining <= step ? d : Wrap(a + step);
    }
    const float remaining = a + (360.f - d);
    return remaining <= step ? d : Wrap(a - step);
}

// The textures and marker modes for one order type, passed on to Setup. A null icon means the look
// has a ring alone.
struct RingLook
{
    const char* icon;
    int32_t iconMode;
    const char* ring;
    int32_t ringMode;
};

// Order types 1 to 10; 1 and every type outside the table take the plain selection ring.
const RingLook kRingLooks[] = {
    {nullptr, 0, "RtsRings/rtsSelection.png", TargetMarker::kFixed},
    {"RtsRings/rtsAttack.png", 3, "RtsRings/rtsSelectionFeedback.png", 3},
    {"RtsRings/rtsHeal.png", 3, "RtsRings/rtsSelectionFeedback.png", 3},
    {"RtsRings/rtsMove.png", 4, "RtsRings/rtsSelectionFeedback.png", 4},
    {"RtsRings/rtsDock.png", 3, "RtsRings/rtsSelectionFeedback.png", 3},
    {"RtsRings/rtsWarp.png", 3, "RtsRings/rtsSelectionFeedback.png", 3},
    {"RtsRings/rtsGuard.png", 4, "RtsRings/rtsSelectionFeedback.png", 4},
    {"RtsRings/rtsGuardStill.png", 2, "RtsRings/rtsSelectionStill.png", 2},
    {"RtsRings/rtsGuard.png", 3, "RtsRings/rtsSelectionFeedback.png", 3},
    {"RtsRings/rtsScoop.png", 4, "RtsRings/rtsSelectionFeedback.png", 4},
};

// Finds the hovered object by priority: the override, then nothing while the drag box is open,
// then a hover pick at the mouse position. An override that is no longer registered falls through
// to the mouse.
SpaceObject* HoveredObject()
{
    if (hoverOverrideId != 0)
        if (SpaceObject* object = FindRegistered(hoverOverrideId))
            return object;
    if (mouse_selection::GetState().active && mouse_selection::BoxOpen())
        return nullptr;
    const auto mouse = selection::GetSelectionHooks().mousePosition;
    if (mouse == nullptr)
        return nullptr;
    const std::optional<irr::core::position2di> at = mouse();
    if (!at)
        return nullptr;
    return PickObjectAt(at->X, at->Y, 2);
}

bool IsOwnSpaceshipUnit(const SpaceObject* object, const SpaceObject* ship)
{
    return object != nullptr && ship != nullptr && object->IsSpaceship() && IsOwnUnit(*object, ship);
}

} // namespace

bool SharesPlayersOwner(const SpaceObject& object, const SpaceObject* playerShip)
{
    // 0 and -1 name no owner: objects without one are nobody's units.
    return playerShip != nullptr && object.m_ownerId != 0 && object.m_ownerId != -1 &&
           object.m_ownerId == playerShip->m_ownerId;
}

// The husk test does not need the player's ship, so a null ship asks for that test alone;
// TargetRingsUpdate uses it this way.
bool IsOwnUnit(const SpaceObject& object, const SpaceObject* playerShip)
{
    if (SharesPlayersOwner(object, playerShip))
        return true;
    return object.IsHusk() && static_cast<const Husk&>(object).IsAlwaysVisible();
}

bool IsDockedInPlayerBase(const SpaceObject& object)
{
    const SpaceBase* base = GetDockedBase();
    return base != nullptr && base->HasDockedShip(object.m_id);
}

uint32_t RelationColour(uint8_t relation)
{
    switch (relation)
    {
    case 1:
        return 0xFFFF3F51;
    case 2:
        return 0xFF0BD88A;
    case 3:
        return 0xFF009AD5;
    default:
        return 0xFFC0F8FD;
    }
}

void SetMarkerSceneManager(irr::scene::ISceneManager* sceneManager)
{
    markerScene = sceneManager;
}

// Without a scene manager the marker gets no node; the code that uses markers checks for that and
// still keeps their state.
TargetMarker* AcquireTargetMarker()
{
    auto marker = std::make_unique<TargetMarker>();
    if (markerScene != nullptr)
    {
        auto* node = new irr::scene::CFlatPlaneSceneNode(markerScene, 0.5f);
        // Made without a parent, the node holds itself: let that go, the marker's reference is the one.
        node->setParent(nullptr);
        irr::video::SMaterial& material = node->getMaterial(0);
        // The plane shows from both sides and is hidden by nearer geometry, but does not write
        // depth, so its transparent parts cannot cut holes into what is drawn later.
        material.setFlag(irr::video::EMF_BACK_FACE_CULLING, false);
        material.setFlag(irr::video::EMF_ZBUFFER, true);
        material.setFlag(irr::video::EMF_ZWRITE_ENABLE, false);
        material.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
        // Lit without lights: the colour shows through the emissive term alone.
        material.AmbientColor = irr::video::SColor(0xFF000000);
        material.MaterialTypeParam = 0.005f;
        node->setRotation({90.f, 0.f, 0.f});
        node->setPosition({0.f, 0.f, 0.f});
        marker->node = node;
    }
    liveMarkers.push_back(std::move(marker));
    return liveMarkers.back().get();
}

// Cheap enough to call on each update: the texture is changed only for a new path, and the scale
// only for a new object or a new size.
void TargetMarker::Setup(uint32_t colourArgb, int32_t newMode, const std::optional<OrderTarget>& offset,
                         SpaceObject* object, const std::string& name, float newSize, float angle)
{
    const std::string path = "Textures/Misc/" + name;
    // Update does not turn a fixed marker, so its angle is applied here. The comparison needs the
    // old angleOffset and must come before the assignment below.
    if (newMode == kFixed && angle != angleOffset && node != nullptr)
    {
        const irr::core::vector3df rotation = node->getRotation();
        node->setRotation({rotation.X, rotation.Y, angle});
    }
    angleOffset = angle;
    if (node != nullptr)
    {
        irr::video::SMaterial& material = node->getMaterial(0);
        // The path is read back from the texture in use, so the comparison goes by what the plane
        // really carries.
        if (material.getTexture(0) != nullptr)
            texturePath = material.getTexture(0)->getName().getPath().c_str();
        if (path != texturePath)
        {
            irr::video::ITexture* texture = MarkerTexture(path);
            material.setTexture(0, texture);
            texturePath = path;
        }
    }
    else
        texturePath = path;
    // Clearing these first keeps a former order's goal from leaking into the new mode. Without an
    // offset the goal stays 0.
    originId = 0;
    fixedX = fixedY = 0;
    if (newMode == kTowardObject)
        originId = offset ? offset->objectId : 0;
    else if (newMode == kTowardPoint && offset)
    {
        fixedX = offset->x;
        fixedY = offset->y;
    }
    mode = newMode;
    colour = colourArgb;
    if (node != nullptr)
    {
        // Both terms are set because, with the ambient colour black and no lights, the emissive
        // one is what shows.
        node->getMaterial(0).DiffuseColor = irr::video::SColor(colourArgb);
        node->getMaterial(0).EmissiveColor = irr::video::SColor(colourArgb);
    }
    // The scale is the object's size / 32 times the marker size: an object of 64 with a marker of
    // 26 gives 2 * 26 = 52. Without an object, 100 stands in for the size.
    float base = object != nullptr ? static_cast<float>(object->m_size) : 100.f;
    base *= 0.03125f;
    const float scale = std::max(base, 0.f) * newSize;
    const int32_t newId = object != nullptr ? object->m_id : 0;
    // A visible marker moves to the new object's node at once. A hidden one just takes the new id,
    // and SetTargetMarkerVisible attaches it when it is shown.
    if (newId != objectId)
    {
        if (object != nullptr && shown)
        {
            Detach(*this);
            Attach(*this, *object);
        }
        if (node != nullptr)
            node->setScale({scale, scale, scale});
        size = newSize;
        objectId = newId;
    }
    else if (newSize != size)
    {
        if (node != nullptr && object != nullptr)
            node->setScale({scale, scale, scale});
        size = newSize;
    }
}

// Returns true only when the marker has released itself. It is destroyed by then, and the iterator
// that led to it is invalid, so the caller must not touch either.
bool TargetMarker::Update()
{
    const auto held = selection::GetSelectionHooks().actionHeld;
    if (held != nullptr && held(kHideInterfaceAction) && shown && objectId != 0)
    {
        Detach(*this);
        shown = false;
    }
    if (!shown || objectId == 0)
        return false;
    // An object that has left the targetable ones takes its marker with it.
    SpaceObject* object = FindTargetable(objectId);
    if (object == nullptr)
    {
        Release();
        return true;
    }
    double c = 0.0;
    switch (mode)
    {
    case 0:
    case kFixed:
        return false;
    case kHeading:
        c = -object->m_heading * kDegreesPerRadian;
        break;
    case kTowardObject:
        // Almost on top of the origin the direction would jump about, so at a squared distance of
        // 3 or less, or with no registered origin, the angle stays 0.
        if (SpaceObject* origin = FindRegistered(originId);
            origin != nullptr && static_cast<int64_t>(SobDistanceSq(*object, origin)) > 3)
            c = std::atan2(origin->m_y - object->m_y, origin->m_x - object->m_x) * kDegreesPerRadian;
        break;
    case kTowardPoint:
        c = std::atan2(fixedY - object->m_y, fixedX - object->m_x) * kDegreesPerRadian;
        break;
    default:
        break;
    }
    // The subtraction makes angle 0 point along positive y: a goal straight along y gives 90 - 90
    // = 0, one along x gives 0 - 90, wrapped to 270.
    float d = Wrap(static_cast<float>(angleOffset + c - 90.0));
    // A negative currentAngle means no direction has been set yet, so the marker jumps straight to
    // d. Otherwise the turn is limited by the time passed: 16 ms allow 8 degrees.
    if (currentAngle >= 0.f)
        d = LimitedTurn(currentAngle, d, kTurnDegreesPerMs * static_cast<float>(GameClock - lastTurnTime));
    currentAngle = d;
    lastTurnTime = GameClock;
    if (node != nullptr)
    {
        const irr::core::vector3df rotation = node->getRotation();
        node->setRotation({rotation.X, rotation.Y, d});
    }
    return false;
}

void TargetMarker::Release()
{
    mode = 0;
    // Every holder forgets the marker, bound or not: a released marker is gone.
    for (SelectionRing& ring : rings)
    {
        if (ring.icon == this)
            ring.icon = nullptr;
        if (ring.ring == this)
            ring.ring = nullptr;
    }
    for (TargetMarker** single : {&insideMarker, &outsideMarker, &ghostMarker, &previewArrowMarker})
        if (*single == this)
            *single = nullptr;
    // The parent's reference goes first and the marker's own below, so the drop gives up the last
    // one held here.
    Detach(*this);
    objectId = 0;
    currentAngle = -1.f;
    lastTurnTime = 0;
    if (node != nullptr)
        node->drop();
    node = nullptr;
    // Has to stay last: it destroys this very object, and no member may be used afterwards.
    liveMarkers.remove_if([this](const std::unique_ptr<TargetMarker>& live) { return live.get() == this; });
}

// Does nothing for a null or unbound marker or one already in the wanted state, so callers can
// repeat it on each update.
void SetTargetMarkerVisible(TargetMarker* marker, bool visible)
{
    if (marker == nullptr || marker->shown == visible || marker->objectId == 0)
        return;
    if (!visible)
        Detach(*marker);
    else if (SpaceObject* object = FindRegistered(marker->objectId))
        Attach(*marker, *object);
    marker->shown = visible;
}

void DetachTargetMarkerNode(TargetMarker& marker)
{
    Detach(marker);
}

const std::list<std::unique_ptr<TargetMarker>>& LiveTargetMarkers()
{
    return liveMarkers;
}

void UpdateTargetMarkers()
{
    // A released marker leaves the list and ends the iteration, so the walk starts over. It
    // finishes because each restart follows a shorter list, and markers visited twice turn by 0
    // degrees while the game clock stands still.
    bool restart = true;
    while (restart)
    {
        restart = false;
        for (auto it = liveMarkers.begin(); it != liveMarkers.end(); ++it)
            if ((*it)->Update())
            {
                restart = true;
                break;
            }
    }
    // The player's own ship does not keep a ring, whichever way it got one.
    if (SpaceObject* ship = GetPlayerShip())
        if (SelectionRing* own = FindTargetMarker(ship->m_id))
            EraseSelectionRing(own);
}

void ReleaseAllTargetMarkers()
{
    // Each Release removes the marker from the list, which is what ends this loop. The textures
    // are dropped last, once the planes that use them are gone.
    while (!liveMarkers.empty())
        liveMarkers.front()->Release();
    rings.clear();
    hoverFeedback.reset();
    hoverOverrideId = 0;
    lastHoverId = 0;
    for (auto& [path, texture] : markerTextures)
        if (texture != nullptr)
            texture->drop();
    markerTextures.clear();
}

SelectionRing* FindTargetMarker(int32_t objectId)
{
    for (SelectionRing& ring : rings)
        if (ring.objectId == objectId)
            return &ring;
    return nullptr;
}

const std::list<SelectionRing>& SelectionRings()
{
    return rings;
}

// Returns the existing ring for an object that has one, and null for no object or one docked in
// the player's base. The new entry starts without markers; LoadRtsRingTextures creates them to
// suit the unit's last order, or the plain ring if it has none.
SelectionRing* AddSelectionRing(SpaceObject* object)
{
    if (object == nullptr || IsDockedInPlayerBase(*object))
        return nullptr;
    if (SelectionRing* ring = FindTargetMarker(object->m_id))
        return ring;
    rings.push_back({object->m_id, nullptr, nullptr, 0});
    SelectionRing* ring = &rings.back();
    if (GetSobServices().updateFloaty != nullptr)
        GetSobServices().updateFloaty(*object, false);
    const std::shared_ptr<OrderFeedback> record = GetOrderFeedback(object->m_id);
    LoadRtsRingTextures(ring, record->orderType, record->orderTarget, object);
    return ring;
}

void RemoveSelectionRing(SpaceObject* object)
{
    if (object != nullptr)
        if (SelectionRing* ring = FindTargetMarker(object->m_id))
            EraseSelectionRing(ring);
}

void ToggleSelectionRing(SpaceObject* object)
{
    if (object == nullptr)
        return;
    if (SelectionRing* ring = FindTargetMarker(object->m_id))
    {
        EraseSelectionRing(ring);
        return;
    }
    // The player's ship is turned away here, though a ring it already has can still be toggled off
    // above.
    if (object->m_id != playerShipId && !IsDockedInPlayerBase(*object))
        AddSelectionRing(object);
}

void EraseSelectionRing(SelectionRing* ring)
{
    if (ring == nullptr)
        return;
    if (SpaceObject* object = FindRegistered(ring->objectId))
        if (GetTargetingHooks().dropHiddenFloatingLabel != nullptr)
            GetTargetingHooks().dropHiddenFloatingLabel(*object);
    // Release writes null into the ring's entries, so both pointers are read before either marker
    // goes.
    TargetMarker* icon = ring->icon;
    TargetMarker* mark = ring->ring;
    if (icon != nullptr)
        icon->Release();
    if (mark != nullptr)
        mark->Release();
    // Matched by address, so exactly this entry goes. The caller's ring pointer is dead from here
    // on.
    rings.remove_if([ring](const SelectionRing& entry) { return &entry == ring; });
}

void EraseAllSelectionRings()
{
    // Each call removes the front entry, so the loop comes to an end.
    while (!rings.empty())
        EraseSelectionRing(&rings.front());
}

void LoadRtsRingTextures(SelectionRing* ring, int32_t orderType, const std::optional<OrderTarget>& target,
                         SpaceObject* object)
{
    // A hidden ring and order type 0 both leave the present look untouched.
    if (ring == nullptr || ring->hideCount != 0 || orderType == 0)
        return;
    // Type 4 reads entry 3, the move look; 0 was returned above, and -1 or 11 falls back to entry
    // 0.
    const RingLook& look = orderType >= 1 && orderType <= 10 ? kRingLooks[orderType - 1] : kRingLooks[0];
    if (look.icon == nullptr)
    {
        // Going back to the plain look removes the icon, and Release sets ring->icon to null, so a
        // later order acquires a new one.
        TargetMarker* icon = ring->icon;
        if (icon != nullptr)
            icon->Release();
    }
    else
    {
        // An existing marker is kept and set up again, so it turns on from its current angle
        // instead of jumping.
        if (ring->icon == nullptr)
            ring->icon = AcquireTargetMarker();
        ring->icon->Setup(kRingColour, look.iconMode, target, object, look.icon, kRingSize, 0.f);
    }
    if (ring->ring == nullptr)
        ring->ring = AcquireTargetMarker();
    ring->ring->Setup(kRingColour, look.ringMode, target, object, look.ring, kRingSize, 0.f);
}

void TargetMarkersFollowHiddenState(SpaceObject& object, int32_t state)
{
    SetTargetMarkerVisible(insideMarker, state == 0);
    SetTargetMarkerVisible(outsideMarker, state == 0);
    SelectionRing* ring = FindTargetMarker(object.m_id);
    if (ring == nullptr)
        return;
    // Hides are counted: after two of them one show brings the count to 1 and the ring stays
    // hidden, and the second brings it to 0 and shows it again.
    if (state != 0)
    {
        for (TargetMarker* part : {ring->icon, ring->ring})
            if (part != nullptr && part->shown)
            {
                Detach(*part);
                part->shown = false;
            }
        ++ring->hideCount;
        return;
    }
    // Held at 0, so a show without a hide before it cannot cancel a later hide.
    ring->hideCount = static_cast<int16_t>(std::max(0, ring->hideCount - 1));
    if (ring->hideCount == 0)
        for (TargetMarker* part : {ring->icon, ring->ring})
            SetTargetMarkerVisible(part, true);
}

void TargetRingsUpdate()
{
    if (LoginState.load() != kLoginStateInGame)
        return;
    SpaceObject* target = GetTargetSob();
    SpaceObject* ship = GetPlayerShip();
    if (target != nullptr)
    {
        if (!target->IsTargetable())
            SelectTarget(nullptr, true);
        target->m_wantedOnScreen = true;
        const double df = DetectionFactor(*target);
        if (GetSobServices().updateFloaty != nullptr)
            GetSobServices().updateFloaty(*target, true);
        SelectionRing* ring = FindTargetMarker(target->m_id);
        // A selected target's own ring takes the place of the outside marker, so the two are not
        // drawn together.
        if (ring != nullptr && ring->ring != nullptr)
            Release(outsideMarker);
        else if (outsideMarker == nullptr)
            outsideMarker = AcquireTargetMarker();
        const uint32_t colour = RelationColour(target->m_relation);
        if (NeverShowsInside(target->TargetKind()))
            Release(insideMarker);
        else if (insideMarker == nullptr && df > 0.01)
        {
            // Set up only at creation, unlike the outside marker, so it keeps its object and
            // colour until it is released.
            insideMarker = AcquireTargetMarker();
            insideMarker->Setup(colour, TargetMarker::kHeading, std::nullopt, target, "targetInside.png",
                                kTargetMarkerSize, 0.f);
        }
        if (outsideMarker != nullptr)
        {
            if (ship != nullptr)
            {
                // The marker still sits on the former target, so that unit's order feedback is
                // shown again before the marker moves on.
                if (outsideMarker->objectId != 0 && outsideMarker->objectId != target->m_id)
                    ShowOrderFeedback(GetOrderFeedback(outsideMarker->objectId), nullptr, nullptr, false);
                // Only the id matters in this mode: the marker turns toward the player's ship as
                // it moves.
                const OrderTarget towardShip{0, 0, ship->m_id};
                outsideMarker->Setup(colour, TargetMarker::kTowardObject, towardShip, target,
                                     "targetOutside.png", kTargetMarkerSize, 0.f);
                // The target is selected but its ring has no marker yet. One is made here, and the
                // next update then releases the outside marker.
                if (ring != nullptr && ring->ring == nullptr)
                {
                    ring->ring = AcquireTargetMarker();
                    ring->ring->Setup(kRingColour, TargetMarker::kTowardObject, towardShip, target,
                                      "RtsRings/rtsSelectionFeedback.png", kRingSize, 0.f);
                }
            }
            else
                Release(outsideMarker);
        }
        const bool seen = IsFriendlyToPlayer(*target) && target->m_shown;
        if (!seen || df < 0.01)
            Release(insideMarker);
        SetTargetMarkerVisible(outsideMarker, seen);
        target->SetHiddenState(0);
    }
    else
    {
        Release(insideMarker);
        Release(outsideMarker);
    }

    SpaceObject* hovered = HoveredObject();
    // The kept record is needed here because there is no hovered object left to find it by.
    if (hoverFeedback != nullptr && hovered == nullptr)
    {
        HideOrderFeedbackText(hoverFeedback, nullptr);
        hoverFeedback.reset();
    }
    if (ship != nullptr && hovered != nullptr &&
        (SharesPlayersOwner(*hovered, ship) || (hovered->IsSpaceship() && IsOwnUnit(*hovered, nullptr))))
    {
        // This runs on each update while the unit is hovered; ShowOrderFeedbackText returns early
        // once the text is up.
        hoverFeedback = GetOrderFeedback(hovered->m_id);
        ShowOrderFeedbackText(hoverFeedback, hovered->IsSpaceship() ? hovered : nullptr);
    }
    if (hovered != nullptr && hovered != target && hovered != ship)
    {
        // A new object gets a fresh ghost instead of having the old one moved to it.
        if (ghostMarker == nullptr || ghostMarker->objectId != hovered->m_id)
        {
            Release(ghostMarker);
            ghostMarker = AcquireTargetMarker();
        }
        const SelectionRing* ring = FindTargetMarker(hovered->m_id);
        ghostMarker->Setup(RelationColour(hovered->m_relation), TargetMarker::kFixed, std::nullopt, hovered,
                           "targetGhost.png", ring != nullptr && ring->ring != nullptr ? 23.7f : 26.2f, 0.f);
    }
    else
        Release(ghostMarker);
    const int32_t hoveredId = hovered != nullptr ? hovered->m_id : 0;
    if (hoveredId != lastHoverId)
    {
        // Covers moving from an own unit straight to an object with no order text, where neither
        // the branch for no hover nor ShowOrderFeedbackText hides the old text. The last object
        // may be gone by now, which IsOwnSpaceshipUnit takes as a no.
        SpaceObject* last = FindRegistered(lastHoverId);
        if (IsOwnSpaceshipUnit(last, ship))
            HideOrderFeedbackText(GetOrderFeedback(last->m_id), last);
        lastHoverId = hoveredId;
    }

    // Comes after the set-up above, so markers made in this pass already get their direction and
    // obey the hide-interface key.
    UpdateTargetMarkers();
    bool anyOwn = false;
    for (const auto& [id, object] : targetableSobs)
    {
        // Ownership first: it rules out most objects before the dearer tests.
        if (object == nullptr || object == ship || !object->m_shown ||
            !(SharesPlayersOwner(*object, ship) ||
              (object->TargetKind() == 35 && IsOwnUnit(*object, nullptr))) ||
            !object->IsTargetable() || !IsFriendlyToPlayer(*object))
            continue;
        anyOwn = true;
        break;
    }
    // A reference into the drag box's state, so writing it switches the box selection on or off.
    // One own unit that can be selected is enough, hence the early end of the loop above.
    bool& ownUnitsVisible = mouse_selection::GetState().active;
    if (anyOwn != ownUnitsVisible)
    {
        ownUnitsVisible = anyOwn;
        // With no own unit left to select, a drag still being held is given up.
        if (!anyOwn)
            mouse_selection::ClearHeld();
    }
}

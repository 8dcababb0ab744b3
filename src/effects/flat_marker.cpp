/*
 * Pools and animates flat textured meshes that mark places and objects in the scene: autopilot
 * destinations, order feedback, mission indicators and the ship's direction arrow. Acquiring takes
 * a marker from the free list or makes one in the sorted registry; Setup gives it a look,
 * UpdateFlatMarkers ages, turns, moves and scales it each frame, and Reset returns it to the list.
 * An unheld marker resets itself on expiry, while a held one just hides until its owner releases
 * it. InstallFlatMarkerServices connects these functions to the object model, selection, autopilot
 * and game-status hooks, and ClearFlatMarkers deletes the markers and lets go of the cached
 * textures.
 */
#include "effects/flat_marker.h"

#include "core/process_values.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/frame_steps.h"
#include "rendering/game_view.h"
#include "rendering/graph_services.h"
#include "rendering/post_processor.h"
#include "rendering/selection/selection_hooks.h"
#include "services/game_values.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numbers>
#include <vector>

namespace effects
{
namespace
{
constexpr const char* kMarkerMesh = "Models/UI/flat.obj";
// Adding and removing a node's glow must use the same entry number, or the removal would not match
// what was added.
constexpr int32_t kGlowEntry = 4;
// Applied in both Setup and Follow, so an upright marker has the same lift whether it stands still
// or follows an object.
constexpr float kUprightLift = 30.0f;
// Pi radians a second.
constexpr double kTurnPerMs = 0.0031415927;
// One full turn in radians, used to keep headings within a turn and to choose the shorter way
// round.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The destination markers of the autopilot and of order feedback.
constexpr const char* kTargetTexture = "UI/Images/Misc/target.png";
constexpr const char* kTargetGlowTexture = "UI/Images/Misc/targetB.png";
constexpr float kFeedbackScale = 0.5f;
constexpr float kMarkerPeriodMs = 500.0f;
// The mission indicator over an object, and the player's ship's arrow toward the nearest one.
constexpr const char* kMissionTexture = "UI/Images/Misc/missionindicator.png";
constexpr const char* kDirectionalTexture = "UI/Images/Misc/missionindicator_directional.png";
constexpr float kDirectionalScale = 2.0f;

// Every marker ever made, ordered by address: kept sorted in one array, which the frame walks straight through.
std::vector<FlatMarker*> registry;
// Idle markers, which also stay in the registry. A marker's inFreeList_ flag has to agree with its
// presence here.
std::deque<FlatMarker*> freeList;
// Each entry owns one reference to its texture, dropped in ClearFlatMarkers.
std::map<std::string, irr::video::ITexture*> markerTextures;
// The held markers of the object model, by object id.
std::map<int32_t, FlatMarker*> missionIndicators;
// An entry is erased before its marker is reset, so the map does not keep a marker that may
// already serve another user.
std::map<int32_t, FlatMarker*> directionalIndicators;

irr::video::IVideoDriver* Driver()
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    return scene != nullptr ? scene->getVideoDriver() : nullptr;
}

// From the cache, else loaded and cached with one reference of the cache's own; null when it cannot be had.
irr::video::ITexture* MarkerTexture(const std::string& name)
{
    // A null result is not cached, so a texture that could not be had is asked for again at the
    // next call.
    if (name.empty())
        return nullptr;
    if (const auto found = markerTextures.find(name); found != markerTextures.end())
        return found->second;
    irr::video::IVideoDriver* driver = Driver();
    irr::video::ITexture* texture = driver != nullptr ? driver->getTexture(name.c_str()) : nullptr;
    if (texture == nullptr)
        return nullptr;
    // The driver keeps its own reference; this extra one keeps the pointer in the map valid even
    // if the driver removes the texture from its cache.
    texture->grab();
    markerTextures.emplace(name, texture);
    return texture;
}

SpaceObject* FindObject(int32_t id)
{
    const auto found = sobs.find(id);
    return found != sobs.end() ? found->second : nullptr;
}

bool Animated(FlatMarkerKind kind)
{
    return kind != FlatMarkerKind::kNone;
}

// The angle modulo 2 pi (keeping its sign).
double Wrapped(double angle)
{
    return std::fmod(angle, kTwoPi);
}
} // namespace

// Without a scene or a mesh the marker still exists with a null node_: its timing and visibility
// state work, and the methods that touch the node check for null first.
FlatMarker::FlatMarker()
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    irr::scene::IAnimatedMesh* mesh = scene != nullptr ? scene->getMesh(kMarkerMesh) : nullptr;
    if (mesh != nullptr)
    {
        irr::scene::ISceneNode* parent =
            GameCamera.baseNode != nullptr ? GameCamera.baseNode : scene->getRootSceneNode();
        node_ = scene->addAnimatedMeshSceneNode(mesh, parent, -1);
        if (node_ != nullptr)
        {
            // The marker's own reference keeps node_ valid if the parent or the whole scene drops
            // its children first. The destructor gives it back.
            node_->grab();
            node_->setVisible(false);
        }
    }
}

// The glow entry goes first, while the node still exists. Then remove() detaches the node from its
// parent and drop() gives back the reference taken in the constructor.
FlatMarker::~FlatMarker()
{
    if (node_ == nullptr)
        return;
    if (rendering::PostProcessor* post = rendering::GetPostProcessor())
        post->RemoveBrightPassNode(node_, kGlowEntry);
    node_->remove();
    node_->drop();
}

// Numbers outside the known kinds become kNone. The stored period is read here, so it must be set
// before this call; a period of 0.5 would become 0 whole milliseconds and make Animate take a
// remainder by zero.
void FlatMarker::SetKind(int32_t kind)
{
    const bool known = kind >= 0 && kind <= static_cast<int32_t>(FlatMarkerKind::kBlink);
    kind_ = known ? static_cast<FlatMarkerKind>(kind) : FlatMarkerKind::kNone;
    // An animated kind divides by its whole milliseconds of period: without one it stays still.
    if (Animated(kind_) && !(periodMs_ >= 1.0f))
        kind_ = FlatMarkerKind::kNone;
}

void FlatMarker::SetVisible(bool visible)
{
    visible_ = visible;
    if (node_ != nullptr)
        node_->setVisible(visible);
}

void FlatMarker::Hide()
{
    SetVisible(false);
}

// Gives a marker its complete look and restarts its clock. An empty or unavailable texture leaves
// it hidden, which ShowUnheld checks afterwards through Visible(). The follow, turn, tag and held
// settings are not touched, so callers may set them before or after.
void FlatMarker::Setup(const FlatMarkerSetup& setup)
{
    x_ = setup.x;
    y_ = setup.y;
    z_ = setup.z;
    durationMs_ = setup.durationMs;
    // Must come before SetKind, which turns an animated kind into kNone when the period is under
    // one millisecond.
    periodMs_ = setup.periodMs;
    SetKind(setup.kind);
    baseScale_ = setup.scale;
    upright_ = setup.upright;
    if (setup.texture.empty())
    {
        Hide();
        return;
    }
    startTime_ = GameClock;
    cycleStart_ = startTime_;
    if (node_ != nullptr)
    {
        for (irr::u32 i = 0; i < node_->getMaterialCount(); ++i)
        {
            irr::video::SMaterial& material = node_->getMaterial(i);
            // The mesh is flat, so with culling on it would vanish when seen from behind.
            material.BackfaceCulling = false;
            material.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
        }
        // For this material type Irrlicht takes the parameter as the alpha threshold below which
        // pixels are dropped; a value this small keeps soft, nearly transparent edges.
        if (node_->getMaterialCount() > 0)
            node_->getMaterial(0).MaterialTypeParam = 0.005f;
    }
    irr::video::ITexture* texture = MarkerTexture(setup.texture);
    if (texture == nullptr)
    {
        Hide();
        return;
    }
    if (node_ != nullptr)
    {
        for (irr::u32 i = 0; i < node_->getMaterialCount(); ++i)
        {
            irr::video::SMaterial& material = node_->getMaterial(i);
            material.setTexture(0, texture);
            material.ZWriteEnable = false;
            // In Irrlicht ECFN_NEVER switches the depth test off instead of failing every pixel,
            // so the marker is drawn over geometry that is nearer to the camera.
            material.ZBuffer = irr::video::ECFN_NEVER;
            material.EmissiveColor = setup.colour;
        }
        node_->setScale(irr::core::vector3df(setup.scale));
        // This also sets the Z rotation to zero; for a turning marker Turn writes the heading back
        // on the next update.
        node_->setRotation(irr::core::vector3df(upright_ ? 45.0f : 90.0f, 0.0f, 0.0f));
        rendering::PostProcessor* post = rendering::GetPostProcessor();
        // Below graphics level 1 the glow texture is not even loaded, and the marker is shown
        // without a glow.
        irr::video::ITexture* glow = rendering::FrameGraphicsLevel() >= 1 && !setup.glowTexture.empty()
                                         ? MarkerTexture(setup.glowTexture)
                                         : nullptr;
        if (post != nullptr)
        {
            // Markers are reused, so a glow from an earlier use is taken off before the new one is
            // added, also when the new look has none.
            post->RemoveBrightPassNode(node_, kGlowEntry);
            if (glow != nullptr)
                post->AddBrightPassNode(node_, kGlowEntry, glow, setup.colour);
        }
    }
    if (upright_)
        z_ += kUprightLift;
    if (node_ != nullptr)
        node_->setPosition(irr::core::vector3df(x_, y_, z_));
    // Set even when there is no node, so Visible() tells that the setup succeeded and not that
    // something is drawn.
    SetVisible(true);
}

// Hides the marker, clears what its last user set and puts it in the free list. Calling it on an
// idle marker is harmless: inFreeList_ prevents a second entry, which would hand the same marker
// to two users.
void FlatMarker::Reset()
{
    Setup(FlatMarkerSetup{});
    followId = 0;
    turn = false;
    turnTargetId = 0;
    tag = 0;
    held = false;
    // Every marker handed out comes back: one reset by its user as well as one that was held.
    if (!inFreeList_)
    {
        inFreeList_ = true;
        freeList.push_back(this);
    }
}

// A held marker must not return to the free list by itself, since its owner still has the pointer
// and will release it later.
void FlatMarker::Expire()
{
    if (held)
        Hide();
    else
        Reset();
}

// Points the marker from the player's ship toward the target. A hidden marker snaps to the
// direction; a visible one turns by at most kTurnPerMs for each millisecond of the frame. A
// missing ship or target leaves the heading as it was.
void FlatMarker::Turn()
{
    const SpaceObject* target = FindObject(turnTargetId);
    const SpaceObject* ship = GetPlayerShip();
    if (target == nullptr || ship == nullptr)
        return;
    const double dx = target->m_x - ship->m_x;
    const double dy = target->m_y - ship->m_y;
    // At the same position there is no direction to take, so the last heading stays.
    if (dx == 0.0 && dy == 0.0)
        return;
    const double wanted = std::atan2(dy, dx);
    if (!visible_)
        heading_ = wanted;
    else
    {
        // With a frame of 100 ms the step is about 0.314 radians, or 18 degrees.
        const double step = static_cast<double>(FrameDeltaMs) * kTurnPerMs;
        const double from = Wrapped(heading_);
        double difference = Wrapped(wanted) - from;
        // Takes the shorter way round. From 350 degrees to 10 the raw difference is -340, which
        // becomes +20; with a step of 18 the heading reaches 368 and is brought back to 8 below.
        if (difference > std::numbers::pi)
            difference -= kTwoPi;
        else if (difference <= -std::numbers::pi)
            difference += kTwoPi;
        // Within one step of the goal the heading lands exactly on it, so the arrow does not swing
        // back and forth around the target.
        double heading =
            std::fabs(difference) <= step ? from + difference : from + std::copysign(step, difference);
        if (heading < 0.0)
            heading += kTwoPi;
        else if (heading > kTwoPi)
            heading -= kTwoPi;
        heading_ = heading;
    }
    if (node_ != nullptr)
    {
        // X and Y hold the tilt given by Setup and are kept; the heading goes into Z alone,
        // converted to degrees for Irrlicht.
        const irr::core::vector3df rotation = node_->getRotation();
        node_->setRotation(irr::core::vector3df(rotation.X, rotation.Y,
                                                static_cast<float>(heading_ * irr::core::RADTODEG64)));
    }
}

// Moves the node and leaves the stored x_, y_ and z_ alone. A null object leaves the marker where
// Setup put it.
void FlatMarker::Follow(const SpaceObject* object)
{
    if (object == nullptr)
        return;
    float x = static_cast<float>(object->m_x);
    float y = static_cast<float>(object->m_y);
    float z = static_cast<float>(object->m_z);
    if (upright_)
    {
        // An upright marker is moved by half the object's size in y and z to clear it. For size 40
        // at (100, 200, 0) the node goes to (100, 180, 50): 20 for the half size plus the lift of
        // 30.
        const float half = static_cast<float>(object->m_size) * 0.5f;
        y -= half;
        z = half + z + kUprightLift;
    }
    if (node_ != nullptr)
        node_->setPosition(irr::core::vector3df(x, y, z));
}

void FlatMarker::Animate(int64_t now)
{
    if (!Animated(kind_))
        return;
    // The phase counts from the start of the current cycle: one division a cycle, not one a frame.
    const auto period = static_cast<uint64_t>(periodMs_);
    // If the clock is behind cycleStart_, the negative difference becomes a huge unsigned number
    // and takes the branch below, so t still ends up less than the period.
    uint64_t t = static_cast<uint64_t>(now - cycleStart_);
    if (t >= period)
    {
        // With start 1000, period 500 and now 1620, t is 620 % 500 = 120 and the new cycle starts
        // at 1500. Counting from startTime_ keeps cycles aligned after a long frame that skips
        // some.
        t = static_cast<uint64_t>(now - startTime_) % period;
        cycleStart_ = now - static_cast<int64_t>(t);
    }
    const float f = static_cast<float>(t) / periodMs_;
    const auto ramp = [](float value) { return std::clamp(value, 0.0f, 1.0f); };
    float scale = baseScale_;
    switch (kind_)
    {
    case FlatMarkerKind::kGrow:
        // Grows from nothing to twice the base scale, then starts over.
        scale = baseScale_ * 2.0f * f;
        break;
    case FlatMarkerKind::kShrink:
        // Shrinks from the full base scale to a quarter of it, then jumps back.
        scale = baseScale_ * (1.0f - 0.75f * f);
        break;
    case FlatMarkerKind::kPulse:
        // Three joined ramps: from 1 down to 0.75 in the first quarter, up to 1.25 by the third,
        // and back to 1 at the end, so the scale has no jump between cycles. Halfway, at f = 0.5,
        // it is 0.75 + 0.5 * 0.5 = 1.
        if (f < 0.25f)
            scale = baseScale_ * (1.0f - 0.25f * ramp(4.0f * f));
        else if (f < 0.75f)
            scale = baseScale_ * (0.75f + 0.5f * ramp(2.0f * (f - 0.25f)));
        else
            scale = baseScale_ * (1.25f - 0.25f * ramp(4.0f * (f - 0.75f)));
        break;
    case FlatMarkerKind::kBlink:
        // Shown for the first half of the period and hidden for the second, with the base scale
        // unchanged.
        SetVisible(f < 0.5f);
        break;
    case FlatMarkerKind::kNone:
        break;
    }
    if (node_ != nullptr)
        node_->setScale(irr::core::vector3df(scale));
}

// One frame of a marker in use. Expiry is checked first and ends the update, so a blinking marker
// that has run out is not made visible again by Animate.
void FlatMarker::Update(int64_t now)
{
    if (inFreeList_)
        return;
    const SpaceObject* followed = followId != 0 ? FindObject(followId) : nullptr;
    // A followed object that is gone ends the marker early. A duration of zero or less sets no
    // time limit; with start 1000 and duration 500 it ends once the clock reaches 1500.
    if ((followId != 0 && followed == nullptr) || (durationMs_ > 0 && now >= startTime_ + durationMs_))
    {
        Expire();
        return;
    }
    // Runs for hidden markers too: they snap to the target, so an arrow shown later already points
    // the right way.
    if (turn)
        Turn();
    // A blinking marker must be updated while hidden, or nothing would start its next visible
    // half. Other hidden markers skip the work and catch up with their object once shown.
    if (visible_ || kind_ == FlatMarkerKind::kBlink)
    {
        Follow(followed);
        Animate(now);
    }
}

// The result is hidden and unheld, with no followed object and no tag. The caller must set held if
// it keeps the pointer, otherwise expiry may pass the marker on to another user.
FlatMarker* AcquireFlatMarker()
{
    if (freeList.empty())
    {
        auto* marker = new FlatMarker();
        // Inserted at its sorted place, because IsFlatMarker relies on a binary search. std::less
        // orders unrelated pointers consistently, which the plain operator does not promise.
        registry.insert(std::upper_bound(registry.begin(), registry.end(), marker, std::less<FlatMarker*>()), marker);
        marker->held = true;
        // Reset puts the new marker in the free list and clears held, so new and reused markers
        // take the same path below.
        marker->Reset();
    }
    FlatMarker* marker = freeList.back();
    freeList.pop_back();
    marker->inFreeList_ = false;
    return marker;
}

// Expiring markers change the free list but not the registry, so this loop stays valid. Code run
// from Update must not acquire markers, since an insertion could move the array.
void UpdateFlatMarkers()
{
    const int64_t now = GameClock;
    for (FlatMarker* marker : registry)
        marker->Update(now);
}

// Textures are dropped after the markers that use them are deleted. Pointers that owners still
// have are invalid from here on; they must not be read, and the release functions look them up in
// the registry first.
void ClearFlatMarkers()
{
    for (FlatMarker* marker : registry)
        marker->Reset();
    for (FlatMarker* marker : registry)
        delete marker;
    registry.clear();
    freeList.clear();
    missionIndicators.clear();
    directionalIndicators.clear();
    for (auto& [name, texture] : markerTextures)
        texture->drop();
    markerTextures.clear();
}

// Compares addresses without reading through the pointer, so it can be asked about null or about a
// marker that has been deleted.
bool IsFlatMarker(const void* marker)
{
    return std::binary_search(registry.begin(), registry.end(), static_cast<FlatMarker*>(const_cast<void*>(marker)),
                              std::less<FlatMarker*>());
}

std::size_t FlatMarkerCount()
{
    return registry.size();
}

std::size_t FreeFlatMarkerCount()
{
    return freeList.size();
}

std::size_t CachedFlatMarkerTextures()
{
    return markerTextures.size();
}

namespace
{
// An unheld marker that could not be shown goes straight back: nothing would end it.
FlatMarker* ShowUnheld(FlatMarker* marker, const FlatMarkerSetup& setup)
{
    marker->Setup(setup);
    if (marker->Visible() || marker->Kind() == FlatMarkerKind::kBlink)
        return marker;
    marker->Reset();
    return nullptr;
}

// The pointer is copied out first because erasing invalidates the iterator. An id without an entry
// is ignored, so a repeated release does nothing.
void ReleaseIndicator(std::map<int32_t, FlatMarker*>& indicators, int32_t id)
{
    const auto found = indicators.find(id);
    if (found == indicators.end())
        return;
    FlatMarker* marker = found->second;
    indicators.erase(found);
    if (IsFlatMarker(marker))
        marker->Reset();
}

void ReleaseIndicators(SpaceObject& object)
{
    ReleaseIndicator(missionIndicators, object.m_id);
    ReleaseIndicator(directionalIndicators, object.m_id);
}

// Returns the marker even when Setup could not show it, unlike ShowUnheld; the owner is
// responsible for it until it is released.
FlatMarker* HeldMarker(int32_t followId, const FlatMarkerSetup& setup)
{
    FlatMarker* marker = AcquireFlatMarker();
    marker->held = true;
    marker->followId = followId;
    marker->Setup(setup);
    return marker;
}

// Can be called repeatedly: the marker is made once while the object's flag is set, and released
// when the flag is cleared. Its position is kept current by following the object.
void UpdateMissionIndicator(SpaceObject& object)
{
    if (!object.m_missionIndicator)
    {
        ReleaseIndicator(missionIndicators, object.m_id);
        return;
    }
    if (missionIndicators.contains(object.m_id))
        return;
    FlatMarkerSetup setup;
    setup.x = static_cast<float>(object.m_x);
    setup.y = static_cast<float>(object.m_y);
    setup.z = static_cast<float>(object.m_z);
    setup.colour = irr::video::SColor(0xFFFFFFFF);
    setup.periodMs = kMarkerPeriodMs;
    setup.upright = true;
    setup.texture = kMissionTexture;
    FlatMarker* marker = HeldMarker(object.m_id, setup);
    // Shown while the object is friendly to the player; its update says when that changes.
    marker->SetVisible(marker->Visible() && object.m_missionIndicatorShown);
    missionIndicators[object.m_id] = marker;
}

void ShowMissionIndicator(SpaceObject& object, bool shown)
{
    if (FlatMarker* marker = MissionIndicatorOf(object.m_id))
        marker->SetVisible(shown);
}

// Updates the arrow held for the ship, making it first if make is set. Turning stays on while
// there is a target, even when the arrow is not shown, so its heading keeps up.
void DirectionalIndicator(SpaceObject& ship, const SpaceObject* target, int32_t mode, bool shown, bool make)
{
    FlatMarker* marker = DirectionalIndicatorOf(ship.m_id);
    if (marker == nullptr)
    {
        if (!make)
            return;
        FlatMarkerSetup setup;
        setup.x = static_cast<float>(ship.m_x);
        setup.y = static_cast<float>(ship.m_y);
        setup.z = static_cast<float>(ship.m_z);
        setup.colour = irr::video::SColor(0xFFFFFFFF);
        // No time limit: the arrow lasts until ReleaseIndicator takes it back.
        setup.durationMs = -1;
        setup.scale = kDirectionalScale;
        setup.periodMs = kMarkerPeriodMs;
        setup.texture = kDirectionalTexture;
        marker = HeldMarker(ship.m_id, setup);
        directionalIndicators[ship.m_id] = marker;
    }
    // Read before SetKind replaces the kind, since the last step needs to know whether a blink was
    // already running.
    const bool wasBlinking = marker->Kind() == FlatMarkerKind::kBlink;
    marker->turn = target != nullptr;
    marker->turnTargetId = target != nullptr ? target->m_id : 0;
    if (!shown || target == nullptr)
    {
        // Clearing the kind matters as much as hiding: Update still animates a hidden marker of
        // kind kBlink and would show it again.
        marker->SetKind(0);
        marker->SetVisible(false);
        return;
    }
    marker->SetKind(mode);
    // A blinking arrow keeps its own phase once it blinks; any other is shown.
    if (marker->Kind() != FlatMarkerKind::kBlink || !wasBlinking)
        marker->SetVisible(true);
}

FlatMarkerSetup DestinationSetup(float x, float y, float z, uint32_t colour, int32_t durationMs, int32_t kind,
                                 float scale, float periodMs, bool upright, const char* texture,
                                 const char* glowTexture)
{
    FlatMarkerSetup setup;
    setup.x = x;
    setup.y = y;
    setup.z = z;
    setup.colour = irr::video::SColor(colour);
    setup.durationMs = durationMs;
    setup.kind = kind;
    setup.scale = scale;
    setup.periodMs = periodMs;
    setup.upright = upright;
    // Building a std::string from a null pointer is undefined, so a missing name becomes an empty
    // one, which Setup treats as no texture or no glow.
    setup.texture = texture != nullptr ? texture : "";
    setup.glowTexture = glowTexture != nullptr ? glowTexture : "";
    return setup;
}

// The look's fields are mapped by use: first is the colour, size the period in milliseconds, and a
// last other than zero makes the marker upright. Being held, it just hides when its lifetime ends
// and must be given back through ReleaseDestinationMarker.
void* AcquireDestinationMarker(const DestinationMarkerLook& look)
{
    FlatMarker* marker = AcquireFlatMarker();
    marker->held = true;
    marker->Setup(DestinationSetup(look.x, look.y, look.z, static_cast<uint32_t>(look.first), look.lifetime,
                                   look.mode, look.scale, look.size, look.last != 0, look.texture,
                                   look.secondTexture));
    return marker;
}

// The registry check comes before the cast pointer is used, so null or a marker already deleted by
// ClearFlatMarkers is ignored.
void ReleaseDestinationMarker(void* marker)
{
    if (IsFlatMarker(marker))
        static_cast<FlatMarker*>(marker)->Reset();
}

// The marker is unheld and returns to the free list when its duration ends. The tag lets
// ResetTaggedMarkers end it sooner; Reset clears it, so a reused marker does not carry an old tag.
void PlaceFeedbackMarker(const selection::FlatMarkerPlacement& placement)
{
    FlatMarkerSetup setup =
        DestinationSetup(placement.x, placement.y, placement.z, placement.colour, placement.durationMs,
                         static_cast<int32_t>(FlatMarkerKind::kPulse), kFeedbackScale, kMarkerPeriodMs, false,
                         kTargetTexture, kTargetGlowTexture);
    if (FlatMarker* marker = ShowServerFlatMarker(setup, placement.boundObjectId))
        marker->tag = placement.tag;
}

void ResetTaggedMarkers(int32_t tag)
{
    // Idle markers carry tag 0, which names no unit.
    if (tag == 0)
        return;
    for (FlatMarker* marker : registry)
        if (marker->tag == tag)
            marker->Reset();
}
} // namespace

// Id 0 means the marker follows nothing. An unknown object is refused before a marker is taken,
// since the next update would end it at once. The result is unheld, so a caller must not rely on
// it after it expires.
FlatMarker* ShowServerFlatMarker(const FlatMarkerSetup& setup, int32_t followId)
{
    if (followId != 0 && FindObject(followId) == nullptr)
        return nullptr;
    FlatMarker* marker = AcquireFlatMarker();
    marker->followId = followId;
    return ShowUnheld(marker, setup);
}

FlatMarker* MissionIndicatorOf(int32_t objectId)
{
    const auto found = missionIndicators.find(objectId);
    return found != missionIndicators.end() ? found->second : nullptr;
}

FlatMarker* DirectionalIndicatorOf(int32_t shipId)
{
    const auto found = directionalIndicators.find(shipId);
    return found != directionalIndicators.end() ? found->second : nullptr;
}

void InstallFlatMarkerServices()
{
    SobServices& services = GetSobServices();
    services.updateMissionIndicator = &UpdateMissionIndicator;
    services.showMissionIndicator = &ShowMissionIndicator;
    services.directionalIndicator = &DirectionalIndicator;
    // Leaving and being destroyed share one handler; if both happen to an object, the second call
    // finds no entry and does nothing.
    services.objectLeaves.Set("missionIndicator", &ReleaseIndicators);
    services.objectDestroyed.Set("missionIndicator", &ReleaseIndicators);
    selection::SelectionHooks& selectionHooks = selection::GetSelectionHooks();
    selectionHooks.placeFlatMarker = &PlaceFeedbackMarker;
    selectionHooks.resetFlatMarkers = &ResetTaggedMarkers;
    AutopilotHooks& autopilot = GetAutopilotHooks();
    autopilot.acquireDestinationMarker = &AcquireDestinationMarker;
    autopilot.releaseDestinationMarker = &ReleaseDestinationMarker;
    GetGameStatusHooks().resetAfterSceneNodes.Set("flatMarkers", &ClearFlatMarkers);
}

} // namespace effects

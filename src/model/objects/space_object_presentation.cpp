// The object's side of its presentation: attaching its visage within the frame's budget, taking its graph
// out of the scene while it is off screen, the clip test, and the height over solar bodies.
#include "services/game_values.h"
#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "model/math/angles.h"
#include "model/objects/clip_task.h"
#include "model/math/random_int_range.h"
#include "model/objects/space_object.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace
{
// Detail purposes of the presentation (indexes of the lag killer's tables).
constexpr int32_t kDetailHeights = 4;
constexpr int32_t kDetailTransforms = 5;
constexpr int32_t kDetailBillboards = 7;
// Clip answers are reused for this long; the clip height for much longer.
constexpr int64_t kClipCheckMs = 100;
constexpr int64_t kClipHeightMs = 5000;

// Null when no target service is installed, so comparisons with this are then simply false.
SpaceObject* CurrentTarget()
{
    SobServices& services = GetSobServices();
    return services.currentTarget != nullptr ? services.currentTarget() : nullptr;
}

// These types rest on bodies: HeightOverBodies lets them ignore a body that lies above them or far
// enough below.
bool IsHeavy(int32_t type)
{
    switch (type)
    {
    case SOB_SPACESHIP:
    case SOB_PILLBOX:
    case SOB_DEBRIS:
    case SOB_DEBRISCREDITS:
    case SOB_DEBRISBLACKBOX:
    case SOB_DEBRISAUGMENTER:
    case SOB_NEST:
    case SOB_BEACHHEAD:
        return true;
    default:
        return false;
    }
}

// The view rectangle of the frame, computed by the first clip task prepared in it.
struct ClipRectangle
{
    int64_t frame = -1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
ClipRectangle frameRectangle;

// The view of the frame as the main thread's outside-view test measures it: the screen's top left
// corner (a little beyond it) on the world plane, and the rectangle mirrored around the player's ship.
struct ViewRectangle
{
    int64_t frame = -1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
ViewRectangle frameView;
} // namespace

// A factor of zero or more set for the purpose wins and is used as it stands. Otherwise only the
// automatic mode gives more than 0: level 3 at 0.2 per level is 0.6, times the weight. The purpose
// must be a valid index into both tables.
double SpaceObject::DetailQuality(int32_t purpose, double perLevel)
{
    const float factor = DetailSettings.factors[purpose];
    if (factor >= 0.0f)
        return factor;
    if (DetailSettings.qualityMode != kQualityAutomatic)
        return 0.0;
    return std::clamp(DetailSettings.frameRateLevel * perLevel, 0.0, 1.0) * DetailSettings.weights[purpose];
}

// Takes over the caller's share of the visage and releases the one held before. The object is left
// without a graph: a new one appears only when AttachVisage runs again.
void SpaceObject::SetVisage(Visage* visage)
{
    if (visage == m_visage)
        return;
    SobServices& services = GetSobServices();
    if (m_visageSkin != nullptr && visage != nullptr && services.substituteVisage != nullptr)
    {
        Visage* given = visage;
        // The skin may exchange the visage through the reference. When the substitute turns out to
        // be the visage already held, its extra share is given back and the graph stays as it is.
        services.substituteVisage(*m_visageSkin, visage, *this);
        // The skin remembered the given visage with a share of its own and gave us one of its substitute.
        if (visage != given && services.releaseVisage != nullptr)
            services.releaseVisage(given);
        if (visage == m_visage)
        {
            if (services.releaseVisage != nullptr)
                services.releaseVisage(visage);
            return;
        }
    }
    // The graph was built from the old visage, so it goes before the pointer changes, and the old
    // visage is released last, when the object no longer refers to it.
    DetachVisageGraph();
    Visage* previous = m_visage;
    m_visage = visage;
    if (previous != nullptr && GetSobServices().releaseVisage != nullptr)
        GetSobServices().releaseVisage(previous);
}

void SpaceObject::SetVisageSkin(VisageSkin* skin)
{
    if (skin == m_visageSkin)
        return;
    SobServices& services = GetSobServices();
    // The old skin is told after it stopped being the object's, so what it restores is not substituted.
    VisageSkin* previous = std::exchange(m_visageSkin, nullptr);
    // A lent skin is only let go, neither removed nor deleted, because it does not belong to the
    // object. The exchange clears the flag at the same time, so the skin set next counts as owned.
    if (previous != nullptr && !std::exchange(m_visageSkinLent, false))
    {
        if (services.removeVisageSkin != nullptr)
            services.removeVisageSkin(*previous, *this);
        if (services.deleteVisageSkin != nullptr)
            services.deleteVisageSkin(previous);
    }
    m_visageSkin = skin;
    if (skin != nullptr && services.applyVisageSkin != nullptr)
        services.applyVisageSkin(*skin, *this);
    if (services.visageSkinChanged != nullptr)
        services.visageSkinChanged(*this);
    // Without force this only marks a refresh as pending; the graph is not rebuilt within this
    // call.
    VisageChanged(true, false);
}

// Sets the skin without taking ownership and without removing or deleting the one held so far.
// None of the services that SetVisageSkin calls is told.
void SpaceObject::LendVisageSkin(VisageSkin* skin)
{
    m_visageSkin = skin;
    m_visageSkinLent = skin != nullptr;
}

// Keeps one share of the visage that a skin replaced, releasing the share remembered before.
// Passing null just drops it.
void SpaceObject::RememberReplacedVisage(Visage* share)
{
    Visage* previous = std::exchange(m_replacedVisage, share);
    if (previous != nullptr && GetSobServices().releaseVisage != nullptr)
        GetSobServices().releaseVisage(previous);
}

// The share moves to the caller, who has to release it or pass it on. A second call gives null.
Visage* SpaceObject::TakeReplacedVisage()
{
    return std::exchange(m_replacedVisage, nullptr);
}

// A replaced visage waits for a later refresh unless forced; other changes attach at once. While
// the object is suppressed the change is not even recorded as pending.
void SpaceObject::VisageChanged(bool visageReplaced, bool force)
{
    if (m_suppressed)
        return;
    if (force || !visageReplaced)
    {
        m_visageRefreshPending = false;
        AttachVisage(visageReplaced);
    }
    else
    {
        m_visageRefreshPending = true;
    }
}

void SpaceObject::SobOnAdd()
{
    AttachVisage(false);
    SobServices& services = GetSobServices();
    if ((m_stateFlags & kStateFlag4) == 0 && services.updateFloaty != nullptr)
        services.updateFloaty(*this, false);
    // Zero makes the first NameBillboard call ask for the detection factor right away instead of
    // waiting out its interval.
    m_billboardTime = 0;
    if (services.updateMissionIndicator != nullptr)
        services.updateMissionIndicator(*this);
}

// Builds the graph for the current visage. Without force an existing graph is kept and the result
// is false. True means the attach step ran to its end, even if there was no visage and so no
// graph.
bool SpaceObject::AttachVisage(bool force)
{
    if (m_suppressed)
        return false;
    if (m_graphHidden == 1)
        ShowGraph();
    SobServices& services = GetSobServices();
    if (services.visageBudget != nullptr)
    {
        // Up to two budgets are asked: one when the object is off screen, the other when the
        // rebuild is forced. A refusal by either leaves the old graph in place and sets
        // m_visagePending, and UpdatePresentation then tries again.
        const bool refused = (IsClipped(true) && !services.visageBudget(SobType(), false)) ||
                             (force && !services.visageBudget(SobType(), true));
        if (refused)
        {
            m_visagePending = true;
            return false;
        }
    }
    m_visagePending = false;
    if (m_sceneObjectId != -1 && !force)
        return false;
    // The old graph stays alive through the attach call, which receives its id, and is released
    // only afterwards.
    const int32_t oldGraph = m_sceneObjectId;
    m_sceneObjectId = -1;
    if (m_visage != nullptr && services.attachVisageGraph != nullptr)
        m_sceneObjectId = services.attachVisageGraph(*this, oldGraph);
    if (services.releaseGraph != nullptr)
    {
        // The secondary graph is given up only once a new main graph exists, so a failed attach
        // does not take it away.
        if (m_sceneObjectId != -1 && m_secondarySceneObjectId != -1)
        {
            services.releaseGraph(m_secondarySceneObjectId);
            m_secondarySceneObjectId = -1;
        }
        if (oldGraph != -1)
            services.releaseGraph(oldGraph);
    }
    AfterAttachVisage();
    return true;
}

void SpaceObject::DetachFromScene()
{
    // The service must be set, and it hears of the departure while the object still has its graph.
    GetSobServices().objectLeaves(*this);
    DetachVisageGraph();
}

void SpaceObject::DetachVisageGraph()
{
    ShowGraph();
    SobServices& services = GetSobServices();
    for (int32_t* graph : {&m_secondarySceneObjectId, &m_sceneObjectId})
    {
        // Both ids become -1 even without a release service, so later code treats the object as
        // having no graph. Clearing m_visagePending afterwards keeps UpdatePresentation from
        // building a new one.
        if (*graph != -1 && services.releaseGraph != nullptr)
            services.releaseGraph(*graph);
        *graph = -1;
    }
    OnVisageDetached();
    m_visagePending = false;
}

// m_graphHidden is 1 while the graph is out of the scene, 2 after it was put back, and 0 when it
// was never moved or the move failed. Only real changes get through, and the player's ship is
// never taken out.
void SpaceObject::SetGraphInScene(bool inScene)
{
    if (!inScene && this == LookUpPlayerShip())
        return;
    if (inScene ? m_graphHidden != 1 : m_graphHidden == 1)
        return;
    SobServices& services = GetSobServices();
    if (m_sceneObjectId == -1 || services.setGraphInScene == nullptr ||
        !services.setGraphInScene(m_sceneObjectId, inScene))
    {
        m_graphHidden = 0;
        return;
    }
    // The hook runs before m_graphHidden changes, so it still sees the old state there.
    OnGraphHidden(inScene ? 0 : 1);
    m_graphHidden = inScene ? 2 : 1;
}

// Hides or shows the graph, retries a pending attach and refreshes the height at intervals.
// Returns true unless the graph is hidden.
bool SpaceObject::UpdatePresentation()
{
    NormalizeAngle(m_targetHeading);
    SobServices& services = GetSobServices();
    SpaceObject* ship = LookUpPlayerShip();
    const bool viewer = ship != nullptr || (services.hasDockedBase != nullptr && services.hasDockedBase());
    // An object still waiting for its graph is not hidden, since it has to reach the attach below.
    // With neither a player ship nor a docked base nothing is hidden at all.
    if (!m_visagePending && viewer && IsClipped(false))
    {
        HideGraph();
    }
    else
    {
        if (m_graphHidden == 1)
            ShowGraph();
        if (m_visagePending)
            AttachVisage(true);
    }
    const int64_t now = TimeBase();
    if (this != ship && this != CurrentTarget())
    {
        const double quality = DetailQuality(kDetailHeights, 0.2);
        // The height is refreshed every 500 ms at quality 0 and every 2000 ms at quality 1. The
        // player's ship and the current target skip this wait and are refreshed in every call.
        if (static_cast<double>(now - m_heightTime) <= quality * 1500.0 + 500.0)
            return m_graphHidden != 1;
    }
    if (IgnoresHeight())
    {
        m_heightTime = now;
        HeightOverBodies(m_x, m_y, true);
    }
    return m_graphHidden != 1;
}

// The quality of the visage transforms: its factor when set; in the automatic mode a ramp over the
// frame-rate level whose start moves with the purpose's weight.
double TransformQuality()
{
    const float factor = DetailSettings.factors[kDetailTransforms];
    if (factor >= 0.0f)
        return factor;
    if (DetailSettings.qualityMode != kQualityAutomatic)
        return 0.0;
    const double weight = DetailSettings.weights[kDetailTransforms];
    // Weight 1 gives a shift of 0, so the ramp starts above level 5 and level 10 yields 0.5.
    // Weight 0.5 gives a shift of 2: level 10 yields 7/12, which the weight then brings down to
    // about 0.29.
    const int32_t shift = SaturatingCast<int32_t>((weight - 1.0) * -5.0);
    const int32_t level = DetailSettings.frameRateLevel;
    double quality = 0.0;
    if (level > 14)
        quality = 1.0;
    else if (level > 5 - shift)
        quality = static_cast<double>(level + shift - 5) / (shift + 10);
    return quality * weight;
}

void* SpaceObject::NameBillboard()
{
    if (!ShowsNameBillboard())
        return nullptr;
    SobServices& services = GetSobServices();
    const double quality = DetailQuality(kDetailBillboards, 0.06666667);
    const int64_t now = TimeBase();
    // The detection factor is asked for again after 100 ms at quality 0 and after 600 ms at
    // quality 1; in between the stored value is used.
    if (static_cast<float>(now - m_billboardTime) > static_cast<float>(quality * 500.0 + 100.0))
    {
        m_billboardTime = now;
        m_playerDetection =
            services.playerDetectionFactor != nullptr ? services.playerDetectionFactor(*this) : 0.0f;
    }
    double alpha = 1.0;
    const double detection = m_playerDetection;
    // Kind level 1 fades out evenly: a detection of 0.25 gives half opacity, and 0.5 or more gives
    // none. Kind level 2 is either fully shown, below 0.1, or not at all.
    if (KindLevel() == 1)
        alpha = 1.0 - 2.0 * std::min(detection, 0.5);
    else if (KindLevel() == 2)
        alpha = detection < 0.1 ? 1.0 : 0.0;
    // Regular bodies carry a name only while they are the current target.
    if (IsRegularBody() && this != CurrentTarget())
        alpha = 0.0;
    if (IsTargetable() && alpha > 0.001 && services.showNameBillboard != nullptr)
        return services.showNameBillboard(*this, static_cast<float>(alpha));
    if (services.removeNameBillboard != nullptr)
        services.removeNameBillboard(*this);
    return nullptr;
}

void SpaceObject::UpdateVisageTransform()
{
    SobServices& services = GetSobServices();
    // The pointer is just dropped, with no release, because the visage it names is no longer
    // valid.
    if (m_visage != nullptr && services.visageValid != nullptr && !services.visageValid(*m_visage))
        m_visage = nullptr;
    SpaceObject* ship = LookUpPlayerShip();
    // This flag makes IsClipped(true) answer false, which keeps the player's ship on screen in
    // that test.
    if (this == ship)
        m_wantedOnScreen = true;
    // Only objects with no visible graph to place leave here. A clipped object whose graph is
    // still in the scene is updated further.
    if (IsClipped(true) && (m_graphHidden == 1 || m_visagePending))
        return;
    NameBillboard();
    const double quality = TransformQuality();
    const int64_t now = GameClock;
    const bool late = static_cast<float>(now) > static_cast<float>(m_nextVisageTransform) + quality * 100.0;
    const bool inFocus = this == ship || this == CurrentTarget();
    if (IsSpaceship() &&
        (inFocus || quality < 0.02 || static_cast<double>(now) > m_heightTime + quality * 300.0))
    {
        if (IgnoresHeight())
            HeightOverBodies(m_x, m_y, true);
        const int32_t spread = SaturatingCast<int32_t>(quality * 300.0);
        // The random offset spreads the next refreshes, so that ships updated together do not all
        // recompute their height in the same frame. At quality 0.5 the spread is 150 ms, about 75
        // either way.
        m_heightTime = now + RandomIntRange(0, spread) - spread / 2;
    }
    if (services.placeVisageGraph == nullptr || m_sceneObjectId == -1)
        return;
    // A new object is placed on each call for its first second, and the player's ship and the
    // target always are. Others wait until they are late, unless the quality is close to zero.
    if (now - m_spawnTime < 1000 || inFocus || quality < 0.015 || late)
    {
        services.placeVisageGraph(*this, m_sceneObjectId, now);
        const int32_t spread = SaturatingCast<int32_t>(std::trunc(quality)) * 600;
        m_nextVisageTransform = now + RandomIntRange(0, spread) - spread / 2;
    }
}

// Returns the greatest height that the bodies under the point give, never less than 0. With smooth
// set it also moves m_hoverHeight and m_z toward that height; without it the object is not
// changed.
double SpaceObject::HeightOverBodies(double x, double y, bool smooth)
{
    SobServices& services = GetSobServices();
    const bool heavy = IsHeavy(SobType());
    const double half = m_size / 2.0;
    double height = 0.0;
    if (services.bodyIndex != nullptr)
    {
        for (const auto& [id, body] : *services.bodyIndex())
        {
            if (body == this || !body->InBodyIndex())
                continue;
            const double size = body->m_size;
            const double bodyZ = body->m_z;
            // The level reached so far counts as the object's own, so for heavy types the outcome
            // can depend on the order in which the bodies are visited.
            const double top = std::max(m_z, height);
            if (heavy && (bodyZ > top || top >= bodyZ + (size + half) + (size / 2.0 + half)))
                continue;
            const double reach = size + half;
            const double dx = x - body->m_x;
            const double dy = y - body->m_y;
            const double distanceSq = dx * dx + dy * dy;
            if (distanceSq < reach * reach)
            {
                // The bump is a cosine-shaped hill over the body, highest at its centre and level
                // with the body's z at the edge. For size 100 and a half of 10 it rises 60 at the
                // centre and 30 at half of the reach of 110.
                const double bump = (std::sin(kHalfPiF - std::sqrt(distanceSq) * kPiF / reach) + 1.0) * 0.5 *
                                        (size / 2.0 + half) +
                                    bodyZ;
                height = std::max(height, bump);
            }
        }
    }
    if (!smooth)
        return height;
    // Climbing is immediate, but sinking speeds up call by call: with 20 ms frames the object
    // drops 0.06, then 0.12, and so on, never past the wanted height. Reaching or exceeding that
    // height resets the fall.
    if (height < m_hoverHeight)
    {
        m_fallSpeed += static_cast<double>(FrameDeltaMs) * 0.001 * 3.0;
        m_hoverHeight = std::max(m_hoverHeight - m_fallSpeed, height);
    }
    else
    {
        m_hoverHeight = height;
        m_fallSpeed = 0.0;
    }
    m_z = m_hoverHeight;
    return m_hoverHeight;
}

// Says whether the object is off screen. The answer is mostly a stored one: fresh for 100 ms, and
// after that possibly still from the previous run while the task is working. With forTarget,
// m_wantedOnScreen overrides the clip test.
bool SpaceObject::IsClipped(bool forTarget)
{
    if (this == LookUpPlayerShip())
        return false;
    SobServices& services = GetSobServices();
    if ((m_visage != nullptr && services.visageClips != nullptr && !services.visageClips(*m_visage)) ||
        (forTarget && m_wantedOnScreen))
        return false;
    const int64_t now = TimeBase();
    if (now - m_clipCheckTime < kClipCheckMs)
        return m_clipped;
    if (m_clipTask == nullptr || !m_clipTask->busy)
    {
        const bool justMade = m_clipTask == nullptr;
        if (justMade)
            m_clipTask = std::make_shared<DoIsClippedTask>(this);
        if (now - m_clipCheckTime > kClipCheckMs)
        {
            m_clipCheckTime = now;
            // A task just made has no earlier result to offer, so it runs on the spot, as it does
            // when there is no task manager. Later runs are started through the task.
            if (justMade || GetGenericTaskManager() == nullptr)
            {
                m_clipTask->RunNow();
            }
            else
            {
                // Has to be set before the start, since it stops the next call from preparing the
                // same task again while it runs. Finish clears it.
                m_clipTask->busy = true;
                m_clipTask->Start();
            }
        }
    }
    m_clipped = m_clipTask->Result();
    return m_clipped;
}

// Tests the object against this frame's view, shrunk by the margin. It answers false, meaning keep
// the object, when it cannot tell, and for the player's ship and the current target.
bool SpaceObject::IsOutsideView(float margin)
{
    SobServices& services = GetSobServices();
    if ((m_visage != nullptr && services.visageClips != nullptr && !services.visageClips(*m_visage)) ||
        margin <= 0.01f || services.screenToWorldPlane == nullptr)
        return false;
    SpaceObject* ship = LookUpPlayerShip();
    if (ship == nullptr || this == ship || (services.currentTarget != nullptr && this == services.currentTarget()))
        return false;
    if (frameView.frame != RenderFrameCounter)
    {
        double x = 0.0, y = 0.0;
        // On failure the frame number is not stored, so the next object tries again in the same
        // frame.
        if (!services.screenToWorldPlane(-10, -10, x, y))
            return false;
        frameView.frame = RenderFrameCounter;
        frameView.left = SaturatingCast<int32_t>(x);
        frameView.top = SaturatingCast<int32_t>(y);
        // The ship is taken as the centre of the view, so the far edge is the near one mirrored.
        // With left at -500 and the ship at 300, the width is 1600 and right is 1100.
        frameView.right = frameView.left + SaturatingCast<int32_t>(2.0 * std::abs(ship->m_x - frameView.left));
        frameView.bottom = frameView.top + SaturatingCast<int32_t>(2.0 * std::abs(ship->m_y - frameView.top));
    }
    // Calculated in 64 bits, because edges saturated to the 32-bit limits would overflow when
    // subtracted.
    const int64_t width = int64_t{frameView.right} - frameView.left;
    const int64_t height = int64_t{frameView.bottom} - frameView.top;
    // Small views keep more of their area than large ones.
    const float scaled = width < 2600 || height < 1500   ? margin * 0.25f
                         : width < 4000 || height < 2300 ? margin * 0.5f
                                                         : margin * 0.75f;
    const float kept = 1.0f - scaled;
    if (kept < 0.0f)
        return true;
    if (kept > 1.0f)
        return false;
    // Each side moves inward by the cut share of half the view. For a view 3000 by 2000 and a
    // margin of 0.4, scaled is 0.2, so left and right move by 300 and top and bottom by 200.
    const auto insetX = SaturatingCast<int32_t>(static_cast<double>(width / 2) * (1.0f - kept));
    const auto insetY = SaturatingCast<int32_t>(static_cast<double>(height / 2) * (1.0f - kept));
    const double left = static_cast<double>(frameView.left) + insetX;
    const double right = static_cast<double>(frameView.right) - insetX;
    const double top = static_cast<double>(frameView.top) + insetY;
    const double bottom = static_cast<double>(frameView.bottom) - insetY;

    float z = static_cast<float>(m_z);
    if (m_visage != nullptr && m_sceneObjectId != -1 && services.graphHeight != nullptr)
        z += services.graphHeight(m_sceneObjectId);
    if (z <= -3.0f)
        return false;
    // Above a height of 1 the reach triples, so a raised object must be much farther out before it
    // counts as outside. The clip task uses the same rule.
    const double k = z > 1.0f ? 3.0 : 1.0;
    const int32_t reach = SaturatingCast<int32_t>(m_size * k);
    const int32_t reach2 = SaturatingCast<int32_t>(m_size2 * k);
    return m_x < left - reach || m_x > right + reach || m_y < top - reach2 || m_y > bottom + reach2;
}

// The vertical offset is half the diagonal of the object plus 16, so a 30 by 40 object gets 25 +
// 16, which is 41.
void SpaceObject::BillboardOffset(float& x, float& y) const
{
    x = 0.0f;
    y = static_cast<float>(std::hypot(static_cast<double>(m_size), static_cast<double>(m_size2)) * 0.5 +
                           16.0);
}

std::string SpaceObject::AuraEffectName(int32_t type, bool perSecond)
{
    static const char* const names[] = {
        "Max Shield",
        "Max Energy",
        "Max Speed",
        "Turning",
        nullptr,
        "Shield Charge",
        "Energy Charge",
        "Thrust",
        "Visibility",
        "Capacity",
        "Weight",
        "Tracking",
        "Docking",
        "Weapon Recoil",
        "Radar",
        "Experience",
        "Tractor Strength",
        "Range",
        "Hostility",
        "Physical Vulnerability",
        "Energy Vulnerability",
        "Beam Vulnerability",
        "Heat Vulnerability",
        "Mining Vulnerability",
        "Surgical Vulnerability",
        "Radiation Vulnerability",
        "Transference Vulnerability",
        "Forced Thrust",
        "Forced Left Turn",
        "Forced Right Turn",
        "Warp Interdiction",
        "Vulnerability to all",
        "Damage-to-Shield Transference",
        "Electric Tempering",
        "Inertial Dampening",
        "Critical Hit Immunity",
        "Evasion",
        "Projectile Speed",
        "Transference Power",
        "Transference Efficiency",
        "Thrust Disabled",
        "Items and Weapons Disabled",
        "Weapons Disabled",
        "Items Disabled",
        "Turning Disabled",
        nullptr,
        "No Effect",
    };
    static_assert(std::size(names) == 47);
    // Type 4 is answered before the table is consulted, which is why its entry there is null. The
    // entry at 45 is null as well and ends in the throw.
    if (type == 4)
        return perSecond ? "DPS" : "Damage";
    if (type < 0 || type >= static_cast<int32_t>(std::size(names)) || names[type] == nullptr)
        throw std::string("Bad aura affect type");
    return names[type];
}

// Runs all three steps on the calling thread. Finish follows even when Prepare declines, so busy
// is cleared in any case.
void DoIsClippedTask::RunNow()
{
    if (Prepare())
        Work();
    Finish();
}

// Copies everything Work needs from the object and the view into the task, so that Work touches
// neither of them. False means that there is no object to test.
bool DoIsClippedTask::Prepare()
{
    if (object_ == nullptr)
        return false;
    noPlayerShip_ = false;
    SobServices& services = GetSobServices();
    SpaceObject* ship = LookUpPlayerShip();
    if (ship == nullptr || services.clipView == nullptr)
    {
        // Without a player ship or a view service nothing is clipped; the flag makes Work leave
        // this false in place.
        result_ = working_ = false;
        noPlayerShip_ = true;
        return true;
    }
    if (frameRectangle.frame != RenderFrameCounter)
    {
        const ClipView view = services.clipView();
        const double speed = ship->m_speed;
        // The border grows with the ship's speed, since answers are reused while the view moves
        // on: a speed of 0.2 gives 500 + 400, which is 900 units.
        const int32_t margin = 500 + SaturatingCast<int32_t>(2000.0 * speed);
        const auto mw = SaturatingCast<int32_t>(view.halfWidth * view.zoom * 0.5f);
        const auto mh = SaturatingCast<int32_t>(view.halfHeight * view.zoom * 0.5f);
        frameRectangle.frame = RenderFrameCounter;
        frameRectangle.left = SaturatingCast<int32_t>(view.centreX - mw - speed - margin);
        frameRectangle.top = SaturatingCast<int32_t>(view.centreY - mh - speed - margin);
        frameRectangle.right = SaturatingCast<int32_t>(view.centreX + mw + speed + margin);
        frameRectangle.bottom = SaturatingCast<int32_t>(view.centreY + mh + speed + margin);
    }
    left_ = frameRectangle.left;
    top_ = frameRectangle.top;
    right_ = frameRectangle.right;
    bottom_ = frameRectangle.bottom;
    SpaceObject& object = *object_;
    // The height of the graph is asked for at most about every 5 seconds per object, so a clip
    // test can work with an older z than the one copied below.
    if (object.TimeBase() - object.m_clipHeightTime > kClipHeightMs)
    {
        object.m_clipHeightTime = object.TimeBase();
        object.m_clipHeight = static_cast<float>(object.m_z);
        if (object.m_sceneObjectId != -1 && services.graphHeight != nullptr)
            object.m_clipHeight += services.graphHeight(object.m_sceneObjectId);
    }
    clipHeight_ = object.m_clipHeight;
    size_ = object.m_size * object.m_visualScale;
    size2_ = object.m_size2 * object.m_visualScale;
    x_ = object.m_x;
    y_ = object.m_y;
    z_ = object.m_z;
    return true;
}

void DoIsClippedTask::Work()
{
    if (noPlayerShip_)
        return;
    const double k = clipHeight_ > 1.0f ? 3.0 : 1.0;
    const int32_t reach = SaturatingCast<int32_t>(size_ * k);
    const int32_t reach2 = SaturatingCast<int32_t>(size2_ * k);
    // Clipped means fully beyond one edge by the object's whole reach. An object at a height of -3
    // or lower is never clipped.
    working_ = clipHeight_ > -3.0f &&
               (x_ < static_cast<double>(left_) - reach || x_ > static_cast<double>(right_) + reach ||
                y_ < static_cast<double>(top_) - reach2 || y_ > static_cast<double>(bottom_) + reach2);
}

bool DoIsClippedTask::Finish()
{
    // The result is taken over before busy is cleared, because IsClipped may start the next run as
    // soon as the task is free.
    result_ = working_;
    busy = false;
    return false;
}

// Only passes the state on to the service and stores nothing in the object.
void SpaceObject::SetHiddenState(int32_t state)
{
    if (GetSobServices().hiddenStateChanged != nullptr)
        GetSobServices().hiddenStateChanged(*this, state);
}

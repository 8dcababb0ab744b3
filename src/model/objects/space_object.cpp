/*
 * Implements the parts of a space object that need little motion code: construction, copying,
 * teardown, its clock, the cached relation to the player, and the outgoing motion report. Contact
 * with the rest of the program goes largely through one process-wide table of service hooks, and
 * the lookups answer null while their hook is not set. The constructor stamps the object's times
 * from the game clock, which a per-frame override can replace later. An object has to be marked as
 * properly removed before it is deleted, because the destructor logs an error otherwise.
 */
#include "model/objects/space_object.h"

#include "model/objects/clip_task.h"
#include "model/objects/spaceship.h"

#include "services/game_values.h"
#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "net/client_messages/flight_messages.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <iostream>

std::atomic<bool> WideBuffMasks = false;

// One table serves the whole process. It is built on the first call, so it exists no matter which
// source file asks first.
SobServices& GetSobServices()
{
    static SobServices services;
    return services;
}

SpaceObject* LookUpPlayerShip()
{
    const SobServices& services = GetSobServices();
    return services.playerShip != nullptr ? services.playerShip() : nullptr;
}

SpaceObject* LookUpDockedBase()
{
    const SobServices& services = GetSobServices();
    return services.dockedBase != nullptr ? services.dockedBase() : nullptr;
}

SpaceObject* LookUpSob(int32_t id)
{
    const SobServices& services = GetSobServices();
    return services.findSob != nullptr ? services.findSob(id) : nullptr;
}

SpaceObject::SpaceObject()
{
    m_creationTime = GameClock;
    // A virtual call in a constructor runs this class's version. With no override set yet it
    // answers the game clock, so the base, spawn and creation stamps begin at the current time.
    m_baseTime = TimeBase();
    m_spawnTime = m_baseTime;
    // Clears three bits and sets the launch sound bit, so a new object starts with the flags at
    // 0x1: targetable, with its sound still pending.
    m_stateFlags = static_cast<uint8_t>((m_stateFlags & ~(kNotTargetable | kStateFlag4 | kStateFlag8)) |
                                        kLaunchSoundPending);
    m_creationStamp = TimeBase();
}

// Every field is copied; the links, records and text get their own storage, the object id and the scene
// handles start over, and the visage is shared.
SpaceObject::SpaceObject(const SpaceObject& other)
    : Gameobject(other), XMLable(other), m_serverByte(other.m_serverByte), m_heightTime(other.m_heightTime),
      m_suppressed(other.m_suppressed), m_inSquad(other.m_inSquad), m_inSquadTime(other.m_inSquadTime),
      m_inTeam(other.m_inTeam), m_inTeamTime(other.m_inTeamTime), m_fullRateUntil(other.m_fullRateUntil),
      m_clipCheckTime(other.m_clipCheckTime), m_clipped(other.m_clipped), m_lastUpdate(other.m_lastUpdate),
      m_playerDetection(other.m_playerDetection), m_wantedOnScreen(other.m_wantedOnScreen),
      m_missionIndicator(other.m_missionIndicator), m_readComplete(other.m_readComplete),
      m_serverSignedByte(other.m_serverSignedByte), m_detectionCache(other.m_detectionCache),
      m_detectionFrame(other.m_detectionFrame), m_detectionLast(other.m_detectionLast),
      m_detectionLastTime(other.m_detectionLastTime), m_buffMasks{other.m_buffMasks[0], other.m_buffMasks[1]},
      m_fixedFlag(other.m_fixedFlag), m_wasPulled(other.m_wasPulled), m_creationTime(other.m_creationTime),
      m_mass(other.m_mass), m_name(other.m_name), m_baseTime(other.m_baseTime), m_baseX(other.m_baseX),
      m_baseY(other.m_baseY), m_baseZ(other.m_baseZ), m_vz(other.m_vz), m_z(other.m_z), m_ix(other.m_ix),
      m_iy(other.m_iy), m_hoverHeight(other.m_hoverHeight), m_fallSpeed(other.m_fallSpeed),
      m_visualScale(other.m_visualScale), m_x(other.m_x), m_y(other.m_y), m_vx(other.m_vx), m_vy(other.m_vy),
      m_speed(other.m_speed), m_heading(other.m_heading), m_turnRate(other.m_turnRate), m_size(other.m_size),
      m_size2(other.m_size2), m_signature(other.m_signature), m_scale(other.m_scale), m_text(other.m_text),
      m_recvX(other.m_recvX), m_recvY(other.m_recvY), m_shown(other.m_shown),
      m_timeOverride(other.m_timeOverride), m_timeOverrideFrame(other.m_timeOverrideFrame),
      m_spawnTime(other.m_spawnTime), m_nextVisageTransform(other.m_nextVisageTransform),
      m_frameDelta(other.m_frameDelta), m_locallyDriven(other.m_locallyDriven),
      m_imagePath(other.m_imagePath), m_removed(other.m_removed),
      m_visageRefreshPending(other.m_visageRefreshPending), m_creationStamp(other.m_creationStamp),
      m_stateFlags(other.m_stateFlags), m_ownerId(other.m_ownerId), m_cachedVx(other.m_cachedVx),
      m_cachedVy(other.m_cachedVy), m_cachedSpeed(other.m_cachedSpeed), m_registry(other.m_registry),
      m_relation(other.m_relation), m_description(other.m_description), m_pillboxFlags(other.m_pillboxFlags)
{
    // The base class copy ran first, so the id is reset here. Otherwise two live objects would
    // carry the same id.
    m_id = 0;
    m_word0 = 0;
    // Only the target id, angle and distance are taken over. The faucet is not copied, so the new
    // record still has to be linked to its target.
    if (other.m_link != nullptr)
    {
        m_link = std::make_unique<SobLink>();
        m_link->targetId = other.m_link->targetId;
        m_link->angleOffset = other.m_link->angleOffset;
        m_link->distance = other.m_link->distance;
    }
    if (other.m_signatureField != nullptr)
        m_signatureField = std::make_unique<SignatureField>(*other.m_signatureField);
    if (other.m_interference != nullptr)
        m_interference = std::make_unique<InterferenceField>(*other.m_interference);
    if (other.m_sound != nullptr)
    {
        // Going through SoundRecord also sets the ownership mark to 1. A record allocated directly
        // would be reported and dropped at its next use. The emitter is a shared pointer, so both
        // objects refer to the same one.
        SobSound* sound = SoundRecord(true);
        *sound = *other.m_sound;
    }
    // The copy shares the visage: each object releases its own share.
    if (other.m_visage != nullptr && GetSobServices().grabVisage != nullptr)
    {
        // The share is taken before the pointer is stored, because the destructor gives one back.
        // Without the hook the copy simply has no visage.
        GetSobServices().grabVisage(other.m_visage);
        m_visage = other.m_visage;
    }
}

SpaceObject::~SpaceObject()
{
    m_objectSink.Validate();
    if (!m_properlyRemoved)
        LOG(ERROR) << "Deleted a sob improperly";
    m_properlyRemoved = false;
    // The link is undone while its record still exists; the reset below frees the faucet along
    // with it.
    if (m_link != nullptr)
        m_link->faucet.Unlink();
    m_link.reset();
    m_signatureField.reset();
    m_interference.reset();
    // The clip task is held by shared pointer and can outlive this object, so it is detached
    // before the object's fields go away.
    if (m_clipTask != nullptr)
        m_clipTask->Detach();
    // This hook is called without a null test, so it must be installed before the first object
    // dies. It runs while the visage, skin and sound are still held.
    GetSobServices().objectDestroyed(*this);
    m_removed = true;
    SetVisage(nullptr);
    // A dying object's skin is not told: there is nothing left to restore.
    if (m_visageSkin != nullptr && !m_visageSkinLent && GetSobServices().deleteVisageSkin != nullptr)
        GetSobServices().deleteVisageSkin(m_visageSkin);
    m_visageSkin = nullptr;
    // Passing null gives back the share of a visage that a skin had replaced.
    RememberReplacedVisage(nullptr);
    // The derived parts are already gone here, so an unnamed object is reported with this class's
    // own name, not that of its real type.
    if (m_sound != nullptr && m_soundOwned != 1)
        std::cerr << "Invalid soundinfo in deletion found in sob name:" << GetName() << " id:" << m_id
                  << std::endl;
    m_sound.reset();
    m_objectSink.Validate();
}

std::string SpaceObject::GetName() const
{
    return m_name.empty() ? ClassName() : m_name;
}

const char* SpaceObject::SobTypeName(int32_t type)
{
    // The position in the table is the type number, so the order must match the SOB constants. The
    // three bad-type entries fill 29 to 31 and keep SOB_BEACHHEAD at 32. The assertion below
    // checks the count, not the order.
    static const char* const names[] = {
        "SOB_INVALID",
        "SOB_PLANET",
        "SOB_MOON",
        "SOB_SUN",
        "SOB_SPACESHIP",
        "SOB_PLASMA",
        "SOB_TORPEDO",
        "SOB_EXPLOSION",
        "SOB_WORMHOLE",
        "SOB_SPACEBASE",
        "SOB_LASER",
        "SOB_ANTIMATTER",
        "SOB_SPARKLER",
        "SOB_DEBRIS",
        "SOB_ASTEROID",
        "SOB_USERBASE",
        "SOB_PILLBOX",
        "SOB_EFFECT",
        "SOB_TRACTOR",
        "SOB_BACKGROUND",
        "SOB_DEBRISCREDITS",
        "SOB_DEBRISBLACKBOX",
        "SOB_DEBRISAUGMENTER",
        "SOB_JUX",
        "SOB_NEST",
        "SOB_TURRET",
        "SOB_INSTANCEHOLE",
        "SOB_WAVE",
        "SOB_ATTEFFECT",
        "SOB_BAD_TYPE",
        "SOB_BAD_TYPE",
        "SOB_BAD_TYPE",
        "SOB_BEACHHEAD",
    };
    static_assert(std::size(names) == SOB_BEACHHEAD + 1);
    if (type < 0 || type > SOB_BEACHHEAD)
        return "SOB_BAD_TYPE";
    return names[type];
}

int64_t SpaceObject::CurrentFrame()
{
    return RenderFrameCounter;
}

int64_t SpaceObject::TimeBase()
{
    // An override holds only during the frame it was set in. The first call in another frame
    // clears it and falls back to the game clock.
    if (m_timeOverride > 0)
    {
        if (m_timeOverrideFrame == CurrentFrame())
            return m_timeOverride;
        m_timeOverride = 0;
    }
    return GameClock;
}

int64_t SpaceObject::PeekTimeBase() const
{
    // Same answer as TimeBase, but a stale override is left in place because this method is const.
    if (m_timeOverride > 0 && m_timeOverrideFrame == CurrentFrame())
        return m_timeOverride;
    return GameClock;
}

void SpaceObject::SetTimeBase(int64_t time)
{
    // A time of zero or less counts as no override.
    m_timeOverride = time;
    m_timeOverrideFrame = CurrentFrame();
}

bool SpaceObject::IsTargetable() const
{
    return (m_stateFlags & kNotTargetable) == 0 && !m_suppressed;
}

bool SpaceObject::MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const
{
    // On false the three outputs are left untouched, so callers must test the result first.
    if (!HasMarker())
        return false;
    a = b = c = 2;
    return true;
}

void SpaceObject::MarkerScale(float& x, float& y, float& z) const
{
    x = y = z = 1.0f;
}

void SpaceObject::GetVelocity3(double& vx, double& vy, double& vz) const
{
    vx = m_vx;
    vy = m_vy;
    vz = m_vz;
}

SobSound* SpaceObject::SoundRecord(bool create)
{
    // A record whose ownership mark is not 1 is dropped before the creation test, so a call with
    // create still returns a fresh one. The object keeps ownership of the returned pointer.
    if (m_sound != nullptr && m_soundOwned != 1)
    {
        std::cerr << "Invalid soundinfo found in sob name:" << GetName() << " id:" << m_id << std::endl;
        m_sound.reset();
    }
    if (m_sound == nullptr && create)
    {
        m_soundOwned = 1;
        m_sound = std::make_unique<SobSound>();
    }
    return m_sound.get();
}

namespace
{
// A membership answer kept for a while: the social windows' lists change rarely.
bool CachedMembership(bool& answer, int64_t& time, int64_t now, int64_t keepMs, bool (*isMember)(int32_t),
                      int32_t ownerId)
{
    // The comparison is strict: with a keep time of 2000, an answer taken at 10000 still serves at
    // 12000 and is asked again at 12001. A change of owner also goes unnoticed until then. A
    // missing hook is cached as false.
    if (now - time > keepMs)
    {
        time = now;
        answer = isMember != nullptr && isMember(ownerId);
    }
    return answer;
}
} // namespace

bool SpaceObject::InPlayerSquad()
{
    return CachedMembership(m_inSquad, m_inSquadTime, GameClock, 2000, GetSobServices().isSquadMember,
                            m_ownerId);
}

bool SpaceObject::InPlayerTeam()
{
    return CachedMembership(m_inTeam, m_inTeamTime, GameClock, 10000, GetSobServices().isTeamMember,
                            m_ownerId);
}

void SpaceObject::UpdateRelation()
{
    // A relation that is already set is kept, so leaving a team or squad does not lower it here.
    // Same owner or team gives 3 and is tested before squad, which gives 2; with no match it stays
    // 0 and is tried again on the next call.
    if (m_relation != 0)
        return;
    SpaceObject* ship = LookUpPlayerShip();
    if ((ship != nullptr && m_ownerId != 0 && m_ownerId == ship->m_ownerId) || InPlayerTeam())
        m_relation = 3;
    else if (InPlayerSquad())
        m_relation = 2;
}

void SpaceObject::PlaySoundAt(const std::string& name)
{
    if (GetSobServices().playSoundAt != nullptr)
        GetSobServices().playSoundAt(name, m_ix, m_iy);
}

double SpaceObject::RiftEnemyBonus(int32_t statIndex, double difficulty)
{
    double base = 1.0;
    switch (statIndex)
    {
    case 0:
    case 1:
        base = 2.0;
        break;
    case 5:
        base = 1.9;
        break;
    case 12:
        base = 1.3;
        break;
    case 13:
    case 14:
    case 16:
    case 17:
    case 41:
        base = 1.2;
        break;
    default:
        return 1.0;
    }
    // Difficulty 1 gives a factor of 1 for every stat. At difficulty 3, stat 0 gets 2.0 squared,
    // or 4, and stat 12 gets 1.3 squared, or 1.69. Stats not listed above return 1 at any
    // difficulty.
    return std::pow(base, difficulty - 1.0);
}

double SpaceObject::RiftLootBonus(double difficulty)
{
    // Grows much more slowly than the enemy factors: difficulty 4 gives 2 here, while stat 0 above
    // reaches 8.
    return std::sqrt(difficulty);
}

void SpaceObject::SendPositionReport()
{
    // Fields not filled in below keep the defaults of SobMotion, which is what an object other
    // than a ship sends for its steering.
    SobMotion motion;
    motion.objectId = m_id;
    motion.x = m_x;
    motion.y = m_y;
    motion.vx = m_vx;
    motion.vy = m_vy;
    motion.angle = m_heading;
    // A ship reports its steering with its motion: thrust, turn, and the heading it turns to (the goal while
    // one is set, else the heading the autopilot or the last turn left).
    if (const auto* ship = dynamic_cast<const Spaceship*>(this))
    {
        motion.thrust = ship->m_thrustState;
        motion.turn = static_cast<int8_t>(ship->m_turnState);
        const bool goal = (ship->m_markerFlags & Spaceship::kHeadingGoal) != 0;
        motion.headingSet = goal ? 1 : 0;
        motion.targetHeading = goal ? ship->m_goalHeading : ship->m_targetHeading;
    }
    CSMsobposition(motion, CurrentGalaxyId).Send();
}

#include "game/tutorial/tutorial_events.h"

#include "core/config.h"
#include "core/fast_random.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "game/tutorial/tutorial.h"
#include "model/objects/husk.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tutorial
{
namespace
{

constexpr int64_t kRecentActivityMs = 10000;
constexpr int32_t kWeaponKind = 1;
constexpr uint8_t kHostile = 1;
constexpr uint8_t kBraking = 2;
constexpr int32_t kFarTargetDistance = 350;
constexpr double kFarFromOriginSq = 9000000.0;
constexpr int32_t kSeenNearDistance = 190;
constexpr int32_t kLoginNearDistance = 800;
constexpr double kLowEnergy = 50.0;
constexpr int32_t kVoicesOn = 2;

const char* const kMoods[] = {"basic", "smile", "surprise", "sad"};

// The galaxies where a player far out is taken for lost.
bool InStartingGalaxy()
{
    return CurrentGalaxyName == "EarthForce Outpost" || CurrentGalaxyName == "Volcom Testing Grounds";
}


// The planar distance, in whole units.
int64_t Distance(const SpaceObject& a, const SpaceObject& b)
{
    const double dx = a.m_x - b.m_x;
    const double dy = a.m_y - b.m_y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    return distance < 9.0e18 ? static_cast<int64_t>(distance) : std::numeric_limits<int64_t>::max();
}

// Surely farther than the whole distance limit, without a square root.
bool SurelyBeyond(const SpaceObject& a, const SpaceObject& b, int64_t limit)
{
    const double dx = a.m_x - b.m_x;
    const double dy = a.m_y - b.m_y;
    const double reach = static_cast<double>(limit) + 2.0;
    return dx * dx + dy * dy > reach * reach;
}

Husk* Ship()
{
    return dynamic_cast<Husk*>(GetPlayerShip());
}

bool Sees(Husk& ship, SpaceObject& object)
{
    return ship.SeesOnRadar(&object);
}

SpaceObject* Registered(int32_t id)
{
    const auto found = sobs.find(id);
    return found != sobs.end() ? found->second : nullptr;
}

// The registry in id order, read once per choice of a hint: the scans of the conditions compare types in
// one contiguous list instead of walking the map and asking each object again.
struct SpaceEntry
{
    SpaceObject* object;
    int32_t type;
};
std::vector<SpaceEntry> space;
bool inPass = false;
bool spaceRead = false;

const std::vector<SpaceEntry>& Space()
{
    if (inPass && spaceRead)
        return space;
    space.clear();
    for (const auto& [id, object] : sobs)
        if (object != nullptr)
            space.push_back({object, object->SobType()});
    spaceRead = inPass;
    return space;
}

bool IsSpaceBase(const SpaceObject& object)
{
    return dynamic_cast<const SpaceBase*>(&object) != nullptr;
}

int32_t ItemCount(Husk& ship, int32_t kind)
{
    return ship.CountUnequippedOfKind(kind);
}

bool MissionStatus(const std::string& name, int32_t& status)
{
    const auto hook = GetTutorialHooks().missionStatus;
    return hook != nullptr && hook(name, status);
}

void PlaySound(const std::string& file)
{
    if (const auto play = GetTutorialHooks().playSound)
        play(file);
}

} // namespace

int32_t CharacterLevel()
{
    const double level = std::trunc(PlayerCharacterLevel);
    if (!(level > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (level >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(level);
}

const Occurrence* RecentOccurrence(int16_t code, int32_t windowSeconds)
{
    const auto found = TutorialOccurrences.find(code);
    if (found == TutorialOccurrences.end() || WallSeconds() - found->second.time > windowSeconds)
        return nullptr;
    return &found->second;
}

void BeginConditionPass()
{
    inPass = true;
    spaceRead = false;
}

void EndConditionPass()
{
    inPass = false;
    spaceRead = false;
}

Event::Event(std::string id, int32_t mood, std::string text)
    : m_eventId(std::move(id)), m_hintText(std::move(text)), m_mood(mood)
{
}

bool Event::PrerequisitesMet()
{
    if (m_onlyDocked == 1 && dockedBaseId == 0)
        return false;
    if (m_notDocked == 1 && dockedBaseId != 0)
        return false;
    const int32_t level = CharacterLevel();
    if (level < m_minLevel || (m_maxLevel >= 0 && level > m_maxLevel))
        return false;
    if (PlayerCredits < int64_t{m_minCredits} || (m_maxCredits > 0 && PlayerCredits > m_maxCredits))
        return false;
    if (m_minSkillPoints > 0 && PlayerSkillPoints < m_minSkillPoints)
        return false;
    if (!m_onlyInGalaxy.empty() && m_onlyInGalaxy != CurrentGalaxyName)
        return false;
    if (!m_notInGalaxy.empty() && m_notInGalaxy == CurrentGalaxyName)
        return false;
    const int64_t sinceActivity = GameClock - ActivityTime;
    if (m_recentActivity == 1 && sinceActivity > kRecentActivityMs)
        return false;
    if (m_noRecentActivity == 1 && sinceActivity <= kRecentActivityMs)
        return false;
    if (m_untilFired == 1 && FireUsed == 1)
        return false;
    Husk* ship = Ship();
    if (m_inCombatToo != 1 && ship != nullptr)
        if (SpaceObject* target = GetTargetSob(); target != nullptr && target->m_relation == kHostile &&
                                                  target->SobType() == SOB_SPACESHIP && Sees(*ship, *target))
            return false;
    for (const std::string& id : m_afterEvents)
    {
        const Event* event = FindTutorialEvent(id);
        if (event == nullptr)
        {
            m_afterEvents.clear();
            break;
        }
        if (event->m_count == 0)
            return false;
    }
    for (const std::string& id : m_notAfterEvents)
    {
        const Event* event = FindTutorialEvent(id);
        if (event == nullptr)
        {
            m_notAfterEvents.clear();
            break;
        }
        if (event->m_count > 0)
            return false;
    }
    int32_t status = 0;
    for (const std::string& name : m_status3Missions)
        if (MissionStatus(name, status) && status != 3)
            return false;
    if (!m_activeMissions.empty() && MissionStatus(m_activeMissions.front(), status))
    {
        bool any = status == 2;
        for (size_t i = 1; !any && i < m_activeMissions.size(); ++i)
            any = MissionStatus(m_activeMissions[i], status) && status == 2;
        if (!any)
            return false;
    }
    if (m_missionWaitSeconds > 0 && GameClock - LastMissionAcceptTime < int64_t{m_missionWaitSeconds} * 1000)
        return false;
    if (m_itemKind >= 0)
    {
        if (ship == nullptr)
            return false;
        const int32_t unequipped = ItemCount(*ship, m_itemKind);
        if (m_itemUnequipped == 1 && unequipped == 0)
            return false;
        if (ship->WeightedEquippedCountOfKind(m_itemKind) == 0.0 && unequipped == 0)
            return false;
    }
    if (ship != nullptr)
        for (const int32_t kind : m_avoidSingleKinds)
            if (ship->WeightedEquippedCountOfKind(kind) == 1.0)
                return false;
    return true;
}

void Event::Fire()
{
    ++m_count;
    m_lastFire = WallSeconds();
    const Config* config = GetConfig();
    if (config != nullptr && config->Settings().tutorial == kVoicesOn && !m_voices.empty())
        PlaySound("tut/" + PickVoice());
    PlaySound("beeps_2.wav");
}

void Event::Snooze(int64_t seconds)
{
    const int64_t now = WallSeconds();
    if (now - m_lastFire >= seconds)
        m_lastFire = now + seconds - m_displaySeconds;
}

std::string Event::PickVoice() const
{
    double total = 0.0;
    for (const auto& [weight, file] : m_voices)
        total += weight;
    double x = static_cast<double>(RandomFloat()) * total;
    for (const auto& [weight, file] : m_voices)
    {
        x -= weight;
        if (x <= 0.0)
            return file;
    }
    return m_voices.front().second;
}

void Event::ShowHint()
{
    Event::Fire();
    const auto show = GetTutorialHooks().showHint;
    if (show == nullptr)
        return;
    const char* mood = m_mood >= 0 && m_mood < 4 ? kMoods[m_mood] : kMoods[0];
    // Byte by byte: the texts are the client's own, and the dialog shows them as they are.
    std::wstring text;
    text.reserve(m_hintText.size());
    for (const char c : m_hintText)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    show(text, mood);
}

HintEvent::HintEvent(std::string id, int32_t mood, std::string text)
    : Event(std::move(id), mood, std::move(text))
{
    m_displaySeconds = static_cast<int32_t>(m_hintText.size() / 14);
}

int32_t HintEvent::Condition()
{
    return Ship() != nullptr ? m_priority : 0;
}

void HintEvent::Fire()
{
    ShowHint();
}

void PointerEvent::Fire()
{
    ShowHint();
}

NotificationEvent::NotificationEvent(std::string id, int32_t mood, int16_t code, int32_t windowSeconds,
                                     std::string text)
    : HintEvent(std::move(id), mood, std::move(text)), m_code(code), m_windowSeconds(windowSeconds)
{
}

const Occurrence* NotificationEvent::Recent() const
{
    return RecentOccurrence(m_code, m_windowSeconds);
}

int32_t NotificationEvent::Condition()
{
    return Recent() != nullptr ? m_priority : 0;
}

int32_t NotificationScoopJunkEvent::Condition()
{
    const Occurrence* record = Recent();
    const bool junk = record != nullptr && record->value != 12 && record->value != 13 && record->value != 14;
    return junk ? m_priority : 0;
}

NotificationNumberEvent::NotificationNumberEvent(std::string id, int32_t mood, int16_t code,
                                                 int32_t windowSeconds, int32_t number, std::string text)
    : NotificationEvent(std::move(id), mood, code, windowSeconds, std::move(text)), m_number(number)
{
}

int32_t NotificationNumberEvent::Condition()
{
    const Occurrence* record = Recent();
    return record != nullptr && record->value == m_number ? m_priority : 0;
}

int32_t NotificationZeroEvent::Condition()
{
    const Occurrence* record = Recent();
    const bool zero =
        record != nullptr && record->value == 0 && record->level >= m_minLevel && record->level <= m_maxLevel;
    return zero ? m_priority : 0;
}

int32_t NotificationBadTargetEvent::Condition()
{
    const Occurrence* record = Recent();
    if (record == nullptr || record->value == 0)
        return 0;
    const SpaceObject* object = Registered(record->value);
    return object != nullptr && !object->IsHusk() && object->SobType() != SOB_ASTEROID ? m_priority : 0;
}

NotificationSpecificTargetEvent::NotificationSpecificTargetEvent(std::string id, int32_t mood, int16_t code,
                                                                 int32_t windowSeconds,
                                                                 std::string targetName, std::string text)
    : NotificationEvent(std::move(id), mood, code, windowSeconds, std::move(text)),
      m_targetName(std::move(targetName))
{
}

int32_t NotificationSpecificTargetEvent::Condition()
{
    const Occurrence* record = Recent();
    if (record == nullptr || record->value == 0)
        return 0;
    const SpaceObject* object = Registered(record->value);
    return object != nullptr && object->GetName() == m_targetName ? m_priority : 0;
}

int32_t NotificationFarTargetEvent::Condition()
{
    const Husk* ship = Ship();
    const Occurrence* record = Recent();
    if (ship == nullptr || record == nullptr || record->value == 0)
        return 0;
    const SpaceObject* object = Registered(record->value);
    return object != nullptr && Distance(*ship, *object) >= kFarTargetDistance ? m_priority : 0;
}

int32_t UnequippedWeapon::Condition()
{
    Husk* ship = Ship();
    if (ship == nullptr)
        return 0;
    const bool both =
        ship->WeightedEquippedCountOfKind(kWeaponKind) != 0.0 && ItemCount(*ship, kWeaponKind) != 0;
    return both ? m_priority : 0;
}

int32_t TwoWeapon::Condition()
{
    const Husk* ship = Ship();
    return ship != nullptr && ship->WeightedEquippedCountOfKind(kWeaponKind) >= 2.0 ? m_priority : 0;
}

int32_t FirstNearStationEvent::Condition()
{
    const Husk* ship = Ship();
    if (ship == nullptr)
        return 0;
    for (const auto& [object, type] : Space())
        if (!SurelyBeyond(*ship, *object, m_nearDistance) && Distance(*ship, *object) <= m_nearDistance &&
            IsSpaceBase(*object))
            return m_priority;
    return 0;
}

void FirstNearStationEvent::Update()
{
    if (dockedBaseId != 0)
        m_sticky = 0;
}

void FirstNearStationEvent::Fire()
{
    HintEvent::Fire();
    m_sticky = 1;
}

int32_t TooFarAwayEvent::Condition()
{
    m_foundStation = 0;
    const Husk* ship = Ship();
    if (ship == nullptr || ship->m_x * ship->m_x + ship->m_y * ship->m_y <= kFarFromOriginSq ||
        !InStartingGalaxy())
        return 0;
    const SpaceObject* target = GetTargetSob();
    for (const auto& [object, type] : Space())
    {
        if (type != SOB_SPACEBASE)
            continue;
        m_foundStation = IsSpaceBase(*object) ? object->m_id : 0;
        if (m_foundStation != 0 && (target == nullptr || target->SobType() != SOB_SPACEBASE))
            return m_priority;
    }
    return 0;
}

void TooFarAwayEvent::Fire()
{
    HintEvent::Fire();
    if (SpaceObject* station = Registered(m_foundStation))
        SelectTarget(station, false);
}

int32_t LoginTooFarAwayEvent::Condition()
{
    const Husk* ship = Ship();
    if (ship == nullptr || m_checked != 0)
        return 0;
    m_checked = 1;
    m_nearestWormhole = 0;
    int64_t nearest = 0;
    for (const auto& [id, object] : sobs)
    {
        if (object == nullptr || object == ship)
            continue;
        const int64_t distance = Distance(*ship, *object);
        if (distance < kLoginNearDistance)
        {
            m_nearestWormhole = 0;
            return 0;
        }
        if (object->SobType() == SOB_WORMHOLE && (m_nearestWormhole == 0 || distance < nearest))
        {
            const bool wormhole = dynamic_cast<const Wormhole*>(object) != nullptr;
            m_nearestWormhole = wormhole ? object->m_id : 0;
            nearest = distance;
        }
    }
    return m_priority;
}

void LoginTooFarAwayEvent::Fire()
{
    HintEvent::Fire();
    if (SpaceObject* wormhole = Registered(m_nearestWormhole))
        SelectTarget(wormhole, false);
}

FirstTargetNamed::FirstTargetNamed(std::string id, int32_t mood, std::string targetName, std::string text)
    : HintEvent(std::move(id), mood, std::move(text)), m_targetName(std::move(targetName))
{
}

int32_t FirstTargetNamed::Condition()
{
    Husk* ship = Ship();
    SpaceObject* target = GetTargetSob();
    if (ship == nullptr || target == nullptr || !Sees(*ship, *target))
        return 0;
    return target->GetName() == m_targetName ? m_priority : 0;
}

int32_t OutOfJuiceEvent::Condition()
{
    const Husk* ship = Ship();
    return ship != nullptr && ship->m_energy <= kLowEnergy ? m_priority : 0;
}

int32_t TargetEvent::Condition()
{
    Husk* ship = Ship();
    SpaceObject* target = GetTargetSob();
    return ship != nullptr && target != nullptr && Sees(*ship, *target) ? m_priority : 0;
}

int32_t SafetyLock::Condition()
{
    return WeaponSafetyLock == 0 ? m_priority : 0;
}

int32_t FirstManualMovement::Condition()
{
    return (ThrustUsed != 1 || TurnUsed != 1) && Ship() != nullptr ? m_priority : 0;
}

void FirstManualMovement::Update()
{
    const Husk* ship = Ship();
    if (ship != nullptr && (ship->m_vx != 0.0 || ship->m_vy != 0.0))
        m_sticky = 0;
}

void FirstManualMovement::Fire()
{
    HintEvent::Fire();
    m_sticky = 1;
}

int32_t FirstShipDecel::Condition()
{
    const Husk* ship = Ship();
    return ship != nullptr && (ship->m_vx != 0.0 || ship->m_vy != 0.0) && BrakeUsed != 1 ? m_priority : 0;
}

void FirstShipDecel::Update()
{
    const auto* ship = dynamic_cast<const Spaceship*>(Ship());
    if (ship != nullptr && ship->m_thrustState == kBraking)
        m_sticky = 0;
}

void FirstShipDecel::Fire()
{
    HintEvent::Fire();
    m_sticky = 1;
}

int32_t FirstSellEvent::Condition()
{
    if (ItemSold == 0)
        return 0;
    ItemSold = 0;
    return m_priority;
}

FirstViewEvent::FirstViewEvent(std::string id, int32_t mood, int32_t sobType, std::string text)
    : PointerEvent(std::move(id), mood, std::move(text)), m_sobType(sobType)
{
}

FirstViewEvent::~FirstViewEvent()
{
    m_pointer.Unlink();
}

SpaceObject* FirstViewEvent::Pointed() const
{
    return static_cast<SpaceObject*>(m_pointer.Target());
}

void FirstViewEvent::PointAt(SpaceObject& object)
{
    m_pointer.Attach(&object, object.m_id, nullptr, object.m_objectSink);
}

bool FirstViewEvent::Accepts(const SpaceObject& object) const
{
    return !(object.SobType() == m_sobType && m_sobType == SOB_SPACEBASE && object.m_signature < 0.0);
}

int32_t FirstViewEvent::Condition()
{
    Husk* ship = Ship();
    if (ship == nullptr)
        return 0;
    for (const auto& [object, type] : Space())
    {
        if (type != m_sobType || object == ship || Distance(*ship, *object) > m_viewDistance ||
            !Sees(*ship, *object) || !Accepts(*object))
            continue;
        PointAt(*object);
        return m_priority;
    }
    return 0;
}

void FirstViewEvent::Release()
{
    m_pointer.Unlink();
}

void FirstViewEvent::Point()
{
    TutorialWidget* widget = GetTutorialHooks().widget ? GetTutorialHooks().widget() : nullptr;
    if (widget == nullptr)
        return;
    if (const SpaceObject* object = Pointed())
    {
        const auto whole = [](double v) { return static_cast<float>(std::trunc(v)); };
        const double z = std::isnan(object->m_z) ? 0.0 : std::trunc(object->m_z);
        m_pointZ = static_cast<int32_t>(std::clamp(z, -2147483648.0, 2147483647.0));
        int32_t x = 0;
        int32_t y = 0;
        const auto project = GetTutorialHooks().worldToScreen;
        if (project != nullptr && project(whole(object->m_x), whole(object->m_y), whole(object->m_z), x, y))
        {
            m_screenX = x;
            m_screenY = y;
        }
    }
    widget->PointAt(m_screenX, m_screenY);
    widget->Layout();
}

MoveTowardStation::MoveTowardStation(std::string id, int32_t mood, std::string text)
    : FirstViewEvent(std::move(id), mood, SOB_SPACEBASE, std::move(text))
{
    m_viewDistance = 500;
}

bool MoveTowardStation::Accepts(const SpaceObject& object) const
{
    return IsSpaceBase(object);
}

void MoveTowardStation::Update()
{
    const Husk* ship = Ship();
    if (ship == nullptr)
        return;
    bool anyBase = false;
    for (const auto& [id, object] : sobs)
    {
        if (object == nullptr || !IsSpaceBase(*object))
            continue;
        anyBase = true;
        const SpaceObject* target = GetTargetSob();
        if ((target == nullptr || target->SobType() != SOB_SPACEBASE) && m_sticky == 1 && m_targetSet == 0)
        {
            SelectTarget(object, false);
            m_targetSet = 1;
        }
        if (Distance(*ship, *object) <= m_arriveDistance)
            m_sticky = 0;
    }
    if (!anyBase)
        m_sticky = 0;
}

void MoveTowardStation::Fire()
{
    PointerEvent::Fire();
    m_sticky = 1;
}

ItemFirstViewEvent::ItemFirstViewEvent(std::string id, int32_t mood, int32_t sobType, int32_t requiredKind,
                                       bool mustHave, std::string text)
    : FirstViewEvent(std::move(id), mood, sobType, std::move(text)), m_requiredKind(requiredKind),
      m_mustHave(mustHave ? 1 : 0)
{
}

int32_t ItemFirstViewEvent::Condition()
{
    const Husk* ship = Ship();
    if (ship == nullptr)
        return 0;
    const double count = std::trunc(ship->WeightedEquippedCountOfKind(m_requiredKind));
    if ((count != 0.0) != (m_mustHave != 0))
        return 0;
    return FirstViewEvent::Condition();
}

SlaveSeenEvent::SlaveSeenEvent(std::string id, int32_t mood, std::string text)
    : FirstViewEvent(std::move(id), mood, SOB_SPACESHIP, std::move(text))
{
}

int32_t SlaveSeenEvent::Condition()
{
    Husk* ship = Ship();
    if (ship == nullptr)
        return 0;
    // The player's own ship is not passed over.
    for (const auto& [object, type] : Space())
    {
        if (type != SOB_SPACESHIP)
            continue;
        const std::string& name = object->m_name;
        if (name.size() < 3 || name[0] != 'S' || name[1] < '0' || name[1] > '9')
            continue;
        if (Distance(*ship, *object) > kSeenNearDistance || !Sees(*ship, *object))
            continue;
        PointAt(*object);
        return m_priority;
    }
    return 0;
}

HighWormholeEvent::HighWormholeEvent(std::string id, int32_t mood, std::string text)
    : FirstViewEvent(std::move(id), mood, SOB_SPACESHIP, std::move(text))
{
}

int32_t HighWormholeEvent::Condition()
{
    Husk* ship = Ship();
    if (ship == nullptr)
        return 0;
    for (const auto& [object, type] : Space())
    {
        if (type != SOB_WORMHOLE || Distance(*ship, *object) > kSeenNearDistance)
            continue;
        const auto* wormhole = dynamic_cast<const Wormhole*>(object);
        if (!Sees(*ship, *object) || wormhole == nullptr || wormhole->m_wormholeByte == 0)
            continue;
        PointAt(*object);
        return m_priority;
    }
    return 0;
}

NotificationSobEvent::NotificationSobEvent(std::string id, int32_t mood, int16_t code, int32_t windowSeconds,
                                           std::string text)
    : FirstViewEvent(std::move(id), mood, SOB_INVALID, std::move(text)), m_code(code),
      m_windowSeconds(windowSeconds)
{
}

int32_t NotificationSobEvent::Condition()
{
    const Occurrence* record = RecentOccurrence(m_code, m_windowSeconds);
    if (record == nullptr || record->value == 0)
        return 0;
    SpaceObject* object = Registered(record->value);
    if (object == nullptr)
        return 0;
    PointAt(*object);
    return m_priority;
}

} // namespace tutorial

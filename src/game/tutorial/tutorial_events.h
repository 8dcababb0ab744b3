// The tutorial's hint events: each knows when its hint applies (its condition and the common
// prerequisites), how urgently (its priority), and what showing it does. Only the tutorial's registry
// (tutorial.h) holds events; tests reach the kinds through this header.
#pragma once

#include "model/objects/object_link.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class SpaceObject;
class Spaceship;

namespace tutorial
{
struct Occurrence;

// Whole seconds of the wall clock (the tutorial's own clock; tests replace it).
int64_t WallSeconds();
// The character level in whole levels, as the level limits compare it.
int32_t CharacterLevel();
// The record of the code when it happened within the window (wall-clock seconds), else null.
const Occurrence* RecentOccurrence(int16_t code, int32_t windowSeconds);
// Around one choice of a hint: the registry stays as it is, so the conditions read it once.
void BeginConditionPass();
void EndConditionPass();

class Event
{
public:
    Event(std::string id, int32_t mood, std::string text);
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // The priority now, 0 when the hint does not apply.
    virtual int32_t Condition() = 0;
    // Gives up what the last Condition captured.
    virtual void Release() {}
    // Every frame while this is the shown event.
    virtual void Update() {}
    // Every frame while the hint stays on screen.
    virtual void Point() {}
    virtual void Fire();
    // Kept for the hint dialog: nothing in the client calls it.
    void Snooze(int64_t seconds);

    // The common test, run before Condition.
    bool PrerequisitesMet();
    void AddVoice(const std::string& file) { m_voices.emplace_back(1.0, file); }
    std::string PickVoice() const;

    std::string m_eventId;
    int32_t m_priority = 1;
    int32_t m_maxCount = 2;
    int32_t m_refireSeconds = 300;
    int32_t m_gapSeconds = 0;
    std::string m_hintText;
    std::string m_onlyInGalaxy;
    std::string m_notInGalaxy;
    std::vector<std::string> m_afterEvents;
    std::vector<std::string> m_notAfterEvents;
    std::vector<std::string> m_status3Missions;
    std::vector<std::string> m_activeMissions;
    int32_t m_missionWaitSeconds = 30;
    std::vector<int32_t> m_avoidSingleKinds;
    uint8_t m_onlyDocked = 0;
    uint8_t m_notDocked = 1;
    int32_t m_itemKind = -1;
    uint8_t m_itemUnequipped = 0;
    uint8_t m_recentActivity = 0;
    uint8_t m_noRecentActivity = 0;
    uint8_t m_untilFired = 0;
    uint8_t m_inCombatToo = 0;
    std::vector<std::pair<double, std::string>> m_voices;
    int32_t m_count = 0;
    // Wall-clock seconds of the last showing; 0: never.
    int64_t m_lastFire = 0;
    int32_t m_displaySeconds = 6;
    uint8_t m_sticky = 0;
    int32_t m_mood;
    int32_t m_minLevel = -1;
    int32_t m_maxLevel = 50;
    int32_t m_minCredits = -1;
    int32_t m_maxCredits = -1;
    int32_t m_minSkillPoints = -1;

protected:
    // Shows the hint text with the bot's mood (shared by the hint and pointer families).
    void ShowHint();
};

// Hints whose text sets how long they stay: a byte of text per 14 of a second.
class HintEvent : public Event
{
public:
    HintEvent(std::string id, int32_t mood, std::string text);
    int32_t Condition() override;
    void Fire() override;
};

// Hints that answer an occurrence the server (or the client) recorded within the window.
class NotificationEvent : public HintEvent
{
public:
    NotificationEvent(std::string id, int32_t mood, int16_t code, int32_t windowSeconds, std::string text);
    int32_t Condition() override;

    int16_t m_code;
    int32_t m_windowSeconds;

protected:
    // The record of m_code when it happened within the window, else null.
    const Occurrence* Recent() const;
};

class NotificationScoopJunkEvent : public NotificationEvent
{
public:
    using NotificationEvent::NotificationEvent;
    int32_t Condition() override;
};

class NotificationNumberEvent : public NotificationEvent
{
public:
    NotificationNumberEvent(std::string id, int32_t mood, int16_t code, int32_t windowSeconds, int32_t number,
                            std::string text);
    int32_t Condition() override;

    int32_t m_number;
};

class NotificationZeroEvent : public NotificationEvent
{
public:
    using NotificationEvent::NotificationEvent;
    int32_t Condition() override;
};

class NotificationBadTargetEvent : public NotificationEvent
{
public:
    using NotificationEvent::NotificationEvent;
    int32_t Condition() override;
};

class NotificationSpecificTargetEvent : public NotificationEvent
{
public:
    NotificationSpecificTargetEvent(std::string id, int32_t mood, int16_t code, int32_t windowSeconds,
                                    std::string targetName, std::string text);
    int32_t Condition() override;

    std::string m_targetName;
};

class NotificationFarTargetEvent : public NotificationEvent
{
public:
    using NotificationEvent::NotificationEvent;
    int32_t Condition() override;
};

class UnequippedWeapon : public HintEvent
{
public:
    using HintEvent::HintEvent;
    int32_t Condition() override;
};

class TwoWeapon : public HintEvent
{
public:
    using HintEvent::HintEvent;
    int32_t Condition() override;
};

class FirstNearStationEvent : public HintEvent
{
public:
    using HintEvent::HintEvent;
    int32_t Condition() override;
    void Update() override;
    void Fire() override;

    int32_t m_nearDistance = 50;
};

// Far from the galaxy's centre in the two starting galaxies: targets a station.
class TooFarAwayEvent : public HintEvent
{
public:
    using HintEvent::HintEvent;
    int32_t Condition() override;
    void Fire() override;

    // The station the last evaluation found (by id: the object may leave before the hint fires).
    int32_t m_foundStation = 0;
};

// Once per run, right after login: nothing near, so the nearest wormhole is targeted.
class LoginTooFarAwayEvent : public HintEvent
{
public:
    using HintEvent::HintEvent;
    int32_t Condition() override;
    void Fire() override;

    uint8_t m_checked = 0;
    int32_t m_nearestWormhole = 0;
};

class FirstTargetNamed : public HintEvent
{
public:
    FirstTargetNamed(std::string id, int32_t mood, std::string targetName, std::string text);
    int32_t Condition() override;

    std::string m_targetName;
};

class OutOfJuiceEvent : public HintEvent
{
public:
    using HintEvent::HintEvent;
    int32_t Condition() override;
};

class TargetEvent : public HintEvent
{
public:
    using HintEvent::HintEvent;
    int32_t Condition() override;
};

class SafetyLock : public HintEvent
{
public:
    using HintEvent::HintEvent;
    int32_t Condition() override;
};

class FirstManualMovement : public HintEvent
{
public:
    using HintEvent::HintEvent;
    int32_t Condition() override;
    void Update() override;
    void Fire() override;
};

class FirstShipDecel : public HintEvent
{
public:
    using HintEvent::HintEvent;
    int32_t Condition() override;
    void Update() override;
    void Fire() override;
};

class FirstSellEvent : public HintEvent
{
public:
    using HintEvent::HintEvent;
    int32_t Condition() override;
};

// Kinds the mission messages answer; the table makes none of them.
class FirstAcceptedMissionEvent : public HintEvent
{
public:
    using HintEvent::HintEvent;
};

class FirstCompletedMissionEvent : public HintEvent
{
public:
    using HintEvent::HintEvent;
};

// Hints about an object in space, with the HUD's pointer beside it.
class PointerEvent : public Event
{
public:
    using Event::Event;
    void Fire() override;
};

class FirstViewEvent : public PointerEvent
{
public:
    FirstViewEvent(std::string id, int32_t mood, int32_t sobType, std::string text);
    ~FirstViewEvent() override;
    int32_t Condition() override;
    void Release() override;
    void Point() override;
    virtual bool Accepts(const SpaceObject& object) const;

    // The object pointed at, or null once it has gone.
    SpaceObject* Pointed() const;
    void PointAt(SpaceObject& object);

    int32_t m_sobType;
    ObjectLink m_pointer;
    int32_t m_screenX = 0;
    int32_t m_screenY = 0;
    int32_t m_pointZ = 0;
    int32_t m_viewDistance = 200;
};

class MoveTowardStation : public FirstViewEvent
{
public:
    MoveTowardStation(std::string id, int32_t mood, std::string text);
    bool Accepts(const SpaceObject& object) const override;
    void Update() override;
    void Fire() override;

    uint8_t m_targetSet = 0;
    int32_t m_arriveDistance = 50;
};

class ItemFirstViewEvent : public FirstViewEvent
{
public:
    ItemFirstViewEvent(std::string id, int32_t mood, int32_t sobType, int32_t requiredKind, bool mustHave,
                       std::string text);
    int32_t Condition() override;

    int32_t m_requiredKind;
    uint8_t m_mustHave;
};

// Another player's bot ship: a name of "S", a digit and more.
class SlaveSeenEvent : public FirstViewEvent
{
public:
    SlaveSeenEvent(std::string id, int32_t mood, std::string text);
    int32_t Condition() override;
};

class HighWormholeEvent : public FirstViewEvent
{
public:
    HighWormholeEvent(std::string id, int32_t mood, std::string text);
    int32_t Condition() override;
};

class NotificationSobEvent : public FirstViewEvent
{
public:
    NotificationSobEvent(std::string id, int32_t mood, int16_t code, int32_t windowSeconds, std::string text);
    int32_t Condition() override;

    int16_t m_code;
    int32_t m_windowSeconds;
};

} // namespace tutorial

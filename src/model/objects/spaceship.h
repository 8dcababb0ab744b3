// Every ship in space: a hull with the flight values the server sends, its steering state, engine
// signature, role, texts and weapon ranges.
#pragma once

#include "model/objects/husk.h"

#include <map>
#include <set>
#include <string>

// An object that carries the server's context block (ships and bases).
class ContextSob
{
public:
    virtual ~ContextSob() = default;
    virtual bool HasContext() const = 0;
    virtual void ReadContext(BufIn& in) = 0;
};

class Spaceship : public Husk, public ContextSob
{
public:
    // The 16-bit value that selecting this ship sends with its id (CSMselectship), wherever it is selected:
    // the low 16 bits of the number of items the client holds for it.
    int16_t SelectShipValue() const { return static_cast<int16_t>(Items().size() & 0xFFFF); }
    static constexpr uint32_t kFeature2ExtraText = 0x40;
    static constexpr uint32_t kFeature2Role = 0x100000;
    // m_shipFlags bits.
    static constexpr uint8_t kCanBePulled = 0x1;
    static constexpr uint8_t kPlayersShip = 0x2;
    static constexpr uint8_t kPairSent = 0x80;
    static constexpr uint8_t kRecordsSent = 0x40;
    // m_visibilityFlags and m_markerFlags bits.
    static constexpr uint8_t kAlwaysVisible = 0x1;
    static constexpr uint8_t kHasMarker = 0x1;
    static constexpr uint8_t kHeadingGoal = 0x2;

    Spaceship();

    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_SPACESHIP; }
    int32_t TargetKind() const override { return 34 + m_role; }
    bool IsClipped(bool forTarget) override;
    void SobOnAdd() override;
    // The bank angle of turns and barrel rolls, then the hull's presentation.
    bool UpdatePresentation() override;
    void Update() override;
    // A push from outside: the server hears of the new velocity at once.
    void AddVelocity(double dvx, double dvy) override;
    std::string TargetPanelImage() const override { return "UI/Images/Target/bgship.png"; }
    std::string ClassName() const override { return "SpaceShip"; }
    bool HasMarker() const override { return (m_markerFlags & kHasMarker) != 0; }
    bool IsSpaceship() const override { return true; }
    bool IgnoresHeight() const override { return true; }
    double MaxSpeed() const override;
    void Thrust(double amount) override;
    bool ApplyServerMotion(double x, double y, double vx, double vy, double heading) override;
    double DetectionRange() override;
    bool FeelsSignatureFields() const override;
    bool IsTargetable() const override;
    bool MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const override;
    bool CanBePulled() const override { return (m_shipFlags & kCanBePulled) != 0; }
    void WriteDetail(BufOut& out) override;
    void ReadDetail(BufIn& in) override;
    bool IsAlwaysVisible() const override { return (m_visibilityFlags & kAlwaysVisible) != 0; }
    using SpaceObject::UpdateRelation;
    // The target-data message for this ship as the current target: its values and the relation it sends.
    void UpdateRelation(BufIn& in);

    bool HasContext() const override { return true; }
    void ReadContext(BufIn& in) override;

    // The ship-weapons message: item id -> range; the first pair of an id wins.
    void ReadWeaponRanges(BufIn& in);

    // Whether the engine pushes forward (or, backward, brakes): the player's own buffs can force or stop
    // it, else the steering state says.
    bool ThrustActive(bool backward) const;
    // -1, 0 or +1; the player's own buffs can force a turn or stop it.
    int8_t TurnDirection() const;
    bool IsPlayerShip() const;
    // The engine state the server sends: thrust (0 coast, 1 thrust, 2 brake), turn (-1, 0, +1), and the
    // heading at which turning stops while the goal is set.
    void SetEngineState(uint8_t thrust, int8_t turn, bool headingGoal, double goalHeading);

    std::string m_alias;
    double m_dockingSpeedLimit = 0;
    uint8_t m_shipFlags = kCanBePulled;
    uint8_t m_contextFlag = 0;
    int32_t m_role = 0;
    uint8_t m_visibilityFlags = 0;
    int32_t m_level = 0;
    int16_t m_techLevel = 0;
    int16_t m_glory = 0;
    int16_t m_infamy = 0;
    int16_t m_starValue = 0;
    int16_t m_pairC1 = 0;
    int16_t m_pairC2 = 0;
    std::string m_shipTypeName;
    std::string m_classText;
    std::string m_extraText;
    int32_t m_smallTargetMode = 0;
    int32_t m_contextMode = 0;
    uint8_t m_inventoryViewable = 0;
    uint8_t m_markerFlags = kHasMarker;
    uint8_t m_thrustState = 0;
    uint8_t m_turnState = 0;
    double m_goalHeading = 0;
    double m_thrustSignature = 0;
    int64_t m_detailValue = 0;
    double m_maxSpeed = 0;
    double m_turnSpeed = 0;
    double m_acceleration = 0;
    double m_thrustSignatureMax = 0;
    double m_bankAngle = 0;
    int64_t m_lastRollTime = 0;
    bool m_rollPending = false;
    int64_t m_lastMotionChange = 0;
    int64_t m_lastPresentationTime = 0;
    std::map<int32_t, float> m_weaponRanges;
    // What the server sends of a ship beyond its record (SC_sendashipsecondaryinfos).
    int32_t m_secondaryValueA = 0;
    int32_t m_secondaryValueB = 0;
    std::string m_secondaryTextA;
    std::string m_secondaryTextB;
    // The player's ship: the items the server marks selected.
    std::set<int32_t> m_selectedItemIds;

private:
    // The player's ship: following the docked base, the dock and wormhole state, the mission indicator.
    void UpdatePlayerShipSurroundings(SpaceObject* dockedBase);
    // Another ship: a frame while it is in the player's squad and not docked with the player.
    void UpdateSquadFrame(SpaceObject* dockedBase);
    void UpdateBankAngle();
};

// Hands the object of the id to the small-target frames once a second has passed since the time (the
// ship's visage and position have settled by then).
void AddSmallTargetLater(int32_t id, int64_t time);

// The distance at which two objects touch (at least 100; plus adds 100) and at which a ship may jump
// through a wormhole (at least 100).
double CollisionRadius(const SpaceObject& a, const SpaceObject& b, bool plus);
double JumpRadius(const SpaceObject& a, const SpaceObject& b);

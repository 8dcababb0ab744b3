// The shots that fly between ships. The client dead-reckons them from the state the server sent; a
// process-wide visual budget decides which ones get their full visuals.
#pragma once

#include "model/objects/object_link.h"
#include "model/objects/space_object.h"

#include <cstdint>
#include <string>

// The visual budget shared by all projectiles.
struct ProjectileVisualBudget
{
    int64_t liveVisuals = 0;
    int32_t thinLevel = 0;
    int32_t cheapRun = 0;
    int32_t calmCount = 0;
    int64_t lastLevelChange = 0;
};
ProjectileVisualBudget& ProjectileBudget();

class Projectile : public SpaceObject
{
public:
    Projectile();
    Projectile(const Projectile& other);
    ~Projectile() override;

    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    std::string ClassName() const override { return "Projectile"; }
    bool IsTargetable() const override { return false; }
    bool ShowsNameBillboard() const override { return false; }
    bool HasMarker() const override { return false; }
    void MarkMotionBase() override;
    void GetVelocity3(double& vx, double& vy, double& vz) const override;
    bool AttachVisage(bool force) override;
    void UpdateVisageTransform() override;
    bool UpdatePresentation() override;

    // Turns toward the target (with line of sight from the owner) and aims the height rate.
    void SteerToTarget();
    SpaceObject* Target() const { return static_cast<SpaceObject*>(m_targetLink.Target()); }
    SpaceObject* Owner() const { return static_cast<SpaceObject*>(m_ownerLink.Target()); }
    // Links the target (null unlinks it).
    void LinkTarget(SpaceObject* target);
    void LinkOwner(SpaceObject* owner);

    ObjectLink m_ownerLink;
    ObjectLink m_secondLink;
    int32_t m_magnitude = 20;
    int16_t m_size0 = 5;
    double m_growthRate = 0.0;
    int64_t m_growthStart = 0;
    int16_t m_soundKind = 0;
    ObjectLink m_targetLink;
    double m_lastPlayerDistSq = 0.0;
    uint8_t m_recedeCount = 0;
    uint8_t m_hasVisuals = 0;
    // Homing state (used by the plasma and torpedo kinds).
    double m_homingRate = 0.0;
    int64_t m_losCheckTime = 0;
    uint8_t m_hasLineOfSight = 1;

protected:
    // The eased position correction; with intoBase each step also moves the motion base. Answers which axes
    // moved (bit 0x1 x, 0x2 y).
    int32_t CorrectPosition(double stepFactor, bool intoBase);
    void PlayFiringSound();
};

class Plasma : public Projectile
{
public:
    Plasma();
    Plasma(const Plasma& other);

    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_PLASMA; }
    std::string ClassName() const override { return "Plasma"; }
    void MarkMotionBase() override;
    void Update() override;

    double m_acceleration = 0.0;
    double m_maxSpeed = 0.3;
    uint8_t m_rebased = 0;
};

class Antimatter : public Plasma
{
public:
    Antimatter();
    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_ANTIMATTER; }
    std::string ClassName() const override { return "Antimatter"; }
    void Update() override;

    int32_t m_growthDivisor = 100;
    double m_swell = -1.0;
    int16_t m_swellBaseSize = 0;
    int32_t m_savedMagnitude = -1;
    int64_t m_lastSwellTime = 0;
};

class TorpedoPod : public Plasma
{
public:
    TorpedoPod();
    TorpedoPod(const TorpedoPod& other);

    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_TORPEDO; }
    std::string ClassName() const override { return "TorpedoPod"; }
    void Update() override;

    int32_t m_ignitionDelay = 0;
    int32_t m_burnTime = 0;
    int32_t m_torpedoExtra = 0;
    int32_t m_burnElapsed = 0;
    uint8_t m_accelSoundPending = 1;
    uint8_t m_ignited = 0;
    uint8_t m_homingReduced = 0;

private:
    void BurnModel();
    void LegacyModel();
    void DriftHeading();
    void PlayLaunchSoundOnce();
    void PlayAccelerateSoundOnce();
};

class JuxPod : public TorpedoPod
{
public:
    int32_t SobType() const override { return SOB_JUX; }
    std::string ClassName() const override { return "JuxPod"; }
    void Update() override;

    double m_magnitudeMark = -1.0;
    double m_sizeFactor = -1.0;
    int32_t m_baseMagnitude = 0;
    int16_t m_baseSize = 0;
};

// An expanding arc; m_baseTime holds the age the server sent.
class Shockwave : public Projectile
{
public:
    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_WAVE; }
    std::string ClassName() const override { return "Shockwave"; }
    bool IsClipped(bool /*forTarget*/) override { return false; }
    void GetVelocity3(double& vx, double& vy, double& vz) const override;
    void Update() override;

    double Radius();
    struct Bounds
    {
        double left = 0.0;
        double right = 0.0;
        double top = 0.0;
        double bottom = 0.0;
    };
    // The rectangle the arc can cover.
    Bounds GetBounds();

    float m_direction[3] = {0.0f, 0.0f, 0.0f};
    double m_maxRadius = 0.0;
    double m_arcHalfWidth = 0.0;
    double m_expandSpeed = 0.0;
    std::string m_system1;
    std::string m_system2;
    std::string m_system3;
};

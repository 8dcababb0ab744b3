// Marks of hits and blasts that grow and vanish, and the debris a destroyed object leaves floating.
#pragma once

#include "model/items/game_data_names.h"
#include "model/objects/space_object.h"

#include <cstdint>
#include <string>

class Explosion : public SpaceObject
{
public:
    Explosion();

    void Serialize(BufOut& out) override;
    // Reads the hit and plays its sound once the read is complete.
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_EXPLOSION; }
    std::string ClassName() const override { return "Explosion"; }
    bool IsSubstantial() const override { return false; }
    bool HasMarker() const override { return false; }
    bool IsTargetable() const override { return false; }
    void Update() override;
    virtual void SizeForAge(int64_t age);

    // The sound that fits the hit; empty for an unknown damage type.
    std::string HitSound() const;

    int32_t m_explosionFlag = 1;
    int32_t m_lifetime = 300;
    uint8_t m_weaponKind = 0;
    int16_t m_hitClass = 0;
    int16_t m_hitValue = 0;
    int32_t m_hitAmount = 0;
    uint8_t m_damageType = 0;
    uint8_t m_hitGrade = 0;
    uint8_t m_hitMark = 0;

private:
    // Damage types 0 and 2 carry the weapon kind.
    bool HasWeaponKind() const { return m_damageType == 0 || m_damageType == 2; }
};

class Sparkler : public Explosion
{
public:
    Sparkler();
    int32_t SobType() const override { return SOB_SPARKLER; }
    std::string ClassName() const override { return "Sparkler"; }
    void Update() override;

    PeriodicTimer m_sparkTimer;
};

class Debris : public SpaceObject
{
public:
    Debris();
    int32_t SobType() const override { return SOB_DEBRIS; }
    std::string ClassName() const override { return "Debris"; }
    bool IgnoresHeight() const override { return true; }
    bool CanReportPosition() const override { return true; }
    bool HasMarker() const override { return false; }
    double MaxSpeed() const override { return 0.2; }
    double MinSpeed() const override { return 0.025; }
    double Drag() const override { return 0.00005; }
    int64_t LastControlTime() const override { return m_controlTime; }
    void SetLastControlTime(int64_t time) override { m_controlTime = time; }
    int64_t LastPositionSendTime() const override { return m_positionSendTime; }
    void SetLastPositionSendTime(int64_t time) override { m_positionSendTime = static_cast<int32_t>(time); }

protected:
    void SetSize(int16_t size) { m_size = m_size2 = size; }

private:
    int64_t m_controlTime = 0;
    int32_t m_positionSendTime = 0;
};

// Credits that fly to the object that collects them.
class DebrisCredits : public Debris
{
public:
    DebrisCredits();
    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_DEBRISCREDITS; }
    double MinSpeed() const override;
    void Update() override;

    uint8_t m_magnetOn = 1;
    int32_t m_collectorId = 0;
};

class DebrisBlackbox : public Debris
{
public:
    DebrisBlackbox() { SetSize(31); }
    int32_t SobType() const override { return SOB_DEBRISBLACKBOX; }
    bool CanBePulled() const override { return false; }
};

// Reports the plain debris type.
class DebrisAugmenter : public Debris
{
public:
    DebrisAugmenter() { SetSize(41); }
};

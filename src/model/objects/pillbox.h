// Drones built on a user base: they belong to an owner and follow a master (a hull, usually the owner's
// ship) in a formation. The server owns their motion; between its messages each pillbox steers toward its
// formation place so that a group keeps its shape around its master.
#pragma once

#include "model/objects/space_base.h"
#include "model/math/vec2d.h"

#include <cstdint>
#include <string>

class Pillbox;

// How a pillbox finds and keeps its place. The objects hold no data: one per type for the whole process.
class DroneFormation
{
public:
    virtual ~DroneFormation() = default;
    virtual uint8_t Type() const { return 0; }
    // The vector from the pillbox to its formation place.
    virtual Vec2d TargetOffset(Pillbox& /*pillbox*/, SpaceObject* /*master*/) const { return {}; }
    // The frame's steering of the pillbox.
    virtual void Apply(Pillbox& /*pillbox*/, SpaceObject* /*master*/) const {}

    // The shared formation of a type (0 to 5), or null for any other type.
    static const DroneFormation* Create(uint8_t type);
};

class FreeFormation : public DroneFormation
{
public:
    uint8_t Type() const override { return 1; }
    Vec2d TargetOffset(Pillbox& pillbox, SpaceObject* master) const override;
    void Apply(Pillbox& pillbox, SpaceObject* master) const override;
};

class OrbitFormation : public DroneFormation
{
public:
    uint8_t Type() const override { return 2; }
    Vec2d TargetOffset(Pillbox& pillbox, SpaceObject* master) const override;
    void Apply(Pillbox& pillbox, SpaceObject* master) const override;
};

// Pairs behind the master, 100 apart, alternating left and right; the last of an odd count in the middle.
class ChaseFormation : public DroneFormation
{
public:
    uint8_t Type() const override { return 3; }
    Vec2d TargetOffset(Pillbox& pillbox, SpaceObject* master) const override;
    void Apply(Pillbox& pillbox, SpaceObject* master) const override;
};

// A chain: each pillbox hangs behind the one before it, the first behind the master. The client moves
// nothing for it.
class TowFormation : public DroneFormation
{
public:
    uint8_t Type() const override { return 4; }
    Vec2d TargetOffset(Pillbox& pillbox, SpaceObject* master) const override;
};

// Every pillbox of the owner moves with one velocity, so the group keeps its shape while its centre
// follows the master.
class PreserveFormation : public DroneFormation
{
public:
    uint8_t Type() const override { return 5; }
    Vec2d TargetOffset(Pillbox& pillbox, SpaceObject* master) const override;
    void Apply(Pillbox& pillbox, SpaceObject* master) const override;
};

class Pillbox : public UserBase
{
public:
    static constexpr uint32_t kFeature2Formation = 0x10;
    static constexpr uint32_t kFeature2Orbit = 0x100;
    // m_droneFlags bits that travel on the wire.
    static constexpr uint8_t kDroneFlagA = 0x1;
    static constexpr uint8_t kDroneFlagB = 0x10;
    // m_formationState values.
    static constexpr int32_t kNotInFormation = 0;
    static constexpr int32_t kMovingToPlace = 1;
    static constexpr int32_t kInPlace = 2;

    Pillbox();
    // The master link goes with the pillbox.
    ~Pillbox() override;

    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_PILLBOX; }
    std::string ClassName() const override { return "Pillbox"; }
    std::string TargetPanelImage() const override { return "UI/Images/Target/bgdrone.png"; }
    bool IsPillbox() const override { return true; }
    void Update() override;
    double MaxSpeed() const override;
    double Drag() const override;
    bool MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const override;
    bool AllowsDocking(Spaceship* ship, std::string& reason) const override;
    int32_t Workforce(int32_t used) const override;

    // The master the link holds, following m_masterId lazily; a previous master while the new id is not
    // in the registry.
    Husk* GetMaster();
    // Slower while it holds a formation place.
    double EffectiveSpeed() const;
    // The frame's time step of the formations, within 0 to 150 ms.
    double FormationStep();
    bool InFormation() const { return m_formationState == kMovingToPlace || m_formationState == kInPlace; }

    const DroneFormation* m_formation = nullptr;
    uint8_t m_formationSize = 0;
    uint8_t m_formationIndex = 0;
    int32_t m_formationState = kNotInFormation;
    double m_droneSpeed = 0.0;
    int32_t m_masterId = 0;
    uint8_t m_droneFlags = 0;
    double m_orbitRadius = 0.0;
    double m_orbitRate = 1.0;
    ObjectLink m_masterLink;
};

class Nest : public Pillbox
{
public:
    int32_t SobType() const override { return SOB_NEST; }
    std::string ClassName() const override { return "Nest"; }
};

class Beachhead : public Pillbox
{
public:
    int32_t SobType() const override { return SOB_BEACHHEAD; }
    std::string ClassName() const override { return "Beachhead"; }
};

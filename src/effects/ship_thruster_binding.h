// The thruster binding of a ship: one group of the ship's thruster points (its declaration's engine
// mounts), whether the ship thrusts, its size, velocity and jump scale, as its particle thrusters read them.
#pragma once

#include "effects/particle_thruster.h"

#include <vector>

class ShipDeclaration;
class Spaceship;
class SpaceObject;

class ShipThrusterBinding : public effects::IThrusterBinding
{
public:
    // Neither the ship nor the points are owned; the points belong to the ship's declaration.
    ShipThrusterBinding(Spaceship* ship, const std::vector<irr::core::vector3df>* points) : ship_(ship), points_(points) {}

    irr::core::vector3df GetThrusterPosition(uint32_t index) const override;
    uint32_t GetThrusterCount() const override;
    // Not outside the detail view, and: the player's own ship by its buff bits 40 (off) and 27 (on) while it
    // does not drift, else the thrust-state byte the server sends.
    bool IsThrusting() const override;
    void GetShipSize(irr::core::vector2df* out) const override;
    uint32_t GetObjectId() const override;
    // Units per millisecond as units per second.
    void GetVelocity(irr::core::vector3df* out) const override;
    // The scale of the ship's graph, 0 while a wormhole jump waits for its answer.
    float GetJumpScale() const override;

private:
    Spaceship* ship_;
    const std::vector<irr::core::vector3df>* points_;
};

namespace effects
{
// The thruster effects of the ship: one binding and one AddThrusterEffectNested per entry of its thruster
// list, numbered from 0, on the graph.
void AddShipThrusters(SpaceObject& ship, const ShipDeclaration& declaration, uint32_t graph);
} // namespace effects

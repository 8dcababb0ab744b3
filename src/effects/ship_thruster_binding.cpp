/*
 * Answers what a particle thruster asks about its ship, reading the ship and its engine mounts
 * anew at each call and storing no results. A missing ship or point list gives neutral answers:
 * zero vectors, a count of 0, no thrust. AddShipThrusters walks the ship's thruster list and
 * passes a fresh binding with each entry to AddThrusterEffectNested; the bindings keep bare
 * pointers, so ship and declaration must outlive them.
 */
#include "effects/ship_thruster_binding.h"

#include "effects/object_effects.h"
#include "game/autopilot.h"
#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "rendering/object_scene_graph.h"
#include "services/game_values.h"
#include "visage/declarations/object_declarations.h"

namespace
{
// The lag killer's "lagclipping" entry shrinks the view in which thrusters show.
constexpr int32_t kLagClippingEntry = 12;
constexpr float kViewFactorScale = 1.5f;
constexpr int kThrustOffBit = 40;
constexpr int kThrustOnBit = 27;
constexpr float kMsToSeconds = 1000.0f;

bool Bit(uint64_t word, int bit)
{
    return ((word >> bit) & 1u) != 0;
}
} // namespace

irr::core::vector3df ShipThrusterBinding::GetThrusterPosition(uint32_t index) const
{
    return points_ != nullptr && index < points_->size() ? (*points_)[index] : irr::core::vector3df();
}

uint32_t ShipThrusterBinding::GetThrusterCount() const
{
    return points_ != nullptr ? static_cast<uint32_t>(points_->size()) : 0;
}

bool ShipThrusterBinding::IsThrusting() const
{
    if (ship_ == nullptr)
        return false;
    const float factor = LevelShareReduction(kLagClippingEntry, LagKiller.level, 0.2f, 5);
    if (ship_->IsOutsideView(factor * kViewFactorScale))
        return false;
    // The off bit is tested first, so it wins when both are set. With neither set, or while
    // drifting, the answer falls through to the thrust state, as for other ships.
    if (ship_->IsPlayerShip() && ship_->m_driftMode == 0)
    {
        if (Bit(ship_->m_buffMasks[0], kThrustOffBit))
            return false;
        if (Bit(ship_->m_buffMasks[0], kThrustOnBit))
            return true;
    }
    return ship_->m_thrustState == 1;
}

void ShipThrusterBinding::GetShipSize(irr::core::vector2df* out) const
{
    *out = ship_ != nullptr ? irr::core::vector2df(ship_->m_size, ship_->m_size2) : irr::core::vector2df();
}

uint32_t ShipThrusterBinding::GetObjectId() const
{
    return ship_ != nullptr ? static_cast<uint32_t>(ship_->m_id) : 0;
}

void ShipThrusterBinding::GetVelocity(irr::core::vector3df* out) const
{
    // The zeros stand when there is no ship. A speed of 0.25 per millisecond comes out as 250 per
    // second.
    double vx = 0, vy = 0, vz = 0;
    if (ship_ != nullptr)
        ship_->GetVelocity3(vx, vy, vz);
    *out = irr::core::vector3df(static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vz)) * kMsToSeconds;
}

float ShipThrusterBinding::GetJumpScale() const
{
    if (ship_ == nullptr || !JumpAnswered)
        return 0.0f;
    return GetGraphScaleFactor(static_cast<uint32_t>(ship_->GetSceneObjectId()));
}

namespace effects
{
void AddShipThrusters(SpaceObject& ship, const ShipDeclaration& declaration, uint32_t graph)
{
    // Null for an object that is not a Spaceship; its binding still lists the points but never
    // reports thrust.
    auto* spaceship = dynamic_cast<Spaceship*>(&ship);
    ByteBuffer list = ByteBuffer::View(ship.m_thrusterList.Bytes());
    for (uint32_t index = 0; list.NextEntry(); ++index)
    {
        // Each effect gets the bytes of a buffer that holds only its own entry.
        ByteBuffer entry;
        entry.AppendEntry(list.Key(), list.KeyLength(), list.Value(), list.ValueLength());
        AddThrusterEffectNested(&ship, entry.Bytes(), new ShipThrusterBinding(spaceship, &declaration.enginemounts),
                                static_cast<int32_t>(graph), index);
    }
}
} // namespace effects

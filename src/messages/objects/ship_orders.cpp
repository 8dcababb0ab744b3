/*
 * Applies server orders to the object registry and the autopilot; a constructor at most stores an
 * id, and the change waits for Action().
 */
#include "messages/objects/ship_orders.h"

#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "model/objects/spaceship.h"

namespace
{
constexpr int64_t kRollPauseMs = 1000;
} // namespace

void SCMupdateCurTarget::Action()
{
    const auto found = sobs.find(id);
    SelectTarget(found != sobs.end() ? found->second : nullptr, false);
}

void SCMcancelAp::Action()
{
    AutopilotStop();
}

void SCMBarrelRoll::Action()
{
    auto* ship = dynamic_cast<Spaceship*>(FindShip(shipId));
    // A gap of exactly 1000 is still refused, 1001 passes.
    if (ship != nullptr && ship->TimeBase() - ship->m_lastRollTime > kRollPauseMs)
        ship->m_rollPending = true;
}

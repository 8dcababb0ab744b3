/*
 * Maintains the controlled-ship table: a new control resets it to one ship with zeroed values,
 * which later control data overwrites.
 */
#include "messages/objects/control_messages.h"

#include "messages/objects/window_refresh.h"
#include "game/game_status.h"

void SCMnewcontrol::Action()
{
    controlledShips.clear();
    controlledShips[shipId] = {0.0, 0.0, 0.0};
    targetableSobs.erase(shipId);
    SetPlayerShipId(shipId);
    RefillInventoryWindows();
    RefreshStationShipWindows();
}

void SCMcontroldata::Action()
{
    controlledShips[shipId] = values;
}

#include "messages/objects/control_messages.h"

#include "messages/message_hooks.h"
#include "game/game_status.h"

void SCMnewcontrol::Action()
{
    controlledShips.clear();
    controlledShips[shipId] = {0.0, 0.0, 0.0};
    targetableSobs.erase(shipId);
    SetPlayerShipId(shipId);
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (hooks.refillShipItems != nullptr)
        hooks.refillShipItems();
    if (hooks.refreshStationShips != nullptr)
        hooks.refreshStationShips();
}

// A space object of a kind put into the registry (which owns it) at a whole-unit position, with its
// relation to the player.
#pragma once

#include "game/game_status.h"

#include <cstdint>

template <class Kind> Kind* AddRegistered(int32_t id, int32_t x, int32_t y, uint8_t relation = 0)
{
    auto* object = new Kind();
    object->SetId(id);
    object->SetPosition(x, y, 0.0);
    object->m_relation = relation;
    addSob(object);
    return object;
}

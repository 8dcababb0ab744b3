#include "messages/items/select_items.h"

#include "game/game_status.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"

SCMselectitems::SCMselectitems(BufIn& in) : ownerId(in.ReadInt32())
{
    // Each id is read before it is kept: a count beyond the payload ends as too short.
    for (int32_t count = in.ReadInt32(), i = 0; i < count; ++i)
        itemIds.insert(in.ReadInt32());
}

void SCMselectitems::Action()
{
    const SpaceBase* docked = GetDockedBase();
    if (docked != nullptr && docked->m_id == ownerId)
        return;
    auto* ship = dynamic_cast<Spaceship*>(GetPlayerShip());
    if (ship != nullptr && ship->m_id == ownerId)
        ship->m_selectedItems = std::move(itemIds);
}

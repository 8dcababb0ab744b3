/*
 * Applies three small item messages to the client's own state. Durability entries are written to
 * the ship's items while the payload is still being read, so that message has no Action step. The
 * queue change and the dummy item are only read at first and take effect in Action. Ships and
 * items are looked up by id, and an id that is not found drops the change.
 */
#include "messages/items/item_state_messages.h"

#include "core/saturating_cast.h"
#include "game/game_status.h"
#include "managers/inventory_manager.h"
#include "managers/my_property_manager.h"
#include "messages/items/item_messages.h"
#include "model/items/dummy_items.h"
#include "model/objects/husk.h"

namespace
{
constexpr uint32_t kDurabilityEntrySize = 4 + 4 + 4 + 8;

// The registries are tried in order, so an id in both gives the object from sobs. A null entry
// does not stop the search.
SpaceObject* FindKnown(int32_t id)
{
    for (const SobMap* registry : {&sobs, &detachedSobs})
        if (const auto found = registry->find(id); found != registry->end() && found->second != nullptr)
            return found->second;
    return nullptr;
}

// The inventory windows of the ship match its items again.
void RefreshShipInventories(int32_t shipId)
{
    if (managers::MyPropertyManager* property = managers::MyPropertyManager::Find())
        if (managers::InventoryManager* window = property->FindInventoryForShip(shipId))
            window->MatchShipItems();
    // Checked apart from the property window above: the player's own ship may be shown in both,
    // and then both are matched.
    const SpaceObject* player = GetPlayerShip();
    if (player != nullptr && player->m_id == shipId)
        if (managers::InventoryManager* inventory = managers::InventoryManager::Find())
            inventory->MatchShipItems();
}
} // namespace

SCMitemdurability::SCMitemdurability(BufIn& in)
{
    if (in.Remaining() < 4)
    {
        in.Skip(in.Remaining());
        RefreshShipInventories(0);
        return;
    }
    const int32_t shipId = in.ReadInt32();
    SpaceObject* object = FindKnown(shipId);
    if (object == nullptr)
    {
        in.Skip(in.Remaining());
        return;
    }
    auto* ship = dynamic_cast<Husk*>(object);
    while (in.Remaining() > 0)
    {
        // With 45 bytes after the ship id, two 20-byte entries are applied and the last 5 bytes
        // are skipped.
        if (in.Remaining() < kDurabilityEntrySize)
        {
            in.Skip(in.Remaining());
            break;
        }
        const int32_t itemId = in.ReadInt32();
        const int32_t durability = in.ReadInt32();
        const int32_t maxDurability = in.ReadInt32();
        const int64_t value = in.ReadInt64();
        if (ship == nullptr)
        {
            in.Skip(in.Remaining());
            return;
        }
        // The entry's 20 bytes are already consumed here, so an unknown item can be passed over
        // and the next entry still starts at the right place.
        Item* item = ship->FindItem(itemId);
        if (item == nullptr)
            continue;
        item->m_durability = durability;
        item->m_maxDurability = maxDurability;
        item->m_durabilityInfo = value;
        NotifyItemChanged(item->m_itemId, shipId);
    }
    RefreshShipInventories(shipId);
}

void SCMQueueCount::Action()
{
    auto* ship = dynamic_cast<Husk*>(FindShip(shipId));
    if (ship == nullptr)
        return;
    // A double holds the sum of two 32-bit values exactly. A count of 2147483000 changed by 1000
    // ends at 2147483647.
    if (Item* item = ship->FindItem(itemId))
        // Summed in 64 bits and held to the 32-bit range: a change from the wire must not overflow.
        item->m_queueCount =
            SaturatingCast<int32_t>(static_cast<double>(int64_t{item->m_queueCount} + change));
}

SCMDummyItem::SCMDummyItem(BufIn& in)
{
    item = std::make_shared<Item>();
    if (!item->Unserialize(in))
        item.reset();
}

void SCMDummyItem::Action()
{
    // Inserted before the listeners run, so that they can find it. They are notified even when the
    // record did not read.
    if (item)
        DummyItems::Instance().Insert(item);
    BufIn nothing;
    NotifyListeners(nothing);
}

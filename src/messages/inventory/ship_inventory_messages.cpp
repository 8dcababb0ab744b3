#include "messages/inventory/ship_inventory_messages.h"

#include "core/process_values.h"
#include "game/game_status.h"
#include "managers/inventory_manager.h"
#include "managers/my_property_manager.h"
#include "messages/message_hooks.h"
#include "model/objects/husk.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/item_messages.h"
#include "services/calendar_clock.h"

namespace
{
// The object of the id in view, else among the departed ones; null when neither holds it.
SpaceObject* InViewOrDeparted(int32_t id)
{
    for (SobMap* registry : {&sobs, &detachedSobs})
        if (auto found = registry->find(id); found != registry->end() && found->second != nullptr)
            return found->second;
    return nullptr;
}

// The window refills its rows and notes when it was last filled.
void Restamp(managers::InventoryManager& window)
{
    window.MatchShipItems();
    window.SetLastRequestTime(CalendarSeconds());
}
} // namespace

SCMselectitems::SCMselectitems(BufIn& in)
{
    const int32_t ownerId = in.ReadInt32();
    const int32_t count = in.ReadInt32();
    std::set<int32_t> selected;
    for (int32_t i = 0; i < count; ++i)
        selected.insert(in.ReadInt32());
    if (dockedBaseId != 0 && ownerId == dockedBaseId)
        return;
    auto* ship = dynamic_cast<Spaceship*>(GetPlayerShip());
    if (ship != nullptr && ship->m_id == ownerId)
        ship->m_selectedItemIds = std::move(selected);
}

SCMitemlist_independent::SCMitemlist_independent(BufIn& in)
{
    const int32_t count = in.ReadInt32();
    shipId = in.ReadInt32();
    furtherValue = in.ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        auto item = std::make_unique<Item>();
        if (item->Unserialize(in))
            items.push_back(std::move(item));
    }
}

void SCMitemlist_independent::Action()
{
    managers::MyPropertyManager* property = managers::MyPropertyManager::Find();
    managers::InventoryManager* window =
        property != nullptr ? property->FindInventoryForShip(shipId) : nullptr;
    if (window == nullptr)
        return;
    window->SetFurtherValue(furtherValue);
    window->ClearItems();
    const auto itemChanged = GetServerMessageHooks().itemChanged;
    for (std::unique_ptr<Item>& item : items)
    {
        const int32_t itemId = item->m_itemId;
        window->AddItem(std::move(item));
        if (itemChanged != nullptr)
            itemChanged(itemId, shipId);
    }
    items.clear();
    Restamp(*window);
}

SCMsendashipsecondaryinfo::SCMsendashipsecondaryinfo(BufIn& in)
    : shipId(in.ReadInt32()), valueA(in.ReadInt32()), valueB(in.ReadInt32()), textA(in.ReadString()),
      textB(in.ReadString()), maxJuice(in.ReadInt32()), juice(in.ReadDouble()), maxShields(in.ReadInt32()),
      shields(in.ReadDouble())
{
}

void SCMsendashipsecondaryinfo::Action()
{
    // Without the possessions window nothing takes these.
    managers::MyPropertyManager* property = managers::MyPropertyManager::Find();
    if (property == nullptr)
        return;
    if (auto found = sobs.find(shipId); found != sobs.end())
        if (auto* ship = dynamic_cast<Spaceship*>(found->second))
        {
            ship->m_secondaryValueA = valueA;
            ship->m_secondaryValueB = valueB;
            ship->m_secondaryTextA = textA;
            ship->m_secondaryTextB = textB;
            ship->m_maxEnergy = maxJuice;
            ship->m_energy = juice;
            ship->m_maxShield = maxShields;
            ship->m_shield = shields;
        }
    if (managers::InventoryManager* window = property->FindInventoryForShip(shipId))
    {
        window->SetSecondaryInfo(valueA, valueB, textA, textB);
        Restamp(*window);
    }
}

void SCMcapacitancedata::Action()
{
    auto* husk = dynamic_cast<Husk*>(InViewOrDeparted(ownerId));
    Item* item = husk != nullptr ? husk->FindItem(itemId) : nullptr;
    if (item == nullptr)
        return;
    const bool becameFull = item->m_kind != kItemKindWeapon && item->m_capacitance != 0 &&
                            maxCharge > item->m_capacitance && charge == maxCharge;
    if (becameFull)
        if (const auto play = GetSobServices().playSoundFile)
            play("ItemCharged.wav");
    item->m_capacitance = charge;
    item->m_maxCapacitance = maxCharge;
    item->m_chargeRate = chargeRate;
    item->m_chargeTime = GameClock;
}

void SCMopeninventory::Action()
{
    if (shipId == 0)
    {
        if (managers::InventoryManager* own = managers::InventoryManager::Find())
        {
            if (!own->WindowShown())
                own->MarkToOpen();
            own->RefreshAndShow();
        }
        return;
    }
    managers::MyPropertyManager* property = managers::MyPropertyManager::Find();
    if (shipId < 0 || property == nullptr)
        return;
    managers::InventoryManager* window = property->FindInventoryForShip(shipId);
    if (window != nullptr)
        window->RefreshAndShow();
    else if (const auto create = GetServerMessageHooks().createShipInventoryWindow)
    {
        std::unique_ptr<managers::InventoryManager> created =
            create("shipInventoryDialogEx*|" + std::to_string(shipId), shipId);
        window = created.get();
        if (created)
            property->AddInventoryWindow(std::move(created));
    }
    CSMgetashipinventory(shipId).Send();
    if (window == nullptr)
        return;
    window->SetShownShipId(shipId);
    Restamp(*window);
}

#include "messages/items/item_messages.h"

#include "core/process_values.h"
#include "core/task_pool.h"
#include "game/game_status.h"
#include "managers/control_manager.h"
#include "managers/inventory_manager.h"
#include "managers/items_manager.h"
#include "managers/my_property_manager.h"
#include "managers/ships_manager.h"
#include "managers/trade_prop_manager.h"
#include "managers/tsl_manager.h"
#include "messages/message_hooks.h"
#include "messages/objects/window_refresh.h"
#include "messages/profiled_steps.h"
#include "model/items/item_container.h"
#include "model/objects/husk.h"
#include "model/objects/space_base.h"

#include <glog/logging.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int64_t kItemListRetryMs = 30000;
constexpr int32_t kItemKindShield = 2;
constexpr int32_t kItemKindEngine = 4;
constexpr const char* kItemQuantSteps =
    "MainLoop->CheckNetStuff->ReadIncomingData->ReadIncomingPacket->SC_itemquant->Action->";

int32_t EquippedQuantity(const Item& item)
{
    return item.IsEquipped() ? item.m_quantity : 0;
}

void SetFlag(Item& item, uint8_t mask, bool on)
{
    item.m_flags =
        on ? static_cast<uint8_t>(item.m_flags | mask) : static_cast<uint8_t>(item.m_flags & ~mask);
}

void CopyFlag(Item& stored, const Item& item, uint8_t mask)
{
    SetFlag(stored, mask, (item.m_flags & mask) != 0);
}

// An equipped weapon becomes the current one when there is none.
void TakeAsWeaponWhenNone(const Item& item)
{
    if (SelectedWeaponItemId == 0 && item.m_kind == kItemKindWeapon && EquippedQuantity(item) != 0)
        SelectedWeaponItemId = item.m_itemId;
}

// The stored item takes the new one's equipped state; an item no longer equipped stops being the weapon.
void TakeEquippedState(Item& stored, const Item& item)
{
    SetFlag(stored, kItemEquipped, EquippedQuantity(item) > 0);
    if ((!item.IsEquipped() || item.m_quantity == 0) && SelectedWeaponItemId == item.m_itemId)
        SelectedWeaponItemId = 0;
}

void ForgetWeapon(int32_t itemId)
{
    if (SelectedWeaponItemId == itemId)
        SelectedWeaponItemId = 0;
}

void TakeWholeItem(Itemcontainer& container, Item* stored)
{
    if (stored != nullptr)
        container.TakeItem(stored->m_quantity, stored);
}

// The quantity changes, and the container's cached total with it.
void SetQuantity(Itemcontainer& container, Item& item, int32_t quantity)
{
    container.SetItemQuantity(quantity, &item);
    container.m_usedSpace = 0;
}

Husk* FindShipHusk(int32_t id)
{
    return dynamic_cast<Husk*>(FindShip(id));
}

// The docked station when it is the container of that id.
SpaceBase* DockedStationWithId(int32_t containerId)
{
    SpaceBase* station = GetDockedBase();
    return station != nullptr && station->m_id == containerId ? station : nullptr;
}

managers::TSLManager* LockerWithId(int32_t containerId)
{
    managers::TSLManager* locker = managers::TSLManager::Find();
    return locker != nullptr && locker->ContainerId() == containerId ? locker : nullptr;
}

void StationItemsChanged()
{
    if (managers::ItemsManager* items = managers::ItemsManager::Find())
        items->RefreshItems();
    if (managers::ControlManager* control = managers::ControlManager::Find())
        control->SetRefreshPending();
}

bool IsPlayerShip(const Husk& ship)
{
    const SpaceObject* player = GetPlayerShip();
    return player != nullptr && player->m_id == ship.m_id;
}

// The container's items by id (the first counting one of an id, as FindItem answers), kept in step while
// a list is applied, so that a list is not a search of the container per item: the held items sorted once,
// the ones the list adds beside them.
class ItemIndex
{
public:
    explicit ItemIndex(Itemcontainer& container) : container_(container)
    {
        held_.reserve(container.Items().size());
        uint32_t order = 0;
        for (const std::unique_ptr<Item>& item : container.Items())
            if (item->IsCounting())
                held_.push_back({item->m_itemId, order++, item.get()});
        // By id, and among one id in container order.
        std::sort(held_.begin(), held_.end(),
                  [](const Entry& a, const Entry& b)
                  { return a.id != b.id ? a.id < b.id : a.order < b.order; });
    }

    Item* Find(int32_t itemId) const
    {
        if (Item* const* held = FindHeld(itemId); held != nullptr && *held != nullptr)
            return *held;
        auto found = added_.find(itemId);
        return found != added_.end() ? found->second : nullptr;
    }
    void Add(std::unique_ptr<Item> item)
    {
        added_.emplace(item->m_itemId, item.get());
        container_.AddItem(std::move(item));
    }
    void TakeWhole(int32_t itemId)
    {
        Item* stored = Find(itemId);
        if (stored == nullptr)
            return;
        TakeWholeItem(container_, stored);
        // Another entry of the id, if the container held two, is found next.
        Item* next = container_.FindItem(itemId);
        if (Item** held = FindHeld(itemId); held != nullptr && *held != nullptr)
            *held = next;
        else if (next != nullptr)
            added_[itemId] = next;
        else
            added_.erase(itemId);
    }

private:
    struct Entry
    {
        int32_t id;
        uint32_t order;
        Item* item;
    };

    Item** FindHeld(int32_t itemId)
    {
        auto found = std::lower_bound(held_.begin(), held_.end(), itemId,
                                      [](const Entry& entry, int32_t id) { return entry.id < id; });
        return found != held_.end() && found->id == itemId ? &found->item : nullptr;
    }
    Item* const* FindHeld(int32_t itemId) const { return const_cast<ItemIndex*>(this)->FindHeld(itemId); }

    Itemcontainer& container_;
    std::vector<Entry> held_;
    std::unordered_map<int32_t, Item*> added_;
};

void ApplyListToShip(Husk& ship, ItemList& items, int32_t containerId)
{
    ItemIndex index(ship);
    for (std::unique_ptr<Item>& item : items)
    {
        const int32_t itemId = item->m_itemId;
        if (item->m_quantity >= 1)
        {
            TakeAsWeaponWhenNone(*item);
            if (Item* stored = index.Find(itemId))
                TakeEquippedState(*stored, *item);
            else
                index.Add(std::move(item));
        }
        else
        {
            ForgetWeapon(itemId);
            index.TakeWhole(itemId);
        }
        NotifyItemChanged(itemId, containerId);
    }
    if (IsPlayerShip(ship))
        RefillInventoryWindows();
}

void ApplyListToStation(SpaceBase& station, ItemList& items, int32_t containerId)
{
    station.Clear();
    ItemIndex index(station);
    for (std::unique_ptr<Item>& item : items)
    {
        const int32_t itemId = item->m_itemId;
        if (item->m_quantity >= 1)
        {
            if (Item* added = index.Find(itemId))
                SetFlag(*added, kItemEquipped, EquippedQuantity(*item) > 0);
            else
                index.Add(std::move(item));
        }
        else
        {
            index.TakeWhole(itemId);
        }
        NotifyItemChanged(itemId, containerId);
    }
    if (managers::ControlManager* control = managers::ControlManager::Find())
        control->SetRefreshPending();
    if (managers::ItemsManager* stationItems = managers::ItemsManager::Find())
        stationItems->RefreshItems();
}
} // namespace

void NotifyItemChanged(int32_t itemId, int32_t containerId)
{
    if (const auto& itemChanged = GetServerMessageHooks().itemChanged)
        itemChanged(itemId, containerId);
}

void MergeShipItem(Itemcontainer& ship, std::unique_ptr<Item> item)
{
    const int32_t itemId = item->m_itemId;
    if (item->m_quantity < 1)
    {
        ForgetWeapon(itemId);
        TakeWholeItem(ship, ship.FindItem(itemId));
        return;
    }
    Item* stored = ship.FindItem(itemId);
    TakeAsWeaponWhenNone(*item);
    if (stored == nullptr)
    {
        ship.AddItem(std::move(item));
        return;
    }
    TakeEquippedState(*stored, *item);
    CopyFlag(*stored, *item, kItemPinned);
    CopyFlag(*stored, *item, kItemNeurobound);
    CopyFlag(*stored, *item, kItemCargo);
    stored->m_mods = item->m_mods;
    if (item->m_rollChoices)
    {
        // Updated in place: copies of the stored item share its roll choices.
        if (stored->m_rollChoices)
            *stored->m_rollChoices = *item->m_rollChoices;
        else
            stored->m_rollChoices = std::make_shared<ModRollChoices>(*item->m_rollChoices);
    }
    else if (stored->m_rollChoices)
    {
        stored->m_rollChoices->m_totalRollCount = 0;
    }
    stored->SetQuantity(item->m_quantity);
}

void ApplyItemList(std::shared_ptr<ItemList> items, int32_t containerId, int64_t receivedAt)
{
    if (managers::TSLManager* locker = LockerWithId(containerId))
    {
        locker->Clear();
        for (std::unique_ptr<Item>& item : *items)
            locker->AddItem(std::move(item));
        locker->RefreshRows();
        return;
    }
    if (Husk* ship = FindShipHusk(containerId))
    {
        ApplyListToShip(*ship, *items, containerId);
        return;
    }
    if (SpaceBase* station = DockedStationWithId(containerId))
    {
        ApplyListToStation(*station, *items, containerId);
        return;
    }
    // The ship may not be known yet: try again while the list is fresh.
    GenericTaskManager* pool = GetGenericTaskManager();
    if (pool != nullptr && GameClock - receivedAt < kItemListRetryMs)
        pool->AddMainThreadTask([items, containerId, receivedAt]
                                { ApplyItemList(items, containerId, receivedAt); });
}

SCMitem::SCMitem(BufIn& in) : containerId(in.ReadInt32())
{
    item = std::make_unique<Item>();
    if (!item->Unserialize(in))
        item.reset();
    NotifyListeners(in);
}

void SCMitem::Action()
{
    if (!item)
        return;
    const int32_t itemId = item->m_itemId;
    const int32_t quantity = item->m_quantity;
    if (managers::TSLManager* locker = LockerWithId(containerId))
    {
        if (quantity >= 1)
        {
            // A second entry of an id would show twice: the newer replaces the one held.
            if (Item* held = locker->FindItem(itemId); held == nullptr || !locker->ReplaceItem(held, item))
                locker->AddItem(std::move(item));
            locker->RefreshRows();
        }
        else
        {
            locker->RemoveItem(itemId);
        }
        locker->RefreshTSLItems();
        return;
    }
    if (Husk* ship = FindShipHusk(containerId))
    {
        const bool equippedHull = (item->m_kind == kItemKindEngine || item->m_kind == kItemKindShield) &&
                                  item->IsEquipped() && quantity != 0;
        MergeShipItem(*ship, std::move(item));
        RefillInventoryWindows();
        if (managers::TradePropManager* trade = managers::TradePropManager::Find())
            trade->ScheduleRefresh();
        if (equippedHull)
            if (managers::ShipsManager* ships = managers::ShipsManager::Find())
                ships->MatchBaseShips();
        NotifyItemChanged(itemId, containerId);
        return;
    }
    if (SpaceBase* station = DockedStationWithId(containerId))
    {
        if (quantity >= 1)
        {
            if (Item* stored = station->FindItem(itemId))
            {
                SetFlag(*stored, kItemEquipped, EquippedQuantity(*item) > 0);
                CopyFlag(*stored, *item, kItemPinned);
            }
            else
            {
                station->AddItem(std::move(item));
            }
        }
        else
        {
            TakeWholeItem(*station, station->FindItem(itemId));
        }
        StationItemsChanged();
        NotifyItemChanged(itemId, containerId);
        return;
    }
    LOG(WARNING) << "Invalid base ID " << containerId << " in SCMitem.";
}

void SCMitemquant::Action()
{
    ProfiledSteps whole(kItemQuantSteps);
    whole.Step("1");
    ProfiledSteps steps(kItemQuantSteps);
    steps.Step("1.1");
    if (managers::TSLManager* locker = LockerWithId(containerId))
    {
        if (quantity < 1)
        {
            locker->RemoveItem(itemId);
        }
        else
        {
            if (Item* held = locker->FindItem(itemId))
                SetQuantity(*locker, *held, quantity);
            locker->RefreshRows();
        }
        return;
    }
    if (Husk* ship = FindShipHusk(containerId))
    {
        steps.Step("1.3");
        Item* stored = ship->FindItem(itemId);
        if (quantity == 0 && stored == nullptr)
            return;
        if (quantity < 1)
        {
            ForgetWeapon(itemId);
            TakeWholeItem(*ship, stored);
        }
        else if (stored != nullptr)
        {
            SetQuantity(*ship, *stored, quantity);
        }
        steps.Step("1.4");
        {
            ProfiledSteps windows(kItemQuantSteps);
            windows.Step("1.4.1");
            if (IsPlayerShip(*ship))
            {
                windows.Step("1.4.2");
                if (managers::InventoryManager* inventory = managers::InventoryManager::Find())
                    inventory->MatchShipItems();
                windows.Step("1.4.3");
                if (managers::MyPropertyManager* property = managers::MyPropertyManager::Find())
                    property->MatchAllInventories();
                windows.Step("1.4.4");
                if (managers::TradePropManager* trade = managers::TradePropManager::Find())
                    trade->ScheduleRefresh();
            }
        }
        steps.Step("1.5");
        NotifyItemChanged(itemId, containerId);
        return;
    }
    steps.Step("1.2");
    ProfiledSteps stationSteps(kItemQuantSteps);
    stationSteps.Step("1.2.1");
    if (SpaceBase* station = DockedStationWithId(containerId))
    {
        stationSteps.Step("1.2.2");
        Item* stored = station->FindItem(itemId);
        if (quantity < 1)
            TakeWholeItem(*station, stored);
        else if (stored != nullptr)
            SetQuantity(*station, *stored, quantity);
        stationSteps.Step("1.2.3");
        if (managers::ItemsManager* items = managers::ItemsManager::Find())
            items->RefreshItems();
        stationSteps.Step("1.2.4");
        if (managers::ControlManager* control = managers::ControlManager::Find())
            control->SetRefreshPending();
        stationSteps.Step("1.2.5");
        NotifyItemChanged(itemId, containerId);
        return;
    }
    LOG(WARNING) << "Invalid base ID " << containerId << " in SCMitemquant.";
}

SCMitemlist::SCMitemlist(BufIn& in) : count(in.ReadInt32()), containerId(in.ReadInt32())
{
    // The count sizes nothing: each item is read before it is kept.
    for (int32_t i = 0; i < count; ++i)
    {
        auto item = std::make_unique<Item>();
        if (item->Unserialize(in))
            items.push_back(std::move(item));
    }
}

void SCMitemlist::Action()
{
    if (count == 0)
        return;
    ApplyItemList(std::make_shared<ItemList>(std::move(items)), containerId, GameClock);
}

SCMitemdesc::SCMitemdesc(BufIn& in)
    : typeId(in.ReadInt16()), name(in.ReadString()), description(in.ReadString())
{
    ItemDescription& entry = ItemDescriptionCache::Get(typeId);
    entry.caption = name;
    entry.stats = description;
    NotifyListeners(in);
}

#include "messages/objects/window_refresh.h"

#include "managers/inventory_manager.h"
#include "managers/my_property_manager.h"
#include "managers/ships_manager.h"
#include "managers/trade_prop_manager.h"

void RefillInventoryWindows()
{
    if (InventoryManager* inventory = InventoryManager::Get())
        inventory->MatchShipItems();
    if (MyPropertyManager* property = MyPropertyManager::Get())
        property->MatchAllInventories();
}

void RefreshStationShipWindows()
{
    if (TradePropManager* trade = TradePropManager::Get())
        trade->ScheduleRefresh();
    if (ShipsManager* ships = ShipsManager::Get())
        ships->MatchBaseShips();
}

/*
 * Looks up the affected windows through their Find() at call time and tells those that exist to
 * refill, so callers need not know which are open.
 */
#include "messages/objects/window_refresh.h"

#include "managers/inventory_manager.h"
#include "managers/my_property_manager.h"
#include "managers/ships_manager.h"
#include "managers/trade_prop_manager.h"

void RefillInventoryWindows()
{
    // The two lookups are independent: a missing ship inventory does not keep the property windows
    // from matching.
    if (managers::InventoryManager* inventory = managers::InventoryManager::Find())
        inventory->MatchShipItems();
    if (managers::MyPropertyManager* property = managers::MyPropertyManager::Find())
        property->MatchAllInventories();
}

void RefreshStationShipWindows()
{
    if (managers::TradePropManager* trade = managers::TradePropManager::Find())
        trade->ScheduleRefresh();
    if (managers::ShipsManager* ships = managers::ShipsManager::Find())
        ships->MatchBaseShips();
}

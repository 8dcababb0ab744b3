// The window refreshes that several object messages share; each skips a window that is not registered.
#pragma once

// The player's ship changed: the ship inventory window and every open inventory window refill.
void RefillInventoryWindows();
// The ships in the base changed: the trade tab refreshes and the station's ship list is rebuilt.
void RefreshStationShipWindows();

// The ship inventory windows as the client makes them: the main window's factory, the remote windows that
// the server opens for other ships, the main loop's deferred row builds and the hooks through which lower
// layers reach the windows.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qvgui
{
class BindingRegistry;
}
class InventoryHost;
class Item;
class InventoryManager;

// The client's host (the application through WindowHooks).
InventoryHost& ClientInventoryHost();

// The main window ("InventoryManager", dialog "shipInventoryDialog").
std::unique_ptr<ILogicHandler> CreateInventoryManager(qvgui::BindingRegistry& registry);
// The station items tab ("ItemsManager", dialog "itemsDialog"); made after the main window.
std::unique_ptr<ILogicHandler> CreateItemsManager(qvgui::BindingRegistry& registry);
// The neurobinding window and its options window ("NeurobindingManager").
std::unique_ptr<ILogicHandler> CreateNeurobindingManager(qvgui::BindingRegistry& registry);
// The player trade window ("PvpTradeManager", dialog "PVPTradeDialog").
std::unique_ptr<ILogicHandler> CreatePvpTradeManager(qvgui::BindingRegistry& registry);
// The storage locker tab ("TSLManager", dialog "tslDialog").
std::unique_ptr<ILogicHandler> CreateTSLManager(qvgui::BindingRegistry& registry);
// Builds the dialog "shipInventoryDialogEx*|n" and a remote window for it showing the ship; null without
// the GUI or for an instance text without a number after "|".
std::unique_ptr<InventoryManager> CreateRemoteInventoryWindow(const std::string& instance, int32_t shipId);

// The inventory windows' item search for the item tooltip: the main window's items when the container is 0
// or its ship, else those of the remote window kept for the container; the place is the window's ship name.
bool FindItemInInventoryWindows(int32_t itemId, int32_t containerId, Item& item, std::wstring& location);

// The main loop's pass over the windows waiting for a row build (at most every 200 ms of game clock) and the
// station items tab's batched build.
void UpdateInventoryWindows();

// The game status's reset at login and logout: the storage locker forgets its items and figures, and a
// player trade ends.
void ResetItemWindows();

// Fills the server messages', the objects' and the HUD's hooks that the inventory windows answer.
void InstallInventoryWindowHooks();

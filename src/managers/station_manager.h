// The docked station's window with its tab pages, as the server messages see it: what docking gives it, its
// visibility and its trade page.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <string>

namespace managers
{

class StationManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "StationManager";

    // The manager when the logic manager holds one under kName; else null.
    static StationManager* Find() { return LogicManager::Find<StationManager>(kName); }

    // Asks for the goods record and prepares the tabs for the station just docked at.
    virtual void OnDocked() = 0;
    // The window's bound title.
    virtual void SetTitle(const std::string& title) = 0;
    // Asks the server for the station's ships (once per docking).
    virtual void RequestStationShips() = 0;
    // Hidden, the window returns to its "General" tab.
    virtual void SetStationVisible(bool visible) = 0;
    // Switches the window to its trade page (after the caller selected the "Trade" tab).
    virtual void SetTradeTab() = 0;

    // What the dock message says of the station: its flag, and the player's control level there (above 0
    // the control tab asks for the vendor lists).
    uint8_t stationFlag = 0;
    int16_t controlLevel = 0;
};

} // namespace managers

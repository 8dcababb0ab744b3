// The station's control tab as the server messages see it: its vendor lists, its shield and juice texts
// and the station stories.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <string>

namespace managers
{

class ControlManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ControlManager";

    // The manager when the logic manager holds one under kName; else null.
    static ControlManager* Find() { return LogicManager::Find<ControlManager>(kName); }

    // The tab refreshes the docked station's data on its next frame step.
    virtual void SetRefreshPending() = 0;
    // Asks for the vendor list and the vendor items.
    virtual void RequestVendibles() = 0;
    // Empties its two vendor lists (the player left the station).
    virtual void ClearVendorLists() = 0;
    // The docked station's shield texts (shields, maximum, the rate and " sps") and juice texts (juice and
    // maximum joined by " / ", the rate and " eps").
    virtual void RefreshShields() = 0;
    virtual void RefreshJuice() = 0;
    // One station story: stamped with the current time minus its age (30 and more in the second list);
    // then the tab refreshes.
    virtual void ReadStationStory(const std::string& text, int32_t age) = 0;
};

} // namespace managers

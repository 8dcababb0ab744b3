// The station's control tab as the server messages and the other station windows see it: its refresh, the
// vendible goods, the shield and juice texts and the station stories.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <string>

namespace managers
{

// One good a player base may vend, as the server sent it, with its shown texts.
struct VendibleRecord
{
    int16_t id = -1;
    std::string name;
    uint8_t kind = 255;
    int64_t price1 = -1;
    int64_t price2 = -1;
    int64_t price3 = -1;
    std::wstring displayName;
    std::wstring kindName;
    std::wstring price1Text;
    std::wstring price2Text;
    std::wstring price3Text;
};

class ControlManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ControlManager";

    // The manager when the logic manager holds one under kName; else null.
    static ControlManager* Find() { return LogicManager::Find<ControlManager>(kName); }

    // The tab refreshes the docked station's data on its frame steps from now on.
    virtual void SetRefreshPending() = 0;
    // Asks for the vendor list and the vendor items.
    virtual void RequestVendibles() = 0;
    // Forgets the station's stories (the player left the station); the shown log stays.
    virtual void ClearVendorLists() = 0;
    // The docked station's shield texts (shields, maximum, the rate and " sps") and juice texts (juice and
    // maximum joined by " / ", the rate and " eps").
    virtual void RefreshShields() = 0;
    virtual void RefreshJuice() = 0;
    // One station story: stamped with the current time minus its age (30 and more in the second list);
    // then the tab refreshes.
    virtual void ReadStationStory(const std::string& text, int32_t age) = 0;
    // The good's record; a default record (id -1, no name) is kept for an id never received.
    virtual const VendibleRecord& Vendible(int16_t id) = 0;
};

} // namespace managers

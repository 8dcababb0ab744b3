// The station's general tab.
#pragma once

#include "services/logic_manager.h"

class BufIn;

#include <cstdint>
#include <string>
#include <vector>

// One line of the influence rankings.
struct InfluenceRanking
{
    std::string name;
    int32_t first = 0;
    int32_t second = 0;
};

namespace managers
{

class GeneralPropManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "GeneralPropManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static GeneralPropManager* Find() { return LogicManager::Find<GeneralPropManager>(kName); }

    // The imperial palace's influence rankings: title, kind and the entries in the order the server sent
    // them. By kind shows the kind's image; the other form picks its state from the title and the kind.
    virtual void ShowInfluenceRankingsByKind(const std::string& title, uint8_t kind,
                                             const std::vector<InfluenceRanking>& rankings) = 0;
    virtual void ShowInfluenceRankings(const std::string& title, uint8_t kind,
                                       const std::vector<InfluenceRanking>& rankings) = 0;

    // Docking: the bound values "static_descrip_text" and "button_full_service_visible", and the automatic
    // repair (StartRepair with false repairs as the automatic repair does).
    virtual void SetDescriptionText(const std::string& text) = 0;
    virtual void SetFullServiceVisible(bool visible) = 0;
    virtual bool AutoRepairOn() const = 0;
    virtual void StartRepair(bool manual) = 0;

    // The universe's dominance state on the general tab: the state's picture and text.
    virtual void SetDominanceState(int32_t state, const std::string& emperor, const std::string& galaxy,
                                   const std::string& team, int32_t value) = 0;
    // The station's mission list: the tab reads count entries from the rest of the payload itself and
    // refreshes.
    virtual void ReadMissionList(int16_t count, BufIn& in) = 0;

    // Full service: the player's space points, the charges left, the buy offer (shown when the points are
    // positive) and the full-service state (the charges' button, or the buy offer when none are left).
    virtual void SetSpacePoints(int64_t points) = 0;
    virtual uint32_t FullServiceCharges() const = 0;
    virtual void ShowBuyService() = 0;
    virtual void SetFullServiceStatus(bool available, uint32_t charges) = 0;
};

} // namespace managers

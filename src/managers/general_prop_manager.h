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
    int32_t influence = 0;
    int32_t rank = 0;
};

// The emperor's state as the server last sent it, besides the state number.
struct DomState
{
    std::string name;
    std::string galaxy;
    std::string team;
    // Carried from the message; not shown.
    int32_t number = 0;
};

namespace managers
{

class GeneralPropManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "GeneralPropManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static GeneralPropManager* Find() { return LogicManager::Find<GeneralPropManager>(kName); }

    // The imperial palace's influence rankings, in the order the server sent them: with the palace's holder
    // and whether it is held (the picture and text follow from them), or with the picture number and text.
    virtual void SetInfluenceRankings(const std::string& holder, bool held,
                                      const std::vector<InfluenceRanking>& rankings) = 0;
    virtual void SetInfluenceRankingsText(uint8_t picture, const std::string& text,
                                          const std::vector<InfluenceRanking>& rankings) = 0;

    // Docking: the bound values "static_descrip_text" and "button_full_service_visible", and the automatic
    // repair (RepairPlayerShip with false repairs without asking, as the automatic repair does).
    virtual void SetDescriptionText(const std::string& text) = 0;
    // The description last shown.
    virtual const std::string& Description() const = 0;
    virtual void SetFullServiceVisible(bool visible) = 0;
    virtual bool AutoRepairOn() const = 0;
    virtual void RepairPlayerShip(bool confirm) = 0;

    // The emperor's state on the general tab: the state's picture and text.
    virtual void SetDomState(int32_t state, const DomState& record) = 0;
    // The station's mission list: the tab reads count entries from the rest of the payload itself and
    // refreshes. Clearing empties the list and its table (on docking, and when a mission is completed).
    virtual void ReadMissionList(int16_t count, BufIn& in) = 0;
    virtual void ClearStationMissions() = 0;

    // Full service: the player's space points, the charges left, the buy offer (shown when the points are
    // positive) and the full-service state (the charges' button, or the buy offer when none are left).
    virtual void SetSpacePoints(int64_t points) = 0;
    virtual uint32_t FullServiceCharges() const = 0;
    virtual void ShowBuyService() = 0;
    virtual void SetFullServiceStatus(bool available, uint32_t charges) = 0;
};

} // namespace managers

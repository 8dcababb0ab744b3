// The station window's General page ("generalDialog"): the station's description, repairing the ship's
// damaged items for credits, full service (charges bought with space points, each refilling shield and energy
// and repairing the ship), the automatic repair on docking (an option the server keeps for the player), the
// ship's skin selection, the station's mission list, and the emperor's state with the palace's influence
// rankings. A step on the global frame signal, at most every 300 ms of game clock, keeps the repair tooltip
// and the buttons in line with the ship.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/general_prop_manager.h"
#include "net/listener_registry.h"

#include <irrString.h>

class Item;

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the page needs of the application; tests put doubles here.
class GeneralPropHost
{
public:
    // One row of a client-built list question: its choice id and its cells.
    struct ListRow
    {
        std::string choiceId;
        std::vector<std::string> cells;
    };

    virtual ~GeneralPropHost() = default;
    // Asks the list question; the choice id reaches the holder's named slot. False without the list window.
    virtual bool AskList(const std::string& intro, const std::string& listKey, const std::vector<std::string>& titles,
                         const std::vector<ListRow>& rows, qvgui::SlotHolder* holder, const std::string& slotName) = 0;
};

// One entry of the station's mission list, as the server sent it.
struct StationMission
{
    int16_t missionId = 0;
    uint8_t status = 0;
    std::string name;
    std::string secondText;
    uint8_t type = 0;
    uint8_t flags = 0;
    uint8_t locked = 0;
};

class GeneralPropManager final : public MsgNotifyReq, public managers::GeneralPropManager
{
public:
    static constexpr const char* kDialog = "generalDialog";
    static constexpr std::string_view kMissionRowsValue = "table_listmissions_all";
    static constexpr std::string_view kRankingRowsValue = "table_rankings_all";
    // The high feature bit under which each mission entry ends with its locked byte.
    static constexpr uint32_t kMissionLockedFeature = 0x1000000;
    // Skill that makes repairs of everything but drones and fighters dearer per level.
    static constexpr int16_t kNanotechPlatingSkill = 67;
    static constexpr const char* kAutoRepairOption = "generalautorepair";
    // Game-clock milliseconds between two runs of the frame step.
    static constexpr int64_t kFrameStepInterval = 300;

    static const qvgui::WindowDeclaration& Window();

    GeneralPropManager(qvgui::BindingRegistry& registry, GeneralPropHost& host);
    ~GeneralPropManager() override;
    GeneralPropManager(const GeneralPropManager&) = delete;
    GeneralPropManager& operator=(const GeneralPropManager&) = delete;

    // The server's options: takes the automatic repair's; never claims the message.
    bool OnMessage(SCmessage& message, BufIn& in) override;
    bool OnOptionsReply(SCmessage& message);

    // Docking.
    void SetDescriptionText(const std::string& text) override;
    void SetFullServiceVisible(bool visible) override;
    bool AutoRepairOn() const override { return autoRepair_; }
    // Repairs every damaged item of the ship: for its cost in credits after a question (confirm), or at once
    // as the automatic repair does.
    void RepairPlayerShip(bool confirm) override;
    // What repairing one damaged item costs, in credits.
    static int64_t RepairCost(const Item& item);

    // Full service.
    void SetSpacePoints(int64_t points) override { spacePoints_ = points; }
    uint32_t FullServiceCharges() const override { return fullServiceCharges_; }
    void ShowBuyService() override;
    void SetFullServiceStatus(bool available, uint32_t charges) override;

    // The emperor's state and the palace's rankings: each sets the picture and the text, the later one wins.
    void SetDomState(int32_t state, const DomState& record) override;
    void SetInfluenceRankings(const std::string& holder, bool held,
                              const std::vector<InfluenceRanking>& rankings) override;
    void SetInfluenceRankingsText(uint8_t picture, const std::string& text,
                                  const std::vector<InfluenceRanking>& rankings) override;
    // The picture of an emperor state or palace picture number.
    static std::string PalacePicture(int32_t number);

    // The station's mission list: read from the message (kept only when every entry arrived whole), shown,
    // opened by row index, cleared.
    void ReadMissionList(int16_t count, BufIn& in) override;
    void ClearStationMissions() override;
    void FillStationMissionTable();
    void OpenStationMission(int32_t index);
    const std::vector<StationMission>& StationMissions() const { return stationMissions_; }

    // The description last shown.
    const std::string& Description() const override { return description_; }
    int64_t SpacePoints() const { return spacePoints_; }

    // Named slots.
    void OnInitGeneralProp();
    void OnRepairAll();
    void OnItemchangedMissionList(const irr::core::stringw& data);
    void OnDblclkMission(const irr::core::stringw& data);
    void OnContactAgent();
    void OnFullService();
    void OnFullServiceBuy(const irr::core::stringw& answer);
    void OnViewShipSkins();
    void OnAutoRepair(const irr::core::stringw& text);
    void GeneralPropManagerNewFrame();

private:
    void FillRankingsTable();

    qvgui::BindingRegistry& registry_;
    GeneralPropHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> missionRows_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> rankingRows_;
    int64_t lastTick_ = 0;
    int64_t spacePoints_ = 0;
    bool fullServiceAvailable_ = false;
    uint32_t fullServiceCharges_ = 0;
    bool autoRepair_ = false;
    std::string description_;
    std::vector<StationMission> stationMissions_;
    int32_t selectedMission_ = 0;
    int32_t domState_ = 0;
    DomState domRecord_;
    std::string palaceHolder_;
    bool palaceHeld_ = false;
    uint8_t palacePicture_ = 0;
    std::string palaceText_;
    std::vector<InfluenceRanking> rankings_;
};

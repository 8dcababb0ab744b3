// The station window's General page ("generalDialog"): the station's description, full service (charges
// bought with space points, each refilling shield and energy and repairing the ship), the automatic repair
// on docking (an option the server keeps for the player) and the ship's skin selection. A step on the
// global frame signal, at most every 300 ms of game clock, keeps the buttons in line with the ship.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "managers/general_prop_manager.h"
#include "net/listener_registry.h"

#include <irrString.h>

#include <cstdint>
#include <string>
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

class GeneralPropManager final : public MsgNotifyReq, public managers::GeneralPropManager
{
public:
    static constexpr const char* kDialog = "generalDialog";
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
    // The automatic repair (manual false): every damaged item of the ship, without a question.
    void StartRepair(bool manual) override;

    // Full service.
    void SetSpacePoints(int64_t points) override { spacePoints_ = points; }
    uint32_t FullServiceCharges() const override { return fullServiceCharges_; }
    void ShowBuyService() override;
    void SetFullServiceStatus(bool available, uint32_t charges) override;

    // The palace state, the rankings and the mission list come with their own parts of the page.
    void ShowInfluenceRankingsByKind(const std::string&, uint8_t, const std::vector<InfluenceRanking>&) override {}
    void ShowInfluenceRankings(const std::string&, uint8_t, const std::vector<InfluenceRanking>&) override {}
    void SetDominanceState(int32_t, const std::string&, const std::string&, const std::string&, int32_t) override {}
    void ReadMissionList(int16_t count, BufIn& in) override;

    // The description last shown.
    const std::string& Description() const { return description_; }
    int64_t SpacePoints() const { return spacePoints_; }

    // Named slots.
    void OnInitGeneralProp();
    void OnFullService();
    void OnFullServiceBuy(const irr::core::stringw& answer);
    void OnViewShipSkins();
    void OnAutoRepair(const irr::core::stringw& text);
    void GeneralPropManagerNewFrame();

private:
    GeneralPropHost& host_;
    qvgui::WindowKit kit_;
    int64_t lastTick_ = 0;
    int64_t spacePoints_ = 0;
    bool fullServiceAvailable_ = false;
    uint32_t fullServiceCharges_ = 0;
    bool autoRepair_ = false;
    std::string description_;
};

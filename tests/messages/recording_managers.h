// Recording fakes of the window-manager contracts the object messages call: each call becomes one line of
// the harness's call list ("Class::Operation"; the ships window's skins as "own ..." and "rebuild"). Register them with MessageHarness::AddManager under kName.
#pragma once

#include "managers/bulletin_board_manager.h"
#include "managers/colony_manager.h"
#include "managers/construction_manager.h"
#include "managers/control_manager.h"
#include "managers/general_prop_manager.h"
#include "managers/goods_record_manager.h"
#include "managers/inventory_manager.h"
#include "managers/my_property_manager.h"
#include "managers/ship_info_manager.h"
#include "managers/ships_manager.h"
#include "managers/station_manager.h"
#include "managers/trade_prop_manager.h"
#include "support/fake_visages.h"
#include "support/message_harness.h"

#include "net/bufio.h"

#include <string>
#include <vector>

struct RecordingInventoryManager : InventoryManager
{
    void MatchShipItems() override { MessageHarness::RecordCall("InventoryManager::MatchShipItems"); }
};

struct RecordingMyPropertyManager : MyPropertyManager
{
    void MatchAllInventories() override { MessageHarness::RecordCall("MyPropertyManager::MatchAllInventories"); }
};

struct RecordingShipInfoManager : ShipInfoManager
{
    void RefreshShipData() override { MessageHarness::RecordCall("ShipInfoManager::RefreshShipData"); }
};

struct RecordingShipsManager : ShipsManager
{
    void MatchBaseShips() override { MessageHarness::RecordCall("ShipsManager::MatchBaseShips"); }
    // A skin the player owns, as "own <name>:<field> <flag>".
    void AddOwnedSkin(VisageSkin* skin, uint8_t flag) override
    {
        const FakeSkin& owned = FakeVisages::Of(skin);
        MessageHarness::RecordCall("own " + owned.name + ":" + std::to_string(owned.field) + " " +
                                   std::to_string(flag));
    }
    void RebuildSkinView() override { MessageHarness::RecordCall("rebuild"); }
};

struct RecordingTradePropManager : TradePropManager
{
    void ScheduleRefresh() override { MessageHarness::RecordCall("TradePropManager::ScheduleRefresh"); }
    void GoodsListEnd() override { MessageHarness::RecordCall("TradePropManager::GoodsListEnd"); }
};

struct RecordingGeneralPropManager : GeneralPropManager
{
    void ShowInfluenceRankingsByKind(const std::string& title, uint8_t kind,
                                     const std::vector<InfluenceRanking>& rankings) override
    {
        Record("ShowInfluenceRankingsByKind", title, kind, rankings);
    }
    void ShowInfluenceRankings(const std::string& title, uint8_t kind,
                               const std::vector<InfluenceRanking>& rankings) override
    {
        Record("ShowInfluenceRankings", title, kind, rankings);
    }
    void SetDescriptionText(const std::string& text) override
    {
        MessageHarness::RecordCall("GeneralPropManager::SetDescriptionText " + text);
    }
    void SetFullServiceVisible(bool visible) override
    {
        MessageHarness::RecordCall(std::string("GeneralPropManager::SetFullServiceVisible ") + (visible ? "1" : "0"));
    }
    bool AutoRepairOn() const override { return autoRepair; }
    void StartRepair(bool manual) override
    {
        MessageHarness::RecordCall(std::string("GeneralPropManager::StartRepair ") + (manual ? "1" : "0"));
    }
    // "GeneralPropManager::SetDominanceState state emperor|galaxy|team value"
    void SetDominanceState(int32_t state, const std::string& emperor, const std::string& galaxy,
                           const std::string& team, int32_t value) override
    {
        MessageHarness::RecordCall("GeneralPropManager::SetDominanceState " + std::to_string(state) + " " + emperor +
                                   "|" + galaxy + "|" + team + " " + std::to_string(value));
    }

    bool autoRepair = false;

private:
    // "GeneralPropManager::Operation title kind name:first:second ..."
    static void Record(const char* operation, const std::string& title, uint8_t kind,
                       const std::vector<InfluenceRanking>& rankings)
    {
        std::string call = std::string("GeneralPropManager::") + operation + " " + title + " " + std::to_string(kind);
        for (const InfluenceRanking& ranking : rankings)
            call += " " + ranking.name + ":" + std::to_string(ranking.first) + ":" + std::to_string(ranking.second);
        MessageHarness::RecordCall(call);
    }
};

struct RecordingStationManager : managers::StationManager
{
    // OnDocked records the flag and control level stored before it.
    void OnDocked() override
    {
        MessageHarness::RecordCall("StationManager::OnDocked " + std::to_string(stationFlag) + " " +
                                   std::to_string(controlLevel));
    }
    void SetTitle(const std::string& title) override { MessageHarness::RecordCall("StationManager::SetTitle " + title); }
    void RequestStationShips() override { MessageHarness::RecordCall("StationManager::RequestStationShips"); }
    void SetStationVisible(bool visible) override
    {
        MessageHarness::RecordCall(std::string("StationManager::SetStationVisible ") + (visible ? "1" : "0"));
    }
};

struct RecordingControlManager : managers::ControlManager
{
    void RequestVendibles() override { MessageHarness::RecordCall("ControlManager::RequestVendibles"); }
    void ClearVendorLists() override { MessageHarness::RecordCall("ControlManager::ClearVendorLists"); }
    void RefreshShields() override { MessageHarness::RecordCall("ControlManager::RefreshShields"); }
    void RefreshJuice() override { MessageHarness::RecordCall("ControlManager::RefreshJuice"); }
    void ReadStationStory(const std::string& text, int32_t age) override
    {
        MessageHarness::RecordCall("ControlManager::ReadStationStory " + text + " " + std::to_string(age));
    }
};

// The station readers take what the tests give them: a leading i16 or i32 that they record.
struct RecordingConstructionManager : managers::ConstructionManager
{
    void ReadBlueprint(BufIn& in) override { Record("ReadBlueprint", in.ReadInt16()); }
    void ReadConstruction(BufIn& in) override { Record("ReadConstruction", in.ReadInt16()); }
    void ReadConstructionStatus(BufIn& in) override { Record("ReadConstructionStatus", in.ReadInt16()); }
    void ReadBonusConstructionSpeed(double factor) override
    {
        MessageHarness::RecordCall("ConstructionManager::ReadBonusConstructionSpeed " + std::to_string(factor));
    }
    void ResetConstruction() override { MessageHarness::RecordCall("ConstructionManager::ResetConstruction"); }

private:
    static void Record(const char* operation, int16_t id)
    {
        MessageHarness::RecordCall(std::string("ConstructionManager::") + operation + " " + std::to_string(id));
    }
};

struct RecordingColonyManager : managers::ColonyManager
{
    void ReadColonyStatus(BufIn& in) override
    {
        MessageHarness::RecordCall("ColonyManager::ReadColonyStatus " + std::to_string(in.ReadInt32()));
    }
};

struct RecordingBulletinBoardManager : managers::BulletinBoardManager
{
    void ReadBulletinBoard(BufIn& in) override
    {
        MessageHarness::RecordCall("BulletinBoardManager::ReadBulletinBoard " + std::to_string(in.ReadInt32()));
    }
};

struct RecordingGoodsRecordManager : managers::GoodsRecordManager
{
    void PopulateGoodsTable() override { MessageHarness::RecordCall("GoodsRecordManager::PopulateGoodsTable"); }
};

// Every manager the station messages call, registered under its name.
inline void AddStationWindowManagers(MessageHarness& harness)
{
    harness.AddManager<RecordingStationManager>(managers::StationManager::kName);
    harness.AddManager<RecordingControlManager>(managers::ControlManager::kName);
    harness.AddManager<RecordingConstructionManager>(managers::ConstructionManager::kName);
    harness.AddManager<RecordingColonyManager>(managers::ColonyManager::kName);
    harness.AddManager<RecordingBulletinBoardManager>(managers::BulletinBoardManager::kName);
    harness.AddManager<RecordingGoodsRecordManager>(managers::GoodsRecordManager::kName);
}

// Every manager the object messages call, registered under its name.
inline void AddObjectWindowManagers(MessageHarness& harness)
{
    harness.AddManager<RecordingInventoryManager>(InventoryManager::kName);
    harness.AddManager<RecordingMyPropertyManager>(MyPropertyManager::kName);
    harness.AddManager<RecordingShipInfoManager>(ShipInfoManager::kName);
    harness.AddManager<RecordingShipsManager>(ShipsManager::kName);
    harness.AddManager<RecordingTradePropManager>(TradePropManager::kName);
}

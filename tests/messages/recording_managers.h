// Recording fakes of the window-manager contracts the object messages call: each call becomes one line of
// the harness's call list ("Class::Operation"; the ships window's skins as "own ..." and "rebuild"). Register them with MessageHarness::AddManager under kName.
#pragma once

#include "managers/black_box_manager.h"
#include "managers/general_prop_manager.h"
#include "managers/inventory_manager.h"
#include "managers/my_property_manager.h"
#include "managers/ship_info_manager.h"
#include "managers/ships_manager.h"
#include "managers/target_options_manager.h"
#include "managers/trade_prop_manager.h"
#include "support/fake_visages.h"
#include "support/message_harness.h"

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

struct RecordingBlackBoxManager : managers::BlackBoxManager
{
    void ShowText(const std::string& text) override { MessageHarness::RecordCall("BlackBoxManager::ShowText " + text); }
};

// Its floating panel is shown while shown is set.
struct RecordingTargetOptionsManager : managers::TargetOptions::TargetOptionsManager
{
    bool FloatingPanelShown() override { return shown; }
    void SetOptionsReceived() override { MessageHarness::RecordCall("TargetOptionsManager::SetOptionsReceived"); }
    void RebuildButtons() override { MessageHarness::RecordCall("TargetOptionsManager::RebuildButtons"); }

    bool shown = true;
};

// Every manager the object messages call, registered under its name.
inline void AddObjectWindowManagers(MessageHarness& harness)
{
    harness.AddManager<RecordingInventoryManager>(InventoryManager::kName);
    harness.AddManager<RecordingMyPropertyManager>(MyPropertyManager::kName);
    harness.AddManager<RecordingShipInfoManager>(ShipInfoManager::kName);
    harness.AddManager<RecordingShipsManager>(ShipsManager::kName);
    harness.AddManager<RecordingTradePropManager>(TradePropManager::kName);
}

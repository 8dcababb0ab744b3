// Recording fakes of the window-manager contracts the object messages call: each call becomes one line of
// the harness's call list ("Class::Operation"; the ships window's skins as "own ..." and "rebuild"). Register them with MessageHarness::AddManager under kName.
#pragma once

#include "managers/char_manager.h"
#include "managers/control_manager.h"
#include "managers/general_prop_manager.h"
#include "managers/inventory_manager.h"
#include "managers/items_manager.h"
#include "managers/my_property_manager.h"
#include "managers/ship_info_manager.h"
#include "managers/ships_manager.h"
#include "managers/station_manager.h"
#include "managers/store_manager.h"
#include "managers/trade_prop_manager.h"
#include "managers/tsl_manager.h"
#include "support/fake_visages.h"
#include "support/message_harness.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct RecordingInventoryManager : InventoryManager
{
    void MatchShipItems() override { MessageHarness::RecordCall("InventoryManager::MatchShipItems"); }
};

struct RecordingMyPropertyManager : MyPropertyManager
{
    void MatchAllInventories() override { MessageHarness::RecordCall("MyPropertyManager::MatchAllInventories"); }
    // The windows open for other ships, by ship id (a window records as "InventoryManager::MatchShipItems").
    InventoryManager* FindInventoryForShip(int32_t shipId) override
    {
        MessageHarness::RecordCall("MyPropertyManager::FindInventoryForShip " + std::to_string(shipId));
        auto found = shipWindows.find(shipId);
        return found != shipWindows.end() ? found->second.get() : nullptr;
    }
    std::map<int32_t, std::unique_ptr<InventoryManager>> shipWindows;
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
    // "TradePropManager::AddGood <item id> <type id> <sell> <buy> <min> <max> <make> <stock> <last>", then
    // for a complex good " | name:type:count ... | ..."; the items stay in goods.
    void AddGood(std::unique_ptr<Item> item, const StationGoodValues& values, const GoodComponentLists* components,
                 int32_t lastValue) override
    {
        std::string call = "TradePropManager::AddGood " + std::to_string(item->m_itemId) + " " +
                           std::to_string(item->m_typeId) + " " + std::to_string(values.sellPrice) + " " +
                           std::to_string(values.buyPrice) + " " + std::to_string(values.minStock) + " " +
                           std::to_string(values.maxStock) + " " + std::to_string(values.makeMax) + " " +
                           std::to_string(values.stock) + " " + std::to_string(lastValue);
        if (components != nullptr)
            for (const std::vector<GoodComponent>* list : {&components->first, &components->second})
            {
                call += " |";
                for (const GoodComponent& component : *list)
                    call += " " + component.name + ":" + std::to_string(component.typeId) + ":" +
                            std::to_string(component.count);
            }
        MessageHarness::RecordCall(call);
        goods.push_back(std::move(item));
    }
    void UpdateCredits() override { MessageHarness::RecordCall("TradePropManager::UpdateCredits"); }
    void RebuildTable() override { MessageHarness::RecordCall("TradePropManager::RebuildTable"); }
    bool GoodsListComplete() const override { return listComplete; }
    int32_t TabCategory(int32_t tabIndex) const override
    {
        return tabIndex < static_cast<int32_t>(tabCategories.size()) ? tabCategories[tabIndex] : 0;
    }
    void OnSelchangeGoodSelTab(const std::wstring& tabIndex) override
    {
        MessageHarness::RecordCall("TradePropManager::OnSelchangeGoodSelTab " + std::string(tabIndex.begin(), tabIndex.end()));
    }

    bool listComplete = false;
    std::vector<int32_t> tabCategories;
    std::vector<std::unique_ptr<Item>> goods;
};

struct RecordingControlManager : ControlManager
{
    void SetRefreshPending() override { MessageHarness::RecordCall("ControlManager::SetRefreshPending"); }
};

struct RecordingItemsManager : ItemsManager
{
    void RefreshItems() override { MessageHarness::RecordCall("ItemsManager::RefreshItems"); }
};

struct RecordingStationManager : StationManager
{
    void SetTradeTab() override { MessageHarness::RecordCall("StationManager::SetTradeTab"); }
};

// Records the player's values it is asked to show: "CharManager::SetKills <kills> <level> <debt> <points>".
struct RecordingCharManager : CharManager
{
    void SetKills() override
    {
        MessageHarness::RecordCall("CharManager::SetKills " + std::to_string(PlayerKillCount) + " " +
                                   std::to_string(PlayerCharacterLevel) + " " + std::to_string(PlayerDeathDebt) +
                                   " " + std::to_string(PlayerSpacePoints));
    }
};

// "StoreManager::FormatTimeRemaining <points> <days>".
struct RecordingStoreManager : StoreManager
{
    void FormatTimeRemaining() override
    {
        MessageHarness::RecordCall("StoreManager::FormatTimeRemaining " + std::to_string(PlayerSpacePoints) + " " +
                                   std::to_string(PlayerSubscriptionDays));
    }
};

// A storage locker with a container id of its own; it removes items as the window does.
struct RecordingTSLManager : TSLManager
{
    explicit RecordingTSLManager(int32_t id) : id(id) {}
    int32_t ContainerId() const override { return id; }
    void RemoveItem(int32_t itemId) override
    {
        MessageHarness::RecordCall("TSLManager::RemoveItem " + std::to_string(itemId));
        if (Item* item = FindItem(itemId))
            TakeItem(item->m_quantity, item);
    }
    void RefreshRows() override { MessageHarness::RecordCall("TSLManager::RefreshRows"); }
    void RefreshTSLItems() override { MessageHarness::RecordCall("TSLManager::RefreshTSLItems"); }

    int32_t id;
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

// Every manager the object messages call, registered under its name.
inline void AddObjectWindowManagers(MessageHarness& harness)
{
    harness.AddManager<RecordingInventoryManager>(InventoryManager::kName);
    harness.AddManager<RecordingMyPropertyManager>(MyPropertyManager::kName);
    harness.AddManager<RecordingShipInfoManager>(ShipInfoManager::kName);
    harness.AddManager<RecordingShipsManager>(ShipsManager::kName);
    harness.AddManager<RecordingTradePropManager>(TradePropManager::kName);
}

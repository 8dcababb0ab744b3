// The receive path: bytes as they come off the socket, in reads of varying size, framed and dispatched
// (fragments, listeners and every message reader the client installs included) into a small world: the
// player's ship, a station, a player base, a pillbox, a planet and a wormhole in a galaxy, with fake visages and
// skins, and items on the ship and the station, so that the messages about objects and items find some; the
// player docked at the station, where a second ship of the player's is docked too; the built-in and a server's
// skill set, the player's skills, a mod table, and the mission, skill-training, guide, lockout and indicator
// windows (keeping what they are given, the player's missions among it); a trade under way with an item on each
// side, the possessions window with another ship's inventory window, the storage locker with an item, and the
// slave order, ship statistics and tweak windows; the station pages' payload readers (construction, colony,
// bulletin board and top lists, towing), as their managers call them, with a project that statuses find;
// the vendible goods, read as the station's control page reads them. Each input starts from that world with
// the feature words 0.
#include "core/config.h"
#include "game/game_status.h"
#include "managers/agent_manager.h"
#include "managers/bulletin_board_manager.h"
#include "managers/colony_manager.h"
#include "managers/construction_manager.h"
#include "managers/content_guide_manager.h"
#include "managers/inventory_manager.h"
#include "managers/lockout_manager.h"
#include "managers/mission_tracker_manager.h"
#include "managers/missions_manager.h"
#include "managers/my_property_manager.h"
#include "managers/pvp_trade_manager.h"
#include "managers/ship_info_manager.h"
#include "managers/slave_order_manager.h"
#include "managers/skillz_manager.h"
#include "managers/special_indicator_manager.h"
#include "managers/tsl_manager.h"
#include "managers/tweak_manager.h"
#include "messages/item_payloads.h"
#include "messages/message_catalogue.h"
#include "messages/message_hooks.h"
#include "messages/sob_payloads.h"
#include "messages/social/social_lists.h"
#include "messages/station/station_page_payloads.h"
#include "messages/station/vendible_records.h"
#include "model/items/dummy_items.h"
#include "model/items/skill_sets.h"
#include "model/items/skill_table.h"
#include "net/dispatcher.h"
#include "net/fragments.h"
#include "net/framing.h"
#include "net/listener_messages.h"
#include "net/listener_registry.h"
#include "net/server_globals.h"
#include "platform/process_start.h"
#include "quiet_sending.h"
#include "services/game_values.h"
#include "services/message_box.h"
#include "support/fake_visages.h"
#include "support/platform_doubles.h"

#include <glog/logging.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Web pages the server asks for are kept, never opened; boxes answer at once without a word on stderr.
RecordingLauncher launcher;
struct AnsweringBoxes : MessageBoxPresenter
{
    int32_t Show(const MessageBoxRequest&) override { return kMessageBoxAnsweredOk; }
    int32_t ShowTextInput(const TextInputBoxRequest&, std::wstring&) override { return kMessageBoxAnsweredCancel; }
} boxes;

// The windows keep what the messages hand them, so that the next message of an input meets it.
struct MissionsWindow final : managers::MissionsManager
{
    void SetMissionList(std::map<int16_t, MissionInfo> list) override { missions = std::move(list); }
    void SetMissionDetails(const MissionInfo& mission) override { missions[mission.id] = mission; }
    std::map<int16_t, MissionInfo> missions;
};
struct AgentWindow final : managers::AgentManager
{
    void ShowMission(const MissionInfo& mission) override { shown = mission; }
    void ShowMissionComplete(const std::string& text) override { completion = text; }
    MissionInfo shown;
    std::string completion;
};
struct TrackerWindow final : managers::MissionTrackerManager
{
    void ApplyMissionUpdate(const MissionInfo& mission) override { tracked[mission.id] = mission; }
    std::map<int16_t, MissionInfo> tracked;
};
struct SkillzWindow final : managers::SkillzManager
{
    void Start2Writhe() override {}
    void UpdateSkillzTable() override {}
    void SetSkillPointText() override {}
    void SetStationSkills(int16_t) override {}
};
struct GuideWindow final : managers::ContentGuideManager
{
    void SetGuides(std::map<int32_t, ContentGuide> taken) override { guides = std::move(taken); }
    std::map<int32_t, ContentGuide> guides;
};
struct LockoutWindow final : managers::LockoutManager
{
    void RefreshAll() override {}
};
struct IndicatorWindow final : managers::SpecialIndicatorManager
{
    void ShowIndicator(int32_t, int32_t, const std::wstring&, const std::string&) override {}
    void HideIndicator() override {}
};
// The trade window keeps each side's offer as the merge leaves it (a held id takes the new quantity, a new
// one is copied in, one no longer offered goes).
struct TradeWindow final : managers::PvpTradeManager
{
    void SetTradeVisible(bool) override {}
    void SetPartnerText(const std::wstring&) override {}
    void SetOwnCreditsText(const std::wstring&) override {}
    void SetPartnerCreditsText(const std::wstring&) override {}
    void SetOfferItems(const std::map<int32_t, std::unique_ptr<Item>>& items, bool ownSide) override
    {
        std::map<int32_t, Item>& offer = offers[ownSide ? 1 : 0];
        std::erase_if(offer, [&](const auto& held) { return items.count(held.first) == 0; });
        for (const auto& [id, item] : items)
            offer.insert_or_assign(id, *item);
    }
    void ScheduleRefresh() override {}
    void ResetTrade() override
    {
        offers[0].clear();
        offers[1].clear();
    }
    void ShowConfirmState() override {}
    std::map<int32_t, Item> offers[2];
};
// Another ship's inventory window keeps the items it is given.
struct ShipWindow final : managers::InventoryManager
{
    void MatchShipItems() override {}
    void SetShownShipId(int32_t) override {}
    void SetLastRequestTime(int64_t) override {}
    bool WindowShown() override { return true; }
    void MarkToOpen() override {}
    void RefreshAndShow() override {}
    void SetFurtherValue(int32_t) override {}
    void SetSecondaryInfo(int32_t, int32_t, const std::string&, const std::string&) override {}
    void ClearItems() override { items.clear(); }
    void AddItem(std::unique_ptr<Item> item) override { items.push_back(std::move(item)); }
    std::vector<std::unique_ptr<Item>> items;
};
// The possessions window with the ship windows it has opened, by ship id.
struct PossessionsWindow final : managers::MyPropertyManager
{
    void MatchAllInventories() override {}
    std::vector<managers::InventoryManager*> OpenInventoryWindows() override { return {}; }
    void RefreshAllInventories() override {}
    void RefreshWindow() override {}
    managers::InventoryManager* FindInventoryForShip(int32_t shipId) override
    {
        auto found = shipWindows.find(shipId);
        return found != shipWindows.end() ? found->second.get() : nullptr;
    }
    void RebuildPossessions() override {}
    void AddInventoryWindow(std::unique_ptr<managers::InventoryManager> window) override
    {
        shipWindows[nextShipId] = std::move(window);
    }
    int32_t nextShipId = 0;
    std::map<int32_t, std::unique_ptr<managers::InventoryManager>> shipWindows;
};
struct SlaveOrderWindow final : managers::SlaveOrderManager
{
    void SetOrderWindowVisible(bool) override {}
    void ShowOrders(const managers::SlaveOrderList&) override {}
};
struct ShipInfoWindow final : managers::ShipInfoManager
{
    void RefreshShipData() override {}
    void SetShipStats(managers::ShipStatMap, double, double) override {}
    void SetBuffs(managers::BuffMap) override {}
    void SetBuffedStats(managers::ShipStatMap) override {}
    void SetBuffedStatLists(managers::BuffedStatLists) override {}
};
struct TweakWindow final : managers::TweakManager
{
    void SetTweaks(std::vector<std::pair<uint8_t, managers::BuffEntry>>) override {}
    void RefreshTweaks() override {}
};
struct LockerWindow final : managers::TSLManager
{
    int32_t ContainerId() const override { return id; }
    void RemoveItem(int32_t itemId) override
    {
        if (Item* item = FindItem(itemId))
            TakeItem(item->m_quantity, item);
    }
    void RefreshRows() override {}
    void RefreshTSLItems() override {}
    void SetContainerId(int32_t containerId) override { id = containerId; }
    void SetTransferVisible(bool) override {}
    void SetManageVisible(bool) override {}
    void SetTransferCostText(const std::wstring&) override {}
    void SetCreditsText(const std::wstring&) override {}
    void SetStorageText(const std::wstring&) override {}
    void SetInfoText(const std::wstring&) override {}
    int32_t id = 0;
};

// The station pages read their payloads through these readers; what they keep is left out.
struct ConstructionWindow final : managers::ConstructionManager
{
    void ReadBlueprint(BufIn& in) override { ReadBlueprintPayload(in); }
    void ReadConstruction(BufIn& in) override
    {
        const ConstructionInfo read = ReadConstructionPayload(in);
        projects[read.id] = read;
    }
    void ReadConstructionStatus(BufIn& in) override { ReadConstructionStatusPayload(in, projects); }
    void ReadBonusConstructionSpeed(double) override {}
    void ResetConstruction() override { projects.clear(); }
    void ShowBlueprintDescription(const std::string&, int16_t, const std::string&) override {}
    Item* FindConstructionItem(int32_t) override { return nullptr; }
    void SetConstructionItemDescription(int32_t, const std::string&) override {}
    void ShowConstructionDescription() override {}
    void ClearBlueprints() override {}
    void UpdateBlueprintsList() override {}
    std::map<int32_t, ConstructionInfo> projects;
};
struct ColonyWindow final : managers::ColonyManager
{
    static constexpr uint32_t kItemTypeFeature = 0x08000000;
    void ReadColonyStatus(BufIn& in) override
    {
        ReadColonyStatusPayload(in, (ServerFeaturesLow.load() & kItemTypeFeature) != 0);
    }
};
// The bulletin board and the towing page, which also read the top lists and the towable ships as listeners.
struct BoardWindow final : MsgNotifyReq, managers::BulletinBoardManager
{
    void ReadBulletinBoard(BufIn& in) override { ReadBulletinBoardPayload(in, dockedBaseId); }
    bool OnMessage(SCmessage& message, BufIn& in) override
    {
        if (dynamic_cast<SCMtopplayers*>(&message) != nullptr)
            ReadTopPlayers(in);
        else if (dynamic_cast<SCMtopteams*>(&message) != nullptr)
            ReadTopTeams(in);
        else if (dynamic_cast<SCMtopdgsquads*>(&message) != nullptr)
            ReadTopSquads(in);
        else if (dynamic_cast<SCMtowableships*>(&message) != nullptr)
            ReadTowableShips(in, [] {});
        else
            return false;
        return true;
    }
};

// Nothing is ever started from a fuzzed update demand.
struct RefusingStarter final : platform::ProgramStarter
{
    bool Start(const std::string&, const std::vector<std::string>&, const std::string&) override
    {
        return false;
    }
};

struct Windows
{
    LogicManager logic;
    MissionsWindow missions;
    AgentWindow agent;
    TrackerWindow tracker;
    SkillzWindow skillz;
    GuideWindow guides;
    LockoutWindow lockouts;
    IndicatorWindow indicator;
    TradeWindow trade;
    PossessionsWindow possessions;
    SlaveOrderWindow slaveOrders;
    ShipInfoWindow shipInfo;
    TweakWindow tweaks;
    LockerWindow locker;
    ConstructionWindow construction;
    ColonyWindow colony;
    BoardWindow board;
    RefusingStarter starter;
};

Windows& GetWindows()
{
    static Windows windows;
    return windows;
}

const bool quiet = QuietSending();
const bool installed = []
{
    // Fuzzed replies log errors of their own (an unexpected request id); not worth a line each.
    FLAGS_minloglevel = google::GLOG_FATAL;
    InstallGameStatusServices();
    InstallServerMessages();
    platform::SetActiveLauncher(&launcher);
    SetMessageBoxPresenter(&boxes);
    return true;
}();

// At the first input, once every global of the libraries is constructed (the skill table is one).
// Reads the vendible goods as the station's control page does, keeping the last ones read.
struct VendibleListener final : MsgNotifyReq
{
    bool OnMessage(SCmessage& message, BufIn& in) override
    {
        if (dynamic_cast<SCMvenditem*>(&message) == nullptr)
            return false;
        records = ReadVendibleRecords(in);
        return true;
    }
    std::vector<managers::VendibleRecord> records;
};

void InstallWindowsOnce()
{
    static const bool done = []
    {
        BuildSkillTables();
        Windows& windows = GetWindows();
        LogicManager::SetLogicManager(&windows.logic);
        windows.logic.RegisterHandler(managers::MissionsManager::kName, &windows.missions);
        windows.logic.RegisterHandler(managers::AgentManager::kName, &windows.agent);
        windows.logic.RegisterHandler(managers::MissionTrackerManager::kName, &windows.tracker);
        windows.logic.RegisterHandler(managers::SkillzManager::kName, &windows.skillz);
        windows.logic.RegisterHandler(managers::ContentGuideManager::kName, &windows.guides);
        windows.logic.RegisterHandler(managers::LockoutManager::kName, &windows.lockouts);
        windows.logic.RegisterHandler(managers::SpecialIndicatorManager::kName, &windows.indicator);
        windows.logic.RegisterHandler(managers::PvpTradeManager::kName, &windows.trade);
        windows.logic.RegisterHandler(managers::MyPropertyManager::kName, &windows.possessions);
        windows.logic.RegisterHandler(managers::SlaveOrderManager::kName, &windows.slaveOrders);
        windows.logic.RegisterHandler(managers::ShipInfoManager::kName, &windows.shipInfo);
        windows.logic.RegisterHandler(managers::TweakManager::kName, &windows.tweaks);
        windows.logic.RegisterHandler(managers::TSLManager::kName, &windows.locker);
        windows.logic.RegisterHandler(managers::ConstructionManager::kName, &windows.construction);
        windows.logic.RegisterHandler(managers::ColonyManager::kName, &windows.colony);
        windows.logic.RegisterHandler(managers::BulletinBoardManager::kName, &windows.board);
        windows.board.Register();
        static VendibleListener vendibles;
        vendibles.Register();
        // Windows for other ships, noted under the ship id the open message names.
        GetServerMessageHooks().createShipInventoryWindow = [](const std::string&, int32_t shipId)
        {
            GetWindows().possessions.nextShipId = shipId;
            return std::unique_ptr<managers::InventoryManager>(std::make_unique<ShipWindow>());
        };
        platform::SetActiveProgramStarter(&windows.starter);
        return true;
    }();
    (void)done;
}

// A small server set under the game host (no settings: the default host), the player's skills, a station's
// offer on display and two missions of the player.
void MakeSkillsAndMissions()
{
    SkillSet& set = SkillSets[kDefaultGameHost];
    set = SkillSet();
    set.count = 2;
    set.names = {"Thrust", "Salvage"};
    set.descriptions = {"Faster", "More parts"};
    set.maxLevels = {5, 3};
    set.requiredSkills = {-1, 0};
    set.checksum = 42;
    skillLevels = {{0, 2}, {1, 1}};
    Windows& windows = GetWindows();
    windows.skillz.stationSkills = {{1, {1, 2, "Tome", 100, 3}}};
    windows.skillz.shownSkillId = 1;
    windows.missions.missions.clear();
    for (int16_t id : {11, 12})
    {
        MissionInfo& mission = windows.missions.missions[id];
        mission.id = id;
        mission.status = 2;
        mission.texts[1] = "Mission " + std::to_string(id);
    }
    windows.tracker.tracked = windows.missions.missions;
    windows.guides.guides.clear();
    windows.lockouts.lockouts = {{"Nexus", 60, 0, true}};
}

// A trade under way (an item offered on each side), another ship's window open, and a locker item.
void MakeTradeAndInventories()
{
    Windows& windows = GetWindows();
    windows.trade.ResetTrade();
    for (int side : {0, 1})
    {
        Item offered;
        offered.m_itemId = 20 + side;
        offered.m_quantity = 2;
        windows.trade.offers[side].emplace(offered.m_itemId, offered);
    }
    windows.possessions.shipWindows.clear();
    windows.possessions.shipWindows[502] = std::make_unique<ShipWindow>();
    windows.locker.Clear();
    auto stored = std::make_unique<Item>();
    stored->m_itemId = 30;
    stored->m_quantity = 5;
    windows.locker.AddItem(std::move(stored));
    windows.locker.locker = {};
    windows.construction.projects = {{7, ConstructionInfo{.id = 7, .name = "Yard"}}, {8, ConstructionInfo{.id = 8}}};
    ClearPropertyList();
    PropertyListComplete = false;
}

// The mod table: the mod the ship's second item carries (0x4) and one more, with parameters the item's size
// and weight look up.
std::vector<uint8_t> ModTablePayload()
{
    WireBytes bytes;
    bytes.I32(2);
    for (const auto& [id, name] : {std::pair{4, "Keen"}, std::pair{8, "Light"}})
    {
        bytes.I32(id).Str(name).Str("^1: Adds $DAMAGE$\n^: $SIZE$*").Str("").I16(0).I16(20).U8(0).I64(0).I32(2);
        for (int8_t type : {int8_t{0}, int8_t{2}})
            bytes.I8(type).F64(1.1).F64(0).U8(1).F64(0.01).F64(0.2).U8(0).U8(0);
    }
    return bytes;
}

void MakeWorld()
{
    ServerFeaturesHigh = 0;
    ServerFeaturesLow = 0;
    ServerFeaturesExtra = 0;
    CurrentGalaxyId = 3;
    constexpr uint8_t kNewSob = 8;
    constexpr uint8_t kNewControl = 9;
    constexpr uint8_t kDock = 18;
    constexpr uint8_t kNewDockedSob = 25;
    for (const std::vector<uint8_t>& object :
         {ShipPayload(500, {}), StationPayload(600, {300, 0, "Haven"}), UserBasePayload(601, {}),
          PillboxPayload(660, {100, 100, "Guard"}, 601), PlanetPayload(650, {-400, 200, "Rock"}),
          WormholePayload(700, {0, -500, "Rift"}, 4)})
        DispatchPacket(kNewSob, object);
    DispatchPacket(kNewControl, std::vector<uint8_t>(WireBytes().I32(500)));
    constexpr uint8_t kModTable = 191;
    DispatchPacket(kModTable, ModTablePayload());
    constexpr uint8_t kItemList = 91;
    DispatchPacket(kItemList, ItemListMessage(500, {ItemWire().Id(1).Kind(1).Quantity(2).Flags(ItemWire::kEquipped),
                                                    ItemWire().Id(2).Mods(0x4).Rolls(1), ItemWire().Id(3)}));
    // The station's items while the player is docked there.
    dockedBaseId = 600;
    DispatchPacket(kItemList, ItemListMessage(600, {ItemWire().Id(4), ItemWire().Id(5).Quantity(9)}));
    dockedBaseId = 0;
    DispatchPacket(kDock, std::vector<uint8_t>(
                              WireBytes().I32(600).I16(1).Str("Haven").U64(0).U64(0).U8(0).U8(0).U8(0)));
    DispatchPacket(kNewDockedSob, ShipPayload(502, {}));
    InstallWindowsOnce();
    MakeSkillsAndMissions();
    MakeTradeAndInventories();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeVisages visages([](std::string) {});
    // One framer for the whole run: a new one would zero its 128 KiB buffer for every input.
    static PacketFramer framer;
    framer.Clear();
    GetFragmentList().Clear();
    MakeWorld();
    size_t at = 0;
    while (at < size)
    {
        // The first byte of each step says how many bytes the next read brings.
        const size_t read = std::min<size_t>(size - at - 1, data[at] * 16 + 1);
        ++at;
        framer.Compact();
        const size_t count = std::min(read, framer.FreeSpace().size());
        std::memcpy(framer.FreeSpace().data(), data + at, count);
        framer.Commit(count);
        at += count;
        Packet packet;
        while (framer.Next(packet))
            DispatchPacket(packet.type, packet.payload);
    }
    // Nothing outlives the input (objects left in the registry at the end of the run would read as leaks).
    ResetGameStatus();
    ClearPropertyList();
    DummyItems::Instance().Clear();
    visages.visages.clear();
    visages.skins.clear();
    visages.cache.clear();
    launcher.opened.clear();
    return 0;
}

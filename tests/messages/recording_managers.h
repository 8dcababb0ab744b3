// Recording fakes of the window-manager contracts the object messages call: each call becomes one line of
// the harness's call list ("Class::Operation"; the ships window's skins as "own ..." and "rebuild"). Register them with MessageHarness::AddManager under kName.
#pragma once

#include "core/wide_text_rules.h"
#include "services/account_information.h"
#include "managers/agent_manager.h"
#include "managers/black_box_manager.h"
#include "managers/bottom_bar_manager.h"
#include "managers/bulletin_board_manager.h"
#include "managers/char_manager.h"
#include "managers/colony_manager.h"
#include "managers/connect_manager.h"
#include "managers/construction_manager.h"
#include "managers/content_guide_manager.h"
#include "managers/control_manager.h"
#include "managers/general_prop_manager.h"
#include "managers/generic_entry_manager.h"
#include "managers/generic_list_selection_manager.h"
#include "managers/goods_record_manager.h"
#include "managers/inventory_manager.h"
#include "managers/items_manager.h"
#include "managers/lockout_manager.h"
#include "managers/mission_tracker_manager.h"
#include "managers/missions_manager.h"
#include "managers/moderator_manager.h"
#include "managers/my_property_manager.h"
#include "managers/notifications_manager.h"
#include "managers/pvp_trade_manager.h"
#include "managers/ship_info_manager.h"
#include "managers/ships_manager.h"
#include "managers/skillz_manager.h"
#include "managers/slave_order_manager.h"
#include "managers/special_indicator_manager.h"
#include "managers/station_manager.h"
#include "managers/store_manager.h"
#include "managers/story_box_manager.h"
#include "managers/target_options_manager.h"
#include "managers/team_manager.h"
#include "managers/trade_prop_manager.h"
#include "managers/transwarp_manager.h"
#include "managers/tsl_manager.h"
#include "managers/tweak_manager.h"
#include "model/items/item.h"
#include "net/bufio.h"
#include "support/fake_visages.h"
#include "support/message_harness.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Records under its own name, so that calls on several windows can be told apart ("<name>::Operation").
struct RecordingInventoryManager : managers::InventoryManager
{
    // Left at its default the name gives the lines "InventoryManager::...". Windows handed to
    // AddInventoryWindow need the form "ship<id>", because that fake takes the ship id from the
    // name.
    explicit RecordingInventoryManager(std::string name = kName) : name(std::move(name)) {}
    void MatchShipItems() override { MessageHarness::RecordCall(name + "::MatchShipItems"); }
    void SetShownShipId(int32_t shipId) override
    {
        MessageHarness::RecordCall(name + "::SetShownShipId " + std::to_string(shipId));
    }
    void SetLastRequestTime(int64_t seconds) override
    {
        MessageHarness::RecordCall(name + "::SetLastRequestTime " + std::to_string(seconds));
    }
    // Answers from a field and records nothing, so a test can choose the path a message takes
    // without an additional line among the expected calls.
    bool WindowShown() override { return shown; }
    void MarkToOpen() override { MessageHarness::RecordCall(name + "::MarkToOpen"); }
    void RefreshAndShow() override { MessageHarness::RecordCall(name + "::RefreshAndShow"); }
    void SetFurtherValue(int32_t value) override
    {
        MessageHarness::RecordCall(name + "::SetFurtherValue " + std::to_string(value));
    }
    void SetSecondaryInfo(int32_t valueA, int32_t valueB, const std::string& textA,
                          const std::string& textB) override
    {
        MessageHarness::RecordCall(name + "::SetSecondaryInfo " + std::to_string(valueA) + " " +
                                   std::to_string(valueB) + " " + textA + "|" + textB);
    }
    // Besides recording, it destroys the items held, so pointers taken from the list earlier are
    // no longer valid.
    void ClearItems() override
    {
        MessageHarness::RecordCall(name + "::ClearItems");
        items.clear();
    }
    // "<name>::AddItem <item id>x<quantity>"; the window keeps the item.
    void AddItem(std::unique_ptr<Item> item) override
    {
        // The line is written before the item is moved: after the move the pointer is null and the
        // id and quantity could not be read. Item 7 with a quantity of 3 gives "AddItem 7x3".
        MessageHarness::RecordCall(name + "::AddItem " + std::to_string(item->m_itemId) + "x" +
                                   std::to_string(item->m_quantity));
        items.push_back(std::move(item));
    }

    std::string name;
    bool shown = true;
    std::vector<std::unique_ptr<Item>> items;
};

struct RecordingMyPropertyManager : managers::MyPropertyManager
{
    void MatchAllInventories() override { MessageHarness::RecordCall("MyPropertyManager::MatchAllInventories"); }
    // Hands out a copy of the plain pointers a test has put in openWindows. Nothing here owns
    // those windows, so the test has to keep them alive while messages are dispatched.
    std::vector<managers::InventoryManager*> OpenInventoryWindows() override { return openWindows; }
    void RefreshAllInventories() override { MessageHarness::RecordCall("MyPropertyManager::RefreshAllInventories"); }
    void RefreshWindow() override { MessageHarness::RecordCall("MyPropertyManager::RefreshWindow"); }

    std::vector<managers::InventoryManager*> openWindows;
    // The windows open for other ships, by ship id (a window records as "InventoryManager::MatchShipItems").
    managers::InventoryManager* FindInventoryForShip(int32_t shipId) override
    {
        // Unlike OpenInventoryWindows, this query leaves a line, with or without a match. A ship
        // that has no window gives null, and a window that is found stays owned by shipWindows.
        MessageHarness::RecordCall("MyPropertyManager::FindInventoryForShip " + std::to_string(shipId));
        auto found = shipWindows.find(shipId);
        return found != shipWindows.end() ? found->second.get() : nullptr;
    }
    // Owns the windows by ship id. A test can fill it directly, or let AddInventoryWindow do so
    // while a message is handled.
    std::map<int32_t, std::unique_ptr<managers::InventoryManager>> shipWindows;

    void RebuildPossessions() override { MessageHarness::RecordCall("MyPropertyManager::RebuildPossessions"); }
    // Kept under the ship id given to the window (a RecordingInventoryManager named "ship<id>").
    void AddInventoryWindow(std::unique_ptr<managers::InventoryManager> window) override
    {
        // The contract passes the base type, which does not give the name, so the window is seen
        // through the recording type for a moment. Ownership stays with the argument until the
        // last line moves it into the map.
        auto* recording = dynamic_cast<RecordingInventoryManager*>(window.get());
        MessageHarness::RecordCall("MyPropertyManager::AddInventoryWindow " + recording->name);
        // substr(4) drops the four letters of "ship", so "ship501" is kept under 501. The name
        // must have that form, since stoi throws when no number follows. A second window for the
        // same id replaces the first and destroys it.
        shipWindows[std::stoi(recording->name.substr(4))] = std::move(window);
    }
};

// A number as the general format writes it ("0.5", "1e+06").
inline std::string GeneralNumber(double value)
{
    // A stream's default keeps six significant digits, so 1234567 comes out as 1.23457e+06 and
    // values that differ further on look alike. std::to_string would give 0.500000 where this
    // gives 0.5.
    std::ostringstream text;
    text << value;
    return text.str();
}

// The statistics as "id:value" pairs, the buffs as "id:value:flag:expiry", the lists as "name:v,v".
struct RecordingShipInfoManager : managers::ShipInfoManager
{
    void RefreshShipData() override { MessageHarness::RecordCall("ShipInfoManager::RefreshShipData"); }
    void SetShipStats(managers::ShipStatMap stats, double augmenter, double neuro) override
    {
        // Stats() starts each pair with a space of its own, so none is added between. Factors 1
        // and 0.5 with statistic 3 at 20 give "SetShipStats 1 0.5 3:20".
        MessageHarness::RecordCall("ShipInfoManager::SetShipStats " + GeneralNumber(augmenter) + " " +
                                   GeneralNumber(neuro) + Stats(stats));
    }
    void SetBuffs(managers::BuffMap buffs) override
    {
        // The map is copied into a vector of pairs because Buffs() also serves the tweaks, which
        // arrive as a vector. One writer keeps both formats the same.
        MessageHarness::RecordCall("ShipInfoManager::SetBuffs" + Buffs({buffs.begin(), buffs.end()}));
    }
    void SetBuffedStats(managers::ShipStatMap stats) override
    {
        MessageHarness::RecordCall("ShipInfoManager::SetBuffedStats" + Stats(stats));
    }
    void SetBuffedStatLists(managers::BuffedStatLists lists) override
    {
        std::string call = "ShipInfoManager::SetBuffedStatLists";
        for (const auto& [name, values] : lists)
        {
            call += " " + name + ":";
            // The comma goes before each value but the first: a list a with 1 and 2.5 is written
            // as "a:1,2.5", and an empty list as the bare "a:".
            for (size_t i = 0; i < values.size(); ++i)
                call += (i == 0 ? "" : ",") + GeneralNumber(values[i]);
        }
        MessageHarness::RecordCall(call);
    }

    static std::string Stats(const managers::ShipStatMap& stats)
    {
        // An empty map gives an empty text, so the recorded line ends right after the part the
        // caller wrote.
        std::string text;
        for (const auto& [id, value] : stats)
            text += " " + std::to_string(id) + ":" + GeneralNumber(value);
        return text;
    }
    static std::string Buffs(const std::vector<std::pair<uint8_t, managers::BuffEntry>>& buffs)
    {
        std::string text;
        // The id is a byte, and to_string promotes it to int, so it is written as a number and not
        // as a character. Id 4 with value 0.5, flag 1 and expiry 60 gives "4:0.5:1:60".
        for (const auto& [id, buff] : buffs)
            text += " " + std::to_string(id) + ":" + GeneralNumber(buff.value) + ":" +
                    std::to_string(buff.flag) + ":" + std::to_string(buff.expiry);
        return text;
    }
};

struct RecordingTweakManager : managers::TweakManager
{
    void SetTweaks(std::vector<std::pair<uint8_t, managers::BuffEntry>> tweaks) override
    {
        // Tweaks keep the order of the vector they arrive in, since Buffs() walks it from front to
        // back. A test that compares this line therefore checks the order as well.
        MessageHarness::RecordCall("TweakManager::SetTweaks" + RecordingShipInfoManager::Buffs(tweaks));
    }
    void RefreshTweaks() override { MessageHarness::RecordCall("TweakManager::RefreshTweaks"); }
};

// "SlaveOrderManager::ShowOrders <A> <B> [key:text ...] [kind:target:extra ...]".
struct RecordingSlaveOrderManager : managers::SlaveOrderManager
{
    void SetOrderWindowVisible(bool visible) override
    {
        // Written as 1 or 0. Tests compare the lines as text, so a change to "true" and "false"
        // would break the expected calls.
        MessageHarness::RecordCall(std::string("SlaveOrderManager::SetOrderWindowVisible ") + (visible ? "1" : "0"));
    }
    void ShowOrders(const managers::SlaveOrderList& list) override
    {
        std::string call = "SlaveOrderManager::ShowOrders " + std::to_string(list.valueA) + " " +
                           std::to_string(list.valueB) + " [";
        // Right after the bracket is opened no space is needed, later entries get one. Key 4 with
        // "Home" and key -1 with an empty text give "[4:Home -1:]".
        for (const auto& [key, text] : list.namedEntries)
            call += (call.back() == '[' ? "" : " ") + std::to_string(key) + ":" + text;
        call += "] [";
        // The kind, the target and the extra value are all written as numbers, so an order of 255,
        // -1 and -7 shows as "255:-1:-7". No orders leave "[]", which keeps the two groups apart
        // even when both are empty.
        for (const managers::SlaveOrder& order : list.orders)
            call += (call.back() == '[' ? "" : " ") + std::to_string(order.kind) + ":" +
                    std::to_string(order.target) + ":" + std::to_string(order.extra);
        MessageHarness::RecordCall(call + "]");
    }
};

// Texts narrowed for the log; offers as "<side> <item id>x<quantity> ...".
struct RecordingPvpTradeManager : managers::PvpTradeManager
{
    void SetTradeVisible(bool visible) override
    {
        MessageHarness::RecordCall(std::string("PvpTradeManager::SetTradeVisible ") + (visible ? "1" : "0"));
    }
    void SetPartnerText(const std::wstring& text) override { Record("SetPartnerText " + NarrowForLog(text)); }
    void SetOwnCreditsText(const std::wstring& text) override { Record("SetOwnCreditsText " + NarrowForLog(text)); }
    void SetPartnerCreditsText(const std::wstring& text) override
    {
        Record("SetPartnerCreditsText " + NarrowForLog(text));
    }
    void SetOfferItems(const std::map<int32_t, std::unique_ptr<Item>>& items, bool ownSide) override
    {
        std::string call = std::string("SetOfferItems ") + (ownSide ? "own" : "partner");
        // The first number is the key of the map, not the id stored in the item; the second comes
        // from the item itself, so an entry has to hold one. The items stay with the caller and
        // only their text is kept.
        for (const auto& [id, item] : items)
            call += " " + std::to_string(id) + "x" + std::to_string(item->m_quantity);
        Record(call);
    }
    void ScheduleRefresh() override { Record("ScheduleRefresh"); }
    void ResetTrade() override { Record("ResetTrade"); }
    // "ShowConfirmState <own flag> <partner flag>".
    void ShowConfirmState() override
    {
        // Both flags are inherited members that the code under test sets. They are read at the
        // moment of the call, so the line also shows whether they were stored before the window
        // was told to refresh.
        Record(std::string("ShowConfirmState ") + (ownConfirmed ? "1" : "0") + " " + (partnerConfirmed ? "1" : "0"));
    }

private:
    static void Record(const std::string& call) { MessageHarness::RecordCall("PvpTradeManager::" + call); }
};

struct RecordingShipsManager : managers::ShipsManager
{
    void MatchBaseShips() override { MessageHarness::RecordCall("ShipsManager::MatchBaseShips"); }
    // A skin the player owns, as "own <name>:<field> <flag>".
    void AddOwnedSkin(VisageSkin* skin, uint8_t flag) override
    {
        // FakeVisages::Of gives the fake behind the opaque skin pointer, which is what makes its
        // name and field readable here. These lines carry no class prefix, so expected lists have
        // to name them as "own ..." and "rebuild".
        const FakeSkin& owned = FakeVisages::Of(skin);
        MessageHarness::RecordCall("own " + owned.name + ":" + std::to_string(owned.field) + " " +
                                   std::to_string(flag));
    }
    void RebuildSkinView() override { MessageHarness::RecordCall("rebuild"); }
};

struct RecordingTradePropManager : managers::TradePropManager
{
    void ScheduleRefresh() override { MessageHarness::RecordCall("TradePropManager::ScheduleRefresh"); }
    void GoodsListEnd() override { MessageHarness::RecordCall("TradePropManager::GoodsListEnd"); }
    // "TradePropManager::AddGood <item id> <type id> <sell> <buy> <min> <max> <make> <stock> <last>", then
    // for a complex good " | name:type:count ... | ..."; the items stay in goods.
    void AddGood(std::unique_ptr<Item> item, const StationGoodValues& values, const GoodComponentLists* components,
                 int32_t lastValue) override
    {
        // The whole line is put together while the item is still held by the argument; the move
        // into goods at the end leaves that pointer null.
        std::string call = "TradePropManager::AddGood " + std::to_string(item->m_itemId) + " " +
                           std::to_string(item->m_typeId) + " " + std::to_string(values.sellPrice) + " " +
                           std::to_string(values.buyPrice) + " " + std::to_string(values.minStock) + " " +
                           std::to_string(values.maxStock) + " " + std::to_string(values.makeMax) + " " +
                           std::to_string(values.stock) + " " + std::to_string(lastValue);
        // A null pointer marks a good without component lists, and nothing is added. Otherwise
        // there is one " |" group per list, even for an empty one: a component ore of type 3 with
        // count 2 in the first list alone gives " | ore:3:2 |".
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
    // Answers from listComplete, which is false until a test sets it. GoodsListEnd() above only
    // records and does not change it.
    bool GoodsListComplete() const override { return listComplete; }
    int32_t TabCategory(int32_t tabIndex) const override
    {
        // An index past the end answers 0, so a test fills in just the tabs it needs. With the
        // categories 5 and 9, tab 1 gives 9 and tab 2 gives 0.
        return tabIndex < static_cast<int32_t>(tabCategories.size()) ? tabCategories[tabIndex] : 0;
    }
    void OnSelchangeGoodSelTab(const std::wstring& tabIndex) override
    {
        // Narrows the text character by character, which loses nothing for the ASCII digits of an
        // index.
        MessageHarness::RecordCall("TradePropManager::OnSelchangeGoodSelTab " + std::string(tabIndex.begin(), tabIndex.end()));
    }

    bool listComplete = false;
    std::vector<int32_t> tabCategories;
    std::vector<std::unique_ptr<Item>> goods;
};

// Names ILogicHandler as a base next to the manager contract, where the other fakes here derive
// from their manager class alone.
struct RecordingItemsManager : ILogicHandler, managers::ItemsManager
{
    void RefreshItems() override { MessageHarness::RecordCall("ItemsManager::RefreshItems"); }
};

// Records the player's values it is asked to show: "CharManager::SetKills <kills> <level> <debt> <points>".
struct RecordingCharManager : managers::CharManager
{
    void RefreshAll() override { MessageHarness::RecordCall("CharManager::RefreshAll"); }
    void SetKills() override
    {
        // The call has no arguments: the numbers are read from the globals when it is made. A
        // message that calls the window before it stores the new values would show the old ones in
        // this line.
        MessageHarness::RecordCall("CharManager::SetKills " + std::to_string(PlayerKillCount) + " " +
                                   std::to_string(PlayerCharacterLevel) + " " + std::to_string(PlayerDeathDebt) +
                                   " " + std::to_string(Account.spacePoints));
    }
    void SetSkills() override { MessageHarness::RecordCall("CharManager::SetSkills"); }
    void RefreshClassSkills() override { MessageHarness::RecordCall("CharManager::RefreshClassSkills"); }
    void SetSkillPoints() override { MessageHarness::RecordCall("CharManager::SetSkillPoints"); }
    // "CharManager::SetOwnershipSlots inUse/maximum ..." in the wire's order.
    void SetOwnershipSlots() override
    {
        // The slots are an inherited member, so they must be filled before the call. Two of five
        // in use, then none of one, gives "SetOwnershipSlots 2/5 0/1".
        std::string call = "CharManager::SetOwnershipSlots";
        for (const managers::OwnershipSlot& slot : ownershipSlots)
            call += " " + std::to_string(slot.inUse) + "/" + std::to_string(slot.maximum);
        MessageHarness::RecordCall(call);
    }
    void SetSkillPointDebt(int32_t debt) override
    {
        MessageHarness::RecordCall("CharManager::SetSkillPointDebt " + std::to_string(debt));
    }
};

// "StoreManager::FormatTimeRemaining <points> <days>".
struct RecordingStoreManager : managers::StoreManager
{
    void FormatTimeRemaining() override
    {
        // Reads the account global at the time of the call, so the line shows whether the points
        // and days were stored before the window was asked to format them.
        MessageHarness::RecordCall("StoreManager::FormatTimeRemaining " + std::to_string(Account.spacePoints) + " " +
                                   std::to_string(Account.subscriptionDaysLeft));
    }
    void SetLastSubscriptionResult(std::time_t when, const std::string& text) override
    {
        MessageHarness::RecordCall("StoreManager::SetLastSubscriptionResult " + std::to_string(when) + " " + text);
    }
    void SetLastPurchaseResult(std::time_t when, const std::string& text) override
    {
        MessageHarness::RecordCall("StoreManager::SetLastPurchaseResult " + std::to_string(when) + " " + text);
    }
    // Gives the offers held so far and leaves no line. The reference follows later additions, but
    // an addition can move the elements, so an iterator into it should not be kept across
    // AddOffer.
    const std::vector<uint16_t>& Offers() const override { return offers; }
    void AddOffer(uint16_t offerId) override
    {
        MessageHarness::RecordCall("StoreManager::AddOffer " + std::to_string(offerId));
        // The offer is kept as well as recorded, so Offers() includes it from now on. Nothing is
        // filtered here: the same id added twice is recorded and stored twice.
        offers.push_back(offerId);
    }
    void MarkOffersChanged() override { MessageHarness::RecordCall("StoreManager::MarkOffersChanged"); }
    void SetSpexAvailability(int32_t availability, const std::string& reason) override
    {
        MessageHarness::RecordCall("StoreManager::SetSpexAvailability " + std::to_string(availability) + " " +
                                   reason);
    }

    std::vector<uint16_t> offers;
};

// A storage locker with a container id of its own; it removes items as the window does.
struct RecordingTSLManager : managers::TSLManager
{
    // The id a test gives here is what ContainerId() answers until SetContainerId() changes it.
    explicit RecordingTSLManager(int32_t id) : id(id) {}
    int32_t ContainerId() const override { return id; }
    void RemoveItem(int32_t itemId) override
    {
        MessageHarness::RecordCall("TSLManager::RemoveItem " + std::to_string(itemId));
        // The line above is recorded whether or not the item is found. If it is, its whole
        // quantity is taken through the inherited FindItem and TakeItem, so the locker's contents
        // change too and a test can check them.
        if (Item* item = FindItem(itemId))
            TakeItem(item->m_quantity, item);
    }
    void RefreshRows() override { MessageHarness::RecordCall("TSLManager::RefreshRows"); }
    void RefreshTSLItems() override { MessageHarness::RecordCall("TSLManager::RefreshTSLItems"); }
    void SetContainerId(int32_t containerId) override
    {
        // Stored as well as recorded, so a message that asks for ContainerId() afterwards is
        // matched against the new id.
        id = containerId;
        MessageHarness::RecordCall("TSLManager::SetContainerId " + std::to_string(containerId));
    }
    // This and the setters below record the name of the bound value and not that of the method.
    // The two flags are passed as the texts 1 and 0 so that they can share one Record() with the
    // texts.
    void SetTransferVisible(bool visible) override { Record("tsl_transfer_visible", visible ? L"1" : L"0"); }
    void SetManageVisible(bool visible) override { Record("tsl_manage_visible", visible ? L"1" : L"0"); }
    void SetTransferCostText(const std::wstring& text) override { Record("static_transfercost_text", text); }
    void SetCreditsText(const std::wstring& text) override { Record("static_creds_text", text); }
    void SetStorageText(const std::wstring& text) override { Record("static_storage_text", text); }
    void SetInfoText(const std::wstring& text) override { Record("static_info_text", text); }

    int32_t id;

private:
    // "TSLManager <bound value> <text>", line ends shown as "\\n".
    static void Record(const char* value, const std::wstring& text)
    {
        // Goes through the narrowed text one character at a time and swaps a line end for a
        // backslash and an n. A text of several lines thus stays a single readable line in a
        // test's output.
        std::string shown;
        for (const char c : NarrowForLog(text))
            shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        MessageHarness::RecordCall(std::string("TSLManager ") + value + " " + shown);
    }
};

struct RecordingGeneralPropManager : managers::GeneralPropManager
{
    void SetInfluenceRankingsText(uint8_t picture, const std::string& text,
                                  const std::vector<InfluenceRanking>& rankings) override
    {
        // The two ranking setters share one layout, a text, a number and the rankings. The number
        // is the picture here and the held flag as 1 or 0 in SetInfluenceRankings.
        Record("SetInfluenceRankingsText", text, picture, rankings);
    }
    void SetInfluenceRankings(const std::string& holder, bool held,
                              const std::vector<InfluenceRanking>& rankings) override
    {
        Record("SetInfluenceRankings", holder, held ? 1 : 0, rankings);
    }
    void SetDescriptionText(const std::string& text) override
    {
        MessageHarness::RecordCall("GeneralPropManager::SetDescriptionText " + text);
        // Kept so that Description() gives back the text set last. A message that reads the
        // description and extends it therefore works on what an earlier one stored.
        description = text;
    }
    const std::string& Description() const override { return description; }
    void SetFullServiceVisible(bool visible) override
    {
        MessageHarness::RecordCall(std::string("GeneralPropManager::SetFullServiceVisible ") + (visible ? "1" : "0"));
    }
    // Answers from autoRepair, false unless a test sets it, and leaves no line. The repair itself
    // shows up through RepairPlayerShip.
    bool AutoRepairOn() const override { return autoRepair; }
    void RepairPlayerShip(bool confirm) override
    {
        MessageHarness::RecordCall(std::string("GeneralPropManager::RepairPlayerShip ") + (confirm ? "1" : "0"));
    }
    // "GeneralPropManager::SetDomState state name|galaxy|team number"
    void SetDomState(int32_t state, const DomState& record) override
    {
        MessageHarness::RecordCall("GeneralPropManager::SetDomState " + std::to_string(state) + " " + record.name +
                                   "|" + record.galaxy + "|" + record.team + " " + std::to_string(record.number));
    }

    bool autoRepair = false;

    void SetSpacePoints(int64_t points) override
    {
        MessageHarness::RecordCall("GeneralPropManager::SetSpacePoints " + std::to_string(points));
    }
    // Answers from the field a test sets. SetFullServiceStatus below records the charges it is
    // given but does not store them here, so the two do not follow each other.
    uint32_t FullServiceCharges() const override { return fullServiceCharges; }
    void ShowBuyService() override { MessageHarness::RecordCall("GeneralPropManager::ShowBuyService"); }
    // "GeneralPropManager::SetFullServiceStatus available charges"
    void SetFullServiceStatus(bool available, uint32_t charges) override
    {
        MessageHarness::RecordCall(std::string("GeneralPropManager::SetFullServiceStatus ") + (available ? "1 " : "0 ") +
                                   std::to_string(charges));
    }

    uint32_t fullServiceCharges = 0;
    std::string description;

    // Takes the rest of the payload, as the tab's own reader does: "... count <n> bytes <rest>".
    void ReadMissionList(int16_t count, BufIn& in) override
    {
        // The number of bytes left is recorded before they are skipped, as it would be 0
        // afterwards. Skipping them leaves the payload fully read. The count is only written down
        // and not compared with the bytes.
        MessageHarness::RecordCall("GeneralPropManager::ReadMissionList count " + std::to_string(count) +
                                   " bytes " + std::to_string(in.Remaining()));
        in.Skip(in.Remaining());
    }
    void ClearStationMissions() override { MessageHarness::RecordCall("GeneralPropManager::ClearStationMissions"); }

private:
    // "GeneralPropManager::Operation text number name:influence:rank ..."
    static void Record(const char* operation, const std::string& title, uint8_t kind,
                       const std::vector<InfluenceRanking>& rankings)
    {
        // The byte is written as a number. A holder Vex with flag 1 and one ranking of Ann,
        // influence 30 and rank 1, gives "SetInfluenceRankings Vex 1 Ann:30:1".
        std::string call = std::string("GeneralPropManager::") + operation + " " + title + " " + std::to_string(kind);
        for (const InfluenceRanking& ranking : rankings)
            call += " " + ranking.name + ":" + std::to_string(ranking.influence) + ":" + std::to_string(ranking.rank);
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
    // Answers from shown and leaves no line, so a test can cover both a visible and a hidden panel
    // with the same expected format.
    bool FloatingPanelShown() override { return shown; }
    void SetOptionsReceived() override { MessageHarness::RecordCall("TargetOptionsManager::SetOptionsReceived"); }
    void RebuildButtons() override { MessageHarness::RecordCall("TargetOptionsManager::RebuildButtons"); }

    bool shown = true;
};

// A plain recorder with no state of its own. The values that OnDocked writes are inherited
// members, which the code under test fills in.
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
    void SetTradeTab() override { MessageHarness::RecordCall("StationManager::SetTradeTab"); }
};

struct RecordingControlManager : managers::ControlManager
{
    void SetRefreshPending() override { MessageHarness::RecordCall("ControlManager::SetRefreshPending"); }
    void RequestVendibles() override { MessageHarness::RecordCall("ControlManager::RequestVendibles"); }
    void ClearVendorLists() override { MessageHarness::RecordCall("ControlManager::ClearVendorLists"); }
    void RefreshShields() override { MessageHarness::RecordCall("ControlManager::RefreshShields"); }
    void RefreshJuice() override { MessageHarness::RecordCall("ControlManager::RefreshJuice"); }
    void ReadStationStory(const std::string& text, int32_t age) override
    {
        MessageHarness::RecordCall("ControlManager::ReadStationStory " + text + " " + std::to_string(age));
    }
    // operator[] adds a default record for an id no test has filled in, so the reference returned
    // is valid whatever id is asked for. A lookup can therefore make the map grow, and its size is
    // no measure of what a test put there.
    const managers::VendibleRecord& Vendible(int16_t id) override { return vendibles[id]; }

    std::map<int16_t, managers::VendibleRecord> vendibles;
};

// The station readers take what the tests give them: a leading i16 or i32 that they record.
struct RecordingConstructionManager : managers::ConstructionManager
{
    // These three readers consume two bytes each and leave whatever follows unread in the buffer,
    // so a test that wants the message fully read sends just the i16.
    void ReadBlueprint(BufIn& in) override { Record("ReadBlueprint", in.ReadInt16()); }
    void ReadConstruction(BufIn& in) override { Record("ReadConstruction", in.ReadInt16()); }
    void ReadConstructionStatus(BufIn& in) override { Record("ReadConstructionStatus", in.ReadInt16()); }
    void ReadBonusConstructionSpeed(double factor) override
    {
        // std::to_string writes a double with six decimals, so a factor of 1.5 is expected as
        // "1.500000" and not as the "1.5" that GeneralNumber() would give.
        MessageHarness::RecordCall("ConstructionManager::ReadBonusConstructionSpeed " + std::to_string(factor));
    }
    void ResetConstruction() override { MessageHarness::RecordCall("ConstructionManager::ResetConstruction"); }
    // "ConstructionManager::ShowBlueprintDescription id leading|cost text"
    void ShowBlueprintDescription(const std::string& costText, int16_t blueprintId,
                                  const std::string& leadingText) override
    {
        // The cost text is the first parameter but comes last in the line, after the id and the
        // leading text. Blueprint 12 with "Hull" and "5 ore" gives "12 Hull|5 ore".
        MessageHarness::RecordCall("ConstructionManager::ShowBlueprintDescription " + std::to_string(blueprintId) +
                                   " " + leadingText + "|" + costText);
    }
    Item* FindConstructionItem(int32_t itemId) override
    {
        // Null can mean two things, an id that is not in the map or an entry that holds no item.
        // The caller sees no difference, and a test can set up either case. The item stays owned
        // by the map.
        auto found = items.find(itemId);
        return found != items.end() ? found->second.get() : nullptr;
    }
    void SetConstructionItemDescription(int32_t itemId, const std::string& description) override
    {
        // The line carries the id alone, so a test looks in descriptions for the text. A second
        // description for the same id replaces the first, while both calls stay in the recorded
        // list.
        descriptions[itemId] = description;
        MessageHarness::RecordCall("ConstructionManager::SetConstructionItemDescription " + std::to_string(itemId));
    }
    void ShowConstructionDescription() override
    {
        MessageHarness::RecordCall("ConstructionManager::ShowConstructionDescription");
    }
    void ClearBlueprints() override { MessageHarness::RecordCall("ConstructionManager::ClearBlueprints"); }
    void UpdateBlueprintsList() override { MessageHarness::RecordCall("ConstructionManager::UpdateBlueprintsList"); }

    // The tab's construction items by id (an entry may hold no item) and the descriptions set.
    std::map<int32_t, std::unique_ptr<Item>> items;
    std::map<int32_t, std::string> descriptions;

private:
    static void Record(const char* operation, int16_t id)
    {
        MessageHarness::RecordCall(std::string("ConstructionManager::") + operation + " " + std::to_string(id));
    }
};

struct RecordingNotificationsManager : managers::NotificationsManager
{
    // "NotificationsManager::AddNotification title|text kind duration"
    void AddNotification(const std::wstring& title, const std::wstring& text, uint8_t kind,
                         int64_t durationMs) override
    {
        // The wide title and text are narrowed for the line, which can turn a letter outside ASCII
        // into '?'. Two texts that differ only in such letters may therefore look the same here.
        MessageHarness::RecordCall("NotificationsManager::AddNotification " + NarrowForLog(title) + "|" +
                                   NarrowForLog(text) + " " + std::to_string(kind) + " " +
                                   std::to_string(durationMs));
    }
};

struct RecordingTranswarpManager : managers::TranswarpManager
{
    // "TranswarpManager::SetDestinations id id ..."
    void SetDestinations(std::vector<int32_t> list) override
    {
        // The ids are written in the order given, before the list is moved away. An empty list
        // gives the bare operation name without a trailing space.
        std::string call = "TranswarpManager::SetDestinations";
        for (int32_t id : list)
            call += " " + std::to_string(id);
        MessageHarness::RecordCall(call);
        // Holds the last list given; an earlier one is replaced, not extended.
        destinations = std::move(list);
    }
    void SetJump(int32_t jumpNumber, int32_t reach) override
    {
        MessageHarness::RecordCall("TranswarpManager::SetJump " + std::to_string(jumpNumber) + " " +
                                   std::to_string(reach));
    }
    void UpdateDestinationTable() override { MessageHarness::RecordCall("TranswarpManager::UpdateDestinationTable"); }

    std::vector<int32_t> destinations;
};

struct RecordingColonyManager : managers::ColonyManager
{
    void ReadColonyStatus(BufIn& in) override
    {
        // Consumes the leading four bytes and records them as a signed number. Bytes after them
        // stay unread in the buffer.
        MessageHarness::RecordCall("ColonyManager::ReadColonyStatus " + std::to_string(in.ReadInt32()));
    }
};

struct RecordingBulletinBoardManager : managers::BulletinBoardManager
{
    void ReadBulletinBoard(BufIn& in) override
    {
        // As with the colony status, four bytes are taken and the rest is left, so a payload of
        // one i32 is read to its end.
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
    // The references AddManager returns are dropped here. A test that has to set a fake's fields
    // or look into them adds that fake itself and keeps the reference.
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
    // The inventory window is made with its default name, so its lines begin with
    // "InventoryManager::". Windows for other ships are not created here; they go into the
    // property manager's shipWindows.
    harness.AddManager<RecordingInventoryManager>(managers::InventoryManager::kName);
    harness.AddManager<RecordingMyPropertyManager>(managers::MyPropertyManager::kName);
    harness.AddManager<RecordingShipInfoManager>(managers::ShipInfoManager::kName);
    harness.AddManager<RecordingShipsManager>(managers::ShipsManager::kName);
    harness.AddManager<RecordingTradePropManager>(managers::TradePropManager::kName);
}

// The login manager: one line per call, "ConnectManager::Operation" and its arguments (wide texts narrowed
// for the log, so "\r\n" ends show as they are).
struct RecordingConnectManager : managers::ConnectManager
{
    void LogError(const std::wstring& text) override { Record("LogError " + NarrowForLog(text)); }
    void OnConnectFailed(const std::wstring& text, bool retry) override
    {
        // Ends with "retry" or "no-retry", so the line says in words which way the flag was set.
        // "Refused" with false gives "OnConnectFailed Refused no-retry".
        Record("OnConnectFailed " + NarrowForLog(text) + (retry ? " retry" : " no-retry"));
    }
    void SetNewsText(const std::vector<std::string>& titles, const std::vector<std::string>& bodies) override
    {
        // Titles come first, then a slash, then the bodies, each in brackets. The two loops run
        // apart, so lists of unequal length stay visible: two titles and one body give
        // "SetNewsText [a] [b] / [c]".
        std::string call = "SetNewsText";
        for (const std::string& title : titles)
            call += " [" + title + "]";
        call += " /";
        for (const std::string& body : bodies)
            call += " [" + body + "]";
        Record(call);
    }
    void SetLastLoginText() override { Record("SetLastLoginText"); }
    void SetLoginWidgetsVisible(bool visible) override { Record("SetLoginWidgetsVisible " + Flag(visible)); }
    void SetCharSelectVisible(bool visible) override { Record("SetCharSelectVisible " + Flag(visible)); }
    void SetSpacePanelVisible(bool visible) override { Record("SetSpacePanelVisible " + Flag(visible)); }
    void Connect() override { Record("Connect"); }
    void ShowConnectState() override { Record("ShowConnectState"); }
    void RequestReset() override { Record("RequestReset"); }
    void OnLoginDone() override { Record("OnLoginDone"); }
    void OpenCharacterList() override { Record("OpenCharacterList"); }
    int32_t AddCharacter(int32_t id, const std::wstring& name, int32_t level, int64_t credits, const std::wstring& info,
                         const std::wstring& info2, int32_t visageId, VisageSkin* skin) override
    {
        // The two info texts stand in brackets so that an empty one still shows, as "[]", and
        // cannot be confused with the fields next to it.
        std::string call = "AddCharacter " + std::to_string(id) + " " + NarrowForLog(name) + " " +
                           std::to_string(level) + " " + std::to_string(credits) + " [" + NarrowForLog(info) +
                           "] [" + NarrowForLog(info2) + "] " + std::to_string(visageId);
        // A character may come without a skin. The line then ends with the visage id and skins is
        // left alone, so an index into skins need not match the same index into names.
        if (skin != nullptr)
        {
            const FakeSkin& held = FakeVisages::Of(skin);
            call += " skin " + held.name + ":" + std::to_string(held.field);
            skins.push_back(skin);
        }
        Record(call);
        names.push_back(name);
        // The result is the zero-based row of the character just added, 0 for the first and 1 for
        // the second, because the name was appended before the size was taken.
        return static_cast<int32_t>(names.size()) - 1;
    }
    void SelectDefaultCharacter() override { Record("SelectDefaultCharacter"); }
    void SetCharacterSlotLimit(int16_t limit) override { Record("SetCharacterSlotLimit " + std::to_string(limit)); }
    void CheckBetaCompatibility() override { Record("CheckBetaCompatibility"); }
    void LeaveLoginScene() override { Record("LeaveLoginScene"); }
    void BuildLoginScene() override { Record("BuildLoginScene"); }
    void PrepareLoginScene() override { Record("PrepareLoginScene"); }
    void PressedSteamLogin() override { Record("PressedSteamLogin"); }
    // The login mode, the received flag and NewAccountLogin() answer from fields and leave no
    // lines. Tests set those fields beforehand to choose the path; the recorded calls,
    // SetSteamAccounts included, do not change them.
    bool IsSteamLoginMode() const override { return steamLoginMode; }
    bool SteamAccountsReceived() const override { return steamAccountsReceived; }
    void SetSteamAccounts(std::vector<std::string> accounts) override
    {
        // Each account is put in brackets, so no accounts leaves the bare operation name while one
        // empty name shows as "[]".
        std::string call = "SetSteamAccounts";
        for (const std::string& account : accounts)
            call += " [" + account + "]";
        Record(call);
    }
    void OnSteamAccountList() override { Record("OnSteamAccountList"); }
    void AddLinkedAccount(const std::string& name) override { Record("AddLinkedAccount " + name); }
    void ShowSteamId(const std::string& referral) override { Record("ShowSteamId " + referral); }
    std::wstring NewAccountLogin() const override { return newAccountLogin; }
    void SetLogin(const std::wstring& login) override { Record("SetLogin " + NarrowForLog(login)); }

    bool steamLoginMode = false;
    bool steamAccountsReceived = false;
    std::wstring newAccountLogin;
    // The names of the characters added, and the skins they brought (the fake visages keep them).
    std::vector<std::wstring> names;
    std::vector<VisageSkin*> skins;

private:
    // Flags are written as "true" and "false" in the login lines, while several other fakes use 1
    // and 0. Expected lines must follow the form of the fake in question.
    static std::string Flag(bool value) { return value ? "true" : "false"; }
    static void Record(const std::string& call) { MessageHarness::RecordCall("ConnectManager::" + call); }
};

struct RecordingModeratorManager : managers::ModeratorManager
{
    void SetBanButtonVisible(bool visible) override
    {
        // The line names the bound value and not the method, so a test expects "button_ban_visible
        // true" and not "SetBanButtonVisible". The mod button follows the same form.
        MessageHarness::RecordCall(std::string("ModeratorManager::button_ban_visible ") + (visible ? "true" : "false"));
    }
    void SetModButtonVisible(bool visible) override
    {
        MessageHarness::RecordCall(std::string("ModeratorManager::button_mod_visible ") + (visible ? "true" : "false"));
    }
};

struct RecordingBottomBarManager : managers::BottomBarManager
{
    void OnHello() override { MessageHarness::RecordCall("BottomBarManager::OnHello"); }
};

// The character, skill and mission windows: each call becomes "Class::Operation" with its arguments; the
// records they take are written field by field (MissionText).
struct RecordingSkillzManager : managers::SkillzManager
{
    void Start2Writhe() override { MessageHarness::RecordCall("SkillzManager::Start2Writhe"); }
    void UpdateSkillzTable() override { MessageHarness::RecordCall("SkillzManager::UpdateSkillzTable"); }
    void SetSkillPointText() override { MessageHarness::RecordCall("SkillzManager::SetSkillPointText"); }
    void SetStationSkills(int16_t skillId) override
    {
        MessageHarness::RecordCall("SkillzManager::SetStationSkills " + std::to_string(skillId));
    }
};

struct RecordingTeamManager : managers::TeamManager
{
    void RefreshTeamPage() override { MessageHarness::RecordCall("TeamManager::RefreshTeamPage"); }
    void ClearMembers() override { MessageHarness::RecordCall("TeamManager::ClearMembers"); }
    // "TeamManager::OnMemberStatus id name level age valueE online class".
    void OnMemberStatus(int32_t memberId, const std::string& name, int16_t level, int32_t age, int16_t valueE,
                        uint8_t online, const std::string& className) override
    {
        // The online byte is written as a number, and the class name comes last, so a class name
        // with spaces in it does not blur the fields before it.
        MessageHarness::RecordCall("TeamManager::OnMemberStatus " + std::to_string(memberId) + " " + name + " " +
                                   std::to_string(level) + " " + std::to_string(age) + " " +
                                   std::to_string(valueE) + " " + std::to_string(online) + " " + className);
    }
    void SetRecruitMinLevelText(const std::wstring& text) override
    {
        // Recorded under the name of the control, as with the maximum below. The text arrives
        // already formatted, so the line shows what the player would read and not a number.
        MessageHarness::RecordCall("TeamManager::team_recruitment_min_lvl " + NarrowForLog(text));
    }
    void SetRecruitMaxLevelText(const std::wstring& text) override
    {
        MessageHarness::RecordCall("TeamManager::team_recruitment_max_lvl " + NarrowForLog(text));
    }
    void SetRecruitmentTeams() override { MessageHarness::RecordCall("TeamManager::SetRecruitmentTeams"); }
    void SetRecruitMembers() override { MessageHarness::RecordCall("TeamManager::SetRecruitMembers"); }
    // "TeamManager::UpdateRecruitmentTeam pending id name first second [ids]".
    void UpdateRecruitmentTeam(const RecruitTeamRecord& record) override
    {
        // The pending request comes before the team's id, so a line that begins "1 40 Vex" is
        // about team 40. The class ids close the line through IdList().
        MessageHarness::RecordCall("TeamManager::UpdateRecruitmentTeam " + std::to_string(record.pendingRequest) +
                                   " " + std::to_string(record.teamId) + " " + record.name + " " +
                                   std::to_string(record.firstNumber) + " " + std::to_string(record.secondNumber) +
                                   " " + IdList(record.classIds));
    }
    // "TeamManager::UpdateRecruitMember id name number [ids]".
    void UpdateRecruitMember(const RecruitMemberRecord& record) override
    {
        MessageHarness::RecordCall("TeamManager::UpdateRecruitMember " + std::to_string(record.memberId) + " " +
                                   record.name + " " + std::to_string(record.number) + " " +
                                   IdList(record.classIds));
    }
    void FillRecruitClasses() override { MessageHarness::RecordCall("TeamManager::FillRecruitClasses"); }
    void SetRecruitState() override { MessageHarness::RecordCall("TeamManager::SetRecruitState"); }

    static std::string IdList(const std::vector<int32_t>& ids)
    {
        // A length above 1 means that something already follows the bracket, so the space goes in
        // from the second id on: 3 and 5 give "[3 5]", and no ids give "[]".
        std::string list = "[";
        for (const int32_t id : ids)
            list += (list.size() > 1 ? " " : "") + std::to_string(id);
        return list + "]";
    }
};

// "id status flags type portraits giver/completion extra lastByte [key:text ...]".
inline std::string MissionText(const MissionInfo& mission)
{
    // One writer serves the missions, agent and tracker fakes, so a change of format here changes
    // the expected lines for all three.
    std::string text = std::to_string(mission.id) + " " + std::to_string(mission.status) + " " +
                       std::to_string(mission.flags) + " " + std::to_string(mission.type) + " " +
                       std::to_string(mission.giverPortrait) + "/" +
                       std::to_string(mission.completionPortrait) + " " + std::to_string(mission.extraValue) +
                       " " + std::to_string(mission.lastByte) + " [";
    // As in the other bracketed lists, the space is left out right after the opening bracket.
    // Texts under 1 and 4 give "[1:Go 4:Done]", and a mission without texts ends in "[]".
    for (const auto& [key, value] : mission.texts)
        text += (text.back() == '[' ? "" : " ") + std::to_string(key) + ":" + value;
    return text + "]";
}

struct RecordingMissionsManager : managers::MissionsManager
{
    // "MissionsManager::SetMissionList <count>; <mission>; ..."
    void SetMissionList(std::map<int16_t, MissionInfo> missions) override
    {
        // The count comes first, so an empty list is recorded as "SetMissionList 0". Missions
        // follow in ascending order of their key in the map, not in the order they arrived, and
        // the id printed is the one stored in the mission.
        std::string call = "MissionsManager::SetMissionList " + std::to_string(missions.size());
        for (const auto& [id, mission] : missions)
            call += "; " + MissionText(mission);
        MessageHarness::RecordCall(call);
    }
    void SetMissionDetails(const MissionInfo& mission) override
    {
        // Uses the same text as an entry of the list, so a test can compare a mission's details
        // with its list entry directly.
        MessageHarness::RecordCall("MissionsManager::SetMissionDetails " + MissionText(mission));
    }
};

struct RecordingAgentManager : managers::AgentManager
{
    void ShowMission(const MissionInfo& mission) override
    {
        // Recorded under its own class name, which tells a mission shown by the agent from one
        // that went to the missions window with the same text.
        MessageHarness::RecordCall("AgentManager::ShowMission " + MissionText(mission));
    }
    void ShowMissionComplete(const std::string& text) override
    {
        MessageHarness::RecordCall("AgentManager::ShowMissionComplete " + text);
    }
};

struct RecordingMissionTrackerManager : managers::MissionTrackerManager
{
    void ApplyMissionUpdate(const MissionInfo& mission) override
    {
        MessageHarness::RecordCall("MissionTrackerManager::ApplyMissionUpdate " + MissionText(mission));
    }
};

// Keeps the guides it was given.
struct RecordingContentGuideManager : managers::ContentGuideManager
{
    void SetGuides(std::map<int32_t, ContentGuide> taken) override
    {
        // Moved first and counted afterwards from guides, since the size of a map that has been
        // moved from should not be relied on. A new set replaces the guides held before.
        guides = std::move(taken);
        MessageHarness::RecordCall("ContentGuideManager::SetGuides " + std::to_string(guides.size()));
    }
    std::map<int32_t, ContentGuide> guides;
};

struct RecordingLockoutManager : managers::LockoutManager
{
    void RefreshAll() override { MessageHarness::RecordCall("LockoutManager::RefreshAll"); }
};

struct RecordingSpecialIndicatorManager : managers::SpecialIndicatorManager
{
    void ShowIndicator(int32_t x, int32_t y, const std::wstring& image, const std::string& text) override
    {
        // Only the image name is wide and has to be narrowed; the text is written as it is. It
        // stands last, so spaces in it do not disturb the fields before it.
        MessageHarness::RecordCall("SpecialIndicatorManager::ShowIndicator " + std::to_string(x) + " " +
                                   std::to_string(y) + " " + NarrowForLog(image) + " " + text);
    }
    void HideIndicator() override { MessageHarness::RecordCall("SpecialIndicatorManager::HideIndicator"); }
};

// "GenericEntryManager::OpenEntry caption|text|slot lines width"; keeps the target to answer through.
struct RecordingGenericEntryManager : managers::GenericEntryManager
{
    void OpenEntry(const std::wstring& caption, const std::wstring& text, ILogicHandler* openedFor,
                   const std::string& slotName, int32_t lines, int32_t width) override
    {
        // Kept without ownership so that a test can check which handler the answer is meant for.
        // The handler is not part of the recorded line. OpenQuantityEntry() below does not touch
        // it.
        target = openedFor;
        MessageHarness::RecordCall("GenericEntryManager::OpenEntry " + NarrowForLog(caption) + "|" +
                                   NarrowForLog(text) + "|" + slotName + " " + std::to_string(lines) + " " +
                                   std::to_string(width));
    }
    // The handler, the third text and the two numbers are unnamed because they are not recorded. A
    // test cannot tell from the line which limits were passed, only the prompt, the initial text
    // and the slot.
    void OpenQuantityEntry(const std::wstring& prompt, const std::wstring& initial, ILogicHandler*,
                           const std::string& slotName, const std::wstring&, int64_t, int64_t) override
    {
        MessageHarness::RecordCall("GenericEntryManager::OpenQuantityEntry " + NarrowForLog(prompt) + "|" +
                                   NarrowForLog(initial) + "|" + slotName);
    }
    ILogicHandler* target = nullptr;
};

// Reads the title and the list kind of the list it is given ("OnListSelection title kind", then the bytes
// it left unread); show answers it.
struct RecordingGenericListSelectionManager : managers::GenericListSelectionManager
{
    bool OnListSelection(BufIn& in) override
    {
        // The title and the kind are read before the line is built, so Remaining() counts just
        // what follows them. An empty payload leaves no line for the same reason: the reads come
        // first.
        const std::string title = in.ReadString();
        const std::string kind = in.ReadString();
        MessageHarness::RecordCall("GenericListSelectionManager::OnListSelection " + title + " " + kind + " +" +
                                   std::to_string(in.Remaining()));
        // True lets the message go on to ShowList(), false ends it after the reading. Either way
        // the line above has been recorded.
        return show;
    }
    void ShowList() override { MessageHarness::RecordCall("GenericListSelectionManager::ShowList"); }
    bool show = true;
};

struct RecordingStoryBoxManager : managers::StoryBoxManager
{
    // Only the text shown is recorded. The pages and the current page are inherited members that
    // the message sets itself, and tests read them from the fake directly.
    void ShowText(const std::string& text) override { MessageHarness::RecordCall("StoryBoxManager::ShowText " + text); }
    void SetPrevButtonVisible(bool visible) override
    {
        // The line uses the name of the bound value with "true" or "false". Both buttons are set
        // for each story shown, even when the value does not change, so expected lists hold one
        // line for each.
        MessageHarness::RecordCall(std::string("StoryBoxManager::dialog_storybox_prevbutton_visible ") +
                                   (visible ? "true" : "false"));
    }
    void SetNextButtonVisible(bool visible) override
    {
        MessageHarness::RecordCall(std::string("StoryBoxManager::dialog_storybox_nextbutton_visible ") +
                                   (visible ? "true" : "false"));
    }
};

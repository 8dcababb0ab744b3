// The ship inventory window: the items of one ship in a table with a header line, six filter modes, a search
// box and, for the player's own ship, a row for every free equipment slot; the everyday item actions on its
// selection (equip, use, toss, sell, trade offers), its hover tooltip, item info, double-click and drag and
// drop. The main window ("InventoryManager", dialog "shipInventoryDialog" 1) shows the player's ship; remote
// windows ("InventoryManager" + n, dialog "shipInventoryDialogEx*" n) show other ships the player owns and
// bind their own widgets. Item actions never change items here: they send client messages and refill.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "logic/inventory/inventory_host.h"
#include "logic/inventory/row_tooltip.h"
#include "managers/inventory_manager.h"

#include <irrString.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class Husk;
class Item;
class SpaceObject;

namespace irr::gui
{
class IGUIElement;
}

// Refills the open inventory window of the ship that the possessions window keeps; false when none.
bool RefreshInventoryOfShip(int32_t shipId);

// The ship a drop on an item list names: "shipItemList" is the player's ship, "shipItemList" + n the ship of
// the n-th remote window the possessions window keeps; 0 when the name names no ship.
int32_t ShipOfDropList(const std::string& tableName);

// The small item icon of a type code; -1 outside the row.
irr::s32 ItemTypeIcon(int32_t type);
// The mark column's icon of an item list: equipped or not, pinned or not.
irr::s32 ItemMarkIcon(bool equipped, bool pinned);

// The item order of the window's list: kind, sub-kind, equipped (with a quantity) first, then name bytes.
bool InventoryOrder(const Item& a, const Item& b);

// The header "name (label) [counts]" cut until its width (measured by width) is at most maxWidth pixels.
std::wstring FitInventoryHeader(const std::string& name, const std::string& label, const std::string& counts,
                                const std::function<int32_t(const std::wstring&)>& width, int32_t maxWidth = 245);

// The window's copy of the shown ship: copies of its items in InventoryOrder and by id. Items equal in that
// order keep the order in which they were loaded or added.
class ShownShipSnapshot
{
public:
    // Copies the ship's items and values; refill runs the owner's refill afterwards. The copy of an id
    // loaded before is kept and given the ship's values.
    void Load(const Husk& ship);
    void Clear();
    void Add(std::unique_ptr<Item> item);
    void Sort();
    // The item of the id, else the docked station's first of that id; null when neither holds one.
    Item* FindItem(int32_t itemId) const;
    // Whether the ship's own copies hold the id.
    bool Holds(int32_t itemId) const { return byId_.count(itemId) != 0; }
    const std::vector<std::unique_ptr<Item>>& Items() const { return items_; }

    int32_t shipId = 0;
    std::string label;
    std::string name;
    int32_t capacity = 0;
    int32_t usedCapacity = 0;
    // Calendar seconds when the items were last loaded or requested.
    int64_t requestStamp = 0;
    int32_t dockedStationId = 0;

private:
    struct Entry
    {
        Item* item;
        // Where the item came in the ship's list or among the added ones.
        int32_t place;
        // The load that last saw the id.
        uint32_t load;
    };
    // Assigns the ship's values to the kept copies; false when the ship holds an id twice.
    bool ReuseCopies(const std::list<std::unique_ptr<Item>>& shipItems);
    bool Before(const Item& a, const Item& b) const;

    std::vector<std::unique_ptr<Item>> items_;
    std::unordered_map<int32_t, Entry> byId_;
    uint32_t load_ = 0;
    // Set while some id came twice: the copies then stand in their loaded order among equals.
    bool repeatedIds_ = false;
};

class InventoryManager : public managers::InventoryManager
{
public:
    enum Mode : int32_t
    {
        kAll = 0,
        kEquipped = 1,
        kUnequipped = 2,
        kInFlightUse = 3,
        kBase = 4,
        kCargo = 5,
    };
    enum class QuantityActionKind : int32_t
    {
        Equip = 0,
        Unequip = 1,
        Use = 2,
        Transfer = 3,
        Toss = 5,
        TradeOffer = 6,
    };
    struct PendingQuantityAction
    {
        QuantityActionKind kind = QuantityActionKind::Equip;
        int32_t from = 0;
        int32_t to = 0;
        // -1 for several items (then itemIds).
        int32_t itemId = -1;
        managers::ItemIdSet itemIds;
        bool pending = false;
    };

    static constexpr const char* kMainDialog = "shipInventoryDialog";
    static constexpr const char* kRemoteDialog = "shipInventoryDialogEx*";
    static constexpr irr::s32 kTableId = 150;
    // The data text of a free-slot row.
    static constexpr int32_t kFreeSlotRow = -102;
    static constexpr int64_t kRowBuildIntervalMs = 500;
    static constexpr int64_t kDeferredPassIntervalMs = 200;
    static constexpr size_t kThrottledListSize = 5;

    static const qvgui::WindowDeclaration& Window();

    // An empty instance text makes the main window; "n" a remote one showing the ship (when above 0).
    InventoryManager(qvgui::BindingRegistry& registry, InventoryHost& host, const std::string& instance = {},
                     int32_t shipId = 0);
    ~InventoryManager() override;
    InventoryManager(const InventoryManager&) = delete;
    InventoryManager& operator=(const InventoryManager&) = delete;

    void OnLogicEvent(int32_t code) override;

    // The contract of the server messages.
    void MatchShipItems() override;
    void SetShownShipId(int32_t shipId) override { snapshot_.shipId = shipId; }
    void SetLastRequestTime(int64_t seconds) override { snapshot_.requestStamp = seconds; }
    bool WindowShown() override;
    void MarkToOpen() override { openRequested_ = true; }
    void RefreshAndShow() override;
    void SetFurtherValue(int32_t value) override { furtherValue_ = value; }
    void SetSecondaryInfo(int32_t valueA, int32_t valueB, const std::string& textA,
                          const std::string& textB) override;
    void ClearItems() override { snapshot_.Clear(); }
    void AddItem(std::unique_ptr<Item> item) override { snapshot_.Add(std::move(item)); }

    // The refill with the request stamp at 0 first and at now after.
    void Refresh();
    // Shows another ship (0: none), loading or requesting its items.
    void SetShownShip(int32_t shipId);
    // The shown ship id, or the player's ship's id while it is 0 (0 without a player ship).
    int32_t ShownShipId() const;
    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& Title() const { return title_; }
    // The deferred form of the refill, run by the main loop's pass.
    void DeferredRefill();
    // The main loop's pass over the windows waiting for a row build; at most once per 200 ms of game clock.
    static void RunDeferredPass();
    // The table's rows as the window would send them now.
    qvgui::QVGUITable::RowList BuildRowList();

    // The selected items, looked up again by id in ascending id order (ids no longer found left out).
    std::vector<Item*> GetSelectedItems() const;
    Item* FirstSelectedItem() const;
    const std::set<int32_t>& Selection() const { return selection_; }
    const ShownShipSnapshot& Snapshot() const { return snapshot_; }
    // For loading the snapshot without handing rows to the table (the refill benchmark).
    ShownShipSnapshot& Snapshot() { return snapshot_; }
    int32_t InventoryMode() const { return mode_; }
    bool Remote() const { return remote_; }
    bool Hidden() const { return hidden_; }
    bool OpenRequested() const { return openRequested_; }
    void SetForcedRefill() { forcedRefill_ = true; }
    const std::string& ManagerName() const { return name_; }
    int32_t DialogId() const { return dialogId_; }
    const PendingQuantityAction& PendingAction() const { return pendingAction_; }

    // Item actions (slots of the base).
    void TossItems() override;
    void TossSomeItems(int32_t from, managers::ItemIdSet itemIds) override;
    void TossSomeOfItem(int32_t from, int32_t itemId) override;
    void TossSomeSelected() override;
    void UseItem() override;
    void UseSomeItems() override;
    void SellItems() override;
    void PvpTradeItems() override;
    void PvpTradeSomeItems() override;
    void ShowItemInfo(int32_t itemId) override;
    void EquipItems() override;
    void UnequipItems() override;
    // Items changed or removed for good (each asks first, destroy twice).
    void DestroyItem() override;
    void DissolveItems() override;
    void NeurobindItem() override;
    void RebindItem() override;
    void ModStripItems() override;
    void DisassembleItems() override;
    // Transfers, repairs, pins, the market check, trade goods and chat links.
    void CheckMarketPrice() override;
    void AddTradeGood() override;
    void TransferToStation() override;
    void TransferSomeToStation() override;
    void TransferSomeItemsTo(int32_t from, int32_t to, managers::ItemIdSet itemIds) override;
    void TransferSomeOfItemTo(int32_t from, int32_t to, int32_t itemId) override;
    void TransferTypeTo(int32_t from, int32_t to, int32_t itemId) override;
    void TransferAllTo(int32_t from, int32_t to) override;
    void TransferType() override;
    void TransferAll() override;
    void RepairSomeWithCredits() override;
    void RepairWithCredits() override;
    void RepairSomeWithParts() override;
    void RepairWithParts() override;
    void PinItems() override;
    void UnpinItems() override;
    void ShareToChat(int32_t itemId) override;

    // Supporting operations; each answers whether it acted.
    bool EquipQuantity(Item* item, int32_t count);
    bool ToggleEquip(Item* item);
    bool SetEquippedForItems(const std::vector<Item*>& items, bool equip);
    bool UseQuantity(Item* item, int32_t count);
    bool UseItems(const std::vector<Item*>& items);
    bool TossOne(Item* item);
    bool OfferQuantityInTrade(Item* item, int32_t count);
    bool OfferItemsInTrade(const std::vector<Item*>& items);
    // Moves the items (count each, or their whole quantities when negative) or a count of one item between
    // containers, then refills this window and the open window of the destination.
    bool TransferItems(int32_t from, int32_t to, const std::vector<Item*>& items, int32_t count);
    bool TransferQuantity(int32_t from, int32_t to, Item* item, int32_t count);
    // Repairs the damaged items (limit -1: fully, else at most that many points each) for credits or with
    // damaged parts after the player's Yes; true when sent.
    bool RepairItemsWithCredits(int32_t limit, const std::vector<Item*>& items);
    bool RepairItemsWithParts(int32_t limit, const std::vector<Item*>& items);
    // Opens the vendor price dialog for the item as a trade good of the docked station (TradeGoodOffer);
    // nothing without an offer.
    void OpenTradeGoodOffer(const Item& item, bool rowNamesTheGood);

    // The single pending quantity action and its prompt.
    bool BeginQuantityAction(QuantityActionKind kind, const Item* item, int32_t from, int32_t to);
    bool BeginQuantityActionForItems(QuantityActionKind kind, managers::ItemIdSet itemIds, int32_t from,
                                     int32_t to);
    void OpenItemQuantityPrompt(const Item& item, const std::wstring& question, const std::wstring& title,
                                int64_t initial);
    void OpenQuantityPrompt(const std::wstring& question, const std::wstring& title, int32_t style,
                            int64_t initial, int64_t maximum);
    void OnQuantityEntryClosed(bool confirmed, int64_t value);
    void FinishQuantityAction(int32_t quantity);
    void CancelQuantityAction();

    // Named slots.
    void OnLButtonDblClk(const irr::core::stringw& row);
    void OnHide();
    void OnShow();
    void OnTableChanged(const irr::core::stringw& keys);
    void OnTableItemMousePausedData(const irr::core::stringw& key);
    void OnTableItemHoveredData(const irr::core::stringw& key);
    void HideHoverTooltip();
    void OnRButtonDown(const irr::core::stringw& row);
    void SetInventoryMode(const irr::core::stringw& name);
    void SetInventoryMode_All();
    void SetInventoryMode_Equipped();
    void SetInventoryMode_Unequipped();
    void SetInventoryMode_Base();
    void SetInventoryMode_InFlightUse();
    void SetInventoryMode_Cargo();
    void SearchChanged(const irr::core::stringw& text);
    void InventoryManagerItemDragged();
    void InventoryManagerItemDropped(irr::gui::IGUIElement* element);

    // The signal member that hides a remote window's dialog (the possessions and ships windows emit it).
    sigslot::signal0 hide;

private:
    void FindDialog();
    void BindRemoteWidgets(const std::string& instance);
    bool ShowsAnotherShip() const;
    void Refill(bool deferredPass);
    void BuildRows();
    void AddItemRow(qvgui::QVGUITable::RowList& rows, const Item& item, int32_t& rowNumber);
    qvgui::QVGUITable::Row ItemRow(const Item& item, int32_t number, bool selected) const;
    void AddFreeSlotRows(qvgui::QVGUITable::RowList& rows, const Husk& ship, int32_t& rowNumber) const;
    bool Listed(const Item& item, const std::string& upperSearch) const;
    void SetMode(int32_t mode);
    std::vector<Item*> FindItems(const managers::ItemIdSet& ids) const;
    static bool CompareRows(const qvgui::QVGUITable::Row& a, const qvgui::QVGUITable::Row& b,
                            qvgui::QVGUITable* table, bool& result);
    bool Confirm(const std::wstring& caption, const std::wstring& text, int32_t style) const;
    bool ConfirmLockedEquip(const Item& item) const;
    void TossQuantityOf(int32_t container, int32_t itemId, int32_t quantity);
    // The prompt's start for a transfer of the item into a holder with that capacity and used space.
    static int64_t TransferInitial(const Item& item, int64_t capacity, int64_t used);
    // Whether items may go to that holder: the station's locker, a ship or base in space, or while docked
    // the station or a ship docked there.
    static bool TransferDestination(int32_t to, int64_t& capacity, int64_t& used, bool& locker);
    void SetPinned(bool pinned);
    // Hover tooltip.
    bool ShowHoverTooltip(const irr::core::stringw& key);
    void PlaceHoverTooltip(FloatingTooltip& tooltip);
    void HideTooltip(FloatingTooltip& tooltip);

    InventoryHost& host_;
    std::string name_;
    std::string dialogName_;
    int32_t dialogId_ = 1;
    qvgui::WindowDeclaration declaration_;
    qvgui::BindingRegistry& registry_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> table_;

    bool openRequested_ = false;
    bool forcedRefill_ = false;
    bool deferred_ = false;
    int64_t lastRowBuild_ = 0;
    ShownShipSnapshot snapshot_;
    bool ownShip_ = false;
    bool remote_ = false;
    int32_t mode_ = kAll;
    bool searching_ = false;
    std::string searchText_;
    std::string title_;
    PendingQuantityAction pendingAction_;
    std::set<int32_t> selection_;
    irr::gui::IGUIElement* dialog_ = nullptr;
    bool hidden_ = false;
    int32_t furtherValue_ = 0;
    RowTooltip hoverTooltip_;

    // What an item's row shows besides its name.
    struct ShownFields
    {
        int32_t number = 0;
        bool selected = false;
        int32_t kind = 0;
        int32_t type = 0;
        int16_t techLevel = 0;
        uint8_t qualityTier = 0;
        uint8_t flags = 0;
        int32_t quantity = 0;
        int32_t durability = 0;
        int32_t maxDurability = 0;
        bool rollsWaiting = false;
        bool operator==(const ShownFields&) const = default;
    };
    // An item's row as last built, handed to the table again while the item shows the same.
    struct KeptRow
    {
        ShownFields fields;
        std::string name;
        qvgui::QVGUITable::RowPtr row;
        uint32_t build = 0;
    };
    std::unordered_map<int32_t, KeptRow> keptRows_;
    uint32_t rowBuild_ = 0;
};

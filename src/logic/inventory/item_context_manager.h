// The one right-click menu of every item list ("ItemContextManager", dialog "itemContextMenu"): the entries
// the chosen items allow, in groups with separators, and a transfer list of the holders the items may move
// to. A chosen entry runs the matching item action of the window that owns the items; the manager itself
// changes no item.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "managers/item_context_manager.h"

#include <irrString.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Item;

// What the menu needs of the client application: the string table, the mouse cursor, dialogs' visibility
// and the drag icon. The client's host is in item_context_window.cpp; tests put a double here.
class ItemContextHost
{
public:
    virtual ~ItemContextHost() = default;
    // The string table's text of the id; the id itself when the table lacks it.
    virtual std::wstring GetString(const char* id) = 0;
    virtual void CursorPosition(int32_t& x, int32_t& y) = 0;
    virtual bool DialogVisible(const char* dialogName) = 0;
    // Shows the icon of the medium item icons' entry (an item sub-kind, or 5 the generic item) as the drag
    // image; nothing without the icon bank.
    virtual void ShowDragIcon(int32_t iconEntry) = 0;
};

class ItemContextManager final : public managers::ItemContextManager
{
public:
    // The menu's numbers: -1 a separator, 0 to 32 an action.
    enum Action : int32_t
    {
        kSeparator = -1,
        kEquip = 0,
        kUnequip = 1,
        kUse = 2,
        kUseSome = 3,
        kToss = 4,
        kTossSome = 5,
        kSell = 6,
        kInfo = 7,
        kTransferToStation = 8,
        kTransferSomeToStation = 9,
        kTransferToShip = 10,
        kTransferSomeToShip = 11,
        kRepairWithCredits = 12,
        kRepairSomeWithCredits = 13,
        kRepairWithParts = 14,
        kRepairSomeWithParts = 15,
        kTransferTypeToShip = 16,
        kTransferAllToShip = 17,
        kTransferType = 18,
        kTransferAll = 19,
        kDestroy = 20,
        kPvpTrade = 21,
        kPvpTradeSome = 22,
        kMarketCheck = 23,
        kAddTradeGood = 24,
        kNeurobind = 25,
        kRebind = 26,
        kPin = 27,
        kUnpin = 28,
        kDisassemble = 29,
        kShareToChat = 30,
        kModStrip = 31,
        kDissolve = 32,
    };
    static constexpr int32_t kSourceShip = 0;
    static constexpr int32_t kSourceStation = 1;
    static constexpr int32_t kSourceLocker = 2;
    static constexpr const char* kNoOwnerLine = "Could not execute context menu action. Code:C20129";

    static const qvgui::WindowDeclaration& Window();
    // The string-table id of an entry ("__isseparator__" for -1); null for a number the menu never offers.
    static const char* EntryId(int32_t action);

    ItemContextManager(qvgui::BindingRegistry& registry, ItemContextHost& host);
    ~ItemContextManager() override;
    ItemContextManager(const ItemContextManager&) = delete;
    ItemContextManager& operator=(const ItemContextManager&) = delete;

    void OnLogicEvent(int32_t) override {}

    // The contract: the menu at the cursor, and the drag icon.
    void ShowMenuAtCursor(const std::vector<const Item*>& items, int32_t ownerId, int32_t source) override;
    void SetDragIcon(const Item* first, int32_t count) override;

    // Builds and shows the menu for the items at the point (nothing when no item is valid).
    void ShowMenu(const std::vector<const Item*>& items, int32_t ownerId, int32_t source, int32_t x, int32_t y);
    // The item-list window that owns the last menu's items, or null.
    managers::BaseInventoryManager* FindOwningWindow(int32_t ownerId) const;

    // Named slots: the chosen entry's number, and the chosen transfer-list position of each transfer entry.
    void OnInventoryMenuOptions(const irr::core::stringw& data);
    void OnInventoryMenuXferShip(const irr::core::stringw& position);
    void OnInventoryMenuXferShipSome(const irr::core::stringw& position);
    void OnInventoryMenuXferShipType(const irr::core::stringw& position);
    void OnInventoryMenuXferShipAll(const irr::core::stringw& position);

    int32_t OwnerId() const { return ownerId_; }
    int32_t Source() const { return source_; }
    const std::set<int32_t>& MenuSelection() const { return selection_; }
    const std::vector<int32_t>& TransferTargets() const { return targets_; }

private:
    bool Alive() const;
    // The transfer target at the decimal position, or 0 when the text or position names none.
    int32_t TargetAt(const irr::core::stringw& position) const;
    void Dispatch(managers::BaseInventoryManager& window, int32_t action);

    ItemContextHost& host_;
    uint32_t guard1_ = 0x55555555;
    uint32_t guard2_ = 0x55555555;
    uint32_t guard3_ = 0x55555555;
    int32_t source_ = 0;
    std::vector<int32_t> targets_;
    int32_t ownerId_ = -1;
    std::set<int32_t> selection_;
    qvgui::WindowKit kit_;
};

// Moves the items (quantity each, or each item's whole quantity when negative) from one holder to another in
// one transfer message; false, sending nothing, without items or without a target.
bool SendItemTransfer(int32_t from, int32_t to, const std::vector<const Item*>& items, int32_t quantity);

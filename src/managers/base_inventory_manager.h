// The item-list window base: every item action as a virtual operation, in the order the item context menu's
// numbers reach them. A window implements the actions that make sense for it and inherits "do nothing" for
// the rest; the menu and the windows' own handlers call them without knowing which window they talk to.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <set>

namespace managers
{

// Item ids in ascending order: the lowest chosen id is the first. Passed by value, so the callee owns it.
using ItemIdSet = std::set<int32_t>;

class BaseInventoryManager : public ILogicHandler
{
public:
    // Slots 4 to 39 (slot 40, the selected items, is the ship inventory's own).
    virtual void TossItems() {}
    virtual void TossSomeItems(int32_t from, ItemIdSet itemIds) { (void)from, (void)itemIds; }
    virtual void TossSomeOfItem(int32_t from, int32_t itemId) { (void)from, (void)itemId; }
    virtual void TossSomeSelected() {}
    virtual void UseItem() {}
    virtual void UseSomeItems() {}
    virtual void SellItems() {}
    virtual void CheckMarketPrice() {}
    virtual void AddTradeGood() {}
    virtual void PvpTradeItems() {}
    virtual void PvpTradeSomeItems() {}
    virtual void ShowItemInfo(int32_t itemId) { (void)itemId; }
    virtual void EquipItems() {}
    virtual void UnequipItems() {}
    virtual void DestroyItem() {}
    virtual void DissolveItems() {}
    virtual void NeurobindItem() {}
    virtual void ModStripItems() {}
    virtual void RebindItem() {}
    virtual void TransferToStation() {}
    virtual void TransferSomeToStation() {}
    virtual void TransferToShip() {}
    virtual void TransferSomeItemsTo(int32_t from, int32_t to, ItemIdSet itemIds) { (void)from, (void)to, (void)itemIds; }
    virtual void TransferSomeOfItemTo(int32_t from, int32_t to, int32_t itemId) { (void)from, (void)to, (void)itemId; }
    virtual void TransferTypeTo(int32_t from, int32_t to, int32_t itemId) { (void)from, (void)to, (void)itemId; }
    virtual void TransferAllTo(int32_t from, int32_t to) { (void)from, (void)to; }
    virtual void TransferType() {}
    virtual void TransferAll() {}
    virtual void RepairSomeWithCredits() {}
    virtual void RepairWithCredits() {}
    virtual void RepairSomeWithParts() {}
    virtual void RepairWithParts() {}
    virtual void PinItems() {}
    virtual void UnpinItems() {}
    virtual void DisassembleItems() {}
    virtual void ShareToChat(int32_t itemId) { (void)itemId; }
};

// The item context menu's numbers of the actions that take no arguments or the lowest chosen item id.
enum class ItemMenuAction : int32_t
{
    Equip = 0,
    Unequip = 1,
    Use = 2,
    UseSome = 3,
    Toss = 4,
    TossSome = 5,
    Sell = 6,
    Info = 7,
    TransferToStation = 8,
    TransferSomeToStation = 9,
    TransferToShip = 10,
    RepairWithCredits = 12,
    RepairSomeWithCredits = 13,
    RepairWithParts = 14,
    RepairSomeWithParts = 15,
    TransferType = 18,
    TransferAll = 19,
    Destroy = 20,
    PvpTrade = 21,
    PvpTradeSome = 22,
    CheckMarketPrice = 23,
    AddTradeGood = 24,
    Neurobind = 25,
    Rebind = 26,
    Pin = 27,
    Unpin = 28,
    Disassemble = 29,
    ShareToChat = 30,
    ModStrip = 31,
    Dissolve = 32,
};

} // namespace managers

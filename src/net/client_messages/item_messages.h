// Client messages of items, inventories, trade and the storage locker.
#pragma once

#include "net/client_messages/client_message.h"

#include <cstdint>
#include <string>
#include <vector>

// Counts of items of one container (ship or base); container id 0 means the player's ship and is not
// written. The whole family is sent only with at least one entry.
template <typename Derived, uint8_t TypeNumber>
class CSMmessageWithItemListAndContainer : public ClientMessage<Derived, TypeNumber>
{
public:
    CSMmessageWithItemListAndContainer(int32_t containerId, ItemCounts items)
        : containerId(containerId), items(std::move(items))
    {
    }
    void WritePayload(BufOut& out) const override
    {
        WriteItemCounts(out, items);
        if (containerId != 0)
            WriteField(out, containerId);
    }
    void Send() override
    {
        if (!items.empty())
            CSmessage::Send();
    }

    int32_t containerId;
    ItemCounts items;
};

// Writing it tells the tutorial that the player sold something.
class CSMsell final : public CSMmessageWithItemListAndContainer<CSMsell, 12>
{
public:
    using CSMmessageWithItemListAndContainer::CSMmessageWithItemListAndContainer;
    void WritePayload(BufOut& out) const override;
};

// A positive count equips, a negative one unequips that many.
class CSMequip final : public CSMmessageWithItemListAndContainer<CSMequip, 16>
{
public:
    using CSMmessageWithItemListAndContainer::CSMmessageWithItemListAndContainer;
};

// Throws the counts overboard.
class CSMdropitem final : public CSMmessageWithItemListAndContainer<CSMdropitem, 21>
{
public:
    using CSMmessageWithItemListAndContainer::CSMmessageWithItemListAndContainer;
};

class CSMdestroyItem final : public CSMmessageWithItemListAndContainer<CSMdestroyItem, 115>
{
public:
    using CSMmessageWithItemListAndContainer::CSMmessageWithItemListAndContainer;
};

class CSMneurobind final : public CSMmessageWithItemListAndContainer<CSMneurobind, 135>
{
public:
    using CSMmessageWithItemListAndContainer::CSMmessageWithItemListAndContainer;
};

class CSMmodstrip final : public CSMmessageWithItemListAndContainer<CSMmodstrip, 173>
{
public:
    using CSMmessageWithItemListAndContainer::CSMmessageWithItemListAndContainer;
};

class CSMdissolveItem final : public CSMmessageWithItemListAndContainer<CSMdissolveItem, 174>
{
public:
    using CSMmessageWithItemListAndContainer::CSMmessageWithItemListAndContainer;
};

// Uses items on a target (0 for none) from a ship. Sent only with at least one entry.
class CSMuseitem final : public ClientMessage<CSMuseitem, 22>
{
public:
    CSMuseitem(ItemCounts items, int32_t targetId, int32_t shipId)
        : items(std::move(items)), targetId(targetId), shipId(shipId)
    {
    }
    void WritePayload(BufOut& out) const override;
    void Send() override;

    ItemCounts items;
    int32_t targetId;
    int32_t shipId;
};

// Moves items between containers. The first (lowest) entry is split around the two container ids:
// its item id, source, target, its quantity, then each further entry as id and quantity. Sent only with at
// least one entry.
class CSMtransferitem final : public ClientMessage<CSMtransferitem, 24>
{
public:
    CSMtransferitem(int32_t sourceId, int32_t targetId, ItemCounts items)
        : sourceId(sourceId), targetId(targetId), items(std::move(items))
    {
    }
    void WritePayload(BufOut& out) const override;
    void Send() override;

    int32_t sourceId;
    int32_t targetId;
    ItemCounts items;
};

// An item's mod set in its wire form. The item model writes it; the quick-key message only places it.
class ItemModSetWriter
{
public:
    virtual ~ItemModSetWriter() = default;
    // Writes the mod set; the form depends on the server's feature words.
    virtual void Serialize(BufOut& out, ServerFeatureWords features) const = 0;
};

// Places an item (or nothing: ids 0) on a quick key; the item's mod set follows when the server asks for it.
class CSMsetquickkey final : public ClientMessage<CSMsetquickkey, 43>
{
public:
    static constexpr uint32_t kHighFeatureModSet = 0x10;

    CSMsetquickkey(uint16_t keyIndex, int32_t itemId, int32_t itemTypeId, const ItemModSetWriter* modSet,
                   ServerFeatureWords features = CurrentServerFeatures())
        : keyIndex(keyIndex), itemId(itemId), itemTypeId(itemTypeId), modSet(modSet), features(features)
    {
    }
    void WritePayload(BufOut& out) const override;

    uint16_t keyIndex;
    int32_t itemId;
    int32_t itemTypeId;
    // The held copy's mod set (an empty one when the key holds nothing); written only when the server asks
    // for it. Must outlive the send.
    const ItemModSetWriter* modSet;
    ServerFeatureWords features;
};

// Repairs items of a ship: limit -1 repairs fully; useParts 1 pays with damaged parts, 0 with credits.
// Only ids above 0 are written.
class CSMrepairitems final : public ClientMessage<CSMrepairitems, 111>
{
public:
    CSMrepairitems(int64_t limit, int32_t shipId, uint8_t useParts, std::vector<int32_t> itemIds)
        : limit(limit), shipId(shipId), useParts(useParts), itemIds(std::move(itemIds))
    {
    }
    void WritePayload(BufOut& out) const override;

    int64_t limit;
    int32_t shipId;
    uint8_t useParts;
    std::vector<int32_t> itemIds;
};

// Pins (1) or unpins (0) items of a container. Sent even without items.
class CSMSetItemPinned final : public ClientMessage<CSMSetItemPinned, 150>
{
public:
    CSMSetItemPinned(int32_t containerId, uint8_t pinned, std::vector<int32_t> itemIds)
        : containerId(containerId), pinned(pinned), itemIds(std::move(itemIds))
    {
    }
    void WritePayload(BufOut& out) const override;

    int32_t containerId;
    uint8_t pinned;
    std::vector<int32_t> itemIds;
};

// Asks for an item to show in a tooltip: kind 1 by name (UTF-8), kind 0 by item type, any other kind alone.
class CSMRequestDummyItem final : public ClientMessage<CSMRequestDummyItem, 153>
{
public:
    static CSMRequestDummyItem ByName(std::string name) { return {1, std::move(name), 0}; }
    static CSMRequestDummyItem ByType(uint16_t itemType) { return {0, {}, itemType}; }

    CSMRequestDummyItem(uint8_t kind, std::string name, uint16_t itemType)
        : kind(kind), name(std::move(name)), itemType(itemType)
    {
    }
    void WritePayload(BufOut& out) const override;

    uint8_t kind;
    std::string name;
    uint16_t itemType;
};

// Re-rolls an item's neural mods. Nothing is sent unless both ids are set.
class CSMNeuroRoll final : public ClientMessage<CSMNeuroRoll, 168>
{
public:
    CSMNeuroRoll(int32_t shipId, int32_t itemId) : shipId(shipId), itemId(itemId) {}
    auto Fields() const { return std::tie(shipId, itemId); }
    void Send() override;

    int32_t shipId;
    int32_t itemId;
};

// Picks one roll: 0 the existing one, 1 and 2 the new ones. Nothing is sent unless both ids are set.
class CSMNeuroRollPick final : public ClientMessage<CSMNeuroRollPick, 169>
{
public:
    CSMNeuroRollPick(int32_t shipId, int32_t itemId, uint8_t choice)
        : shipId(shipId), itemId(itemId), choice(choice)
    {
    }
    auto Fields() const { return std::tie(shipId, itemId, choice); }
    void Send() override;

    int32_t shipId;
    int32_t itemId;
    uint8_t choice;
};

// Asks for the description of an item type.
class CSMgetitemdesc final : public ClientMessage<CSMgetitemdesc, 14>
{
public:
    explicit CSMgetitemdesc(int16_t itemTypeId) : itemTypeId(itemTypeId) {}
    auto Fields() const { return std::tie(itemTypeId); }

    int16_t itemTypeId;
};

// Moves every item of one type between two containers.
class CSMtransfertype final : public ClientMessage<CSMtransfertype, 82>
{
public:
    CSMtransfertype(int32_t itemId, int32_t fromId, int32_t toId) : itemId(itemId), fromId(fromId), toId(toId)
    {
    }
    auto Fields() const { return std::tie(itemId, fromId, toId); }

    int32_t itemId;
    int32_t fromId;
    int32_t toId;
};

class CSMtransferall final : public ClientMessage<CSMtransferall, 83>
{
public:
    CSMtransferall(int32_t fromId, int32_t toId) : fromId(fromId), toId(toId) {}
    auto Fields() const { return std::tie(fromId, toId); }

    int32_t fromId;
    int32_t toId;
};

class CSMgetashipinventory final : public ClientMessage<CSMgetashipinventory, 92>
{
public:
    explicit CSMgetashipinventory(int32_t shipId) : shipId(shipId) {}
    auto Fields() const { return std::tie(shipId); }

    int32_t shipId;
};

class CSMgetashipsecondaryinfos final : public ClientMessage<CSMgetashipsecondaryinfos, 93>
{
public:
    explicit CSMgetashipsecondaryinfos(int32_t shipId) : shipId(shipId) {}
    auto Fields() const { return std::tie(shipId); }

    int32_t shipId;
};

// No payload.
class CSMcanceltrade final : public ClientMessage<CSMcanceltrade, 103>
{
};

// takeBack: 0 adds to the own offer, 1 takes back from it.
class CSMtradeitem final : public ClientMessage<CSMtradeitem, 104>
{
public:
    CSMtradeitem(int32_t itemId, int32_t quantity, uint8_t takeBack)
        : itemId(itemId), quantity(quantity), takeBack(takeBack)
    {
    }
    auto Fields() const { return std::tie(itemId, quantity, takeBack); }

    int32_t itemId;
    int32_t quantity;
    uint8_t takeBack;
};

class CSMtradecredits final : public ClientMessage<CSMtradecredits, 105>
{
public:
    explicit CSMtradecredits(int64_t credits) : credits(credits) {}
    auto Fields() const { return std::tie(credits); }

    int64_t credits;
};

// 1 accepts, 0 withdraws the acceptance.
class CSMconfirmtrade final : public ClientMessage<CSMconfirmtrade, 106>
{
public:
    explicit CSMconfirmtrade(uint8_t accepted) : accepted(accepted) {}
    auto Fields() const { return std::tie(accepted); }

    uint8_t accepted;
};

// No payload.
class CSMTSLgetstatus final : public ClientMessage<CSMTSLgetstatus, 119>
{
};

class CSMTSLtransferstorage final : public ClientMessage<CSMTSLtransferstorage, 120>
{
public:
    explicit CSMTSLtransferstorage(int32_t baseId) : baseId(baseId) {}
    auto Fields() const { return std::tie(baseId); }

    int32_t baseId;
};

// intoLocker: 1 from the player into the storage locker, 0 back.
class CSMTSLcredits final : public ClientMessage<CSMTSLcredits, 121>
{
public:
    CSMTSLcredits(int64_t credits, uint8_t intoLocker) : credits(credits), intoLocker(intoLocker) {}
    auto Fields() const { return std::tie(credits, intoLocker); }

    int64_t credits;
    uint8_t intoLocker;
};

// No payload.
class CSMTSLupgradestorage final : public ClientMessage<CSMTSLupgradestorage, 122>
{
};

class CSMClosedInventory final : public ClientMessage<CSMClosedInventory, 146>
{
public:
    explicit CSMClosedInventory(int32_t shipId) : shipId(shipId) {}
    auto Fields() const { return std::tie(shipId); }

    int32_t shipId;
};

// No payload.
class CSMGetModSystemParameters final : public ClientMessage<CSMGetModSystemParameters, 167>
{
};

class CSMDisassemble final : public ClientMessage<CSMDisassemble, 170>
{
public:
    CSMDisassemble(int32_t shipId, int32_t itemId) : shipId(shipId), itemId(itemId) {}
    auto Fields() const { return std::tie(shipId, itemId); }

    int32_t shipId;
    int32_t itemId;
};

// Item records as the server sends them with feature words 0 (docs/protocol.md, "Items"), and the item
// messages that carry them.
#pragma once

#include "support/wire_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

struct ItemWire
{
    static constexpr uint16_t kEquipped = 0x1;
    static constexpr uint16_t kHasMods = 0x10;
    static constexpr uint16_t kNeurobound = 0x100;
    static constexpr uint16_t kCargo = 0x8000;

    int32_t id = 1;
    int32_t quantity = 1;
    int8_t kind = 5;
    uint16_t flags = 0;
    int16_t typeId = 7;
    std::string name = "Ore";
    // The mod mask (sent with kHasMods) and the number of roll choices (each an empty mod set).
    uint64_t mods = 0;
    int32_t rolls = 0;

    ItemWire& Id(int32_t value)
    {
        id = value;
        return *this;
    }
    ItemWire& Quantity(int32_t value)
    {
        quantity = value;
        return *this;
    }
    ItemWire& Kind(int8_t value)
    {
        kind = value;
        return *this;
    }
    ItemWire& Flags(uint16_t value)
    {
        flags = value;
        return *this;
    }
    ItemWire& Mods(uint64_t value)
    {
        mods = value;
        flags |= kHasMods;
        return *this;
    }
    ItemWire& Rolls(int32_t value)
    {
        rolls = value;
        return *this;
    }
    ItemWire& Name(std::string value)
    {
        name = std::move(value);
        return *this;
    }

    void AppendTo(WireBytes& bytes) const
    {
        bytes.I8(kind).I16(typeId).I32(id).I32(quantity).U16(flags).Str(name).I32(1).I32(2).I16(3);
        if (flags & kHasMods)
            bytes.U64(mods).I64(0);
        bytes.I8(4).I32(rolls);
        for (int32_t roll = 0; roll < rolls; ++roll)
            bytes.U64(0x8).I64(0);
    }
};

// SC_item: container id, one item.
inline std::vector<uint8_t> ItemMessage(int32_t container, const ItemWire& item)
{
    WireBytes bytes;
    bytes.I32(container);
    item.AppendTo(bytes);
    return bytes;
}

// SC_itemlist: count, container id, the items.
inline std::vector<uint8_t> ItemListMessage(int32_t container, const std::vector<ItemWire>& items)
{
    WireBytes bytes;
    bytes.I32(static_cast<int32_t>(items.size())).I32(container);
    for (const ItemWire& item : items)
        item.AppendTo(bytes);
    return bytes;
}

inline std::vector<uint8_t> ItemQuantMessage(int32_t itemId, int32_t quantity, int32_t container)
{
    return WireBytes().I32(itemId).I32(quantity).I32(container);
}

// The common shape of the client message catalogue. A message class names its type number once, in its
// base, and lists its fields in wire order in Fields(); the base writes them. A message whose layout depends
// on its values (optional fields, lists) overrides WritePayload instead and lists its fields there.
#pragma once

#include "net/cs_message.h"

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// The three protocol feature words of the server's globals, in wire order. Writers whose layout depends on
// them take the words when they are built (the current ones unless told otherwise), so a message is written
// the same however often it is.
struct ServerFeatureWords
{
    uint32_t high = 0;
    uint32_t low = 0;
    uint32_t extra = 0;
};

// The words of the last SC_serverglobals.
ServerFeatureWords CurrentServerFeatures();

// One overload per wire width: the member's own type picks it, so a field never changes width by accident.
inline void WriteField(BufOut& out, uint8_t value)
{
    out.WriteUInt8(value);
}
inline void WriteField(BufOut& out, int8_t value)
{
    out.WriteInt8(value);
}
inline void WriteField(BufOut& out, uint16_t value)
{
    out.WriteUInt16(value);
}
inline void WriteField(BufOut& out, int16_t value)
{
    out.WriteInt16(value);
}
inline void WriteField(BufOut& out, uint32_t value)
{
    out.WriteUInt32(value);
}
inline void WriteField(BufOut& out, int32_t value)
{
    out.WriteInt32(value);
}
inline void WriteField(BufOut& out, uint64_t value)
{
    out.WriteUInt64(value);
}
inline void WriteField(BufOut& out, int64_t value)
{
    out.WriteInt64(value);
}
inline void WriteField(BufOut& out, double value)
{
    out.WriteDouble(value);
}
inline void WriteField(BufOut& out, float value)
{
    out.WriteFloat(value);
}
inline void WriteField(BufOut& out, const std::string& value)
{
    out.WriteString(value);
}
void WriteField(BufOut&, bool) = delete; // say which width a flag takes

// Every field in order, nothing between them.
template <typename... Fields> void WriteFields(BufOut& out, const Fields&... fields)
{
    (WriteField(out, fields), ...);
}

// Item id to count, written as id then count per entry in ascending id; the lists carry no count field.
using ItemCounts = std::map<int32_t, int32_t>;
void WriteItemCounts(BufOut& out, const ItemCounts& items);

// Key then value per entry, in ascending key order, without a count.
using TextMap = std::map<std::string, std::string>;
void WriteTextMap(BufOut& out, const TextMap& entries);

template <typename Message>
concept HasWireFields = requires(const Message& message)
{
    message.Fields();
};

template <typename Derived, uint8_t TypeNumber, typename Base = CSmessage> class ClientMessage : public Base
{
public:
    static constexpr uint8_t kType = TypeNumber;

    uint8_t Type() const final { return kType; }

    void WritePayload(BufOut& out) const override
    {
        if constexpr (HasWireFields<Derived>)
            std::apply([&out](const auto&... fields) { WriteFields(out, fields...); },
                       static_cast<const Derived&>(*this).Fields());
    }
};

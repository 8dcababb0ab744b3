/*
 * Lays typed values out in a flat byte buffer and finds them by one-byte code or by name.
 * DeclareKey gives each code the next free offset in the schema, and a record built on that schema
 * copies values to and from those offsets. The typed setters all end in SetBytes, which checks the
 * code, and the getters start from GetValue, which answers null until a value has been set.
 */
#include "effects/particles/key_values.h"

#include <algorithm>
#include <cstring>

namespace decls
{

uint32_t KeyValueSize(uint8_t code)
{
    // Indexed by the code's high four bits: 0x31 picks entry 3, 12 bytes, and 0xE0 picks entry 14,
    // 64 bytes. Offsets and copy limits both come from here.
    static constexpr uint32_t kSizes[16] = {1, 4, 4, 12, 12, 12, 24, 4, 12, 16, 4, 4, 4, 4, 64, 4};
    return kSizes[code >> 4];
}

int KeyList::Compare(std::string_view a, std::string_view b)
{
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        const auto ca = static_cast<unsigned char>(fold(a[i]));
        const auto cb = static_cast<unsigned char>(fold(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Keeps the pointer, not a copy of the text, so the name must outlive the list. Of two equal names
// the later one lands first, and Find returns its code.
void KeyList::Insert(const char* name, int32_t code)
{
    const std::string_view text(name);
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), text,
                                     [](const Entry& entry, std::string_view value)
                                     { return Compare({entry.name, static_cast<std::size_t>(entry.length)}, value) < 0; });
    entries_.insert(at, Entry{name, static_cast<int32_t>(text.size()), code});
}

// The result points into the vector, so a later Insert can invalidate it.
const KeyList::Entry* KeyList::LowerBound(std::string_view name) const
{
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                                     [](const Entry& entry, std::string_view value)
                                     { return Compare({entry.name, static_cast<std::size_t>(entry.length)}, value) < 0; });
    return at == entries_.end() ? nullptr : &*at;
}

int32_t KeyList::Find(std::string_view name) const
{
    const Entry* entry = LowerBound(name);
    if (entry == nullptr || Compare({entry->name, static_cast<std::size_t>(entry->length)}, name) != 0)
        return -1;
    return entry->code;
}

void KeySchema::DeclareKey(uint8_t code, const char* name)
{
    // Values are packed without alignment: after a 1-byte and a 12-byte key the next starts at
    // offset 13, which is why the getters copy with memcpy. A code declared again leaves its old
    // bytes unused.
    offsets_[code] = static_cast<int16_t>(totalSize_);
    totalSize_ = static_cast<uint16_t>(totalSize_ + KeyValueSize(code));
    codes_[keyCount_ % codes_.size()] = code;
    ++keyCount_;
    if (name != nullptr)
        names_.Insert(name, code);
}

// The buffer is sized from the schema's total at this moment and the schema is kept by pointer, so
// the keys must be declared first and the schema must outlive the record.
KeyValues::KeyValues(const KeySchema& schema)
    : schema_(&schema), buffer_(static_cast<std::size_t>(schema.TotalSize()) * 10, 0)
{
}

bool KeyValues::SetBytes(uint8_t code, const void* value, std::size_t size)
{
    const int16_t offset = schema_->Offset(code);
    if (offset < 0)
        return false;
    const std::size_t room = KeyValueSize(code);
    // A value shorter than the code's size leaves the remaining bytes as they were.
    std::memcpy(buffer_.data() + offset, value, std::min(size, room));
    // One bit per code in eight 32-bit words: code 0xF1 (241) is bit 17 of word 7.
    present_[code >> 5] |= 1u << (code & 31);
    ++changeCount_;
    return true;
}

bool KeyValues::SetFloat(uint8_t code, float value)
{
    return SetBytes(code, &value, sizeof value);
}

bool KeyValues::SetInt(uint8_t code, int32_t value)
{
    return SetBytes(code, &value, sizeof value);
}

bool KeyValues::SetVector(uint8_t code, float x, float y, float z)
{
    const float values[3] = {x, y, z};
    return SetBytes(code, values, sizeof values);
}

bool KeyValues::SetColour(uint8_t code, const Colour4& colour)
{
    const float values[4] = {colour.r, colour.g, colour.b, colour.a};
    return SetBytes(code, values, sizeof values);
}

bool KeyValues::SetVectorPair(uint8_t code, const std::array<float, 6>& values)
{
    return SetBytes(code, values.data(), sizeof(float) * values.size());
}

bool KeyValues::SetText(uint8_t code, std::string_view text)
{
    // Zero-filled and stored whole, so nothing of a longer earlier text remains behind a shorter
    // one.
    char value[64] = {};
    std::memcpy(value, text.data(), std::min<std::size_t>(text.size(), sizeof value - 1));
    return SetBytes(code, value, sizeof value);
}

const void* KeyValues::GetValue(uint8_t code) const
{
    if (!Has(code))
        return nullptr;
    return buffer_.data() + schema_->Offset(code);
}

float KeyValues::GetFloat(uint8_t code) const
{
    float value = 0.f;
    TryGetValue(code, value);
    return value;
}

int32_t KeyValues::GetInt(uint8_t code) const
{
    int32_t value = 0;
    if (const void* stored = GetValue(code))
        std::memcpy(&value, stored, sizeof value);
    return value;
}

bool KeyValues::TryGetValue(uint8_t code, float& out) const
{
    const void* stored = GetValue(code);
    if (stored == nullptr)
        return false;
    std::memcpy(&out, stored, sizeof out);
    return true;
}

bool KeyValues::TryGetVector(uint8_t code, float (&out)[3]) const
{
    const void* stored = GetValue(code);
    // Larger values pass too and give their first three floats.
    if (stored == nullptr || KeyValueSize(code) < sizeof out)
        return false;
    std::memcpy(out, stored, sizeof out);
    return true;
}

bool KeyValues::TryGetColour(uint8_t code, Colour4& out) const
{
    const void* stored = GetValue(code);
    if (stored == nullptr || KeyValueSize(code) != 16)
        return false;
    float values[4];
    std::memcpy(values, stored, sizeof values);
    out = {values[0], values[1], values[2], values[3]};
    return true;
}

std::string_view KeyValues::GetText(uint8_t code) const
{
    const void* stored = GetValue(code);
    if (stored == nullptr || KeyValueSize(code) != 64)
        return {};
    const auto* text = static_cast<const char*>(stored);
    // The view points into the record's own buffer, so a later SetText on the same code changes
    // what it shows.
    return {text, strnlen(text, 63)};
}

void SetNamedFloat(KeyValues& record, std::string_view name, float value)
{
    const int32_t code = record.Schema().FindCode(name);
    if (code >= 0)
        record.SetFloat(static_cast<uint8_t>(code), value);
}

} // namespace decls

// Particle parameters: a kind's key schema says which one-byte key codes it accepts, where each value lies
// in a parameter record and under which declaration names the codes can be given; a parameter record
// holds the values, a presence bit per code and a change count. A code's high four bits give its value's
// type and size. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace irr
{
class IrrlichtDevice;
}

namespace decls
{

// The size in bytes of the values of a key code.
uint32_t KeyValueSize(uint8_t code);

// Declaration names of a schema's codes, kept sorted: letters A to Z compare as lower case, and a name
// that is a prefix of another comes first.
class KeyList
{
public:
    struct Entry
    {
        const char* name;
        int32_t length;
        int32_t code;
    };

    virtual ~KeyList() = default;
    // Inserts at the name's sorted place, before entries that compare equal.
    void Insert(const char* name, int32_t code);
    // The first entry not below the name (lower bound); null when there is none.
    const Entry* LowerBound(std::string_view name) const;
    // The code of an entry whose name equals the name; -1 when there is none.
    int32_t Find(std::string_view name) const;
    std::size_t Count() const { return entries_.size(); }

    static int Compare(std::string_view a, std::string_view b);

private:
    std::vector<Entry> entries_;
};

class KeySchema
{
public:
    KeySchema() { offsets_.fill(-1); }

    // Appends the code's value at the end of the record (declaring a code again moves it there) and, with
    // a name, indexes the name.
    void DeclareKey(uint8_t code, const char* name = nullptr);
    int16_t Offset(uint8_t code) const { return offsets_[code]; }
    uint16_t KeyCount() const { return keyCount_; }
    uint16_t TotalSize() const { return totalSize_; }
    const KeyList& Names() const { return names_; }
    // The code declared under the name; -1 when there is none.
    int32_t FindCode(std::string_view name) const { return names_.Find(name); }

    // The engine device that the particle systems' set-up stores for the kind's use.
    irr::IrrlichtDevice* device = nullptr;

private:
    std::array<uint8_t, 256> codes_{};
    std::array<int16_t, 256> offsets_{};
    uint16_t keyCount_ = 0;
    uint16_t totalSize_ = 0;
    KeyList names_;
};

struct Colour4
{
    float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
};

// A parameter record on a schema.
class KeyValues
{
public:
    explicit KeyValues(const KeySchema& schema);

    const KeySchema& Schema() const { return *schema_; }
    uint32_t ChangeCount() const { return changeCount_; }
    void SetChangeCount(uint32_t count) { changeCount_ = count; }
    bool Has(uint8_t code) const { return (present_[code >> 5] >> (code & 31)) & 1u; }

    // Each set answers false and changes nothing for a code the schema does not declare; otherwise it
    // stores the value, marks it present and counts a change.
    bool SetFloat(uint8_t code, float value);
    bool SetInt(uint8_t code, int32_t value);
    bool SetVector(uint8_t code, float x, float y, float z);
    bool SetColour(uint8_t code, const Colour4& colour);
    bool SetVectorPair(uint8_t code, const std::array<float, 6>& values);
    // A text of up to 63 bytes (a longer one is cut), stored with its terminating zero.
    bool SetText(uint8_t code, std::string_view text);
    // The raw form: size bytes (at most the code's value size) copied in.
    bool SetBytes(uint8_t code, const void* value, std::size_t size);

    // The 4-byte value when present, else 0.
    float GetFloat(uint8_t code) const;
    int32_t GetInt(uint8_t code) const;
    // The value's bytes when present, else null.
    const void* GetValue(uint8_t code) const;
    // Copies the 4-byte value into out when present (true); otherwise out is unchanged (false).
    bool TryGetValue(uint8_t code, float& out) const;
    // The three floats at the code when present (size, position, direction or velocity codes).
    bool TryGetVector(uint8_t code, float (&out)[3]) const;
    bool TryGetColour(uint8_t code, Colour4& out) const;
    // The text at a texture-name code; empty when absent.
    std::string_view GetText(uint8_t code) const;

private:
    const KeySchema* schema_;
    std::vector<uint8_t> buffer_;
    std::array<uint32_t, 8> present_{};
    uint32_t changeCount_ = 0;
};

// Sets the float at the code the record's schema gives the name; a name the schema lacks is skipped.
void SetNamedFloat(KeyValues& record, std::string_view name, float value);

} // namespace decls

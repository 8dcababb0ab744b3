// Walks the entries of a declaration blob and reads the current entry's value as a number, a list of
// numbers or a text. Values written from XML are text; other producers may store binary integers,
// which the integer readers accept.
#pragma once

#include "core/byte_buffer.h"
#include "core/decls/declaration_registry.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace decls
{

class EntryReader
{
public:
    // The reader does not own the blob, which must outlive it.
    explicit EntryReader(std::span<const uint8_t> blob);
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // Moves to the next entry and records its key. With skipSeen, entries whose key was returned
    // before are passed over, so that the first (most specific) value of each key is the one read.
    // False at the end of the blob.
    bool NextUnique(bool skipSeen);

    std::string_view Key() const { return {cursor_.Key(), cursor_.KeyLength()}; }
    std::span<const uint8_t> Value() const { return {cursor_.Value(), cursor_.ValueLength()}; }

    // Decimal, or hexadecimal after "#" or "0x" or when hex digits appear ("1f" reads as 31); a value
    // that is not a number is read as a little-endian binary integer of up to 4 bytes. The default for
    // an empty or blank value.
    uint32_t GetInt(uint32_t defaultValue) const;
    // As GetInt, with a leading "-" negating the number; false, leaving out alone, for an empty value
    // or a lone "-".
    bool GetSignedInt(int32_t& out) const;
    // The whole value as one number; the default when it is not one or is longer than 63 bytes; 0 for
    // an empty value.
    float GetFloat(float defaultValue) const;
    // Up to count numbers separated by commas; returns how many were stored (0 for a value longer than
    // 1023 bytes).
    uint32_t GetFloats(float* values, uint32_t count) const;
    // A zero-terminated copy of the value, valid until the next call.
    const char* GetText();

private:
    ByteBuffer cursor_;
    std::unordered_set<std::string, FoldedKeyHash, FoldedKeyEqual> seenKeys_;
    char inlineText_[256];
    std::vector<char> heapText_;
};

} // namespace decls

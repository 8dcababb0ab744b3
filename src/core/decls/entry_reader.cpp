/*
 * Steps through the entries of a blob and converts the current value on demand. NextUnique has to
 * return true before a getter is used, because the getters all read the entry under the cursor.
 * Both integer getters share one parser that falls back to raw bytes, while the float getters copy
 * the value to the stack to give strtof a terminated string.
 */
#include "core/decls/entry_reader.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace decls
{
namespace
{

bool IsBlank(uint8_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::span<const uint8_t> WithoutTrailingBlanks(std::span<const uint8_t> value)
{
    std::size_t end = value.size();
    while (end > 0 && IsBlank(value[end - 1]))
        --end;
    return value.first(end);
}

// The first (up to 4) bytes of the value as a little-endian integer.
uint32_t BinaryInt(std::span<const uint8_t> value)
{
    uint32_t result = 0;
    // The bytes 01 02 give 0x0201, which is 513.
    for (std::size_t i = 0; i < value.size() && i < 4; ++i)
        result |= uint32_t{value[i]} << (8 * i);
    return result;
}

// The integer of a value in 32-bit arithmetic, or nothing for an empty or blank value (or a lone "-"
// when a minus is allowed).
std::optional<uint32_t> ReadInt(std::span<const uint8_t> value, bool allowMinus)
{
    // Blanks are trimmed for the text reading only; the binary fallback takes the whole value,
    // where a byte such as 0x20 may be data.
    const std::span<const uint8_t> text = WithoutTrailingBlanks(value);
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i == text.size())
        return std::nullopt;
    bool negative = false;
    if (allowMinus && text[i] == '-')
    {
        negative = true;
        if (++i == text.size())
            return std::nullopt;
    }
    uint32_t base = 10;
    if (text[i] == '#')
    {
        base = 16;
        i += 1;
    }
    else if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X'))
    {
        base = 16;
        i += 2;
    }

    const std::size_t start = i;
    uint32_t result = 0;
    for (std::size_t at = start; at < text.size();)
    {
        const uint8_t c = static_cast<uint8_t>(text[at] | 0x20); // lower case for letters
        uint32_t digit;
        if (text[at] >= '0' && text[at] <= '9')
            digit = text[at] - '0';
        else if (c >= 'a' && c <= 'f' && base == 16)
            digit = c - 'a' + 10;
        else if (c >= 'a' && c <= 'f')
        {
            // Hex digits without a prefix: the whole number is hexadecimal.
            base = 16;
            // Digits read so far were weighted by ten, so reading starts over: "12a" reaches 12,
            // restarts, and ends as 0x12a, 298. With base now 16 this happens at most once.
            result = 0;
            at = start;
            continue;
        }
        else
            return BinaryInt(value);
        // Unsigned arithmetic wraps, so 4294967296 reads as 0.
        result = result * base + digit;
        ++at;
    }
    return negative ? 0u - result : result;
}

} // namespace

EntryReader::EntryReader(std::span<const uint8_t> blob) : cursor_(ByteBuffer::View(blob)) {}

EntryReader::~EntryReader() = default;

bool EntryReader::NextUnique(bool skipSeen)
{
    while (cursor_.NextEntry())
    {
        // The key is recorded even when skipSeen is false, so a later call with skipSeen passes
        // over it. Keys differing only in ASCII case count as one.
        const bool firstTime = seenKeys_.emplace(Key()).second;
        if (firstTime || !skipSeen)
            return true;
    }
    return false;
}

uint32_t EntryReader::GetInt(uint32_t defaultValue) const
{
    return ReadInt(Value(), false).value_or(defaultValue);
}

bool EntryReader::GetSignedInt(int32_t& out) const
{
    const std::optional<uint32_t> result = ReadInt(Value(), true);
    if (result)
        out = static_cast<int32_t>(*result);
    return result.has_value();
}

float EntryReader::GetFloat(float defaultValue) const
{
    const std::span<const uint8_t> text = WithoutTrailingBlanks(Value());
    // 63 bytes leave room for the terminator in the 64-byte copy.
    if (text.size() > 63)
        return defaultValue;
    if (text.empty())
        return 0.0f;
    char copy[64];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    char* end = nullptr;
    const float result = std::strtof(copy, &end);
    // Anything left after the number, as in "1.5x", gives the default.
    return end == copy + text.size() ? result : defaultValue;
}

uint32_t EntryReader::GetFloats(float* values, uint32_t count) const
{
    const std::span<const uint8_t> text = Value();
    if (text.size() > 1023)
        return 0;
    char copy[1024];
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    const char* at = copy;
    for (uint32_t i = 0; i < count; ++i)
    {
        char* end = nullptr;
        // An empty item keeps its place: "1,,3" stores 1, 0, 3. An empty value stores a single 0
        // and returns 1.
        values[i] = std::strtof(at, &end); // 0 when nothing parses
        at = end;
        while (IsBlank(static_cast<uint8_t>(*at)))
            ++at;
        if (*at != ',')
            return i + 1;
        ++at;
    }
    return count;
}

const char* EntryReader::GetText()
{
    const std::span<const uint8_t> value = Value();
    char* text = inlineText_;
    // 255 bytes still fit inline with their terminator; longer values use the heap buffer, which
    // grows when needed and is reused.
    if (value.size() >= sizeof(inlineText_))
    {
        if (heapText_.size() < value.size() + 1)
            heapText_.resize(value.size() + 1);
        text = heapText_.data();
    }
    if (!value.empty())
        std::memcpy(text, value.data(), value.size());
    text[value.size()] = '\0';
    return text;
}

} // namespace decls

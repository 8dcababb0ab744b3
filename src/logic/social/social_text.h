// Texts the social windows read back from their widgets and the server.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

// The text read as a decimal integer the way the C library's atoi does (leading blanks, an optional sign,
// the digits up to the first other character; none gives 0), held at the 32-bit limits instead of
// overflowing.
inline int32_t LeadingInteger(std::wstring_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == L' ' || (text[at] >= L'\t' && text[at] <= L'\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
    {
        value = value * 10 + (text[at] - L'0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

/*
 * Converts between wide strings, one code point per wchar_t, and UTF-8 bytes. Neither direction
 * fails: what cannot be converted is replaced by U+FFFD and the conversion goes on, so a caller
 * cannot tell a replacement from a U+FFFD in the input.
 */
#include "core/utf8.h"

#include <cstdint>

std::string WideToUtf8(std::wstring_view text)
{
    std::string utf8;
    utf8.reserve(text.size());
    for (wchar_t character : text)
    {
        uint32_t code = static_cast<uint32_t>(character);
        // Surrogates are replaced one by one; a pair is not joined into one character.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        if (code < 0x80)
        {
            utf8.push_back(static_cast<char>(code));
        }
        else if (code < 0x800)
        {
            utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000)
        {
            // U+20AC takes this branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
            utf8.push_back(static_cast<char>(0xE0 | (code >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else
        {
            utf8.push_back(static_cast<char>(0xF0 | (code >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return utf8;
}

std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring wide;
    wide.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // an impossible lead.
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
        uint32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        size_t taken = 1;
        // A sequence cut off by the end of the text is rejected before its missing bytes are read.
        bool valid = length != 0 && i + length <= text.size();
        for (; valid && taken < length; ++taken)
        {
            const auto next = static_cast<unsigned char>(text[i + taken]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no characters.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused.
        if (valid && (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        wide.push_back(valid ? static_cast<wchar_t>(code) : L'\uFFFD');
        // After a bad sequence only its first byte is skipped: E2 82 41 gives two U+FFFD and then
        // 'A'.
        i += valid ? length : 1;
    }
    return wide;
}

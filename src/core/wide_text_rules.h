// The rules between 8-bit and wide text, side by side. None of them decodes: each maps one character to
// one character (UTF-8 text goes through core/utf8.h instead). They differ on purpose:
//
//   text                          8-bit to wide                      wide to 8-bit
//   server texts shown            WidenBytes: the byte's value,      -
//                                 0 to 255
//   wide texts written to the log -                                  NarrowForLog: ASCII kept, every
//                                                                    other character '?'
//   the interface toolkit         WidenSignExtended: the byte's      NarrowToLowByte: the character's
//   (qvgui::widen, qvgui::narrow) sign extended, as the engine's     low 8 bits
//                                 strings do
//
// So a server byte 0xE9 shows as U+00E9, while the toolkit reads the same byte from a layout file as
// 0xFFFFFFE9, and both come back as 0xE9 through NarrowToLowByte.
#pragma once

#include <cwctype>
#include <string>

inline std::wstring WidenBytes(const std::string& text)
{
    std::wstring wide;
    for (char c : text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

inline std::string NarrowForLog(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow.push_back(c >= 0 && c < 0x80 ? static_cast<char>(c) : '?');
    return narrow;
}

constexpr wchar_t WidenSignExtended(char c)
{
    return static_cast<wchar_t>(static_cast<signed char>(c));
}

constexpr char NarrowToLowByte(wchar_t c)
{
    return static_cast<char>(c & 0xff);
}

// A whole text, character by character as WidenSignExtended.
inline std::wstring WidenSignExtendedText(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// A whole text, character by character as NarrowToLowByte.
inline std::string NarrowToLowBytes(const std::wstring& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t c : text)
        narrow.push_back(NarrowToLowByte(c));
    return narrow;
}

// Player names as the social windows compare them: the ASCII capitals A to Z fold to a to z, every other
// character compares by its code; a name that is a prefix of the other is the smaller.
constexpr wchar_t FoldAsciiCapital(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}
inline bool FoldedNameLess(const std::wstring& a, const std::wstring& b)
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i)
        if (FoldAsciiCapital(a[i]) != FoldAsciiCapital(b[i]))
            return FoldAsciiCapital(a[i]) < FoldAsciiCapital(b[i]);
    return a.size() < b.size();
}
inline bool FoldedNameEqual(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && !FoldedNameLess(a, b) && !FoldedNameLess(b, a);
}
struct FoldedNameOrder
{
    bool operator()(const std::wstring& a, const std::wstring& b) const { return FoldedNameLess(a, b); }
};

// The text in capitals, as the windows' search fields compare names.
inline std::wstring UpperWide(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

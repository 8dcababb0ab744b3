// The client shows server texts byte by byte as wide characters, and logs wide texts as ASCII.
#pragma once

#include <string>

inline std::wstring WidenBytes(const std::string& text)
{
    std::wstring wide;
    for (char c : text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

// Characters outside ASCII become '?'.
inline std::string NarrowForLog(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow.push_back(c >= 0 && c < 0x80 ? static_cast<char>(c) : '?');
    return narrow;
}

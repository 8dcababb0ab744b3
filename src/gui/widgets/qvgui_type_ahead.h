// Type-to-find in lists: characters typed in quick succession build a prefix, a held key (the same single
// character repeated) keeps it at that one character, and the items are compared with it ignoring the case
// of A to Z.
#pragma once

#include <irrString.h>

#include <cstdint>

namespace qvgui
{

struct TypeAheadPrefix
{
    static constexpr std::uint64_t kWindowMs = 500;

    // The prefix after typing the character at the time (milliseconds).
    const irr::core::stringw& type(wchar_t character, std::uint64_t now)
    {
        const irr::core::stringw typed(&character, 1);
        if (now - lastTime < kWindowMs)
        {
            if (text != typed)
                text += typed;
        }
        else
        {
            text = typed;
        }
        lastTime = now;
        return text;
    }

    irr::core::stringw text;
    std::uint64_t lastTime = 0;
};

inline bool startsWithIgnoringCase(const irr::core::stringw& text, const irr::core::stringw& prefix)
{
    if (text.size() < prefix.size())
        return false;
    auto fold = [](wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch + 32) : ch; };
    for (irr::u32 i = 0; i < prefix.size(); ++i)
        if (fold(text[i]) != fold(prefix[i]))
            return false;
    return true;
}

} // namespace qvgui

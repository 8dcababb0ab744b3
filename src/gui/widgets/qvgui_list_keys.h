// The keys of the lists: moving the selection by the navigation keys, and type-to-find, where characters
// typed in quick succession build a prefix, a held key (the same single character repeated) keeps it at
// that one character, and the items are compared with it ignoring the case of A to Z.
#pragma once

#include <Keycodes.h>
#include <irrString.h>

#include <cstdint>

namespace qvgui
{

// Where a key moves the selection from the current row: Down, Up, Home, End, and Page Down and Page Up by
// a page of rows. Without a page (no row height) the page keys do nothing.
struct KeyMove
{
    enum Kind
    {
        NotNavigation,
        Stays,
        Moves
    };
    Kind kind;
    // Not limited to the rows.
    irr::s32 target;
};

inline KeyMove navigationMove(irr::EKEY_CODE key, irr::s32 current, irr::s32 count, irr::s32 page)
{
    switch (key)
    {
    case irr::KEY_DOWN:
        return {KeyMove::Moves, current + 1};
    case irr::KEY_UP:
        return {KeyMove::Moves, current - 1};
    case irr::KEY_HOME:
        return {KeyMove::Moves, 0};
    case irr::KEY_END:
        return {KeyMove::Moves, count - 1};
    case irr::KEY_NEXT:
        return page > 0 ? KeyMove{KeyMove::Moves, current + page} : KeyMove{KeyMove::Stays, current};
    case irr::KEY_PRIOR:
        return page > 0 ? KeyMove{KeyMove::Moves, current - page} : KeyMove{KeyMove::Stays, current};
    default:
        return {KeyMove::NotNavigation, current};
    }
}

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

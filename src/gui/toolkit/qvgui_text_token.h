// A piece of rich text: a wide text with its colour, optional click handlers (a link) and whether its
// blanks may break a line. The chat builds most of them; the token list box shows them.
#pragma once

#include <SColor.h>
#include <irrString.h>
#include <rect.h>

#include <cstdint>
#include <functional>
#include <string>

namespace qvgui
{

struct QVGUITextToken
{
    using ClickHandler = std::function<void(const QVGUITextToken&)>;

    QVGUITextToken(irr::u32 noWrapFlag, const irr::core::stringw& tokenText, irr::video::SColor tokenColor,
                   ClickHandler leftClick = {}, ClickHandler rightClick = {})
        : text(tokenText), fullText(tokenText), color(tokenColor), onLeftClick(std::move(leftClick)),
          onRightClick(std::move(rightClick)), noWrap(noWrapFlag)
    {
    }

    // What is drawn; after line breaking, the part of the text on one line.
    irr::core::stringw text;
    // The whole text as its maker set it; line breaking copies it into every piece.
    irr::core::stringw fullText;
    irr::video::SColor color;
    ClickHandler onLeftClick;
    ClickHandler onRightClick;
    // Non-zero: a blank inside the token is no place to break a line.
    irr::u32 noWrap;
    // The pointer was inside rect at the last mouse move.
    bool hovered = false;
    // Where the token was last drawn, on the screen.
    irr::core::recti rect{0, 0, 0, 0};
    // The token was on a line in view at the last draw.
    bool visible = false;

    // What the token is (the chat's link kinds: 0 plain text, 1 item, 2 place, 4 squad) and the text its
    // click handlers act on.
    int32_t kind = 0;
    irr::core::stringw payload;
    // Place links: the name part, the station's name once known and the station id (-1: none).
    std::string linkName;
    std::string stationName;
    int32_t stationId = -1;
};

} // namespace qvgui

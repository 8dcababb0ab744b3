// A font of fixed-width cells that records what it is asked to draw.
#pragma once

#include <IGUIFont.h>

#include <vector>

// Gives text a size that can be worked out by hand, each character being one cell of kWidth by
// kHeight. Drawing paints nothing: each draw call is appended as a DrawnText for the test to
// compare, without the clip rectangle.
struct DrawnText
{
    irr::core::stringw text;
    irr::core::recti position;
    irr::video::SColor color;
    bool hcenter;
    bool vcenter;
};

class FixedWidthFont : public irr::gui::IGUIFont
{
public:
    static constexpr irr::u32 kWidth = 8;
    static constexpr irr::u32 kHeight = 12;

    // The width of the longest line; lines end at CR or LF.
    irr::core::dimension2du getDimension(const wchar_t* text) const override
    {
        irr::u32 widest = 0, current = 0, lines = 1;
        for (; text && *text; ++text)
        {
            // CR and LF each end a line, so the pair counts twice. "ab\ncde" measures 24 by 24,
            // null or empty text 0 by 12.
            if (*text == L'\r' || *text == L'\n')
            {
                ++lines;
                current = 0;
                continue;
            }
            current += kWidth;
            widest = current > widest ? current : widest;
        }
        return {widest, lines * kHeight};
    }
    void draw(const irr::core::stringw& text, const irr::core::recti& position, irr::video::SColor color,
              bool hcenter, bool vcenter, const irr::core::recti*) override
    {
        drawn.push_back({text, position, color, hcenter, vcenter});
    }
    irr::s32 getCharacterFromPos(const wchar_t* text, irr::s32 x) const override
    {
        // x 17 falls in cell 2, a hit only if the text has three characters or more. Line breaks
        // take a cell here, unlike in getDimension.
        const irr::s32 index = x / static_cast<irr::s32>(kWidth);
        irr::s32 length = 0;
        while (text && text[length])
            ++length;
        return index < length ? index : -1;
    }
    irr::gui::EGUI_FONT_TYPE getType() const override { return irr::gui::EGFT_CUSTOM; }
    void setKerningWidth(irr::s32) override {}
    // Stored for reading back; getDimension does not add it.
    void setKerningHeight(irr::s32 kerning) override { kerningHeight = kerning; }
    irr::s32 getKerningWidth(const wchar_t* = nullptr, const wchar_t* = nullptr) const override { return 0; }
    irr::s32 getKerningHeight() const override { return kerningHeight; }
    void setInvisibleCharacters(const wchar_t*) override {}

    std::vector<DrawnText> drawn;
    irr::s32 kerningHeight = 0;
};

// The list box of plain text items: one text per item, broken into display lines at line breaks and, with
// word wrap on, at the list's width, with an optional icon and per-item colours. Selection, scrolling,
// the fading scroll bar, drawing, keys and signals are the token list box's: a plain item is one token
// in the item's colours.
#pragma once

#include "gui/widgets/qvgui_beta_list_box.h"

namespace qvgui
{

class QVGUIListBox : public beta::QVGUIListBox
{
public:
    // clip off lets the list (and its scroll bar) draw outside its parent, as a drop-down list does.
    QVGUIListBox(QVGUIEnvironment* environment, IGUIElement* parent, s32 id, bool clip, bool drawBack,
                 bool drawBorder, bool moveOverSelect, const irr::core::recti& rectangle);

    using beta::QVGUIListBox::getContentHeight;
    using beta::QVGUIListBox::getContentWidth;
    // The heights and widths after a recalculation without force.
    s32 getContentHeight() { return getContentHeight(false); }
    s32 getContentWidth() { return getContentWidth(false); }

    // Replaces the item's text and icon and breaks its lines again; the heights follow at the next
    // recalculation.
    void setItem(u32 index, const wchar_t* text, s32 icon);

    // The item's display lines as texts.
    std::vector<stringw> getItemLines(u32 index) const;

protected:
    u32 breakIntoLines(const Item& item, s32 width, irr::gui::IGUIFont* font,
                       std::vector<TokenLine>& lines) const override;
};

} // namespace qvgui

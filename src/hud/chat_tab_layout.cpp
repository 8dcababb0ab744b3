// The chat tab frame's layout, hit test and drawing.
#include "hud/chat_tab_frame.h"

#include "gui/skin/qvgui_sprite_bank.h"
#include "hud/chat_tab_drawing.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cstdlib>

namespace qvgui::chatframe
{
namespace
{

using irr::core::position2di;
using irr::core::recti;
using irr::video::SColor;

// Space between neighbouring unpinned tabs; pinned ones have a separator line instead.
constexpr irr::s32 kTabGap = 2;
// Opened in front of the tab before which the dragged one would land.
constexpr irr::s32 kDropGap = 20;
// Width kept free at each end of a strip that is too wide, for its scroll buttons.
constexpr irr::s32 kScrollRoom = 14;

recti KeptInside(recti rect, const recti& outer)
{
    rect.clipAgainst(outer);
    return rect;
}

// Centres in height only; x is the left edge of the result. Something taller than its surroundings
// sticks out on both sides.
recti Centred(const recti& around, irr::s32 x, irr::core::dimension2di size)
{
    const irr::s32 top = around.UpperLeftCorner.Y + (around.getHeight() - size.Height) / 2;
    return recti(x, top, x + size.Width, top + size.Height);
}

} // namespace

// The fixed font wins over the skin's. May return null, and then measure() gives the text no size
// and drawTab draws none.
irr::gui::IGUIFont* QVGUIChatFrame::tabFont() const
{
    if (fixedFont_ != nullptr)
        return fixedFont_;
    irr::gui::IGUISkin* skin = getElementEnvironment() != nullptr
                                   ? getElementEnvironment()->getEngineEnvironment()->getSkin()
                                   : nullptr;
    return skin != nullptr ? skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(9)) : nullptr;
}

// Builds the record for one strip with the tab's corner at 0, 0; rowLayout and rowsLayout then
// move it into place. The tab's record for the other strip is left alone.
void QVGUIChatFrame::measure(ChatTab* tab, bool pinnedStrip) const
{
    TabLayoutRecord& r = pinnedStrip ? tab->pinnedRecord : tab->unpinnedRecord;
    // Drops the position from the last layout; without this the moves would pile up.
    r = {};
    r.font = tabFont();
    irr::s32 tw = 0, th = 0;
    if (r.font != nullptr)
    {
        const irr::core::dimension2du size = r.font->getDimension(tab->caption.c_str());
        tw = static_cast<irr::s32>(size.Width);
        th = static_cast<irr::s32>(size.Height);
    }
    r.text = recti(0, 0, tw, th);
    const irr::s32 bw = sizes_.close.Width, bh = sizes_.close.Height;
    if (pinnedStrip)
    {
        const irr::s32 vh = sizes_.chevron.Height;
        // Text, 6 pixels, close button, with 10 pixels of margin on both sides. A 40 wide caption
        // and a 12 wide button give 58 of content and a 78 wide tab.
        r.close = recti(tw + 6, 0, tw + 6 + bw, bh);
        const irr::s32 contentWidth = tw + 6 + bw;
        const irr::s32 contentHeight = std::max(th, bh);
        // The lower of the two is pushed down to the middle of the higher one, then both are
        // centred in the tab together.
        if (th < bh)
            r.text += position2di(0, (bh - th) / 2);
        else
            r.close += position2di(0, (th - bh) / 2);
        r.tab = recti(0, 0, contentWidth + 20, vh);
        const position2di shift(10, (vh - contentHeight) / 2);
        r.text += shift;
        r.close += shift;
        return;
    }
    const irr::s32 eh = sizes_.edge.Height, ew = sizes_.edge.Width;
    r.tab = recti(1, 0, tw + 21, eh - 1);
    // Without a close button its rectangle stays empty, which hitTest and drawTab take to mean
    // there is none.
    if (tab->closable)
    {
        const irr::s32 top = (eh - 1 - bh) / 2;
        // The button ends 4 pixels before the tab's right edge. With a 40 wide caption and a 12
        // wide button, the text runs from 4 to 44 and the button from 46 to 58 in a tab of 62.
        r.close = recti(tw + 18 - bw, top, tw + 18, top + bh);
        r.text += position2di((14 - bw) / 2 + 3, (eh - 1 - th) / 2);
    }
    else
        r.text += position2di(10, (eh - 1 - th) / 2);
    r.tab = recti(0, 0, tw + 22, eh);
    // Clipped to the tab, in case the edge images are wider than it.
    r.leftEdge = KeptInside(recti(0, 0, ew, eh), r.tab);
    r.rightEdge = KeptInside(recti(tw + 22 - ew, 0, tw + 22, eh), r.tab);
    r.middle = recti(r.leftEdge.LowerRightCorner.X, 0, r.rightEdge.UpperLeftCorner.X, eh - 1);
    // The last pixel row is kept apart from the middle, because drawTab paints it opaque and the
    // rest translucent.
    r.bottomLine = recti(r.leftEdge.LowerRightCorner.X, eh - 1, r.rightEdge.UpperLeftCorner.X, eh);
}

// Sets the tabs side by side from the left without regard to the width of the area. The bounds may
// therefore be wider than the area, which is how layout() notices that scrolling is needed.
void QVGUIChatFrame::rowLayout(ChatTabPositioner& strip) const
{
    strip.separators.clear();
    strip.rows.assign(1, strip.tabs);
    strip.rowRects.assign(1, strip.area);
    const recti& area = strip.area;
    const irr::s32 bandTop = area.UpperLeftCorner.Y + (area.getHeight() - 12) / 2;
    irr::s32 x = area.UpperLeftCorner.X;
    strip.bounds = recti(area.UpperLeftCorner, area.UpperLeftCorner);
    bool first = true;
    for (ChatTab* tab : strip.tabs)
    {
        measure(tab, true);
        // Separators stand between tabs, so the first has none before it. From x 100, tabs of 78
        // and 50 give 100 to 178, a separator at 178 and 179 to 229.
        if (!first)
        {
            strip.separators.emplace_back(x, bandTop, x + 1, bandTop + 12);
            ++x;
        }
        first = false;
        tab->pinnedRecord.move(x, area.UpperLeftCorner.Y);
        x += tab->pinnedRecord.tab.getWidth();
        strip.bounds.addInternalPoint(tab->pinnedRecord.tab.LowerRightCorner);
    }
}

// Spreads the tabs over as many rows as fit the height: all start in the first row, and rows that
// are too full hand their last tab down while that evens out the widths. dropTab may be null.
void QVGUIChatFrame::rowsLayout(ChatTabPositioner& strip, ChatTab* dropTab) const
{
    const recti& area = strip.area;
    for (ChatTab* tab : strip.tabs)
        measure(tab, false);
    // At least 1, since the height is zero without sprites and is divided by below.
    const irr::s32 d = std::max(1, sizes_.edge.Height);
    const irr::s32 rowCount = std::max(1, area.getHeight() / d);
    strip.rows.assign(static_cast<size_t>(rowCount), {});
    strip.rows[0] = strip.tabs;
    const auto width = [](const std::vector<ChatTab*>& row)
    {
        irr::s32 w = 0;
        for (const ChatTab* tab : row)
            w += tab->unpinnedRecord.tab.getWidth();
        return w + (row.empty() ? 0 : kTabGap * static_cast<irr::s32>(row.size() - 1));
    };
    // Tabs only ever move down, so the loop ends. The last row has nowhere to pass tabs and may
    // stay too wide; layout() then makes the strip scroll.
    for (bool moved = true; moved;)
    {
        moved = false;
        for (size_t i = 0; i + 1 < strip.rows.size(); ++i)
        {
            std::vector<ChatTab*>& row = strip.rows[i];
            std::vector<ChatTab*>& next = strip.rows[i + 1];
            const irr::s32 w = width(row);
            if (row.empty() || w < area.getWidth())
                continue;
            const irr::s32 tabWidth = row.back()->unpinnedRecord.tab.getWidth();
            // A gap goes with the tab only if another tab stays in the row; likewise the next row
            // gains one only if it wasn't empty.
            const irr::s32 rowAfter = w - tabWidth - (row.size() >= 2 ? kTabGap : 0);
            const irr::s32 nextAfter = width(next) + tabWidth + (next.empty() ? 0 : kTabGap);
            // In a 200 wide area, tabs of 100, 70 and 56 take 230 with gaps. Moving the last
            // leaves 172 and 56, a difference of 116 instead of 230, so it moves. A single tab
            // that is too wide gains nothing and stays.
            if (std::abs(rowAfter - nextAfter) < std::abs(w - width(next)))
            {
                // Goes to the front, so reading the rows one after another still gives the order
                // of the strip.
                next.insert(next.begin(), row.back());
                row.pop_back();
                moved = true;
            }
        }
    }
    // Unused rows at the end would count in the bounds; the first row stays even when empty.
    while (strip.rows.size() > 1 && strip.rows.back().empty())
        strip.rows.pop_back();
    strip.rowRects.clear();
    strip.bounds = recti(area.UpperLeftCorner, area.UpperLeftCorner);
    for (size_t i = 0; i < strip.rows.size(); ++i)
    {
        const irr::s32 top = area.UpperLeftCorner.Y + static_cast<irr::s32>(i) * d;
        strip.rowRects.emplace_back(area.UpperLeftCorner.X, top, area.LowerRightCorner.X, top + d);
        irr::s32 x = area.UpperLeftCorner.X;
        for (ChatTab* tab : strip.rows[i])
        {
            if (tab == dropTab)
                x += kDropGap;
            tab->unpinnedRecord.move(x, top);
            x += tab->unpinnedRecord.tab.getWidth() + kTabGap;
            // Takes the tab's corner and not x, so the gap after the last tab doesn't count as
            // width.
            strip.bounds.addInternalPoint(tab->unpinnedRecord.tab.LowerRightCorner);
        }
        strip.bounds.addInternalPoint(position2di(area.UpperLeftCorner.X, top + d));
    }
}

// Computes every rectangle that drawing and hitTest use. The pinned strip comes first, because its
// right end decides where the unpinned strip starts unless the layout mode is 2.
void QVGUIChatFrame::layout()
{
    tabLayoutRect_ = getRelativePosition();
    // draw() compares this with the current rectangle, so a moved or resized frame is laid out
    // again without a flag.
    laidOut_ = AbsoluteRect;
    const irr::s32 X1 = AbsoluteRect.UpperLeftCorner.X, Y1 = AbsoluteRect.UpperLeftCorner.Y;
    const irr::s32 X2 = AbsoluteRect.LowerRightCorner.X, Y2 = AbsoluteRect.LowerRightCorner.Y;
    const irr::s32 W = RelativeRect.getWidth(), H = RelativeRect.getHeight();
    const irr::s32 vw = sizes_.chevron.Width, vh = sizes_.chevron.Height;
    const bool anyPinned = pinnedCount_ > 0;

    // The pinned strip.
    areaA_ = recti(X1 + 8, Y2, X2 - 8, Y2 + vh);
    // At first the room between the chevrons for placing the tabs; from here on narrowed to the
    // part where pinned tabs are visible and can be hit.
    innerA_ = areaA_;
    if (anyPinned)
    {
        innerA_.UpperLeftCorner.X += vw;
        innerA_.LowerRightCorner.X -= vw;
    }
    pinnedStrip_.collect(tabs_, true);
    pinnedStrip_.area = innerA_;
    rowLayout(pinnedStrip_);
    const recti pinnedArea = innerA_;
    innerA_ = KeptInside(pinnedStrip_.bounds, pinnedArea);
    if (pinnedStrip_.bounds.getWidth() > pinnedArea.getWidth() ||
        pinnedStrip_.bounds.getHeight() > pinnedArea.getHeight())
    {
        innerA_ = pinnedArea;
        innerA_.UpperLeftCorner.X += kScrollRoom;
        innerA_.LowerRightCorner.X -= kScrollRoom;
        // With bounds of 300 in 250, the visible part is 250 - 28 = 222 and the limit 300 - 222 =
        // 78. Fully scrolled, the strip moves by 14 - 78 = -64 and ends at 236, just before the
        // right button.
        pinnedLimit_ = std::max(0, pinnedStrip_.bounds.getWidth() - pinnedArea.getWidth() + 2 * kScrollRoom);
        // Pulls the offset back when tabs have gone or the frame has grown, so the strip can't
        // stay scrolled past its end.
        pinnedScroll_ = std::min(pinnedScroll_, pinnedLimit_);
        pinnedStrip_.move(kScrollRoom - pinnedScroll_, 0);
    }
    else
    {
        pinnedScroll_ = pinnedLimit_ = 0;
        // A strip that fits ends with a chevron right behind its last tab and leaves the rest of
        // the width to the unpinned tabs.
        areaA_.LowerRightCorner.X = innerA_.LowerRightCorner.X + vw;
    }

    // The unpinned strip.
    ChatTab* dropTab = nullptr;
    // A drop behind the last tab has an index equal to the size of the list; there is no tab to
    // open a gap for.
    if (dragged_ != nullptr && dropIndex_ >= 0 && dropIndex_ < static_cast<irr::s32>(tabs_.size()))
        dropTab = tabs_[static_cast<size_t>(dropIndex_)];
    // In mode 2 the strip takes the frame's relative rectangle, offset by its absolute corner;
    // otherwise it starts 8 pixels right of the pinned strip, just below the frame.
    if (layoutMode_ == 2)
        areaB_ = RelativeRect + position2di(X1, Y1);
    else
        areaB_ = recti(areaA_.LowerRightCorner.X + 8, Y2 + 1, X1 + W, Y2 + H);
    unpinnedStrip_.collect(tabs_, false);
    unpinnedStrip_.area = areaB_;
    rowsLayout(unpinnedStrip_, dropTab);
    // Copied before the scroll buttons may make areaB_ higher, so the clipping of the tabs keeps
    // the original height.
    innerB_ = areaB_;
    if (unpinnedStrip_.bounds.getWidth() > areaB_.getWidth() ||
        unpinnedStrip_.bounds.getHeight() > areaB_.getHeight())
    {
        innerB_.UpperLeftCorner.X += kScrollRoom;
        innerB_.LowerRightCorner.X -= kScrollRoom;
        unpinnedLimit_ = std::max(0, unpinnedStrip_.bounds.getWidth() - areaB_.getWidth() + 2 * kScrollRoom);
        unpinnedScroll_ = std::min(unpinnedScroll_, unpinnedLimit_);
        unpinnedStrip_.move(kScrollRoom - unpinnedScroll_, 0);
    }
    else
        unpinnedScroll_ = unpinnedLimit_ = 0;

    // Decorations.
    const irr::s32 cw = sizes_.corner.Width, ch = sizes_.corner.Height;
    leftCorner_ = recti(X1, Y2 - ch, X1 + cw, Y2);
    rightCorner_ = recti(X2 - cw, Y2 - ch, X2, Y2);
    bottomBand_ = recti(X1 + cw, Y2 - ch, X2 - cw, Y2 - 1);
    // The shaded band is 20 pixels high at shade 0 and 120 at shade 1; the fade above it reaches
    // to the top of the frame.
    const irr::s32 g = static_cast<irr::s32>(shade_ * 100.f) + 20;
    shadeRect_ = recti(X1 + 1, Y2 - ch - g, X2, Y2 - ch);
    fadeRect_ = recti(X1 + 1, Y1, X2, shadeRect_.UpperLeftCorner.Y);
    // The side lines are at most 120 pixels long and end at the top of a lower frame.
    const irr::s32 borderTop = std::max(Y1, Y2 - ch - 120);
    leftBorder_ = recti(X1, borderTop, X1 + 1, Y2 - ch);
    rightBorder_ = recti(X2, borderTop, X2 + 1, Y2 - ch);
    lines_.clear();
    leftChevron_ = rightChevron_ = stripBackground_ = recti();
    if (anyPinned)
    {
        // Opens the clipping up to the top of the frame. The pinned tabs' own rectangles don't
        // change, so hits on them still need a point inside the tab.
        innerA_.UpperLeftCorner.Y = Y1;
        leftChevron_ = KeptInside(recti(areaA_.UpperLeftCorner.X, areaA_.UpperLeftCorner.Y,
                                        areaA_.UpperLeftCorner.X + vw, areaA_.LowerRightCorner.Y), areaA_);
        rightChevron_ = KeptInside(recti(areaA_.LowerRightCorner.X - vw, areaA_.UpperLeftCorner.Y,
                                         areaA_.LowerRightCorner.X, areaA_.LowerRightCorner.Y), areaA_);
        stripBackground_ = recti(areaA_.UpperLeftCorner.X + vw, areaA_.UpperLeftCorner.Y,
                                 areaA_.LowerRightCorner.X - vw, areaA_.LowerRightCorner.Y);
        const irr::s32 bottom = areaA_.LowerRightCorner.Y - 1;
        // With pinned tabs the outline is broken at the strip: one line under it between the
        // chevrons, and one from either corner piece to the chevron next to it. Otherwise a single
        // line closes the frame.
        lines_.push_back({{leftChevron_.LowerRightCorner.X, bottom}, {rightChevron_.UpperLeftCorner.X, bottom}});
        lines_.push_back({{leftCorner_.LowerRightCorner.X, Y2 - 1}, leftChevron_.UpperLeftCorner});
        lines_.push_back({{rightChevron_.LowerRightCorner.X, rightChevron_.UpperLeftCorner.Y},
                          {rightCorner_.UpperLeftCorner.X, Y2 - 1}});
    }
    else
        lines_.push_back({{leftCorner_.UpperLeftCorner.X, Y2 - 1}, {rightCorner_.LowerRightCorner.X, Y2 - 1}});

    // Scroll buttons.
    const irr::core::dimension2di sb = sizes_.scroll;
    // Emptied every time, so the buttons of a strip that fits again can be neither drawn nor hit.
    pinnedLeftButton_ = pinnedRightButton_ = pinnedLeftHit_ = pinnedRightHit_ = recti();
    unpinnedLeftButton_ = unpinnedRightButton_ = unpinnedLeftHit_ = unpinnedRightHit_ = recti();
    if (pinnedLimit_ > 0)
    {
        pinnedLeftButton_ = Centred(areaA_, leftChevron_.LowerRightCorner.X, sb);
        pinnedRightButton_ = Centred(areaA_, rightChevron_.UpperLeftCorner.X - sb.Width, sb);
        // Wider than the button itself: the chevron beside it scrolls too.
        pinnedLeftHit_ = recti(areaA_.UpperLeftCorner.X, areaA_.UpperLeftCorner.Y,
                               areaA_.UpperLeftCorner.X + vw + sb.Width, areaA_.LowerRightCorner.Y);
        pinnedRightHit_ = recti(areaA_.LowerRightCorner.X - vw - sb.Width, areaA_.UpperLeftCorner.Y,
                                areaA_.LowerRightCorner.X, areaA_.LowerRightCorner.Y);
    }
    if (unpinnedLimit_ > 0)
    {
        // A row lower than the button would leave part of the button outside its hit area.
        if (areaB_.getHeight() < sb.Height)
            areaB_.LowerRightCorner.Y = areaB_.UpperLeftCorner.Y + sb.Height;
        unpinnedLeftButton_ = Centred(areaB_, areaB_.UpperLeftCorner.X, sb);
        unpinnedRightButton_ = Centred(areaB_, areaB_.LowerRightCorner.X - sb.Width, sb);
        unpinnedLeftHit_ = recti(areaB_.UpperLeftCorner.X, areaB_.UpperLeftCorner.Y,
                                 areaB_.UpperLeftCorner.X + kScrollRoom, areaB_.LowerRightCorner.Y);
        unpinnedRightHit_ = recti(areaB_.LowerRightCorner.X - kScrollRoom, areaB_.UpperLeftCorner.Y,
                                  areaB_.LowerRightCorner.X, areaB_.LowerRightCorner.Y);
    }
    layoutDirty_ = false;
}

// Answers from the rectangles of the last layout and doesn't run one itself. The tab pointer in
// the result is not owned; removeTab clears the copies in hover_ and press_.
HitResult QVGUIChatFrame::hitTest(position2di point) const
{
    const std::pair<const recti*, irr::s32> buttons[] = {{&pinnedLeftHit_, kHitPinnedLeft},
                                                        {&pinnedRightHit_, kHitPinnedRight},
                                                        {&unpinnedLeftHit_, kHitUnpinnedLeft},
                                                        {&unpinnedRightHit_, kHitUnpinnedRight}};
    // Buttons go first, so that a tab scrolled beneath one can't take the hit. Unused buttons have
    // no width and are passed over.
    for (const auto& [rect, code] : buttons)
        if (rect->getWidth() > 0 && Inside(*rect, point))
            return {code, nullptr};
    // The point picks the strip, and only the tabs of that strip are searched, because a tab's
    // record for the other strip may be out of date.
    const bool inA = Inside(innerA_, point);
    if (!inA && !Inside(innerB_, point))
        return {};
    for (ChatTab* tab : tabs_)
    {
        if (!tab->shown || tab->pinned != inA)
            continue;
        const TabLayoutRecord& r = inA ? tab->pinnedRecord : tab->unpinnedRecord;
        if (!Inside(r.tab, point))
            continue;
        // The close button lies inside the tab, so it is asked first. Edges count as inside; where
        // two tabs touch, the earlier in the list wins.
        return {r.close.getWidth() > 0 && Inside(r.close, point) ? kHitClose : kHitTab, tab};
    }
    return {};
}

// Called once per draw, so several changes between two draws make one report.
void QVGUIChatFrame::reportTabChanges()
{
    if (!tabsChanged_)
        return;
    if (Parent != nullptr)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = this;
        event.GUIEvent.Element = this;
        event.GUIEvent.EventType = irr::gui::EGET_TAB_CHANGED;
        Parent->OnEvent(event);
    }
    // Cleared between the two reports: changes made by the parent's handler are covered by the
    // signal that follows, while those made by the signal's listeners are reported at the next
    // draw.
    tabsChanged_ = false;
    tabsChanged.emit();
}

// The frame's edge shows the newest event among the pinned tabs, an alert less than a second old
// or unseen lines.
SColor QVGUIChatFrame::edgeColour(irr::u32 time) const
{
    const bool currentPinned = current_ != nullptr && current_->pinned;
    SColor base = currentPinned ? colours_.frameAndFocus : colours_.frame;
    bool found = false, alert = false, news = false;
    irr::u32 latest = 0;
    for (const ChatTab* tab : tabs_)
    {
        if (!tab->pinned)
            continue;
        news = news || tab->hasNews();
        irr::u32 at;
        bool isAlert = false;
        if (time - tab->alertTime < kFlashLength)
            at = tab->alertTime, isAlert = true;
        else if (tab->hasNews())
            at = tab->activityTime;
        else
            continue;
        // Compared through the signed difference, so the order holds when the clock wraps. With
        // news at 5000 and an alert at 5400, the alert wins, and at 5600 its flash is 200 ms old.
        if (!found || static_cast<int32_t>(at - latest) > 0)
            latest = at, alert = isAlert, found = true;
    }
    if (!found)
        return base;
    SColor flash = colours_.frameAndFocus;
    // Unseen lines keep the edge in the activity colour after the flash. While a pinned tab is
    // current, base and flash are equal, so news alone shows nothing.
    if (news && !currentPinned)
    {
        base = colours_.activityDark;
        flash = colours_.activityLight;
    }
    if (alert)
        flash = colours_.alertFlash;
    return FlashColour(time, latest, base, flash);
}

void QVGUIChatFrame::drawSprite(irr::s32 sprite, const recti& rect, SColor colour, const recti* clip)
{
    // Covers sprites that weren't found (index -1) and pieces the layout left empty.
    if (sprites_ != nullptr && sprite >= 0 && rect.getWidth() > 0)
        sprites_->draw2DSpriteInRect(static_cast<irr::u32>(sprite), rect, clip, colour);
}

void QVGUIChatFrame::drawTab(ChatTab* tab, bool pinnedStrip, const recti* clip, irr::u32 time)
{
    irr::video::IVideoDriver* driver = getElementEnvironment()->getEngineEnvironment()->getVideoDriver();
    const TabLayoutRecord& r = pinnedStrip ? tab->pinnedRecord : tab->unpinnedRecord;
    // Being over the close button doesn't count as hovering the tab; the button has its own
    // highlight below.
    const bool hovered = hover_.tab == tab && hover_.code == kHitTab;
    const bool current = tab == current_;
    if (!pinnedStrip)
    {
        SColor base = colours_.unpinnedTab;
        SColor flash = base;
        irr::u32 start = 0;
        // Being current beats hovering, and hovering beats news. With base and flash equal the
        // start time doesn't matter.
        if (current)
            base = flash = colours_.unpinnedCurrent;
        else if (hovered)
            base = flash = MixColour(colours_.unpinnedTab, SColor(0xFFFFFFFF), 0.5f);
        else if (tab->hasNews())
        {
            base = colours_.unpinnedActivity;
            flash = colours_.unpinnedActivityFlash;
            start = tab->activityTime;
        }
        // An alert flashes over any of the states above and fades back to that state's base
        // colour.
        if (time - tab->alertTime < kFlashLength)
        {
            flash = colours_.alertFlash;
            start = tab->alertTime;
        }
        const SColor colour = FlashColour(time, start, base, flash);
        const SColor translucent = WithAlpha(colour, 102);
        drawSprite(spriteIndex_[4], r.leftEdge, translucent, clip);
        drawSprite(spriteIndex_[5], r.rightEdge, translucent, clip);
        if (driver != nullptr)
        {
            driver->draw2DRectangle(translucent, r.middle, clip);
            driver->draw2DRectangle(colour, r.bottomLine, clip);
        }
    }
    SColor caption;
    if (tab->whisper)
    {
        // A whisper tab shows its own colour if it has one and the dim caption otherwise; half
        // alpha marks one that can't be written to.
        caption = tab->colour.color != 0 ? tab->colour : colours_.captionDim;
        if (!tab->writable)
            caption.setAlpha(128);
    }
    else if (tab->writable)
    {
        caption = hovered && !current ? colours_.captionHovered : colours_.caption;
        if (tab->colour.color != 0)
            caption = tab->colour;
    }
    else
        caption = colours_.captionDim;
    if (r.font != nullptr)
        r.font->draw(tab->caption.c_str(), r.text, caption, false, false, clip);
    if (r.close.getWidth() >= 1)
    {
        const bool overClose = hover_.tab == tab && hover_.code == kHitClose;
        drawSprite(spriteIndex_[8], r.close, SColor(overClose ? 255 : 96, 255, 255, 255), clip);
    }
}

void QVGUIChatFrame::drawDragImage(irr::s32 x, irr::s32 y)
{
    ChatTab* tab = dragged_;
    // The cursor calls this through the follower set in startDrag, so a call without a drag must
    // do nothing.
    if (tab == nullptr)
        return;
    TabLayoutRecord& r = tab->unpinnedRecord;
    // The dragged tab is hidden and not laid out, so its record keeps the size from before the
    // drag. It is centred on the mouse for drawing and moved back afterwards.
    const position2di centre = r.tab.getCenter();
    const irr::s32 dx = x - centre.X, dy = y - centre.Y;
    r.move(dx, dy);
    setTabShown(tab, true);
    drawTab(tab, false, nullptr, now());
    setTabShown(tab, false);
    r.move(-dx, -dy);
}

// The order matters: a held scroll button changes the offset, then the layout uses it, then
// listeners hear of tab changes, and painting comes last.
void QVGUIChatFrame::draw()
{
    if (!isVisible())
        return;
    const irr::u32 time = now();
    // Auto-repeat while a scroll button is held.
    if (pressed_ && press_.code >= kHitPinnedLeft && press_.code <= kHitUnpinnedRight &&
        time - lastRepeat_ > 49)
    {
        // Counted from this draw, so a slow frame gives one step of 5 and not several to catch up.
        lastRepeat_ = time;
        scroll(press_.code, 5);
    }
    if (layoutDirty_ || AbsoluteRect != laidOut_)
        layout();
    reportTabChanges();

    // Stays empty when no tab is current or the current one is hidden, as in a drag, and
    // drawSprite then skips it.
    arrowRect_ = recti();
    if (current_ != nullptr && current_->shown)
    {
        const recti& t = current_->pinned ? current_->pinnedRecord.tab : current_->unpinnedRecord.tab;
        const irr::core::dimension2di a = sizes_.arrow;
        const irr::s32 left = t.UpperLeftCorner.X + (t.getWidth() - a.Width) / 2;
        const irr::s32 top = current_->pinned ? t.UpperLeftCorner.Y + 4 : t.UpperLeftCorner.Y - 2;
        arrowRect_ = recti(left, top, left + a.Width, top + a.Height);
    }
    // Blinks twice a second while the input is active: on for 250 ms, off for 250 ms.
    const SColor arrowColour = inputActive_ && time % 500 < 250 ? colours_.arrowOn : colours_.arrowOff;

    irr::video::IVideoDriver* driver = getElementEnvironment()->getEngineEnvironment()->getVideoDriver();
    const SColor edge = edgeColour(time);
    const SColor background = colours_.background;
    drawSprite(spriteIndex_[0], leftCorner_, edge);
    drawSprite(spriteIndex_[1], rightCorner_, edge);
    if (driver != nullptr)
    {
        const SColor clear = WithAlpha(edge, 0);
        // The colours are given for the top corners first, so the side lines fade in downwards;
        // the fade rectangle works the same way.
        driver->draw2DRectangle(leftBorder_, clear, clear, edge, edge);
        driver->draw2DRectangle(rightBorder_, clear, clear, edge, edge);
        driver->draw2DRectangle(background, shadeRect_);
        const SColor fade = WithAlpha(background, 0);
        driver->draw2DRectangle(fadeRect_, fade, fade, background, background);
        driver->draw2DRectangle(background, bottomBand_);
    }
    if (pinnedCount_ > 0)
    {
        drawSprite(spriteIndex_[2], leftChevron_, edge);
        drawSprite(spriteIndex_[3], rightChevron_, edge);
        if (driver != nullptr)
            driver->draw2DRectangle(WithAlpha(edge, 102), stripBackground_);
    }
    if (driver != nullptr)
        for (const auto& [from, to] : lines_)
            driver->draw2DLine(from, to, edge);
    const auto drawScrollButton = [&](irr::s32 sprite, const recti& rect, irr::s32 code, bool atEnd)
    {
        if (rect.getWidth() <= 0)
            return;
        // Nearly invisible when there is nothing more to scroll that way, full when hovered, in
        // between otherwise.
        const irr::u32 alpha = atEnd ? 16 : (hover_.code == code ? 255 : 112);
        drawSprite(sprite, rect, SColor(alpha, 255, 255, 255));
    };
    if (pinnedCount_ > 0)
    {
        drawScrollButton(spriteIndex_[10], pinnedLeftButton_, kHitPinnedLeft, pinnedScroll_ == 0);
        drawScrollButton(spriteIndex_[11], pinnedRightButton_, kHitPinnedRight, pinnedScroll_ == pinnedLimit_);
    }
    if (driver != nullptr)
        for (const recti& separator : pinnedStrip_.separators)
            driver->draw2DRectangle(colours_.separator, separator, &innerA_);
    // Clipped to the visible part of the strip, so scrolled tabs don't run under the buttons.
    for (ChatTab* tab : tabs_)
        if (tab->shown)
            drawTab(tab, tab->pinned, tab->pinned ? &innerA_ : &innerB_, time);
    // After the tabs, so that the arrow lies on top of the current one.
    drawSprite(spriteIndex_[9], arrowRect_, arrowColour);
    drawScrollButton(spriteIndex_[10], unpinnedLeftButton_, kHitUnpinnedLeft, unpinnedScroll_ == 0);
    drawScrollButton(spriteIndex_[11], unpinnedRightButton_, kHitUnpinnedRight, unpinnedScroll_ == unpinnedLimit_);
    QVGUIElement::draw();
}

} // namespace qvgui::chatframe

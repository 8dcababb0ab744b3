// The table's layout, drawing and input: scroll bars, header and rows, column resizing, header sorting,
// selection by mouse and keys, the wheel, type-ahead, hover and the clipboard copy.
#include "gui/widgets/qvgui_table.h"

#include "core/process_values.h"
#include "core/utf8.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_scroll_bar.h"
#include "gui/widgets/qvgui_tint.h"
#include "gui/widgets/qvgui_list_keys.h"

#include <IGUIFont.h>
#include <IOSOperator.h>

#include <algorithm>
#include <limits>
#include <string_view>

namespace qvgui
{

namespace
{

using irr::core::position2di;
using irr::core::recti;
using irr::video::SColor;

// The wheel speeds up while notches follow each other closely; all tables share it.
struct WheelAcceleration
{
    // Both values are negative because a positive wheel value means turning up, which has to lower
    // the scroll position.
    double step = -10.0;
    double speed = -10.0;
    // Half the minimum lies far enough back for the first notch to start a new burst, yet leaves
    // room for the subtraction in next(), which would overflow from the minimum itself.
    std::int64_t lastTime = std::numeric_limits<std::int64_t>::min() / 2;

    // Returns the scroll factor for one notch. Within a burst the speed grows by a step that
    // itself grows by 15 %: -10, -20, -31.5, -44.725 and so on. As the numbers are negative,
    // std::max is what caps them, at -100 for the speed and -20 for the step.
    double next(std::int64_t now)
    {
        if (now - lastTime <= QVGUITable::kWheelBurstMs)
        {
            speed = std::max(speed + step, -100.0);
            step = std::max(step * 1.15, -20.0);
        }
        else
        {
            step = -10.0;
            speed = -10.0;
        }
        // Set on every notch, so the pause is measured from the previous notch and not from the
        // start of the burst.
        lastTime = now;
        return speed;
    }
};
WheelAcceleration sharedWheel;

// 85 % of the cell's colour and 15 % of the tint colour, channel by channel.
SColor iconColor(SColor cell, SColor tint)
{
    // The cast cuts off the fraction. A cell channel of 200 and a tint channel of 100 give 170 +
    // 15 = 185.
    auto mix = [](u32 a, u32 b) { return static_cast<u32>(a * 0.85f + b * 0.15f); };
    return SColor(mix(cell.getAlpha(), tint.getAlpha()), mix(cell.getRed(), tint.getRed()),
                  mix(cell.getGreen(), tint.getGreen()), mix(cell.getBlue(), tint.getBlue()));
}

bool isModifierKey(irr::EKEY_CODE key)
{
    return key == irr::KEY_SHIFT || key == irr::KEY_LSHIFT || key == irr::KEY_RSHIFT ||
           key == irr::KEY_CONTROL || key == irr::KEY_LCONTROL || key == irr::KEY_RCONTROL;
}

} // namespace

// --- layout ------------------------------------------------------------------------------------------------

s32 QVGUITable::scrollBarSize() const
{
    // Without a skin the size is 0, and the layout then reserves no room for bars.
    irr::gui::IGUISkin* skin = Environment->getSkin();
    return skin ? skin->getSize(irr::gui::EGDS_SCROLLBAR_SIZE) : 0;
}

s32 QVGUITable::rowsPerPage() const
{
    // The bar's room is taken off even while no bar shows, so in list mode the rows per column do
    // not change when one appears. Height 200, header 20, bar 16 and rows of 18 give 164 / 18 = 9.
    // The result is at least 1, because updateScrollBars() and drawRows() divide by it.
    const s32 rowArea = RelativeRect.getHeight() - headerHeight() - scrollBarSize();
    return ItemHeight > 0 ? std::max(rowArea / ItemHeight, 1) : 1;
}

void QVGUITable::refreshControls()
{
    updateAbsolutePosition();
    VerticalScrollBar->setVisible(false);
    HorizontalScrollBar->setVisible(false);
    // draw() turns this into LayoutDirty after its own test of that flag, so the widths are
    // recalculated one draw later.
    NeedsRefresh = true;
}

// Works out from the total item sizes which bars are needed, then gives each its range, page and
// place. Both are hidden first, so a bar no longer needed stays hidden. Without a skin they are
// left as they were.
void QVGUITable::updateScrollBars()
{
    if (!Environment->getSkin())
        return;
    const s32 s = scrollBarSize();
    VerticalScrollBar->setVisible(false);
    HorizontalScrollBar->setVisible(false);
    bool vertical = AlwaysVerticalScroll;
    bool horizontal = AlwaysHorizontalScroll;
    VerticalScrollBar->updateAbsolutePosition();
    HorizontalScrollBar->updateAbsolutePosition();

    const s32 w = RelativeRect.getWidth();
    const s32 h = RelativeRect.getHeight();
    const s32 rowAreaHeight = h - headerHeight();
    if (OnlyColumn0AsList)
    {
        const s32 p = rowsPerPage();
        // In list mode rows fill one page downwards and go on in a further column to the right.
        // The height is therefore that of one page, and the page count is rounded up: 25 rows at 9
        // per page make (25 + 8) / 9 = 3 columns.
        TotalItemHeight = ItemHeight * p;
        const s32 pages = (getRowCount() + p - 1) / p;
        TotalItemWidth = Columns.empty() ? 0 : pages * static_cast<s32>(Columns[0].width);
    }
    // One bar can make the other needed, so the tests run twice.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Say the table is 200 wide with a bar of 16, and the items are 190 wide but too high. The
        // first pass finds 190 <= 199 and sets only the vertical bar; the second finds 190 > 183
        // and adds the horizontal one. Flags only go from false to true, so a third pass would
        // change nothing.
        horizontal = horizontal || TotalItemWidth > w - 1 - (vertical ? s : 0);
        vertical = vertical || TotalItemHeight > rowAreaHeight - (horizontal ? s : 0);
    }
    const s32 areaHeight = rowAreaHeight - (horizontal ? s : 0);
    if (horizontal)
    {
        HorizontalScrollBar->setMax(TotalItemWidth - (w - 1));
        HorizontalScrollBar->setPageSize(w - 1);
        // When both bars show, each stops short of the corner where they would meet.
        HorizontalScrollBar->setRelativePosition(recti(1, h - s, vertical ? w - s - 1 : w - 1, h - 1));
        HorizontalScrollBar->setVisible(true);
    }
    if (vertical)
    {
        // The range is the part of the rows that does not fit: 500 pixels of rows in an area of
        // 200 leave 300 to scroll.
        VerticalScrollBar->setMax(TotalItemHeight - areaHeight);
        VerticalScrollBar->setPageSize(areaHeight);
        VerticalScrollBar->setRelativePosition(recti(w - s, 1, w - 1, horizontal ? h - s - 1 : h - 1));
        VerticalScrollBar->setVisible(true);
    }
}

// Turns a screen position into a row number by undoing the offsets drawRows() applies. Gives -1
// outside the table, on the header, on a visible scroll bar and past the last row.
s32 QVGUITable::getRowAt(const position2di& position)
{
    if (!AbsoluteRect.isPointInside(position))
        return -1;
    if (headerShown() && position.Y < AbsoluteRect.UpperLeftCorner.Y + 1 + ItemHeight)
        return -1;
    for (QVGUIScrollBar* bar : {VerticalScrollBar, HorizontalScrollBar})
        if (bar->isVisible() && bar->getAbsolutePosition().isPointInside(position))
            return -1;
    updateAbsolutePosition();
    // The 1 is the frame line. With the table at 100, a header of 20, rows of 18 and a scroll
    // position of 36, Y = 150 gives 49 + 36 - 20 = 65, which is row 3.
    s32 dy = position.Y - AbsoluteRect.UpperLeftCorner.Y - 1;
    if (VerticalScrollBar->isVisible())
        dy += VerticalScrollBar->getPos();
    dy -= headerHeight();
    s32 row;
    if (OnlyColumn0AsList)
    {
        // Both values are divisors below, and both can be 0 before the table has been measured.
        if (Columns.empty() || ItemHeight == 0 || Columns[0].width == 0)
            return -1;
        s32 dx = position.X - AbsoluteRect.UpperLeftCorner.X - 1;
        if (HorizontalScrollBar->isVisible())
            dx += HorizontalScrollBar->getPos();
        // The reverse of the i / page and i % page placement in drawRows(). With columns 100 wide,
        // 9 rows per page and rows of 18, an offset of (250, 40) is 2 * 9 + 2 = row 20.
        row = dx / static_cast<s32>(Columns[0].width) * rowsPerPage() + dy / ItemHeight;
    }
    else
    {
        row = ItemHeight ? dy / ItemHeight : dy;
    }
    if (row < 0)
        row = 0;
    // In an empty table even row 0 fails this test, so callers get -1.
    return static_cast<std::size_t>(row) < Rows.size() ? row : -1;
}

void QVGUITable::selectAt(const position2di& position, bool notify, bool extend, bool toggle)
{
    const s32 row = getRowAt(position);
    if (row >= 0)
    {
        setSelection({row}, notify, extend, toggle);
        return;
    }
    // A hit on no row empties the selection, unless toggling, where a miss should not cost the
    // rows already picked. The set is cleared directly, without setSelection() and its notify
    // argument.
    if (!toggle)
        Selection.clear();
}

// --- drawing
// -------------------------------------------------------------------------------------------------

void QVGUITable::draw()
{
    if (!IsVisible)
        return;
    // A moved or resized table is measured again within this same draw.
    if (AbsoluteRect != LastDrawnRect)
    {
        LastDrawnRect = AbsoluteRect;
        LayoutDirty = true;
    }
    if (LayoutDirty)
    {
        LayoutDirty = false;
        recalculateWidths();
    }
    // Stands after the LayoutDirty test on purpose or not, the order matters: a refresh asked for
    // now is laid out in the next draw.
    if (NeedsRefresh)
    {
        NeedsRefresh = false;
        LayoutDirty = true;
    }
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    // Catches a changed skin or font as well as the null font left by loading attributes. If there
    // is still no font afterwards, nothing is drawn.
    if (skin && skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(Font)) != TableFont)
        recalculateWidths();
    if (!skin || !TableFont)
        return;
    // Can be null. Every drawing step therefore has two branches: this skin takes Tint as an
    // argument, the plain one does not.
    auto* tinted = Services->getToolkitSkinOfType(kImageSkinType);
    const s32 s = scrollBarSize();

    recti client = AbsoluteRect;
    client.UpperLeftCorner += position2di(1, 1);
    if (VerticalScrolling && VerticalScrollBar->isVisible())
        client.LowerRightCorner.X -= s;
    if (HorizontalScrolling && HorizontalScrollBar->isVisible())
        client.LowerRightCorner.Y -= s;
    client.LowerRightCorner.Y -= 1;
    const s32 rowAreaTop = client.UpperLeftCorner.Y + headerHeight();

    const SColor back = UseOverrideBgColor ? OverrideBgColor : skin->getColor(irr::gui::EGDC_3D_FACE);
    const recti* clip = Clip ? &AbsoluteClippingRect : nullptr;
    if (tinted)
        tinted->draw3DSunkenPane(this, back, true, DrawBack, AbsoluteRect, clip, Tint);
    else
        skin->draw3DSunkenPane(this, back, true, DrawBack, AbsoluteRect, clip);

    s32 scrollY = 0;
    if (VerticalScrolling && VerticalScrollBar->isVisible())
    {
        if (EnsureVisibleRow >= 0)
        {
            const s32 top = EnsureVisibleRow * ItemHeight;
            const s32 areaHeight = client.LowerRightCorner.Y - rowAreaTop;
            const s32 pos = VerticalScrollBar->getPos();
            // Scrolls only if the row is not fully in view, and then puts it at the top. Row 30 at
            // 18 pixels starts at 540; with position 0 and an area of 200 it is out of view, so
            // the position becomes 540.
            if (top < pos || top + ItemHeight > pos + areaHeight)
                VerticalScrollBar->setPos(top);
        }
        scrollY = VerticalScrollBar->getPos();
    }
    // The request lasts for one draw and lapses even when no vertical bar is visible.
    EnsureVisibleRow = -1;
    const s32 scrollX =
        HorizontalScrolling && HorizontalScrollBar->isVisible() ? HorizontalScrollBar->getPos() : 0;

    recti rowArea = client;
    rowArea.UpperLeftCorner.Y = rowAreaTop;
    if (Clip)
        rowArea.clipAgainst(AbsoluteClippingRect);
    // Rewinds the kept texts, which drawText() hands out in drawing order to the rows first and
    // the header after them.
    NextKeptText = 0;
    drawRows(rowArea, scrollX, scrollY);
    drawHeader(client, rowAreaTop, scrollX);
}

void QVGUITable::drawText(const stringw& text, const recti& rect, SColor color, const recti* clip)
{
    // The n-th text of a frame uses the n-th kept object, so the list grows only when a frame
    // draws more texts than any before it. The object may have held another text last time, which
    // is why everything is passed again.
    if (NextKeptText == KeptTexts.size())
        KeptTexts.emplace_back();
    KeptTexts[NextKeptText++].draw(TableFont, text, rect, color, false, true, clip);
}

// Expects a skin to be present, which draw() has checked, and a rowArea already cut to the visible
// part. It passes over hidden rows, places the others by their running number and draws line,
// background, icons and text in that order.
void QVGUITable::drawRows(const recti& rowArea, s32 scrollX, s32 scrollY)
{
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    auto* tinted = Services->getToolkitSkinOfType(kImageSkinType);
    auto fill = [&](SColor color, const recti& rect)
    {
        // The tint is applied once on either path: by this skin itself, or to the colour before
        // the plain skin gets it.
        if (tinted)
            tinted->draw2DRectangle(this, color, rect, &rowArea, Tint);
        else
            skin->draw2DRectangle(this, applyTint(color, Tint), rect, &rowArea);
    };
    const bool enabled = isEnabled();
    const SColor grey = skin->getColor(irr::gui::EGDC_GRAY_TEXT);
    const SColor highlightText = enabled ? skin->getColor(irr::gui::EGDC_HIGH_LIGHT_TEXT) : grey;
    const SColor lineColor = skin->getColor(irr::gui::EGDC_3D_SHADOW);
    const SColor tintColour = tintColor(Tint);
    const s32 left = AbsoluteRect.UpperLeftCorner.X + 1 - scrollX;
    const s32 top = rowArea.UpperLeftCorner.Y - scrollY;
    const s32 page = OnlyColumn0AsList ? rowsPerPage() : 0;
    const u32 now = static_cast<u32>(GameClock);
    s32 rowRight = left;
    for (const Column& column : Columns)
        rowRight += static_cast<s32>(column.width);

    s32 index = 0;
    for (const Row& row : allRows())
    {
        if (!row.visible)
            continue;
        // Only visible rows are counted, and this number is what Selection holds and getRowAt()
        // returns.
        const s32 i = index++;
        s32 x = left;
        s32 y = top + i * ItemHeight;
        s32 right = rowRight;
        if (OnlyColumn0AsList)
        {
            const s32 width = Columns.empty() ? 0 : static_cast<s32>(Columns[0].width);
            x = left + (i / page) * width;
            y = top + (i % page) * ItemHeight;
            right = x + width;
        }
        else if (y > rowArea.LowerRightCorner.Y)
        {
            // Rows lower down are all out of view.
            break;
        }
        const recti rowRect(x, y, right, y + ItemHeight);
        if (!rowRect.isRectCollided(rowArea))
            continue;
        // Takes the bottom pixel line of the row. It is drawn before the background, so a
        // highlighted or recoloured row paints over it.
        if (DrawFlags & RowLines)
            fill(lineColor, recti(x, rowRect.LowerRightCorner.Y - 1, right, rowRect.LowerRightCorner.Y));
        const bool selected = Selection.count(i) > 0;
        // A selected row never shows its override colour; without the HighlightSelection flag it
        // gets no background fill at all.
        if (selected && (DrawFlags & HighlightSelection))
            fill(skin->getColor(irr::gui::EGDC_HIGH_LIGHT), rowRect);
        else if (!selected && row.useOverrideBackColor)
            fill(row.overrideBackColor, rowRect);

        const std::size_t columns =
            OnlyColumn0AsList ? std::min<std::size_t>(1, Columns.size()) : Columns.size();
        s32 cellLeft = x;
        // Bounded by both counts, as a row may have fewer or more cells than there are columns.
        for (std::size_t c = 0; c < columns && c < row.cells.size(); ++c)
        {
            const s32 width = static_cast<s32>(Columns[c].width);
            const QVGUITableCell& cell = row.cells[c];
            const recti textRect(cellLeft + CellWidthPadding, y, cellLeft + width - CellWidthPadding,
                                 y + ItemHeight);
            // Advanced before the text is looked at, so that the skip for an empty cell does not
            // shift the cells after it.
            cellLeft += width;
            if (cell.icon >= 0 && IconBank)
            {
                // Opaque white counts as no colour of its own: the icon then takes the plain tint
                // colour instead of the blend.
                const SColor colour =
                    cell.color != SColor(0xFFFFFFFF) ? iconColor(cell.color, tintColour) : tintColour;
                IconBank->draw2DSpriteInRect(static_cast<u32>(cell.icon), textRect, &rowArea, colour, 0, now,
                                             true, true);
            }
            const stringw& shown = cell.brokenText ? *cell.brokenText : cell.text;
            if (shown.empty())
                continue;
            // In a disabled table all text is grey, since highlightText was set to grey above as
            // well.
            const SColor text = selected ? highlightText : (enabled ? cell.color : grey);
            drawText(shown, textRect, applyTint(text, Tint), &rowArea);
        }
    }
}

void QVGUITable::drawHeader(const recti& client, s32 rowAreaTop, s32 scrollX)
{
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    auto* tinted = Services->getToolkitSkinOfType(kImageSkinType);
    auto pane = [&](const recti& rect)
    {
        if (tinted)
            tinted->draw3DButtonPaneStandard(this, rect, &client, Tint);
        else
            skin->draw3DButtonPaneStandard(this, rect, &client);
    };
    const s32 top = AbsoluteRect.UpperLeftCorner.Y + 1;
    const SColor caption =
        applyTint(skin->getColor(isEnabled() ? irr::gui::EGDC_BUTTON_TEXT : irr::gui::EGDC_GRAY_TEXT), Tint);
    // Already tinted, for the plain skin only. The tinting skin gets the raw colour together with
    // Tint, or the tint would be applied twice.
    const SColor line = applyTint(skin->getColor(irr::gui::EGDC_3D_SHADOW), Tint);
    // The header follows the horizontal scroll position so that captions stay above their cells;
    // the vertical position plays no part.
    s32 x = client.UpperLeftCorner.X - scrollX;
    const std::size_t columns = OnlyColumn0AsList ? std::min<std::size_t>(1, Columns.size()) : Columns.size();
    for (std::size_t c = 0; c < columns; ++c)
    {
        const s32 right = x + static_cast<s32>(Columns[c].width);
        pane(recti(x, top, right, rowAreaTop));
        if (DrawFlags & ColumnLines)
        {
            if (tinted)
                tinted->draw2DRectangle(this, skin->getColor(irr::gui::EGDC_3D_SHADOW),
                                        recti(x, rowAreaTop, x + 1, client.LowerRightCorner.Y), &client,
                                        Tint);
            else
                skin->draw2DRectangle(this, line, recti(x, rowAreaTop, x + 1, client.LowerRightCorner.Y),
                                      &client);
        }
        if (headerShown())
        {
            drawText(Columns[c].name, recti(x + CellWidthPadding, top, right, rowAreaTop), caption, &client);
            if (static_cast<s32>(c) == ActiveColumn)
            {
                // Anything but Ascending, no ordering included, shows icon 24.
                const auto icon =
                    static_cast<irr::gui::EGUI_DEFAULT_ICON>(CurrentOrdering == Ascending ? 23 : 24);
                const position2di at(right - CellWidthPadding - 5, top + 7);
                if (tinted)
                    tinted->drawIcon(this, icon, at, 0, 0, false, &client, Tint);
                else
                    skin->drawIcon(this, icon, at, 0, 0, false, &client);
            }
        }
        x = right;
    }
    // Fills the strip to the right of the last column with an empty pane.
    if (x < client.LowerRightCorner.X)
        pane(recti(x, top, client.LowerRightCorner.X, rowAreaTop));
}

// --- input
// ---------------------------------------------------------------------------------------------------

void QVGUITable::takeFocus()
{
    if (!Environment->hasFocus(this))
        Environment->setFocus(this);
}

void QVGUITable::giveUpFocus()
{
    Environment->removeFocus(this);
}

void QVGUITable::setHoveredRow(s32 row)
{
    // Stored before the signals go out, so a slot that looks at the table finds the new row.
    // Leaving the rows is reported too, with index -1.
    HoveredRow = row;
    emitRowSignals(row, item_hovered_index, item_hovered_data);
}

void QVGUITable::emitRowSignals(s32 row, TextSignal& index, TextSignal& data)
{
    // A slot of the index signal may hand the table new rows (a double click that equips refills the list),
    // which frees the row: its data is read first.
    const Row* found = visibleRowConst(row);
    const stringw rowData = found ? found->userData : stringw();
    index.emit(stringw(row));
    data.emit(rowData);
}

s32 QVGUITable::canDrag(IGUIElement*, const position2di& pressPosition) const
{
    // getRowAt() is not const because it updates the absolute position, hence the cast. A drag can
    // start only from a row.
    return Draggable && const_cast<QVGUITable*>(this)->getRowAt(pressPosition) >= 0 ? EDA_THIS : EDA_STOP;
}

bool QVGUITable::OnEvent(const irr::SEvent& event)
{
    return dispatchInput(event);
}

bool QVGUITable::onGuiInput(const irr::SEvent::SGUIEvent& gui)
{
    switch (gui.EventType)
    {
    case irr::gui::EGET_ELEMENT_FOCUS_LOST:
        if (gui.Caller == this)
        {
            // Losing focus ends a column drag and any press under way, whose release may never
            // reach this table.
            CurrentResizedColumn = -1;
            Selecting = ExtendHeld = ToggleHeld = PressInTable = SelectedAgain = false;
        }
        break;
    case irr::gui::EGET_ELEMENT_LEFT:
        if (gui.Caller == this)
        {
            const s32 row = getRowAt(Environment->getMousePosition());
            if (row != HoveredRow)
                setHoveredRow(row);
        }
        break;
    case irr::gui::EGET_SCROLL_BAR_CHANGED:
        // The table's own bars need no further handling, as draw() reads their positions each
        // time. Events of other bars pass on.
        if (gui.Caller == VerticalScrollBar || gui.Caller == HorizontalScrollBar)
            return true;
        break;
    case EGET_ELEMENT_MOUSE_PAUSED:
        if (gui.Caller == this)
            emitRowSignals(HoveredRow, item_mouse_paused_index, item_mouse_paused_data);
        break;
    default:
        break;
    }
    return false;
}

bool QVGUITable::onMouseInput(const irr::SEvent::SMouseInput& mouse)
{
    const position2di point(mouse.X, mouse.Y);
    // Both flags stay false without MultiSelection. Shift sets both, Control only the second. They
    // are kept as members because onKeyInput() uses them too.
    ExtendHeld = MultiSelection && mouse.Shift;
    ToggleHeld = MultiSelection && (mouse.Shift || mouse.Control);
    const bool inside = AbsoluteClippingRect.isPointInside(point);
    switch (mouse.Event)
    {
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
        return onLeftPress(point);
    case irr::EMIE_LMOUSE_LEFT_UP:
        return onLeftRelease(point);
    case irr::EMIE_MMOUSE_PRESSED_DOWN:
    case irr::EMIE_RMOUSE_LEFT_UP:
        // The middle button acts when pressed, the right one when released. Outside the visible
        // part, or in a click-through table, focus is given up and the event is left to others.
        if (!inside || TableClickThrough)
        {
            giveUpFocus();
            return false;
        }
        if (mouse.Event == irr::EMIE_MMOUSE_PRESSED_DOWN)
            onClickSelect(point, item_middle_clicked_index, item_middle_clicked_data);
        else
            onClickSelect(point, item_right_clicked_index, item_right_clicked_data);
        return true;
    case irr::EMIE_LMOUSE_DOUBLE_CLICK:
    {
        const s32 row = getRowAt(point);
        if (row >= 0)
        {
            setSelected(row, false, false, false);
            notifyParent(EGET_ELEMENT_DOUBLE_CLICKED);
            // The parent's handler has just run and may have changed the rows, so the row is
            // looked up again before it is reported.
            if (visibleRowConst(row))
                emitRowSignals(row, item_double_clicked_index, item_double_clicked_data);
            return true;
        }
        // A double click on no row is treated like a mouse move.
        [[fallthrough]];
    }
    case irr::EMIE_MOUSE_MOVED:
    {
        if (CurrentResizedColumn >= 0)
        {
            if (ResizableColumns && CurrentResizedColumn < getColumnCount())
            {
                // Adds the distance since the last event: width 80, start 200 and pointer 215 give
                // 95. ResizeStart then moves to the pointer, so that no distance counts twice.
                const s32 width =
                    static_cast<s32>(Columns[CurrentResizedColumn].width) + point.X - ResizeStart;
                setColumnWidth(static_cast<u32>(CurrentResizedColumn), static_cast<u32>(std::max(0, width)));
                updateScrollBars();
                ResizeStart = point.X;
            }
            else
            {
                // Resizing was switched off or the column has gone since the drag began.
                CurrentResizedColumn = -1;
            }
        }
        const s32 row = getRowAt(point);
        if (row != HoveredRow)
            setHoveredRow(row);
        if (MoveOverSelect && AbsoluteRect.isPointInside(point))
        {
            selectAt(point, true, false, false);
            return true;
        }
        return false;
    }
    case irr::EMIE_MOUSE_WHEEL:
        if (!inside || TableClickThrough)
        {
            giveUpFocus();
            return false;
        }
        onWheel(mouse);
        return true;
    default:
        return false;
    }
}

void QVGUITable::onWheel(const irr::SEvent::SMouseInput& mouse)
{
    const double speed = sharedWheel.next(GameClock);
    // Turning up by one notch at speed -10 lowers the position by 10; the next notch of the same
    // burst lowers it by 20.
    VerticalScrollBar->setPos(VerticalScrollBar->getPos() + static_cast<s32>(mouse.Wheel * speed));
}

bool QVGUITable::onLeftPress(const position2di& point)
{
    if (TableClickThrough)
        return false;
    const s32 rowAreaTop = AbsoluteRect.UpperLeftCorner.Y + 1 + headerHeight();
    const bool inHeader = point.Y < rowAreaTop;
    const std::size_t columns = OnlyColumn0AsList ? std::min<std::size_t>(1, Columns.size()) : Columns.size();
    const s32 scrollX = HorizontalScrollBar->isVisible() ? HorizontalScrollBar->getPos() : 0;
    // Right edges of the columns on screen, scrolling included. With the table at 100 and widths
    // 80 and 60 they are 181 and 241.
    std::vector<s32> borders;
    s32 x = AbsoluteRect.UpperLeftCorner.X + 1 - scrollX;
    for (std::size_t c = 0; c < columns; ++c)
        borders.push_back(x += static_cast<s32>(Columns[c].width));
    if (inHeader && ResizableColumns)
    {
        // Searched from the right, so that of columns sharing an edge the last one is taken. A
        // column dragged to width 0 can be pulled open again this way. The grip reaches from 3
        // pixels before the edge to 2 after it.
        for (std::size_t c = borders.size(); c-- > 0;)
        {
            if (point.X >= borders[c] - 3 && point.X < borders[c] + 3)
            {
                CurrentResizedColumn = static_cast<s32>(c);
                ResizeStart = point.X;
                takeFocus();
                return true;
            }
        }
    }
    if (inHeader && headerShown())
    {
        for (std::size_t c = 0; c < borders.size(); ++c)
        {
            // The first edge beyond the pointer names the column: with edges 181 and 241, X = 200
            // is column 1. A press right of the last column sorts nothing but is still consumed.
            if (point.X < borders[c])
            {
                setActiveColumn(static_cast<s32>(c), true, false);
                break;
            }
        }
        return true;
    }
    Selecting = true;
    // Without Shift the old anchor is dropped, so that a range does not start from an earlier
    // press.
    if (!ExtendHeld)
        SelectionAnchor = -1;
    PressInTable = true;
    // A press starts afresh: only the press itself may mark its row as pending.
    SelectionPending = false;
    SelectedAgain = false;
    takeFocus();
    if (Environment->getRootGUIElement()->getElementFromPoint(point) == this && MultiSelection)
        selectAt(point, true, true, ToggleHeld);
    else
        selectAt(point, true, false, false);
    return true;
}

bool QVGUITable::onLeftRelease(const position2di& point)
{
    CurrentResizedColumn = -1;
    Selecting = false;
    if (!AbsoluteClippingRect.isPointInside(point))
    {
        giveUpFocus();
        ExtendHeld = ToggleHeld = PressInTable = SelectedAgain = false;
    }
    if (Environment->getRootGUIElement()->getElementFromPoint(point) != this)
        return true;
    // The release selects the row under the pointer once more, except when a modifier is held with
    // multi-selection: the press has already passed that toggle on.
    if (Environment->hasFocus(this) && !(MultiSelection && ToggleHeld))
        selectAt(point, true, false, false);
    if ((SelectedAgain || SelectionPending) && !Environment->hasFocus(this))
        takeFocus();
    SelectionPending = false;
    SelectedAgain = false;
    return true;
}

void QVGUITable::onClickSelect(const position2di& point, TextSignal& index, TextSignal& data)
{
    Selecting = true;
    if (!ExtendHeld)
        SelectionAnchor = -1;
    PressInTable = true;
    s32 named = -1;
    if (MultiSelection)
    {
        const s32 row = getRowAt(point);
        // A click on a row that is already selected leaves a multiple selection whole, so a slot
        // can act on all of it.
        if (row >= 0 && Selection.count(row))
        {
            // The selection stays; the click names the row it was on.
            named = row;
            PressInTable = false;
        }
        else
        {
            setSelected(row, true, ExtendHeld || SelectedAgain, ToggleHeld);
        }
    }
    else
    {
        selectAt(point, true, false, false);
    }
    takeFocus();
    // When the selection was changed, the row comes from LastClickedRow. It is checked before use,
    // because handlers of the change may have replaced the rows.
    if (named < 0)
        named = LastClickedRow;
    if (visibleRowConst(named))
        emitRowSignals(named, index, data);
}

// Gives one line per selected row, in rising row order as the set is sorted. Empty cells are left
// out along with their tab: "a", "" and "c" become "a", a tab and "c". A row without any text
// still gives a line end.
stringw QVGUITable::copyText() const
{
    stringw text;
    for (s32 index : Selection)
    {
        const Row* row = visibleRowConst(index);
        if (!row)
            continue;
        bool first = true;
        for (const QVGUITableCell& cell : row->cells)
        {
            // A cell's own copy text is used only if it is not empty; otherwise the shown text is
            // copied.
            const stringw& part = cell.copyText && !cell.copyText->empty() ? *cell.copyText : cell.text;
            if (part.empty())
                continue;
            if (!first)
                text += L"\t";
            text += part;
            first = false;
        }
        text += L"\r\n";
    }
    return text;
}

bool QVGUITable::onKeyInput(const irr::SEvent::SKeyInput& key)
{
    // These shortcuts stand before the KeyNavigation test, so they work with navigation switched
    // off as well.
    if (key.Control && key.PressedDown)
    {
        if (key.Key == irr::KEY_KEY_A)
        {
            std::set<s32> all;
            for (s32 i = 0; i < getRowCount(); ++i)
                all.insert(i);
            setSelection(all, true, true, ToggleHeld);
        }
        else if (key.Key == irr::KEY_KEY_C && Clipboard)
        {
            const stringw text = copyText();
            Clipboard->copyToClipboard(WideToUtf8(std::wstring_view(text.c_str(), text.size())).c_str());
        }
    }
    if (isModifierKey(key.Key) && key.PressedDown)
        return true;
    if (!KeyNavigation || !key.PressedDown)
        return false;

    const s32 count = getRowCount();
    const s32 page = ItemHeight > 0 ? RelativeRect.getHeight() / ItemHeight : 0;
    KeyMove move = navigationMove(key.Key, LastClickedRow, count, page);
    // Left and Right keep the row, and select it again.
    if (key.Key == irr::KEY_LEFT || key.Key == irr::KEY_RIGHT)
        move.kind = KeyMove::Moves;
    if (move.kind == KeyMove::Stays)
        return true;
    if (move.kind == KeyMove::Moves)
    {
        // The lower bound is applied last, so an empty table gives 0 and not -1.
        const s32 row = std::max(std::min(move.target, count - 1), 0);
        setSelection({row}, true, ExtendHeld, ToggleHeld);
        return true;
    }

    // An explicit search column goes first, then the active one. With neither, typed characters
    // are not consumed.
    const s32 searchColumn = KeySearchColumn != -1 ? KeySearchColumn : ActiveColumn;
    // A shortcut with Control types nothing.
    if (key.Char == 0 || key.Control || searchColumn == -1)
        return false;
    const stringw& prefix = TypedPrefix.type(key.Char, static_cast<std::uint64_t>(GameClock));
    auto matches = [&](s32 index)
    {
        const wchar_t* text = getCellText(index, searchColumn);
        return text && startsWithIgnoringCase(text, prefix);
    };
    // While a longer prefix still fits the current row, the selection stays: typing "b" and "a" on
    // "Bat" does not jump to the next match. A single letter always searches on from the row after
    // it.
    if (prefix.size() > 1 && matches(LastClickedRow))
        return true;
    s32 found = -1;
    // The search wraps round. With 5 rows and row 3 current it looks at 4, then at 0, 1, 2 and 3.
    for (s32 i = LastClickedRow + 1; i < count && found < 0; ++i)
        if (matches(i))
            found = i;
    for (s32 i = 0; i <= LastClickedRow && i < count && found < 0; ++i)
        if (matches(i))
            found = i;
    if (found >= 0)
    {
        // No notice is given when the search comes back to the same row, during a press, or when
        // the pointer does the selecting.
        const bool notify = found != LastClickedRow && !Selecting && !MoveOverSelect;
        PressInTable = true;
        setSelection({found}, notify, ExtendHeld, ToggleHeld);
    }
    // The character counts as used even if no row matches.
    return true;
}

} // namespace qvgui

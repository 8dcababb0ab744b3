// The table's data: rows, columns and cells, the hand-over of whole row lists, ordering, the selection
// machine and the text slots. Drawing and input are in qvgui_table_input.cpp, signals and layout
// attributes in qvgui_table_attributes.cpp.
#include "gui/widgets/qvgui_table.h"

#include "core/number_text.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_scroll_bar.h"

#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IOSOperator.h>

#include <glog/logging.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <limits>
#include <string>

namespace qvgui
{

namespace
{

// Stands in for cells a short row does not have, so cellOf can return a reference in every case.
// It lives as long as the program, which lets sort entries keep pointers to it.
const QVGUITableCell kEmptyCell;

// Each text piece of a slot text, without the empty ones.
std::vector<stringw> nonEmptyPieces(const stringw& text)
{
    std::vector<stringw> pieces = splitPieces(text, L'|');
    // std::remove_if only moves the kept pieces forward and returns the new end; the erase cuts
    // off the leftover tail.
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const stringw& p) { return p.empty(); }),
                 pieces.end());
    return pieces;
}

// The digits and minus signs of a text (at most 63 of them), read as a decimal number that stops at the
// first character that cannot continue it and saturates at the 64-bit range; nothing readable reads 0.
std::int64_t numericalKey(const stringw& text)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool negative = false;
    // Counts the characters that went into the number, a leading minus included. Skipped
    // characters do not count, so thousands separators and unit signs use up none of the 63:
    // "$1,250" reads 1250.
    u32 kept = 0;
    for (u32 i = 0; i < text.size() && kept < 63; ++i)
    {
        const wchar_t ch = text[i];
        if (ch == L'-')
        {
            // A sign only leads the number; a later one ends it.
            if (kept++ > 0)
                break;
            negative = true;
            continue;
        }
        // Anything other than a digit or a minus is passed over, not treated as the end, so digits
        // on both sides of a space or a dot join into one number: "1.5" reads 15.
        if (ch < L'0' || ch > L'9')
            continue;
        ++kept;
        const int digit = ch - L'0';
        // Negative numbers are built downwards, because the smallest 64-bit value has no positive
        // counterpart. The limit is tested by division before multiplying, so the signed product
        // cannot overflow; once a limit is reached, further digits leave it there.
        if (negative)
            value = value < (kMin + digit) / 10 ? kMin : value * 10 - digit;
        else
            value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

std::wstring foldedText(const stringw& text)
{
    // Built from pointer and length, so the copy has exactly as many characters as the source.
    // Folding goes character by character under the current C locale and keeps that length.
    std::wstring folded(text.c_str(), text.size());
    for (wchar_t& ch : folded)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return folded;
}

bool codeLess(const stringw& a, const stringw& b)
{
    // Compares plain character codes, so case matters here: "Z" comes before "a". Only the
    // secondary column is ordered this way; the sorted column itself goes through folded texts or
    // numbers.
    return std::lexicographical_compare(a.c_str(), a.c_str() + a.size(), b.c_str(), b.c_str() + b.size());
}

const QVGUITableCell& cellOf(const QVGUITable::Row& row, s32 column)
{
    // The negative test has to come first: cast to an unsigned type, -1 would turn into a huge
    // index. A row with fewer cells than the table has columns yields the empty cell instead of
    // reading past its end.
    return column >= 0 && static_cast<std::size_t>(column) < row.cells.size() ? row.cells[column]
                                                                              : kEmptyCell;
}

} // namespace

// --- ordering ----------------------------------------------------------------------------------------------

// One sort pass: its column, ordering type, direction, secondary column and whether the column's texts
// decide. Every row's key is read once, before the pass, into its entry.
struct TableOrdering
{
    struct Entry
    {
        // A plain pointer to the row object, not to its slot in the list, so it stays valid while
        // orderRows moves the shared pointers into the new list.
        const QVGUITable::Row* row;
        // The row's place in the list before the pass.
        std::size_t place;
        const QVGUITableCell* cell;
        // The folded text of a text column, else null.
        const std::wstring* folded = nullptr;
        // Filled by readKeys for the numeric ordering types and used when folded is null.
        std::int64_t number = 0;
        // -1 means the cell has no sort value; less and cellsEqual then fall back to the icon
        // number.
        s32 sortValue = -1;
        s32 icon = -1;
        bool visible = true;
    };

    s32 column;
    s32 type;
    s32 direction;
    s32 secondary;
    // Starts false in orderRows and is raised by collectEntries, so it is final only after the
    // whole list has been read. Hence readKeys has to run after collectEntries.
    bool compareAsText;
    // Some row's table has a row-comparison hook.
    bool hooked = false;
    // The folded texts the entries point at.
    std::vector<std::wstring> foldedTexts;

    bool numericType() const
    {
        // These types compare by number; every other ordering type compares by folded text.
        return type == QVGUITable::TypeNumerical || type == QVGUITable::TypeFuzzyTime ||
               type == QVGUITable::TypeReadableTime;
    }

    // The entries of the rows in list order. The column's texts decide when any visible row has one.
    std::vector<Entry> collectEntries(const std::vector<QVGUITable::RowPtr>& rows, bool& anyMarked)
    {
        std::vector<Entry> entries;
        entries.reserve(rows.size());
        for (std::size_t place = 0; place < rows.size(); ++place)
        {
            const QVGUITable::Row* it = rows[place].get();
            const QVGUITableCell& cell = cellOf(*it, column);
            entries.push_back({it, place, &cell, nullptr, 0, cell.sortValue, cell.icon, it->visible});
            hooked = hooked || (it->orderingTable && it->orderingTable->compareRows);
            if (it->visible)
            {
                // Hidden rows have no say here: a text left over in a removed row must not switch
                // an icon column to text ordering, and its old mark must not count as a selection.
                compareAsText = compareAsText || !cell.text.empty();
                anyMarked = anyMarked || it->selected;
            }
        }
        return entries;
    }

    // Each entry's key, when the column's texts decide a direction.
    void readKeys(std::vector<Entry>& entries)
    {
        // Without a direction, before() does not reach less(), so no key would be read. Columns
        // decided by sort value or icon need none either.
        if (!compareAsText || (direction != QVGUITable::Ascending && direction != QVGUITable::Descending))
            return;
        // The reservation is required, not just faster: entries keep pointers to elements of this
        // vector, and a reallocation during the loop would leave the earlier ones dangling.
        if (!numericType())
            foldedTexts.reserve(entries.size());
        for (Entry& entry : entries)
        {
            const stringw& text = entry.cell->text;
            if (type == QVGUITable::TypeNumerical)
                entry.number = numericalKey(text);
            else if (type == QVGUITable::TypeFuzzyTime)
                entry.number = ParseLastSeen(std::wstring(text.c_str(), text.size()));
            else if (type == QVGUITable::TypeReadableTime)
                entry.number = ParseDurationText(std::wstring(text.c_str(), text.size()));
            else
            {
                foldedTexts.push_back(foldedText(text));
                entry.folded = &foldedTexts.back();
            }
        }
    }

    bool textLess(const Entry& a, const Entry& b) const
    {
        // readKeys sets folded for text types only, so a null pointer here means the entry's
        // number is its key.
        if (!a.folded)
            return a.number < b.number;
        // An empty text goes after every other.
        if (a.folded->empty() || b.folded->empty())
            return !a.folded->empty() && b.folded->empty();
        return *a.folded < *b.folded;
    }

    bool less(const Entry& a, const Entry& b) const
    {
        if (compareAsText)
            return textLess(a, b);
        // Both cells need a sort value for it to count. With 5 against -1 the icons decide, not
        // the numbers.
        if (a.sortValue != -1 && b.sortValue != -1)
            return a.sortValue < b.sortValue;
        return a.icon < b.icon;
    }

    bool cellsEqual(const Entry& a, const Entry& b) const
    {
        // Equality looks at the raw text, not at the key: "Abc" and "abc" fold to the same key but
        // are not equal here, so the secondary column does not separate them and the stable sort
        // keeps their order.
        if (compareAsText)
            return a.cell->text == b.cell->text;
        if (a.sortValue != -1 && b.sortValue != -1)
            return a.sortValue == b.sortValue;
        return a.icon == b.icon;
    }

    bool before(const Entry& a, const Entry& b) const
    {
        // Hidden rows go behind all visible ones, whatever the direction or hook says. This test
        // stands first so that no later rule can mix the two groups.
        if (a.visible != b.visible)
            return a.visible;
        QVGUITable* owner = hooked ? a.row->orderingTable : nullptr;
        if (owner && owner->compareRows)
        {
            bool result = false;
            // For a descending pass the rows are handed to the hook in swapped order, so a hook
            // written for ascending order serves both directions. The hook returns whether it
            // decided at all; if not, the normal rules below apply.
            const bool decided = direction == QVGUITable::Descending
                                     ? owner->compareRows(*b.row, *a.row, owner, result)
                                     : owner->compareRows(*a.row, *b.row, owner, result);
            if (decided)
                return result;
        }
        // Ties in the sorted column are broken by the secondary column's text, ascending in both
        // directions. This also runs for an unordered pass, since the direction is looked at only
        // afterwards.
        if (secondary >= 0 && cellsEqual(a, b))
            return codeLess(cellOf(*a.row, secondary).text, cellOf(*b.row, secondary).text);
        if (direction == QVGUITable::Ascending)
            return less(a, b);
        if (direction == QVGUITable::Descending)
            return less(b, a);
        // Without a direction no row precedes another, so the stable sort leaves the visible rows
        // as they were and merely moves the hidden ones to the end.
        return false;
    }
};

// --- rows
// ----------------------------------------------------------------------------------------------------

QVGUITable::Row::Row(u32 cellCount)
{
    // Reserves room only; the row starts without cells and code reading it has to cope with fewer
    // cells than columns.
    cells.reserve(cellCount);
}

QVGUITable::Row::Row(QVGUITable* owner) : table(owner), orderingTable(owner)
{
    if (owner)
        cells.reserve(owner->Columns.size());
}

void QVGUITable::Row::addCell(const QVGUITableCell& cell)
{
    if (table)
        cells.reserve(std::max(cells.size() + 1, table->Columns.size()));
    cells.push_back(cell);
}

void QVGUITable::Row::insertCell(u32 index, const QVGUITableCell& cell)
{
    // An index past the end appends instead of leaving a gap, so the cell can land at a lower
    // index than asked for: index 5 in a row of two cells becomes cell 2.
    if (index >= cells.size())
        addCell(cell);
    else
        cells.insert(cells.begin() + index, cell);
}

std::vector<QVGUITableCell>::iterator QVGUITable::Row::cellAt(u32 index)
{
    // An index outside the row gives end(), which the caller has to test for before using the
    // iterator.
    return index < cells.size() ? cells.begin() + index : cells.end();
}

// --- construction
// ---------------------------------------------------------------------------------------------

QVGUITable::QVGUITable(QVGUIEnvironment* environment, IGUIElement* parent, s32 id,
                       const irr::core::recti& rectangle, bool drawBack, bool multiSelection)
    : IQVGUITable(kType, environment, parent, id, rectangle), Environment(environment), DrawBack(drawBack),
      MultiSelection(multiSelection)
{
    setFont(8);
    irr::gui::IGUISkin* skin = environment->getSkin();
    // Without a skin the bars get a fallback thickness of 16. The rectangles here are only a
    // starting size.
    const s32 size = skin ? skin->getSize(irr::gui::EGDS_SCROLLBAR_SIZE) : 16;
    VerticalScrollBar = environment->addCustomScrollBar(false, irr::core::recti(0, 0, size, size), this, -1);
    HorizontalScrollBar = environment->addCustomScrollBar(true, irr::core::recti(0, 0, size, size), this, -1);
    for (QVGUIScrollBar* bar : {VerticalScrollBar, HorizontalScrollBar})
    {
        // The table keeps its own reference to each bar besides the one its child list holds, so
        // both member pointers stay valid until the destructor drops them.
        bar->grab();
        bar->setNotClipped(false);
        bar->setSubElement(true);
    }
    setClipboard(environment->getOSOperator());
    refreshControls();
}

QVGUITable::~QVGUITable()
{
    // The table takes its signals out of the registry before anything else is released, so no
    // entry under its name outlives it.
    removeNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
    VerticalScrollBar->drop();
    HorizontalScrollBar->drop();
    if (TableFont)
        TableFont->drop();
    if (IconBank)
        IconBank->drop();
    if (Clipboard)
        Clipboard->drop();
}

void QVGUITable::setClipboard(irr::IOSOperator* clipboard)
{
    replaceHeld(Clipboard, clipboard);
}

// --- row lookup
// -------------------------------------------------------------------------------------------------

QVGUITable::RowPtr* QVGUITable::visibleSlot(s32 row)
{
    // Row numbers passed to the table count visible rows only, while Rows also holds the hidden
    // ones. With rows A, hidden B and C, number 1 is C, found at index 2. The returned slot points
    // into Rows and is valid until that list changes.
    if (row < 0)
        return nullptr;
    s32 index = 0;
    for (RowPtr& candidate : Rows)
    {
        if (!candidate->visible)
            continue;
        if (index == row)
            return &candidate;
        ++index;
    }
    return nullptr;
}

QVGUITable::Row* QVGUITable::ownRow(RowPtr& slot)
{
    // Copy on write: a row that someone else also holds is replaced by a private copy before it is
    // changed, so the sender's row stays untouched. The copy has a new address, which is how
    // refreshSameRows notices that the table changed one of its rows.
    if (slot.use_count() > 1)
        slot = std::make_shared<Row>(*slot);
    return slot.get();
}

QVGUITable::Row* QVGUITable::visibleRow(s32 row)
{
    RowPtr* slot = visibleSlot(row);
    // May copy the row, so callers get something they can write to. Code that only reads should
    // use visibleRowConst, which leaves the shared row in place.
    return slot ? ownRow(*slot) : nullptr;
}

const QVGUITable::Row* QVGUITable::visibleRowConst(s32 row) const
{
    if (row < 0)
        return nullptr;
    s32 index = 0;
    for (const Row& candidate : allRows())
    {
        if (!candidate.visible)
            continue;
        if (index == row)
            return &candidate;
        ++index;
    }
    return nullptr;
}

const QVGUITable::Row* QVGUITable::getRow(s32 row) const
{
    return visibleRowConst(row);
}

QVGUITable::Row* QVGUITable::targetRow(s32 row)
{
    // While FillRow is set, the row number is ignored and writes go to that row. setText uses this
    // to avoid searching the list again for each cell.
    return FillRow ? FillRow : visibleRow(row);
}

QVGUITableCell* QVGUITable::targetCell(s32 row, s32 column)
{
    if (column < 0 || column >= getColumnCount())
        return nullptr;
    Row* target = targetRow(row);
    if (!target)
        return nullptr;
    // A row may have fewer cells than the table has columns, so it is padded up to the wanted cell
    // first. The returned pointer goes stale as soon as the row's cells grow again.
    padCells(*target, static_cast<u32>(column) + 1);
    return &target->cells[column];
}

void QVGUITable::padCells(Row& row, u32 count) const
{
    // Only ever lengthens the row; surplus cells are kept.
    if (row.cells.size() < count)
        row.cells.resize(count);
}

u32 QVGUITable::countVisibleRows() const
{
    return static_cast<u32>(std::count_if(Rows.begin(), Rows.end(), [](const RowPtr& r) { return r->visible; }));
}

s32 QVGUITable::getRowCount() const
{
    // A cached count above the size of the list cannot be right, so it means "not counted" and is
    // worked out anew. Any other value is returned as it stands, so code that shows, hides or adds
    // rows has to adjust the cache itself.
    if (VisibleRowCountCache > Rows.size())
        const_cast<QVGUITable*>(this)->VisibleRowCountCache = countVisibleRows();
    return static_cast<s32>(VisibleRowCountCache);
}

void QVGUITable::destroyRows()
{
    // FillRow is a plain pointer into a row of this list and would dangle once the rows are gone.
    FillRow = nullptr;
    Rows.clear();
    VisibleRowCountCache = 0;
}

// --- columns
// --------------------------------------------------------------------------------------------------

void QVGUITable::addColumn(const wchar_t* caption, s32 index)
{
    Column column;
    column.name = caption ? caption : L"";
    column.width = static_cast<u32>(2 * CellWidthPadding + 15 + textWidth(column.name));
    if (irr::gui::IGUISkin* skin = Environment->getSkin())
        column.textColor = skin->getColor(irr::gui::EGDC_BUTTON_TEXT);
    // A negative index, or one at or past the end, appends the column. Existing rows get an empty
    // cell at the same place, so their other cells stay under their own columns.
    if (index < 0 || index >= getColumnCount())
    {
        Columns.push_back(column);
        for (RowPtr& row : Rows)
            ownRow(row)->cells.emplace_back();
    }
    else
    {
        Columns.insert(Columns.begin() + index, column);
        for (RowPtr& slot : Rows)
        {
            Row& row = *ownRow(slot);
            // The position is limited to the row's length, because inserting beyond the end of a
            // short row would be undefined.
            row.cells.insert(row.cells.begin() + std::min<std::size_t>(index, row.cells.size()),
                             QVGUITableCell());
        }
    }
    if (ActiveColumn == -1)
        ActiveColumn = 0;
    recalculateWidths();
}

void QVGUITable::setColumnName(u32 column, const stringw& name)
{
    if (column < Columns.size())
        Columns[column].name = name;
}

void QVGUITable::removeColumn(u32 column)
{
    if (column >= Columns.size())
        return;
    Columns.erase(Columns.begin() + column);
    // Rows too short to have a cell in this column stay shared. For the others ownRow runs before
    // the argument is evaluated, as C++17 orders it, so begin() belongs to the row that is being
    // erased from, even when it was just copied.
    for (RowPtr& slot : Rows)
        if (column < slot->cells.size())
            ownRow(slot)->cells.erase(slot->cells.begin() + column);
    NeedsRefresh = true;
    // The active column falls back to the first one when it was removed or stood to the right of
    // the removed one, and to -1 when no column is left. Rows are not sorted again here.
    if (ActiveColumn >= static_cast<s32>(column))
        ActiveColumn = Columns.empty() ? -1 : 0;
}

void QVGUITable::setColumnWidth(u32 column, u32 width)
{
    if (column >= Columns.size())
        return;
    // A column cannot become narrower than its caption plus the padding on both sides; for the
    // active column, headerWidth adds the room for the arrow. Changing the width requires the cell
    // texts to be broken again.
    const s32 least = headerWidth(column) + 2 * CellWidthPadding;
    Columns[column].width = std::max(width, static_cast<u32>(std::max(least, 0)));
    rebreakColumn(column);
}

u32 QVGUITable::getColumnContentWidth(u32 column, bool withPadding, bool withHeader) const
{
    if (column >= Columns.size())
        return 0;
    s32 widest = withHeader ? headerWidth(column) : 0;
    // Hidden rows do not widen a column, and a row without a cell here adds nothing.
    for (const Row& row : allRows())
        if (row.visible && column < row.cells.size())
            widest = std::max(widest, cellTextWidth(row.cells[column]));
    if (withPadding)
        widest += 2 * CellWidthPadding;
    return static_cast<u32>(std::max(widest, 0));
}

void QVGUITable::setColumnOrdering(u32 column, s32 mode)
{
    if (column < Columns.size())
        Columns[column].orderingMode = mode;
}

void QVGUITable::autoSizeColumns(bool skip)
{
    if (skip || Columns.empty())
        return;
    // When only column 0 is shown as a list, it counts as the last one: the loop below runs zero
    // times and the other columns keep their width.
    const u32 last = OnlyColumn0AsList ? 0 : static_cast<u32>(Columns.size() - 1);
    s32 sum = 0;
    for (u32 i = 0; i < last; ++i)
    {
        setColumnWidth(i, getColumnContentWidth(i, true, true));
        sum += static_cast<s32>(Columns[i].width);
    }
    const s32 content = static_cast<s32>(getColumnContentWidth(last, true, true));
    s32 room = AbsoluteRect.getWidth() - 1;
    if (VerticalScrollBar->isVisible())
        room -= scrollBarSize();
    if (OnlyColumn0AsList || room < sum)
        setColumnWidth(last, static_cast<u32>(content));
    else
        setColumnWidth(last, static_cast<u32>(content + room - sum));
}

irr::gui::IGUIFont* QVGUITable::skinFont() const
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    return skin ? skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(Font)) : nullptr;
}

void QVGUITable::refreshFont()
{
    TotalItemHeight = 0;
    if (!Environment->getSkin())
        return;
    irr::gui::IGUIFont* font = skinFont();
    // The item height and the ellipsis width depend on the font alone, so they are worked out
    // again only when the skin's font is a different one. The total height also depends on the row
    // count and is therefore set on each call that finds a skin.
    if (font != TableFont)
    {
        replaceHeld(TableFont, font);
        ItemHeight =
            TableFont ? static_cast<s32>(TableFont->getDimension(L"A").Height) + 2 * CellHeightPadding : 0;
        if (TableFont && !Ellipsis.empty())
            EllipsisWidth = textWidth(Ellipsis);
    }
    TotalItemHeight = ItemHeight * getRowCount();
}

s32 QVGUITable::headerWidth(u32 column) const
{
    // The ordering arrow sits at the caption's right end, so the ordered column keeps room for it.
    const s32 arrow = static_cast<s32>(column) == ActiveColumn ? kOrderingArrowRoom : 0;
    return textWidth(Columns[column].name) + arrow;
}

s32 QVGUITable::textWidth(const stringw& text) const
{
    return TableFont ? static_cast<s32>(TableFont->getDimension(text.c_str()).Width) : 0;
}

QVGUITableCell::Measure& QVGUITable::measureOf(const QVGUITableCell& cell) const
{
    std::optional<QVGUITableCell::Measure>& measure = cell.measure;
    // While MeasuresChecked is set, a stored measure is returned without comparing texts. That
    // holds only because checkMeasures has just gone through all visible cells; recalculateWidths
    // sets the flag right after it and clears it at its end.
    if (MeasuresChecked && measure)
        return *measure;
    // A fresh measure has no broken width, so a changed text or font also makes breakText cut the
    // text again, even at the same column width.
    if (!measure || measure->font != TableFont || measure->text != cell.text)
        measure = QVGUITableCell::Measure{cell.text, TableFont, textWidth(cell.text), std::nullopt};
    return *measure;
}

s32 QVGUITable::cellTextWidth(const QVGUITableCell& cell) const
{
    return TableFont ? measureOf(cell).width : 0;
}

void QVGUITable::breakText(QVGUITableCell& cell, u32 columnWidth) const
{
    if (!TableFont)
        return;
    QVGUITableCell::Measure& measure = measureOf(cell);
    // The text was already broken for this width with the same text and font, so the stored result
    // still holds.
    if (measure.brokenFor == columnWidth)
        return;
    measure.brokenFor = columnWidth;
    const s32 room = static_cast<s32>(columnWidth) - 2 * CellWidthPadding;
    // If the ellipsis would not fit into the column, the text is cut without one and may use the
    // whole room.
    const bool withEllipsis = EllipsisWidth < room;
    const s32 c =
        TableFont->getCharacterFromPos(cell.text.c_str(), withEllipsis ? room - EllipsisWidth : room);
    // The font returns -1 when the text ends before the given pixel, so nothing has to be cut and
    // the full text is drawn. Dropping the old broken text matters after a column was widened.
    if (c < 0 || c >= static_cast<s32>(cell.text.size()))
    {
        cell.brokenText.reset();
        return;
    }
    // c is the index of the character at the cut, and the piece keeps it: c = 4 keeps the first
    // five characters.
    cell.brokenText = cell.text.subString(0, static_cast<u32>(c) + 1);
    if (withEllipsis && !Ellipsis.empty())
        *cell.brokenText += Ellipsis;
}

void QVGUITable::rebreakColumn(u32 column)
{
    for (Row& row : allRows())
        if (row.visible && column < row.cells.size())
            breakText(row.cells[column], Columns[column].width);
}

void QVGUITable::updateContentWidths()
{
    if (skinFont() != TableFont)
        refreshFont();
    if (Columns.empty())
        return;
    if (OnlyColumn0AsList)
    {
        // In list mode column 0 takes the widest of its caption and its visible cells, and all
        // other columns get width 0, so they take no room in the total.
        s32 widest = headerWidth(0);
        for (const Row& row : allRows())
            if (row.visible && !row.cells.empty())
                widest = std::max(widest, cellTextWidth(row.cells[0]));
        Columns[0].width = static_cast<u32>(widest + 2 * CellWidthPadding);
        for (std::size_t i = 1; i < Columns.size(); ++i)
            Columns[i].width = 0;
        rebreakColumn(0);
        return;
    }
    for (u32 i = 0; i < Columns.size(); ++i)
    {
        Columns[i].width = getColumnContentWidth(i, true, true);
        rebreakColumn(i);
    }
}

void QVGUITable::checkMeasures()
{
    if (!TableFont)
        return;
    for (const Row& row : allRows())
        if (row.visible)
            for (const QVGUITableCell& cell : row.cells)
                measureOf(cell);
}

void QVGUITable::recalculateWidths()
{
    // The order matters: the font first, because every measure depends on it; then the measures,
    // so that the flag may be set; then the column widths and their total; then the scroll bars;
    // and autoSizeColumns last, because it asks whether the vertical bar is visible.
    refreshFont();
    checkMeasures();
    MeasuresChecked = true;
    updateContentWidths();
    TotalItemWidth = 0;
    for (const Column& column : Columns)
        TotalItemWidth += static_cast<s32>(column.width);
    updateScrollBars();
    autoSizeColumns(false);
    MeasuresChecked = false;
}

// --- rows
// -------------------------------------------------------------------------------------------------------

void QVGUITable::addRows(u32 row, s32 count)
{
    if (count <= 0)
        return;
    // Besides giving the number, this call makes sure the cached count is a real one, which the
    // addition at the end relies on.
    const u32 visibleCount = static_cast<u32>(getRowCount());
    auto newRow = [this]
    {
        auto made = std::make_shared<Row>(this);
        made->cells.resize(Columns.size());
        return made;
    };
    bool allRevived = false;
    if (row >= Rows.size())
    {
        for (s32 i = 0; i < count; ++i)
            Rows.push_back(newRow());
    }
    else if (row < visibleCount)
    {
        for (s32 i = 0; i < count; ++i)
            Rows.insert(Rows.begin() + row + i, newRow());
    }
    else
    {
        // Asked to add behind the visible rows while hidden ones exist, the table shows hidden
        // rows again before making new ones. With five rows, three of them visible, addRows(3, 3)
        // revives two and appends one. Revived rows keep their old texts and marks, so the caller
        // has to fill them.
        s32 left = count;
        for (RowPtr& slot : Rows)
        {
            if (left == 0)
                break;
            if (slot->visible)
                continue;
            Row& hidden = *ownRow(slot);
            hidden.visible = true;
            // Columns may have been added while the row was hidden, so it may need more cells now.
            padCells(hidden, static_cast<u32>(Columns.size()));
            --left;
        }
        allRevived = left == 0;
        for (; left > 0; --left)
            Rows.push_back(newRow());
    }
    VisibleRowCountCache += static_cast<u32>(count);
    if (!allRevived)
        NeedsRefresh = true;
}

bool QVGUITable::removeRows(s32 row, s32 count)
{
    if (row < 0 || count <= 0)
        return true;
    s32 index = 0;
    s32 hidden = 0;
    for (RowPtr& candidate : Rows)
    {
        // Rows are hidden, not erased, so addRows can use them again. The index counts rows that
        // were visible at the start, which is why it also advances for a row hidden just now.
        if (hidden == count)
            break;
        if (!candidate->visible)
            continue;
        if (index >= row)
        {
            ownRow(candidate)->visible = false;
            ++hidden;
        }
        ++index;
    }
    if (hidden < count)
        LOG(ERROR) << (count - hidden) << " left in removerow...";
    VisibleRowCountCache -= std::min(VisibleRowCountCache, static_cast<u32>(hidden));
    // The selection drops the removed rows and the later ones move up by as many.
    std::set<s32> kept;
    for (s32 selected : Selection)
    {
        // With rows 2 to 4 removed, the selection {1, 3, 6} becomes {1, 3}: 1 stays, 3 is dropped
        // and 6 moves up by three. The shift uses the number really hidden, which can be less than
        // count near the end of the table.
        if (selected < row)
            kept.insert(selected);
        else if (selected >= row + hidden)
            kept.insert(selected - hidden);
    }
    // An emptied selection is stored as {-1}, the table's mark for "nothing selected".
    Selection = kept.empty() ? std::set<s32>{-1} : kept;
    if (SelectionAnchor >= row && SelectionAnchor < row + std::max(hidden, 1))
        SelectionAnchor = -1;
    else if (SelectionAnchor >= row + hidden)
        SelectionAnchor -= hidden;
    NeedsRefresh = true;
    return true;
}

void QVGUITable::clearRows()
{
    Selection = {-1};
    SelectionAnchor = -1;
    destroyRows();
    VerticalScrollBar->setPos(0);
    NeedsRefresh = true;
}

void QVGUITable::clear()
{
    clearRows();
    Columns.clear();
    HorizontalScrollBar->setPos(0);
}

void QVGUITable::swapRows(s32 a, s32 b)
{
    if (a < 0 || b < 0 || static_cast<std::size_t>(a) >= Rows.size() ||
        static_cast<std::size_t>(b) >= Rows.size())
        return;
    RowPtr* first = visibleSlot(a);
    RowPtr* second = visibleSlot(b);
    // Both numbers count visible rows, so a number below the size of the list can still have no
    // row.
    if (!first || !second)
        return;
    std::swap(*first, *second);
    // Both numbers are taken out before either is put back, so the selection follows the rows: {2}
    // becomes {5} when rows 2 and 5 change places, and if both were selected, both stay so. The
    // anchor moves along in the same way.
    const bool hasA = Selection.erase(a) > 0;
    const bool hasB = Selection.erase(b) > 0;
    if (hasA)
        Selection.insert(b);
    if (hasB)
        Selection.insert(a);
    if (SelectionAnchor == a)
        SelectionAnchor = b;
    else if (SelectionAnchor == b)
        SelectionAnchor = a;
}

s32 QVGUITable::findRowByData(const stringw& data) const
{
    s32 index = 0;
    for (const Row& row : allRows())
    {
        if (!row.visible)
            continue;
        // The first match wins, and its number counts visible rows, so it can be passed directly
        // to the other row methods.
        if (row.userData == data)
            return index;
        ++index;
    }
    return -1;
}

void QVGUITable::setRowTexts(u32 row, const std::vector<stringw>& texts)
{
    for (u32 i = 0; i < texts.size(); ++i)
        setCellTextDefaultColor(row, i, texts[i]);
    NeedsRefresh = true;
}

void QVGUITable::setRowTextsFromTokens(s32 row, const std::vector<stringw>& tokens, u32 first)
{
    // Ends at the last column or the last token, whichever comes first; cells without a token keep
    // their old text.
    for (u32 i = 0; i < Columns.size() && first + i < tokens.size(); ++i)
        setCellTextDefaultColor(static_cast<u32>(row), i, tokens[first + i]);
    NeedsRefresh = true;
}

void QVGUITable::setRowData(s32 row, const stringw& data)
{
    if (Row* target = targetRow(row))
        target->userData = data;
}

stringw QVGUITable::getRowData(s32 row) const
{
    const Row* found = visibleRowConst(row);
    return found ? found->userData : stringw();
}

void QVGUITable::setRowBackColor(s32 row, irr::video::SColor color)
{
    if (Row* found = visibleRow(row))
    {
        found->useOverrideBackColor = true;
        found->overrideBackColor = color;
    }
}

void QVGUITable::clearRowBackColor(s32 row)
{
    if (Row* found = visibleRow(row))
        found->useOverrideBackColor = false;
}

// --- cells
// --------------------------------------------------------------------------------------------------------

void QVGUITable::setCellText(u32 row, u32 column, const stringw& text, irr::video::SColor color)
{
    if (row >= Rows.size() || column >= Columns.size())
        return;
    // Unlike setCellTextDefaultColor, this method does not look at FillRow but takes the row
    // number as given.
    Row* found = visibleRow(static_cast<s32>(row));
    if (!found)
        return;
    padCells(*found, column + 1);
    QVGUITableCell& cell = found->cells[column];
    cell.text = text;
    // The broken text belongs to the old text, so it has to be made again at once; the column's
    // width itself is not adapted here.
    breakText(cell, Columns[column].width);
    cell.color = color;
}

irr::video::SColor QVGUITable::defaultTextColor(irr::video::SColor fallback) const
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    return skin ? skin->getColor(irr::gui::EGDC_BUTTON_TEXT) : fallback;
}

void QVGUITable::setCellTextDefaultColor(u32 row, u32 column, const stringw& text)
{
    if (column >= Columns.size())
        return;
    Row* found = FillRow;
    if (!found)
    {
        if (row >= Rows.size())
            return;
        found = visibleRow(static_cast<s32>(row));
    }
    if (!found)
        return;
    padCells(*found, column + 1);
    QVGUITableCell& cell = found->cells[column];
    cell.text = text;
    breakText(cell, Columns[column].width);
    // Passing the cell's own colour as the fallback leaves it unchanged when there is no skin.
    cell.color = defaultTextColor(cell.color);
}

void QVGUITable::setCellData(s32 row, s32 column, void* data)
{
    if (QVGUITableCell* cell = targetCell(row, column))
        cell->data = data;
}

void QVGUITable::setCellColor(s32 row, s32 column, irr::video::SColor color)
{
    if (QVGUITableCell* cell = targetCell(row, column))
        cell->color = color;
}

void QVGUITable::setRowColor(s32 row, irr::video::SColor color)
{
    Row* target = targetRow(row);
    if (!target)
        return;
    for (std::size_t i = 0; i < target->cells.size() && i < Columns.size(); ++i)
        target->cells[i].color = color;
}

const wchar_t* QVGUITable::getCellText(s32 row, s32 column) const
{
    const Row* found = visibleRowConst(row);
    if (!found || column < 0 || static_cast<std::size_t>(column) >= found->cells.size())
        return nullptr;
    // The pointer leads into the cell's own string, so it is valid only until that text changes or
    // the row goes away. A null result means there is no such cell, while an existing empty cell
    // gives an empty text.
    return found->cells[column].text.c_str();
}

void* QVGUITable::getCellData(s32 row, s32 column) const
{
    const Row* found = visibleRowConst(row);
    if (!found || column < 0 || static_cast<std::size_t>(column) >= found->cells.size())
        return nullptr;
    return found->cells[column].data;
}

void QVGUITable::setCellIcon(s32 row, s32 column, s32 icon)
{
    if (QVGUITableCell* cell = targetCell(row, column))
        cell->icon = icon;
}

s32 QVGUITable::getCellIcon(s32 row, s32 column) const
{
    const Row* found = visibleRowConst(row);
    if (!found || column < 0 || static_cast<std::size_t>(column) >= found->cells.size())
        return -1;
    return found->cells[column].icon;
}

void QVGUITable::setIconBank(const stringc& name)
{
    IconBankName = name;
    QVGUISpriteBank* bank = name.empty() ? nullptr : Environment->getToolkitSpriteBank(name.c_str());
    if (bank != IconBank)
        replaceHeld(IconBank, bank);
}

void QVGUITable::setOverrideBgColor(irr::video::SColor color)
{
    OverrideBgColor = color;
    UseOverrideBgColor = true;
}

// --- the hand-over
// ----------------------------------------------------------------------------------------------

void QVGUITable::restoreSavedSelection()
{
    const s32 count = getRowCount();
    // The selection is saved as row numbers, not as rows, so it is put back only when the table
    // has as many rows as when it was saved. With another count, the numbers would point at
    // unrelated rows.
    if (SavedSelection.empty() || static_cast<u32>(count) != SavedRowCount)
        return;
    for (s32 index : SavedSelection)
        if (index >= 0 && index < count)
            Selection.insert(index);
}

void QVGUITable::reapplyOrdering(s32 column)
{
    // Makes another column active first, without sorting, so the second call sees a change and
    // tells the parent. The first call also replaces CurrentOrdering: if that other column is
    // unordered, a flipping column sorts in its own direction again instead of turning round. In a
    // table with one column the first call does nothing.
    setActiveColumn(column <= 0 ? 1 : 0, true, true);
    setActiveColumn(column, true, false);
}

// The sender keeps the rows it hands over and may change their texts before handing the same rows over
// again. When neither the sender's list nor the table's rows (ordering, removal, the table's own setters)
// changed since, an unordered table keeps its rows, selection and scroll place: only texts that differ from
// their last measure are measured again, and the widths refitted when there are any. A row marked selected,
// a hidden row shown or a new font takes the whole hand-over.
bool QVGUITable::refreshSameRows(const std::vector<RowPtr>& handed)
{
    if (CurrentOrdering != Unordered || handed.empty() || handed.size() != HandedOverRows.size() ||
        Rows.size() != RowsAfterHandOver.size() || skinFont() != TableFont)
        return false;
    for (std::size_t i = 0; i < handed.size(); ++i)
        if (handed[i].get() != HandedOverRows[i] || Rows[i].get() != RowsAfterHandOver[i])
            return false;
    // The cached count follows changes made through the table. If the sender changed the visible
    // flag on a shared row, a fresh count differs from it and the fast way is given up.
    if (countVisibleRows() != VisibleRowCountCache)
        return false;
    bool textsChanged = false;
    // Without column colours a row whose texts need no compare has nothing to do.
    const bool columnColours =
        std::any_of(Columns.begin(), Columns.end(), [](const Column& column) { return column.hasTextColor; });
    for (std::size_t r = 0; r < Rows.size(); ++r)
    {
        Row& row = *Rows[r];
        if (row.selected)
            return false;
        if (!row.visible)
            continue;
        // Equal revisions mean the texts are as they were at the last hand-over, so no string has
        // to be compared. Revision 0 does not count as known: keepRevisions stores it for hidden
        // rows, and such a row is compared cell by cell.
        const bool textsCounted = row.textRevision != 0 && row.textRevision == RevisionsAfterHandOver[r];
        if (!columnColours && (textsCounted || textsChanged))
            continue;
        const std::size_t cells = std::min(row.cells.size(), Columns.size());
        for (std::size_t i = 0; i < cells; ++i)
        {
            QVGUITableCell& cell = row.cells[i];
            if (Columns[i].hasTextColor)
                cell.color = Columns[i].textColor;
            if (textsCounted || textsChanged)
                continue;
            const std::optional<QVGUITableCell::Measure>& measure = cell.measure;
            // One changed text is enough, since recalculateWidths then checks every visible cell
            // itself. The loop goes on afterwards only to put the column colours back.
            textsChanged = !measure || measure->font != TableFont || measure->text != cell.text;
        }
    }
    if (textsChanged)
        recalculateWidths();
    keepRevisions();
    setEnsureVisibleRow(-1);
    return true;
}

void QVGUITable::setAll(RowList& rows)
{
    if (refreshSameRows(rows.handles()))
    {
        // The list is emptied on both ways out, so the caller sees the same result whether or not
        // the rows were taken over.
        rows.clear();
        return;
    }
    HandedOverRows.clear();
    for (const RowPtr& row : rows.handles())
        HandedOverRows.push_back(row.get());
    // Selection, scroll place and row count have to be noted before destroyRows, which sets the
    // count to zero.
    SavedSelection = Selection;
    const s32 scroll = VerticalScrollBar->getPos();
    SavedRowCount = static_cast<u32>(getRowCount());
    Selection.clear();
    destroyRows();
    Rows.swap(rows.handles());
    rows.clear();
    bool carriesSelection = false;
    for (Row& row : allRows())
    {
        if (!row.visible)
            continue;
        // A column with its own text colour overrides the colour the sender gave its cells; the
        // other columns keep the sender's colours.
        for (std::size_t i = 0; i < row.cells.size() && i < Columns.size(); ++i)
            if (Columns[i].hasTextColor)
                row.cells[i].color = Columns[i].textColor;
        ++VisibleRowCountCache;
        row.table = this;
        row.orderingTable = this;
        carriesSelection = carriesSelection || row.selected;
    }
    recalculateWidths();
    if (!carriesSelection)
        restoreSavedSelection();
    // The new rows may be fewer, so the old place is limited to the bar's range. This comes after
    // recalculateWidths, which updates the scroll bars for the new rows.
    VerticalScrollBar->setPos(std::clamp(scroll, 0, std::max(VerticalScrollBar->getMax(), 0)));
    if (SelectionAnchor >= getRowCount())
        SelectionAnchor = -1;
    reapplyOrdering(ActiveColumn);
    // Sorting clears the selection, so what was restored above has to be put in again. The numbers
    // mean places: a saved 3 selects whichever row stands at place 3 after the sort.
    if (!carriesSelection)
        restoreSavedSelection();
    else
        selectMarkedRows();
    setEnsureVisibleRow(-1);
    // Taken after the sort, so that refreshSameRows compares against the order the table really
    // ended up with. Rows sorted or copied later show up as differing addresses.
    RowsAfterHandOver.clear();
    for (const RowPtr& row : Rows)
        RowsAfterHandOver.push_back(row.get());
    keepRevisions();
}

void QVGUITable::keepRevisions()
{
    RevisionsAfterHandOver.resize(Rows.size());
    for (std::size_t r = 0; r < Rows.size(); ++r)
        // A hidden row was not measured.
        RevisionsAfterHandOver[r] = Rows[r]->visible ? Rows[r]->textRevision : 0;
}

// The rows handed over with their own selection mark are the selection, whether or not an active column
// sorted them (sorting takes the marks the same way).
void QVGUITable::selectMarkedRows()
{
    Selection.clear();
    s32 index = 0;
    for (const Row& row : allRows())
    {
        if (!row.visible)
            continue;
        if (row.selected)
            Selection.insert(index);
        ++index;
    }
}

// --- ordering
// ----------------------------------------------------------------------------------------------------

bool QVGUITable::setActiveColumn(s32 column, bool doOrder, bool noSort)
{
    if (column < 0 || column >= getColumnCount())
        return false;
    const s32 previous = ActiveColumn;
    ActiveColumn = column;
    if (doOrder)
    {
        const Column& active = Columns[column];
        switch (active.orderingMode)
        {
        // The table does not sort such a column itself. The parent is told on each such call, even
        // when the column was already active, so it can put the rows in order.
        case OrderCustom:
            CurrentOrdering = Unordered;
            notifyParent(kHeaderChanged);
            break;
        case OrderAscend:
        case OrderDescend:
        {
            // A flipping column turns to the other direction when it already sorts its own way.
            const s32 own = active.orderingMode == OrderAscend ? Ascending : Descending;
            const s32 other = own == Ascending ? Descending : Ascending;
            // An ascending column that flips goes ascending, then descending, then ascending again
            // on repeated calls. Without flipping it stays with its own direction.
            CurrentOrdering = active.flipOrdering && CurrentOrdering == own ? other : own;
            break;
        }
        default:
            CurrentOrdering = Unordered;
            break;
        }
        if (!noSort)
            orderRows(ActiveColumn, CurrentOrdering);
    }
    if (previous != ActiveColumn)
        notifyParent(kHeaderChanged);
    return true;
}

void QVGUITable::orderRows(s32 column, s32 mode)
{
    if (column == -1)
        column = ActiveColumn;
    if (column < 0 || column >= getColumnCount())
        return;
    TableOrdering ordering{column, Columns[column].orderingType, mode, SecondaryColumn, false, false, {}};
    bool anyMarked = false;
    std::vector<TableOrdering::Entry> entries = ordering.collectEntries(Rows, anyMarked);
    ordering.readKeys(entries);
    // A stable sort keeps rows with equal keys in their earlier order. The comparison captures the
    // pass by reference, because the algorithm may copy its comparison object and the pass owns
    // all the folded texts.
    std::stable_sort(entries.begin(), entries.end(),
                     [&ordering](const TableOrdering::Entry& a, const TableOrdering::Entry& b)
                     { return ordering.before(a, b); });
    std::vector<RowPtr> sorted;
    sorted.reserve(Rows.size());
    for (const TableOrdering::Entry& entry : entries)
        sorted.push_back(std::move(Rows[entry.place]));
    Rows.swap(sorted);

    // Row numbers mean other rows after the sort, so the old selection cannot stay. Rows that
    // carry their own mark are selected at their new places; otherwise the caller has to restore a
    // selection.
    Selection.clear();
    if (anyMarked)
        selectMarkedRows();
}

// --- selection
// ---------------------------------------------------------------------------------------------------

s32 QVGUITable::getSelected() const
{
    // "Nothing selected" can be an empty set, as after a sort, or {-1}, and both give -1 here.
    // With several rows selected, the smallest number is returned.
    return Selection.empty() ? -1 : *Selection.begin();
}

void QVGUITable::setSelected(s32 row, bool notify, bool extend, bool toggle)
{
    setSelection({row}, notify, extend, toggle);
}

void QVGUITable::setEnsureVisibleRow(s32 row)
{
    const s32 count = getRowCount();
    // A row past the end becomes the last one: 7 in a table of five rows becomes 4. In an empty
    // table the result is -1, which also stands for no such row.
    EnsureVisibleRow = row >= count ? count - 1 : row;
}

void QVGUITable::setSelection(const std::set<s32>& rows, bool notify, bool extend, bool toggle)
{
    // A set is ordered, so this is the smallest row given; it serves as the clicked row even when
    // several are passed. Extending towards no row is refused, because there would be no end for
    // the range.
    const s32 c = rows.empty() ? -1 : *rows.begin();
    if (DisableSelection || (c == -1 && extend))
        return;
    // The notification and the signals below run foreign code that may remove the table from its
    // parent. The held reference keeps the object alive until this method has finished.
    HeldReference keepAlive(this);
    LastClickedRow = c;
    setEnsureVisibleRow(c);
    // Copied before any change, both to tell a new selection from a repeated one and to report the
    // rows selected last.
    const std::set<s32> previous = Selection;
    if (PressInTable)
        PressedRow = c;
    const bool single = rows.size() == 1;
    const bool alreadySelected = single && Selection.count(c) > 0;
    if (toggle && MultiSelection)
    {
        if (alreadySelected)
            Selection.erase(c);
        else
            Selection.insert(rows.begin(), rows.end());
    }
    else if (!SelectionPending)
    {
        // Pressing on an already selected row while extending leaves the selection as it is and
        // only marks the change as pending, so a multiple selection is not lost by the press.
        // While it is pending, this branch and the range below are skipped.
        if (alreadySelected && PressInTable && c != -1 && extend)
            SelectionPending = true;
        else
            Selection = rows;
    }
    PressInTable = false;

    if (!SelectionPending)
    {
        if (extend && MultiSelection)
        {
            if (SelectionAnchor == -1 || SelectionAnchor == c)
                SelectionAnchor = c;
            else
                for (s32 i = std::min(SelectionAnchor, c); i <= std::max(SelectionAnchor, c); ++i)
                    Selection.insert(i);
        }
        else
        {
            SelectionAnchor = Selection.empty() ? -1 : *Selection.begin();
        }
    }

    const s32 count = getRowCount();
    // Takes out the -1 mark and any number past the last row. Toggling row 3 in an empty selection
    // first gives {-1, 3} and leaves {3} here.
    for (auto it = Selection.begin(); it != Selection.end();)
        it = (*it < 0 || *it >= count) ? Selection.erase(it) : std::next(it);
    if (Selection.empty())
    {
        Selection = {-1};
        SelectionAnchor = -1;
    }
    else if (SelectionAnchor == -1)
    {
        // The anchor was taken before the clean-up and can still be the -1 mark; it then moves to
        // the first row that is really selected.
        SelectionAnchor = *Selection.begin();
    }
    if (extend && c != PressedRow)
        SelectedAgain = true;

    // The parent is told even when nothing changed, but with a different event, so a repeated
    // click can be told from a new selection.
    if (notify && Parent)
        notifyParent(Selection == previous ? kSelectedAgain : kTableChanged);
    emitSelectionTexts(previous, item_last_selected_text, item_last_selected_index, item_last_selected_data,
                       false);
    emitSelectionTexts(Selection, item_selected_text, item_selected_index, item_selected_data, true);
    selection_changed.emit();
}

void QVGUITable::emitSelectionTexts(const std::set<s32>& rows, TextSignal& text, TextSignal& index,
                                    TextSignal& data, bool alsoValueChanged)
{
    stringw texts, indexes, datas;
    bool firstRow = true;
    bool firstCell = true;
    for (s32 row : rows)
    {
        const Row* found = visibleRowConst(row);
        // The -1 mark has no row, so with nothing selected all texts go out empty.
        if (!found)
            continue;
        for (const QVGUITableCell& cell : found->cells)
        {
            // Cells of all rows are joined without a sign for the row's end. Rows 1 and 4 with the
            // cells a, b and c, d give the text "a|b|c|d" and the index text "1|4", so a receiver
            // needs the column count to split the cells again.
            if (!firstCell)
                texts += L"|";
            texts += cell.text;
            firstCell = false;
        }
        if (!firstRow)
        {
            indexes += L"|";
            datas += L"|";
        }
        indexes += stringw(row);
        datas += found->userData;
        firstRow = false;
    }
    text.emit(texts);
    if (alsoValueChanged)
        value_changed.emit(texts);
    index.emit(indexes);
    data.emit(datas);
}

// --- text slots
// ----------------------------------------------------------------------------------------------------

void QVGUITable::setText(const stringw& text)
{
    // A few fixed texts are commands rather than table contents. They return before the rows, the
    // saved selection or the stored text are replaced.
    if (text == L"rowOrdersReorder")
    {
        reapplyOrdering(ActiveColumn);
        restoreSavedSelection();
        return;
    }
    if (text == L"_!_rowOrdersResetCol_!_")
    {
        // -1 means that no column was set for this command, which then does nothing.
        if (ResetOrderingColumn != -1)
            reapplyOrdering(ResetOrderingColumn);
        return;
    }
    if (text == L"_!_debug1_!_")
    {
        DebugFlag = 1;
        return;
    }
    if (text == L"!_!_resetensurerowvis!_!_")
    {
        setEnsureVisibleRow(-1);
        return;
    }

    SavedSelection = Selection;
    const s32 scroll = VerticalScrollBar->getPos();
    SavedRowCount = static_cast<u32>(getRowCount());
    Selection.clear();
    const std::vector<stringw> tokens = splitPieces(text, L'|');
    if (tokens.empty())
    {
        destroyRows();
        return;
    }
    const u32 n = static_cast<u32>(Columns.size());
    // Without columns no cell can be filled, so the rows go, and the row count below becomes 0
    // instead of a division by zero.
    if (n == 0)
        destroyRows();
    // Whole rows only: the texts end each cell with "|", so the empty token after the last one is no row.
    const s32 h = n ? static_cast<s32>(tokens.size() / n) : 0;
    const s32 count = getRowCount();
    if (count < h)
        addRows(static_cast<u32>(count), h - count);
    else if (count > h)
        removeRows(h, count - h);
    for (s32 i = 0; i < h; ++i)
    {
        // Looks the row up once for all its cells. The pointer has to be cleared after the loop,
        // or later setters would write into this row whatever number they are given.
        FillRow = visibleRow(i);
        setRowTextsFromTokens(i, tokens, static_cast<u32>(i) * n);
    }
    FillRow = nullptr;
    restoreSavedSelection();
    VerticalScrollBar->setPos(scroll);
    QVGUIElement::setText(text);
    if (SelectionAnchor >= getRowCount())
        SelectionAnchor = -1;
    NeedsRefresh = true;
}

void QVGUITable::setUserData(const stringw& text)
{
    const std::vector<stringw> pieces = nonEmptyPieces(text);
    const s32 count = getRowCount();
    // Empty pieces are dropped before dealing, so they do not skip a row: "a||b" gives a to row 0
    // and b to row 1.
    for (s32 i = 0; i < count && static_cast<std::size_t>(i) < pieces.size(); ++i)
        visibleRow(i)->userData = pieces[i];
}

void QVGUITable::forEachDealtCell(const stringw& text,
                                  const std::function<void(QVGUITableCell&, const stringw&)>& visit)
{
    const std::vector<stringw> pieces = splitPieces(text, L'|');
    const std::size_t n = Columns.size();
    for (std::size_t k = 0; n > 0 && k < pieces.size(); ++k)
    {
        // Pieces are dealt row by row: with three columns, piece 7 goes to row 2, column 1. Pieces
        // beyond the last visible row are ignored, and an incomplete last row still gets the
        // pieces there are.
        const s32 row = static_cast<s32>(k / n);
        if (row >= getRowCount())
            break;
        if (QVGUITableCell* cell = targetCell(row, static_cast<s32>(k % n)))
            visit(*cell, pieces[k]);
    }
}

void QVGUITable::setColor(const stringw& text)
{
    forEachDealtCell(text,
                     [](QVGUITableCell& cell, const stringw& piece)
                     {
                         // A piece that cannot be read as a colour turns its cell opaque white
                         // instead of leaving the old colour.
                         if (!readDecimalRgb(piece, cell.color))
                             cell.color = irr::video::SColor(0xFFFFFFFF);
                     });
}

void QVGUITable::setIcon(const stringw& text)
{
    forEachDealtCell(text,
                     [](QVGUITableCell& cell, const stringw& piece)
                     {
                         // An empty piece leaves the cell's icon as it is, so a text can change
                         // single icons.
                         if (!piece.empty())
                             cell.icon = readInteger(piece);
                     });
}

void QVGUITable::setSelectedIndex(const stringw& text)
{
    setSelected(readInteger(text), false, false, false);
}

void QVGUITable::setMultiSelectedIndex(const stringw& text)
{
    std::vector<stringw> pieces = splitPieces(text, L'|');
    // What follows the last separator is not an index.
    if (!pieces.empty())
        pieces.pop_back();
    std::set<s32> rows;
    // Going through a set orders the indexes and drops repeated ones: "5|2|5|" selects rows 2 and
    // 5.
    for (const stringw& piece : pieces)
        rows.insert(readInteger(piece));
    const s32 scroll = VerticalScrollBar->getPos();
    setSelection(rows, false, false, false);
    // A selection made through this slot must not move the view, so the scroll place from before
    // is put back.
    VerticalScrollBar->setPos(scroll);
}

void QVGUITable::setSelectedData(const stringw& key)
{
    s32 match = -1;
    for (s32 i = 0; i < getRowCount() && match < 0; ++i)
        if (visibleRow(i)->userData == key)
            match = i;
    // Without a match this passes -1, which clears the selection rather than keeping the old one.
    // If several rows have the same data, the first one is taken.
    setSelected(match, false, false, false);
}

void QVGUITable::setColumnOrderingType(const stringw& types)
{
    const std::vector<stringw> pieces = splitPieces(types, L'|');
    // Sets the types only; the rows stay in their present order until the next sort. Columns
    // without a piece keep their type.
    for (std::size_t i = 0; i < pieces.size() && i < Columns.size(); ++i)
        Columns[i].orderingType = readInteger(pieces[i]);
}

} // namespace qvgui

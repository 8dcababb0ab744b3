/*
 * Drives a QVGUITable through handed-over row lists, text slots, mouse and key events and saved
 * attributes, then checks the rows, selection, signals and parent events that result. The fixture
 * builds a fresh environment, recording parent and table for each test; a test adds columns, hands
 * rows to setAll and then acts on the table. Signals being watched are written to widgets.log in
 * the order the table emits them, while GUI events that reach the parent are written to events.
 * Time is the global GameClock, which a test moves by hand where wheel speed or typed searches
 * depend on it.
 */
#include "gui/widgets/qvgui_table.h"

#include "core/process_values.h"
#include "gui/gui_events.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widget_fixtures.h"
#include "gui/widgets/qvgui_scroll_bar.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using namespace qvgui;
using irr::core::position2di;
using irr::core::recti;
using irr::video::SColor;

namespace
{

using Texts = std::vector<std::vector<const wchar_t*>>;

// The table is 200 by 100 at the origin; with the 12-pixel font its header and every row are 12 high and
// the rows start at y 13.
class TableTest : public ::testing::Test
{
protected:
    // The id names set here matter to the tests: events are logged as the id and a number, as in
    // "table:24", and the binding registry finds the table's signals under "table".
    TableTest()
    {
        GameClock = 100000;
        // The list layout depends on this size: a height of 100 less 12 for the header and 16 for
        // a bar leaves 72, which is six rows of 12.
        widgets.skin->setSize(irr::gui::EGDS_SCROLLBAR_SIZE, 16);
        parent = new EventRecordingParent(widgets.environment(), recti(0, 0, 400, 300), events);
        // Gives up only the reference from new. The element tree holds its own, so the pointer
        // stays usable for the whole test.
        parent->drop();
        parent->setIdName("parent");
        table = widgets.environment().addCustomTable(recti(0, 0, 200, 100), parent, -1, false, false);
        table->setIdName("table");
    }
    // The clock outlives the fixture, so it is put back to 0 to keep this test's time out of the
    // next one.
    ~TableTest() override { GameClock = 0; }

    // Appends the columns in the order given, since addColumn without a position adds at the end.
    // Call it before Fill, so that the cells have columns to belong to.
    void Columns(std::initializer_list<const wchar_t*> names)
    {
        for (const wchar_t* name : names)
            table->addColumn(name);
    }

    // Hands the rows over through setAll; each row's user data is "d" and its row number.
    void Fill(const Texts& rows)
    {
        QVGUITable::RowList list;
        for (std::size_t r = 0; r < rows.size(); ++r)
        {
            // The number passed to the constructor creates no cells: cells[0] is the first cell
            // added afterwards, so a row built this way and left alone is empty.
            QVGUITable::Row row(static_cast<u32>(rows[r].size()));
            row.userData = stringw(L"d") + stringw(static_cast<s32>(r));
            for (const wchar_t* text : rows[r])
            {
                QVGUITableCell cell;
                cell.text = text;
                row.addCell(cell);
            }
            list.push_back(row);
        }
        // setAll takes the rows out of the list and leaves it empty, which is why callers build a
        // new list for each hand-over.
        table->setAll(list);
    }

    // Reads one column from top to bottom as the table currently orders it, without the hidden
    // rows. The loop must stay below getRowCount, because getCellText returns nullptr for a row
    // out of range and a wstring cannot be built from that.
    std::vector<std::wstring> Column(s32 column)
    {
        std::vector<std::wstring> texts;
        for (s32 r = 0; r < table->getRowCount(); ++r)
            texts.push_back(table->getCellText(r, column));
        return texts;
    }

    // Copies the selection so that it can be compared as a whole. The two getSelection calls must
    // refer to the same container, so this relies on a reference being returned. Selecting a row
    // that does not exist shows up here as the single entry -1.
    std::vector<s32> Selection() { return {table->getSelection().begin(), table->getSelection().end()}; }

    // Labels the signals of a selection change. Call it after the selections that merely set the
    // scene, because whatever is emitted from here on lands in widgets.log. The order of these
    // lines does not shape the log; the order in which the table emits does.
    void WatchSelection()
    {
        widgets.watch(table->item_last_selected_text, "last_text");
        widgets.watch(table->item_last_selected_index, "last_index");
        widgets.watch(table->item_last_selected_data, "last_data");
        widgets.watch(table->item_selected_text, "text");
        widgets.watch(table->value_changed, "value");
        widgets.watch(table->item_selected_index, "index");
        widgets.watch(table->item_selected_data, "data");
        widgets.watch(table->selection_changed, "changed");
    }

    // Posts the event through the environment, so the element under the pointer and the focus are
    // found as with real input. The table sits at the origin, so x and y are also positions within
    // the table.
    void Mouse(irr::EMOUSE_INPUT_EVENT kind, s32 x, s32 y, bool shift = false, bool control = false)
    {
        irr::SEvent event = MouseEvent(kind, x, y);
        event.MouseInput.Shift = shift;
        event.MouseInput.Control = control;
        widgets.environment().postEventFromUser(event);
    }

    // Hands the key straight to the table, so the table needs no focus. The typed character is
    // separate from the key code: type-ahead tests pass both, navigation keys leave the character
    // at 0. With pressed false it sends the release.
    void Key(irr::EKEY_CODE key, wchar_t character = 0, bool control = false, bool pressed = true)
    {
        irr::SEvent event = KeyEvent(key, false, control);
        event.KeyInput.Char = character;
        event.KeyInput.PressedDown = pressed;
        table->OnEvent(event);
    }

    // A y inside the given row: row 2 covers 37 to 48 and this gives 42. It holds only while the
    // table is not scrolled.
    static s32 RowY(s32 row) { return 13 + 12 * row + 5; }

    WidgetEnvironment widgets;
    // Filled by the recording parent, one entry for each logged event, as the sender's id name, a
    // colon and the event number.
    std::vector<std::string> events;
    EventRecordingParent* parent;
    QVGUITable* table;
};

// Each case is filled unsorted, ordered upwards and then downwards. Descending has to be the exact
// mirror, so an empty text or "Offline", last when ascending, comes first when descending.
TEST_F(TableTest, OrdersEachTypeBothWaysKeepingEqualRowsInOrder)
{
    struct Case
    {
        // Written as a digit into the text that setColumnOrderingType reads, so the enumerator's
        // number is part of the slot's format.
        s32 type;
        std::vector<const wchar_t*> cells;
        std::vector<std::wstring> ascending;
    };
    // The cells are picked so that plain text order would fail. 59 minutes 59 seconds is 3599
    // seconds and must precede 1 hour, 3600, though "5" sorts after "1"; 3 days must precede 2
    // weeks, 14 days, though "3" sorts after "2".
    const Case cases[] = {
        {QVGUITable::TypeText, {L"b", L"A", L"", L"ab"}, {L"A", L"ab", L"b", L""}},
        {QVGUITable::TypeNumerical, {L"10", L"-5", L"2", L"x1,000"}, {L"-5", L"2", L"10", L"x1,000"}},
        // Digits past the 64-bit range saturate instead of wrapping below the small numbers.
        {QVGUITable::TypeNumerical, {L"99999999999999999999", L"7"}, {L"7", L"99999999999999999999"}},
        {QVGUITable::TypeFuzzyTime,
         {L"2 weeks", L"Online", L"Offline", L"3 days"},
         {L"Online", L"3 days", L"2 weeks", L"Offline"}},
        {QVGUITable::TypeReadableTime,
         {L"1 hour", L"59 minutes 59 seconds", L"1 day"},
         {L"59 minutes 59 seconds", L"1 hour", L"1 day"}},
    };
    Columns({L"Key", L"Tag"});
    for (const Case& c : cases)
    {
        Texts rows;
        for (const wchar_t* cell : c.cells)
            rows.push_back({cell, L""});
        Fill(rows);
        // One type per column, separated by bars: for TypeNumerical this is "1|", which sets
        // column 0 and gives an empty entry for column 1.
        table->setColumnOrderingType(stringw(c.type) + L"|");
        table->orderRows(0, QVGUITable::Ascending);
        EXPECT_EQ(Column(0), c.ascending) << c.type;
        table->orderRows(0, QVGUITable::Descending);
        EXPECT_EQ(Column(0), std::vector<std::wstring>(c.ascending.rbegin(), c.ascending.rend())) << c.type;
    }

    // Equal keys keep their order unless a secondary column decides.
    table->setColumnOrderingType(L"0|0");
    // The tags show the arrival order of equal keys. Ascending puts the x rows first, still as 3
    // then 1, and then the y rows as 2 then 0.
    Fill({{L"x", L"3"}, {L"y", L"2"}, {L"x", L"1"}, {L"y", L"0"}});
    table->orderRows(0, QVGUITable::Ascending);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"3", L"1", L"2", L"0"}));
    table->setSecondaryColumn(1);
    table->orderRows(0, QVGUITable::Descending);
    // The secondary column stays ascending while the first one runs down: the y rows come first
    // with 0 and 2, then the x rows with 1 and 3.
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"0", L"2", L"1", L"3"}));
}

// Cells without text are ordered by their sortValue. The hook answers through two channels: its
// return value says whether it decided at all, and result says whether a goes before b.
TEST_F(TableTest, TheRowHookDecidesWhenItAnswersAndSortValuesOrderTextlessColumns)
{
    Columns({L"Key"});
    QVGUITable::RowList list;
    for (s32 value : {3, 1, 2})
    {
        QVGUITable::Row row(1u);
        QVGUITableCell cell;
        cell.sortValue = value;
        row.addCell(cell);
        list.push_back(row);
    }
    table->setAll(list);
    table->orderRows(0, QVGUITable::Ascending);
    EXPECT_EQ(table->getRow(0)->cells[0].sortValue, 1);
    EXPECT_EQ(table->getRow(2)->cells[0].sortValue, 3);

    // A hook that puts value 2 first and leaves the rest to the table; it sees (B, A) when descending.
    table->compareRows = [](const QVGUITable::Row& a, const QVGUITable::Row& b, QVGUITable*, bool& result)
    {
        // Returning false leaves the pair to the table's own comparison, so 1 and 3 are still
        // ordered by sortValue.
        if (a.cells[0].sortValue != 2 && b.cells[0].sortValue != 2)
            return false;
        result = a.cells[0].sortValue == 2;
        return true;
    };
    table->orderRows(0, QVGUITable::Ascending);
    EXPECT_EQ(table->getRow(0)->cells[0].sortValue, 2);
    EXPECT_EQ(table->getRow(1)->cells[0].sortValue, 1);
    // Descending calls the hook with the rows exchanged, so its "first" becomes last: the rows
    // read 3, 1, 2.
    table->orderRows(0, QVGUITable::Descending);
    EXPECT_EQ(table->getRow(2)->cells[0].sortValue, 2);
    EXPECT_EQ(table->getRow(0)->cells[0].sortValue, 3);
}

// Runs several hand-overs on one table, each relying on the row count and selection the one before
// it left behind.
TEST_F(TableTest, SetAllTakesTheRowsRecoloursAndKeepsTheSelectionOnlyForTheSameRowCount)
{
    Columns({L"Name", L"Count"});
    table->getRow(0); // no rows yet
    Fill({{L"a", L"1"}, {L"b", L"2"}, {L"c", L"3"}});
    table->setSelection({1, 2});
    EXPECT_TRUE(table->getRow(0)->table == table);

    // Three rows replace three rows, so the selection {1, 2} is kept by position although the rows
    // themselves are new and have no cells.
    QVGUITable::RowList list(3, QVGUITable::Row(2u));
    table->setAll(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Selection(), (std::vector<s32>{1, 2}));

    Fill({{L"a", L"1"}, {L"b", L"2"}});
    // Going from three rows to two drops the selection entirely, even though row 1 still exists;
    // -1 means no row is selected.
    EXPECT_EQ(table->getSelected(), -1);
    Fill({});
    EXPECT_EQ(table->getRowCount(), 0);

    // Rows that arrive marked are the selection after sorting, whatever was selected before.
    Fill({{L"a", L"1"}, {L"b", L"2"}, {L"c", L"3"}});
    // Gives the table an old selection that the same-count rule would keep, so the check below
    // shows that a marked row takes precedence over it.
    table->setSelected(0);
    QVGUITable::RowList marked(3, QVGUITable::Row(2u));
    auto it = marked.begin();
    for (const wchar_t* text : {L"z", L"y", L"x"})
    {
        QVGUITableCell cell;
        cell.text = text;
        it->addCell(cell);
        it->addCell(cell);
        ++it;
    }
    // The mark belongs to the row and not to its position: z arrives first, sorts to the end
    // behind x and y, and the selection becomes {2}.
    marked.front().selected = true;
    table->setColumnOrdering(0, QVGUITable::OrderAscend);
    table->setAll(marked);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"x", L"y", L"z"}));
    EXPECT_EQ(Selection(), (std::vector<s32>{2}));

    // A column with its own colour recolours every handed-over cell of it.
    QVGUIAttributes* attributes = new QVGUIAttributes(widgets.environment().getVideoDriver());
    // Saves the present state first so that loading it changes one attribute only. Loading a set
    // that lacks the others would reset those, and loading also removes the rows, hence the new
    // Fill afterwards.
    table->serializeAttributes(attributes);
    attributes->setAttribute("Column1color", SColor(255, 1, 2, 3));
    table->deserializeAttributes(attributes);
    attributes->drop();
    Fill({{L"a", L"1"}, {L"b", L"2"}});
    EXPECT_EQ(table->getRow(1)->cells[1].color, SColor(255, 1, 2, 3));
    EXPECT_NE(table->getRow(1)->cells[0].color, SColor(255, 1, 2, 3));

    // A layout's table without an active column sorts nothing: marked rows are the selection all the same.
    attributes = new QVGUIAttributes(widgets.environment().getVideoDriver());
    table->serializeAttributes(attributes);
    attributes->setAttribute("ActiveTab", -1);
    table->deserializeAttributes(attributes);
    attributes->drop();
    // Both conditions are needed for the case to mean anything: the columns must have survived
    // loading while none of them is active.
    ASSERT_EQ(table->getActiveColumn(), -1);
    ASSERT_EQ(table->getColumnCount(), 2);
    table->setSelected(0);
    QVGUITable::RowList unsorted(3, QVGUITable::Row(2u));
    std::next(unsorted.begin())->selected = true;
    table->setAll(unsorted);
    EXPECT_EQ(Selection(), (std::vector<s32>{1}));
}

// Follows five rows through removal, a new column, revival and a swap. Each step starts from the
// rows left by the one before, so the order of the steps matters.
TEST_F(TableTest, RemovedRowsStayHiddenUntilRevivedAndTheSelectionFollows)
{
    Columns({L"Name"});
    Fill({{L"0"}, {L"1"}, {L"2"}, {L"3"}, {L"4"}});
    table->setSelection({1, 3, 4});
    // Only one row can go: the count drops by one and the rows behind it move up.
    testing::internal::CaptureStderr();
    // Row 4 is the last of five, so of the three rows asked for one is removed and the message
    // counts the other 2. The call still returns true.
    EXPECT_TRUE(table->removeRows(4, 3));
    // Also ends the capture begun above, so it has to run before the checks for later output to
    // reach the console again.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("2 left in removerow..."), std::string::npos) << log;
    EXPECT_EQ(table->getRowCount(), 4);
    EXPECT_EQ(Selection(), (std::vector<s32>{1, 3}));
    table->removeRows(1, 1);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"0", L"2", L"3"}));
    // Row 1 was selected and leaves the selection with its removal; the selected row 3 moves up
    // and is now row 2.
    EXPECT_EQ(Selection(), (std::vector<s32>{2}));

    // A new column gives every row, hidden ones too, a cell at its place.
    table->addColumn(L"First", 0);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"0", L"2", L"3"}));
    EXPECT_EQ(std::wstring(table->getCellText(0, 0)), L"");

    // Past the visible rows, hidden rows come back first, then new ones.
    table->addRows(3, 3);
    // Three rows were visible and two hidden, so three added rows are the two hidden ones and one
    // new row.
    EXPECT_EQ(table->getRowCount(), 6);
    // Revived rows return to the place they had: "1" stands between "0" and "2" again and not at
    // the end, and the new row follows with empty text.
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"4", L""}));
    table->swapRows(0, 5);
    EXPECT_EQ(std::wstring(table->getCellText(5, 1)), L"0");
    // A swap moves the whole row, user data included, so the data "d0" is now found at row 5.
    EXPECT_EQ(table->findRowByData(L"d0"), 5);
    // Six rows end at index 5. Out of range, the text is nullptr, the icon -1 and the row data an
    // empty string, so callers have to check the text pointer before using it.
    EXPECT_EQ(table->getCellText(6, 0), nullptr);
    EXPECT_EQ(table->getCellIcon(-1, 0), -1);
    EXPECT_EQ(table->getRowData(9), stringw());
}

TEST_F(TableTest, ASelectionReportsThePreviousThenTheNewRowsThenTheChange)
{
    Columns({L"Name", L"Count"});
    Fill({{L"a", L"1"}, {L"b", L""}, {L"c", L"3"}});
    table->setMultiSelection(true);
    // Selected before watching starts, so it produces no log entries but becomes the "last" row in
    // the report below.
    table->setSelected(0);
    WatchSelection();
    events.clear();
    // The second argument asks for the report. Cells and rows are joined by the same bar, so the
    // empty cell of row b appears as two bars in a row: "b||c|3".
    table->setSelection({1, 2}, true);
    EXPECT_EQ(widgets.log,
              (std::vector<std::string>{"last_text a|1", "last_index 0", "last_data d0", "text b||c|3",
                                        "value b||c|3", "index 1|2", "data d1|d2", "changed"}));
    EXPECT_EQ(events, (std::vector<std::string>{"table:24"}));
    table->setSelection({1, 2}, true);
    // Setting the same selection again sends the parent 26 where a changed selection sent 24.
    EXPECT_EQ(events.back(), "table:26");

    // Toggling takes a selected row out and adds others; extending marks the range from the anchor.
    table->setSelection({2}, false, false, true);
    // The fourth argument toggles: row 2 was selected in {1, 2} and is taken out, leaving {1}.
    EXPECT_EQ(Selection(), (std::vector<s32>{1}));
    table->setSelected(0);
    // The third argument extends from row 0, the anchor set by the plain selection just before, so
    // row 1 in between is selected too.
    table->setSelected(2, false, true);
    EXPECT_EQ(Selection(), (std::vector<s32>{0, 1, 2}));
    table->setSelected(7);
    // Row 7 does not exist among three rows. The old range is cleared and the selection holds -1,
    // so code that walks it must expect that entry.
    EXPECT_EQ(Selection(), (std::vector<s32>{-1}));

    widgets.log.clear();
    table->setDisableSelection(true);
    // Asks for a report, yet nothing is emitted while selection is disabled.
    table->setSelected(1, true);
    EXPECT_TRUE(widgets.log.empty());
}

// A press on a row that is already part of a larger selection does not narrow it at once; the
// table marks the selection as pending and settles it when the button is released.
TEST_F(TableTest, APressOnASelectedRowOfASelectionKeepsItPendingAndTheReleaseReportsItAgain)
{
    Columns({L"Name"});
    Fill({{L"a"}, {L"b"}, {L"c"}});
    table->setMultiSelection(true);
    table->setSelection({0, 1});
    WatchSelection();
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 20, RowY(1));
    EXPECT_TRUE(table->isSelectionPending());
    EXPECT_EQ(Selection(), (std::vector<s32>{0, 1}));
    // Removes whatever the press logged, so the count below covers the release alone.
    widgets.log.clear();
    Mouse(irr::EMIE_LMOUSE_LEFT_UP, 20, RowY(1));
    EXPECT_FALSE(table->isSelectionPending());
    EXPECT_EQ(Selection(), (std::vector<s32>{0, 1}));
    // Whole entries are compared, so "last_index 0|1" does not count towards this one.
    EXPECT_EQ(std::count(widgets.log.begin(), widgets.log.end(), "index 0|1"), 1);

    // A plain click on another row selects it alone.
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 20, RowY(2));
    Mouse(irr::EMIE_LMOUSE_LEFT_UP, 20, RowY(2));
    EXPECT_EQ(Selection(), (std::vector<s32>{2}));
    // Focus comes from the press having gone through the environment; a key sent by Key would not
    // show this.
    EXPECT_TRUE(widgets.environment().hasFocus(table));
}

// The slots read bar-separated texts and spread them over the cells row by row, so with two
// columns the tokens 0 and 1 form row 0 and the tokens 2 and 3 form row 1.
TEST_F(TableTest, TextSlotsFillColourAndSelectTheRows)
{
    Columns({L"Name", L"Count"});
    table->setText(stringw(L"a|b|c|d"));
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"a", L"c"}));
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"b", L"d"}));
    // Whole rows only: the empty token after a row's closing "|" makes no row of its own.
    table->setText(stringw(L"x|y|z|w|"));
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"x", L"z"}));
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"y", L"w"}));
    EXPECT_EQ(stringw(table->getText()), stringw(L"x|y|z|w|"));
    // Three tokens fill one row of two columns; the leftover z makes no row.
    table->setText(stringw(L"x|y|z"));
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"x"}));
    table->setText(stringw(L"x|y|z|w"));

    // Each row's data stands between its own pair of bars, |u0| and then |u1|, so two bars meet
    // between the rows.
    table->setUserData(L"|u0||u1|");
    EXPECT_EQ(table->getRowData(1), stringw(L"u1"));
    // The four entries go to cells (0,0), (0,1), (1,0) and (1,1). Three numbers give an opaque
    // colour, while "bad" gives opaque white.
    table->setColor(L"10,20,30|bad||1,2,3");
    EXPECT_EQ(table->getRow(0)->cells[0].color, SColor(255, 10, 20, 30));
    EXPECT_EQ(table->getRow(0)->cells[1].color, SColor(0xFFFFFFFF));
    EXPECT_EQ(table->getRow(1)->cells[1].color, SColor(255, 1, 2, 3));
    // An empty entry means no icon, -1, which differs from an unreadable one. The text has three
    // entries for four cells, so the last cell gets none.
    table->setIcon(L"4||x7");
    EXPECT_EQ(table->getCellIcon(0, 0), 4);
    EXPECT_EQ(table->getCellIcon(0, 1), -1);
    EXPECT_EQ(table->getCellIcon(1, 0), 0); // unreadable reads 0

    table->setMultiSelection(true);
    // Row 5 does not exist and is left out, and the selection is held in row order whatever order
    // the text names.
    table->setMultiSelectedIndex(L"1|0|5");
    EXPECT_EQ(Selection(), (std::vector<s32>{0, 1}));
    table->setSelectedIndex(L"1");
    EXPECT_EQ(Selection(), (std::vector<s32>{1}));
    // The same row count after a refill keeps the selection.
    table->setText(stringw(L"p|q|r|s"));
    EXPECT_EQ(Selection(), (std::vector<s32>{1}));
    table->setText(stringw());
    EXPECT_EQ(table->getRowCount(), 0);

    // Text framed by "_!_" is a command to the table and not cell content; this one sets the debug
    // flag to 1.
    table->setText(stringw(L"_!_debug1_!_"));
    EXPECT_EQ(table->getDebugFlag(), 1);
}

// The table's text slot also takes ordering commands. An event numbered 25 reaches the parent for
// each of the two activations a reorder makes.
TEST_F(TableTest, ReorderingActivatesAnotherColumnFirstAndFlippingAlternates)
{
    Columns({L"Name", L"Count"});
    Fill({{L"b", L""}, {L"a", L""}, {L"c", L""}});
    table->setColumnOrdering(0, QVGUITable::OrderAscend);
    events.clear();
    // Taken as a command and not as a cell text. The other column is activated first and column 0
    // again after it, which gives two events and leaves column 0 sorted.
    table->setText(stringw(L"rowOrdersReorder"));
    EXPECT_EQ(events, (std::vector<std::string>{"table:25", "table:25"}));
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    // "_!_rowOrdersResetCol_!_" does nothing without a reset column.
    events.clear();
    table->setText(stringw(L"_!_rowOrdersResetCol_!_"));
    EXPECT_TRUE(events.empty());

    QVGUIAttributes* attributes = new QVGUIAttributes(widgets.environment().getVideoDriver());
    table->serializeAttributes(attributes);
    // In this mode, activating the column that is already active turns its direction round, so the
    // third activation matches the first.
    attributes->setAttribute("Column0OrderingMode", "ascend_descend");
    table->deserializeAttributes(attributes);
    attributes->drop();
    Fill({{L"b", L""}, {L"a", L""}, {L"c", L""}});
    table->setActiveColumn(0, true);
    const s32 first = table->getCurrentOrdering();
    table->setActiveColumn(0, true);
    EXPECT_NE(table->getCurrentOrdering(), first);
    table->setActiveColumn(0, true);
    EXPECT_EQ(table->getCurrentOrdering(), first);
}

TEST_F(TableTest, HeaderClicksSortAndDraggingABorderResizesDownToTheCaption)
{
    Columns({L"Name", L"Count"});
    Fill({{L"b", L"2"}, {L"a", L"1"}});
    table->setColumnOrdering(0, QVGUITable::OrderAscend);
    table->setColumnOrdering(1, QVGUITable::OrderDescend);
    const s32 nameWidth = static_cast<s32>(table->getColumn(0)->width);
    // Lands 20 pixels into the second header: the first column ends at 1 + nameWidth, and y 6 is
    // within the 12-pixel header.
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, nameWidth + 20, 6);
    EXPECT_EQ(table->getActiveColumn(), 1);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"2", L"1"}));
    // Besides sorting by name, this makes column 0 the ordered column again, which the smallest
    // width expected at the end of the drag includes room for.
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 6);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"a", L"b"}));

    // The border of column 0 is at x 1 + width; dragging it far left stops at the caption plus padding and,
    // as the ordered column, the ordering arrow's room.
    const s32 border = 1 + nameWidth;
    // Pressing one pixel left of the border takes hold of it. Moving from border - 1 to border + 9
    // is 10 pixels, so the column becomes 10 wider.
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, border - 1, 6);
    Mouse(irr::EMIE_MOUSE_MOVED, border + 9, 6);
    EXPECT_EQ(table->getColumn(0)->width, static_cast<u32>(nameWidth + 10));
    Mouse(irr::EMIE_MOUSE_MOVED, border - 200, 6);
    Mouse(irr::EMIE_LMOUSE_LEFT_UP, border - 200, 6);
    EXPECT_EQ(table->getColumn(0)->width,
              static_cast<u32>(4 * FixedWidthFont::kWidth + 10 + QVGUITable::kOrderingArrowRoom));
}

TEST_F(TableTest, AKeptRowIsSharedMeasuredAgainWhenItsTextChangesAndCopiedBeforeTheTableChangesIt)
{
    Columns({L"Name", L"Count"});
    // Held by a shared pointer, so pushing it into a list shares the row itself; pushing a plain
    // Row hands over a separate one.
    auto kept = std::make_shared<QVGUITable::Row>(2u);
    kept->addCell(QVGUITableCell{.text = L"abcdef"});
    kept->addCell(QVGUITableCell{.text = L"1"});
    auto handOver = [&]
    {
        QVGUITable::RowList list;
        list.push_back(kept);
        table->setAll(list);
    };
    handOver();
    EXPECT_EQ(table->getRow(0), kept.get());
    const u32 width = table->getColumn(0)->width;

    // The sender lengthens its text in place and hands the same row over: the column grows with it.
    kept->cells[0].text = L"abcdefghij";
    handOver();
    // The text grew from 6 characters to 10, so the column grows by four character widths.
    EXPECT_EQ(table->getColumn(0)->width, width + 4 * FixedWidthFont::kWidth);

    // The table's own setter changes its copy; the sender's row stays as the sender left it.
    table->setCellText(0, 0, L"mine", SColor(0xFF00FF00));
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"mine"}));
    EXPECT_EQ(std::wstring(kept->cells[0].text.c_str()), L"abcdefghij");
    // The table replaced its entry by a copy before writing, so the pointers differ from now on
    // and the sender's later edits no longer show until the next hand-over.
    EXPECT_NE(table->getRow(0), kept.get());
}

// A window that hands the same rows over every frame: while neither it nor the table changed the list, the
// table keeps its rows, selection and scroll place and measures only the texts that changed.
TEST_F(TableTest, TheSameRowsHandedOverAgainCostOnlyTheirChangedTexts)
{
    Columns({L"Name", L"Time"});
    std::vector<QVGUITable::RowPtr> kept;
    // Twenty rows of 12 need 240 pixels in a table 100 high, so there is something to scroll and a
    // scroll position that could be lost.
    for (int i = 0; i < 20; ++i)
    {
        auto row = std::make_shared<QVGUITable::Row>(2u);
        row->addCell(QVGUITableCell{.text = L"effect"});
        row->addCell(QVGUITableCell{.text = L"1:00"});
        kept.push_back(row);
    }
    auto handOver = [&]
    {
        QVGUITable::RowList list;
        for (const QVGUITable::RowPtr& row : kept)
            list.push_back(row);
        table->setAll(list);
    };
    handOver();
    table->setSelected(3);
    table->getVerticalScrollBar()->setPos(12);
    const u32 width = table->getColumn(1)->width;

    // The font counts the texts it is asked to measure; the counter is cleared here because the
    // first hand-over measured them all.
    widgets.font->measured = 0;
    handOver();
    EXPECT_EQ(widgets.font->measured, 0) << "nothing changed, yet texts were measured";
    EXPECT_EQ(Selection(), (std::vector<s32>{3}));
    EXPECT_EQ(table->getVerticalScrollBar()->getPos(), 12);

    // One time text grows: it is measured again and its column grows with it; the rest stays.
    kept[5]->cells[1].text = L"10:00";
    handOver();
    // "1:00" became "10:00", one character more, so the column is one character width wider.
    EXPECT_EQ(table->getColumn(1)->width, width + FixedWidthFont::kWidth);
    EXPECT_EQ(Selection(), (std::vector<s32>{3}));
    EXPECT_EQ(table->getVerticalScrollBar()->getPos(), 12);
    widgets.font->measured = 0;
    handOver();
    EXPECT_EQ(widgets.font->measured, 0);

    // The table's own setter made its copy of a row: the next hand-over takes the sender's rows again.
    table->setCellText(0, 0, L"mine", SColor(0xFF00FF00));
    handOver();
    // Pointer equality shows that the sender's row itself is back in the table, and not just its
    // text copied over the changed one.
    EXPECT_EQ(table->getRow(0), kept[0].get());
    EXPECT_EQ(Column(0).front(), L"effect");
}

// Rows whose sender counts their text changes are not compared when the count stayed: after every hand-over
// the table must look as one handed the same texts in rows that are compared.
TEST_F(TableTest, RowsCountingTheirTextChangesEndAsRowsThatAreCompared)
{
    // Same size and same columns as the fixture's table, so any difference between the two comes
    // from how changed texts are noticed.
    QVGUITable* compared = widgets.environment().addCustomTable(recti(0, 0, 200, 100), parent, -1, false, false);
    std::vector<QVGUITable::RowPtr> countedRows, comparedRows;
    for (QVGUITable* target : {table, compared})
    {
        target->addColumn(L"Name");
        target->addColumn(L"Time");
        std::vector<QVGUITable::RowPtr>& rows = target == table ? countedRows : comparedRows;
        for (int i = 0; i < 6; ++i)
        {
            auto row = std::make_shared<QVGUITable::Row>(2u);
            row->addCell(QVGUITableCell{.text = L"effect"});
            row->addCell(QVGUITableCell{.text = L"1:00"});
            // A revision of 0 marks a row whose texts the table compares itself. Any other value
            // is the sender's promise to raise it with each text change.
            row->textRevision = target == table ? 1 : 0;
            rows.push_back(row);
        }
    }
    auto handOver = [](QVGUITable* target, const std::vector<QVGUITable::RowPtr>& rows)
    {
        QVGUITable::RowList list;
        for (const QVGUITable::RowPtr& row : rows)
            list.push_back(row);
        target->setAll(list);
    };
    // Reduces a table to what can be compared: both column widths, then the text of each cell as
    // shown. brokenText is set where the shown text differs from the cell's own and is null
    // otherwise.
    auto look = [](const QVGUITable* target)
    {
        std::vector<std::wstring> seen;
        for (u32 c = 0; c < 2; ++c)
            seen.push_back(std::to_wstring(target->getColumn(c)->width));
        for (s32 r = 0; r < target->getRowCount(); ++r)
            for (const QVGUITableCell& cell : target->getRow(r)->cells)
                seen.push_back(cell.brokenText ? cell.brokenText->c_str() : cell.text.c_str());
        return seen;
    };
    handOver(table, countedRows);
    handOver(compared, comparedRows);

    struct Change
    {
        std::size_t row;
        std::size_t cell;
        const wchar_t* text;
    };
    // The frames cover no change, a longer and a shorter text, a text too long for the table
    // together with an emptied one, the shrink back, and two rows changing at once.
    const std::vector<std::vector<Change>> frames = {
        {},
        {{2, 1, L"10:00"}},
        {{2, 1, L"9:59"}},
        {},
        {{0, 0, L"an effect with a name too long for the table"}, {5, 1, L""}},
        {{0, 0, L"x"}},
        {{2, 1, L"1:00"}, {3, 1, L"1:00:00"}},
    };
    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        for (const Change& change : frames[f])
        {
            countedRows[change.row]->cells[change.cell].text = change.text;
            // Must accompany the new text: with an unchanged count the table does not compare the
            // row and would go on showing the width and broken text of the old one.
            ++countedRows[change.row]->textRevision;
            comparedRows[change.row]->cells[change.cell].text = change.text;
        }
        handOver(table, countedRows);
        handOver(compared, comparedRows);
        EXPECT_EQ(table->getRow(0), countedRows[0].get()) << "frame " << f << " took the whole hand-over";
        EXPECT_EQ(look(table), look(compared)) << "frame " << f;
    }
}

// The rows run down column 0 and continue in a further column beside it, so a pointer's x selects
// the page and its y the row within that page.
TEST_F(TableTest, AsAListTheRowsFillColumnsOfAPageEach)
{
    // 100 high less the header and a bar's height: six rows of 12 a page; column 0, the ordered one, is as wide
    // as its caption and the ordering arrow.
    table->setOnlyColumn0AsList(true);
    Columns({L"Name", L"Hidden"});
    Texts rows;
    for (const wchar_t* text : {L"r0", L"r1", L"r2", L"r3", L"r4", L"r5", L"r6", L"r7", L"r8", L"r9"})
        rows.push_back({text, L"x"});
    Fill(rows);
    const u32 width = 4u * FixedWidthFont::kWidth + 10 + QVGUITable::kOrderingArrowRoom;
    EXPECT_EQ(table->getColumn(0)->width, width);
    // Further columns keep their cells but get no width, since the list shows column 0 alone.
    EXPECT_EQ(table->getColumn(1)->width, 0u);
    EXPECT_EQ(table->getRowAt({10, RowY(1)}), 1);
    // Five pixels into the second page, at its row 1: 6 + 1 = 7.
    EXPECT_EQ(table->getRowAt({static_cast<s32>(1 + width + 5), RowY(1)}), 7);
    // Row 5 of the second page would be row 11, but the ten rows end at 9, so there is none.
    EXPECT_EQ(table->getRowAt({static_cast<s32>(1 + width + 5), RowY(5)}), -1);
}

TEST_F(TableTest, WheelNotchesInQuickSuccessionSpeedUp)
{
    Columns({L"Name"});
    Texts rows(40, {L"row"});
    Fill(rows);
    table->draw();
    QVGUIScrollBar* bar = table->getVerticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // Puts the first notch long after any earlier one, so it starts at the base step.
    GameClock += 10000;
    std::vector<s32> steps;
    // The waits before each notch. After 100 and after 200 the step still grows, to 20 and then
    // 31; after 201 it falls back to 10, so 200 is the last wait that counts as quick.
    for (std::int64_t wait : {0, 100, 200, 201})
    {
        GameClock += wait;
        const s32 before = bar->getPos();
        irr::SEvent event = MouseEvent(irr::EMIE_MOUSE_WHEEL, 20, 40);
        // A negative wheel value moves down, which raises the bar's position.
        event.MouseInput.Wheel = -1.f;
        widgets.environment().postEventFromUser(event);
        steps.push_back(bar->getPos() - before);
    }
    EXPECT_EQ(steps, (std::vector<s32>{10, 20, 31, 10}));
}

TEST_F(TableTest, KeysNavigateSelectAllCopyAndFindByTypedPrefix)
{
    Columns({L"Name", L"Note", L"Id"});
    Fill({{L"x", L"", L"z"},
          {L"1", L"2", L"3"},
          {L"Alpha", L"", L""},
          {L"beta", L"", L""},
          {L"ab", L"", L""}});
    // Hides "ab". It must not be reached by End, counted by select-all or found by typing,
    // although it begins with the letter searched for below.
    table->removeRows(4, 1);
    table->setMultiSelection(true);
    ClipboardDouble* clipboard = new ClipboardDouble;
    table->setClipboard(clipboard);
    // The table keeps its own reference, so the double can still be read after this one is given
    // up.
    clipboard->drop();

    Key(irr::KEY_END);
    // Four rows remain visible, so the last one is 3 and not the hidden 4.
    EXPECT_EQ(table->getSelected(), 3);
    Key(irr::KEY_HOME);
    Key(irr::KEY_DOWN);
    EXPECT_EQ(table->getSelected(), 1);

    WatchSelection();
    Key(irr::KEY_KEY_A, L'a', true);
    Key(irr::KEY_KEY_A, L'a', true, false);
    // The press of Ctrl+A selects and reports; the release that follows must not report a second
    // time.
    EXPECT_EQ(std::count(widgets.log.begin(), widgets.log.end(), "changed"), 1);
    EXPECT_EQ(Selection(), (std::vector<s32>{0, 1, 2, 3}));

    table->setSelection({0, 1});
    Key(irr::KEY_KEY_C, L'c', true);
    // Cells are separated by tabs and rows end in a line break. Empty cells are skipped, so "x",
    // "" and "z" become two fields and columns need not line up when pasted.
    EXPECT_EQ(clipboard->content, "x\tz\r\n1\t2\t3\r\n");

    // Type-ahead from the current row; a repeated letter steps on, two letters narrow the search.
    table->setSelected(0);
    Key(irr::KEY_KEY_A, L'a');
    // A typed "a" finds "Alpha", so upper and lower case are treated alike.
    EXPECT_EQ(table->getSelected(), 2);
    GameClock += 100;
    Key(irr::KEY_KEY_A, L'a');
    EXPECT_EQ(table->getSelected(), 2); // only one row starts with a
    // A pause of 600 ends the typed prefix, so the b starts a new search; after a pause of 100 the
    // e is joined to it and "be" still matches "beta".
    GameClock += 600;
    Key(irr::KEY_KEY_B, L'b');
    EXPECT_EQ(table->getSelected(), 3);
    GameClock += 100;
    Key(irr::KEY_KEY_E, L'E');
    EXPECT_EQ(table->getSelected(), 3);
}

TEST_F(TableTest, PageKeysDoNothingWithoutAFont)
{
    widgets.skin->setFont(nullptr);
    table->setKeySearchColumn(0);
    // A skin built without a font, put in place of the fixture's, leaves the table no font from
    // its skin. The environment holds its own reference to the skin after setSkin.
    RecordingSkin* fontless = new RecordingSkin(nullptr);
    widgets.environment().setSkin(fontless);
    fontless->drop();
    Columns({L"Name"});
    Fill({{L"a"}, {L"b"}});
    // Starts on the lower of two rows, so page up would have a row to move to if it did anything.
    table->setSelected(1);
    Key(irr::KEY_NEXT);
    Key(irr::KEY_PRIOR);
    EXPECT_EQ(table->getSelected(), 1);
}

TEST_F(TableTest, PointerSignalsNameTheRowUnderThePointer)
{
    Columns({L"Name"});
    Fill({{L"a"}, {L"b"}, {L"c"}});
    table->setMultiSelection(true);
    widgets.watch(table->item_hovered_index, "hovered");
    widgets.watch(table->item_hovered_data, "hovered_data");
    widgets.watch(table->item_mouse_paused_index, "paused");
    widgets.watch(table->item_mouse_paused_data, "paused_data");
    widgets.watch(table->item_right_clicked_index, "right");
    widgets.watch(table->item_middle_clicked_index, "middle");
    widgets.watch(table->item_double_clicked_index, "double");
    widgets.watch(table->item_double_clicked_data, "double_data");

    Mouse(irr::EMIE_MOUSE_MOVED, 20, RowY(1));
    Mouse(irr::EMIE_MOUSE_MOVED, 20, RowY(1) + 2);
    // The second move stayed within row 1, and hovering is reported when the row changes and not
    // on each move.
    EXPECT_EQ(widgets.log, (std::vector<std::string>{"hovered 1", "hovered_data d1"}));
    // Three rows end at 13 + 36 = 49, so y 90 lies below them and the pointer is on no row.
    Mouse(irr::EMIE_MOUSE_MOVED, 20, 90);
    irr::SEvent paused;
    paused.EventType = irr::EET_GUI_EVENT;
    paused.GUIEvent.Caller = table;
    paused.GUIEvent.Element = table;
    paused.GUIEvent.EventType = EGET_ELEMENT_MOUSE_PAUSED;
    widgets.log.clear();
    table->OnEvent(paused);
    // With no row under the pointer the index signal still comes, as -1, with empty data.
    EXPECT_EQ(widgets.log, (std::vector<std::string>{"paused -1", "paused_data "}));

    // A right release on a row of the selection leaves it and names that row.
    table->setSelection({0, 2});
    widgets.log.clear();
    Mouse(irr::EMIE_RMOUSE_LEFT_UP, 20, RowY(2));
    Mouse(irr::EMIE_MMOUSE_PRESSED_DOWN, 20, RowY(1));
    EXPECT_EQ(widgets.log, (std::vector<std::string>{"right 2", "middle 1"}));
    // Unlike the right button's release, the middle press changed the selection, from {0, 2} to
    // the row pressed.
    EXPECT_EQ(Selection(), (std::vector<s32>{1}));

    widgets.log.clear();
    events.clear();
    Mouse(irr::EMIE_LMOUSE_DOUBLE_CLICK, 20, RowY(0));
    EXPECT_EQ(events.back(), "table:34");
    EXPECT_EQ(widgets.log, (std::vector<std::string>{"double 0", "double_data d0"}));
}

// A window that refills the list from the row signal (a double click that equips): the data signal still
// names the row that was pointed at, though the table holds new rows by then.
TEST_F(TableTest, TheRowDataFollowsTheIndexThoughTheIndexSlotHandsOverNewRows)
{
    struct Refiller : sigslot::has_slots<>
    {
        QVGUITable* table;
        void OnIndex(const stringw&)
        {
            // The slot runs in the middle of the table's own report and replaces its rows there,
            // so the table cannot go on using a row it looked up earlier.
            QVGUITable::RowList list(3, QVGUITable::Row(1u));
            for (QVGUITable::Row& row : list)
                row.userData = L"new";
            table->setAll(list);
        }
    } refiller;
    refiller.table = table;
    Columns({L"Name"});
    Fill({{L"a"}, {L"b"}, {L"c"}});
    table->item_hovered_index.connect(&refiller, &Refiller::OnIndex);
    widgets.watch(table->item_hovered_data, "hovered_data");
    Mouse(irr::EMIE_MOUSE_MOVED, 20, RowY(1));
    // "d1" and not "new" means the data was taken before the index signal went out.
    EXPECT_EQ(widgets.log, (std::vector<std::string>{"hovered_data d1"}));
}

// Sets values away from their defaults, saves them, loads them into a second table and saves that
// one again; comparing the two saves covers attributes without checking each getter.
TEST_F(TableTest, AttributesRoundTripAndLoadingRemovesTheRows)
{
    Columns({L"Name", L"Count"});
    Fill({{L"a", L"1"}});
    table->setColumnOrdering(1, QVGUITable::OrderDescend);
    table->setColumnOrderingType(L"0|1");
    table->setDrawFlags(QVGUITable::RowLines | QVGUITable::NoHeader);
    table->setMultiSelection(true);
    table->setDisableSelection(true);
    table->setClickThrough(true);
    table->setOverrideBgColor(SColor(255, 9, 8, 7));

    QVGUIAttributes* saved = new QVGUIAttributes(widgets.environment().getVideoDriver());
    table->serializeAttributes(saved);
    // Rows are written out with their cells, yet loading does not bring them back: the copy has
    // its columns and no rows.
    EXPECT_EQ(saved->getAttributeAsInt("Row0ItemCount"), 2);
    EXPECT_EQ(saved->getAttributeAsStringW("Row0cell1text"), stringw(L"1"));
    QVGUITable* copy = widgets.environment().addCustomTable(recti(0, 0, 50, 50), parent);
    copy->deserializeAttributes(saved);
    EXPECT_EQ(copy->getColumnCount(), 2);
    EXPECT_EQ(copy->getColumn(1)->orderingMode, QVGUITable::OrderDescend);
    EXPECT_EQ(copy->getColumn(1)->orderingType, QVGUITable::TypeNumerical);
    EXPECT_EQ(copy->getRowCount(), 0);
    EXPECT_EQ(copy->getDrawFlags(), QVGUITable::RowLines | QVGUITable::NoHeader);
    EXPECT_TRUE(copy->isMultiSelection());
    EXPECT_TRUE(copy->getDisableSelection());
    EXPECT_TRUE(copy->getClickThrough());
    EXPECT_EQ(copy->getActiveColumn(), 0);
    QVGUIAttributes* again = new QVGUIAttributes(widgets.environment().getVideoDriver());
    copy->serializeAttributes(again);
    for (const char* name :
         {"Column1OrderingMode", "DrawFlags", "OverrideBgColor", "MultiSelection", "ClickThrough",
          "DisableSelection", "KeyNavigation", "CellWidthPadding", "ActiveTab"})
        EXPECT_EQ(again->getAttributeAsString(name), saved->getAttributeAsString(name)) << name;
    saved->drop();
    again->drop();

    // A layout without an active tab leaves both the active and the reset column at none.
    QVGUIAttributes* bare = new QVGUIAttributes(widgets.environment().getVideoDriver());
    // Loading does not merge with what the table had: the draw flags set above fall back to 0 when
    // the attribute is missing.
    copy->deserializeAttributes(bare);
    bare->drop();
    EXPECT_EQ(copy->getActiveColumn(), -1);
    EXPECT_EQ(copy->getDrawFlags(), 0);
}

TEST_F(TableTest, SignalsAndTheSetAllSlotLiveInTheRegistry)
{
    BindingRegistry& registry = widgets.environment().getBindingRegistry();
    table->registerSignals();
    for (const char* name :
         {"item_last_selected_text", "item_selected_data", "item_mouse_paused_data", "selection_changed"})
        EXPECT_NE(registry.FindSignal({"table", name}), nullptr) << name;
    ASSERT_TRUE(registry.HasSlot("setAll"));
    ASSERT_TRUE(registry.HasSlot("setColumnOrderingType"));

    Columns({L"Name"});
    sigslot::signal1<QVGUITable::RowList&> rows;
    sigslot::signal1<const stringw&> text;
    // Connecting checks the signal's type: a text signal does not fit a slot that takes a row
    // list, so the call returns false and connects nothing.
    EXPECT_FALSE(sharedConnector<setAllC>.connect(&text, table));
    EXPECT_TRUE(sharedConnector<setAllC>.connect(&rows, table));
    // The three rows are separate copies of the one given, so the first and last can carry
    // different keys.
    QVGUITable::RowList list(3, QVGUITable::Row(1u));
    list.front().userData = L"41";
    list.back().userData = L"7";
    rows.emit(list);
    EXPECT_EQ(table->getRowCount(), 3);

    // A row is selected by its key; a key no row has leaves nothing selected.
    ASSERT_TRUE(registry.HasSlot("setSelectedData"));
    sigslot::signal1<const stringw&> key;
    EXPECT_FALSE(sharedConnector<setSelectedDataC>.connect(&rows, table));
    ASSERT_TRUE(sharedConnector<setSelectedDataC>.connect(&key, table));
    key.emit(L"7");
    EXPECT_EQ(Selection(), (std::vector<s32>{2}));
    // The key has to match as a whole: "4" is the beginning of "41" but selects nothing.
    key.emit(L"4");
    EXPECT_EQ(table->getSelected(), -1);
    EXPECT_TRUE(sharedConnector<setColumnOrderingTypeC>.connect(&text, table));
    text.emit(L"3");
    EXPECT_EQ(table->getColumn(0)->orderingType, QVGUITable::TypeReadableTime);

    // Takes the table's signals out of the registry again, so a later lookup by "table" and the
    // signal's name gives nullptr.
    table->unregisterSignals();
    for (const char* name : {"item_last_selected_text", "item_hovered_index", "selection_changed"})
        EXPECT_EQ(registry.FindSignal({"table", name}), nullptr) << name;
}

TEST_F(TableTest, TheFactoryBuildsATableForItsTypeName)
{
    // The element is created from its type name alone, as when a layout names it, so the checks
    // below see the table with its default settings.
    irr::gui::IGUIElement* built = widgets.environment().addGUIElement("customTable", parent);
    ASSERT_NE(dynamic_cast<QVGUITable*>(built), nullptr);
    EXPECT_EQ(built->getType(), static_cast<irr::gui::EGUI_ELEMENT_TYPE>(QVGUITable::kType));
    EXPECT_FALSE(static_cast<QVGUITable*>(built)->isMultiSelection());
}

TEST_F(TableTest, DrawingShowsTheHeaderSortMarkSelectionAndLines)
{
    Columns({L"Name", L"Count"});
    Fill({{L"a", L"1"}, {L"b", L"2"}});
    table->setColumnOrdering(0, QVGUITable::OrderAscend);
    table->setActiveColumn(0, true);
    table->setSelected(1);
    // Drops the texts logged so far, so that what is examined below comes from the two draws.
    widgets.font->drawn.clear();
    table->draw();
    table->draw();
    const std::vector<std::string> operations = widgets.skin->operations();
    EXPECT_NE(std::find(operations.begin(), operations.end(), "icon23"), operations.end());
    // One pane for each of the two draws. A header drawn once and then reused, or a pane per
    // column, would give another count.
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "sunkenPane"), 2);
    std::vector<std::wstring> texts;
    for (const FixedWidthFont::DrawnText& text : widgets.font->drawn)
        texts.push_back(text.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Name"), texts.end());
    // The selected row is drawn in the highlighted-text colour.
    for (const FixedWidthFont::DrawnText& text : widgets.font->drawn)
    {
        if (text.text == L"b")
        {
            EXPECT_EQ(text.color, widgets.skin->getColor(irr::gui::EGDC_HIGH_LIGHT_TEXT));
        }
    }
}

} // namespace

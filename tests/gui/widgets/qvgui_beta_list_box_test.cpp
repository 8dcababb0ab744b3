/*
 * Checks how token texts are broken into lines, how the list box built on them scrolls, selects,
 * draws and saves itself, how a store of categorised lines fills such a list, and how the fly and
 * tint animators follow the clock. Line breaking is tested alone with the fixed-width font, so
 * every width is a multiple of 8. The list box tests send input to a list inside a recording
 * parent, then compare its state with the signal log, the parent's events and the recorded
 * drawing. Rectangles and visibility of tokens are read after a draw, and timed behaviour depends
 * on GameClock, which the fixture sets.
 */
#include "gui/widgets/qvgui_beta_list_box.h"

#include "core/process_values.h"
#include "gui/gui_events.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widget_fixtures.h"
#include "gui/widgets/qvgui_animators.h"
#include "gui/widgets/qvgui_multi_text_lines.h"
#include "gui/widgets/qvgui_scroll_bar.h"
#include "gui/widgets/qvgui_token_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvgui;
using irr::core::position2di;
using irr::core::recti;
using irr::video::SColor;
using qvgui::beta::MultiTextLines;
using BetaListBox = qvgui::beta::QVGUIListBox;

namespace
{

// A nonzero noWrap forbids breaks at the token's blanks. The fixed colour lets the drawing tests
// recognise plain text.
QVGUITextToken Token(const wchar_t* text, irr::u32 noWrap = 0)
{
    return QVGUITextToken(noWrap, text, SColor(255, 200, 100, 50));
}

// Reduces the lines to their texts for comparison. A line without tokens stays as an empty entry,
// so blank lines count.
std::vector<std::vector<std::wstring>> TokenTexts(const std::vector<TokenLine>& lines)
{
    std::vector<std::vector<std::wstring>> texts;
    for (const TokenLine& line : lines)
    {
        texts.emplace_back();
        for (const QVGUITextToken& token : line)
            texts.back().push_back(token.text.c_str());
    }
    return texts;
}

TEST(TokenLineBreaking, BreaksAtBlanksTokenStartsLineFeedsAndInsideLongWords)
{
    FixedWidthFont* font = new FixedWidthFont;
    using Lines = std::vector<std::vector<std::wstring>>;
    struct Case
    {
        std::vector<QVGUITextToken> tokens;
        irr::s32 width;
        Lines lines;
        // The width breakItemLines returns: that of the widest paragraph before breaking, so
        // "one\ntwo" gives 3 x 8 = 24 and "ab cd" gives 40. A carriage return still counts, which
        // makes "a\r\n" 16 wide. With a width of zero or less nothing is broken and the result is
        // 0.
        irr::u32 natural;
    };
    // A width of 24 holds three characters and 32 holds four. The last line may stay wider than
    // the limit: "abcdefg" at 24 is cut once, leaving "defg" with its 32 pixels whole.
    const Case cases[] = {
        // A token's start keeps its first character on the line it overflows.
        {{Token(L"ab"), Token(L"cdef")}, 24, {{L"ab", L"c"}, {L"def"}}, 48},
        // A line feed always breaks and is not drawn.
        {{Token(L"one\ntwo")}, 200, {{L"one"}, {L"two"}}, 24},
        // The blank stays at the end of the first line.
        {{Token(L"ab cd")}, 32, {{L"ab "}, {L"cd"}}, 40},
        // A word wider than the line is cut before the overflowing character.
        {{Token(L"abcdefg")}, 24, {{L"abc"}, {L"defg"}}, 56},
        // No break at a blank of a no-wrap token: after its first character instead.
        {{Token(L"x"), Token(L"ab cd", 1)}, 32, {{L"x", L"a"}, {L"b cd"}}, 48},
        // After the last break, the following tokens go whole onto the last line.
        {{Token(L"abcdef"), Token(L"gh")}, 32, {{L"abcd"}, {L"ef", L"gh"}}, 64},
        {{Token(L"a\r\n")}, 200, {{L"a"}, {}}, 16},
        {{Token(L"ab cd"), Token(L"e")}, 0, {{L"ab cd", L"e"}}, 0},
        {{Token(L"ab cd")}, -5, {{L"ab cd"}}, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<TokenLine> lines;
        EXPECT_EQ(breakItemLines(c.tokens, c.width, font, lines), c.natural) << c.tokens[0].text.c_str();
        EXPECT_EQ(TokenTexts(lines), c.lines) << c.tokens[0].text.c_str();
    }
    // Without a font: one line of all tokens.
    std::vector<TokenLine> lines;
    // The width of 8 would force breaks if there were a font to measure with. Without one the
    // natural width is 0 as well.
    EXPECT_EQ(breakItemLines({Token(L"a b c d e f g h")}, 8, nullptr, lines), 0u);
    EXPECT_EQ(TokenTexts(lines), (Lines{{L"a b c d e f g h"}}));

    // Every piece of a cut token keeps the token's other fields.
    QVGUITextToken link(0, L"abcdef", SColor(1, 2, 3, 4), [](const QVGUITextToken&) {});
    link.fullText = L"[abcdef]";
    // The vector still holds the line of the previous call. Two lines afterwards show that the
    // call replaces its content and does not append.
    breakItemLines({link}, 24, font, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1][0].fullText, stringw(L"[abcdef]"));
    EXPECT_EQ(lines[1][0].color, SColor(1, 2, 3, 4));
    EXPECT_TRUE(static_cast<bool>(lines[1][0].onLeftClick));
    font->drop();
}

// The list is 100 by 64 at the origin: lines are 16 high (the 12-pixel font plus 4), so four fit; the
// scroll bar is 16 wide. Items break at 93 pixels without the bar and at 77 with it.
class BetaListBoxTest : public ::testing::Test
{
protected:
    BetaListBoxTest()
    {
        GameClock = 50000;
        // The recording skin answers 10 for sizes it was not given. The size is set before the
        // list is created, and the expected bar position and break widths rest on 16.
        widgets.skin->setSize(irr::gui::EGDS_SCROLLBAR_SIZE, 16);
        parent = new EventRecordingParent(widgets.environment(), recti(0, 0, 400, 300), events);
        // The element tree keeps the parent alive after this drop, so the pointer is borrowed from
        // here on, like the list's.
        parent->drop();
        parent->setIdName("parent");
        list = widgets.environment().addBetaListBox(recti(0, 0, 100, 64), parent, -1, true, false);
        // The name appears in the recorded events, as in "list:<event number>", and is the key
        // under which the signals are registered.
        list->setIdName("list");
    }
    ~BetaListBoxTest() override { GameClock = 0; }

    // Called once a test has filled its list, so that the log starts with the actions under test.
    // Entries of selection_changed carry no text, the others have theirs appended.
    void Watch()
    {
        widgets.watch(list->selection_changed, "changed");
        widgets.watch(list->item_last_selected_text, "last_text");
        widgets.watch(list->item_last_selected_index, "last_index");
        widgets.watch(list->item_selected_text, "text");
        widgets.watch(list->item_selected_index, "index");
        widgets.watch(list->item_double_clicked_index, "double");
    }

    // Posts through the environment, so the event finds its element by position as real input
    // does.
    void Mouse(irr::EMOUSE_INPUT_EVENT kind, s32 x, s32 y, bool shift = false, bool control = false,
               float wheel = 0.f)
    {
        irr::SEvent event = MouseEvent(kind, x, y);
        event.MouseInput.Shift = shift;
        event.MouseInput.Control = control;
        event.MouseInput.Wheel = wheel;
        widgets.environment().postEventFromUser(event);
    }

    // X stays at 20, left of the scroll bar, so y alone decides which line is hit: y / 16 when the
    // list is not scrolled.
    void Click(s32 y, bool shift = false, bool control = false)
    {
        Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 20, y, shift, control);
        Mouse(irr::EMIE_LMOUSE_LEFT_UP, 20, y, shift, control);
    }

    // The key code is the same for every character, so the list has to go by Char. The event goes
    // directly to the list and needs no focus.
    void Type(wchar_t character)
    {
        irr::SEvent event = KeyEvent(irr::KEY_KEY_A);
        event.KeyInput.Char = character;
        list->OnEvent(event);
    }

    float BarAlpha() const { return list->getScrollBar()->getTint().a; }

    WidgetEnvironment widgets;
    std::vector<std::string> events;
    EventRecordingParent* parent;
    BetaListBox* list;
};

TEST_F(BetaListBoxTest, TheScrollBarShowsOnlyWhenTheLinesOverflowAndNarrowsTheBreaks)
{
    // Four lines of 16 fill the height of 64 exactly, which is not yet an overflow.
    for (const wchar_t* text : {L"one", L"two", L"three", L"four"})
        list->addItem(text);
    EXPECT_FALSE(list->getScrollBar()->isVisible());
    EXPECT_EQ(list->getWrapWidth(), 93);
    EXPECT_EQ(list->getContentHeight(false), 64);

    // Five lines need 80 pixels, so the bar's range is 80 - 64 = 16, and the breaks narrow by the
    // bar's width from 93 to 77.
    list->addItem(L"five");
    EXPECT_TRUE(list->getScrollBar()->isVisible());
    EXPECT_EQ(list->getWrapWidth(), 77);
    EXPECT_EQ(list->getScrollBar()->getMax(), 16);
    EXPECT_EQ(list->getScrollBar()->getRelativePosition(), recti(84, 0, 100, 64));

    // Two items fit by count but not by lines: both are broken for the width left of the bar.
    list->clear();
    EXPECT_FALSE(list->getScrollBar()->isVisible());
    // Each word is 72 pixels wide and two do not fit on a line, so each item takes three lines:
    // six lines need 96 pixels, where two unbroken items would need 32.
    list->addItem(L"aaaaaaaaa bbbbbbbbb ccccccccc");
    list->addItem(L"ddddddddd eeeeeeeee fffffffff");
    EXPECT_TRUE(list->getScrollBar()->isVisible());
    for (u32 i = 0; i < 2; ++i)
        EXPECT_EQ(list->getItem(i)->lines.size(), 3u);
    EXPECT_EQ(list->getWrapWidth(), 77);

    // The widest paragraph (15 characters, 120 pixels) plus 7, no icons.
    list->clear();
    list->addItem(L"aaaaaaaaaaaaaaa\nbb");
    EXPECT_EQ(list->getContentWidth(true), 127);
}

TEST_F(BetaListBoxTest, AChatLikeListStaysAtTheBottomOnlyWhileItIsThere)
{
    list->setScrollStyle(BetaListBox::ScrollChatlike);
    for (int i = 0; i < 6; ++i)
        list->addItem(L"line");
    QVGUIScrollBar* bar = list->getScrollBar();
    EXPECT_EQ(bar->getPos(), bar->getMax());
    EXPECT_EQ(bar->getMax(), 32);
    // Moves the bar off the bottom (32). The next line raises the maximum, but the position has to
    // stay where the reader left it.
    bar->setPos(8);
    list->addItem(L"line");
    EXPECT_EQ(bar->getPos(), 8);

    list->clear();
    list->setScrollStyle(BetaListBox::ScrollAdded);
    for (int i = 0; i < 6; ++i)
        list->addItem(L"line");
    bar->setPos(0);
    // This style follows items that are added. Inserting one, even near the end, leaves the
    // position alone.
    list->insertItem(5, L"inserted", -1);
    EXPECT_EQ(bar->getPos(), 0);
}

TEST_F(BetaListBoxTest, TextSlotsFillSelectAndMark)
{
    // Empty pieces count, both between two bars and after the last one: "a", "", "b" and "".
    list->setText(stringw(L"a||b|"));
    ASSERT_EQ(list->getItemCount(), 4u);
    EXPECT_EQ(std::wstring(list->getListItem(1)), L"");
    EXPECT_EQ(std::wstring(list->getListItem(2)), L"b");
    // The selection is kept by index across a refill that still has such an index. An empty text
    // gives no items at all, not one empty item, and clears the selection.
    list->setSelected(3);
    list->setText(stringw(L"x|y|z|w|v"));
    EXPECT_EQ(list->getSelected(), 3);
    list->setText(stringw());
    EXPECT_EQ(list->getItemCount(), 0u);
    EXPECT_EQ(list->getSelected(), -1);

    list->setText(stringw(L"0|1|2|3"));
    struct Case
    {
        const wchar_t* text;
        std::vector<s32> marked;
    };
    // A number counts once a bar closes it, so "1|3" marks 1 alone. An empty or unreadable piece
    // reads as 0, which is why "|2|" marks 0 and 2. An index past the end, such as 9, is ignored.
    for (const Case& c : {Case{L"1|3", {1}}, Case{L"1|3|", {1, 3}}, Case{L"|2|", {0, 2}}, Case{L"9|x|", {0}}})
    {
        list->clearMarks();
        list->setMultiSelectedIndex(c.text);
        std::vector<s32> marked;
        // getNextMarked looks after the given index and answers a negative number when nothing
        // more is marked, so the walk starts at -1.
        for (s32 i = list->getNextMarked(-1); i >= 0; i = list->getNextMarked(i))
            marked.push_back(i);
        EXPECT_EQ(marked, c.marked) << stringc(c.text).c_str();
    }
    // Leading blanks and trailing letters do not prevent the number from being read.
    list->setSelectedIndex(L" 2x");
    EXPECT_EQ(list->getSelected(), 2);

    // Removing the selected item clears the selection; removing one before it moves it up.
    list->removeItem(0);
    EXPECT_EQ(list->getSelected(), 1);
    list->removeItem(1);
    EXPECT_EQ(list->getSelected(), -1);
    // An index past the end removes nothing: two of the four items are left.
    list->removeItem(7);
    EXPECT_EQ(list->getItemCount(), 2u);

    // The selection stays on its item across inserting and swapping.
    list->setSelected(1);
    list->insertItem(0, L"new", -1);
    EXPECT_EQ(list->getSelected(), 2);
    list->swapItems(2, 0);
    EXPECT_EQ(list->getSelected(), 0);
}

TEST_F(BetaListBoxTest, ClicksSelectByLinesAndReportInOrder)
{
    // Items of three lines each (16 high): a click 50 pixels down is in the second.
    list->addItem(L"aaaaaaaaa bbbbbbbbb ccccccccc");
    list->addItem(L"ddddddddd eeeeeeeee fffffffff");
    Watch();
    Click(0);
    EXPECT_EQ(list->getSelected(), 0);
    // The first item covers 0 to 47, so 51 falls into the second. Dividing by a single line's
    // height would give 3, which is no item.
    Click(51);
    EXPECT_EQ(list->getSelected(), 1);
    // The first click has no earlier selection and so reports no last_ entries. On the second, the
    // change comes first, then the item left, then the one chosen.
    EXPECT_EQ(widgets.log,
              (std::vector<std::string>{"changed", "text aaaaaaaaa bbbbbbbbb ccccccccc", "index 0", "changed",
                                        "last_text aaaaaaaaa bbbbbbbbb ccccccccc", "last_index 0",
                                        "text ddddddddd eeeeeeeee fffffffff", "index 1"}));
    EXPECT_EQ(events.back(), "list:" + std::to_string(irr::gui::EGET_LISTBOX_CHANGED));
    Click(51);
    EXPECT_EQ(events.back(), "list:" + std::to_string(irr::gui::EGET_LISTBOX_SELECTED_AGAIN));

    // Both records are emptied so that front and back below refer to the double click alone.
    widgets.log.clear();
    events.clear();
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 20, 5);
    Mouse(irr::EMIE_LMOUSE_DOUBLE_CLICK, 20, 5);
    EXPECT_EQ(events.front(), "list:34");
    EXPECT_EQ(widgets.log.back(), "double 0");

    // Nothing selectable: clicks select nothing.
    list->setSelectionMode(BetaListBox::NotSelectable);
    Click(51);
    EXPECT_EQ(list->getSelected(), -1);
}

TEST_F(BetaListBoxTest, MultiSelectionMarksByClickControlAndShift)
{
    list->setSelectionMode(BetaListBox::MultiSelection);
    for (const wchar_t* text : {L"a", L"b", L"c", L"d"})
        list->addItem(text);
    auto marked = [&]
    {
        std::vector<s32> indexes;
        for (s32 i = list->getNextMarked(-1); i >= 0; i = list->getNextMarked(i))
            indexes.push_back(i);
        return indexes;
    };
    // Lines are 16 high: 20 hits item 1 and 52 hits item 3. A plain click replaces the marks,
    // while control toggles the item hit and keeps the others.
    Click(20);
    EXPECT_EQ(marked(), (std::vector<s32>{1}));
    Click(52, false, true);
    EXPECT_EQ(marked(), (std::vector<s32>{1, 3}));
    Click(20, false, true);
    EXPECT_EQ(marked(), (std::vector<s32>{3}));
    // The plain click on item 0 sets the start of the range. Shift at 40 hits item 2 and marks 0
    // to 2, while the selection stays on the start.
    Click(5);
    Click(40, true);
    EXPECT_EQ(marked(), (std::vector<s32>{0, 1, 2}));
    EXPECT_EQ(list->getSelected(), 0);
    EXPECT_EQ(list->getMarkedCount(), 3);
}

TEST_F(BetaListBoxTest, KeysNavigateAndTypeAheadFindsByPrefix)
{
    for (const wchar_t* text : {L"Apple", L"banana", L"Avocado", L"apricot", L"cherry"})
        list->addItem(text);
    list->setSelected(0);
    Watch();
    irr::SEvent down = KeyEvent(irr::KEY_END);
    list->OnEvent(down);
    EXPECT_EQ(list->getSelected(), 4);
    EXPECT_EQ(widgets.log.front(), "changed");
    list->setSelected(0);

    // A repeated letter steps through the items starting with it, wrapping to the start.
    Type(L'a');
    EXPECT_EQ(list->getSelected(), 2);
    // A gap of 100 still belongs to the same typing, so the letters add up, but a repeated one
    // steps onwards and is not searched for as "aa". Case is ignored, so Apple, Avocado and
    // apricot all match.
    GameClock += 100;
    Type(L'a');
    EXPECT_EQ(list->getSelected(), 3);
    GameClock += 100;
    Type(L'a');
    EXPECT_EQ(list->getSelected(), 0);
    // Two letters: the first item after the selected one starting with them, unless it starts so itself.
    GameClock += 600;
    Type(L'a');
    GameClock += 100;
    Type(L'P');
    EXPECT_EQ(list->getSelected(), 3);
    GameClock += 100;
    Type(L'r');
    EXPECT_EQ(list->getSelected(), 3);

    // Page keys do nothing without a font.
    RecordingSkin* fontless = new RecordingSkin(nullptr);
    widgets.environment().setSkin(fontless);
    fontless->drop();
    // Lets the list take up the new skin, whose getFont answers null, before the key arrives. Item
    // 4 is still below the selection, so a page key that worked would move it.
    list->updateAbsolutePosition();
    irr::SEvent page = KeyEvent(irr::KEY_NEXT);
    list->OnEvent(page);
    EXPECT_EQ(list->getSelected(), 3);
}

TEST_F(BetaListBoxTest, TheWheelScrollsTenPixelsANotchAndFadesTheBarIn)
{
    for (int i = 0; i < 10; ++i)
        list->addItem(L"line");
    QVGUIScrollBar* bar = list->getScrollBar();
    // The bar exists because ten lines overflow, but it is drawn fully transparent until the wheel
    // is used.
    EXPECT_EQ(BarAlpha(), 0.f);
    // A negative notch scrolls down: -2 notches move the position from 0 to 20.
    Mouse(irr::EMIE_MOUSE_WHEEL, 20, 20, false, false, -2.f);
    EXPECT_EQ(bar->getPos(), 20);
    bar->OnPostRender(static_cast<u32>(GameClock));
    EXPECT_EQ(BarAlpha(), 1.f);

    // Leaving fades it out after a delay.
    irr::SEvent left;
    left.EventType = irr::EET_GUI_EVENT;
    left.GUIEvent.Caller = list;
    left.GUIEvent.Element = list;
    left.GUIEvent.EventType = irr::gui::EGET_ELEMENT_LEFT;
    list->OnEvent(left);
    // All render times count from the moment of leaving. The bar stays opaque for 250, then fades
    // over 220, so 110 into the fade the alpha is 0.5.
    const u32 now = static_cast<u32>(GameClock);
    bar->OnPostRender(now + 250);
    EXPECT_EQ(BarAlpha(), 1.f);
    bar->OnPostRender(now + 250 + 110);
    EXPECT_NEAR(BarAlpha(), 0.5f, 0.01f);
    bar->OnPostRender(now + 250 + 220);
    EXPECT_EQ(BarAlpha(), 0.f);
    // Fading changes the tint alone: at alpha 0 the bar still counts as visible.
    EXPECT_TRUE(bar->isVisible());

    // With everything in view the wheel does nothing, but is still taken.
    list->clear();
    list->addItem(L"one");
    EXPECT_TRUE(list->OnEvent(MouseEvent(irr::EMIE_MOUSE_WHEEL, 20, 20)));
    EXPECT_EQ(bar->getPos(), 0);
}

TEST_F(BetaListBoxTest, ALinkUnderThePointerIsBrightenedAndItsClickRunsIt)
{
    int clicks = 0;
    std::vector<QVGUITextToken> tokens = {
        Token(L"see "),
        QVGUITextToken(0, L"link", SColor(240, 240, 16, 0), [&](const QVGUITextToken&) { ++clicks; })};
    list->addTokenItem(tokens, -1, false);
    list->addItem(L"second");
    // Drawing fills in the token rectangles, so it has to come before they are read and before the
    // pointer is placed on the link.
    list->draw();
    // The text starts 7 pixels in and "see " takes 4 x 8 = 32, so the link spans 39 to 71.
    const recti link = list->getItem(0)->lines[0][1].rect;
    EXPECT_EQ(link, recti(7 + 32, 0, 7 + 64, 12));
    Mouse(irr::EMIE_MOUSE_MOVED, link.UpperLeftCorner.X + 2, 4);
    widgets.font->drawn.clear();
    list->draw();
    ASSERT_GE(widgets.font->drawn.size(), 2u);
    EXPECT_EQ(widgets.font->drawn[0].color, SColor(255, 200, 100, 50));
    // Red, green and blue each gain 34, capped at 255: 240 becomes 255, 16 becomes 50 and 0
    // becomes 34. The alpha ends at 255, and the plain token before the link keeps its colour.
    EXPECT_EQ(widgets.font->drawn[1].color, SColor(255, 255, 50, 34));

    // The other item is selected first, so the unchanged selection shows that a click on a link
    // does not also choose its row.
    list->setSelected(1);
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, link.UpperLeftCorner.X + 2, 4);
    Mouse(irr::EMIE_LMOUSE_LEFT_UP, link.UpperLeftCorner.X + 2, 4);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->getSelected(), 1);
}

TEST_F(BetaListBoxTest, ALinkScrolledOutOfViewIsNoLongerVisible)
{
    std::vector<QVGUITextToken> tokens = {
        QVGUITextToken(0, L"link", SColor(240, 240, 16, 0), [](const QVGUITextToken&) {})};
    list->addTokenItem(tokens, -1, false);
    for (int i = 0; i < 8; ++i)
        list->addItem(L"more");
    list->draw();
    EXPECT_TRUE(list->getItem(0)->lines[0][0].visible);
    EXPECT_FALSE(list->getItem(8)->lines[0][0].visible);
    // Nine lines need 144 pixels, so the bar ends at 80 and the last four lines show. The flags
    // change with the next draw, not with the scrolling itself.
    list->getScrollBar()->setPos(list->getScrollBar()->getMax());
    list->draw();
    EXPECT_FALSE(list->getItem(0)->lines[0][0].visible);
    EXPECT_TRUE(list->getItem(8)->lines[0][0].visible);
}

// The highlight is translucent: each line of a chosen item gets one band of its own, so no line lies
// under two bands.
TEST_F(BetaListBoxTest, AChosenItemOfSeveralLinesIsHighlightedOneLineBandPerLine)
{
    list->addItem(L"one\ntwo\nthree");
    list->setSelected(0);
    // Drops earlier drawing, so the bands counted come from a single draw.
    widgets.skin->calls.clear();
    list->draw();
    std::vector<recti> bands;
    // The background is drawn with rectangles too, so a band is recognised by its element together
    // with the highlight colour.
    for (const RecordingSkin::Call& call : widgets.skin->calls)
        if (call.operation == "rectangle" && call.element == list &&
            call.color == widgets.skin->getColor(irr::gui::EGDC_HIGH_LIGHT))
            bands.push_back(call.rect);
    ASSERT_EQ(bands.size(), 3u);
    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        EXPECT_EQ(bands[i].getHeight(), 16) << i;
        EXPECT_EQ(bands[i].UpperLeftCorner.Y, bands[0].UpperLeftCorner.Y + 16 * static_cast<s32>(i)) << i;
    }
}

TEST_F(BetaListBoxTest, AttributesRoundTripWithTheBackgroundFlag)
{
    list->setText(stringw(L"one|two"));
    list->setItemOverrideColor(1, irr::gui::EGUI_LBC_TEXT_HIGHLIGHT, SColor(255, 1, 2, 3));
    list->setScrollStyle(BetaListBox::ScrollChatlike);
    list->setSelectionMode(BetaListBox::MultiSelection);
    list->setWordWrap(true);
    QVGUIAttributes* saved = new QVGUIAttributes(widgets.environment().getVideoDriver());
    list->serializeAttributes(saved);
    // The copy starts with both flags opposite to the list's, so the checks below hold only if the
    // flags were really loaded.
    BetaListBox* copy = widgets.environment().addBetaListBox(recti(0, 0, 50, 50), parent, -1, false, true);
    copy->deserializeAttributes(saved);
    saved->drop();
    EXPECT_TRUE(copy->isDrawBackground());
    EXPECT_FALSE(copy->isDrawBorder());
    EXPECT_EQ(copy->getScrollStyle(), BetaListBox::ScrollChatlike);
    EXPECT_EQ(copy->getSelectionMode(), BetaListBox::MultiSelection);
    EXPECT_TRUE(copy->isWordWrap());
    ASSERT_EQ(copy->getItemCount(), 2u);
    EXPECT_EQ(std::wstring(copy->getListItem(1)), L"two");
    EXPECT_TRUE(copy->hasItemOverrideColor(1, irr::gui::EGUI_LBC_TEXT_HIGHLIGHT));
    EXPECT_EQ(copy->getItemOverrideColor(1, irr::gui::EGUI_LBC_TEXT_HIGHLIGHT), SColor(255, 1, 2, 3));
    EXPECT_FALSE(copy->hasItemOverrideColor(0, irr::gui::EGUI_LBC_TEXT));

    // Older layouts name the flag "DrawBack" only; a missing style is -1.
    QVGUIAttributes* old = new QVGUIAttributes(widgets.environment().getVideoDriver());
    old->addBool("DrawBack", true);
    // Loading starts from what the attributes hold, not from the present state: with no items
    // saved, the two the copy had are gone.
    copy->deserializeAttributes(old);
    old->drop();
    EXPECT_TRUE(copy->isDrawBackground());
    EXPECT_EQ(copy->getScrollStyle(), -1);
    EXPECT_EQ(copy->getItemCount(), 0u);
}

TEST_F(BetaListBoxTest, SignalsAreRegisteredUnderTheListsName)
{
    BindingRegistry& registry = widgets.environment().getBindingRegistry();
    // Signals are found by the pair of element name and signal name, so the list needs its name
    // before it registers them.
    list->registerSignals();
    for (const char* name : {"item_last_selected_text", "item_last_selected_index", "item_selected_text",
                             "item_selected_index", "item_double_clicked_index", "selection_changed"})
        EXPECT_NE(registry.FindSignal({"list", name}), nullptr) << name;
    list->unregisterSignals();
    EXPECT_EQ(registry.FindSignal({"list", "selection_changed"}), nullptr);
    EXPECT_STREQ(list->getTypeName(), "customListBox");
}

// --- multi-text lines --------------------------------------------------------------------------------------

class MultiTextLinesTest : public BetaListBoxTest
{
protected:
    // The base fixture has already created the list here. The store is destroyed before the base's
    // members, so the list outlives its use by the store.
    MultiTextLinesTest() { store.setListBox(list); }

    std::vector<std::wstring> Shown()
    {
        std::vector<std::wstring> texts;
        for (u32 i = 0; i < list->getItemCount(); ++i)
            texts.push_back(list->getListItem(i));
        return texts;
    }

    MultiTextLines store;
};

TEST_F(MultiTextLinesTest, ShowsTheLinesOfShownCategoriesInTheirOrder)
{
    store.setCategoryVisible("*", true);
    store.addLine("*", L"one", SColor(255, 1, 1, 1));
    // The category was never made visible, so the line is kept in the store without reaching the
    // list. The returned number identifies it there and differs from its list index, which is -1.
    const irr::s32 hidden = store.addLine("trade", L"two", SColor(255, 2, 2, 2));
    store.addLine("*", L"three", SColor(255, 3, 3, 3));
    EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"one", L"three"}));
    EXPECT_EQ(store.getListIndex(hidden), -1);
    // Each token keeps its own colour.
    EXPECT_FALSE(list->getItem(0)->useItemColor);

    // Changing a hidden line leaves the list alone. The new text appears once its category is
    // shown, at the line's original place between the others.
    store.setLine(hidden, {Token(L"two!")});
    EXPECT_EQ(list->getItemCount(), 2u);
    store.setCategoryVisible("trade", true);
    EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"one", L"two!", L"three"}));
    store.setLine(1, {Token(L"TWO")});
    EXPECT_EQ(Shown()[1], L"TWO");
    // Numbers that belong to no line, too high or negative, are ignored.
    store.setLine(7, {Token(L"none")});
    store.setLine(-1, {Token(L"none")});

    // The same visibility again does not rebuild; a new category is only recorded.
    list->addItem(L"marker");
    store.setCategoryVisible("trade", true);
    store.setCategoryVisible("new", false);
    EXPECT_EQ(Shown().back(), L"marker");
    store.addLine("new", L"later", SColor(255, 4, 4, 4));
    EXPECT_EQ(Shown().back(), L"marker");
}

TEST_F(MultiTextLinesTest, RebuildingShowsAtMostTheLast500ShownLines)
{
    store.setCategoryVisible("*", true);
    for (int i = 0; i < 600; ++i)
        store.addLine("*", stringw(i), SColor(255, 0, 0, 0));
    // Of 600 shown lines, numbers 100 to 599 remain after the rebuild.
    store.rebuild();
    EXPECT_EQ(list->getItemCount(), 500u);
    EXPECT_EQ(Shown().front(), L"100");

    // 501 lines, few of them shown: every shown line from the first.
    MultiTextLines few;
    few.setListBox(list);
    few.setCategoryVisible("a", true);
    few.setCategoryVisible("b", false);
    // The limit of 500 applies to shown lines, not stored ones: of 0 to 500 the 251 even numbers
    // are in the shown category, so the list still begins with "0".
    for (int i = 0; i < 501; ++i)
        few.addLine(i % 2 ? "b" : "a", stringw(i), SColor(255, 0, 0, 0));
    few.rebuild();
    EXPECT_EQ(list->getItemCount(), 251u);
    EXPECT_EQ(Shown().front(), L"0");
}

TEST_F(MultiTextLinesTest, KeepsOnlyTheNewestLines)
{
    MultiTextLines unbound;
    unbound.setCategoryVisible("*", true);
    irr::s32 last = -1;
    for (std::size_t i = 0; i < MultiTextLines::kKeptLines + 5; ++i)
        last = unbound.addLine("*", L"x", SColor(255, 0, 0, 0));
    EXPECT_EQ(last, static_cast<irr::s32>(MultiTextLines::kKeptLines + 4));
    EXPECT_EQ(unbound.getKeptLineCount(), MultiTextLines::kKeptLines);
    unbound.setLine(2, {Token(L"dropped")});
    EXPECT_EQ(unbound.getListIndex(last), -1); // no list box: nothing shown
    unbound.rebuild();
}

// --- animators
// ------------------------------------------------------------------------------------------------

TEST_F(BetaListBoxTest, FlyStraightAndTintAnimatorsRunOnTheirElementsClock)
{
    GameClock = 1000;
    QVGUIElement* element = list;
    // The flight starts at the GameClock of its creation, 1000, and lasts 1000, so at 1500 it is
    // halfway. The times passed to animate are absolute, not steps.
    IQVGUIAnimator* fly = widgets.environment().createFlyStraightAnimator({0, 0}, {100, 0}, 1000);
    fly->animate(element, 1500);
    EXPECT_EQ(element->getRelativePosition().UpperLeftCorner, position2di(50, 0));
    EXPECT_EQ(element->getRelativePosition().getSize(), irr::core::dimension2di(100, 64));
    fly->animate(element, 2000);
    EXPECT_EQ(element->getRelativePosition().UpperLeftCorner.X, 100);
    EXPECT_TRUE(fly->hasFinished());
    fly->drop();

    IQVGUIAnimator* pingPong =
        widgets.environment().createFlyStraightAnimator({0, 0}, {100, 0}, 1000, true, true);
    // After 400 of 1000 X is 40. Past the middle the way runs back, so 600 counts as 1000 - 600 =
    // 400 and gives 40 again, and at 1000 it is back at 0. It repeats, so it never reports that it
    // has finished.
    for (const auto& [time, x] : std::vector<std::pair<u32, s32>>{{1400, 40}, {1600, 40}, {2000, 0}})
    {
        pingPong->animate(element, time);
        EXPECT_EQ(element->getRelativePosition().UpperLeftCorner.X, x) << time;
    }
    EXPECT_FALSE(pingPong->hasFinished());
    pingPong->drop();

    IQVGUIAnimator* tint = widgets.environment().createTintAnimator(irr::video::SColorf(1, 1, 1, 1),
                                                                    irr::video::SColorf(1, 1, 1, 0), 400);
    // 900 lies before the start at 1000 and has to give the starting tint. Then 200 of 400 gives
    // alpha 0.5, and at 1400 the fade is complete.
    tint->animate(element, 900);
    EXPECT_EQ(element->getTint().a, 1.f);
    tint->animate(element, 1200);
    EXPECT_NEAR(element->getTint().a, 0.5f, 1e-5f);
    EXPECT_FALSE(tint->hasFinished());
    tint->animate(element, 1400);
    EXPECT_EQ(element->getTint().a, 0.f);
    EXPECT_TRUE(tint->hasFinished());
    tint->drop();
}

} // namespace

#include "gui/widgets/qvgui_static_text.h"

#include "core/process_values.h"
#include "gui/gui_events.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widgets/qvgui_scroll_bar.h"
#include "gui/toolkit_environment.h"
#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qvgui;
using irr::core::recti;
using irr::video::SColor;

namespace
{

// Copies the engine's array into a vector, which can be compared with the expected lines in one
// step.
std::vector<stringw> Lines(const irr::core::array<stringw>& lines)
{
    return std::vector<stringw>(lines.const_pointer(), lines.const_pointer() + lines.size());
}

class StaticTextTest : public ::testing::Test
{
protected:
    // These two sizes fix the arithmetic: 3 pixels on each side leave 80 of 86 for text, and a
    // shown scroll bar takes 16 more.
    StaticTextTest()
    {
        widgets.skin->setSize(irr::gui::EGDS_SCROLLBAR_SIZE, 16);
        widgets.skin->setSize(irr::gui::EGDS_TEXT_DISTANCE_X, 3);
    }

    // 86 wide: lines are broken at 80 pixels, ten characters; one line is 16 high.
    QVGUIStaticText* Build(const wchar_t* text, bool wordWrap, s32 height = 100)
    {
        return toolkit.environment->addCustomStaticText(text, recti(0, 0, 86, height), false, wordWrap);
    }

    // Must stay ahead of the two members below, which are initialised from it.
    WidgetEnvironment widgets;
    ToolkitEnvironment& toolkit = widgets.toolkit;
    FixedWidthFont* font = widgets.font;
};

TEST_F(StaticTextTest, BreaksAtLineBreaksAlwaysAndAtTheWidthOnlyWhenWrapping)
{
    struct Case
    {
        // A line break, whether CR LF, LF or CR, ends the line and leaves one space at its end. A
        // break made by wrapping drops the space instead. Empty text still counts as one line.
        const wchar_t* text;
        bool wrap;
        std::vector<stringw> lines;
    };
    const Case cases[] = {
        {L"", true, {L""}},
        {L"a\r\nb", false, {L"a ", L"b"}},
        {L"a\nb\rc", false, {L"a ", L"b ", L"c"}},
        {L"aaa bbb ccc dddd eeee", false, {L"aaa bbb ccc dddd eeee"}},
        {L"aaaa bbbbb", true, {L"aaaa bbbbb"}},                    // exactly 80 pixels: not broken
        {L"aaaa bbbbbb", true, {L"aaaa", L"bbbbbb"}},              // 88
        {L"abcdefghijkl xy", true, {L"", L"abcdefghijkl", L"xy"}}, // a first word too wide stands alone
        {L"one two three four", true, {L"one two", L"three four"}},
    };
    for (const Case& c : cases)
    {
        QVGUIStaticText* label = Build(c.text, c.wrap);
        EXPECT_EQ(label->getLineCount(), c.lines.size()) << stringc(c.text).c_str();
        EXPECT_EQ(Lines(label->getBrokenText()), c.lines) << stringc(c.text).c_str();
        // Laying out works on a copy: the stored text keeps its CR LF pairs.
        EXPECT_EQ(stringw(label->getText()), stringw(c.text));
        label->remove();
    }
    // The empty line gives the height of 16. The width is the longest line, "three four" at 80
    // pixels, plus the two margins of 3.
    EXPECT_EQ(Build(L"", true)->getTextHeight(), 16);
    EXPECT_EQ(Build(L"one two three four", true)->getTextWidth(), 80 + 6);
}

TEST_F(StaticTextTest, AutoScrollShowsTheBarOnlyForATallerTextAndReBreaksNarrower)
{
    // Six lines of 16 are 96 high; with the bar the break width is 64, eight characters.
    QVGUIStaticText* label = Build(L"aaaa bbbb\ncccc dddd\ne\nf\ng\nh", true, 96);
    label->setAutoScroll(true);
    label->setText(label->getText());
    EXPECT_EQ(label->getTextHeight(), 96);
    EXPECT_FALSE(label->getScrollBar()->isVisible());

    // One pixel less than the 96 of text brings up the bar. The first two lines are 72 pixels wide
    // and no longer fit in 64, so each splits and 8 lines make 128. The bar's range is the hidden
    // part, 128 - 95 = 33, and its page is the visible height.
    label->setRelativePosition(recti(0, 0, 86, 95));
    EXPECT_EQ(label->getLineCount(), 8u);
    EXPECT_TRUE(label->getScrollBar()->isVisible());
    EXPECT_EQ(label->getScrollBar()->getMax(), 128 - 95);
    EXPECT_EQ(label->getScrollBar()->getPageSize(), 95);
    EXPECT_EQ(label->getScrollBar()->getRelativePosition(), recti(70, 0, 86, 95));

    // The wheel scrolls a shown bar by its small step; setText goes back to the top.
    irr::SEvent wheel = MouseEvent(irr::EMIE_MOUSE_WHEEL, 10, 10);
    // The fraction is dropped: 1.9 counts as one step of 10, not as 19 or 20. The label itself
    // takes the event, and no focus is set for it.
    wheel.MouseInput.Wheel = -1.9f;
    EXPECT_TRUE(label->OnEvent(wheel));
    EXPECT_EQ(label->getScrollPosition(), 10);
    label->setText(L"short");
    EXPECT_EQ(label->getScrollPosition(), 0);
    // Called for its effect, not its result: it lays out the new text, after which the bar is
    // hidden and the wheel is no longer consumed.
    label->getLineCount();
    EXPECT_FALSE(label->getScrollBar()->isVisible());
    EXPECT_FALSE(label->OnEvent(wheel));
}

// Between beginUpdate and endUpdate the label keeps answering with the old layout, even though the
// new text is already set. The count changes only after the bracket is closed.
TEST_F(StaticTextTest, LayoutWaitsForTheUpdateBracket)
{
    QVGUIStaticText* label = Build(L"one", true);
    EXPECT_EQ(label->getLineCount(), 1u);
    label->beginUpdate();
    label->setText(L"one\ntwo");
    EXPECT_EQ(label->getLineCount(), 1u);
    label->endUpdate();
    EXPECT_EQ(label->getLineCount(), 2u);
}

TEST_F(StaticTextTest, BackgroundColourFromHexadecimalTextThroughTheNamedSlot)
{
    QVGUIStaticText* label = Build(L"", false);
    const std::pair<const wchar_t*, SColor> cases[] = {
        {L"ff102030", SColor(255, 16, 32, 48)},
        {L"  0x80ffffff", SColor(128, 255, 255, 255)},
        {L"12zz", SColor(0x12)},
        {L"no digits", SColor(0)},
    };
    sigslot::signal1<const stringw&> colour;
    ASSERT_TRUE(toolkit.environment->getBindingRegistry().ConnectToHolder(&colour, label,
                                                                          "setBackgroundOverrideColor"));
    for (const auto& [text, expected] : cases)
    {
        // Switched off before every case, so the enabled state checked below can only come from
        // the slot, which sets it even for colour 0.
        label->clearBackgroundColor();
        colour.emit(text);
        EXPECT_EQ(label->getBackgroundColor(), expected) << stringc(text).c_str();
        EXPECT_TRUE(label->isBackgroundColorEnabled());
    }
    // Another element takes no such slot.
    auto* container = new QVGUIContainer(toolkit.environment, nullptr, recti(0, 0, 1, 1));
    EXPECT_FALSE(toolkit.environment->getBindingRegistry().ConnectToHolder(&colour, container,
                                                                           "setBackgroundOverrideColor"));
    container->drop();
}

TEST_F(StaticTextTest, DrawsWrappedLinesAlignedAndScrolled)
{
    QVGUIStaticText* label = Build(L"one two three four", true, 100);
    label->setTextAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_LOWERRIGHT);
    label->setOverrideColor(SColor(255, 10, 20, 30));
    label->draw();
    ASSERT_EQ(font->drawn.size(), 2u);
    EXPECT_EQ(font->drawn[0].text, L"one two");
    // Two lines take 32 pixels, so the block starts at 100 - 32 = 68. Each line is aligned on its
    // own: "one two" is 56 wide and starts at 30, "three four" is 80 wide and starts at 6.
    EXPECT_EQ(font->drawn[0].rect.UpperLeftCorner, irr::core::position2di(86 - 56, 100 - 32));
    EXPECT_EQ(font->drawn[1].rect.UpperLeftCorner, irr::core::position2di(86 - 80, 100 - 16));
    EXPECT_EQ(font->drawn[0].color, SColor(255, 10, 20, 30));
}

TEST_F(StaticTextTest, ATooWideTickerMovesOnePixelEvery200Milliseconds)
{
    QVGUIStaticText* label = Build(L"abcdefghijk", false); // 88 pixels in an 86-pixel frame
    label->setAnimateText(true);
    const int64_t savedClock = GameClock;
    // Three steps of 200 milliseconds, so the text has moved by three pixels.
    GameClock = 200 * 3;
    label->draw();
    ASSERT_EQ(font->drawn.size(), 2u);
    // Cycle 98: the frame's right edge moves left by 3 and its left edge is 98 further left.
    EXPECT_EQ(font->drawn[0].rect, recti(83 - 98, 0, 83, 100));
    EXPECT_EQ(font->drawn[1].rect, recti(83, 0, 83 + 98, 100));

    font->drawn.clear();
    label->setText(L"abcdefghij"); // fits: no ticker
    label->draw();
    EXPECT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].rect, recti(0, 0, 86, 100));
    GameClock = savedClock;
}

// The second label comes from the factory and is saved again, so each setting must survive both
// writing and reading. The colours have four different channel values, which would show up a
// mixed-up order, and the two alignments differ so that one cannot stand in for the other.
TEST_F(StaticTextTest, LayoutAttributesRoundTripIncludingAutoScroll)
{
    QVGUIStaticText* label = Build(L"text", true);
    label->setDrawBorder(true);
    label->setAnimateText(true);
    label->setDrawBackground(true);
    label->setOverrideColor(SColor(1, 2, 3, 4));
    label->setBackgroundColor(SColor(5, 6, 7, 8));
    label->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_LOWERRIGHT);
    label->setAutoScroll(true);
    auto* saved = new QVGUIAttributes(toolkit.device.driver());
    label->serializeAttributes(saved);

    auto* loaded = static_cast<QVGUIStaticText*>(toolkit.environment->addGUIElement("customStaticText"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getType(), QVGUIStaticText::kType);
    loaded->deserializeAttributes(saved);
    saved->drop();
    auto* again = new QVGUIAttributes(toolkit.device.driver());
    loaded->serializeAttributes(again);
    for (const char* name : {"Border", "AnimateText", "WordWrap", "Background", "OverrideColorEnabled",
                             "OverrideBgColorEnabled", "AutoScroll"})
        EXPECT_TRUE(again->getAttributeAsBool(name)) << name;
    EXPECT_EQ(again->getAttributeAsColor("OverrideColor"), SColor(1, 2, 3, 4));
    EXPECT_EQ(again->getAttributeAsColor("OverrideBgColor"), SColor(5, 6, 7, 8));
    EXPECT_EQ(again->getAttributeAsString("HTextAlign"), "center");
    EXPECT_EQ(again->getAttributeAsString("VTextAlign"), "lowerRight");
    again->drop();
}

} // namespace

/*
 * Checks a progress bar that receives its value, colour and caption as text. The value decides how
 * much of the filled image is cut out, and the caption splits at '|' into a main and a secondary
 * text, which can also set the bar's width. filledSource() returns the part of the texture to draw
 * and writes its screen position to its argument, so the cut can be checked without drawing.
 * Captions are checked through the draws the test font records.
 */
#include "gui/widgets/values/qvgui_progress_bar.h"

#include "gui/gui_events.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widget_fixtures.h"
#include "support/fake_texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace qvgui;
using irr::core::position2di;
using irr::core::recti;
using irr::video::SColor;

namespace
{

class ProgressBarTest : public ::testing::Test
{
protected:
    ProgressBarTest()
    {
        parent = new EventRecordingParent(widgets.environment(), recti(0, 0, 400, 300), events);
        parent->drop();
        // The parent starts at the origin, so the bar's corner (10, 10) is also its screen
        // position, the base of the expected coordinates.
        bar = new QVGUIProgressBar(&widgets.environment(), parent, -1, recti(10, 10, 210, 26));
        bar->drop();
        bar->setIdName("bar");
    }

    // The references from new in Texture() belong to the fixture and are given up here, so a test
    // must not drop a texture itself.
    ~ProgressBarTest() override
    {
        for (FakeTexture* texture : textures)
            texture->drop();
    }

    irr::video::ITexture* Texture(const char* name, irr::u32 width, irr::u32 height)
    {
        textures.push_back(new FakeTexture(name, width, height));
        return textures.back();
    }

    std::vector<FakeTexture*> textures;

    WidgetEnvironment widgets;
    std::vector<std::string> events;
    EventRecordingParent* parent;
    QVGUIProgressBar* bar;
};

TEST_F(ProgressBarTest, TheFilledImageIsCutToTheShownFraction)
{
    bar->setFilledImage(Texture("filled.png", 200, 100), recti(0, 0, 200, 16));
    // The leading space must not stop the number from being read. A quarter of 200 pixels gives
    // the 50 expected below.
    bar->setValue(L" 0.25");
    position2di at;
    EXPECT_EQ(bar->filledSource(at), recti(0, 0, 50, 16));
    EXPECT_EQ(at, position2di(10, 10));

    bar->setVertical(true);
    bar->setFilledImage(Texture("tall.png", 16, 100), recti(0, 0, 16, 100));
    // A vertical bar fills from the bottom: the lowest 25 of 100 rows are used, so the source
    // starts at row 75 and is drawn at y = 10 + 75.
    EXPECT_EQ(bar->filledSource(at), recti(0, 75, 16, 100));
    EXPECT_EQ(at, position2di(10, 85));

    // Out of range, infinite or not a number: drawn as the nearest end, not-a-number as empty.
    struct Case
    {
        const wchar_t* text;
        float shown;
    };
    for (const Case& c : {Case{L"1.5", 1.f}, Case{L"-2", 0.f}, Case{L"inf", 1.f}, Case{L"-inf", 0.f},
                          Case{L"nan", 0.f}, Case{L"x", 0.f}})
    {
        bar->setValue(c.text);
        EXPECT_EQ(bar->getShownProgress(), c.shown) << c.text;
    }
    bar->setVertical(false);
    bar->setValue(L"3");
    // The value 3 is treated as 1, so the whole tall image is used.
    EXPECT_EQ(bar->filledSource(at), recti(0, 0, 16, 100));
}

TEST_F(ProgressBarTest, CaptionsColoursAndTheDynamicWidth)
{
    bar->setText(stringw(L"Hull|120/300"));
    EXPECT_STREQ(bar->getText(), L"Hull");
    EXPECT_EQ(bar->getSecondaryText(), stringw(L"120/300"));
    bar->setText(stringw(L"|x"));
    EXPECT_STREQ(bar->getText(), L"");
    EXPECT_EQ(bar->getSecondaryText(), stringw(L"x"));
    bar->setText(stringw(L""));
    // An empty text has no second piece, so the secondary caption keeps its old value.
    EXPECT_EQ(bar->getSecondaryText(), stringw(L"x"));

    bar->setColor(L"255,128,0");
    EXPECT_EQ(bar->getTextColor(), SColor(255, 255, 128, 0));
    // Two numbers are not a colour; the previous one stays.
    bar->setColor(L"1,2");
    EXPECT_EQ(bar->getTextColor(), SColor(255, 255, 128, 0));

    // Two captions: the second 5 pixels after the first (4 characters of 8 pixels), after the icon margin.
    auto* in = new QVGUIAttributes(widgets.environment().getVideoDriver());
    // Saving first fills in every attribute the bar has, so loading them back changes only the two
    // set below.
    bar->serializeAttributes(in);
    in->setAttribute("Dynamic", true);
    in->setAttribute("IconWidth", 20);
    bar->deserializeAttributes(in);
    in->drop();
    bar->setText(stringw(L"Hull|120/300"));
    widgets.font->drawn.clear();
    widgets.environment().drawAll();
    ASSERT_EQ(widgets.font->drawn.size(), 2u);
    // 10 for the bar's left edge plus the icon margin of 20.
    EXPECT_EQ(widgets.font->drawn[0].rect.UpperLeftCorner.X, 30);
    // 30 + 4 * 8 + 5 = 67. The width checked below ends at this point, so it does not include the
    // second caption.
    EXPECT_EQ(widgets.font->drawn[1].rect.UpperLeftCorner.X, 67);
    EXPECT_TRUE(widgets.font->drawn[0].vcenter);
    EXPECT_EQ(bar->getAbsolutePosition().getWidth(), 20 + 32 + 5);

    // A button click collapses it to the margin and another expands it again.
    EXPECT_TRUE(bar->OnEvent(GuiEvent(irr::gui::EGET_BUTTON_CLICKED, nullptr)));
    widgets.font->drawn.clear();
    widgets.environment().drawAll();
    // While collapsed the bar draws no caption at all, and only the 20-pixel margin is left of its
    // width.
    EXPECT_TRUE(widgets.font->drawn.empty());
    EXPECT_EQ(bar->getAbsolutePosition().getWidth(), 20);
    bar->OnEvent(GuiEvent(irr::gui::EGET_BUTTON_CLICKED, nullptr));
    widgets.environment().drawAll();
    EXPECT_EQ(bar->getAbsolutePosition().getWidth(), 57);
}

// The caption is read in place and only a changed piece written: each text must leave the captions its
// split pieces give (the first as the text, the second, when there is one, as the secondary text).
TEST_F(ProgressBarTest, EachCaptionTextLeavesWhatItsSplitPiecesGive)
{
    // The order matters, because each text is compared with what the one before it left: the same
    // text again, a change of only the second piece, of only the first, then a missing second
    // piece and empty pieces.
    const wchar_t* const texts[] = {L"Laser|2.5s", L"Laser|2.5s", L"Laser|2.4s", L"Cannon|2.4s", L"Cannon",
                                    L"",           L"a|b|c",      L"a|",         L"|",           L"||x",
                                    L"Cannon|2.4s"};
    // A model of the two captions that starts from the bar's own state and is updated by plain
    // splitting.
    stringw text = bar->getText();
    stringw secondary = bar->getSecondaryText();
    for (const wchar_t* given : texts)
    {
        const std::vector<stringw> pieces = splitPieces(given, L'|');
        if (!pieces.empty())
            text = pieces[0];
        // Pieces after the second are ignored: "a|b|c" leaves "a" and "b".
        if (pieces.size() >= 2)
            secondary = pieces[1];
        bar->setText(stringw(given));
        EXPECT_EQ(stringw(bar->getText()), text) << given;
        EXPECT_EQ(bar->getSecondaryText(), secondary) << given;
    }
}

TEST_F(ProgressBarTest, AttributesUseTheWholeTextureWithoutARectangleAndReleasesReportClicks)
{
    irr::video::ITexture* empty = Texture("empty.png", 64, 8);
    auto* in = new QVGUIAttributes(widgets.environment().getVideoDriver());
    bar->serializeAttributes(in);
    in->setAttribute("ProgressEmptyImage", empty);
    // This rectangle has no width, so it counts as no rectangle; with no filled texture to measure
    // either, the old one stays.
    in->setAttribute("ProgressFilledImageRect", recti(5, 5, 5, 9));
    bar->deserializeAttributes(in);
    in->drop();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(bar->getEmptyImage(), empty);
    // No rectangle was set for the empty image, so it takes the texture's full 64 x 8.
    EXPECT_EQ(bar->getEmptyImageRect(), recti(0, 0, 64, 8));
    // A degenerate rectangle without a texture keeps what there was.
    EXPECT_EQ(bar->getFilledImageRect(), recti());

    BindingRegistry& registry = widgets.environment().getBindingRegistry();
    bar->registerSignals();
    // The signal is found under the id name set in the fixture, so the name has to be set before
    // registerSignals().
    EXPECT_NE(registry.FindSignal({"bar", "button_clicked"}), nullptr);
    widgets.watch(bar->clicked, "clicked");
    // A release alone is enough for a click; no press comes before it.
    irr::SEvent release = MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 20, 20);
    bar->OnEvent(release);
    EXPECT_EQ(widgets.log, std::vector<std::string>{"clicked"});
    bar->remove();
    // Removing the bar must also take its signal out of the registry, where it would otherwise
    // still be found by name.
    EXPECT_EQ(registry.FindSignal({"bar", "button_clicked"}), nullptr);
}

} // namespace

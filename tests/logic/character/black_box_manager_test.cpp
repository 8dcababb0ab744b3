#include "logic/character/black_box_manager.h"

#include "gui/widget_fixtures.h"
#include "logic/character/character_dialogs.h"
#include "support/window_manager_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

// The layout's limits: minimum 320 x 200, maximum 1200 x 900.
class BlackBoxTest : public testing::Test
{
protected:
    BlackBoxTest()
    {
        auto* font = new FixedWidthFont;
        dialogs.gui.environment->getSkin()->setFont(font);
        font->drop();
        EXPECT_TRUE(dialogs.Load());
    }
    irr::gui::IGUIElement* Dialog() { return dialogs.Dialog("blackBoxDialog"); }

    CharacterDialogs dialogs;
    BlackBoxManager manager{dialogs.Registry(), dialogs.host};
    RecordingHolder values{dialogs.Registry(), BlackBoxManager::kName, BlackBoxManager::Window().ValueNames()};
    SlotDriver driver{dialogs.Registry(), manager};
};

TEST_F(BlackBoxTest, TheWindowFitsItsTextWithinItsLimitsFromItsCorner)
{
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->setRelativePosition(irr::core::position2di(40, 30));
    const std::string line(60, 'x'); // 480 pixels and the static text's gap of 6, one line of 12
    const struct
    {
        std::string text;
        irr::s32 width;
        irr::s32 height;
    } cases[] = {
        {"short", 320, 200},                                           // below the minimum
        {line, 480 + 6 + 50, 200},                                      // the text (with its gap) and the margin
        {std::string(200, 'w'), 600, 200},                             // half the maximum width
        {line + std::string(40, '\n') + "end", 544, 450}, // half the maximum height (a line break measures as a blank)
    };
    for (const auto& c : cases)
    {
        manager.ShowText(c.text);
        const irr::core::recti placed = Dialog()->getRelativePosition();
        EXPECT_EQ(placed.UpperLeftCorner, irr::core::position2di(40, 30)) << c.text.size();
        EXPECT_EQ(placed.getWidth(), c.width) << c.text.size();
        EXPECT_EQ(placed.getHeight(), c.height) << c.text.size();
    }
}

TEST_F(BlackBoxTest, ShowsTheTextAsItIsAndCopiesTheLastOneShown)
{
    EXPECT_TRUE(values.Unbound().empty());
    ASSERT_TRUE(driver.Fire("CopyBlackBox"));
    EXPECT_EQ(dialogs.host.copied, std::vector<std::string>{""}); // nothing shown yet

    manager.ShowText("100% \xE9t\xE9 %s"); // not a format; each byte one character
    EXPECT_THAT(values.Log(), ElementsAre(EmittedValue{"static_blackbox_text", L"100% \u00E9t\u00E9 %s"},
                                          EmittedValue{"dialog_blackbox_visible", L"true"}));
    EXPECT_TRUE(Dialog()->isVisible());
    ASSERT_TRUE(driver.Fire("CloseBlackBox"));
    EXPECT_FALSE(Dialog()->isVisible());
    ASSERT_TRUE(driver.Fire("CopyBlackBox"));
    EXPECT_EQ(dialogs.host.copied.back(), "100% \xC3\xA9t\xC3\xA9 %s"); // as UTF-8
}

} // namespace

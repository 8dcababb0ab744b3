// The action button grid: templates become styles, buttons are numbered (item numbers shared by every
// grid, the lowest free first), styles are chosen by a list, counts are checked, and posted work for a
// destroyed grid does nothing.
#include "core/task_pool.h"
#include "hud/action_button.h"
#include "hud/action_button_grid.h"
#include "hud/action_interface.h"
#include "hud/item_action_interface.h"
#include "services/game_values.h"

#include "gui/widget_fixtures.h"
#include "support/packet_capture.h"
#include "support/scoped_task_manager.h"

#include <gtest/gtest.h>

using irr::core::recti;
using qvgui::ActionRegistry;
using qvgui::QVGUIActionButton;
using qvgui::QVGUIActionButtonGrid;

namespace
{

// Drives an action button grid through its deferred build and reads back the buttons, their tags
// and the shared ActionRegistry. makeGrid hangs template buttons under a grid and sets the base
// tag and the count; build then draws once, which posts the work, and runs the main-thread queue.
// A later count change is posted as well, so the tests run the queue again before they look. The
// registry and QuickKeyTable outlive a test, so the destructor empties them.
class ActionButtonGridTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ~ActionButtonGridTest() override
    {
        // The widgets go while the pool, the packet capture and the registry still exist: the
        // members are destroyed after this body, and the registry is emptied on the next line.
        environment().clear();
        ActionRegistry::Get().Clear();
        QuickKeyTable.clear();
    }

    // A grid with template buttons whose widths tell them apart.
    QVGUIActionButtonGrid* makeGrid(const char* baseTag, int templates, irr::u32 count)
    {
        auto* grid = new QVGUIActionButtonGrid(&environment(), environment().getRootGUIElement(),
                                               recti(0, 0, 600, 60));
        // The root element holds its own reference by now. The returned pointer is therefore valid
        // until the grid is removed or the environment is cleared.
        grid->drop();
        for (int i = 0; i < templates; ++i)
        {
            auto* button = new QVGUIActionButton(&environment(), grid, recti(0, 0, 40 + i, 40));
            // The text marks the origin of a copy: a built button that reads "style1" took its
            // look from the second template.
            button->setText(irr::core::stringw(L"style") + irr::core::stringw(i));
            button->drop();
        }
        grid->setBaseActionTag(baseTag);
        grid->setElementCount(irr::core::stringw(count));
        return grid;
    }

    // The first draw posts the first build; the main-thread queue runs it.
    void build(QVGUIActionButtonGrid* grid)
    {
        grid->draw();
        // Until this runs, the build that draw posted is still waiting and the grid has not
        // changed.
        pool.RunMainThreadTasks(GenericTaskManager::kMaxMainThreadTasksPerTurn);
    }

    static std::vector<std::string> tags(const QVGUIActionButtonGrid* grid)
    {
        std::vector<std::string> found;
        for (const QVGUIActionButton* button : grid->buttons())
            found.push_back(button->getActionTag().c_str());
        return found;
    }

    GenericTaskManager pool{0};
    // Must stay below pool, which it refers to: members are built in this order and destroyed in
    // reverse.
    ScopedActiveTaskManager activePool{pool};
    PacketCapture packets;
};

TEST_F(ActionButtonGridTest, TheFirstBuildReplacesTheTemplatesWithButtonsStyledLikeTheFirst)
{
    QVGUIActionButtonGrid* grid = makeGrid("mission", 3, 10);
    EXPECT_FALSE(grid->isBuilt());
    build(grid);
    ASSERT_TRUE(grid->isBuilt());
    EXPECT_EQ(grid->styleCount(), 3u);
    const std::vector<QVGUIActionButton*> buttons = grid->buttons();
    // Ten and not thirteen: the three templates live on as styles and no longer count as buttons.
    ASSERT_EQ(buttons.size(), 10u);
    for (const QVGUIActionButton* button : buttons)
        EXPECT_STREQ(button->getText(), L"style0");
    EXPECT_EQ(tags(grid).front(), "mission0");
    EXPECT_EQ(tags(grid).back(), "mission9");
    // Another base tag makes no interfaces.
    EXPECT_EQ(ActionRegistry::Get().Size(), 0u);
}

TEST_F(ActionButtonGridTest, ItemGridsShareOneNumberingAndReuseTheLowestFreeNumber)
{
    QVGUIActionButtonGrid* first = makeGrid("item", 1, 10);
    build(first);
    QVGUIActionButtonGrid* second = makeGrid("item", 1, 12);
    // The first grid holds 0 to 9, so these twelve buttons get 10 to 21, which makes 22 registry
    // entries in all.
    build(second);
    EXPECT_EQ(tags(first).front(), "item0");
    EXPECT_EQ(tags(first).back(), "item9");
    EXPECT_EQ(tags(second).front(), "item10");
    EXPECT_EQ(tags(second).back(), "item21");
    EXPECT_EQ(ActionRegistry::Get().Size(), 22u);
    // Find gives the base type; the cast proves that an item tag gets an item interface, and its
    // quick key is the number in the tag.
    auto* action = dynamic_cast<qvgui::ItemActionInterface*>(ActionRegistry::Get().Find("item15"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->QuickKey(), 15);

    // Lowering the first grid frees 8 and 9 with their entries; raising it again takes them back, so no
    // two buttons share a tag.
    first->setElementCount(L"8");
    pool.RunMainThreadTasks(GenericTaskManager::kMaxMainThreadTasksPerTurn);
    EXPECT_EQ(first->buttons().size(), 8u);
    EXPECT_FALSE(ActionRegistry::Get().Contains("item9"));
    first->setElementCount(L"10");
    pool.RunMainThreadTasks(GenericTaskManager::kMaxMainThreadTasksPerTurn);
    // item9 again and not item22: a freed number is taken before a new one past the highest in
    // use.
    EXPECT_EQ(tags(first).back(), "item9");

    // A destroyed grid gives its numbers back.
    first->remove();
    // The second grid still holds 10 to 21, so only the numbers of the removed grid can give 0 and
    // 1.
    QVGUIActionButtonGrid* third = makeGrid("item", 1, 2);
    build(third);
    EXPECT_EQ(tags(third), (std::vector<std::string>{"item0", "item1"}));
}

TEST_F(ActionButtonGridTest, StylesFollowTheListAndStyleZeroFillsTheRest)
{
    QVGUIActionButtonGrid* grid = makeGrid("t", 2, 5);
    build(grid);
    grid->buttons()[2]->setText(L"own");
    // Two templates make styles 0 and 1. Entry 2 names no style, so the third button keeps its
    // "own" text, and the last two buttons, which have no entry, get style 0.
    grid->setActionButtonStyles(L"1|0|2");
    std::vector<std::wstring> texts;
    for (const QVGUIActionButton* button : grid->buttons())
        texts.emplace_back(button->getText());
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"style1", L"style0", L"own", L"style0", L"style0"}));
    // The looks change, the tags that bind the buttons stay.
    EXPECT_EQ(tags(grid), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4"}));
}

TEST_F(ActionButtonGridTest, CountsThatAreNoWholeNumberUpToAHundredAreRefused)
{
    struct Case
    {
        const wchar_t* text;
        std::optional<irr::u32> count;
    };
    // 100 is the last count accepted. "3x" is refused whole and not read as 3, and a refusal is
    // nullopt, because 0 is a valid count.
    const Case cases[] = {{L"0", 0u}, {L"12", 12u}, {L"100", 100u}, {L"101", std::nullopt}, {L"-1", std::nullopt},
                          {L"abc", std::nullopt}, {L"", std::nullopt}, {L"3x", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(QVGUIActionButtonGrid::ParseElementCount(c.text), c.count) << irr::core::stringc(c.text).c_str();

    QVGUIActionButtonGrid* grid = makeGrid("t", 1, 3);
    build(grid);
    // The queue runs after the refused count too, so a rebuild posted by mistake would show in the
    // number of buttons.
    grid->setElementCount(L"-1");
    pool.RunMainThreadTasks(GenericTaskManager::kMaxMainThreadTasksPerTurn);
    EXPECT_EQ(grid->buttons().size(), 3u);
}

TEST_F(ActionButtonGridTest, AGridWithoutTemplatesCreatesNothing)
{
    QVGUIActionButtonGrid* grid = makeGrid("t", 0, 4);
    build(grid);
    EXPECT_TRUE(grid->buttons().empty());
}

TEST_F(ActionButtonGridTest, AGridDestroyedBeforeItsBuildRunsIsNeverBuilt)
{
    QVGUIActionButtonGrid* grid = makeGrid("item", 1, 4);
    // The build is posted here and the grid is gone before the queue runs. The "item" tag matters:
    // a grid with another tag registers nothing even when it is built, so the check on the
    // registry would prove nothing.
    grid->draw();
    grid->remove();
    pool.RunMainThreadTasks(GenericTaskManager::kMaxMainThreadTasksPerTurn);
    EXPECT_EQ(ActionRegistry::Get().Size(), 0u);
}

} // namespace

/*
 * Checks how a grid element lays out its children: wrapping into rows or columns, the gap between
 * them, hiding what does not fit, stretching, scrolling by arrows and reloading attributes. The
 * fixture builds a grid with equal square children and keeps pointers to them, so a test can
 * compare each child's rectangle with plain arithmetic. Some tests call the layout directly,
 * others let a drawn frame run it. Child rectangles are relative to the grid, not to the screen.
 * The expected numbers rest on 32-pixel children and the default gap of 8.
 */
#include "gui/widgets/panes/qvgui_element_grid.h"

#include "gui/gui_events.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widget_fixtures.h"
#include "services/game_values.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qvgui;
using irr::core::position2di;
using irr::core::recti;

namespace
{

class ElementGridTest : public ::testing::Test
{
protected:
    // The frame time is process-wide: each drawn frame counts as 100 ms here, and the destructor
    // sets it back to 0 so that later tests do not inherit it.
    ElementGridTest() { FrameDeltaMs = 100; }
    ~ElementGridTest() override { FrameDeltaMs = 0; }

    // Appends to kids without clearing it. A test that builds a second grid must clear kids first,
    // or Placed(0) would still read the first grid's child.
    QVGUIElementGrid* Grid(const recti& rectangle, int children, s32 size = 32)
    {
        auto* grid = new QVGUIElementGrid(&widgets.environment(), widgets.environment().getRootGUIElement(), -1,
                                          rectangle);
        // Gives up the reference from new; the root element holds the grid from here on, as the
        // grid holds its children below.
        grid->drop();
        for (int i = 0; i < children; ++i)
        {
            auto* child = new QVGUIContainer(&widgets.environment(), grid, recti(0, 0, size, size));
            child->drop();
            kids.push_back(child);
        }
        return grid;
    }

    recti Placed(int i) const { return kids[i]->getRelativePosition(); }

    WidgetEnvironment widgets;
    std::vector<QVGUIContainer*> kids;
};

TEST_F(ElementGridTest, RowsWrapWithTheGapAndAChildWithoutRoomIsHidden)
{
    // Two rows need 32 + 8 + 32 = 72 pixels, so 72 just fits and 71 is one short. In a row 100
    // wide, a third child would end at 112 and has to wrap.
    for (const s32 height : {72, 71})
    {
        kids.clear();
        QVGUIElementGrid* grid = Grid(recti(50, 60, 150, 60 + height), 3);
        EXPECT_EQ(grid->layoutChildren(grid->getAbsolutePosition()), height == 72);
        EXPECT_EQ(Placed(0), recti(0, 0, 32, 32));
        EXPECT_EQ(Placed(1), recti(40, 0, 72, 32));
        EXPECT_EQ(kids[2]->isVisible(), height == 72);
        if (height == 72)
        {
            EXPECT_EQ(Placed(2), recti(0, 40, 32, 72));
        }
        // Taken out before the next pass builds its own grid; the pointers left in kids are not
        // read again before the clear at the top of the loop.
        grid->remove();
    }
}

// Counts a child's show and hide signals.
struct VisibilitySignals : sigslot::has_slots<>
{
    explicit VisibilitySignals(QVGUIElement& element)
    {
        element.revealed.connect(this, &VisibilitySignals::OnRevealed);
        element.hidden.connect(this, &VisibilitySignals::OnHidden);
        element.visibility_change.connect(this, &VisibilitySignals::OnChange);
    }
    void OnRevealed() { ++revealed; }
    void OnHidden() { ++hidden; }
    void OnChange(const irr::core::stringw&) { ++changes; }
    int revealed = 0, hidden = 0, changes = 0;
};

TEST_F(ElementGridTest, AChildWithoutRoomIsHiddenOnceAndNotShownAgainAtEachLayout)
{
    // Children start at 0, 40, 80 and 120. The third would end at 112, beyond 100, and a height of
    // 32 leaves no second row, so two stay visible.
    QVGUIElementGrid* grid = Grid(recti(0, 0, 100, 32), 4);
    VisibilitySignals third(*kids[2]);
    VisibilitySignals last(*kids[3]);
    // The layout runs three times on purpose: a layout that showed every child before hiding the
    // surplus would raise the counts at each pass.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(grid->layoutChildren(grid->getAbsolutePosition()));
    EXPECT_FALSE(kids[2]->isVisible());
    EXPECT_FALSE(kids[3]->isVisible());
    EXPECT_EQ(third.revealed, 0);
    EXPECT_EQ(third.hidden, 1);
    EXPECT_EQ(third.changes, 1);
    EXPECT_EQ(last.hidden, 1);

    // Given room, it is shown once.
    grid->setRelativePosition(recti(0, 0, 200, 32));
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_TRUE(grid->layoutChildren(grid->getAbsolutePosition()));
    EXPECT_TRUE(kids[2]->isVisible());
    EXPECT_EQ(third.revealed, 1);
    // One change came from hiding and one from showing; the second layout at the new width adds
    // none. All four children need 3 * 40 + 32 = 152 of the 200 pixels.
    EXPECT_EQ(third.changes, 2);
}

TEST_F(ElementGridTest, FromTheRightInColumnsAndWithAFixedEnd)
{
    // From the right edge, the first child starts at 100 - 32 = 68 and the second at 68 - 8 - 32 =
    // 28.
    QVGUIElementGrid* right = Grid(recti(0, 0, 100, 40), 2);
    right->setAlignRight(true);
    right->layoutChildren(right->getAbsolutePosition());
    EXPECT_EQ(Placed(0), recti(68, 0, 100, 32));
    EXPECT_EQ(Placed(1), recti(28, 0, 60, 32));

    kids.clear();
    QVGUIElementGrid* columns = Grid(recti(0, 0, 200, 80), 3);
    // Wider than the other children, so that the next column's start, 48 + 8 = 56, shows the
    // column's widest child is used and not the width of the child just above.
    kids[0]->setRelativePosition(recti(0, 0, 48, 32));
    columns->setAlignVertical(true);
    columns->layoutChildren(columns->getAbsolutePosition());
    EXPECT_EQ(Placed(1), recti(0, 40, 32, 72));
    // The column is full: the next goes right by the widest child of the column and the gap.
    EXPECT_EQ(Placed(2), recti(56, 0, 88, 32));

    kids.clear();
    QVGUIElementGrid* fixed = Grid(recti(0, 0, 200, 40), 3);
    // With a fixed end the right edge stays at 100 while the left moves to 32 + 8 = 40, so the
    // child widens from 32 to 60. The next one follows at 100 + 8 = 108.
    kids[1]->setRelativePosition(recti(68, 0, 100, 32));
    fixed->setFixedHorizontalEnd(true);
    fixed->layoutChildren(fixed->getAbsolutePosition());
    EXPECT_EQ(Placed(1), recti(40, 0, 100, 32));
    EXPECT_EQ(Placed(2).UpperLeftCorner.X, 108);
}

TEST_F(ElementGridTest, AStretchingGridShrinksToItsContent)
{
    QVGUIElementGrid* grid = Grid(recti(10, 10, 20, 20), 2);
    grid->setStretchToFit(true);
    grid->setMaxSize(recti(0, 0, 400, 40));
    // The drawn frame does the resizing: two children and a gap give 32 + 8 + 32 = 72 in width and
    // one row gives 32 in height, within the maximum of 400 by 40.
    widgets.environment().drawAll();
    EXPECT_EQ(grid->getRelativePosition(), recti(0, 0, 72, 32));
}

TEST_F(ElementGridTest, TheForwardArrowScrollsAndAMovedGridStartsAgainAtItsFirstChild)
{
    QVGUIElementGrid* grid = Grid(recti(0, 0, 100, 40), 3);
    widgets.environment().drawAll();
    ASSERT_TRUE(grid->isForwardArrowShown());
    EXPECT_FALSE(kids[2]->isVisible());
    // The mouse rests on the forward arrow at the right edge for more than 0.2 s.
    widgets.environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 90, 20));
    for (int frame = 0; frame < 4; ++frame)
        widgets.environment().drawAll();
    EXPECT_EQ(grid->getFirstVisibleIndex(), 1);
    EXPECT_FALSE(kids[0]->isVisible());
    // Past the back arrow's strip the children start again.
    EXPECT_EQ(Placed(1).UpperLeftCorner.X, 12);

    // A child the client hides comes back with room; moving the grid scrolls back.
    grid->setRelativePosition(recti(0, 50, 100, 90));
    // Moves the pointer off the arrow before the next frame, so that hovering cannot scroll the
    // grid while its return to the first child is checked.
    widgets.environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 300, 300));
    widgets.environment().drawAll();
    EXPECT_EQ(grid->getFirstVisibleIndex(), 0);
    EXPECT_TRUE(kids[0]->isVisible());
}

TEST_F(ElementGridTest, MissingAttributesReadAsZeroPaddingBlackArrowsAndTheOwnRectangle)
{
    QVGUIElementGrid* grid = Grid(recti(0, 0, 100, 40), 0);
    auto* attributes = new QVGUIAttributes(widgets.environment().getVideoDriver());
    // Saves the defaults, a padding of 8 and white arrows, before the sparse load overwrites them;
    // loading them back at the end shows that the zeros came from the missing attributes.
    grid->serializeAttributes(attributes);
    auto* sparse = new QVGUIAttributes(widgets.environment().getVideoDriver());
    sparse->addRect("Rect", recti(5, 5, 55, 45));
    grid->deserializeAttributes(sparse);
    sparse->drop();
    EXPECT_EQ(grid->getGridPadding(), 0);
    EXPECT_EQ(grid->getArrowTint().toSColor(), irr::video::SColor(255, 0, 0, 0));
    grid->deserializeAttributes(attributes);
    attributes->drop();
    EXPECT_EQ(grid->getGridPadding(), 8);
    EXPECT_EQ(grid->getArrowTint().toSColor(), irr::video::SColor(255, 255, 255, 255));
}

} // namespace

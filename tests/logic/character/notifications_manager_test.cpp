/*
 * Exercises NotificationsManager against the real dialogs that CharacterDialogs loads, reading
 * results from the cells and from the message box. The fixture loads the dialogs and then sends
 * the GUI-created event, because the manager has no cells before it. From there a notification is
 * added, a click is imitated with ShowMessageBox, and HideNotification dismisses the cell that
 * click selected. Time is the process-wide GameClock in milliseconds, which the tests move by
 * hand, with NewFrame emitted to run the per-frame step.
 */
#include "logic/character/notifications_manager.h"

#include "core/number_text.h"
#include "core/process_values.h"
#include "gui/bound_values/bound_values.h"
#include "gui/widgets/pictures/qvgui_notification.h"
#include "logic/character/character_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Expected timer texts come from the same formatter rather than from literals. Widening character
// by character is enough as long as the formatter returns plain ASCII.
std::wstring Duration(int64_t milliseconds)
{
    const std::string text = FormatDurationMs(milliseconds);
    return std::wstring(text.begin(), text.end());
}

class NotificationsTest : public testing::Test
{
protected:
    NotificationsTest()
    {
        // A round start makes expiry times easy to read: a duration of 90'000 expires at
        // 1'090'000.
        GameClock = 1'000'000;
        bound::RegisterGameValues(dialogs.Registry());
        EXPECT_TRUE(dialogs.Load());
        // The manager fetches its cells on this event. Without it each AddNotification below would
        // be dropped.
        manager.OnLogicEvent(kLogicEventGuiCreated);
    }

    // The title of each cell, "-" for a hidden one.
    std::vector<std::wstring> Titles() const
    {
        std::vector<std::wstring> titles;
        for (int32_t i = 0; i < NotificationsManager::kCells; ++i)
        {
            // The pointer is used unchecked, so this helper needs the cells to have been fetched
            // already.
            const qvgui::QVGUINotification* cell = manager.Cell(i);
            titles.push_back(cell->isVisible() ? std::wstring(cell->getTitle().c_str()) : L"-");
        }
        return titles;
    }
    void Add(const std::wstring& title, int64_t durationMs = 0, uint8_t kind = 1)
    {
        // The content is derived from the title, so "a" carries "about a". A duration left at 0
        // means no count-down.
        manager.AddNotification(title, L"about " + title, kind, durationMs);
    }
    irr::gui::IGUIElement* Box() { return dialogs.Dialog("notificationMessageBox"); }
    std::wstring BoxText(irr::s32 id) { return Box()->getElementFromId(id, true)->getText(); }

    // Declared before the manager, which is built from its registry and host and is therefore
    // destroyed first.
    CharacterDialogs dialogs;
    NotificationsManager manager{dialogs.Registry(), dialogs.host};
};

TEST_F(NotificationsTest, CellsFillInOrderAndASeventhTitleIsDropped)
{
    // Seven titles meet six cells. The last one must neither appear nor overwrite "f" in cell 5.
    for (const wchar_t* title : {L"a", L"b", L"c", L"d", L"e", L"f", L"g"})
        Add(title);
    EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e", L"f"}));
    EXPECT_EQ(std::wstring(manager.Cell(5)->getTitle().c_str()), L"f");
}

TEST_F(NotificationsTest, ATitleShownUpdatesItsCellAndAHiddenOnesTitleTakesTheFirstFreeCell)
{
    Add(L"a");
    // Gives cell 1 an expiry of 1'005'000, so the zero checked after the update is a real change.
    Add(L"b", 5000);
    Add(L"c");
    manager.AddNotification(L"b", L"new text", 4, 0);
    EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"a", L"b", L"c", L"-", L"-", L"-"}));
    EXPECT_EQ(manager.Cell(1)->getNotificationType(), 4);
    EXPECT_EQ(manager.Cell(1)->getExpiryTime(), 0u); // the update's duration replaced the count-down
    EXPECT_EQ(manager.Cell(0)->getNotificationType(), 1);

    // Dismissing cell 1 frees it; its title arriving again takes the first free cell, which is 1 again, and
    // after cell 0 is dismissed too, the same title goes to cell 0.
    manager.ShowMessageBox(L"b", L"new text", false, 1);
    // Acts on the cell selected by the latest ShowMessageBox, so the box has to be opened for a
    // cell first.
    manager.HideNotification();
    EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"a", L"-", L"c", L"-", L"-", L"-"}));
    manager.ShowMessageBox(L"a", L"", false, 0);
    manager.HideNotification();
    Add(L"b");
    // Cells 0 and 1 were both free. The lowest index wins, even though cell 1 was the one that
    // last held "b".
    EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"b", L"-", L"c", L"-", L"-", L"-"}));
}

TEST_F(NotificationsTest, ADismissedCellTakesTheNextNewTitle)
{
    for (const wchar_t* title : {L"a", L"b", L"c", L"d"})
        Add(title);
    manager.ShowMessageBox(L"c", L"about c", false, 2);
    manager.HideNotification();
    EXPECT_FALSE(Box()->isVisible());
    // Cells 2, 4 and 5 are free here, so "e" lands between "b" and "d" instead of after "d".
    Add(L"e");
    EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"a", L"b", L"e", L"d", L"-", L"-"}));
}

TEST_F(NotificationsTest, OnlyAPositiveDurationCountsDown)
{
    const struct
    {
        int64_t duration;
        // Expiry is an absolute game-clock time, not a remainder: duration 1 gives 1'000'001. Zero
        // stands for no count-down.
        irr::u64 expiry;
    } cases[] = {{0, 0}, {-1, 0}, {-60'000, 0}, {1, 1'000'001}, {90'000, 1'090'000}};
    for (const auto& c : cases)
    {
        // Without this the repeated title would update the cell of the previous case instead of
        // filling an empty one.
        manager.ClearCells();
        Add(L"timed", c.duration);
        EXPECT_EQ(manager.Cell(0)->getExpiryTime(), c.expiry) << c.duration;
    }
}

TEST_F(NotificationsTest, TheBoxShowsTheClickedCellCentredWithItsCountDown)
{
    Add(L"Invasion", 90'000, 7);
    irr::gui::IGUIElement* timer = Box()->getElementFromId(NotificationsManager::kTimerId, true);
    // Taken before the box is shown, since showing it moves it. Only the size is compared
    // afterwards.
    const irr::core::recti size = Box()->getRelativePosition();
    // The last two arguments are whether the timer line shows and the index of the clicked cell.
    manager.ShowMessageBox(L"Invasion", L"about Invasion", true, 0);
    ASSERT_TRUE(Box()->isVisible());
    EXPECT_EQ(BoxText(NotificationsManager::kTitleId), L"Invasion");
    EXPECT_EQ(BoxText(NotificationsManager::kContentId), L"about Invasion");
    EXPECT_TRUE(timer->isVisible());
    const irr::core::recti screen = dialogs.gui.environment->getRootGUIElement()->getRelativePosition();
    const irr::core::recti placed = Box()->getRelativePosition();
    EXPECT_EQ(placed.getCenter(), screen.getCenter());
    EXPECT_EQ(placed.getSize(), size.getSize());

    bound::NewFrame.emit(); // the per-frame step is bound by name
    EXPECT_EQ(std::wstring(timer->getText()), Duration(90'000));
    GameClock += 30'000;
    bound::NewFrame.emit();
    EXPECT_EQ(std::wstring(timer->getText()), Duration(60'000));
    // 91'000 ms have now passed against a duration of 90'000, so the remainder would be negative
    // without the stop at zero.
    GameClock += 61'000; // expired: the line stays at "0" and the cell stays
    bound::NewFrame.emit();
    EXPECT_EQ(std::wstring(timer->getText()), L"0");
    EXPECT_TRUE(manager.Cell(0)->isVisible());

    // A second click keeps the box where it is, takes the new texts and hides the line without a timer.
    Box()->setRelativePosition(irr::core::position2di(5, 6));
    Add(L"Trade");
    manager.ShowMessageBox(L"Trade", L"about Trade", false, 1);
    EXPECT_EQ(Box()->getRelativePosition().UpperLeftCorner, irr::core::position2di(5, 6));
    EXPECT_EQ(BoxText(NotificationsManager::kTitleId), L"Trade");
    EXPECT_FALSE(timer->isVisible());
    EXPECT_EQ(manager.SelectedCell(), 1);
    // Closes the box only. HideNotification closes it as well but also hides the selected cell.
    manager.HideMessageBox();
    EXPECT_FALSE(Box()->isVisible());
    EXPECT_TRUE(manager.Cell(1)->isVisible());
}

TEST_F(NotificationsTest, NothingIsSelectedBeforeAClickAndOutOfRangeCellsAreIgnored)
{
    Add(L"a");
    manager.HideNotification();
    EXPECT_EQ(Titles()[0], L"a");
    bound::NewFrame.emit();
    // The valid indices are 0 to 5, so -1 and 6 are the nearest values outside on either side.
    for (int32_t id : {-1, 6, 144})
    {
        manager.ShowMessageBox(L"x", L"y", true, id);
        EXPECT_EQ(manager.SelectedCell(), -1) << id;
        EXPECT_FALSE(Box()->isVisible()) << id;
    }
}

TEST_F(NotificationsTest, ResetEmptiesEveryCell)
{
    Add(L"a", 0, 3);
    Add(L"b");
    manager.ClearCells();
    EXPECT_EQ(Titles(), std::vector<std::wstring>(6, L"-"));
    // Clearing resets the type and the title too, not just the visibility.
    EXPECT_EQ(manager.Cell(0)->getNotificationType(), 0);
    EXPECT_EQ(manager.Cell(0)->getTitle().size(), 0u);
}

// Stands outside the fixture because the fixture's constructor already sends the event whose
// absence is tested here.
TEST(NotificationsBeforeTheGui, ANotificationIsDroppedUntilTheCellsAreFetched)
{
    CharacterDialogs dialogs;
    NotificationsManager manager{dialogs.Registry(), dialogs.host};
    ASSERT_TRUE(dialogs.Load());
    manager.AddNotification(L"early", L"text", 1, 0); // logged, nothing shown
    manager.OnLogicEvent(2);                           // not the GUI-created event
    manager.AddNotification(L"early", L"text", 1, 0);
    manager.OnLogicEvent(kLogicEventGuiCreated);
    ASSERT_NE(manager.Cell(0), nullptr);
    // Early notifications are lost, not queued: fetching the cells does not bring them back.
    EXPECT_FALSE(manager.Cell(0)->isVisible());
    manager.AddNotification(L"late", L"text", 1, 0);
    EXPECT_TRUE(manager.Cell(0)->isVisible());
}

} // namespace

/*
 * Checks the flashing, clicking, countdown and icons of a notification with time under the test's
 * control. The fixture overwrites the global GameClock and FrameDeltaSeconds and restores them
 * afterwards, so a drawn frame counts as 0.75 seconds however long it really takes. Drawing does
 * not move GameClock; the countdown test advances it by hand. Clicks come back through the
 * showNotification signal, which shown() turns into log lines.
 */
#include "core/process_values.h"
#include "gui/widgets/pictures/qvgui_notification.h"
#include "services/game_values.h"

#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

using irr::core::recti;
using irr::video::SColorf;
using qvgui::QVGUINotification;

namespace
{

class NotificationTest : public ::testing::Test, protected WidgetEnvironment, public qvgui::SlotHolder
{
protected:
    NotificationTest()
    {
        savedClock = GameClock;
        savedDelta = FrameDeltaSeconds;
        GameClock = 100000;
        FrameDeltaSeconds = 0.75f;
        // The mouse tests rely on this rectangle: (20, 20) hits it and (300, 300) misses it.
        notification =
            new QVGUINotification(&environment(), nullptr, recti(10, 10, 42, 42), L"Title", L"Body");
        notification->drop();
        notification->setID(5);
        notification->showNotification.connect(this, &NotificationTest::shown);
    }
    // Both values are shared by the whole process, so leaving them changed would affect later
    // tests.
    ~NotificationTest() override
    {
        GameClock = savedClock;
        FrameDeltaSeconds = savedDelta;
    }

    void shown(const irr::core::stringw& title, const irr::core::stringw& body, bool timer, irr::s32 id)
    {
        log.push_back("show " + std::string(qvgui::narrow(title.c_str()).c_str()) + "/" +
                      qvgui::narrow(body.c_str()).c_str() + "/" + (timer ? "timer" : "none") + "/" +
                      std::to_string(id));
    }

    // White has a green value of 1, so a clearly lower one means the highlight tint is on.
    bool highlighted() const { return notification->getTint().g < 0.9f; }

    int64_t savedClock;
    float savedDelta;
    QVGUINotification* notification;
};

TEST_F(NotificationTest, ANewOneIsQuietUntilItsTypeIsSetThenFlashesOncePerSecond)
{
    std::vector<bool> steps;
    for (int frame = 0; frame < 4; ++frame)
    {
        environment().drawAll();
        steps.push_back(highlighted());
    }
    EXPECT_EQ(steps, (std::vector<bool>{false, false, false, false}));
    notification->setNotificationType(0x100 | 19); // no icon of its own, but unacknowledged
    EXPECT_FALSE(notification->isAcknowledged());
    steps.clear();
    // 0.75 s a frame: a step whenever the sum passes 1 second; the first step keeps white, and a sum of
    // exactly 1 is no step yet.
    for (int frame = 0; frame < 6; ++frame)
    {
        environment().drawAll();
        steps.push_back(highlighted());
    }
    // The rest is carried over after each step, so the sums are 0.75, 1.5, 1.25, 1.0, 1.75 and
    // 1.5. Steps fall on frames 2, 3, 5 and 6: white, on, off, on.
    EXPECT_EQ(steps, (std::vector<bool>{false, false, true, true, false, true}));
}

TEST_F(NotificationTest, HoveringHighlightsAtOnce)
{
    notification->setNotificationType(1);
    environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 20, 20));
    environment().drawAll(); // the post-render step notices the hover
    environment().drawAll();
    EXPECT_TRUE(highlighted());
    // Leaving takes two draws as well, one to notice and one to show it.
    environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 300, 300));
    environment().drawAll();
    environment().drawAll();
    EXPECT_FALSE(highlighted());
}

TEST_F(NotificationTest, OnlyAPressReleasedOnItShowsIt)
{
    notification->setTimer(5000);
    click(20, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"show Title/Body/timer/5"}));
    log.clear();
    // Pressed on the notification but released outside it, which must not count as a click.
    click(20, 20, 300, 300);
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 20, 20));
    // Escape takes back the press that is still held.
    key(irr::KEY_ESCAPE, true);
    EXPECT_TRUE(log.empty());
}

TEST_F(NotificationTest, TheCountdownRunsInTheTooltipAndStaysAtZero)
{
    notification->setTitle(L"Raid");
    notification->setTimer(90000);
    environment().drawAll();
    EXPECT_EQ(notification->getToolTipText(), L"Raid  1 minute 30 seconds");
    // The clock counts milliseconds: this is 10 seconds past the end, and the text stays at 0
    // instead of going negative.
    GameClock += 100000;
    environment().drawAll();
    EXPECT_EQ(notification->getToolTipText(), L"Raid  0");
    notification->setTimer(0);
    EXPECT_EQ(notification->getExpiryTime(), 0u);
    environment().drawAll();
    EXPECT_EQ(notification->getToolTipText(), L"Raid  0");
    EXPECT_STREQ(notification->getTypeName(), "customButton");
}

} // namespace

namespace
{

TEST_F(NotificationTest, ATypeLoadsTheIconOfItsLowByteFromTheDataFolder)
{
    irr::io::IFileSystem* files = toolkit.device.device->getFileSystem();
    // The icon paths are relative to the working directory, so the test moves to the data folder
    // and back.
    const irr::io::path before = files->getWorkingDirectory();
    ASSERT_TRUE(files->changeWorkingDirectoryTo(QV_DATA_DIR));
    for (const char* file : QVGUINotification::kIconFiles)
        EXPECT_TRUE(files->existFile(file)) << file;
    // Only the low byte, 4, picks the icon; the same texture then serves the normal, pressed and
    // hovered states.
    notification->setNotificationType(0x300 | 4);
    irr::video::ITexture* crown = notification->getImage();
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(notification->getPressedImage(), crown);
    EXPECT_EQ(notification->getHoveredImage(), crown);
    // Type 19 has no icon, so the type changes while the previous image stays.
    notification->setNotificationType(19);
    EXPECT_EQ(notification->getImage(), crown);
    EXPECT_EQ(notification->getNotificationType(), 19);
    files->changeWorkingDirectoryTo(before);
}

} // namespace

// The game's pointer drawn by the program (the hardware cursor off) in a real OpenGL window: the arrow's
// tip at the mouse position, over a plain frame.
#include "core/process_values.h"
#include "gui/toolkit/qvgui_environment.h"
#include "rendering/cursor.h"

#include "picture_reference.h"
#include "support/wait_until.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

namespace
{

constexpr u32 Width = 96;
constexpr u32 Height = 72;

TEST(CursorPicture, TheSoftwareArrowIsDrawnWithItsHotspotAtThePointer)
{
    IrrlichtDevice* device = OpenPictureWindow(Width, Height);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    auto* environment = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
    rendering::SetHardwareCursorSetting(false);
    rendering::InitCursors(device, environment);
    ASSERT_TRUE(rendering::LoadCursorFile(rendering::kCursorFile));
    EXPECT_FALSE(rendering::HardwareCursorMode());

    gui::ICursorControl* control = device->getCursorControl();
    control->setPosition(40, 30);
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            device->run();
            return control->isInClientArea() && control->getPosition() == core::position2di(40, 30);
        },
        std::chrono::seconds(10), std::chrono::milliseconds(10)));

    driver->beginScene(true, true, video::SColor(255, 40, 60, 90));
    rendering::DrawCursor(driver);
    const Frame frame = ReadBackBuffer(Width, Height);
    driver->endScene();
    // The tip (hotspot 1, 1) lies on the pointer: the arrow's white body just below and right of it, the
    // background left of it.
    EXPECT_GT(frame.at(42, 37).getRed(), 200u);
    EXPECT_EQ(frame.at(30, 40).getRed(), 40u);
    EXPECT_TRUE(control->isHiddenInClientArea()) << "the system pointer is hidden while the program draws its own";
    ExpectMatchesReference(driver, frame, "cursor_software");

    rendering::ShutdownCursors();
    rendering::SetHardwareCursorSetting(true);
    environment->drop();
    ClosePictureWindow(device);
}

} // namespace

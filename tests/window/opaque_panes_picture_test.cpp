// The client's skin (the image skin over the product skin, as the client sets them up): windows, message
// boxes and the open drop-down list hide what lies behind them, so that drawn over a white and over a
// black screen their faces are the same; and a message box asked for without window flags still shows
// its caption, against its stored picture.
#include "app/modal_boxes.h"
#include "core/process_values.h"
#include "gui/widgets/lists/qvgui_combo_box.h"
#include "gui/widgets/lists/qvgui_list_box.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_message_box.h"
#include "gui/widgets/qvgui_window.h"
#include "services/message_box.h"

#include "widget_picture.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

// Draws the GUI twice, over a cleared white and a cleared black screen, and compares the back
// buffer pixel by pixel: where a pane lets the background through, the two frames differ. One
// helper makes a frame, a second compares two of them inside an area, and the others shrink that
// area and look up an element in the GUI tree. The first test opens a drop-down list that reaches
// out of its window and checks both panes. The second checks a message box from the modal frame
// hook, while the call that shows the box is still waiting for its answer.
constexpr irr::u32 kWidth = 560;
constexpr irr::u32 kHeight = 300;

Frame DrawOver(irr::video::IVideoDriver* driver, qvgui::QVGUIEnvironment& environment, irr::video::SColor screen)
{
    driver->beginScene(true, true, screen);
    environment.drawAll();
    // The pixels are read before endScene, since its buffer swap leaves the back buffer's content
    // undefined.
    Frame frame = ReadBackBuffer(kWidth, kHeight);
    driver->endScene();
    return frame;
}

// Inside the area the frames drawn over a white and over a black screen are the same.
void ExpectOpaque(irr::video::IVideoDriver* driver, qvgui::QVGUIEnvironment& environment,
                  const irr::core::recti& area, const char* what)
{
    const Frame overWhite = DrawOver(driver, environment, irr::video::SColor(255, 255, 255, 255));
    const Frame overBlack = DrawOver(driver, environment, irr::video::SColor(255, 0, 0, 0));
    irr::u32 differing = 0;
    int worst = 0;
    // The lower right edge is exclusive, and an empty area compares no pixel, so a caller has to
    // make sure that its area has a size.
    for (irr::s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
        for (irr::s32 x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x)
        {
            const int distance = ChannelDistance(overWhite.at(x, y), overBlack.at(x, y));
            worst = std::max(worst, distance);
            // A distance of up to 2 passes as rounding in the blending. A pane with alpha 250 of
            // 255 would differ by 5 in each channel between white and black, and so be counted.
            if (distance > 2)
                ++differing;
        }
    EXPECT_EQ(differing, 0u) << what << ": what lies behind shows through (worst channel distance " << worst
                             << ")";
}

// Leaves out the edge pixels of a pane: with margin 3 the area 20..300 becomes 23..297. The area
// is a copy, so the caller's rectangle stays as it is.
irr::core::recti Inside(irr::core::recti area, irr::s32 margin)
{
    area.UpperLeftCorner += irr::core::position2di(margin, margin);
    area.LowerRightCorner -= irr::core::position2di(margin, margin);
    return area;
}

// Searches depth first, the element itself before its children, and returns the first match or
// null. The element must not be null, because its children are read.
template <typename T> T* FindElement(irr::gui::IGUIElement* element)
{
    if (auto* found = dynamic_cast<T*>(element))
        return found;
    for (irr::u32 i = 0; i < element->getChildren().size(); ++i)
        if (T* found = FindElement<T>(element->getChildren()[i]))
            return found;
    return nullptr;
}

} // namespace

TEST(OpaquePanesPicture, AWindowAndTheOpenDropDownListBelowItHideWhatLiesBehind)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        PictureGui gui(device);
        UseClientSkin(gui, device);
        qvgui::QVGUIEnvironment& environment = *gui.environment;
        qvgui::IQVGUIWindow* window =
            environment.addCustomWindow(irr::core::recti(20, 20, 300, 140), false, L"Options", qvgui::EQVWF_TITLE_BAR);
        qvgui::QVGUIComboBox* combo = environment.addCustomComboBox(irr::core::recti(20, 90, 220, 110), window);
        combo->setText(irr::core::stringw(L"Low|Medium|High|Very High"));
        // The event is zeroed first so that the key fields not set below, such as shift and
        // control, are off. Letting go of Return opens the list, which the null check on the list
        // box confirms.
        irr::SEvent release{};
        release.EventType = irr::EET_KEY_INPUT_EVENT;
        release.KeyInput.Key = irr::KEY_RETURN;
        release.KeyInput.PressedDown = false;
        combo->OnEvent(release);
        qvgui::QVGUIListBox* list = combo->getListBox();
        ASSERT_NE(list, nullptr);
        const irr::core::recti listArea = list->getAbsolutePosition();
        // At least 21 pixels must stick out: the area compared below starts 2 under the window and
        // ends 3 above the list's end, which leaves 16 rows or more.
        ASSERT_GT(listArea.LowerRightCorner.Y, window->getAbsolutePosition().LowerRightCorner.Y + 20)
            << "the list should reach out of the window";

        irr::video::IVideoDriver* driver = device->getVideoDriver();
        ExpectOpaque(driver, environment, Inside(window->getAbsolutePosition(), 3), "the window");
        irr::core::recti belowWindow = Inside(listArea, 3);
        belowWindow.UpperLeftCorner.Y = window->getAbsolutePosition().LowerRightCorner.Y + 2;
        ExpectOpaque(driver, environment, belowWindow, "the open drop-down list");
    }
    ClosePictureWindow(device);
}

TEST(OpaquePanesPicture, AMessageBoxWithoutWindowFlagsShowsItsCaptionAndHidesWhatLiesBehind)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        PictureGui gui(device);
        UseClientSkin(gui, device);
        qvgui::QVGUIEnvironment& environment = *gui.environment;
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        ModalBoxes boxes;
        boxes.Install(environment);
        std::optional<Frame> picture;
        // The checks have to run in this hook, because the box exists only until ShowMessageBox
        // returns. They use EXPECT, as an ASSERT cannot return from a lambda with a bool result.
        SetModalFrameHook(
            [&]
            {
                auto* box = FindElement<qvgui::QVGUIMessageBox>(environment.getRootGUIElement());
                EXPECT_NE(box, nullptr);
                if (box == nullptr)
                    return false;
                EXPECT_TRUE(box->hasFlag(qvgui::EQVWF_TITLE_BAR));
                ExpectOpaque(driver, environment, Inside(box->getAbsolutePosition(), 3), "the message box");
                picture = DrawOver(driver, environment, irr::video::SColor(255, 0, 0, 0));
                // The click comes last, after the frame has been kept, because it answers the box.
                box->getOkButton()->button_clicked.emit();
                return true;
            });
        // The modal screen blinks around the box by the game clock; at 0 it draws no blink.
        GameClock = 0;
        // As a store purchase's result asks for it: no window flags.
        const int32_t answer = ShowMessageBox({.text = L"Space Point purchase processed successfully.",
                                               .caption = L"Purchase Success",
                                               .buttons = kMessageBoxOk});
        // The hook refers to local variables of this block, so it is taken out before they go.
        SetModalFrameHook(nullptr);
        EXPECT_EQ(answer, kMessageBoxAnsweredOk);
        ASSERT_TRUE(picture.has_value());
        ExpectMatchesReference(driver, *picture, "message_box_caption");
    }
    ClosePictureWindow(device);
}

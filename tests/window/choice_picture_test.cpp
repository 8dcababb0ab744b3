// The menus, bars, choices and pictures drawn from their sample layouts through the product skin and a data
// font in a real window, against stored reference pictures.

#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/widgets/choices/qvgui_check_box.h"
#include "gui/widgets/choices/qvgui_radio_groups.h"
#include "gui/widgets/choices/qvgui_tab_control.h"
#include "gui/widgets/menus/qvgui_context_menu.h"
#include "gui/widgets/menus/qvgui_tool_bar.h"
#include "gui/widgets/qvgui_button.h"

#include "gui/gui_events.h"
#include "widget_picture.h"

#include <gtest/gtest.h>

using namespace irr;

namespace
{

constexpr u32 Height = 120;

// The element of the name below the element, or null.
gui::IGUIElement* Find(gui::IGUIElement* element, const char* name)
{
    if (auto* toolkit = qvgui::asToolkitElement(element); toolkit && toolkit->getIdName() == name)
        return element;
    for (u32 i = 0; i < element->getChildren().size(); ++i)
        if (gui::IGUIElement* found = Find(element->getChildren()[i], name))
            return found;
    return nullptr;
}

template <class Widget> Widget* Named(PictureGui& gui, const char* name)
{
    return dynamic_cast<Widget*>(Find(gui.environment->getRootGUIElement(), name));
}

// Opens a picture window, loads the sample, lets the callback finish the scene and compares the frame.
template <class Finish>
void ExpectSampleMatchesReference(const char* layout, u32 width, const char* reference, const Finish& finish)
{
    IrrlichtDevice* device = OpenPictureWindow(width, Height);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    {
        PictureGui gui(device);
        ASSERT_NE(gui.font, nullptr);
        // The skin's icons (check marks, arrows) come from the built-in font, as in the client.
        auto* builtIn = static_cast<gui::IGUIFontBitmap*>(device->getGUIEnvironment()->getBuiltInFont());
        gui.environment->getSkin()->setSpriteBank(builtIn->getSpriteBank());
        qvgui::QVGUISpriteBank* icons =
            gui.environment->addEmptyToolkitSpriteBank("UI/Images/Misc/buffs_small.txa");
        ASSERT_GT(icons->loadAtlas("UI/Images/Misc/buffs_small.txa", false), 0);
        ASSERT_TRUE(gui.environment->loadGUI(layout, nullptr, 0));
        finish(gui, device);
        // The first frame lays the widgets out; the second is compared.
        gui.draw(driver, width, Height);
        ExpectMatchesReference(driver, gui.draw(driver, width, Height), reference);
    }
    ClosePictureWindow(device);
}

void MoveMouse(PictureGui& gui, s32 x, s32 y)
{
    gui.environment->postEventFromUser(MouseEvent(EMIE_MOUSE_MOVED, x, y));
}

TEST(ChoicePicture, MenuBarToolBarAndAPoppedUpMenuWithAnOpenSubMenuMatchTheReference)
{
    ExpectSampleMatchesReference(
        "UI/XML/Samples/menus_and_bars.xml", 240, "menus_and_bars",
        [](PictureGui& gui, IrrlichtDevice* device)
        {
            auto* bar = Named<qvgui::QVGUIToolBar>(gui, "sampleToolBar");
            ASSERT_NE(bar, nullptr);
            // Built below the menu bar, the full-width strip above it.
            EXPECT_EQ(bar->getRelativePosition().UpperLeftCorner.Y,
                      Named<qvgui::QVGUIContextMenu>(gui, "sampleMenuBar")
                          ->getRelativePosition()
                          .LowerRightCorner.Y);
            video::ITexture* icon = device->getVideoDriver()->getTexture("UI/Images/Notification/trade1.png");
            ASSERT_NE(icon, nullptr);
            bar->addButton(1, L"", L"Trade", icon, nullptr, false, true);
            bar->addButton(2, L"Jump", L"");

            auto* menu = Named<qvgui::QVGUIContextMenu>(gui, "sampleMenu");
            ASSERT_NE(menu, nullptr);
            // Managers hand the items their data; "orders" names the sub-menu the layout filed.
            menu->setUserData(L"dock|autopilot||orders");
            menu->popupAt(20, 60);
            const core::recti area = menu->getAbsolutePosition();
            MoveMouse(gui, area.UpperLeftCorner.X + 30, area.UpperLeftCorner.Y + menu->getItem(3).PosY + 2);
            ASSERT_TRUE(menu->getSubMenu(3) && menu->getSubMenu(3)->isVisible());
        });
}

TEST(ChoicePicture, TabsCheckBoxRadioGroupImagesLinkAndNotificationMatchTheReference)
{
    ExpectSampleMatchesReference("UI/XML/Samples/choices_and_pictures.xml", 320, "choices_and_pictures",
                                 [](PictureGui& gui, IrrlichtDevice*)
                                 {
                                     auto* tabs = Named<qvgui::QVGUITabControl>(gui, "sampleTabs");
                                     ASSERT_NE(tabs, nullptr);
                                     ASSERT_EQ(tabs->getTabCount(), 5);
                                     EXPECT_EQ(tabs->getActiveTab(), 1);
                                     auto* group =
                                         Named<qvgui::QVGUIRadioButtonGroup>(gui, "sampleRadioButtons");
                                     ASSERT_NE(group, nullptr);
                                     for (const wchar_t* caption : {L"Slow", L"Cruise", L"Full", L"Evade"})
                                         group->addMember(caption, -1);
                                     group->setSelectedIndex(2);
                                 });
}

} // namespace

// The login dialog as the client builds it from the dialog list, filled by the login manager from the
// default settings, with one log line: against its stored picture, centred in the window.
#include "core/process_values.h"
#include "gui/text/string_table.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/login/connect_manager.h"

#include "support/fake_login_host.h"
#include "widget_picture.h"

#include <IReadFile.h>
#include <gtest/gtest.h>

namespace
{
constexpr irr::u32 kWidth = 440;
constexpr irr::u32 kHeight = 330;
} // namespace

TEST(LoginDialogPicture, TheDialogFilledFromTheSettingsMatchesTheReference)
{
    setenv("TZ", "UTC", 1);
    tzset();
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        PictureGui gui(device);
        qvgui::StringTable* strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);

        FakeLoginHost host;
        qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/root.xml");
        dialogs.setStringTableSource([strings] { return strings; });
        host.strings = [&dialogs](const char* id)
        {
            const irr::core::stringw text = dialogs.GetString(id);
            return std::wstring(text.c_str(), text.size());
        };
        host.wallClock = 12 * 3600 + 34 * 60 + 56;
        GameClock = 1000;
        ConnectManager manager(gui.environment->getBindingRegistry(), host);
        // Building the dialog loads the settings into it (none here: the defaults).
        ASSERT_TRUE(dialogs.loadRoot());
        irr::gui::IGUIElement* dialog = dialogs.GetTopLevelElementForGuiDialog("connectionDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialogs.GetTopLevelElementForGuiDialog("characterSelectDialog")->isVisible());
        manager.LoginChanged(L"pilot");
        manager.EmitText("edit_login_text", L"pilot");
        manager.LogError(L"Welcome.\r\n");
        ExpectMatchesReference(device->getVideoDriver(), gui.draw(device->getVideoDriver(), kWidth, kHeight),
                               "login_dialog");
        // The login dialog stays centred in a window of any size.
        irr::gui::IGUIElement* root = gui.environment->getRootGUIElement();
        for (const irr::core::recti& screen : {irr::core::recti(0, 0, 1600, 1000), irr::core::recti(0, 0, 1024, 768)})
        {
            root->setRelativePosition(screen);
            for (const char* name : {"connectionDialog"})
            {
                const irr::core::recti placed = dialogs.GetTopLevelElementForGuiDialog(name)->getAbsolutePosition();
                EXPECT_NEAR(placed.getCenter().X, screen.getCenter().X, 1) << name << " " << screen.getWidth();
                EXPECT_NEAR(placed.getCenter().Y, screen.getCenter().Y, 1) << name << " " << screen.getWidth();
            }
        }
        strings->drop();
        GameClock = 0;
    }
    ClosePictureWindow(device);
}


// The login dialog as the client builds it from the dialog list, filled by the login manager from the
// default settings, with one log line: against its stored picture, centred in the window.
#include "core/process_values.h"
#include "gui/text/string_table.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_button.h"
#include "logic/login/connect_manager.h"
#include "logic/login/connect_manager_rules.h"
#include "net/server_globals.h"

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
        // The login screen's dialogs stay centred in a window of any size.
        irr::gui::IGUIElement* root = gui.environment->getRootGUIElement();
        for (const irr::core::recti& screen : {irr::core::recti(0, 0, 1600, 1000), irr::core::recti(0, 0, 1024, 768)})
        {
            root->setRelativePosition(screen);
            for (const char* name : {"connectionDialog", "characterSelectDialog"})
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

// The character selection with two characters of five lines each (name, description, second line, level
// and credits): every line shows inside its button, against the stored picture.
TEST(LoginDialogPicture, TheCharacterButtonsShowEveryLineOfTheirCharacters)
{
    constexpr irr::u32 kSelectWidth = 328;
    constexpr irr::u32 kSelectHeight = 746;
    const uint32_t features = ServerFeaturesLow.load();
    ServerFeaturesLow = login_detail::kLiveServerAcceptsClientBit;
    irr::IrrlichtDevice* device = OpenPictureWindow(kSelectWidth, kSelectHeight);
    ASSERT_NE(device, nullptr);
    {
        PictureGui gui(device);
        qvgui::StringTable* strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);
        FakeLoginHost host;
        qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/root.xml");
        dialogs.setStringTableSource([strings] { return strings; });
        ConnectManager manager(gui.environment->getBindingRegistry(), host);
        ASSERT_TRUE(dialogs.loadRoot());
        dialogs.GetTopLevelElementForGuiDialog("connectionDialog")->setVisible(false);
        irr::gui::IGUIElement* dialog = dialogs.GetTopLevelElementForGuiDialog("characterSelectDialog");
        ASSERT_NE(dialog, nullptr);
        manager.OpenCharacterList();
        manager.AddCharacter(1, L"Ace Runner", 1234, 1500000, L"Cadet", L"Docked at Halden", -1, nullptr);
        manager.AddCharacter(2, L"Bo Vance", 87, 2500, L"Trader", L"In flight", -1, nullptr);
        dialog->setVisible(true);
        ExpectMatchesReference(device->getVideoDriver(),
                               gui.draw(device->getVideoDriver(), kSelectWidth, kSelectHeight),
                               "character_select");
        for (const char* name : {"button_character1", "button_character2"})
        {
            qvgui::QVGUIButton* button = nullptr;
            for (irr::u32 i = 0; i < dialog->getChildren().size(); ++i)
                if (auto* found = dynamic_cast<qvgui::QVGUIButton*>(dialog->getChildren()[i]);
                    found && found->getIdName() == name)
                    button = found;
            ASSERT_NE(button, nullptr) << name;
            ASSERT_TRUE(button->isVisible()) << name;
            const irr::core::dimension2du text = button->getActiveFont()->getDimension(button->getText());
            EXPECT_LE(static_cast<irr::s32>(text.Height), button->getAbsolutePosition().getHeight()) << name;
        }
        strings->drop();
    }
    ClosePictureWindow(device);
    ServerFeaturesLow = features;
}

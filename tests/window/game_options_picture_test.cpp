// The game options window as the client builds it from the dialog list, opened by the login dialog's
// button after the server said that only critical-hit pop-ups are wanted: against its stored picture.
#include "core/config.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/login/connect_manager.h"
#include "logic/options/options_manager.h"
#include "net/dispatcher.h"

#include "support/fake_login_host.h"
#include "support/fake_options_host.h"
#include "support/packet_capture.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"
#include "widget_picture.h"

#include <IReadFile.h>
#include <gtest/gtest.h>

#include <utility>

namespace
{
constexpr irr::u32 kWidth = 780;
constexpr irr::u32 kHeight = 580;
} // namespace

TEST(GameOptionsPicture, TheWindowOpenedFromTheLoginDialogShowsTheServersFlagsAndTheSettings)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        // The inner block ends before the window closes, so the interface, dialogs and managers
        // are destroyed while the device still exists.
        PictureGui gui(device);
        UseBuiltInIcons(gui, device);
        qvgui::StringTable* strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);

        TempFolder folder;
        // A fixed desktop area, an in-memory credential store and a settings file in a temporary
        // folder keep the picture independent of the machine and its user's own settings.
        FixedDesktop desktop{platform::ScreenRect{0, 0, 1920, 1040}};
        MemoryCredentialStore credentials;
        Config config{ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)}};
        config.OpenDocument(folder.File("UserConfig.xml"));
        config.Load();
        config.SetVolume(80);
        config.SetShowFloaties(true, 4);
        PacketCapture packets;

        FakeLoginHost loginHost;
        FakeOptionsHost optionsHost;
        // The host points at the local settings rather than owning them; config is declared first
        // and so outlives it.
        optionsHost.config = &config;
        qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/root.xml");
        dialogs.setStringTableSource([strings] { return strings; });
        qvgui::BindingRegistry& registry = gui.environment->getBindingRegistry();
        // Both managers share the environment's registry with the signals looked up below. They
        // are built before the dialogs load, and the test opens the window only through a signal,
        // never by calling a manager.
        ConnectManager login(registry, loginHost);
        OptionsManager options(registry, optionsHost);
        ASSERT_TRUE(dialogs.loadRoot());
        irr::gui::IGUIElement* window = dialogs.GetTopLevelElementForGuiDialog("gameOptionsDialog");
        ASSERT_NE(window, nullptr);
        // Hidden at first, so the visibility check after the click shows that the click opened it.
        EXPECT_FALSE(window->isVisible());

        // Two zero-terminated strings, "showcrit" and "true": 9 + 5 = 14 bytes.
        const std::vector<uint8_t> onlyCrit = {'s', 'h', 'o', 'w', 'c', 'r', 'i',
                                               't', 0,   't', 'r', 'u', 'e', 0};
        // The packet arrives while the window is still hidden, so its flag has to be kept until
        // the window opens.
        DispatchPacket(125, onlyCrit);
        // The cast gives null for a missing signal as well as for one that takes arguments.
        auto* button =
            dynamic_cast<sigslot::signal0*>(registry.FindSignal({"button_options", "button_clicked"}));
        ASSERT_NE(button, nullptr);
        button->emit();
        ASSERT_TRUE(window->isVisible());
        dialogs.GetTopLevelElementForGuiDialog("connectionDialog")->setVisible(false);
        window->setRelativePosition(irr::core::position2di(10, 10));
        // This first frame is discarded; the comparison uses the second.
        gui.draw(device->getVideoDriver(), kWidth, kHeight);
        ExpectMatchesReference(device->getVideoDriver(), gui.draw(device->getVideoDriver(), kWidth, kHeight),
                               "game_options_dialog");
        // Its buttons open the key-binding and the graphics settings windows.
        for (const auto& [buttonName, dialogName] : {std::pair{"button_opt_keys", "keyBindingDialog"},
                                                     std::pair{"button_opt_graphics", "deviceOptionsDialog"}})
        {
            // These windows open after the comparison, so they cannot cover the picture.
            auto* opener = dynamic_cast<sigslot::signal0*>(registry.FindSignal({buttonName, "button_clicked"}));
            ASSERT_NE(opener, nullptr) << buttonName;
            opener->emit();
            irr::gui::IGUIElement* opened = dialogs.GetTopLevelElementForGuiDialog(dialogName);
            ASSERT_NE(opened, nullptr) << dialogName;
            EXPECT_TRUE(opened->isVisible()) << dialogName;
        }
        strings->drop();
    }
    ClosePictureWindow(device);
}

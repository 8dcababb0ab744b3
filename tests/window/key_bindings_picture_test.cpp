// The key-binding window as the client builds it from the dialog list, shown with the default bindings and
// the player's rebinding of docking to Q, whose row stays chosen: against its stored picture.
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_table.h"
#include "logic/keys/keys_manager.h"

#include "support/fake_keys_host.h"
#include "widget_picture.h"

#include <IReadFile.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

constexpr irr::u32 kWidth = 520;
constexpr irr::u32 kHeight = 540;

} // namespace

TEST(KeyBindingsPicture, TheWindowListsTheActionsByNameWithTheReboundKey)
{
    // The binding table is global to the process. The test works on the defaults, so that earlier
    // changes don't show in the picture, and puts this copy back at the end.
    const input::ControllerBindingTable saved = input::ControllerBindings();
    input::ControllerBindings() = input::DefaultControllerBindings();
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        PictureGui gui(device);
        UseBuiltInIcons(gui, device);
        qvgui::StringTable* strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);

        qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/root.xml");
        dialogs.setStringTableSource([strings] { return strings; });
        FakeKeysHost host;
        // Passes the text on with its length, so the copy doesn't depend on finding a terminator.
        // The factory is captured by reference and is declared before the host that keeps the
        // lambda.
        host.strings = [&dialogs](const char* id)
        {
            const irr::core::stringw text = dialogs.GetString(id);
            return std::wstring(text.c_str(), text.size());
        };
        // Built before loadRoot, so the manager is already on the binding registry when the
        // dialogs are created.
        KeysManager keys(gui.environment->getBindingRegistry(), host);
        ASSERT_TRUE(dialogs.loadRoot());
        dialogs.GetTopLevelElementForGuiDialog("connectionDialog")->setVisible(false);
        dialogs.CreateGuiDialog(L"keyBindingDialog");
        irr::gui::IGUIElement* window = dialogs.GetTopLevelElementForGuiDialog("keyBindingDialog");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        qvgui::QVGUITable* table = nullptr;
        // The table is found by its type among the window's direct children.
        for (irr::u32 i = 0; i < window->getChildren().size(); ++i)
            if (auto* found = dynamic_cast<qvgui::QVGUITable*>(window->getChildren()[i]))
                table = found;
        ASSERT_NE(table, nullptr);
        for (irr::s32 row = 0; row < table->getRowCount(); ++row)
            if (std::wstring(table->getCellText(row, 0)) == L"DOCK")
                table->setSelected(row);
        // A negative index means no row is chosen, so this also proves that a row named DOCK was
        // found.
        ASSERT_GE(table->getSelected(), 0);
        // The key has to be down in the fake host before SetButtonInfo is called for the action to
        // be rebound.
        host.Press('Q');
        keys.SetButtonInfo(L"DOCK");
        // A fixed place near the corner, so the picture doesn't depend on where the layout puts
        // the window.
        window->setRelativePosition(irr::core::position2di(10, 10));
        // This frame settles the layout; the next one is compared.
        gui.draw(device->getVideoDriver(), kWidth, kHeight);
        ExpectMatchesReference(device->getVideoDriver(), gui.draw(device->getVideoDriver(), kWidth, kHeight),
                               "key_bindings_dialog");
        strings->drop();
    }
    ClosePictureWindow(device);
    input::ControllerBindings() = saved;
}

// The graphics settings window and the start-up options screen as the dialog factory builds them, filled by
// the graphics settings manager from the default settings on a driver with every level: against their
// stored pictures.
#include "core/config.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/lists/qvgui_combo_box.h"
#include "logic/graphics/device_options_manager.h"

#include "support/fake_device_options_host.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"
#include "widget_picture.h"

#include <IReadFile.h>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Every choice list of the dialog, filled by the manager, offers only named entries, and a wheel notch
// past the last entry keeps it chosen.
void ExpectChoiceListsWithoutEmptyEntries(irr::gui::IGUIElement* element)
{
    if (auto* combo = dynamic_cast<qvgui::QVGUIComboBox*>(element))
    {
        const std::string name = combo->getIdName().c_str();
        ASSERT_GT(combo->getItemCount(), 0u) << name;
        for (irr::u32 i = 0; i < combo->getItemCount(); ++i)
            EXPECT_NE(std::wstring(combo->getItem(i)), L"") << name << " entry " << i;
        const irr::s32 last = static_cast<irr::s32>(combo->getItemCount()) - 1;
        combo->setSelected(last);
        irr::SEvent wheel{};
        wheel.EventType = irr::EET_MOUSE_INPUT_EVENT;
        wheel.MouseInput.Event = irr::EMIE_MOUSE_WHEEL;
        wheel.MouseInput.Wheel = -1.f;
        combo->OnEvent(wheel);
        EXPECT_EQ(combo->getSelected(), last) << name;
        return;
    }
    for (irr::u32 i = 0; i < element->getChildren().size(); ++i)
        ExpectChoiceListsWithoutEmptyEntries(element->getChildren()[i]);
}

struct Picture
{
    // The dialog list to build from; with none, a list of the layout alone.
    const char* list;
    const char* layout;
    const char* dialog;
    const char* reference;
    irr::u32 width;
    irr::u32 height;
};

void ExpectDialogMatches(const Picture& picture)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(picture.width, picture.height);
    ASSERT_NE(device, nullptr);
    {
        TempFolder folder;
        FixedDesktop desktop{platform::ScreenRect{0, 0, 1920, 1040}};
        MemoryCredentialStore credentials;
        Config config{ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)}};
        config.OpenDocument(folder.File("UserConfig.xml"));
        config.Load();
        config.SetFirstRun(false);
        FakeDeviceOptionsHost host;
        host.config = &config;

        PictureGui gui(device);
        // The skin's icons (check marks, arrows) come from the built-in font, as in the client.
        auto* builtIn = static_cast<irr::gui::IGUIFontBitmap*>(device->getGUIEnvironment()->getBuiltInFont());
        gui.environment->getSkin()->setSpriteBank(builtIn->getSpriteBank());
        qvgui::StringTable* strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);
        DeviceOptionsManager manager(gui.environment->getBindingRegistry(), host);
        {
            std::string list = picture.list != nullptr ? picture.list : "";
            if (list.empty())
            {
                list = folder.File("dialogs.xml");
                std::ofstream(list) << "<root><dialog xml=\"" << picture.layout << "\" deferred=\"false\"/></root>";
            }
            qvgui::QVGUIFactory dialogs(*gui.environment, list.c_str());
            dialogs.setStringTableSource([strings] { return strings; });
            ASSERT_TRUE(dialogs.loadRoot());
            if (dialogs.GetTopLevelElementForGuiDialog(picture.dialog) == nullptr)
                dialogs.CreateGuiDialog(irr::core::stringw(picture.dialog));
            irr::gui::IGUIElement* dialog = dialogs.GetTopLevelElementForGuiDialog(picture.dialog);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(manager.IsLoaded()) << "building the dialog fills it";
            dialog->setRelativePosition(irr::core::position2di(8, 8));
            ExpectMatchesReference(device->getVideoDriver(),
                                   gui.draw(device->getVideoDriver(), picture.width, picture.height),
                                   picture.reference);
            ExpectChoiceListsWithoutEmptyEntries(dialog);
        }
        strings->drop();
    }
    ClosePictureWindow(device);
}

TEST(GraphicsOptionsPicture, TheStartupScreenMatchesTheReference)
{
    ExpectDialogMatches({"UI/XML/startup.xml", nullptr, "startupOptionsDialog", "startup_options", 420, 246});
}

TEST(GraphicsOptionsPicture, TheGraphicsSettingsWindowMatchesTheReference)
{
    ExpectDialogMatches({nullptr, "UI/XML/graphics_options.xml", "deviceOptionsDialog", "graphics_options", 600, 448});
}

} // namespace

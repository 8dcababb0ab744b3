// The key-binding window as the client builds it from the dialog list, shown with the default bindings and
// the player's rebinding of docking to Q: against its stored picture.
#include "gui/input/input_device_manager.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/keys/keys_manager.h"

#include "widget_picture.h"

#include <IReadFile.h>
#include <gtest/gtest.h>

namespace
{

constexpr irr::u32 kWidth = 520;
constexpr irr::u32 kHeight = 540;

class PictureKeysHost final : public KeysHost
{
public:
    explicit PictureKeysHost(qvgui::QVGUIFactory& dialogs) : dialogs_(dialogs) {}
    std::wstring GetString(const char* id) override
    {
        const irr::core::stringw text = dialogs_.GetString(id);
        return std::wstring(text.c_str(), text.size());
    }
    Config* GetConfig() override { return nullptr; }
    input::InputDeviceManager* InputDevices() override { return &devices; }
    std::function<bool()> CaptureLoop() override
    {
        return [this]
        {
            if (events.empty())
                return false;
            devices.OnEvent(events.front());
            events.erase(events.begin());
            return true;
        };
    }

    input::InputDeviceManager devices{nullptr, {}};
    std::vector<irr::SEvent> events;

private:
    qvgui::QVGUIFactory& dialogs_;
};

irr::SEvent Key(int32_t code, bool down)
{
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = static_cast<irr::EKEY_CODE>(code);
    event.KeyInput.PressedDown = down;
    return event;
}

} // namespace

TEST(KeyBindingsPicture, TheWindowListsTheActionsByNameWithTheReboundKey)
{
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
        PictureKeysHost host(dialogs);
        KeysManager keys(gui.environment->getBindingRegistry(), host);
        ASSERT_TRUE(dialogs.loadRoot());
        dialogs.GetTopLevelElementForGuiDialog("connectionDialog")->setVisible(false);
        dialogs.CreateGuiDialog(L"keyBindingDialog");
        irr::gui::IGUIElement* window = dialogs.GetTopLevelElementForGuiDialog("keyBindingDialog");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        host.events = {Key('Q', true), Key('Q', false)};
        keys.SetButtonInfo(L"DOCK");
        window->setRelativePosition(irr::core::position2di(10, 10));
        gui.draw(device->getVideoDriver(), kWidth, kHeight);
        ExpectMatchesReference(device->getVideoDriver(), gui.draw(device->getVideoDriver(), kWidth, kHeight),
                               "key_bindings_dialog");
        strings->drop();
    }
    ClosePictureWindow(device);
    input::ControllerBindings() = saved;
}

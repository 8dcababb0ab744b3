#include "app/options_windows.h"

#include "app/irrlicht_manager.h"
#include "app/manager_table.h"
#include "core/config.h"
#include "gui/input/input_device_manager.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/keys/keys_manager.h"
#include "logic/options/options_manager.h"

#include <IVideoDriver.h>

namespace
{

constexpr const char* kQuestionMarkIcon = "UI/Images/Dialogs/question_mark.png";

class ClientOptionsHost final : public OptionsHost
{
public:
    Config* GetConfig() override { return ::GetConfig(); }
    irr::gui::IGUIElement* FindDialog(const std::string& name, int32_t instance) override
    {
        qvgui::QVGUIFactory* factory = GetDialogFactory();
        return factory != nullptr ? factory->GetTopLevelElementForGuiDialog(name, instance) : nullptr;
    }
    void LoadFonts(int32_t fontBaseSize) override
    {
        if (IrrlichtManager* manager = GetIrrlichtManager())
            manager->LoadFonts(fontBaseSize);
    }
    irr::video::ITexture* QuestionMarkIcon() override { return GetQuestionMarkIcon(); }
};

class ClientKeysHost final : public KeysHost
{
public:
    std::wstring GetString(const char* id) override
    {
        const irr::core::stringw text =
            GetDialogFactory() != nullptr ? GetDialogFactory()->GetString(id) : irr::core::stringw(id);
        return std::wstring(text.c_str(), text.size());
    }
    Config* GetConfig() override { return ::GetConfig(); }
    input::InputDeviceManager* InputDevices() override { return input::GetInputDeviceManager(); }
};

} // namespace

std::unique_ptr<ILogicHandler> CreateOptionsManager(qvgui::BindingRegistry& registry)
{
    static ClientOptionsHost host;
    return std::make_unique<OptionsManager>(registry, host);
}

std::unique_ptr<ILogicHandler> CreateKeysManager(qvgui::BindingRegistry& registry)
{
    static ClientKeysHost host;
    return std::make_unique<KeysManager>(registry, host);
}

irr::video::ITexture* GetQuestionMarkIcon()
{
    // The driver keeps what it loaded by name, so the file is read once per driver; a pointer kept here
    // would outlive a driver that start-up replaces.
    irr::video::IVideoDriver* driver = GetVideoDriver();
    return driver != nullptr ? driver->getTexture(kQuestionMarkIcon) : nullptr;
}

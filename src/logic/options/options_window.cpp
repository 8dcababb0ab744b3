/*
 * Connects the options manager to the running client by forwarding its host calls to the global
 * config, the dialog factory and the font hook.
 */
#include "logic/options/options_window.h"

#include "core/config.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/options/options_manager.h"
#include "logic/window_hooks.h"

namespace
{

class ClientOptionsHost final : public OptionsHost
{
public:
    Config* GetConfig() override { return ::GetConfig(); }
    irr::gui::IGUIElement* FindDialog(const std::string& name, int32_t instance) override
    {
        qvgui::QVGUIFactory* factory = WindowDialogFactory();
        return factory != nullptr ? factory->GetTopLevelElementForGuiDialog(name, instance) : nullptr;
    }
    void LoadFonts(int32_t fontBaseSize) override
    {
        if (const auto loadFonts = GetWindowHooks().loadFonts)
            loadFonts(fontBaseSize);
    }
};

} // namespace

std::unique_ptr<ILogicHandler> CreateOptionsManager(qvgui::BindingRegistry& registry)
{
    // The manager stores only a reference to its host, so the host must outlive it; a static one
    // does and serves every manager created.
    static ClientOptionsHost host;
    return std::make_unique<OptionsManager>(registry, host);
}

#include "logic/ship/ship_windows.h"

#include "core/config.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "hud/radar.h"
#include "logic/ship/radar_manager.h"
#include "logic/ship/ship_window_host.h"
#include "logic/ship/suicide_manager.h"
#include "logic/ship/tweak_manager.h"
#include "logic/window_hooks.h"

namespace
{

// The radar of the built radar window and the process's settings.
class ClientRadarHost final : public RadarHost
{
public:
    std::optional<int32_t> ZoomLevel() override
    {
        if (qvgui::QVGUIRadar* radar = qvgui::FindRadar())
            return radar->zoomLevel();
        return std::nullopt;
    }
    void SetZoomLevel(int32_t level) override
    {
        if (qvgui::QVGUIRadar* radar = qvgui::FindRadar())
            radar->setZoomLevel(level);
    }
    void StoreZoomLevel(int32_t level) override
    {
        if (Config* config = GetConfig())
            config->SetGuiRadarZoom(level);
    }
};

// The client's dialogs through the window hooks.
class ClientShipWindowHost final : public ShipWindowHost
{
public:
    std::optional<bool> DialogVisible(const char* dialog) override
    {
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        irr::gui::IGUIElement* element = dialogs ? dialogs->GetTopLevelElementForGuiDialog(dialog) : nullptr;
        if (element == nullptr)
            return std::nullopt;
        return element->isVisible();
    }
};

ShipWindowHost& ClientHost()
{
    static ClientShipWindowHost host;
    return host;
}

// The tiny effect icons that the tweak and statistics tables show.
void LoadEffectIcons()
{
    if (qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment())
        qvgui::loadStatusIconTable(*gui);
}

} // namespace

std::unique_ptr<ILogicHandler> CreateSuicideManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<SuicideManager>(registry);
}

std::unique_ptr<ILogicHandler> CreateRadarManager(qvgui::BindingRegistry& registry)
{
    static ClientRadarHost host;
    return std::make_unique<RadarManager>(registry, host);
}

std::unique_ptr<ILogicHandler> CreateTweakManager(qvgui::BindingRegistry& registry)
{
    LoadEffectIcons();
    return std::make_unique<TweakManager>(registry, ClientHost());
}

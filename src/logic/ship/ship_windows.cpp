#include "logic/ship/ship_windows.h"

#include "core/config.h"
#include "hud/radar.h"
#include "logic/ship/radar_manager.h"
#include "logic/ship/suicide_manager.h"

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

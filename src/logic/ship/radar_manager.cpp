/*
 * Moves the radar's zoom by one level per button click. Both slots go through Step, which reads
 * the current level from the host, limits it, and then hands the result to the widget and to the
 * settings.
 */
#include "logic/ship/radar_manager.h"

#include <algorithm>

namespace
{

#define RADAR_MANAGER_SLOTS(SLOT)                                                                            \
    SLOT(radarZoomIn, &RadarManager::radarZoomIn)                                                          \
    SLOT(radarZoomOut, &RadarManager::radarZoomOut)
QVGUI_SLOT_TABLE(kRadarSlots, RADAR_MANAGER_SLOTS)

constexpr qvgui::WindowDeclaration kRadarWindow{RadarManager::kName, kRadarSlots, {}};

} // namespace

const qvgui::WindowDeclaration& RadarManager::Window()
{
    return kRadarWindow;
}

RadarManager::RadarManager(qvgui::BindingRegistry& registry, RadarHost& host)
    : host_(host), kit_(registry, kRadarWindow, this)
{
}

RadarManager::~RadarManager()
{
    // The logic manager may already be gone when this window is destroyed, so it is looked up
    // again here.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void RadarManager::Step(int32_t delta)
{
    // Without a built radar there is no level to step from, so the stored one stays untouched.
    const std::optional<int32_t> current = host_.ZoomLevel();
    if (!current)
        return;
    // The limit still stores the level, so a click at either end writes it again.
    const int32_t level = std::clamp(*current + delta, kMinZoom, kMaxZoom);
    host_.SetZoomLevel(level);
    host_.StoreZoomLevel(level);
}

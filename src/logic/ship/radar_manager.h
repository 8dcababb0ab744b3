// The radar window's zoom buttons: they step the radar widget's zoom level (0 to 5, higher shows a wider
// area) and keep it in the settings, so that the radar opens at the same level next time.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "services/logic_manager.h"

#include <cstdint>
#include <optional>

// What the manager reaches of the radar widget and the settings; tests put doubles here.
class RadarHost
{
public:
    virtual ~RadarHost() = default;
    // The built radar's zoom level; none while the radar window is not built.
    virtual std::optional<int32_t> ZoomLevel() = 0;
    virtual void SetZoomLevel(int32_t level) = 0;
    // Writes the level to the settings when they exist.
    virtual void StoreZoomLevel(int32_t level) = 0;
};

class RadarManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "RadarManager";
    static constexpr int32_t kMinZoom = 0;
    static constexpr int32_t kMaxZoom = 5;

    static const qvgui::WindowDeclaration& Window();

    RadarManager(qvgui::BindingRegistry& registry, RadarHost& host);
    ~RadarManager() override;
    RadarManager(const RadarManager&) = delete;
    RadarManager& operator=(const RadarManager&) = delete;

    // Named slots: one level closer, one level wider.
    void radarZoomIn() { Step(-1); }
    void radarZoomOut() { Step(+1); }

private:
    void Step(int32_t delta);

    RadarHost& host_;
    qvgui::WindowKit kit_;
};

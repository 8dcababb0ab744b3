// A DeviceOptionsHost for the graphics settings window's tests: a driver with chosen features (or none),
// video modes, memory figures, a desktop with a work area, caption and screen size, the device manager's
// settings as a plain record, and the live changes (window, present thread, post-processing, camera,
// cursor) recorded in order.
#pragma once

#include "logic/graphics/device_options_host.h"
#include "core/graphics_settings.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr uint64_t kMegabyte = 1000000;

class FixedMemory final : public platform::MemoryStatus
{
public:
    std::optional<platform::MemoryFigures> Query() const override { return figures; }
    std::optional<platform::MemoryFigures> figures = platform::MemoryFigures{8000 * kMegabyte, 6000 * kMegabyte, 0};
};

// A desktop with a work area, a caption height and a screen size of its own.
class TestDesktop final : public platform::Desktop
{
public:
    std::optional<platform::ScreenRect> WorkArea() const override { return area; }
    std::optional<std::pair<int32_t, int32_t>> PrimaryScreenSize() const override { return screen; }
    int32_t CaptionHeight() const override { return caption; }

    std::optional<platform::ScreenRect> area = platform::ScreenRect{0, 0, 1920, 1040};
    std::optional<std::pair<int32_t, int32_t>> screen = std::pair<int32_t, int32_t>{1920, 1080};
    int32_t caption = 24;
};

class FakeDeviceOptionsHost final : public DeviceOptionsHost
{
public:
    Config* GetConfig() override { return config; }
    std::optional<DriverCapabilities> Driver() override { return driver; }
    std::vector<DisplayMode> VideoModes() override { return modes; }
    GraphicsSettings* DeviceSettings() override { return &deviceSettings; }
    const platform::MemoryStatus& Memory() override { return memory; }
    const platform::Desktop& Desktop() override { return desktop; }
    void PlaceWindow() override { calls.push_back("place window"); }
    void StartPresentThread() override { calls.push_back("present thread"); }
    void ReloadPostProcessing() override { calls.push_back("reload post-processing"); }
    void UseOrthographicCamera(bool on) override { calls.push_back(on ? "orthographic" : "perspective"); }
    bool HardwareCursorMode() override { return cursorMode; }
    void SetHardwareCursorMode(bool on) override
    {
        cursorMode = on;
        calls.push_back(on ? "hardware cursor" : "software cursor");
    }

    Config* config = nullptr;
    std::optional<DriverCapabilities> driver = DriverCapabilities{true, true, false, true};
    std::vector<DisplayMode> modes = {{640, 480, 16}, {800, 600, 32}, {1024, 768, 32}, {1280, 720, 24}};
    GraphicsSettings deviceSettings;
    FixedMemory memory;
    TestDesktop desktop;
    bool cursorMode = true;
    std::vector<std::string> calls;
};

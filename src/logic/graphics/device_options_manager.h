// The graphics settings window's manager: a working copy of the engine device's settings and a few rendering
// switches of the client settings, shown through bound values and changed through 27 named slots under the
// name "DeviceOptionsManager"; saving hands the copy to the settings and the engine and writes the settings
// file. Two live in a run: the start-up options screen's and the permanent one of the registration table.
// Main thread only; it never touches a widget.
#pragma once

#include "core/graphics_settings.h"
#include "gui/toolkit/window_kit.h"
#include "logic/graphics/device_options_host.h"
#include "services/logic_manager.h"

#include <irrString.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

class DeviceOptionsManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "DeviceOptionsManager";
    static constexpr const wchar_t* kRestartNotice =
        L"A restart of Quorvane is required for these changes to take effect.";

    // Its named slots and bound values.
    static const qvgui::WindowDeclaration& Window();

    // Registers its slots, itself as holder and its bound values in the registry, which must outlive it.
    DeviceOptionsManager(qvgui::BindingRegistry& registry, DeviceOptionsHost& host);
    ~DeviceOptionsManager() override;
    DeviceOptionsManager(const DeviceOptionsManager&) = delete;
    DeviceOptionsManager& operator=(const DeviceOptionsManager&) = delete;

    // Buttons.
    void LoadDeviceOptions();
    void SaveDeviceOptions();
    void ResetToAutomatic();
    // Choice lists (the chosen index), edit boxes and sliders (their text), check boxes ("true"/"false").
    void SetBitDepth(const irr::core::stringw& text);
    void SetSliderAmbient(const irr::core::stringw& text);
    void SetGraphicsLevel(const irr::core::stringw& text);
    void SetFiltering(const irr::core::stringw& text);
    void SetAA(const irr::core::stringw& text);
    void SetFpsCap(const irr::core::stringw& text);
    void SetRenderBg(const irr::core::stringw& text);
    void SetDetachPresent(const irr::core::stringw& text);
    void SetFrameskip(const irr::core::stringw& text);
    void SetResolution(const irr::core::stringw& text);
    void SetFullScreen(const irr::core::stringw& text);
    void SetDDSTexture(const irr::core::stringw& text);
    void SetPreloadTexture(const irr::core::stringw& text);
    void SetOptGUIRender(const irr::core::stringw& text);
    void SetOptOrthCam(const irr::core::stringw& text);
    void SetOptHDR(const irr::core::stringw& text);
    void SetOptSSAO(const irr::core::stringw& text);
    void SetLagKiller(const irr::core::stringw& text);
    void SetUseLowQualTextures(const irr::core::stringw& text);
    void SetUseLowQualModels(const irr::core::stringw& text);
    void SetVerticalSync(const irr::core::stringw& text);
    void SetUseHardwareCursor(const irr::core::stringw& text);
    void SetShowStartupOptions(const irr::core::stringw& text);
    void SetShowTaskbar(const irr::core::stringw& text);

    void ShowRestartNotice();
    // The size and colour-depth lists for the working copy, with the current size selected.
    void ShowResolutions();

    const GraphicsSettings& Settings() const { return settings_; }
    bool IsLoaded() const { return loaded_; }
    bool IsRestartPending() const { return restartPending_; }

private:
    void EmitText(std::string_view name, const std::wstring& text);
    void EmitFlag(std::string_view name, bool value);
    void EmitCheck(std::string_view name, bool value);
    // The level list the driver allows ("Low" always), and how many entries it has.
    std::wstring LevelChoices(int32_t& count) const;
    void ShowLevelOptions(bool offered);
    // A client setting as the settings element holds it now (the setters by key change no field).
    int32_t ConfigValue(const char* key, int32_t fallback) const;
    void SetConfigFlag(const char* key, bool value);

    DeviceOptionsHost& host_;
    GraphicsSettings settings_;
    bool loaded_ = false;
    bool restartPending_ = false;
    qvgui::WindowKit kit_;
};

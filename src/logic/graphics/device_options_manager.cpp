/*
 * Stands between the window's controls and the client configuration with a working copy of the
 * graphics settings, settings_. LoadDeviceOptions fills the copy and the controls; the setters
 * then change either the copy or, for options kept outside it, the configuration directly.
 * SaveDeviceOptions carries the copy to the configuration and the engine device and saves the
 * file, but only after a load has run. Setters that call ShowRestartNotice leave a mark, which the
 * next save clears and, in the game, answers by rebuilding the post-processing.
 */
#include "logic/graphics/device_options_manager.h"

#include "core/config.h"
#include "core/xml_attributes.h"
#include "logic/graphics/graphics_choices.h"
#include "logic/login/connect_manager_rules.h"
#include "services/game_state.h"
#include "services/settings_file.h"

#include <glog/logging.h>
#include <tinyxml.h>

#include <algorithm>

namespace
{

// The bound values: texts, then flags.
constexpr qvgui::BoundValueName kDeviceOptionsValues[] = {
    {"combo_resolutions_text"},
    {"combo_resolutions_select"},
    {"combo_bitdepths_text"},
    {"slider_abient"},
    {"combo_graphicslevels_text"},
    {"combo_graphicslevels_select"},
    {"combo_filtering_text"},
    {"combo_filtering_select"},
    {"combo_aa_text"},
    {"combo_aa_select"},
    {"full_screen_check"},
    {"vertical_sync_check"},
    {"dds_texture_check"},
    {"preload_texture_check"},
    {"opt_gui_rendering_check"},
    {"opt_ortho_cam_check"},
    {"opt_hdr_check"},
    {"opt_ssao_check"},
    {"lagkiller_check"},
    {"low_texture_check"},
    {"low_models_check"},
    {"use_hardware_cursor_check"},
    {"static_restart_text"},
    {"show_start_up_options_check"},
    {"edit_fpscap_text"},
    {"bgrender_check"},
    {"detachpresent_check"},
    {"combo_frameskip_text"},
    {"combo_frameskip_select"},
    {"opt_hdr_visible", qvgui::ValueKind::Flag},
    {"opt_ssao_visible", qvgui::ValueKind::Flag},
};

using Text = const irr::core::stringw&;

// The ambient slider runs from 0 to 50 for levels 0 to 1.
constexpr double kAmbientSliderScale = 50.0;
// Must stay the reciprocal of kAmbientSliderScale (1 / 50 = 0.02), because loading multiplies by
// one and SetSliderAmbient by the other: level 0.5 is shown as 25, and 25 is stored as 0.5.
constexpr double kAmbientPerSliderStep = 0.02;

// Memory limits (megabytes of available memory) at or below which a level takes low-quality textures,
// and the anti-aliasing choice it makes, by level.
struct LevelPreset
{
    // A position in the anti-aliasing list, as SetAA takes it, not the code that the settings
    // store.
    int32_t antiAliasChoice;
    int64_t lowTextureMegabytes;
};
// Indexed by graphics level in the order of LevelChoices: Low, Medium, High, Very High. A level
// added there needs an entry here. Very High, for example, picks anti-aliasing choice 7 and takes
// low-quality textures at 3000 megabytes or less.
constexpr LevelPreset kLevelPresets[] = {{0, 1500}, {1, 2000}, {2, 3000}, {7, 3000}};

} // namespace

using namespace login_detail;

namespace
{

// A check box's value: "true" in any letter case.
bool Checked(Text text)
{
    return EqualsIgnoringCase(ToStd(text), L"true");
}

// A choice index; none when the text holds no number.
std::optional<int32_t> Index(Text text)
{
    return LeadingInteger(ToStd(text));
}

// The named slots: the name the layout binds and the member it calls.
#define DEVICE_OPTIONS_MANAGER_SLOTS(SLOT)                                                                    \
    SLOT(LoadDeviceOptions, &DeviceOptionsManager::LoadDeviceOptions)                                         \
    SLOT(SaveDeviceOptions, &DeviceOptionsManager::SaveDeviceOptions)                                         \
    SLOT(ResetToAutomatic, &DeviceOptionsManager::ResetToAutomatic)                                           \
    SLOT(SetBitDepth, &DeviceOptionsManager::SetBitDepth)                                                     \
    SLOT(SetSliderAmbient, &DeviceOptionsManager::SetSliderAmbient)                                           \
    SLOT(SetGraphicsLevel, &DeviceOptionsManager::SetGraphicsLevel)                                           \
    SLOT(SetFiltering, &DeviceOptionsManager::SetFiltering)                                                   \
    SLOT(SetAA, &DeviceOptionsManager::SetAA)                                                                 \
    SLOT(SetFpsCap, &DeviceOptionsManager::SetFpsCap)                                                         \
    SLOT(SetRenderBg, &DeviceOptionsManager::SetRenderBg)                                                     \
    SLOT(SetDetachPresent, &DeviceOptionsManager::SetDetachPresent)                                           \
    SLOT(SetFrameskip, &DeviceOptionsManager::SetFrameskip)                                                   \
    SLOT(SetResolution, &DeviceOptionsManager::SetResolution)                                                 \
    SLOT(SetFullScreen, &DeviceOptionsManager::SetFullScreen)                                                 \
    SLOT(SetDDSTexture, &DeviceOptionsManager::SetDDSTexture)                                                 \
    SLOT(SetPreloadTexture, &DeviceOptionsManager::SetPreloadTexture)                                         \
    SLOT(SetOptGUIRender, &DeviceOptionsManager::SetOptGUIRender)                                             \
    SLOT(SetOptOrthCam, &DeviceOptionsManager::SetOptOrthCam)                                                 \
    SLOT(SetOptHDR, &DeviceOptionsManager::SetOptHDR)                                                         \
    SLOT(SetOptSSAO, &DeviceOptionsManager::SetOptSSAO)                                                       \
    SLOT(SetLagKiller, &DeviceOptionsManager::SetLagKiller)                                                   \
    SLOT(SetUseLowQualTextures, &DeviceOptionsManager::SetUseLowQualTextures)                                 \
    SLOT(SetUseLowQualModels, &DeviceOptionsManager::SetUseLowQualModels)                                     \
    SLOT(SetVerticalSync, &DeviceOptionsManager::SetVerticalSync)                                             \
    SLOT(SetUseHardwareCursor, &DeviceOptionsManager::SetUseHardwareCursor)                                   \
    SLOT(SetShowStartupOptions, &DeviceOptionsManager::SetShowStartupOptions)                                 \
    SLOT(SetShowTaskbar, &DeviceOptionsManager::SetShowTaskbar)
QVGUI_SLOT_TABLE(kDeviceOptionsSlots, DEVICE_OPTIONS_MANAGER_SLOTS)

} // namespace

const qvgui::WindowDeclaration& DeviceOptionsManager::Window()
{
    static constexpr qvgui::WindowDeclaration kWindow{kName, kDeviceOptionsSlots, kDeviceOptionsValues};
    return kWindow;
}

DeviceOptionsManager::DeviceOptionsManager(qvgui::BindingRegistry& registry, DeviceOptionsHost& host)
    : host_(host), kit_(registry, Window(), this)
{
}

DeviceOptionsManager::~DeviceOptionsManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void DeviceOptionsManager::EmitText(std::string_view name, const std::wstring& text)
{
    kit_.EmitText(name, ToIrr(text));
}

void DeviceOptionsManager::EmitFlag(std::string_view name, bool value)
{
    kit_.EmitFlag(name, value);
}

void DeviceOptionsManager::EmitCheck(std::string_view name, bool value)
{
    // Check boxes are bound as texts, in the same spelling that Checked and the exact comparisons
    // in the setters read back.
    EmitText(name, value ? L"true" : L"false");
}

// Reads an attribute of the document's "config" element by its key. The value starts as the
// fallback, so that is the result when the configuration, the document or the element is missing;
// LoadDeviceOptions passes the client settings' own value for it.
int32_t DeviceOptionsManager::ConfigValue(const char* key, int32_t fallback) const
{
    Config* config = host_.GetConfig();
    const TiXmlDocument* document = config != nullptr ? config->GetDocument() : nullptr;
    const TiXmlElement* element = document != nullptr ? document->FirstChildElement("config") : nullptr;
    int32_t value = fallback;
    if (element != nullptr)
        ReadIntAttribute(*element, key, value);
    return value;
}

void DeviceOptionsManager::SetConfigFlag(const char* key, bool value)
{
    if (Config* config = host_.GetConfig())
        config->SetInt(key, value ? 1 : 0);
}

// Builds the list and its length together, and an entry's position serves as the level number. A
// driver without shader support, or no driver, gives only "Low" and a count of 1; shader model 2
// alone gives 2 entries, and models 2 and 3 together give 4.
std::wstring DeviceOptionsManager::LevelChoices(int32_t& count) const
{
    const std::optional<DriverCapabilities> driver = host_.Driver();
    std::wstring text = L"Low";
    count = 1;
    if (driver && driver->pixelShader2)
    {
        text += L"|Medium";
        ++count;
    }
    if (driver && driver->pixelShader3)
    {
        text += L"|High|Very High";
        count += 2;
    }
    return text;
}

void DeviceOptionsManager::ShowRestartNotice()
{
    // Remembered until the next SaveDeviceOptions, which decides by it whether to rebuild the
    // post-processing.
    restartPending_ = true;
    EmitText("static_restart_text", kRestartNotice);
}

void DeviceOptionsManager::ShowResolutions()
{
    const Config* config = host_.GetConfig();
    // A named object rather than a temporary, because the reference below may refer to it for the
    // rest of the method.
    const ClientSettings defaults;
    const ClientSettings& client = config != nullptr ? config->Settings() : defaults;
    // Uses the working copy and not the configuration, so a full-screen change that is not yet
    // saved already counts. The window's size is the difference of its edges: 100 to 1380 is a
    // width of 1280.
    const ResolutionLists lists = BuildResolutionLists(settings_, client.windowX1 - client.windowX0,
                                                       client.windowY1 - client.windowY0, host_.VideoModes());
    EmitText("combo_resolutions_text", lists.SizeText());
    EmitText("combo_resolutions_select", Decimal(lists.selected));
    EmitText("combo_bitdepths_text", lists.DepthText());
}

void DeviceOptionsManager::LoadDeviceOptions()
{
    Config* config = host_.GetConfig();
    const std::optional<DriverCapabilities> driver = host_.Driver();
    if (config != nullptr)
        settings_ = config->GetGraphicsSettings();
    // The automatic choice is made once. The flag is cleared after the file is saved; if it stayed
    // set, the next load would choose again and replace what the player has picked since.
    if (config != nullptr && config->IsFirstRun())
    {
        ChooseAutomaticSettings(driver, config, settings_, TotalMemoryMegabytes(host_.Memory()));
        FitWindowToDesktop(*config, settings_, host_.Desktop());
        SaveSettingsFile(config);
        config->SetFirstRun(false);
    }
    ShowResolutions();
    if (config != nullptr)
        settings_ = config->GetGraphicsSettings();
    const ClientSettings defaults;
    const ClientSettings& client = config != nullptr ? config->Settings() : defaults;

    EmitText("slider_abient", Decimal(static_cast<int64_t>(settings_.ambientLevel * kAmbientSliderScale)));
    int32_t levels = 0;
    EmitText("combo_graphicslevels_text", LevelChoices(levels));
    // The stored level may be higher than this driver offers: level 3 with two entries selects
    // index 1. Only the shown choice is limited, settings_ keeps its level. The call above must
    // come first because it fills in levels, which is at least 1, so the upper bound is never
    // negative.
    EmitText("combo_graphicslevels_select", Decimal(std::clamp(settings_.graphicsLevel, 0, levels - 1)));
    EmitText("combo_filtering_text", kFilteringChoices);
    EmitText("combo_frameskip_text", kFrameSkipChoices);
    EmitText("combo_aa_text", kAntiAliasChoices);
    EmitText("combo_aa_select", Decimal(AntiAliasChoiceIndex(settings_.antiAlias)));
    EmitCheck("full_screen_check", settings_.fullscreen);
    EmitCheck("use_hardware_cursor_check", client.hardwareCursor);
    EmitCheck("vertical_sync_check", settings_.vsync != 0);
    // Changes the working copy as well as the check box, so the next save stores the option as off
    // on a driver that cannot keep these textures compressed.
    if (!(driver && driver->dxtTextures))
        settings_.ddsTextures = false;
    EmitCheck("dds_texture_check", settings_.ddsTextures);
    EmitCheck("preload_texture_check", settings_.preloadTextures);
    EmitCheck("opt_gui_rendering_check", client.optimisedGuiRender);
    // This option and the others read through ConfigValue are the ones the setters write by key,
    // so the keys here must match those in the setters.
    EmitCheck("opt_ortho_cam_check", ConfigValue("OrthographicCamera", client.orthographicCamera) != 0);
    ShowLevelOptions(settings_.graphicsLevel >= kGraphicsVeryHigh);
    EmitCheck("lagkiller_check", ConfigValue("lagkiller", client.lagKiller) != 0);
    EmitCheck("low_texture_check", !settings_.lowQualityTextures);
    EmitCheck("low_models_check", !settings_.lowQualityModels);
    EmitText("edit_fpscap_text", Decimal(ConfigValue("fpscap", client.fpsCap)));
    EmitText("combo_frameskip_select", Decimal(ConfigValue("frameskip", client.frameSkip)));
    EmitCheck("bgrender_check", ConfigValue("renderbg", client.renderBg) != 0);
    EmitCheck("detachpresent_check", ConfigValue("detachpresent", client.detachPresent) != 0);
    EmitText("combo_filtering_select", Decimal(FilteringChoiceIndex(settings_)));
    EmitCheck("show_start_up_options_check", client.showStartupOptions);
    // Set last, so a save requested while the controls are filled for the first time does nothing.
    loaded_ = true;
}

// HDR and SSAO are offered at Very High only; below it both are switched off.
void DeviceOptionsManager::ShowLevelOptions(bool offered)
{
    Config* config = host_.GetConfig();
    const ClientSettings defaults;
    const ClientSettings& client = config != nullptr ? config->Settings() : defaults;
    if (!offered)
    {
        // Switched off in the configuration and not merely hidden, so HDR and SSAO do not come
        // back by themselves when the level is raised again.
        if (config != nullptr && client.hdr)
            config->SetHDR(false);
        if (config != nullptr && client.ssao)
            config->SetSSAO(false);
    }
    EmitCheck("opt_hdr_check", offered && client.hdr);
    EmitFlag("opt_hdr_visible", offered);
    EmitCheck("opt_ssao_check", offered && client.ssao);
    EmitFlag("opt_ssao_visible", offered);
}

void DeviceOptionsManager::SaveDeviceOptions()
{
    // Before the first load settings_ does not hold the player's settings, and saving it would
    // overwrite them.
    if (!loaded_)
        return;
    Config* config = host_.GetConfig();
    if (config != nullptr)
        config->SetGraphicsSettings(settings_);
    // The engine device has a copy of its own, which would otherwise keep the old values. Without
    // an engine device this step is skipped.
    if (GraphicsSettings* device = host_.DeviceSettings())
        *device = settings_;
    SaveSettingsFile(config);
    // The settings are stored on every save, but the rebuild below is for saves that follow a
    // restart notice. The mark is cleared even when the game has not started and nothing is
    // rebuilt.
    if (!restartPending_)
        return;
    restartPending_ = false;
    // In the game the new materials and chain are built at once; before it, the game's start builds them.
    if (GameState > 3)
        host_.ReloadPostProcessing();
}

void DeviceOptionsManager::ResetToAutomatic()
{
    Config* config = host_.GetConfig();
    ChooseAutomaticSettings(host_.Driver(), config, settings_, TotalMemoryMegabytes(host_.Memory()));
    if (config != nullptr)
    {
        FitWindowToDesktop(*config, settings_, host_.Desktop());
        SaveSettingsFile(config);
    }
    // Loading replaces settings_ with the configuration's graphics settings, so the window shows
    // what the configuration holds after the reset; a value put only into settings_ would be lost
    // here.
    LoadDeviceOptions();
}

void DeviceOptionsManager::SetBitDepth(Text text)
{
    const int32_t depth = LeadingDigits(ToStd(text));
    // A result of 0 or less keeps the current depth. The new depth stays in the working copy until
    // the next save and raises no restart notice.
    if (depth > 0)
        settings_.bitDepth = depth;
}

void DeviceOptionsManager::SetSliderAmbient(Text text)
{
    // Slider position 50 gives 50 * 0.02 = 1.0, the full level.
    settings_.ambientLevel = LeadingDigits(ToStd(text)) * kAmbientPerSliderStep;
    // Unlike the other setters this one saves at once. The save takes along every other change
    // waiting in settings_ and also uses up a pending restart mark.
    SaveDeviceOptions();
}

void DeviceOptionsManager::SetGraphicsLevel(Text text)
{
    int32_t levels = 0;
    // Called only for the count; the text is not needed.
    LevelChoices(levels);
    const std::optional<int32_t> level = Index(text);
    // Refuses levels that the driver does not offer, and also keeps the index into kLevelPresets
    // within its four entries.
    if (!level || *level < 0 || *level >= levels)
        return;
    settings_.graphicsLevel = *level;
    const LevelPreset& preset = kLevelPresets[*level];
    // Goes through the setter, so the preset's choice is turned into the stored code in the same
    // way as a choice made by the player.
    SetAA(ToIrr(Decimal(preset.antiAliasChoice)));
    const bool veryHigh = *level == kGraphicsVeryHigh;
    // A lower level switches both effects off. Very High only offers them: it makes the boxes
    // visible and leaves the two settings as they are.
    if (!veryHigh)
    {
        SetOptHDR(L"false");
        SetOptSSAO(L"false");
    }
    EmitFlag("opt_hdr_visible", veryHigh);
    EmitFlag("opt_ssao_visible", veryHigh);
    // The limit itself still counts as low: at High, 3000 available megabytes give low-quality
    // textures and 3001 give full quality. The model quality does not depend on the level, its
    // check box is only shown again below.
    settings_.lowQualityTextures = AvailableMemoryMegabytes(host_.Memory()) <= preset.lowTextureMegabytes;
    EmitText("combo_aa_select", Decimal(AntiAliasChoiceIndex(settings_.antiAlias)));
    EmitCheck("low_texture_check", !settings_.lowQualityTextures);
    EmitCheck("low_models_check", !settings_.lowQualityModels);
    ShowRestartNotice();
}

void DeviceOptionsManager::SetFiltering(Text text)
{
    const std::optional<int32_t> index = Index(text);
    // The notice appears only when ApplyFilteringChoice returns true, so a text without a number
    // raises none.
    if (index && ApplyFilteringChoice(*index, settings_))
        ShowRestartNotice();
}

void DeviceOptionsManager::SetAA(Text text)
{
    const std::optional<int32_t> index = Index(text);
    // The list position and the stored code are different numbers. AntiAliasCode translates in
    // this direction and AntiAliasChoiceIndex back for display; a position without a code changes
    // nothing.
    const std::optional<int32_t> code = index ? AntiAliasCode(*index) : std::nullopt;
    if (!code)
        return;
    settings_.antiAlias = *code;
    ShowRestartNotice();
}

void DeviceOptionsManager::SetFpsCap(Text text)
{
    // Bypasses settings_, so the value reaches the configuration without waiting for
    // SaveDeviceOptions.
    if (Config* config = host_.GetConfig())
        config->SetInt("fpscap", LeadingDigits(ToStd(text)));
}

void DeviceOptionsManager::SetRenderBg(Text text)
{
    // This switch and the present thread's take only the exact "true".
    SetConfigFlag("renderbg", ToStd(text) == L"true");
}

void DeviceOptionsManager::SetDetachPresent(Text text)
{
    SetConfigFlag("detachpresent", ToStd(text) == L"true");
    // Must follow the line above, because the host starts the thread only when the settings ask
    // for it. The call is made for either value of the switch.
    host_.StartPresentThread();
}

void DeviceOptionsManager::SetFrameskip(Text text)
{
    const std::optional<int32_t> skip = Index(text);
    // The position in the list is itself the stored value, so the check against the number of
    // choices also limits what can be stored.
    if (!skip || *skip < 0 || *skip >= kFrameSkipChoiceCount)
        return;
    if (Config* config = host_.GetConfig())
        config->SetInt("frameskip", *skip);
}

void DeviceOptionsManager::SetResolution(Text text)
{
    const std::wstring size = ToStd(text);
    // The custom entry ("Custom (...)") starts with no digit: the current size stays.
    if (size.empty() || size[0] < L'0' || size[0] > L'9')
        return;
    // For "1280x720" the width is 1280, the first character that is no digit is the x at position
    // 4, and the height is read from the "720" behind it.
    const int32_t width = LeadingDigits(size);
    const std::size_t x = size.find_first_not_of(L"0123456789");
    const int32_t height = x != std::wstring::npos && size[x] == L'x' ? LeadingDigits(size.substr(x + 1)) : 0;
    // In full screen the size waits in the working copy for the next save. In a window it becomes
    // the window rectangle in the configuration straight away, and the width and height in
    // settings_ stay unchanged.
    if (settings_.fullscreen)
    {
        settings_.width = width;
        settings_.height = height;
        return;
    }
    Config* config = host_.GetConfig();
    if (config == nullptr)
        return;
    int32_t x0 = config->Settings().windowX0;
    int32_t y0 = config->Settings().windowY0;
    // Added in 64 bits and capped, since a position plus a very large width could overflow 32
    // bits. A left edge of 100 and a width of 1280 give a right edge of 1380.
    int32_t x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{x0} + width, INT32_MAX));
    int32_t y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{y0} + height, INT32_MAX));
    // Fitted before it is stored, because PlaceWindow moves the window to the rectangle found in
    // the settings.
    config->FitWindowRect(x0, y0, x1, y1, true);
    config->SetWindowRect(x0, y0, x1, y1);
    if (GameState > 2)
        host_.PlaceWindow();
}

void DeviceOptionsManager::SetFullScreen(Text text)
{
    settings_.fullscreen = Checked(text);
    // Comes after the change above, because the resolution lists are built from settings_.
    ShowResolutions();
    ShowRestartNotice();
}

void DeviceOptionsManager::SetDDSTexture(Text text)
{
    settings_.ddsTextures = Checked(text);
    const std::optional<DriverCapabilities> driver = host_.Driver();
    // The player's tick is taken back when the driver cannot keep DXT textures or there is no
    // driver, and the box is emitted again so that it agrees with the setting.
    if (settings_.ddsTextures && !(driver && driver->dxtTextures))
    {
        settings_.ddsTextures = false;
        EmitCheck("dds_texture_check", false);
    }
    ShowRestartNotice();
}

void DeviceOptionsManager::SetPreloadTexture(Text text)
{
    settings_.preloadTextures = Checked(text);
    ShowRestartNotice();
}

void DeviceOptionsManager::SetOptGUIRender(Text text)
{
    if (Config* config = host_.GetConfig())
        config->SetOptimisedGuiRender(Checked(text));
}

void DeviceOptionsManager::SetOptOrthCam(Text text)
{
    const bool orthographic = Checked(text);
    SetConfigFlag("OrthographicCamera", orthographic);
    // The camera changes at once, so this option needs no restart notice.
    host_.UseOrthographicCamera(orthographic);
}

void DeviceOptionsManager::SetOptHDR(Text text)
{
    // SetGraphicsLevel also uses this setter, with "false", to switch HDR off below Very High.
    if (Config* config = host_.GetConfig())
        config->SetHDR(Checked(text));
}

void DeviceOptionsManager::SetOptSSAO(Text text)
{
    if (Config* config = host_.GetConfig())
        config->SetSSAO(Checked(text));
}

void DeviceOptionsManager::SetLagKiller(Text text)
{
    SetConfigFlag("lagkiller", Checked(text));
}

void DeviceOptionsManager::SetUseLowQualTextures(Text text)
{
    // The check box shows the inverse: ticked means full-quality textures.
    settings_.lowQualityTextures = ToStd(text) == L"false";
    ShowRestartNotice();
}

void DeviceOptionsManager::SetUseLowQualModels(Text text)
{
    // Inverted like the texture box. Only the exact text "false" selects low quality; any other
    // text, even an empty one, means full quality.
    settings_.lowQualityModels = ToStd(text) == L"false";
    ShowRestartNotice();
}

void DeviceOptionsManager::SetVerticalSync(Text text)
{
    // Kept as a number, 1 or 0; loading treats every value other than 0 as ticked.
    settings_.vsync = Checked(text) ? 1 : 0;
    ShowRestartNotice();
}

void DeviceOptionsManager::SetUseHardwareCursor(Text text)
{
    const bool hardware = Checked(text);
    if (Config* config = host_.GetConfig())
        config->SetHardwareCursor(hardware);
    // The choice is stored in any case, but the cursor is touched only when its mode really
    // differs, which avoids drawing it anew for nothing.
    if (hardware != host_.HardwareCursorMode())
        host_.SetHardwareCursorMode(hardware);
}

void DeviceOptionsManager::SetShowStartupOptions(Text text)
{
    if (Config* config = host_.GetConfig())
        config->SetShowStartupOptions(Checked(text));
}

void DeviceOptionsManager::SetShowTaskbar(Text text)
{
    // Like the start-up option above, this belongs to the client settings and not to settings_, so
    // it does not wait for a save to reach the configuration.
    if (Config* config = host_.GetConfig())
        config->SetShowTaskbar(Checked(text));
}

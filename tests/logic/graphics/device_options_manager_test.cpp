/*
 * Tests the graphics options window at two levels. The free functions that turn list choices,
 * driver capabilities, memory and video modes into settings are checked first, then the manager
 * through its named slots. A slot may change a working copy that waits for a save, or the
 * configuration at once, and the tests read the result from memory, from the XML file on disk,
 * from the fake host's call log or from the emitted values. Loading the window must come first,
 * because saves and slider moves before it are ignored.
 */
#include "logic/graphics/device_options_manager.h"

#include "core/config.h"
#include "logic/graphics/graphics_choices.h"
#include "services/game_state.h"
#include "services/settings_file.h"
#include "support/fake_device_options_host.h"
#include "support/platform_doubles.h"
#include "support/settings_on_disk.h"
#include "support/temp_folder.h"
#include "support/window_manager_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>

using testing::ElementsAre;

namespace
{

std::vector<std::string> AllValueNames()
{
    return DeviceOptionsManager::Window().ValueNames();
}

class DeviceOptionsManagerTest : public testing::Test
{
protected:
    // First run is turned off so that loading shows the stored settings instead of choosing
    // automatic ones; a test that wants the choice turns it on again.
    DeviceOptionsManagerTest()
    {
        GameState = kGameStateRunning;
        config.OpenDocument(path);
        config.Load();
        config.SetFirstRun(false);
        host.config = &config;
    }
    // The game state is global and has to be put back for the tests that follow.
    ~DeviceOptionsManagerTest() override { GameState = kGameStateStartup; }

    // The flag is passed for graphics_level, vsync and ambientlvl, and left out for keys such as
    // fpscap and hardware_cursor.
    std::string OnDisk(const char* key, bool device = false) { return SettingOnDisk(path, key, device); }
    // Reads the attribute on the document's config element without going through the file, so it
    // sees a change before any save. The marker text tells a missing attribute from an empty one.
    std::string InMemory(const char* key)
    {
        const char* value = config.GetDocument()->FirstChildElement("config")->Attribute(key);
        return value != nullptr ? value : "<none>";
    }

    TempFolder folder;
    std::string path = folder.File("UserConfig.xml");
    FixedDesktop configDesktop{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials;
    Config config{ConfigPlatform{&configDesktop, &credentials, std::chrono::milliseconds(0)}};
    qvgui::BindingRegistry registry;
    FakeDeviceOptionsHost host;
    ScriptedMessageBoxes boxes;
    DeviceOptionsManager manager{registry, host};
    RecordingHolder values{registry, DeviceOptionsManager::kName, AllValueNames()};
    SlotDriver driver{registry, manager};
};

TEST_F(DeviceOptionsManagerTest, RegistersItsConnectorsAndValuesUnderItsName)
{
    EXPECT_TRUE(values.Unbound().empty());
    // The counts pin the window's interface, so adding or removing a slot or value has to be
    // matched here.
    EXPECT_EQ(DeviceOptionsManager::Window().slots.size(), 27u);
    EXPECT_EQ(AllValueNames().size(), 31u);
    for (const qvgui::NamedSlot& slot : DeviceOptionsManager::Window().slots)
        EXPECT_TRUE(registry.HasSlot(slot.name)) << slot.name;
    // Buttons take no value, the others one text; nothing else is connected.
    EXPECT_FALSE(driver.Text("SaveDeviceOptions", L"x"));
    // The type of the signal has to fit the slot: SetAA takes a text, so a flag is refused.
    EXPECT_FALSE(driver.Flag("SetAA", true));
    EXPECT_TRUE(driver.Text("SetAA", L"2"));
    // A holder that was never registered under the name gets no connection, even for a slot name
    // that exists.
    qvgui::SlotHolder stranger;
    sigslot::signal0 signal;
    EXPECT_FALSE(registry.ConnectToHolder(&signal, &stranger, "SaveDeviceOptions"));
}

TEST(GraphicsChoices, AntiAliasingAndFilteringBothWays)
{
    // Choice index -> stored code -> the choice shown again.
    const int32_t codes[] = {1, 2, 4, 8, 16, 36, 40, 68, 72};
    for (int32_t index = 0; index < 9; ++index)
    {
        EXPECT_EQ(AntiAliasCode(index), codes[index]) << index;
        EXPECT_EQ(AntiAliasChoiceIndex(codes[index]), index) << index;
    }
    // An index outside the nine choices gives no code and is not clamped to the nearest one.
    EXPECT_EQ(AntiAliasCode(9), std::nullopt);
    EXPECT_EQ(AntiAliasCode(-1), std::nullopt);
    // The automatic settings' 0 shows as None too; so do codes no entry has.
    for (const auto& [code, index] : {std::pair{0, 0}, {3, 0}, {5, 0}, {32 + 16, 4}, {96 + 8, 3}})
        EXPECT_EQ(AntiAliasChoiceIndex(code), index) << code;

    // Each choice adds one filter to those of the choice before, so index 2 means bilinear and
    // trilinear without anisotropic.
    struct Filter
    {
        int32_t index;
        bool bi, tri, ani;
    };
    for (const Filter& f : {Filter{0, false, false, false}, Filter{1, true, false, false},
                            Filter{2, true, true, false}, Filter{3, true, true, true}})
    {
        GraphicsSettings settings;
        ASSERT_TRUE(ApplyFilteringChoice(f.index, settings));
        EXPECT_EQ(std::tie(settings.bilinear, settings.trilinear, settings.anisotropic),
                  std::tie(f.bi, f.tri, f.ani));
        EXPECT_EQ(FilteringChoiceIndex(settings), f.index);
    }
    // A refused index must leave the settings alone. Bilinear starts out on, so a refusal treated
    // as choice 0 would show up as false here.
    GraphicsSettings untouched;
    EXPECT_FALSE(ApplyFilteringChoice(4, untouched));
    EXPECT_FALSE(ApplyFilteringChoice(-1, untouched));
    EXPECT_TRUE(untouched.bilinear);
}

TEST(GraphicsChoices, AutomaticSettingsByTierAndMemory)
{
    struct Case
    {
        const char* what;
        std::optional<DriverCapabilities> driver;
        int64_t megabytes;
        int32_t level, aa;
        bool lowTextures, preload, anisotropic;
    };
    // The first two flags set the tier: both allow level 2 or 3, the first alone gives level 1,
    // and neither gives level 0. The third is the colour hardware cursor and the fourth is DXT
    // texture support.
    const DriverCapabilities ps3{true, true, false, false};
    const DriverCapabilities ps3Dxt{true, true, false, true};
    const DriverCapabilities ps2{true, false, false, false};
    // The rows sit on both sides of the memory limits. With both shader flags, going from 8000 to
    // 2000 MB lowers the level from 3 to 2 and the anti-aliasing from 8 to 2, and 1500 MB also
    // ends preloading. DXT support brings full textures back at 2000 MB but not at 396. Without
    // shaders, low textures end between 1500 and 1501 MB and preloading stays off throughout.
    const Case cases[] = {
        {"ps3, plenty", ps3, 8000, 3, 8, false, true, true},
        {"ps3, 2 GB", ps3, 2000, 2, 2, true, true, true},
        {"ps3, 1.5 GB", ps3, 1500, 2, 2, true, false, true},
        {"ps3 with DXT, 2 GB: full textures again", ps3Dxt, 2000, 2, 2, false, true, true},
        {"ps3 with DXT, 396 MB", ps3Dxt, 396, 2, 2, true, false, true},
        {"ps2, plenty", ps2, 4000, 1, 2, false, true, false},
        {"ps2, 2 GB", ps2, 2000, 1, 2, true, true, false},
        {"ps2, 1 GB", ps2, 1000, 1, 2, true, false, false},
        {"no shaders, 1.5 GB", DriverCapabilities{}, 1500, 0, 0, true, false, false},
        {"no shaders, plenty", DriverCapabilities{}, 1501, 0, 0, false, false, false},
        {"no driver at all", std::nullopt, 8000, 0, 0, false, false, false},
    };
    for (const Case& c : cases)
    {
        GraphicsSettings settings;
        // Both values differ from the expected 0 and 0.5, which shows that the automatic choice
        // overwrites them and does not merely leave defaults in place.
        settings.vsync = 1;
        settings.ambientLevel = 0.9;
        ChooseAutomaticSettings(c.driver, nullptr, settings, c.megabytes);
        EXPECT_EQ(settings.graphicsLevel, c.level) << c.what;
        EXPECT_EQ(settings.antiAlias, c.aa) << c.what;
        EXPECT_EQ(settings.lowQualityTextures, c.lowTextures) << c.what;
        EXPECT_EQ(settings.preloadTextures, c.preload) << c.what;
        EXPECT_EQ(settings.anisotropic, c.anisotropic) << c.what;
        EXPECT_EQ(settings.vsync, 0) << c.what;
        EXPECT_TRUE(settings.bilinear && settings.trilinear) << c.what;
        EXPECT_EQ(settings.ambientLevel, 0.5) << c.what;
    }
}

TEST(GraphicsChoices, ResolutionListsFromTheVideoModes)
{
    GraphicsSettings settings;
    const std::vector<DisplayMode> modes = {{800, 600, 32}, {1024, 768, 32}};
    // The example: a 1100 by 700 window that no mode matches comes first as the custom entry.
    ResolutionLists lists = BuildResolutionLists(settings, 1100, 700, modes);
    EXPECT_EQ(lists.SizeText(), L"Custom (1100x700)|800x600|1024x768");
    EXPECT_EQ(lists.selected, 0);
    EXPECT_EQ(lists.DepthText(), L"32");

    // A matching window is selected where it is; small modes count for nothing; depths sorted, once each.
    settings.bitDepth = 24;
    // The 8-bit depth belongs to a mode below 800 x 600 and is dropped with it. The 24 comes from
    // the settings alone, as no mode here has it, and is merged into the sorted list.
    const std::vector<DisplayMode> more = {{640, 480, 8}, {800, 600, 16}, {1024, 768, 32}, {1024, 768, 16}};
    lists = BuildResolutionLists(settings, 1024, 768, more);
    EXPECT_EQ(lists.SizeText(), L"800x600|1024x768");
    EXPECT_EQ(lists.selected, 1);
    EXPECT_EQ(lists.DepthText(), L"16|24|32");

    // Full screen lists the full-screen resolution; an unusable window rectangle falls back to it too.
    settings.fullscreen = true;
    // The full-screen size is entry 0 while the 1024 x 768 window would be entry 1, so a selection
    // of 0 shows which of the two was used.
    settings.width = 800;
    settings.height = 600;
    EXPECT_EQ(BuildResolutionLists(settings, 1024, 768, more).selected, 0);
    settings.fullscreen = false;
    EXPECT_EQ(BuildResolutionLists(settings, -2, 0, more).selected, 0);

    // No mode of 800 x 600 or more: the target alone, as the custom entry.
    lists = BuildResolutionLists(settings, 1100, 700, {{640, 480, 32}, {800, 480, 32}});
    // The 800 x 480 mode is wide enough but too low, so both dimensions have to pass. With every
    // mode dropped, the depth list holds just the 24 from the settings.
    EXPECT_EQ(lists.SizeText(), L"Custom (1100x700)");
    EXPECT_EQ(lists.DepthText(), L"24");
}

TEST_F(DeviceOptionsManagerTest, TheFirstStartChoosesAutomaticSettingsAndPlacesTheWindowOnce)
{
    config.SetFirstRun(true);
    // With both shader flags, 2000 MB is too little for the top level, so the automatic choice is
    // High, index 2.
    host.memory.figures->totalPhysical = 2000 * kMegabyte;
    host.driver = DriverCapabilities{true, true, false, false};
    driver.Fire("LoadDeviceOptions");
    EXPECT_FALSE(config.IsFirstRun());
    const GraphicsSettings& stored = config.GetGraphicsSettings();
    EXPECT_EQ(stored.graphicsLevel, kGraphicsHigh);
    EXPECT_FALSE(stored.fullscreen);
    EXPECT_EQ(std::make_pair(stored.width, stored.height), std::make_pair(1920, 1080));
    // The work area less 30 at the sides, the caption and 20 at the top, 20 at the bottom.
    const ClientSettings& client = config.Settings();
    // From a work area of 1920 x 1040 the right edge is 1920 - 30 = 1890 and the bottom 1040 - 20
    // = 1020. The top of 44 is the margin of 20 plus a caption of 24.
    EXPECT_EQ(std::vector<int32_t>({client.windowX0, client.windowY0, client.windowX1, client.windowY1}),
              std::vector<int32_t>({30, 44, 1890, 1020}));
    EXPECT_TRUE(client.optimisedGuiRender);
    EXPECT_FALSE(client.hardwareCursor) << "the driver has no colour hardware cursor";
    EXPECT_EQ(OnDisk("graphics_level", true), "HIGH") << "written at once";
    EXPECT_EQ(values.Last("combo_graphicslevels_select"), L"2");

    // Without a work area or screen the window goes at the origin, 1024 x 720.
    host.desktop.area.reset();
    host.desktop.screen.reset();
    // The first load cleared the flag, so it has to be set again for another automatic placement.
    config.SetFirstRun(true);
    driver.Fire("LoadDeviceOptions");
    // The right edge is 1024 - 30 = 994 and the bottom 720 - 20 = 700. No caption height is added
    // to the top in this fallback.
    EXPECT_EQ(std::vector<int32_t>({config.Settings().windowX0, config.Settings().windowY0,
                                    config.Settings().windowX1, config.Settings().windowY1}),
              std::vector<int32_t>({30, 20, 994, 700}));
    // A later load keeps what the player has.
    config.SetGraphicsSettings([&] {
        GraphicsSettings settings = config.GetGraphicsSettings();
        settings.graphicsLevel = kGraphicsMedium;
        return settings;
    }());
    // Driver and memory would still lead to High, so Medium surviving shows that the automatic
    // choice was skipped.
    driver.Fire("LoadDeviceOptions");
    EXPECT_EQ(config.GetGraphicsSettings().graphicsLevel, kGraphicsMedium);
}

TEST_F(DeviceOptionsManagerTest, LoadingFillsTheWindowInOrder)
{
    GraphicsSettings settings = config.GetGraphicsSettings();
    // Each value is picked to give a recognisable emission. Code 68 is anti-aliasing entry 7, and
    // an ambient level of 0.5 is slider position 25, since the slider has 50 steps to 1.0.
    settings.antiAlias = 68;
    settings.ambientLevel = 0.5;
    settings.graphicsLevel = kGraphicsVeryHigh;
    settings.lowQualityModels = true;
    settings.trilinear = true;
    config.SetGraphicsSettings(settings);
    config.SetInt("fpscap", 45);
    config.SetHDR(true);
    // The rectangle measures 1124 - 100 = 1024 by 818 - 50 = 768, which matches a listed mode, so
    // no custom entry is added and entry 1 is selected.
    config.SetWindowRect(100, 50, 1124, 818);
    driver.Fire("LoadDeviceOptions");
    std::vector<std::string> order;
    for (const EmittedValue& value : values.Log())
        order.push_back(value.name);
    // The list text of a combo comes before its selection, with the selections for filtering and
    // frame skip much later than their lists. These are 30 of the 31 values: static_restart_text
    // is not emitted by loading.
    EXPECT_THAT(order,
                ElementsAre("combo_resolutions_text", "combo_resolutions_select", "combo_bitdepths_text",
                            "slider_abient", "combo_graphicslevels_text", "combo_graphicslevels_select",
                            "combo_filtering_text", "combo_frameskip_text", "combo_aa_text", "combo_aa_select",
                            "full_screen_check", "use_hardware_cursor_check", "vertical_sync_check",
                            "dds_texture_check", "preload_texture_check", "opt_gui_rendering_check",
                            "opt_ortho_cam_check", "opt_hdr_check", "opt_hdr_visible", "opt_ssao_check",
                            "opt_ssao_visible", "lagkiller_check", "low_texture_check", "low_models_check",
                            "edit_fpscap_text", "combo_frameskip_select", "bgrender_check",
                            "detachpresent_check", "combo_filtering_select", "show_start_up_options_check"));
    EXPECT_EQ(values.Last("slider_abient"), L"25");
    EXPECT_EQ(values.Last("combo_graphicslevels_text"), L"Low|Medium|High|Very High");
    EXPECT_EQ(values.Last("combo_aa_select"), L"7");
    EXPECT_EQ(values.Last("opt_hdr_check"), L"true");
    // The box is ticked for full quality, so it shows the opposite of lowQualityModels. The low
    // texture box works the same way.
    EXPECT_EQ(values.Last("low_models_check"), L"false");
    EXPECT_EQ(values.Last("edit_fpscap_text"), L"45") << "the value set by key, not the stale field";
    // Trilinear is on and anisotropic is off, which is filtering choice 2.
    EXPECT_EQ(values.Last("combo_filtering_select"), L"2");
    EXPECT_EQ(values.Last("combo_resolutions_text"), L"800x600|1024x768|1280x720");
    EXPECT_EQ(values.Last("combo_resolutions_select"), L"1");
}

TEST_F(DeviceOptionsManagerTest, AWeakerDriverOffersFewerLevelsAndTurnsOffWhatItCannotDo)
{
    GraphicsSettings settings = config.GetGraphicsSettings();
    settings.graphicsLevel = kGraphicsVeryHigh;
    settings.ddsTextures = true;
    config.SetGraphicsSettings(settings);
    config.SetHDR(true);
    config.SetSSAO(true);
    // Having just the first shader flag limits the list to Low and Medium, and the missing DXT
    // flag rules out DDS textures.
    host.driver = DriverCapabilities{true, false, false, false};
    driver.Fire("LoadDeviceOptions");
    EXPECT_EQ(values.Last("combo_graphicslevels_text"), L"Low|Medium");
    // The selection is held to the last entry offered, index 1, while the stored level stays at
    // Very High.
    EXPECT_EQ(values.Last("combo_graphicslevels_select"), L"1");
    EXPECT_EQ(values.Last("dds_texture_check"), L"false");
    // The working copy is changed too, not just the tick box, so a later save would store DDS
    // textures as off.
    EXPECT_FALSE(manager.Settings().ddsTextures);
    // Offered at Very High only: the stored level still says so, so HDR and SSAO stay on and shown.
    EXPECT_EQ(values.Last("opt_hdr_visible"), L"true");

    // Without an engine driver only Low is offered, and choosing past it changes nothing.
    host.driver.reset();
    driver.Fire("LoadDeviceOptions");
    EXPECT_EQ(values.Last("combo_graphicslevels_text"), L"Low");
    EXPECT_EQ(values.Last("combo_graphicslevels_select"), L"0");
    // Index 1 lies past the single entry Low, so the call must neither change the level nor ask
    // for a restart.
    driver.Text("SetGraphicsLevel", L"1");
    EXPECT_EQ(manager.Settings().graphicsLevel, kGraphicsVeryHigh);
    EXPECT_FALSE(manager.IsRestartPending());
}

TEST_F(DeviceOptionsManagerTest, LevelPresetsWithHdrAndSsaoOnlyAtVeryHigh)
{
    driver.Fire("LoadDeviceOptions");
    struct Case
    {
        const wchar_t* level;
        int64_t availableMegabytes;
        int32_t aa;
        bool lowTextures;
        const wchar_t* offered;
    };
    // A preset looks at the memory available now, not the total. The pairs fix where low textures
    // end: at 3000 MB or less they are used for level 3, at 2000 or less for level 1, and at 1500
    // or less for level 0. HDR and SSAO are offered at level 3 alone.
    const Case cases[] = {
        {L"3", 3000, 68, true, L"true"},   {L"3", 3001, 68, false, L"true"},
        {L"2", 3000, 4, true, L"false"},   {L"1", 2001, 2, false, L"false"},
        {L"1", 2000, 2, true, L"false"},   {L"0", 1500, 1, true, L"false"},
        {L"0", 1501, 1, false, L"false"},
    };
    for (const Case& c : cases)
    {
        // Both are switched on again for each row, because a row below Very High turns them off
        // and would hide the effect of the next one.
        config.SetHDR(true);
        config.SetSSAO(true);
        host.memory.figures->availablePhysical = static_cast<uint64_t>(c.availableMegabytes) * kMegabyte;
        values.Clear();
        driver.Text("SetGraphicsLevel", c.level);
        EXPECT_EQ(manager.Settings().graphicsLevel, c.level[0] - L'0');
        EXPECT_EQ(manager.Settings().antiAlias, c.aa) << c.level;
        EXPECT_EQ(manager.Settings().lowQualityTextures, c.lowTextures) << c.level << " " << c.availableMegabytes;
        EXPECT_EQ(values.Last("opt_hdr_visible"), c.offered);
        EXPECT_EQ(values.Last("opt_ssao_visible"), c.offered);
        const bool kept = std::wstring(c.offered) == L"true";
        EXPECT_EQ(config.Settings().hdr, kept) << c.level;
        EXPECT_EQ(config.Settings().ssao, kept) << c.level;
        // The tick box means full textures, so it shows the reverse of the setting.
        EXPECT_EQ(values.Last("low_texture_check"), c.lowTextures ? L"false" : L"true");
        EXPECT_EQ(values.Last("static_restart_text"), DeviceOptionsManager::kRestartNotice);
    }
    // Outside the list, or no number: nothing changes.
    for (const wchar_t* bad : {L"4", L"-1", L"", L"High", L"99999999999999"})
    {
        // The last row chose level 0, so each bad text has to leave it there. The long number does
        // not fit in 32 bits and must be refused, not wrapped into some level.
        driver.Text("SetGraphicsLevel", bad);
        EXPECT_EQ(manager.Settings().graphicsLevel, 0) << bad;
    }
}

TEST_F(DeviceOptionsManagerTest, SavingAppliesStoresAndRebuildsThePostProcessingOnlyInTheGame)
{
    // Neither the change nor the save counts before loading, so the file still has vsync at 1.
    driver.Text("SetVerticalSync", L"false");
    driver.Fire("SaveDeviceOptions");
    EXPECT_EQ(OnDisk("vsync", true), "1") << "nothing before the window was loaded";

    struct Case
    {
        int32_t gameState;
        bool notice;
        bool rebuilt;
    };
    // The rebuild needs both a pending restart notice and the in-game state. The first case lacks
    // the state and the last lacks the notice, and each must leave the host's log empty.
    for (const Case& c : {Case{3, true, false}, Case{kGameStateInGame, true, true}, Case{kGameStateInGame, false, false}})
    {
        driver.Fire("LoadDeviceOptions");
        GameState = c.gameState;
        host.calls.clear();
        // The frame cap asks for no restart, so the last case has something to save with no notice
        // pending.
        driver.Text("SetFpsCap", L"30");
        if (c.notice)
            driver.Text("SetVerticalSync", L"false");
        EXPECT_EQ(manager.IsRestartPending(), c.notice);
        driver.Fire("SaveDeviceOptions");
        EXPECT_FALSE(manager.IsRestartPending());
        EXPECT_EQ(host.calls, c.rebuilt ? std::vector<std::string>{"reload post-processing"}
                                        : std::vector<std::string>{});
        // The third case does not set vsync itself; the 0 was saved by the earlier cases and
        // loaded again.
        EXPECT_EQ(host.deviceSettings.vsync, 0);
        EXPECT_EQ(OnDisk("vsync", true), "0");
        EXPECT_EQ(OnDisk("fpscap"), "30");
    }
}

TEST_F(DeviceOptionsManagerTest, AFailedSaveIsToldToThePlayer)
{
    driver.Fire("LoadDeviceOptions");
    std::filesystem::remove(path);
    // A directory under the file's own name makes writing the configuration fail.
    std::filesystem::create_directory(path);
    // The slider saves at once, so the message box has appeared by the time this returns. Position
    // 40 of 50 is a level of 0.8.
    driver.Text("SetSliderAmbient", L"40");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], std::make_pair(std::wstring(kConfigSaveErrorCaption), std::wstring(kConfigSaveErrorText)));
    // The settings themselves took the change; the next save that works keeps it.
    EXPECT_DOUBLE_EQ(config.GetGraphicsSettings().ambientLevel, 0.8);
    // With the empty directory gone, the file can be written again, and the box count must stay at
    // one.
    std::filesystem::remove(path);
    driver.Fire("SaveDeviceOptions");
    EXPECT_EQ(boxes.shown.size(), 1u);
    // Only the first three characters are compared, so further digits in the stored number do not
    // matter.
    EXPECT_EQ(OnDisk("ambientlvl", true).substr(0, 3), "0.8");
}

// Every connector: what it changes, where that lives (w: the working copy, saved later; c: the settings
// element at once; s: live state), and whether it asks for a restart.
TEST_F(DeviceOptionsManagerTest, EveryConnectorChangesItsValueWhereItBelongs)
{
    driver.Fire("LoadDeviceOptions");
    struct Case
    {
        const char* slot;
        const wchar_t* value;
        std::function<bool()> changed;
        bool notice;
    };
    // The checks below read the manager's working copy through this reference, so it has to follow
    // later changes; a copy would keep the values from loading.
    const GraphicsSettings& s = manager.Settings();
    // The rows run in order and build on one another. "deep" must leave the 16 set just before,
    // and frame skip 9 must leave the 2. Full screen is on when 800x600 is chosen, so the size
    // goes to the width and height and not to the window. The spelling of a flag matters per slot:
    // SetFullScreen takes "TRUE" as on, while SetRenderBg stores 0 for "True" and 1 for "true",
    // and SetDetachPresent stores 0 for "TRUE".
    const Case cases[] = {
        {"SetBitDepth", L"16", [&] { return s.bitDepth == 16; }, false},
        {"SetBitDepth", L"deep", [&] { return s.bitDepth == 16; }, false},
        {"SetFiltering", L"3", [&] { return s.anisotropic; }, true},
        {"SetAA", L"5", [&] { return s.antiAlias == 36; }, true},
        {"SetFullScreen", L"TRUE", [&] { return s.fullscreen; }, true},
        {"SetResolution", L"800x600", [&] { return s.width == 800 && s.height == 600; }, false},
        {"SetFullScreen", L"false", [&] { return !s.fullscreen; }, true},
        {"SetPreloadTexture", L"true", [&] { return s.preloadTextures; }, true},
        {"SetUseLowQualTextures", L"false", [&] { return s.lowQualityTextures; }, true},
        {"SetUseLowQualTextures", L"true", [&] { return !s.lowQualityTextures; }, true},
        {"SetUseLowQualModels", L"false", [&] { return s.lowQualityModels; }, true},
        {"SetVerticalSync", L"true", [&] { return s.vsync == 1; }, true},
        {"SetDDSTexture", L"true", [&] { return s.ddsTextures; }, true},
        {"SetFpsCap", L"120fps", [&] { return InMemory("fpscap") == "120"; }, false},
        {"SetFrameskip", L"2", [&] { return InMemory("frameskip") == "2"; }, false},
        {"SetFrameskip", L"9", [&] { return InMemory("frameskip") == "2"; }, false},
        {"SetRenderBg", L"True", [&] { return InMemory("renderbg") == "0"; }, false},
        {"SetRenderBg", L"true", [&] { return InMemory("renderbg") == "1"; }, false},
        {"SetLagKiller", L"False", [&] { return InMemory("lagkiller") == "0"; }, false},
        {"SetLagKiller", L"True", [&] { return InMemory("lagkiller") == "1"; }, false},
        {"SetDetachPresent", L"TRUE", [&] { return InMemory("detachpresent") == "0" && host.calls.back() == "present thread"; }, false},
        {"SetOptGUIRender", L"true", [&] { return config.Settings().optimisedGuiRender; }, false},
        {"SetOptHDR", L"true", [&] { return config.Settings().hdr && InMemory("HDR") == "1"; }, false},
        {"SetOptSSAO", L"true", [&] { return config.Settings().ssao; }, false},
        {"SetOptOrthCam", L"true", [&] { return InMemory("OrthographicCamera") == "1" && host.calls.back() == "orthographic"; }, false},
        {"SetShowStartupOptions", L"false", [&] { return !config.Settings().showStartupOptions && InMemory("show_startup_options") == "0"; }, false},
        {"SetShowTaskbar", L"true", [&] { return config.Settings().showTaskbar && InMemory("show_taskbar") == "1"; }, false},
        {"SetUseHardwareCursor", L"false", [&] { return !config.Settings().hardwareCursor && host.calls.back() == "software cursor"; }, false},
    };
    for (const Case& c : cases)
    {
        // This also stores the working copy after each row, which is how preloading comes to be on
        // in the configuration after the loop.
        manager.SaveDeviceOptions(); // clears the notice
        ASSERT_TRUE(driver.Text(c.slot, c.value)) << c.slot;
        EXPECT_TRUE(c.changed()) << c.slot << " " << testing::PrintToString(std::wstring(c.value));
        EXPECT_EQ(manager.IsRestartPending(), c.notice) << c.slot;
    }
    // The working copy reaches the settings only on save.
    driver.Text("SetPreloadTexture", L"false");
    EXPECT_TRUE(config.GetGraphicsSettings().preloadTextures);
    manager.SaveDeviceOptions();
    EXPECT_FALSE(config.GetGraphicsSettings().preloadTextures);
    // The same cursor mode again is no change.
    host.calls.clear();
    // The last row already chose the software cursor, so the host must not be called again.
    driver.Text("SetUseHardwareCursor", L"false");
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(DeviceOptionsManagerTest, DdsTexturesNeedTheDriversDxtSupport)
{
    host.driver->dxtTextures = false;
    driver.Fire("LoadDeviceOptions");
    values.Clear();
    driver.Text("SetDDSTexture", L"true");
    EXPECT_FALSE(manager.Settings().ddsTextures);
    // The refused choice is answered with false, which takes the player's tick back out of the
    // box.
    EXPECT_EQ(values.Values("dds_texture_check"), std::vector<std::wstring>{L"false"});
    // A missing driver counts the same as one without DXT support.
    host.driver.reset();
    driver.Text("SetDDSTexture", L"true");
    EXPECT_FALSE(manager.Settings().ddsTextures);
}

TEST_F(DeviceOptionsManagerTest, TheAmbientSliderSavesAtOnceWithoutANotice)
{
    // The file keeps its 0.5 because the window has not been loaded; the same move after loading
    // gives 10 / 50 = 0.2.
    driver.Text("SetSliderAmbient", L"10");
    EXPECT_EQ(OnDisk("ambientlvl", true).substr(0, 3), "0.5") << "not before the window was loaded";
    driver.Fire("LoadDeviceOptions");
    driver.Text("SetSliderAmbient", L"10");
    // The host's device settings change along with the file, without waiting for a save.
    EXPECT_DOUBLE_EQ(host.deviceSettings.ambientLevel, 0.2);
    EXPECT_EQ(OnDisk("ambientlvl", true).substr(0, 3), "0.2");
    EXPECT_FALSE(manager.IsRestartPending());
}

TEST_F(DeviceOptionsManagerTest, AChosenResolutionSizesTheWindowOrTheFullScreen)
{
    driver.Fire("LoadDeviceOptions");
    struct Case
    {
        const wchar_t* text;
        std::vector<int32_t> rect;
    };
    // Centred in the configured desktop's work area (1920 x 1040), at least 200 x 200.
    for (const Case& c : {Case{L"1280x720", {320, 160, 1600, 880}}, Case{L"150x100", {860, 420, 1060, 620}}})
    {
        // In a 1920 x 1040 area, 1280x720 starts at (1920 - 1280) / 2 = 320 and (1040 - 720) / 2 =
        // 160. 150x100 is raised to 200 x 200 first, which gives 860 to 1060 across and 420 to 620
        // down.
        driver.Text("SetResolution", c.text);
        EXPECT_EQ(std::vector<int32_t>({config.Settings().windowX0, config.Settings().windowY0,
                                        config.Settings().windowX1, config.Settings().windowY1}),
                  c.rect);
    }
    EXPECT_EQ(host.calls, std::vector<std::string>{}) << "the window moves at once only past state 2";
    GameState = kGameStateInGame;
    driver.Text("SetResolution", L"1024x768");
    EXPECT_EQ(host.calls, std::vector<std::string>{"place window"});
    // The custom entry and texts without a size keep the current size.
    for (const wchar_t* keep : {L"Custom (1100x700)", L"", L"x768"})
    {
        // The window is 1024 wide from the step before, so a width of 1100 would mean that the
        // custom entry had been parsed as a size.
        driver.Text("SetResolution", keep);
        EXPECT_EQ(config.Settings().windowX1 - config.Settings().windowX0, 1024) << keep;
    }
    driver.Text("SetFullScreen", L"true");
    // In full screen the size goes to the working copy, and a text with no height gives a height
    // of 0.
    driver.Text("SetResolution", L"1280");
    EXPECT_EQ(std::make_pair(manager.Settings().width, manager.Settings().height), std::make_pair(1280, 0));
}

TEST_F(DeviceOptionsManagerTest, ResetToAutomaticStoresTheChoiceAndFillsTheWindow)
{
    // With 1000 MB and the first shader flag alone, the automatic choice is Medium without
    // preloading. The third flag, the colour hardware cursor, turns the hardware cursor on.
    host.memory.figures->totalPhysical = 1000 * kMegabyte;
    host.driver = DriverCapabilities{true, false, true, false};
    driver.Fire("ResetToAutomatic");
    EXPECT_EQ(OnDisk("graphics_level", true), "MEDIUM");
    EXPECT_EQ(OnDisk("hardware_cursor"), "1");
    EXPECT_EQ(values.Last("combo_graphicslevels_select"), L"1");
    EXPECT_EQ(values.Last("preload_texture_check"), L"false");
    // The reset counts as a load, so changes and saves work afterwards without LoadDeviceOptions.
    EXPECT_TRUE(manager.IsLoaded());
}

} // namespace

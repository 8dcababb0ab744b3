/*
 * Drives the options manager through its named connectors and checks where each change ends up: in
 * the settings document, in a packet to the server, in the sound layer or in the values shown. A
 * connector either writes its setting at once or changes only a member, which SubmitOptions later
 * saves or sends. The fixture sets up a settings file in a temporary folder, emptied hooks and a
 * recording sound engine. The host's fake and the message boxes share one call list, which shows
 * the order of steps. Config, hooks and sound are process-wide, so the fixture's destructor takes
 * them down again.
 */
#include "logic/options/options_manager.h"

#include "core/config.h"
#include "core/process_values.h"
#include "net/dispatcher.h"
#include "sound/music_and_ambient.h"
#include "sound/recording_sound_engine.h"
#include "sound/sound_controller.h"
#include "support/fake_options_host.h"
#include "support/packet_capture.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"
#include "support/window_manager_harness.h"

#include <IGUIElement.h>
#include <tinyxml.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <variant>

using testing::ElementsAre;

namespace
{

// The chat window as the options see it.
class ChatDialog final : public irr::gui::IGUIElement, public IChatFrameShade
{
public:
    // The element has neither environment nor parent; the tests only look at the shades it was
    // given.
    ChatDialog() : IGUIElement(irr::gui::EGUIET_ELEMENT, nullptr, nullptr, 1, {0, 0, 10, 10}) {}
    void setChatShade(float value) override { shades.push_back(value); }
    std::vector<float> shades;
};

// Message boxes that note themselves in the host's list, with what CSMoptions had been sent by then.
class RecordedBoxes final : public MessageBoxPresenter
{
public:
    // Installs itself as the presenter and keeps the one before. previous_ is the last member, so
    // everything else is initialised by the time the object can be called.
    RecordedBoxes(std::vector<std::string>& calls, PacketCapture& packets)
        : calls_(calls), packets_(packets), previous_(SetMessageBoxPresenter(this))
    {
    }
    ~RecordedBoxes() override { SetMessageBoxPresenter(previous_); }
    int32_t Show(const MessageBoxRequest& request) override
    {
        requests.push_back(request);
        // The number of packets sent so far goes into the note. "box after 1 packets" thus proves
        // that the flags were sent before the box appeared.
        calls_.push_back("box after " + std::to_string(packets_.Packets().size()) + " packets");
        return answer;
    }
    int32_t ShowTextInput(const TextInputBoxRequest&, std::wstring&) override
    {
        return kMessageBoxAnsweredCancel;
    }

    std::vector<MessageBoxRequest> requests;
    int32_t answer = kMessageBoxAnsweredOk;

private:
    // Both references point into other members of the fixture, so the host and the packet capture
    // must be declared before the boxes.
    std::vector<std::string>& calls_;
    PacketCapture& packets_;
    MessageBoxPresenter* previous_;
};

// Takes the names from the window's own table, so a value added there is recorded without a change
// here.
std::vector<std::string> AllValueNames()
{
    return OptionsManager::Window().ValueNames();
}

// The CSMoptions payload of the flags (ascending keys, key and value each zero-terminated, no count).
std::vector<uint8_t> OptionsPayload(const std::map<std::string, std::string>& flags)
{
    std::vector<uint8_t> bytes;
    // The map walks its keys in ascending order, which is the order of the payload. "showcrit" set
    // to "true" takes 8 + 1 + 4 + 1 = 14 bytes.
    for (const auto& [key, value] : flags)
    {
        bytes.insert(bytes.end(), key.begin(), key.end());
        bytes.push_back(0);
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.push_back(0);
    }
    return bytes;
}

// The settings document as it stands in memory.
std::string FileText(Config& config)
{
    // Prints the document held by Config and not the file, so a change shows up here before it is
    // saved.
    TiXmlPrinter printer;
    config.GetDocument()->Accept(&printer);
    return printer.CStr();
}

// Gives every pop-up key the same value. A test then changes the one entry it cares about, and the
// payload still holds all keys.
std::map<std::string, std::string> AllFlags(const std::string& value)
{
    std::map<std::string, std::string> flags;
    for (const char* key : OptionsManager::PopupKeys())
        flags[key] = value;
    return flags;
}

class OptionsManagerTest : public testing::Test
{
protected:
    // The members, the manager among them, are constructed before this body runs, so before the
    // settings are loaded and the host points at them. Tests that need the manager to read
    // prepared settings call TakeConfigSnapshot or LoadConfigOptions themselves.
    OptionsManagerTest()
    {
        config.OpenDocument(path);
        config.Load();
        host.config = &config;
        host.chat = &chat;
        PublishConfig(&config);
        // The hooks are global. They are saved and emptied here, so a test reaches just those it
        // sets, and the destructor puts the saved ones back.
        savedHooks = GetOptionsHooks();
        GetOptionsHooks() = {};
        std::filesystem::create_directories(folder.File("sound"));
        SoundSetUp setUp;
        setUp.packagePath = folder.File("");
        // Whatever path is asked for, an empty file in memory is handed out, so tests can play
        // names such as "bg/loop.ogg" that do not exist on disk.
        setUp.openFile = [](const std::string& path) { return snd::MemorySoundFile(path, {}); };
        setUp.createEngine = [this]
        {
            // The returned pointer passes the ownership on; engine merely keeps the address so
            // that tests can ask for the master volume.
            auto made = std::make_unique<RecordingSoundEngine>();
            engine = made.get();
            return made;
        };
        setUp.realTimeMs = [] { return 0u; };
        // The game clock is fixed here and the real time above stays at 0, so nothing in the sound
        // layer depends on how long a test takes.
        GameClock = 100000;
        InitSound(setUp);
    }
    ~OptionsManagerTest() override
    {
        // Sound goes down first, while the settings are still published. The config pointer is
        // withdrawn last, before the config member itself is destroyed.
        ShutDownSound();
        GetOptionsHooks() = savedHooks;
        PublishConfig(nullptr);
    }

    std::string Attribute(const char* key)
    {
        const char* value = config.GetDocument()->FirstChildElement("config")->Attribute(key);
        return value != nullptr ? value : "<none>";
    }
    std::vector<std::vector<uint8_t>> OptionsSent() const
    {
        std::vector<std::vector<uint8_t>> sent;
        // The third byte tells the message: 108 is CSMoptions. The first three bytes are cut off,
        // so what remains compares directly with OptionsPayload. The size check keeps shorter
        // packets from being read past their end.
        for (const std::vector<uint8_t>& packet : packets.Packets())
            if (packet.size() >= 3 && packet[2] == 108)
                sent.emplace_back(packet.begin() + 3, packet.end());
        return sent;
    }

    // The order of the members is their order of construction: the path needs the folder, the
    // config needs the desktop and the credentials, the boxes need the host's list and the
    // packets, and the manager needs the registry and the host. The holder and the driver come
    // last, so they are the first to go.
    TempFolder folder;
    std::string path = folder.File("UserConfig.xml");
    FixedDesktop desktop{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials;
    Config config{ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)}};
    OptionsHooks savedHooks;
    RecordingSoundEngine* engine = nullptr;
    ChatDialog chat;
    FakeOptionsHost host;
    PacketCapture packets;
    RecordedBoxes boxes{host.calls, packets};
    qvgui::BindingRegistry registry;
    OptionsManager manager{registry, host};
    RecordingHolder values{registry, OptionsManager::kName, AllValueNames()};
    SlotDriver driver{registry, manager};
};

TEST_F(OptionsManagerTest, RegistersItsValuesAndConnectorsAndListensToTheServer)
{
    // The holder asked for every name in the window's table, so an empty list means that the
    // manager provides a value for each of them.
    EXPECT_TRUE(values.Unbound().empty());
    // The two sizes are fixed on purpose: whoever adds a value or a connector to the table has to
    // come by here. The second is an assertion, since the loop below relies on the table.
    EXPECT_EQ(OptionsManager::Window().values.size(), 47u);
    ASSERT_EQ(OptionsManager::Window().slots.size(), 44u);
    for (const qvgui::NamedSlot& slot : OptionsManager::Window().slots)
        EXPECT_TRUE(registry.HasSlot(slot.name)) << slot.name;
    // The first six take no value, the others a text; another holder is refused.
    EXPECT_TRUE(driver.Fire("ManualAutoConfig"));
    // A connector is refused if the signal's arguments do not fit: a text for one that takes
    // nothing, nothing for one that takes a text, and a boolean for a check box, which expects the
    // words "true" or "false" as text.
    EXPECT_FALSE(driver.Text("SubmitOptions", L"x"));
    EXPECT_FALSE(driver.Fire("SetTutorial"));
    EXPECT_FALSE(driver.Flag("SetCheckUseSound", true));
    // The name alone is not enough. The slot belongs to the manager, so asking for it on behalf of
    // a different holder fails.
    qvgui::SlotHolder stranger;
    sigslot::signal0 signal;
    EXPECT_FALSE(registry.ConnectToHolder(&signal, &stranger, "SubmitOptions"));
    const auto& faucets = ListenerRegistry::Instance().Sink().Faucets();
    // The manager signed up with the global listener registry by being constructed; the test did
    // nothing for it.
    EXPECT_TRUE(std::any_of(faucets.begin(), faucets.end(),
                            [&](const LinkFaucet* faucet) { return faucet->owner == &manager; }));
}

// Where a connector's change goes.
enum class Reaches
{
    // The connector itself writes the setting, and a later submit leaves the same value there.
    AtOnce,
    // The connector changes the member alone; the document stays as it was until SubmitOptions.
    OnSubmit,
    // The value travels in the submit packet and is not stored in the settings.
    Server,
};

struct ConnectorCase
{
    const char* slot;
    const wchar_t* argument;
    // The member's value afterwards, as text ("1"/"0" for flags).
    std::function<std::string(const OptionsManager&)> member;
    std::string expected;
    Reaches reaches;
    // The settings attribute (or the server key) that takes it.
    const char* key;
};

// Wraps a pointer to a member, so that the table can name a member once and read it from the new
// manager of each case. Flag and Number give the same function type, which lets booleans and
// integers share a column.
std::function<std::string(const OptionsManager&)> Flag(bool OptionsManager::*member)
{
    return [member](const OptionsManager& m) { return std::string(m.*member ? "1" : "0"); };
}
std::function<std::string(const OptionsManager&)> Number(int32_t OptionsManager::*member)
{
    return [member](const OptionsManager& m) { return std::to_string(m.*member); };
}

TEST_F(OptionsManagerTest, EveryConnectorChangesItsValueAndReachesTheSettingsOrTheServerWhereItShould)
{
    using M = OptionsManager;
    const ConnectorCase cases[] = {
        // Check boxes count as set for "true" in any letter case.
        {"SetCheckUseSound", L"false", Flag(&M::useSound), "0", Reaches::AtOnce, "use_sound"},
        {"SetCheckBackground", L"TRUE", Flag(&M::background), "1", Reaches::OnSubmit, "bkrnd_auto"},
        {"SetCheckOralSoap", L"false", Flag(&M::oralSoap), "0", Reaches::OnSubmit, "oral_soap"},
        {"SetCheckFramerate", L"True", Flag(&M::framerate), "1", Reaches::OnSubmit, "framerate"},
        {"SetCheckIgnoreInvites", L"true", Flag(&M::ignoreInvites), "1", Reaches::OnSubmit, "ignore_invite"},
        {"SetCheckTeamMemberStatus", L"true", Flag(&M::teamMemberStatus), "1", Reaches::OnSubmit,
         "team_member_status"},
        {"SetCheckGfxPolite", L"no", Flag(&M::gfxPolite), "0", Reaches::OnSubmit, "gfx_polite"},
        {"SetCheckTimestamps", L"tRuE", Flag(&M::timestamps), "1", Reaches::OnSubmit, "timestamps"},
        {"SetSliderVolume", L"37", Number(&M::volume), "37", Reaches::AtOnce, "volume"},
        {"SetSliderBgVolume", L"21", Number(&M::bgVolume), "21", Reaches::AtOnce, "bg_volume"},
        {"SetSliderFXVolume", L"22", Number(&M::fxVolume), "22", Reaches::AtOnce, "fx_volume"},
        {"SetSliderUIVolume", L"23", Number(&M::uiVolume), "23", Reaches::AtOnce, "ui_volume"},
        {"SetSliderTUTVolume", L"24", Number(&M::tutVolume), "24", Reaches::AtOnce, "tut_volume"},
        {"SetSliderSpeed", L"40", Number(&M::speed), "40", Reaches::OnSubmit, "speed"},
        {"SetSliderChatShade", L"30", Number(&M::chatShade), "30", Reaches::OnSubmit, "chat_shade"},
        {"SetTutorial", L"1", Number(&M::tutorial), "1", Reaches::AtOnce, "tutorial"},
        {"SetDisplayTargetFloaty", L"false", Flag(&M::targetFloaty), "0", Reaches::AtOnce,
         "show_floaties_target"},
        {"SetDisplayAIBaseFloaty", L"false", Flag(&M::aiBaseFloaty), "0", Reaches::AtOnce,
         "show_floaties_base"},
        {"SetDisplayTeamBaseFloaty", L"false", Flag(&M::teamBaseFloaty), "0", Reaches::AtOnce,
         "show_floaties_team_base"},
        {"SetDisplayWormholeFloaty", L"false", Flag(&M::wormholeFloaty), "0", Reaches::AtOnce,
         "show_floaties_wormhole"},
        {"SetDisplaySunFloaty", L"true", Flag(&M::sunFloaty), "1", Reaches::AtOnce, "show_floaties_sun"},
        {"SetDisplaySlaveFloaty", L"true", Flag(&M::slaveFloaty), "1", Reaches::AtOnce,
         "show_floaties_slave"},
        {"SetDisplayDroneFloaty", L"true", Flag(&M::droneFloaty), "1", Reaches::AtOnce,
         "show_floaties_drone"},
        {"SetDisplayDamagePopup", L"true", Flag(&M::damagePopup), "1", Reaches::Server, "showdamage"},
        {"SetDisplayCritPopup", L"true", Flag(&M::critPopup), "1", Reaches::Server, "showcrit"},
        {"SetDisplayScoopPopup", L"true", Flag(&M::scoopPopup), "1", Reaches::Server, "showscoop"},
        {"SetDisplayCreditsPopup", L"true", Flag(&M::creditsPopup), "1", Reaches::Server, "showcredits"},
        {"SetDisplaySlaveCreditsPopup", L"true", Flag(&M::slaveCreditsPopup), "1", Reaches::Server,
         "showslvcredits"},
        {"SetDisplayBaseDamagePopup", L"true", Flag(&M::baseDamagePopup), "1", Reaches::Server,
         "showbasedamage"},
        {"SetDisplaySlaveDamagePopup", L"true", Flag(&M::slaveDamagePopup), "1", Reaches::Server,
         "showslvdamage"},
        {"SetDisplayDroneDamagePopup", L"true", Flag(&M::droneDamagePopup), "1", Reaches::Server,
         "showdronedamage"},
        {"SetDisplayPainPopup", L"true", Flag(&M::painPopup), "1", Reaches::Server, "showpain"},
        {"SetDisplayTradePopup", L"true", Flag(&M::tradePopup), "1", Reaches::Server, "showtrade"},
        {"SetDisplayPanRadar", L"false", Flag(&M::panRadar), "0", Reaches::AtOnce, "PanGuiRadar"},
        {"SetDisplayMissionTracker", L"false", Flag(&M::missionTracker), "0", Reaches::AtOnce,
         "MissionTracker"},
        {"SetMouseSelectionMode", L"2", Number(&M::mouseSelectionMode), "2", Reaches::OnSubmit,
         "mouse_selection_mode"},
        {"SetFontBaseSize", L"Largest", Number(&M::fontBaseSize), "2", Reaches::OnSubmit, "font_base_size"},
        {"SetMouseZoomToggle", L"false", Flag(&M::mouseZoomToggle), "0", Reaches::AtOnce, "mouse_zoom"},
    };
    // The 38 cases and the six connectors without a value add up to the 44 of the table, so a new
    // connector without a case fails here.
    EXPECT_EQ(std::size(cases) + 6, OptionsManager::Window().slots.size());
    for (const ConnectorCase& c : cases)
    {
        SCOPED_TRACE(c.slot);
        // Each case gets its own folder, config, registry and manager, so no change from one case
        // can hide or imitate the effect of another.
        TempFolder caseFolder;
        Config caseConfig{ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)}};
        caseConfig.OpenDocument(caseFolder.File("UserConfig.xml"));
        caseConfig.Load();
        host.config = &caseConfig;
        qvgui::BindingRegistry caseRegistry;
        OptionsManager fresh{caseRegistry, host};
        // Taken after the manager's construction, so the comparison below covers only what the
        // connector writes.
        const std::string before = FileText(caseConfig);
        const auto attribute = [&]
        {
            const char* value = caseConfig.GetDocument()->FirstChildElement("config")->Attribute(c.key);
            return std::string(value != nullptr ? value : "<none>");
        };
        const std::string stored = attribute();

        // The temporary driver fires the slot through the case's own registry, so the call reaches
        // fresh and not the fixture's manager.
        ASSERT_TRUE(SlotDriver(caseRegistry, fresh).Text(c.slot, c.argument));
        EXPECT_EQ(c.member(fresh), c.expected);
        if (c.reaches == Reaches::AtOnce)
            EXPECT_EQ(attribute(), c.expected);
        else
            EXPECT_EQ(FileText(caseConfig), before) << "the settings stay as they were until submit";

        // The packet capture belongs to the fixture and keeps the packets of earlier cases, so the
        // growth by one is what counts.
        const std::size_t sentBefore = OptionsSent().size();
        fresh.SubmitOptions();
        ASSERT_EQ(OptionsSent().size(), sentBefore + 1);
        // Starts with every flag off and turns on just the one under test. The payload comparison
        // then catches a connector that is tied to the wrong key as well as one that sets a second
        // flag.
        std::map<std::string, std::string> flags = AllFlags("false");
        if (c.reaches == Reaches::Server)
        {
            flags[c.key] = "true";
            EXPECT_EQ(attribute(), stored) << "a pop-up flag never reaches the settings";
        }
        else
            EXPECT_EQ(attribute(), c.expected);
        EXPECT_EQ(OptionsSent().back(), OptionsPayload(flags));
    }
    // The last case's config ended with the loop, so the host must point at the fixture's again.
    host.config = &config;
}

TEST_F(OptionsManagerTest, NumbersAndListIndexesOutsideTheirRangeChangeOnlyWhatTheRuleSays)
{
    struct Case
    {
        const char* slot;
        const wchar_t* argument;
        int32_t OptionsManager::*member;
        int32_t expected;
    };
    // Both start at 1, a value that differs from the refused arguments and from the stored
    // tutorial, so a kept member can be told from a changed one.
    manager.mouseSelectionMode = 1;
    manager.tutorial = 1;
    // The rows run in order on one manager, and some rely on the row before. A number is read up
    // to its first other character, so "12abc" gives 12. No digits or more than 32 bits give 0,
    // while a negative speed is kept. List indexes outside the list leave the member alone. Font
    // names must match exactly: "larger" is unknown and keeps the 1 that "Larger" had set.
    const Case cases[] = {
        {"SetSliderSpeed", L"12abc", &OptionsManager::speed, 12},
        {"SetSliderSpeed", L"abc", &OptionsManager::speed, 0},
        {"SetSliderSpeed", L"99999999999", &OptionsManager::speed, 0},
        {"SetSliderSpeed", L"-7", &OptionsManager::speed, -7},
        {"SetMouseSelectionMode", L"3", &OptionsManager::mouseSelectionMode, 1},
        {"SetMouseSelectionMode", L"-1", &OptionsManager::mouseSelectionMode, 1},
        {"SetMouseSelectionMode", L"0", &OptionsManager::mouseSelectionMode, 0},
        {"SetTutorial", L"3", &OptionsManager::tutorial, 1},
        {"SetTutorial", L"-1", &OptionsManager::tutorial, 1},
        {"SetFontBaseSize", L"Larger", &OptionsManager::fontBaseSize, 1},
        {"SetFontBaseSize", L"larger", &OptionsManager::fontBaseSize, 1},
        {"SetFontBaseSize", L"Standard", &OptionsManager::fontBaseSize, 0},
    };
    for (const Case& c : cases)
    {
        driver.Text(c.slot, c.argument);
        EXPECT_EQ(manager.*c.member, c.expected) << c.slot << " case " << (&c - cases);
    }
    // The member was set to 1 by hand above while the setting kept its 2; had a refused index been
    // stored, this would no longer be 2.
    EXPECT_EQ(config.Settings().tutorial, 2) << "a refused index writes nothing";
    // Every font entry reloads the fonts, an unknown one with the size kept.
    EXPECT_THAT(host.calls, ElementsAre("fonts 1", "fonts 1", "fonts 0"));
}

TEST_F(OptionsManagerTest, VolumesReachTheSoundLayerAsLevelsWithinZeroToOne)
{
    // A looping background sound is playing before any slider moves, so the test can tell whether
    // a new level reaches sounds that already play.
    snd::ISound* music = PlaySoundFile(kSoundBackground, nullptr, 1.0f, true, "bg/loop.ogg");
    ASSERT_NE(music, nullptr);
    // The engine made by the fixture hands out recorded sounds, which is why the downcast holds.
    auto* recorded = static_cast<RecordedSound*>(music);
    const std::size_t volumesBefore = recorded->volumes.size();

    // The member and the setting keep the raw 150; only the level for the engine is limited: 150 /
    // 100 = 1.5 becomes 1.0. In the same way -5 becomes 0.
    driver.Text("SetSliderVolume", L"150");
    EXPECT_EQ(manager.volume, 150);
    EXPECT_EQ(config.Settings().volume, 150);
    EXPECT_FLOAT_EQ(engine->getSoundVolume(), 1.0f);
    driver.Text("SetSliderVolume", L"-5");
    EXPECT_FLOAT_EQ(MasterVolume(), 0.0f);
    EXPECT_FLOAT_EQ(engine->getSoundVolume(), 0.0f);

    // 20 / 100 gives the level 0.2, which is applied once to the sound in play.
    driver.Text("SetSliderBgVolume", L"20");
    EXPECT_FLOAT_EQ(CategoryVolume(kSoundBackground), 0.2f);
    ASSERT_EQ(recorded->volumes.size(), volumesBefore + 1) << "the playing sound took the new level";
    EXPECT_FLOAT_EQ(recorded->volumes.back(), 0.2f);
    driver.Text("SetSliderBgVolume", L"20");
    EXPECT_EQ(recorded->volumes.size(), volumesBefore + 1) << "an equal level re-applies nothing";
    driver.Text("SetSliderFXVolume", L"300");
    driver.Text("SetSliderUIVolume", L"-1");
    driver.Text("SetSliderTUTVolume", L"70");
    EXPECT_FLOAT_EQ(CategoryVolume(kSoundEffects), 1.0f);
    EXPECT_FLOAT_EQ(CategoryVolume(kSoundInterface), 0.0f);
    EXPECT_FLOAT_EQ(CategoryVolume(kSoundTutorial), 0.7f);
    // The settings hold the numbers as they came, even outside 0 to 100, although the levels above
    // were limited.
    EXPECT_EQ(config.Settings().fxVolume, 300);
    EXPECT_EQ(config.Settings().uiVolume, -1);

    // Sound off stops the background and forgets the music; on again rebuilds the ambient set.
    driver.Text("SetCheckUseSound", L"false");
    EXPECT_TRUE(recorded->finished);
    EXPECT_TRUE(GetMusicState().currentTrack.empty());
    driver.Text("SetCheckUseSound", L"true");
    // The set is built anew when sound comes back, and not carried over from before it was turned
    // off.
    EXPECT_EQ(GetMusicState().ambient.size(), 10u);
}

TEST_F(OptionsManagerTest, LoadAndDisplayFillTheWindowInTheirOrder)
{
    // Seven different numbers in a row, from 60 to 66, so that two mixed-up sliders cannot pass
    // unnoticed.
    config.SetVolume(60);
    config.SetBgVolume(61);
    config.SetFxVolume(62);
    config.SetUiVolume(63);
    config.SetTutVolume(64);
    config.SetTutorial(1);
    config.StoreInt("speed", 65);
    config.StoreInt("chat_shade", 66);
    config.StoreInt("mouse_selection_mode", 2);
    config.StoreInt("font_base_size", 1);
    config.StoreInt("timestamps", 1);
    // These two are set on the manager and not in the settings. The lists below show them as set
    // here, so loading does not overwrite them.
    manager.critPopup = true;
    manager.mouseZoomToggle = false;

    manager.LoadConfigOptions();
    // Each volume fills its number first and then its slider, both with the same text. Speed fills
    // a number only.
    const std::vector<EmittedValue> load = {
        {"check_usesound_text", L"true"},
        {"check_background_text", L"false"},
        {"check_oralsoap_text", L"true"},
        {"check_framerate_text", L"false"},
        {"check_ignoreinvites_text", L"false"},
        {"check_teammemberstatus_text", L"false"},
        {"check_gfxpolite_text", L"true"},
        {"combo_mouse_selection_mode", L"2"},
        {"combo_font_base_size", L"1"},
        {"check_timestamp_text", L"true"},
        {"static_volume_text", L"60"},
        {"slider_volume_text", L"60"},
        {"static_bgvolume_text", L"61"},
        {"slider_bgvolume_text", L"61"},
        {"static_fxvolume_text", L"62"},
        {"slider_fxvolume_text", L"62"},
        {"static_uivolume_text", L"63"},
        {"slider_uivolume_text", L"63"},
        {"static_tutvolume_text", L"64"},
        {"slider_tutvolume_text", L"64"},
        {"static_speed_text", L"65"},
        {"static_chatshade_text", L"66"},
        {"slider_chatshade_text", L"66"},
        {"check_damagepopup_text", L"false"},
        {"check_critpopup_text", L"true"},
        {"check_scooppopup_text", L"false"},
        {"check_creditspopup_text", L"false"},
        {"check_slavecreditspopup_text", L"false"},
        {"check_slavedamage_text", L"false"},
        {"check_basedamage_text", L"false"},
        {"check_dronedamage_text", L"false"},
        {"check_pain_text", L"false"},
        {"check_trade_text", L"false"},
        {"check_radar_text", L"true"},
        {"check_mission_tracker_text", L"true"},
        {"check_mouse_zoom_toggle", L"false"},
    };
    // The whole log is compared, so a missing, extra, repeated or misplaced value fails the test.
    EXPECT_EQ(values.Log(), load);
    EXPECT_EQ(manager.speed, 65);
    EXPECT_EQ(manager.chatShade, 66);
    // Loading also passes the shade on to the chat window, just once, as a fraction: 66 / 100 =
    // 0.66.
    EXPECT_THAT(chat.shades, ElementsAre(testing::FloatEq(0.66f)));

    // Drops what the load emitted, so the second list holds the display's values alone.
    values.Clear();
    manager.DisplayOptions();
    // Each list box gets its entries, separated by bars, before its selected index, so that the
    // index has something to point at.
    const std::vector<EmittedValue> display = {
        {"combo_tutorial_text", L"None|Text|Text and Voice"},
        {"combo_tutorial_select", L"1"},
        {"check_targetfloaty_text", L"true"},
        {"check_aibasefloaty_text", L"true"},
        {"check_wormholefloaty_text", L"true"},
        {"check_slavefloaty_text", L"false"},
        {"check_dronefloaty_text", L"false"},
        {"combo_mouse_selection_mode_text", L"Standard|Planar|Switchable"},
        {"combo_mouse_selection_mode", L"2"},
        {"combo_font_base_size_text", L"Standard|Larger|Largest"},
        {"combo_font_base_size", L"1"},
        {"check_damagepopup_text", L"false"},
        {"check_critpopup_text", L"true"},
        {"check_scooppopup_text", L"false"},
        {"check_creditspopup_text", L"false"},
        {"check_slavecreditspopup_text", L"false"},
        {"check_slavedamage_text", L"false"},
        {"check_basedamage_text", L"false"},
        {"check_dronedamage_text", L"false"},
        {"check_pain_text", L"false"},
        {"check_trade_text", L"false"},
        {"check_radar_text", L"true"},
        {"check_mission_tracker_text", L"true"},
        {"check_mouse_zoom_toggle", L"false"},
        {"static_chatshade_text", L"66"},
        {"slider_chatshade_text", L"66"},
    };
    EXPECT_EQ(values.Log(), display);
}

TEST_F(OptionsManagerTest, DefaultsSendEveryFlagOffAndLeaveSpeedShadeAndFontSize)
{
    // The stored values are chosen to differ from the defaults, or a reset that does nothing would
    // look like one that works.
    config.StoreInt("speed", 80);
    config.StoreInt("chat_shade", 10);
    config.StoreInt("font_base_size", 2);
    config.SetTutorial(0);
    config.SetUseSound(false);
    config.SetVolume(5);
    config.StoreInt("mouse_selection_mode", 2);
    // The manager was built before these settings were stored, so it has to read them again;
    // otherwise speed and font size could not be seen to survive the reset.
    manager.TakeConfigSnapshot();
    manager.damagePopup = manager.tradePopup = true;
    manager.gfxPolite = true;
    manager.timestamps = false;

    driver.Fire("DefaultOptions");

    ASSERT_EQ(OptionsSent().size(), 1u);
    EXPECT_EQ(OptionsSent()[0], OptionsPayload(AllFlags("false")));
    // "showbasedamage" comes first among the keys, as no other has a letter before the "b" that
    // follows "show".
    const std::vector<uint8_t> start = {'s', 'h', 'o', 'w', 'b', 'a', 's', 'e'};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), OptionsSent()[0].begin()))
        << "keys in ascending order";
    // The handlers' settings are written at once; the members of step 2 wait for a submit.
    EXPECT_TRUE(config.Settings().useSound);
    EXPECT_EQ(config.Settings().volume, 100);
    EXPECT_EQ(config.Settings().bgVolume, 50);
    EXPECT_EQ(config.Settings().tutorial, 2);
    // The member is back at 0 while the setting keeps its 2: this value is one of those that wait
    // for a submit.
    EXPECT_EQ(manager.mouseSelectionMode, 0);
    EXPECT_EQ(config.Settings().mouseSelectionMode, 2);
    EXPECT_TRUE(manager.timestamps);
    EXPECT_FALSE(manager.gfxPolite);
    EXPECT_TRUE(manager.background);
    EXPECT_FALSE(manager.damagePopup || manager.tradePopup);
    // The member is already true, but the window shows the stored setting, which is still false.
    EXPECT_EQ(values.Last("check_timestamp_text"), L"false") << "shown as stored until the next submit";
    EXPECT_EQ(values.Last("check_damagepopup_text"), L"false");
    EXPECT_EQ(values.Last("combo_tutorial_select"), L"2");
    // Not reset.
    EXPECT_EQ(config.Settings().speed, 80);
    EXPECT_EQ(config.Settings().chatShade, 10);
    EXPECT_EQ(config.Settings().fontBaseSize, 2);
    EXPECT_EQ(manager.speed, 80);
    EXPECT_EQ(manager.fontBaseSize, 2);
    // Load then display: the display's list comes after the load's volumes.
    const std::vector<std::wstring> volumes = values.Values("static_volume_text");
    // Exactly one value is expected: the load shows the volume after it was reset to 100, and the
    // display does not show it again.
    EXPECT_THAT(volumes, ElementsAre(L"100"));
}

TEST_F(OptionsManagerTest, ASubmitRightAfterConstructionWritesBackWhatTheSnapshotRead)
{
    // A copy, since the submit changes the config's own settings. The reference below then reads
    // the state after it.
    const ClientSettings before = config.Settings();
    manager.SubmitOptions();
    const ClientSettings& after = config.Settings();
    // The tuples compare field by field in the same order on both sides; a new setting has to be
    // added to both to be covered.
    EXPECT_EQ(std::tie(after.useSound, after.bkrndAuto, after.oralSoap, after.framerate, after.ignoreInvite,
                       after.teamMemberStatus, after.gfxPolite, after.volume, after.bgVolume, after.fxVolume,
                       after.uiVolume, after.tutVolume, after.speed, after.chatShade, after.tutorial,
                       after.mouseSelectionMode, after.fontBaseSize, after.timestamps, after.mouseZoom,
                       after.panGuiRadar, after.missionTracker),
              std::tie(before.useSound, before.bkrndAuto, before.oralSoap, before.framerate,
                       before.ignoreInvite, before.teamMemberStatus, before.gfxPolite, before.volume,
                       before.bgVolume, before.fxVolume, before.uiVolume, before.tutVolume, before.speed,
                       before.chatShade, before.tutorial, before.mouseSelectionMode, before.fontBaseSize,
                       before.timestamps, before.mouseZoom, before.panGuiRadar, before.missionTracker));
    // The floaties lie outside the settings structure and are asked for one by one. Sun, slave and
    // drone start off, the others on.
    for (int32_t kind = kFloatyTarget; kind <= kFloatyDrone; ++kind)
        EXPECT_EQ(config.GetShowFloaties(kind),
                  kind != kFloatySun && kind != kFloatySlave && kind != kFloatyDrone);
    // And the file holds it.
    Config reread{ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)}};
    // A second config reads the file from disk, so this checks what was really saved and not what
    // the first one holds in memory.
    reread.OpenDocument(path);
    reread.Load();
    EXPECT_EQ(reread.Settings().chatShade, 50);
    EXPECT_FALSE(reread.Settings().timestamps);
    // No message box appeared, so the save went through.
    EXPECT_TRUE(boxes.requests.empty());
}

TEST_F(OptionsManagerTest, SubmittedValuesAreAppliedAtOnce)
{
    int32_t dragMode = -1;
    // The static pointer lets the hook reach the local variable without capturing it. It is set
    // anew on each run of the test.
    static int32_t* seen = nullptr;
    seen = &dragMode;
    GetOptionsHooks().setDragSelectionMode = [](int32_t mode) { *seen = mode; };
    driver.Text("SetMouseSelectionMode", L"1");
    driver.Text("SetFontBaseSize", L"Larger");
    driver.Text("SetSliderChatShade", L"25");
    // The font connector has already reloaded the fonts. Clearing the lists leaves only what the
    // submit itself applies.
    host.calls.clear();
    chat.shades.clear();

    driver.Fire("SubmitOptions");
    EXPECT_EQ(dragMode, 1);
    EXPECT_THAT(host.calls, ElementsAre("fonts 1"));
    // The slider's 25 arrives as 25 / 100 = 0.25.
    EXPECT_THAT(chat.shades, ElementsAre(testing::FloatEq(0.25f)));
    EXPECT_EQ(ReadFile(path).find("font_base_size=\"1\"") != std::string::npos, true);

    // The GUI's creation applies them too; other events do not.
    host.calls.clear();
    manager.OnLogicEvent(kLogicEventSetUp);
    EXPECT_TRUE(host.calls.empty());
    manager.OnLogicEvent(kLogicEventGuiCreated);
    EXPECT_THAT(host.calls, ElementsAre("fonts 1"));
}

TEST_F(OptionsManagerTest, ABackgroundVolumeThatDiffersFromTheSettingRestartsTheAmbientSet)
{
    // This sound shows whether the background was restarted: a restart finishes it, otherwise it
    // goes on.
    auto* music =
        static_cast<RecordedSound*>(PlaySoundFile(kSoundBackground, nullptr, 1.0f, true, "bg/a.ogg"));
    ASSERT_NE(music, nullptr);
    manager.ApplyOptions();
    EXPECT_FALSE(music->finished) << "equal volumes keep the background";
    // The member is changed directly. The slider's connector would store the 10 as well, and with
    // member and setting equal there would be no difference left to act on.
    manager.bgVolume = 10;
    manager.ApplyOptions();
    EXPECT_TRUE(music->finished);
    EXPECT_EQ(GetMusicState().ambient.size(), 10u);
}

TEST_F(OptionsManagerTest, AFailedSaveStillSendsTheFlagsShowsTheBoxAndApplies)
{
    // The settings file's place is taken by a folder: writing it fails.
    std::filesystem::remove(path);
    // The document in memory stays intact, so the submit gets as far as writing the file and fails
    // only there.
    std::filesystem::create_directory(path);
    driver.Text("SetDisplayCritPopup", L"true");
    driver.Fire("SubmitOptions");

    ASSERT_EQ(OptionsSent().size(), 1u);
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].caption, L"Error saving the configuration");
    EXPECT_EQ(
        boxes.requests[0].text,
        L"Error saving the configuration, please make sure the game has permission to write to configs/");
    EXPECT_EQ(boxes.requests[0].buttons, kMessageBoxOk);
    // The list is shared by the boxes and the host, so it gives the order of all three steps: one
    // packet was out when the box appeared, and the fonts were reloaded after it.
    EXPECT_THAT(host.calls, ElementsAre("box after 1 packets", "fonts 0"))
        << "sent, then the box, then applied";
    EXPECT_TRUE(manager.critPopup) << "the members keep their values";

    // Without a settings object the box shows the same way.
    host.config = nullptr;
    // The flags do not depend on the settings, so they are sent again even though there is nothing
    // to save to.
    manager.SubmitOptions();
    EXPECT_EQ(boxes.requests.size(), 2u);
    EXPECT_EQ(OptionsSent().size(), 2u);
}

TEST_F(OptionsManagerTest, TheServersOptionsSetEveryFlagAndAMissingOrEmptyKeyTurnsItsFlagOff)
{
    // Some flags are turned on first; without that, a reply that leaves missing keys alone would
    // pass as well.
    for (const char* key : {"SetDisplayDamagePopup", "SetDisplayScoopPopup", "SetDisplayTradePopup",
                            "SetDisplayPainPopup", "SetDisplaySlaveCreditsPopup"})
        driver.Text(key, L"true");
    // Only "showcrit" "true", "showpain" empty, and a key the manager does not know.
    const std::vector<uint8_t> payload = {'s', 'h', 'o', 'w', 'c', 'r', 'i', 't', 0,   't', 'r',
                                          'u', 'e', 0,   's', 'h', 'o', 'w', 'p', 'a', 'i', 'n',
                                          0,   0,   'x', 0,   't', 'r', 'u', 'e', 0};
    // 125 is the server's options message, sent through the real dispatcher to the listener. In
    // the payload the two zeros after "showpain" end the key and its empty value, and the unknown
    // key "x" must not upset the reading of its neighbours.
    DispatchPacket(125, payload);
    EXPECT_TRUE(manager.critPopup);
    for (bool OptionsManager::*flag :
         {&OptionsManager::damagePopup, &OptionsManager::scoopPopup, &OptionsManager::creditsPopup,
          &OptionsManager::slaveCreditsPopup, &OptionsManager::slaveDamagePopup,
          &OptionsManager::baseDamagePopup, &OptionsManager::droneDamagePopup, &OptionsManager::painPopup,
          &OptionsManager::tradePopup})
        EXPECT_FALSE(manager.*flag);
    // Neither the connectors above nor the reply cause a packet; the flags go out with a submit.
    EXPECT_TRUE(OptionsSent().empty()) << "the reply sends nothing back";
    EXPECT_EQ(ReadFile(path).find("showcrit"), std::string::npos);

    // Another message is not the manager's; the answer leaves it to the other listeners.
    struct Other : SCmessage
    {
    } other;
    // The handler checks the type of the message and answers false for one it does not know, with
    // the flags untouched.
    EXPECT_FALSE(manager.OnOptionsReply(other));
    EXPECT_TRUE(manager.critPopup);
}

TEST_F(OptionsManagerTest, ResetTutorialAsksAndClearsOnlyOnAnExplicitYes)
{
    // The hook is a lambda without a capture, so its counter has to be static. It is zeroed at the
    // start for repeated runs and again before each answer.
    static int resets = 0;
    resets = 0;
    GetOptionsHooks().resetTutorial = [] { ++resets; };
    config.SetTutorial(1);
    // Closing the box is an answer of its own and counts like No. Just the explicit Yes runs the
    // hook.
    const std::pair<int32_t, int> answers[] = {
        {kMessageBoxAnsweredYes, 1}, {kMessageBoxAnsweredNo, 0}, {kMessageBoxClosedWithoutAnswer, 0}};
    for (const auto& [answer, expected] : answers)
    {
        resets = 0;
        boxes.answer = answer;
        driver.Fire("ResetTutorial");
        EXPECT_EQ(resets, expected) << answer;
    }
    ASSERT_EQ(boxes.requests.size(), 3u);
    EXPECT_EQ(boxes.requests[0].text, L"Reset the tutorial and start from scratch?");
    EXPECT_EQ(boxes.requests[0].caption, L"");
    EXPECT_EQ(boxes.requests[0].buttons, kMessageBoxYes | kMessageBoxNo);
    EXPECT_EQ(boxes.requests[0].imageFile, "UI/Images/Dialogs/question_mark.png");
    // The reset is left to the hook: the tutorial mode chosen in the options stays at 1.
    EXPECT_EQ(config.Settings().tutorial, 1);

    // Without the tutorial yet, Yes does nothing further.
    GetOptionsHooks().resetTutorial = nullptr;
    boxes.answer = kMessageBoxAnsweredYes;
    driver.Fire("ResetTutorial");
    // The question is still asked without a hook; the hook is looked at only after the answer, and
    // an empty one is not called.
    EXPECT_EQ(boxes.requests.size(), 4u);
}

} // namespace

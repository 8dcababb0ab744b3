/*
 * Runs Config against real settings files in a temporary folder, with a fixed desktop and an
 * in-memory credential store as its platform. The usual path is to write a file or let
 * OpenDocument create one, call Load, and then compare the places where a setting can live: the
 * field in Settings(), the attribute in the XML document in memory and the attribute on disk.
 * Setters act on memory, while destroying a Config writes its document out. The fixture therefore
 * destroys the previous Config before it touches the file, and references taken from that Config
 * end there.
 */
#include "core/config.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "support/killed_at_file_step.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"

namespace
{

// Follows the element's attribute chain, so the names come out in document order. The first-run
// test depends on that, as it compares the order too.
std::vector<std::string> AttributeNames(const TiXmlElement& element)
{
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next())
    {
        names.emplace_back(a->Name());
    }
    return names;
}

// The settings file as it is on disk now.
struct FileOnDisk
{
    // Loading happens once, here, so the object is a snapshot and later writes to the file do not
    // show in it.
    explicit FileOnDisk(const std::string& path) : document(path.c_str()) { loaded = document.LoadFile(); }
    // Dereferences the root without a check, so a test must know that the file loaded and has a
    // `config` root before calling this or Attribute.
    const TiXmlElement& Config() const { return *document.FirstChildElement("config"); }
    // Gives null for an absent attribute. The text belongs to the document and is valid only while
    // this FileOnDisk lives; a temporary is enough inside a single expectation.
    const char* Attribute(const char* name) const { return Config().Attribute(name); }

    TiXmlDocument document;
    bool loaded = false;
};

class ConfigTest : public testing::Test
{
protected:
    // Returns a Config that has opened nothing yet. Any reference from an earlier Make or Open is
    // dangling afterwards.
    Config& Make()
    {
        config_.reset(); // its destructor writes its document
        // Resetting first matters: with the assignment alone, the new Config would be constructed
        // while the old one was still alive and had not yet written its document.
        config_ =
            std::make_unique<Config>(ConfigPlatform{&desktop_, &credentials_, std::chrono::milliseconds(0)});
        return *config_;
    }
    // Replaces the file, after the previous Config has written its document.
    void WriteSettingsFile(const std::string& text)
    {
        // If the old Config were still alive, its destructor would later write its own document
        // over the text placed here.
        config_.reset();
        WriteFile(path_, text);
    }
    // A settings file holding one `config` element with the given content.
    void WriteSettings(const std::string& attributes, const std::string& children = "")
    {
        // Both strings are pasted in as they are, so the caller must pass valid XML with quotes
        // and special characters already escaped.
        WriteSettingsFile("<?xml version=\"1.0\" ?>\n<config " + attributes + ">" + children + "</config>\n");
    }
    // For a file that must already exist and be usable: Created or a failed Load is reported as an
    // error. The expectations do not abort, so the test goes on with whatever was loaded.
    Config& Open()
    {
        Config& config = Make();
        EXPECT_EQ(config.OpenDocument(path_), Config::OpenResult::Loaded);
        EXPECT_TRUE(config.Load());
        return config;
    }

    TempFolder folder_;
    std::string path_ = folder_.File("UserConfig.xml");
    FixedDesktop desktop_{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials_;
    // Declared last so that it is destroyed first. Its destructor still writes into the folder,
    // and the desktop and credential store it points to must exist until then.
    std::unique_ptr<Config> config_;
};

TEST_F(ConfigTest, FirstRunWritesTheDefaultsInTheirOrder)
{
    Config& config = Make();
    ASSERT_EQ(config.OpenDocument(path_), Config::OpenResult::Created);
    EXPECT_TRUE(config.IsFirstRun());
    EXPECT_FALSE(std::filesystem::exists(path_ + ".bad"));

    // Read while the Config is still alive, so this shows that creating the file writes it at once
    // and does not wait for the destructor.
    const FileOnDisk file(path_);
    ASSERT_TRUE(file.loaded);
    // The order is part of the expectation, so a new default has to be added here at its place in
    // the file. Some settings, such as camera_distance and timestamps, have no attribute until
    // something sets them.
    const std::vector<std::string> expected = {"show_taskbar",
                                               "oral_soap",
                                               "show_startup_options",
                                               "show_server",
                                               "use_steam_login",
                                               "host",
                                               "port",
                                               "login",
                                               "save_password",
                                               "password",
                                               "default_char",
                                               "webserver",
                                               "team_member_status",
                                               "ignore_invite",
                                               "use_sound",
                                               "volume",
                                               "bg_volume",
                                               "fx_volume",
                                               "ui_volume",
                                               "tut_volume",
                                               "speed",
                                               "chat_shade",
                                               "bkrnd_auto",
                                               "gfx_bkgrnd",
                                               "hardware_cursor",
                                               "tutorial",
                                               "framerate",
                                               "window_x0",
                                               "window_y0",
                                               "window_x1",
                                               "window_y1",
                                               "window_maximized",
                                               "gfx_polite",
                                               "gfx_colored_starmap",
                                               "show_floatys",
                                               "fpscap",
                                               "renderbg",
                                               "detachpresent",
                                               "lagkiller",
                                               "frameskip",
                                               "OptimisedGuiRender",
                                               "HDR",
                                               "SSAO",
                                               "PanGuiRadar",
                                               "MissionTracker",
                                               "show_floaties_target",
                                               "show_floaties_base",
                                               "show_floaties_wormhole",
                                               "show_floaties_sun",
                                               "show_floaties_slave",
                                               "show_floaties_team_base",
                                               "show_floaties_drone",
                                               "mouse_selection_mode",
                                               "font_base_size",
                                               "autoFinishCompleteMissions",
                                               "showItemSetTooltipInfo",
                                               "mouse_zoom"};
    EXPECT_EQ(AttributeNames(file.Config()), expected);
    EXPECT_STREQ(file.Attribute("port"), "3030");
    EXPECT_STREQ(file.Attribute("oral_soap"), "1");
    // The same -1 that the window fields hold after loading an incomplete rectangle.
    EXPECT_STREQ(file.Attribute("window_x0"), "-1");
    EXPECT_STREQ(file.Attribute("password"), "");
    EXPECT_STREQ(file.Attribute("host"), kDefaultGameHost);

    // The two `device` elements differ only by position: the first holds the startup window's
    // graphics, the second the game's.
    const TiXmlElement* startup = file.Config().FirstChildElement("device");
    ASSERT_NE(startup, nullptr);
    EXPECT_STREQ(startup->Attribute("res_x"), "380");
    EXPECT_STREQ(startup->Attribute("res_y"), "355");
    // Floats are written with six decimals, so the text has to match to the last zero.
    EXPECT_STREQ(startup->Attribute("far_clipping"), "15000.000000");
    EXPECT_STREQ(startup->Attribute("drivertype"), "OPENGL");
    const TiXmlElement* game = startup->NextSiblingElement("device");
    ASSERT_NE(game, nullptr);
    EXPECT_STREQ(game->Attribute("res_x"), "1024");
    const TiXmlElement* files = file.Config().FirstChildElement("files");
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(AttributeNames(*files).size(), 26u);
    EXPECT_STREQ(files->Attribute("defaultFont_font"), "UI/Fonts/default.png");
    EXPECT_STREQ(files->Attribute("largeBoldFont_font"), "UI/Fonts/largeBold.xml");
    const TiXmlElement* controller = file.Config().FirstChildElement("controller");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->FirstChild(), nullptr);

    ASSERT_TRUE(config.Load());
    EXPECT_EQ(config.GetStartupGraphicsSettings().width, 380);
    // The file says 355 but the loaded height is 375, so the field and the attribute are
    // deliberately checked against different numbers.
    EXPECT_EQ(config.GetStartupGraphicsSettings().height, 375);
    EXPECT_EQ(config.GetTutorialFont(), "UI/Fonts/tutorial.png|14at");
    EXPECT_EQ(config.GetFont(FontSlot::SmallFont), "UI/Fonts/sans_14px.xml");
}

TEST_F(ConfigTest, AnUnusableFileIsKeptBesideAndReplacedByTheDefaults)
{
    // Three ways to be unusable: XML that is cut off, an empty file, and well-formed XML with the
    // wrong root element.
    for (const std::string bad : {"<config port=\"1\"", "", "<settings port=\"1\"/>"})
    {
        SCOPED_TRACE(bad);
        WriteSettingsFile(bad);
        Config& config = Make();
        EXPECT_EQ(config.OpenDocument(path_), Config::OpenResult::Created);
        EXPECT_TRUE(config.IsFirstRun());
        // The copy must match byte for byte. Each pass also has to replace the .bad file left by
        // the pass before.
        EXPECT_EQ(ReadFile(path_ + ".bad"), bad);
        EXPECT_TRUE(FileOnDisk(path_).loaded);
        EXPECT_TRUE(config.Load());
    }
}

TEST_F(ConfigTest, AnUnwritableFolderReportsTheFailedCreation)
{
    Config& config = Make();
    // The parent folder does not exist, so the file cannot be written. The defaults remain as a
    // document in memory, which is why Load still succeeds below.
    EXPECT_EQ(config.OpenDocument(folder_.File("missing/UserConfig.xml")), Config::OpenResult::CreateFailed);
    EXPECT_TRUE(config.IsFirstRun());
    EXPECT_TRUE(config.Load());
}

TEST_F(ConfigTest, JunkAndMissingValuesKeepTheirDefaultsAndNothingElseIsLost)
{
    // Each value fails in its own way: no digits, too large for 32 bits, not a number, too large
    // for a float, or empty. The unknown attributes and the `extras` element are there to show
    // that they survive a save.
    WriteSettings(
        "port=\"abc\" volume=\"99999999999\" camera_distance=\"nan\" GuiGalaxyMapZoom=\"1e300\" "
        "oral_soap=\"0\" login=\"pilot\" speed=\" 70 km\" future_option=\"7\" use_sound=\"\"",
        "<device res_x=\"wide\" drivertype=\"opengl\"/><device res_x=\"1600\" aa=\"x\" bogus=\"1\"/>"
        "<extras keep=\"me\"/>");
    Config& config = Open();
    const ClientSettings& settings = config.Settings();
    EXPECT_EQ(settings.port, 3030);
    EXPECT_EQ(settings.volume, 50);
    EXPECT_EQ(settings.cameraDistance, 1000.0f);
    EXPECT_EQ(settings.guiGalaxyMapZoom, 10.0f);
    EXPECT_TRUE(settings.useSound);
    EXPECT_FALSE(settings.oralSoap);
    EXPECT_EQ(settings.login, "pilot");
    // The leading space is skipped and reading stops at the next one, so " 70 km" gives 70, where
    // the wholly unreadable "abc" gives the default.
    EXPECT_EQ(settings.speed, 70); // read as "%d" reads it
    EXPECT_EQ(settings.chatShade, 50);
    // 1600 comes from the second `device` element, so the junk in the first one did not shift or
    // spoil the reading of the second.
    EXPECT_EQ(config.GetGraphicsSettings().width, 1600);
    EXPECT_EQ(config.GetGraphicsSettings().antiAlias, 0);
    EXPECT_EQ(config.GetStartupGraphicsSettings().driverType, kDefaultDriverType);

    config_.reset(); // writes the document
    const FileOnDisk file(path_);
    ASSERT_TRUE(file.loaded);
    EXPECT_STREQ(file.Attribute("future_option"), "7");
    // Falling back to a default changes only the field. The document keeps the text as it was
    // written, so saving does not replace "abc" with 3030.
    EXPECT_STREQ(file.Attribute("port"), "abc");
    EXPECT_STREQ(file.Attribute("camera_distance"), "nan");
    const TiXmlElement* game = file.Config().FirstChildElement("device")->NextSiblingElement("device");
    EXPECT_STREQ(game->Attribute("bogus"), "1");
    EXPECT_STREQ(file.Config().FirstChildElement("extras")->Attribute("keep"), "me");
}

TEST_F(ConfigTest, LoadFitsTheStoredWindowRectangle)
{
    struct Case
    {
        std::string attributes;
        std::tuple<int, int, int, int, bool> expected;
    };
    // In the first case a 100 x 100 window grows to 200 x 200 from its top left corner, so 110
    // becomes 210. The second keeps its 1000 x 800 size but moves to 0, 0. Centring gives (1920 -
    // 1024) / 2 = 448 and (1040 - 720) / 2 = 160. The far corner fails because 2147483647 + 5
    // exceeds a 32-bit width. If one of the five values is missing or unreadable, the whole group
    // is ignored, including a valid maximized flag.
    const Case cases[] = {
        {"window_x0=\"10\" window_y0=\"20\" window_x1=\"110\" window_y1=\"120\" window_maximized=\"1\"",
         {10, 20, 210, 220, true}},
        {"window_x0=\"-50\" window_y0=\"-30\" window_x1=\"950\" window_y1=\"770\" window_maximized=\"0\"",
         {0, 0, 1000, 800, false}},
        // Zero width: 1024 x 720 centred in the work area.
        {"window_x0=\"5\" window_y0=\"5\" window_x1=\"5\" window_y1=\"500\" window_maximized=\"0\"",
         {448, 160, 1472, 880, false}},
        // A far corner beyond 32 bits is no window either.
        {"window_x0=\"-5\" window_y0=\"0\" window_x1=\"2147483647\" window_y1=\"500\" window_maximized=\"0\"",
         {448, 160, 1472, 880, false}},
        {"window_x0=\"10\" window_y0=\"20\" window_x1=\"110\" window_maximized=\"1\"",
         {-1, -1, -1, -1, false}},
        {"window_x0=\"10\" window_y0=\"20\" window_x1=\"110\" window_y1=\"120\" window_maximized=\"yes\"",
         {-1, -1, -1, -1, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        WriteSettings(c.attributes);
        // The reference points into the fixture's current Config and is valid until the next pass
        // writes its file.
        const ClientSettings& s = Open().Settings();
        EXPECT_EQ(std::make_tuple(s.windowX0, s.windowY0, s.windowX1, s.windowY1, s.windowMaximized),
                  c.expected);
    }
}

TEST_F(ConfigTest, FitWindowRectCentresAroundTheOriginWithoutAWorkArea)
{
    // Config holds a pointer to desktop_, so the replacement is assigned into the same object,
    // before Make.
    desktop_ = FixedDesktop(std::nullopt);
    Config& config = Make();
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    config.FitWindowRect(x0, y0, x1, y1, false);
    // A rectangle of zero size falls back to 1024 x 720, and without a work area half of each lies
    // on either side of the origin: -512 to 512 and -360 to 360.
    EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(-512, -360, 512, 360));

    // Centring keeps a valid rectangle's (fitted) size.
    x0 = 100, y0 = 100, x1 = 200, y1 = 500;
    // The width of 100 is raised to 200 and the height of 400 is kept, so the result runs from
    // -100 to 100 and from -200 to 200. The old position is dropped.
    config.FitWindowRect(x0, y0, x1, y1, true);
    EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(-100, -200, 100, 200));
}

TEST_F(ConfigTest, SettersWriteTheDocumentButNotTheFile)
{
    Make().OpenDocument(path_);
    config_->Load();
    config_->SetVolume(70);
    // The setter counts from 0 while the getter's kinds start one higher, so index 1 is
    // kFloatyBase.
    config_->SetShowFloaties(false, 1);
    config_->SetCameraDistance(1234.5f);
    // The rectangle is fitted before it is stored: the 100 x 100 window becomes 200 x 200, and
    // both the field and the attribute get the fitted corners.
    config_->SetWindowRect(10, 20, 110, 120);
    // Writes only the attribute. The field follows at the next load, which is why speed is still
    // 50 below and 10 after rereading.
    config_->SetInt("speed", 10);

    EXPECT_EQ(config_->Settings().volume, 70);
    EXPECT_FALSE(config_->GetShowFloaties(kFloatyBase));
    EXPECT_EQ(config_->Settings().windowX1, 210);
    EXPECT_EQ(config_->Settings().speed, 50); // SetInt changes no field
    const TiXmlElement& inMemory = *config_->GetDocument()->FirstChildElement("config");
    EXPECT_STREQ(inMemory.Attribute("volume"), "70");
    EXPECT_STREQ(inMemory.Attribute("show_floaties_base"), "0");
    EXPECT_STREQ(inMemory.Attribute("camera_distance"), "1234.500000");
    EXPECT_STREQ(inMemory.Attribute("window_y1"), "220");
    EXPECT_STREQ(inMemory.Attribute("speed"), "10");
    // The file still holds the default from its creation, although the field and the document
    // already say 70.
    EXPECT_STREQ(FileOnDisk(path_).Attribute("volume"), "50");

    ASSERT_TRUE(config_->GetDocument()->SaveFile());
    // Open destroys the Config that made the changes before it reads, so the values checked next
    // come from the file and not from old fields.
    const Config& reread = Open();
    EXPECT_EQ(reread.Settings().volume, 70);
    EXPECT_FALSE(reread.GetShowFloaties(kFloatyBase));
    EXPECT_EQ(reread.Settings().cameraDistance, 1234.5f);
    EXPECT_EQ(reread.Settings().speed, 10);
}

TEST_F(ConfigTest, StoreIntSetsTheFieldOfItsKeyAndTheAttribute)
{
    Make().OpenDocument(path_);
    config_->Load();
    config_->StoreInt("timestamps", 1);
    config_->StoreInt("font_base_size", 2);
    // A key without a field is no error: the value is kept as an attribute and no field is
    // touched. For known keys StoreInt updates both, where SetInt leaves the field alone.
    config_->StoreInt("no_such_setting", 7);
    EXPECT_TRUE(config_->Settings().timestamps);
    EXPECT_EQ(config_->Settings().fontBaseSize, 2);
    const TiXmlElement& inMemory = *config_->GetDocument()->FirstChildElement("config");
    EXPECT_STREQ(inMemory.Attribute("timestamps"), "1");
    EXPECT_STREQ(inMemory.Attribute("font_base_size"), "2");
    EXPECT_STREQ(inMemory.Attribute("no_such_setting"), "7");
}

TEST_F(ConfigTest, AClientKilledWhileSavingLeavesTheOldFileOrTheNewOneWhole)
{
    Make().OpenDocument(path_);
    // The value the file must hold after each kill. It starts at the default that the newly
    // created file contains.
    int32_t volume = 50;
    for (FileReplaceStep step : kFileReplaceSteps)
    {
        Open();
        ASSERT_TRUE(RunKilledAtFileStep(step,
                                        [&]
                                        {
                                            // One more than the file holds, so the old and the new
                                            // file can be told apart. Destroying the Config is
                                            // what starts the save that gets killed.
                                            config_->SetVolume(volume + 1);
                                            config_.reset();
                                        }));
        // From the rename on, the new file is in place and its value is the expected one. At any
        // other step the old file must still be there with the old value.
        if (step == FileReplaceStep::Renamed)
            ++volume;
        const FileOnDisk file(path_);
        // Loading at all is half of the promise: a partly written file would fail here before its
        // value is compared.
        ASSERT_TRUE(file.loaded) << "killed at step " << static_cast<int>(step);
        EXPECT_EQ(file.Attribute("volume"), std::to_string(volume)) << "killed at step " << static_cast<int>(step);
    }
}

TEST_F(ConfigTest, FloatyKindsOutsideTheListCountAsShown)
{
    Config& config = Make();
    for (int32_t kind = kFloatyTarget; kind <= kFloatyDrone; ++kind)
    {
        // The setter takes the position counted from 0, the getter the kind itself, hence kind -
        // 1. No document is open, so this works on the fields alone.
        config.SetShowFloaties(false, kind - 1);
        EXPECT_FALSE(config.GetShowFloaties(kind)) << kind;
    }
    // Every listed kind is hidden by now, so a true for 0 or 8 cannot come from a neighbouring
    // entry.
    EXPECT_TRUE(config.GetShowFloaties(0));
    EXPECT_TRUE(config.GetShowFloaties(8));
}

TEST_F(ConfigTest, WithoutADocumentSettersChangeOnlyTheirField)
{
    Config& config = Make();
    // There is nothing to load from until OpenDocument has been called, and Load reports that with
    // false.
    EXPECT_FALSE(config.Load());
    config.SetTutorial(0);
    // SetInt writes only to the document. With none open it has no effect, and the 0 from
    // SetTutorial stays.
    config.SetInt("tutorial", 1);
    EXPECT_EQ(config.Settings().tutorial, 0);
    EXPECT_EQ(config.GetControllerElement(), nullptr);
}

TEST_F(ConfigTest, ControllerElementIsCreatedOnce)
{
    WriteSettings("");
    Config& config = Open();
    // The file has no `controller` element, so the first call has to add it. The second must find
    // that one, or each call would add another to the saved file.
    TiXmlElement* controller = config.GetControllerElement();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(config.GetControllerElement(), controller);
}

TEST_F(ConfigTest, LoadReadsFilesAndReplacesTheRetiredHost)
{
    // The retired host is swapped during loading. The `files` element names only some of its
    // paths, so the skin path below has to come from the defaults.
    WriteSettings(
        std::string("host=\"") + kRetiredGameHost + "\"",
        "<files strings=\"UI/XML/StringTables/strings_de.xml\" tooltipFont_font=\"UI/Fonts/tip.xml\" "
        "tutorial_font=\"UI/Fonts/tut.png\" tutorial_font_extra_info=\"|12\"/>");
    const Config& config = Open();
    EXPECT_EQ(config.Settings().host, kDefaultGameHost);
    EXPECT_EQ(config.GetStringsPath(), "UI/XML/StringTables/strings_de.xml");
    EXPECT_EQ(config.GetSkinPath(), "UI/XML/skin.xml");
    EXPECT_EQ(config.GetFont(FontSlot::TooltipFont), "UI/Fonts/tip.xml");
    // The tutorial font is joined from two attributes, the path and the extra info:
    // "UI/Fonts/tut.png" + "|12".
    EXPECT_EQ(config.GetTutorialFont(), "UI/Fonts/tut.png|12");
}

TEST_F(ConfigTest, TheGameWebSiteIsTheWebServerSettingElseTheProductsSite)
{
    // A null Config is allowed and leads to the product's site, as does an empty setting further
    // down.
    EXPECT_EQ(GameWebSiteHost(nullptr), kProductWebsite);
    WriteSettings("webserver=\"\"");
    EXPECT_EQ(GameWebSiteHost(&Open()), kProductWebsite);
    WriteSettings("webserver=\"teams.example\"");
    EXPECT_EQ(GameWebSiteHost(&Open()), "teams.example");
}

TEST_F(ConfigTest, TheOldAiBaseFloatySwitchIsTakenOverOnce)
{
    // The two switches disagree on purpose: the old one says hidden, and its 0 must win over the 1
    // of the newer attribute.
    WriteSettings("show_floaties_base=\"1\" show_floaties_aibase=\"0\"");
    Config& config = Open();
    EXPECT_FALSE(config.GetShowFloaties(kFloatyBase));
    const TiXmlElement* element = config.GetDocument()->FirstChildElement("config");
    // The old attribute has to go. If it stayed in the file, the next load would apply it again
    // and undo a later change by the player.
    EXPECT_EQ(element->Attribute("show_floaties_aibase"), nullptr);
    EXPECT_STREQ(element->Attribute("show_floaties_base"), "0");
}

TEST_F(ConfigTest, ThePasswordGoesToTheKeyringAndNeverIntoTheFile)
{
    Make().OpenDocument(path_);
    config_->Load();
    // The secret is filed under host and login together, so both are set before the password.
    // Otherwise it would be stored under a different pair.
    config_->SetHost("game.example");
    config_->SetLogin("pilot");
    config_->SetPassword("s3cret");
    EXPECT_EQ(config_->GetPassword(), "s3cret");
    EXPECT_EQ(credentials_.SecretOf("game.example", "pilot"), "s3cret");
    EXPECT_STREQ(config_->GetDocument()->FirstChildElement("config")->Attribute("password"), "");

    // Destroying the Config writes the file, so the search below covers the final text, and the
    // password read after that has to come from the credential store.
    config_.reset();
    EXPECT_EQ(ReadFile(path_).find("s3cret"), std::string::npos);
    EXPECT_EQ(Open().GetPassword(), "s3cret");

    // The login window passes an empty password when the player no longer wants it saved.
    config_->SetSavePassword(false);
    // An empty password removes the stored entry and does not save an empty one, so the store ends
    // up with nothing in it.
    config_->SetPassword("");
    EXPECT_TRUE(credentials_.secrets.empty());
}

TEST_F(ConfigTest, APasswordInAnOldFileMovesToTheKeyring)
{
    WriteSettings(
        "host=\"game.example\" login=\"pilot\" save_password=\"1\" password=\"hunter2\" volume=\"60\"");
    // Loading alone moves the password: no setter is called, yet the store has it afterwards under
    // the file's host and login.
    Config& config = Open();
    EXPECT_EQ(config.GetPassword(), "hunter2");
    EXPECT_EQ(credentials_.SecretOf("game.example", "pilot"), "hunter2");
    // Blanked on disk at once, with the other settings as they were.
    const FileOnDisk file(path_);
    // The Config is still alive, so the blanked attribute was written during loading. Waiting for
    // the destructor would leave the plain password on disk if the client were killed.
    EXPECT_STREQ(file.Attribute("password"), "");
    EXPECT_STREQ(file.Attribute("volume"), "60");
}

TEST_F(ConfigTest, ThePasswordIsLookedUpOnceAndOnlyWhenSaved)
{
    // The store belongs to the fixture and outlives each Config, so the secret is present in both
    // halves and the lookup list runs on across them.
    credentials_.secrets[{"game.example", "pilot"}] = "s3cret";
    WriteSettings("host=\"game.example\" login=\"pilot\" save_password=\"0\"");
    EXPECT_EQ(Open().GetPassword(), "");
    // With save_password at 0 the store is not even asked, although it holds a matching secret.
    EXPECT_TRUE(credentials_.lookups.empty());

    WriteSettings("host=\"game.example\" login=\"pilot\" save_password=\"1\"");
    Config& config = Open();
    config.SetGraphicsSettings(config.GetGraphicsSettings()); // loads the settings again
    EXPECT_EQ(config.GetPassword(), "s3cret");
    // The settings were loaded twice and the password was read, but one lookup has to serve them
    // all.
    EXPECT_EQ(credentials_.lookups.size(), 1u);
}

TEST_F(ConfigTest, AKeyringThatDoesNotAnswerLeavesThePasswordEmpty)
{
    credentials_.secrets[{"game.example", "pilot"}] = "s3cret";
    // The secret is present, so the empty result comes from the store not answering and not from a
    // missing entry.
    credentials_.answers = false;
    WriteSettings("host=\"game.example\" login=\"pilot\" save_password=\"1\"");
    EXPECT_EQ(Open().GetPassword(), "");
}

// Records the calls in order and remembers the last switch position, since what Config calls
// depends on whether the tracker is on.
class FakeMissionTracker final : public MissionTrackerLink
{
public:
    bool IsTrackerOn() const override { return on; }
    void SetTrackerOn(bool value) override
    {
        calls.push_back(value ? "on" : "off");
        on = value;
    }
    void FlushPendingUpdates() override { calls.push_back("flush"); }
    void ReapplyPending() override { calls.push_back("reapply"); }

    bool on = true;
    std::vector<std::string> calls;
};

TEST_F(ConfigTest, NeighboursFollowTheirSettings)
{
    Config& config = Make();
    // Without neighbours the setters must cope with having nobody to inform and still change their
    // own fields.
    config.SetMissionTracker(false); // no tracker yet
    config.SetPanGuiRadar(false);
    EXPECT_FALSE(config.Settings().missionTracker);

    // Static because the callbacks below capture nothing. Both objects are reset before use in
    // case the test runs more than once in a process.
    static FakeMissionTracker tracker;
    static std::vector<bool> radarPans;
    tracker = {};
    radarPans.clear();
    config.SetNeighbours({[](bool pan) { radarPans.push_back(pan); },
                          []() -> MissionTrackerLink* { return &tracker; }});
    config.SetMissionTracker(false);
    config.SetMissionTracker(false);
    config.SetMissionTracker(true);
    config.SetPanGuiRadar(true);
    // Switching off flushes first, while the tracker is still on. The second switch-off finds it
    // already off and skips the flush, and switching on reapplies what is pending only afterwards.
    EXPECT_EQ(tracker.calls, (std::vector<std::string>{"flush", "off", "off", "on", "reapply"}));
    // Holds just the last call: the false set before the neighbours were known is not passed on
    // when they are registered.
    EXPECT_EQ(radarPans, std::vector<bool>{true});
}

} // namespace

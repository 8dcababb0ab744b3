/*
 * Tests the graphics settings record: its way to and from the attributes of an XML element, its
 * translation into material defaults for the engine, and the use Config makes of both. The first
 * tests work on a bare record and element. The later ones run a Config on a temporary folder, with
 * a hook that collects each set of defaults it hands out. Config takes these settings from the
 * second `device` element and writes them back there, so several checks make sure that the first
 * one is neither used nor changed.
 */
#include "core/graphics_settings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "core/config.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"

namespace
{

TEST(GraphicsSettingsTest, SavesEveryAttributeInOrderAndReadsThemBack)
{
    GraphicsSettings settings;
    settings.driverType = kDriverDirect3D9;
    settings.graphicsLevel = kGraphicsVeryHigh;
    settings.farClipping = 12345.5f;
    settings.width = 1920;
    settings.height = 1080;
    settings.bitDepth = 16;
    settings.anisotropic = true;
    settings.antiAlias = 4;
    settings.ambientLevel = 0.25;
    settings.textureSpeed = false;

    TiXmlElement device("device");
    settings.Save(device);
    std::vector<std::string> names;
    // TinyXML keeps attributes in the order in which they were first set, so this walk gives the
    // order in which Save wrote them.
    for (const TiXmlAttribute* a = device.FirstAttribute(); a != nullptr; a = a->Next())
    {
        names.emplace_back(a->Name());
    }
    const std::vector<std::string> expected = {"drivertype",
                                               "graphics_level",
                                               "far_clipping",
                                               "fullscreen",
                                               "use_desktop_resolution",
                                               "res_x",
                                               "res_y",
                                               "bitdepth",
                                               "ambientlvl",
                                               "vsync",
                                               "ddstextures",
                                               "preloadtextures",
                                               "lowqualitytexture",
                                               "lowqualitymodel",
                                               "bi",
                                               "tri",
                                               "ani",
                                               "gouraud",
                                               "aa",
                                               "mip",
                                               "tex16",
                                               "tex32",
                                               "tex_qual",
                                               "tex_speed"};
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(device.Attribute("drivertype"), "DIRECT3D9");
    EXPECT_STREQ(device.Attribute("graphics_level"), "VERY_HIGH");
    // Numbers with a fraction are written with six decimals. Both 12345.5 and 0.25 are exact in
    // binary, so the text loses nothing and the values read back can be compared exactly.
    EXPECT_STREQ(device.Attribute("far_clipping"), "12345.500000");
    EXPECT_STREQ(device.Attribute("ambientlvl"), "0.250000");

    // A fresh record starts with other values, for example width 1024 and far clipping 20000, so
    // attributes that Load skipped would be noticed.
    GraphicsSettings read;
    read.Load(device);
    EXPECT_EQ(read.driverType, kDriverDirect3D9);
    EXPECT_EQ(read.graphicsLevel, kGraphicsVeryHigh);
    EXPECT_EQ(read.farClipping, 12345.5f);
    EXPECT_EQ(read.width, 1920);
    EXPECT_EQ(read.bitDepth, 16);
    EXPECT_TRUE(read.anisotropic);
    EXPECT_EQ(read.antiAlias, 4);
    EXPECT_EQ(read.ambientLevel, 0.25);
    EXPECT_FALSE(read.textureSpeed);
}

TEST(GraphicsSettingsTest, WordsOutsideTheListsAreWrittenAsTheFallback)
{
    struct Case
    {
        // Plain integers, so that a case can hold a number with no word of its own.
        int32_t driver;
        int32_t level;
        const char* driverWord;
        const char* levelWord;
    };
    // Numbers above the lists (99 and 7) and below them (-1) are written as SOFTWARE and LOW, so
    // Save still puts a known word in the file. The last case shows that valid numbers other than
    // the fallback keep their own words.
    for (const Case& c :
         {Case{kDriverSoftware, kGraphicsLow, "SOFTWARE", "LOW"}, Case{99, 7, "SOFTWARE", "LOW"},
          Case{-1, -1, "SOFTWARE", "LOW"}, Case{kDriverNull, kGraphicsMedium, "NULL", "MEDIUM"}})
    {
        GraphicsSettings settings;
        settings.driverType = c.driver;
        settings.graphicsLevel = c.level;
        TiXmlElement device("device");
        settings.Save(device);
        EXPECT_STREQ(device.Attribute("drivertype"), c.driverWord);
        EXPECT_STREQ(device.Attribute("graphics_level"), c.levelWord);
    }
}

TEST(GraphicsSettingsTest, UnknownOrUnreadableValuesKeepTheField)
{
    TiXmlElement device("device");
    for (const char* word : {"opengl", "", "VULKAN"})
    {
        device.SetAttribute("drivertype", word);
        device.SetAttribute("graphics_level", "high");
        device.SetAttribute("res_x", "wide");
        // The C library's number parsing accepts "inf", so this text needs to be refused on
        // purpose; the far clipping distance stays at 20000.
        device.SetAttribute("far_clipping", "inf");
        device.SetAttribute("bi", "");
        GraphicsSettings settings;
        // Deliberately not the SOFTWARE that Save falls back to, so a field that was kept can be
        // told from one that was replaced.
        settings.driverType = kDriverBurningsVideo;
        settings.Load(device);
        EXPECT_EQ(settings.driverType, kDriverBurningsVideo) << word;
        EXPECT_EQ(settings.graphicsLevel, kGraphicsLow);
        EXPECT_EQ(settings.width, 1024);
        EXPECT_EQ(settings.farClipping, 20000.0f);
        EXPECT_TRUE(settings.bilinear);
    }
}

TEST(GraphicsSettingsTest, MaterialDefaultsFollowTheRecord)
{
    struct Case
    {
        int32_t antiAlias;
        uint8_t mode;
    };
    // The mode changes in two steps: 0 for anything below 2, negative numbers included, then 5
    // from 2 on and 15 from 5 on. The cases sit on both sides of each step.
    for (const Case& c :
         {Case{-3, 0}, Case{0, 0}, Case{1, 0}, Case{2, 5}, Case{4, 5}, Case{5, 15}, Case{8, 15}})
    {
        GraphicsSettings settings;
        settings.antiAlias = c.antiAlias;
        EXPECT_EQ(MaterialDefaultsFor(settings, false).antiAliasingMode, c.mode) << c.antiAlias;
    }

    GraphicsSettings settings;
    settings.bilinear = false;
    settings.anisotropic = true;
    // With false as the second argument, Gouraud shading and the settings mark stay empty, which
    // is different from being set to false. With true, both are filled in.
    const EngineMaterialDefaults partial = MaterialDefaultsFor(settings, false);
    EXPECT_FALSE(partial.bilinearFilter);
    EXPECT_TRUE(partial.trilinearFilter);
    EXPECT_EQ(partial.anisotropy, 16);
    EXPECT_FALSE(partial.gouraudShading.has_value());
    EXPECT_FALSE(partial.setBySettings.has_value());
    const EngineMaterialDefaults complete = MaterialDefaultsFor(settings, true);
    // An empty optional is not equal to true, so these lines check both that a value is present
    // and what it is.
    EXPECT_EQ(complete.gouraudShading, true);
    EXPECT_EQ(complete.setBySettings, true);
}

// Config's side: the hook and the second `device` element.
class ApplyGraphicsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The hook holds a pointer to this fixture and adds to applied_, so a test can count the
        // sets as well as look into them.
        SetEngineMaterialDefaultsHook([this](const EngineMaterialDefaults& values)
                                      { applied_.push_back(values); });
    }
    // The hook must go before the fixture does, or a later call would use a destroyed object.
    void TearDown() override { SetEngineMaterialDefaultsHook(nullptr); }

    // Index 0 gives the first `device` element and any other index the second, or null if there is
    // none. The document must already have a `config` element with at least one `device`. The
    // returned pointer belongs to the document.
    static const TiXmlElement* Device(Config& config, int index)
    {
        const TiXmlElement* device =
            config.GetDocument()->FirstChildElement("config")->FirstChildElement("device");
        return index == 0 ? device : device->NextSiblingElement("device");
    }

    TempFolder folder_;
    FixedDesktop desktop_{std::nullopt};
    MemoryCredentialStore credentials_;
    // Declared after desktop_ and credentials_ because it is given their addresses: members are
    // built in order of declaration and destroyed in reverse, so both outlive it.
    Config config_{ConfigPlatform{&desktop_, &credentials_, std::chrono::milliseconds(0)}};
    std::vector<EngineMaterialDefaults> applied_;
};

TEST_F(ApplyGraphicsTest, LoadHandsTheGameWindowsDefaultsToTheEngine)
{
    const std::string path = folder_.File("UserConfig.xml");
    // The two elements differ on purpose: aa 3 in the second gives mode 5, while aa 0 in the first
    // would give mode 0.
    WriteFile(path, "<config><device aa=\"0\"/><device aa=\"3\" bi=\"0\" tri=\"1\" gouraud=\"0\"/></config>");
    ASSERT_EQ(config_.OpenDocument(path), Config::OpenResult::Loaded);
    ASSERT_TRUE(config_.Load());
    EngineMaterialDefaults expected;
    expected.antiAliasingMode = 5;
    expected.bilinearFilter = false;
    expected.trilinearFilter = true;
    // The complete set turns Gouraud shading on even though the file has gouraud="0".
    expected.gouraudShading = true;
    expected.setBySettings = true;
    // Comparing the whole list also checks that Load called the hook exactly once.
    EXPECT_EQ(applied_, std::vector{expected});
}

TEST_F(ApplyGraphicsTest, SetGraphicsSettingsWritesTheSecondDeviceAndReadsEverythingBack)
{
    // The temporary folder has no such file yet, and the test relies on the configuration then
    // holding both `device` elements.
    config_.OpenDocument(folder_.File("UserConfig.xml"));
    config_.Load();
    // Load has already called the hook, so its set is dropped and the count below covers
    // SetGraphicsSettings alone.
    applied_.clear();
    // The first element is kept as printed text, since a pointer would only show its later state.
    // The end of the test prints it again and compares.
    const std::string startupBefore = [&]
    {
        TiXmlPrinter printer;
        Device(config_, 0)->Accept(&printer);
        return std::string(printer.CStr());
    }();

    // Starting from the current settings means that only the four fields below differ from what
    // was loaded.
    GraphicsSettings settings = config_.GetGraphicsSettings();
    settings.anisotropic = true;
    settings.width = 1600;
    settings.bitDepth = 16;
    settings.driverType = kDriverDirect3D9;
    config_.SetGraphicsSettings(settings);

    ASSERT_EQ(applied_.size(), 2u);
    EXPECT_FALSE(applied_[0].setBySettings.has_value()); // the record alone
    EXPECT_EQ(applied_[1].setBySettings, true);          // then Load's complete set
    for (const EngineMaterialDefaults& values : applied_)
    {
        EXPECT_TRUE(values.trilinearFilter);
        EXPECT_EQ(values.anisotropy, 16);
    }
    // The new values must be found in the document itself and, through the getter further down, in
    // the record read back from it.
    EXPECT_STREQ(Device(config_, 1)->Attribute("res_x"), "1600");
    EXPECT_STREQ(Device(config_, 1)->Attribute("bitdepth"), "16");
    EXPECT_STREQ(Device(config_, 1)->Attribute("drivertype"), "DIRECT3D9");
    EXPECT_EQ(config_.GetGraphicsSettings().width, 1600);
    TiXmlPrinter printer;
    Device(config_, 0)->Accept(&printer);
    EXPECT_EQ(printer.CStr(), startupBefore);
}

TEST_F(ApplyGraphicsTest, WithoutASecondDeviceOnlyTheRecordChanges)
{
    const std::string path = folder_.File("UserConfig.xml");
    WriteFile(path, "<config><device/></config>");
    config_.OpenDocument(path);
    config_.Load();
    applied_.clear();

    GraphicsSettings settings;
    settings.anisotropic = true;
    settings.width = 800;
    config_.SetGraphicsSettings(settings);
    // One set instead of the two seen above: with no second element there is nothing to write and
    // read back, so only the set made from the record arrives.
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_TRUE(applied_[0].trilinearFilter);
    EXPECT_EQ(config_.GetGraphicsSettings().width, 800);
    // The call must not create the element that was absent.
    EXPECT_EQ(Device(config_, 1), nullptr);
}

} // namespace

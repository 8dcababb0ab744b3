// The interface assets the client ships: every file the default settings name loads, the image skin has a
// texture for each of its parts, and every sprite atlas loads all of its rows.
#include "core/config.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/skin/qvgui_image_skin.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/text/string_table.h"

#include "support/null_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// A null device whose file system works in the data folder, as the client's does.
struct DataFolder : testing::Test
{
    NullDevice device;
    irr::io::IFileSystem* files = device.device->getFileSystem();

    void SetUp() override { ASSERT_TRUE(files->changeWorkingDirectoryTo(QV_DATA_DIR)); }
};

// The font paths of the default settings: the 21 font kinds and the tutorial font (without its "|" suffix).
std::vector<std::string> DefaultFontPaths()
{
    Config config;
    std::vector<std::string> paths;
    for (std::size_t slot = 0; slot < kFontSlotCount; ++slot)
        paths.push_back(config.GetFont(static_cast<FontSlot>(slot)));
    const std::string tutorial = config.GetTutorialFont();
    paths.push_back(tutorial.substr(0, tutorial.find('|')));
    return paths;
}

TEST_F(DataFolder, EveryFontOfTheSettingsMapsEveryPrintableCharacter)
{
    irr::gui::IGUIEnvironment* gui = device.device->getGUIEnvironment();
    for (const std::string& path : DefaultFontPaths())
    {
        SCOPED_TRACE(path);
        irr::gui::IGUIFont* font = gui->getFont(path.c_str());
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->getType(), irr::gui::EGFT_BITMAP);
        auto* bitmap = static_cast<irr::gui::IGUIFontBitmap*>(font);
        // A character the font lacks is drawn as the space; every printable ASCII and Latin-1 character
        // must have a glyph of its own.
        const wchar_t space[] = L" ";
        const irr::u32 spaceSprite = bitmap->getSpriteNoFromChar(space);
        for (wchar_t c = 33; c < 256; ++c)
        {
            if (c >= 127 && c <= 160)
                continue;
            const wchar_t text[] = {c, 0};
            EXPECT_NE(bitmap->getSpriteNoFromChar(text), spaceSprite) << "character " << int(c);
        }
        const irr::core::dimension2du line = font->getDimension(L"Wij");
        EXPECT_GT(font->getDimension(L"W").Width, font->getDimension(L"i").Width);
        EXPECT_GE(line.Height, 12u);
        // The label face is drawn at about half its pixels (the 3D map's names, the scene's labels).
        EXPECT_LE(line.Height, path == Config().GetFont(FontSlot::OutlineMedium) ? 36u : 24u);
    }
}

TEST_F(DataFolder, TheSettingsFilesLoad)
{
    Config config;
    auto* environment = new qvgui::QVGUIEnvironment(device.device, device.device->getGUIEnvironment());
    EXPECT_TRUE(environment->loadElementDefaults(config.GetDefaultAttributesPath().c_str()));
    environment->drop();

    irr::io::IReadFile* strings = files->createAndOpenFile(config.GetStringsPath().c_str());
    ASSERT_NE(strings, nullptr);
    auto* table = new qvgui::StringTable();
    EXPECT_TRUE(table->load(strings));
    strings->drop();
    table->drop();

    // A skin file that lacked an attribute would reset it when read: it must hold all the skin writes.
    auto* skin = new qvgui::QVGUIQuorvaneSkin(device.driver());
    irr::io::IAttributes* written = files->createEmptyAttributes(device.driver());
    skin->serializeAttributes(written);
    irr::io::IAttributes* stored = files->createEmptyAttributes(device.driver());
    irr::io::IXMLReader* reader = files->createXMLReader(config.GetSkinPath().c_str());
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(stored->read(reader));
    reader->drop();
    for (irr::u32 i = 0; i < written->getAttributeCount(); ++i)
    {
        const irr::c8* name = written->getAttributeName(i);
        EXPECT_TRUE(stored->existsAttribute(name)) << name;
        EXPECT_EQ(stored->getAttributeType(name), written->getAttributeType(i)) << name;
    }
    EXPECT_EQ(stored->getAttributeCount(), written->getAttributeCount());
    stored->drop();
    written->drop();
    skin->drop();
}

TEST_F(DataFolder, TheImageSkinHasATextureForEveryPart)
{
    const qvgui::ImageSkinConfig config =
        qvgui::loadImageSkinConfig(files, device.driver(), "UI/Images/Skin/skin.cfg");
    const qvgui::ImageSkinPart* parts[] = {&config.SunkenPane,  &config.Window,
                                           &config.Button,      &config.ButtonPressed,
                                           &config.ProgressBar, &config.ProgressBarFilled};
    for (const qvgui::ImageSkinPart* part : parts)
    {
        EXPECT_NE(part->texture, nullptr);
        // The borders must leave a centre to stretch.
        EXPECT_GT(part->srcBorder.top + part->srcBorder.bottom, 0);
        EXPECT_GT(part->dstBorder.left + part->dstBorder.right, 0);
    }
}

// The row count an atlas file declares (bytes 8 to 11, little-endian).
std::int32_t DeclaredRows(const std::string& path)
{
    std::ifstream file(std::string(QV_DATA_DIR) + "/" + path, std::ios::binary);
    unsigned char bytes[12] = {};
    file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    return static_cast<std::int32_t>(bytes[8] | bytes[9] << 8 | bytes[10] << 16 |
                                     std::uint32_t(bytes[11]) << 24);
}

TEST_F(DataFolder, EveryAtlasLoadsAllItsRows)
{
    const char* atlases[] = {"UI/Images/Map/map_buttons.txa",
                             "UI/Images/Chat/chat.txa",
                             "UI/Images/Misc/buffs_small.txa",
                             "UI/Images/Items/atlases/items_small.txa",
                             "UI/Images/Items/atlases/items_medium.txa",
                             "UI/Images/Items/atlases/items_large.txa"};
    for (const char* atlas : atlases)
    {
        SCOPED_TRACE(atlas);
        auto* bank = new qvgui::QVGUISpriteBank(device.device->getGUIEnvironment(), device.driver());
        const std::int32_t rows = DeclaredRows(atlas);
        EXPECT_GT(rows, 0);
        EXPECT_EQ(bank->loadAtlas(atlas, false), rows);
        // All rows on one texture, each a sprite.
        EXPECT_EQ(bank->getTextureCount(), 1u);
        EXPECT_EQ(bank->getSprites().size(), static_cast<irr::u32>(rows));
        bank->drop();
    }
}

} // namespace

/*
 * Builds atlas files byte by byte, loads them into a sprite bank and reads back its sprites,
 * rectangles, names and texture counts. The fixture writes one 64x32 picture as atlas.png, and
 * Load puts the given bytes beside it as atlas.txa, so rows and texture are found under one base
 * name. The last two tests need no bank: they call the free functions that choose a frame for a
 * time and place it in a rectangle.
 */
#include "gui/skin/qvgui_sprite_bank.h"

#include "support/log_capture.h"
#include "support/null_device.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using namespace qvgui;
using irr::core::recti;

namespace
{

struct AtlasRow
{
    std::int32_t x, y, width, height;
    std::string name;
};

// Writes the low byte first on any machine: 300, which is 0x12c, becomes 2c 01 00 00. As unsigned,
// a negative value shifts as its plain bit pattern.
void AppendLittleEndian32(std::string& bytes, std::int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xff));
}

// A 12-byte header with the row count in its last four bytes, then 16 bytes per rectangle, then
// the names in row order, each closed by a zero byte. Two rows named ship and a take 12 + 32 + 5 +
// 2 = 51 bytes.
std::string AtlasBytes(const std::vector<AtlasRow>& rows)
{
    std::string bytes(8, '\0');
    AppendLittleEndian32(bytes, static_cast<std::int32_t>(rows.size()));
    for (const AtlasRow& row : rows)
        for (std::int32_t field : {row.x, row.y, row.width, row.height})
            AppendLittleEndian32(bytes, field);
    for (const AtlasRow& row : rows)
        bytes += row.name + '\0';
    return bytes;
}

class SpriteBankTest : public ::testing::Test
{
protected:
    SpriteBankTest() : bank(new QVGUISpriteBank(device.device->getGUIEnvironment(), device.driver()))
    {
        irr::video::IImage* image =
            device.driver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(64, 32));
        image->fill(irr::video::SColor(255, 10, 20, 30));
        device.driver()->writeImageToFile(image, folder.File("atlas.png").c_str());
        image->drop();
    }
    ~SpriteBankTest() override { bank->drop(); }

    irr::s32 Load(const std::string& bytes, bool group = false)
    {
        std::ofstream(folder.File("atlas.txa"), std::ios::binary) << bytes;
        return bank->loadAtlas(folder.File("atlas.txa").c_str(), group);
    }

    // The bank is built from the device and dropped in the destructor's body, before the members
    // go, so the device must stay declared ahead of it.
    NullDevice device;
    TempFolder folder;
    QVGUISpriteBank* bank;
};

TEST_F(SpriteBankTest, AtlasRowsBecomeNamedSpritesOfOneTexture)
{
    const std::string atlas = AtlasBytes({{0, 0, 16, 8, "ship"}, {16, 4, 8, 8, "folder/base.png"}});
    ASSERT_EQ(Load(atlas), 2);
    EXPECT_EQ(bank->getTextureCount(), 1u);
    ASSERT_EQ(bank->getPositions().size(), 2u);
    // Rows give a corner and a size, the bank keeps two corners: 16 + 8 = 24 and 4 + 8 = 12.
    EXPECT_EQ(bank->getPositions()[1], recti(16, 4, 24, 12));
    EXPECT_EQ(bank->getSpriteIndex("ship"), 0);
    // The key drops the folders and the extension.
    EXPECT_EQ(bank->getSpriteIndex("base"), 1);
    EXPECT_STREQ(bank->getSpriteName(1), "base");

    // Loading again adds the rows again; the new sprites take over the names, the texture stays one.
    ASSERT_EQ(Load(atlas), 2);
    EXPECT_EQ(bank->getTextureCount(), 1u);
    EXPECT_EQ(bank->getSprites().size(), 4u);
    EXPECT_EQ(bank->getSpriteIndex("ship"), 2);
    EXPECT_STREQ(bank->getSpriteName(0), "__notfound__");
}

TEST_F(SpriteBankTest, GroupingGathersNumberedFramesInFileOrder)
{
    // The result counts the six rows, although trailing digits are cut and equal keys share a
    // sprite, which leaves three.
    ASSERT_EQ(Load(AtlasBytes({{0, 0, 4, 4, "glow"},
                               {4, 0, 4, 4, "glow1"},
                               {0, 8, 4, 4, "wait01"},
                               {4, 8, 4, 4, "wait02"},
                               {8, 8, 4, 4, "wait03"},
                               {0, 16, 4, 4, "42"}}),
                   true),
              6);
    const auto& sprites = bank->getSprites();
    ASSERT_EQ(sprites.size(), 3u);
    const irr::s32 glow = bank->getSpriteIndex("glow");
    const irr::s32 wait = bank->getSpriteIndex("wait");
    ASSERT_GE(glow, 0);
    ASSERT_GE(wait, 0);
    EXPECT_EQ(sprites[glow].frames.size(), 2u);
    ASSERT_EQ(sprites[wait].frames.size(), 3u);
    // Frames point into the list of rectangles, which has one per row: wait03 is the fifth row, so
    // its number is 4.
    EXPECT_EQ(sprites[wait].frames[2].rectNumber, 4u);
    EXPECT_EQ(sprites[wait].frameTime, 0u);
    // Digits only strip to the empty key.
    EXPECT_EQ(bank->getSpriteIndex(""), 2);
}

TEST_F(SpriteBankTest, MalformedAtlasesAreRefused)
{
    const std::string threeRows = AtlasBytes({{0, 0, 1, 1, "a"}, {0, 0, 1, 1, "b"}, {0, 0, 1, 1, "c"}});
    std::string hugeCount(8, '\0');
    // At 16 bytes a row this count asks for 34,359,738,352 bytes; cut to 32 bits that is
    // 0xfffffff0, or -16 when signed, which would look small enough for the file.
    AppendLittleEndian32(hugeCount, 0x7fffffff);
    // A name missing its zero gives -1, yet the two sprites before it stay. An empty name costs
    // one row and loading goes on. Three rows need 12 + 48 = 60 bytes before the names, so 50 are
    // refused with nothing added.
    const struct
    {
        const char* what;
        std::string bytes;
        irr::s32 result;
        irr::u32 sprites;
    } cases[] = {
        {"no rows", AtlasBytes({}), 0, 0},
        {"negative count", std::string(8, '\0') + std::string("\xff\xff\xff\xff", 4), 0, 0},
        {"shorter than the header", std::string(11, '\0'), -1, 0},
        {"three rows in 50 bytes", threeRows.substr(0, 50), -1, 0},
        {"a count whose table size passes 32 bits", hugeCount + std::string(64, '\0'), -1, 0},
        {"a name without its end", threeRows.substr(0, threeRows.size() - 1), -1, 2},
        {"an empty name", AtlasBytes({{0, 0, 1, 1, ""}, {0, 0, 1, 1, "b"}}), 1, 1},
    };
    for (const auto& c : cases)
    {
        bank->clear();
        EXPECT_EQ(Load(c.bytes), c.result) << c.what;
        EXPECT_EQ(bank->getSprites().size(), c.sprites) << c.what;
    }
    EXPECT_EQ(bank->loadAtlas(folder.File("missing.txa").c_str(), false), -1);
}

// There is no bare.png here: a readable atlas without its picture answers 0, not the -1 of a
// broken file.
TEST_F(SpriteBankTest, RowsWithoutTheirTextureAddNothing)
{
    std::ofstream(folder.File("bare.txa"), std::ios::binary) << AtlasBytes({{0, 0, 4, 4, "x"}});
    EXPECT_EQ(bank->loadAtlas(folder.File("bare.txa").c_str(), false), 0);
    EXPECT_TRUE(bank->getSprites().empty());
}

TEST_F(SpriteBankTest, TexturesAreHeldOnceAndLookupsOutOfRangeChangeNothing)
{
    irr::video::ITexture* texture = device.driver()->getTexture(folder.File("atlas.png").c_str());
    ASSERT_NE(texture, nullptr);
    const irr::s32 before = texture->getReferenceCount();
    EXPECT_EQ(bank->addTexture(nullptr), -1);
    EXPECT_EQ(bank->addTexture(texture), 0);
    EXPECT_EQ(bank->addTexture(texture), 0);
    EXPECT_EQ(texture->getReferenceCount(), before + 1);

    // Slot 3 is past the end: the list grows to four with null in the gaps, and this slot takes a
    // reference of its own beside the one of slot 0.
    bank->setTexture(3, texture);
    EXPECT_EQ(bank->getTextureCount(), 4u);
    EXPECT_EQ(bank->getTexture(1), nullptr);
    EXPECT_EQ(texture->getReferenceCount(), before + 2);
    bank->setTexture(3, nullptr);
    EXPECT_EQ(texture->getReferenceCount(), before + 1);

    EXPECT_EQ(bank->addTextureAsSprite(texture), 0);
    // The null driver's textures are empty stand-ins; the rectangle follows the size they report.
    const irr::core::dimension2du size = texture->getOriginalSize();
    EXPECT_EQ(bank->getPositions()[0], recti(0, 0, size.Width, size.Height));
    EXPECT_EQ(bank->getTexture(99), nullptr);
    EXPECT_EQ(bank->createTextureFromSprite(99, 0, 0), nullptr);
    bank->draw2DSprite(99, {0, 0});
    EXPECT_EQ(bank->getSprites().size(), 1u);

    bank->clear();
    EXPECT_EQ(texture->getReferenceCount(), before);
}

TEST_F(SpriteBankTest, NamesAndTheirMisses)
{
    bank->setSpriteName(4, "b");
    bank->setSpriteName(4, "a");
    EXPECT_STREQ(bank->getSpriteName(4), "a");
    LogCapture log;
    EXPECT_EQ(bank->getSpriteIndex("nothing"), -1);
    EXPECT_TRUE(log.Containing("getSpriteIndex(nothing) failed").empty());
}

TEST(SpriteFrameChoice, FollowsTimeLoopAndHold)
{
    // Elapsed time is divided by frame time, over three frames: 450 / 100 = 4 wraps to 4 % 3 = 1
    // when looping and is held at the last frame, 2, when not. The start is taken off first, (1150
    // - 1000) / 100 = 1, and a frame time of 0 stays on frame 0.
    const struct
    {
        irr::u32 frameTime, start, current;
        bool loop;
        irr::u32 frame;
    } cases[] = {
        {0, 0, 5000, true, 0},  {100, 0, 250, true, 2},  {100, 0, 250, false, 2},
        {100, 0, 450, true, 1}, {100, 0, 450, false, 2}, {100, 1000, 1150, true, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseSpriteFrame(3, c.frameTime, c.start, c.current, c.loop), c.frame)
            << c.frameTime << " " << c.current << " " << c.loop;
}

TEST(SpriteFramePlacement, NaturalSizeAndCentre)
{
    const recti source(0, 0, 20, 10);
    EXPECT_EQ(placeSpriteFrame(recti(5, 5, 5, 5), source, false, true), recti(5, 5, 25, 15));
    // Centred in a smaller rectangle, the frame overhangs around the rectangle's centre.
    EXPECT_EQ(placeSpriteFrame(recti(0, 0, 10, 4), source, true, false), recti(-5, -3, 15, 7));
    EXPECT_EQ(placeSpriteFrame(recti(0, 0, 100, 50), source, false, false), recti(0, 0, 100, 50));
}

} // namespace

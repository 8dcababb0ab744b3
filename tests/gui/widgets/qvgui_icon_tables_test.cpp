/*
 * Runs the two loaders that fill the shared icon index table and compares chosen positions with
 * the sprite indices that the loaded banks report by name. The loaders run with the data directory
 * as working directory, and the banks are fetched only afterwards. A second run must leave both
 * the table and the texture count as they were.
 */
#include "gui/widgets/pictures/qvgui_icon_tables.h"

#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/toolkit_environment.h"

#include <IFileSystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

using namespace qvgui;

TEST(IconTables, TheLoadersFillTheirPositionsFromTheDataAtlasesOnce)
{
    ToolkitEnvironment gui;
    irr::io::IFileSystem* files = gui.device.device->getFileSystem();
    const irr::io::path before = files->getWorkingDirectory();
    ASSERT_TRUE(files->changeWorkingDirectoryTo(QV_DATA_DIR));
    loadItemIconTables(*gui.environment);
    loadStatusIconTable(*gui.environment);
    // Restored before the assertions below, since a failing ASSERT returns at once and would leave
    // later tests in the data directory.
    files->changeWorkingDirectoryTo(before);

    QVGUISpriteBank* small = gui.environment->getToolkitSpriteBank("items_small");
    QVGUISpriteBank* medium = gui.environment->getToolkitSpriteBank("items_medium");
    QVGUISpriteBank* status = gui.environment->getToolkitSpriteBank("buffs_small");
    ASSERT_TRUE(small && medium && status);
    EXPECT_EQ(IconIndexTable[77], medium->getSpriteIndex("Weapon"));
    // The comparison above would also hold if both sides were the same negative number; this rules
    // that out.
    EXPECT_GE(IconIndexTable[77], 0);
    EXPECT_EQ(IconIndexTable[234], medium->getSpriteIndex("Pin-Off"));
    EXPECT_EQ(IconIndexTable[76 + 67], medium->getSpriteIndex("Upgrade"));
    for (int position = 62; position <= 65; ++position)
        EXPECT_EQ(IconIndexTable[position], IconIndexTable[61]) << position;
    EXPECT_NE(IconIndexTable[76 + 62], IconIndexTable[76 + 61]);
    // The overlay picture is a texture of each size's bank.
    ASSERT_GE(IconIndexTable[72], 0);
    EXPECT_NE(small->getTexture(static_cast<irr::u32>(IconIndexTable[72])), nullptr);
    EXPECT_EQ(IconIndexTable[240], status->getSpriteIndex("Tiny_Shield_blue"));
    EXPECT_EQ(IconIndexTable[324], status->getSpriteIndex("Tiny_Hostility_red"));
    for (int position = 280; position <= 284; ++position)
        EXPECT_EQ(IconIndexTable[position], 0) << position;

    // Loading again changes nothing and adds no texture.
    const std::vector<irr::s32> table(std::begin(IconIndexTable), std::end(IconIndexTable));
    const irr::u32 textures = small->getTextureCount();
    loadItemIconTables(*gui.environment);
    loadStatusIconTable(*gui.environment);
    EXPECT_EQ(std::vector<irr::s32>(std::begin(IconIndexTable), std::end(IconIndexTable)), table);
    EXPECT_EQ(small->getTextureCount(), textures);
}

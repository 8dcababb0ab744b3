// The pictures' own GUI environment: each picture has the client's icon banks, whatever pictures ran before
// it in the same process.

#include "gui/skin/qvgui_sprite_bank.h"

#include "widget_picture.h"

#include <gtest/gtest.h>

// Opens two windows one after the other in the same process, records the sprite and texture counts
// of four icon banks from each GUI, and compares the two sets after both windows are closed. A
// bank that came up short or was filled twice in the second environment shows as a different
// count.
TEST(PictureGuiTest, EveryPictureHasTheIconBanksWithTheSameSpritesAndTextures)
{
    const char* const names[] = {"items_small", "items_medium", "items_large", "buffs_small"};
    constexpr int kBanks = 4;
    irr::u32 sprites[2][kBanks] = {};
    irr::u32 textures[2][kBanks] = {};
    for (int picture = 0; picture < 2; ++picture)
    {
        irr::IrrlichtDevice* device = OpenPictureWindow(64, 64);
        ASSERT_NE(device, nullptr);
        {
            PictureGui gui(device);
            for (int i = 0; i < kBanks; ++i)
            {
                qvgui::QVGUISpriteBank* bank = gui.environment->getToolkitSpriteBank(names[i]);
                ASSERT_NE(bank, nullptr) << names[i] << " in picture " << picture;
                sprites[picture][i] = bank->getSprites().size();
                textures[picture][i] = bank->getTextureCount();
            }
        }
        ClosePictureWindow(device);
    }
    for (int i = 0; i < kBanks; ++i)
    {
        // Two empty banks would also compare equal, so the first picture must have sprites for the
        // next checks to mean anything.
        EXPECT_GT(sprites[0][i], 0u) << names[i];
        EXPECT_EQ(sprites[1][i], sprites[0][i]) << names[i];
        EXPECT_EQ(textures[1][i], textures[0][i]) << names[i];
    }
}

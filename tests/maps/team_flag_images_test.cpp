// A map's team flags: one image per owning team, made from the first record that names the team.
#include "maps/team_flag_images.h"

#include "game/universe/universe_info.h"

#include <gtest/gtest.h>

namespace
{

GalaxyRecord OwnedBy(int32_t team, int32_t overlayNumber, uint32_t first, uint32_t second, int32_t pictureId)
{
    GalaxyRecord galaxy;
    galaxy.owningTeamId = team;
    galaxy.flagOverlayNumber = overlayNumber;
    galaxy.flagOverlayName = "stripes";
    galaxy.flagValues[0] = static_cast<int32_t>(first);
    galaxy.flagValues[1] = static_cast<int32_t>(second);
    galaxy.flagValues[2] = pictureId;
    return galaxy;
}

TEST(TeamFlagImages, OneImagePerOwnerFromTheFirstRecordThatNamesIt)
{
    qvgui::TeamFlagImages flags;
    EXPECT_EQ(flags.ForOwner(OwnedBy(0, 3, 0xFF112233, 0xFF445566, -1)), nullptr);
    EXPECT_EQ(flags.TextureFor(OwnedBy(0, 3, 0xFF112233, 0xFF445566, -1)), nullptr);

    // An overlay flag: the first colour is the backdrop's, the second the pattern's.
    flagimage::FlagImage* overlay = flags.ForOwner(OwnedBy(7, 3, 0xFF112233, 0xFF445566, -1));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->BackgroundColour(), 0xFF112233u);
    EXPECT_EQ(overlay->PatternColour(), 0xFF445566u);
    // Another galaxy of the same team shares the image, whatever its record says.
    EXPECT_EQ(flags.ForOwner(OwnedBy(7, 1, 0xFF000000, 0xFF000000, 5)), overlay);
    EXPECT_EQ(overlay->PatternColour(), 0xFF445566u);

    // A picture flag (id 0 or more) draws in white.
    flagimage::FlagImage* picture = flags.ForOwner(OwnedBy(9, -2, 0xFF112233, 0xFF445566, 4));
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture, overlay);
    EXPECT_EQ(picture->PatternColour(), 0xFFFFFFFFu);
    EXPECT_EQ(flags.Size(), 2u);
    // Without a video driver no texture loads, and nothing fails.
    EXPECT_EQ(flags.TextureFor(OwnedBy(9, -2, 0, 0, 4)), nullptr);
}

} // namespace

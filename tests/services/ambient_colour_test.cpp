// The scene's ambient colour scaled by the configured level and by kind.

#include "services/ambient_colour.h"

#include "services/game_values.h"

#include <gtest/gtest.h>

TEST(AmbientColourTest, TheColourIsScaledByLevelAndKindClampedAndKeepsItsAlpha)
{
    const struct
    {
        double level;
        int32_t kind;
        uint32_t expected;
    } cases[] = {
        {1.0, 0, 0x80FFFF80}, {1.0, 1, 0x80A0A040},  {1.0, 2, 0x80505020},
        {1.0, 3, 0x80101006}, {0.96, 1, 0x80A0A040}, {1.05, 1, 0x80A0A040},
        {0.5, 1, 0x80505020}, {1.5, 1, 0x80F0F060},  {2.0, 1, 0x80FFFF80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleAmbientColour(0x80A0A040, c.level, c.kind), c.expected) << c.level << " " << c.kind;

    // Without loaded settings the default level 0.5 applies to the process-wide colour.
    const uint32_t saved = AmbientColor;
    AmbientColor = 0xFFF0F0F0;
    EXPECT_EQ(GetScaledAmbientColor(0), 0xFFF0F0F0u);
    AmbientColor = saved;
}

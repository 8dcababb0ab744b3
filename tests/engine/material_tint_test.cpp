// The three tint colours of a material: 0 until set, copied with the material and part of its comparison,
// so that a material differing only in tint is set again.

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

TEST(MaterialTints, StartAtZeroTravelWithCopiesAndMakeMaterialsDiffer)
{
    const video::SMaterial plain;
    EXPECT_EQ(plain.TintColor1, video::SColor(0));
    EXPECT_EQ(plain.TintColor2, video::SColor(0));
    EXPECT_EQ(plain.TintColor3, video::SColor(0));

    video::SColor video::SMaterial::*const tints[] = {
        &video::SMaterial::TintColor1, &video::SMaterial::TintColor2, &video::SMaterial::TintColor3};
    for (video::SColor video::SMaterial::*tint : tints)
    {
        video::SMaterial tinted;
        tinted.*tint = video::SColor(255, 10, 20, 30);
        EXPECT_TRUE(tinted != plain);
        EXPECT_FALSE(tinted == plain);

        const video::SMaterial copied(tinted);
        EXPECT_EQ(copied.*tint, video::SColor(255, 10, 20, 30));
        EXPECT_TRUE(copied == tinted);
        video::SMaterial assigned;
        assigned = tinted;
        EXPECT_TRUE(assigned == tinted);
    }
}

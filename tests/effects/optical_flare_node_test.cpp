// The optical flare node: its lazy set-up, the atlas cell's texture coordinates and its spin.
#include "effects/optical_flare_node.h"
#include "rendering/extended_billboard_node.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

namespace
{

using effects::OpticalFlareSceneNode;

TEST(OpticalFlareNode, WithoutParentItIsNeverSetUpNorDrawn)
{
    NullDevice device;
    auto* flare = new OpticalFlareSceneNode(device.scene());
    flare->OnAnimate(100);
    flare->OnRegisterSceneNode();
    EXPECT_FALSE(flare->IsSetUp());
    // A node built without a parent holds a reference on itself. Clearing the parent lets go of
    // it, so that the drop below releases the last one.
    flare->setParent(nullptr);
    flare->drop();
}

TEST(OpticalFlareNode, SetsUpTheAtlasCellUnderAParentAndSpins)
{
    NullDevice device;
    auto* flare = new OpticalFlareSceneNode(device.scene());
    device.scene()->getRootSceneNode()->addChild(flare);
    // The root now holds its own reference, so the creator's can go; the remove at the end then
    // frees the flare.
    flare->drop();
    flare->setAtlasCell(5);
    flare->setRotationSpeed(2.0f);
    flare->setAutomaticCulling(irr::scene::EAC_OFF);
    flare->OnAnimate(1000);
    ASSERT_TRUE(flare->IsSetUp());
    const irr::video::S3DVertex* vertices = flare->Billboard()->getVertices();
    float uMin = 1, uMax = 0, vMin = 1, vMax = 0;
    for (int corner = 0; corner < 4; ++corner)
    {
        uMin = std::min(uMin, vertices[corner].TCoords.X);
        uMax = std::max(uMax, vertices[corner].TCoords.X);
        vMin = std::min(vMin, vertices[corner].TCoords.Y);
        vMax = std::max(vMax, vertices[corner].TCoords.Y);
    }
    // Cell 5 in a sheet of 4 by 2 is column 5 % 4 = 1 and row 5 / 4 = 1, so u runs from 1/4 to 2/4
    // and v from 1/2 to 2/2.
    EXPECT_FLOAT_EQ(uMin, 0.25f);
    EXPECT_FLOAT_EQ(uMax, 0.5f);
    EXPECT_FLOAT_EQ(vMin, 0.5f);
    EXPECT_FLOAT_EQ(vMax, 1.0f);
    flare->OnAnimate(1500);
    // The first OnAnimate only sets the time base, so the turn is 2.0 x 0.5 s = 1.0 and the time
    // before 1000 adds nothing.
    EXPECT_FLOAT_EQ(flare->Rotation(), 1.0f);
    EXPECT_FLOAT_EQ(flare->Billboard()->getRoll(), 1.0f);
    flare->remove();
}

} // namespace

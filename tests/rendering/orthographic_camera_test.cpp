// The orthographic camera on the engine's null driver.
#include "rendering/orthographic_camera.h"

#include "support/null_device.h"

#include <gtest/gtest.h>

#include <cmath>

using irr::core::vector3df;
using irr::scene::COrthCameraSceneNode;

namespace
{

// Checks COrthCameraSceneNode through its public getters: how the view volume's height comes from
// the position along the view axis, when the projection is recomputed, and how the view, the view
// area, the attributes, the target binding and cloning behave. MakeCamera hangs a camera under the
// root node of the fixture's null device, so it lives no longer than its test. Height and Width
// turn projection matrix entries back into world units, which lets the tests check the volume
// without drawing.
class OrthographicCameraTest : public ::testing::Test
{
protected:
    COrthCameraSceneNode* MakeCamera(const vector3df& position, const vector3df& target = {0, 0, 0})
    {
        auto* camera = new COrthCameraSceneNode(device.scene()->getRootSceneNode(), device.scene(), -1,
                                                position, target);
        // The root node took its own reference when it became the parent, so dropping the
        // creator's reference leaves the scene as owner and the returned pointer good.
        camera->drop();
        return camera;
    }
    // The view volume's height and width, read back from the projection.
    static float Height(const COrthCameraSceneNode& camera) { return 2.f / camera.getProjectionMatrix()[5]; }
    // An orthographic projection keeps 2 / size on its diagonal: a width of 500 is stored as 0.004
    // and read back as 2 / 0.004.
    static float Width(const COrthCameraSceneNode& camera) { return 2.f / camera.getProjectionMatrix()[0]; }

    NullDevice device;
};

} // namespace

TEST_F(OrthographicCameraTest, TheViewVolumeFollowsTheHeightAlongTheTiltedViewAxis)
{
    struct Case
    {
        vector3df position;
        float pitch;
        float aspect;
        float height;
    };
    // The expected height is the distance along the view axis times 0.8235294. The tilted case
    // comes to (519.6 + 150) × 0.8235294, about 551.5.
    const Case cases[] = {
        {{0, 0, 1000}, 0.f, 1.6f, 823.5294f},
        {{0, 0, 600}, 0.f, 1.f, 494.11765f},
        // cos(30°) × 600 + sin(30°) × 300
        {{0, 300, 600}, -30.f, 1.f, (519.61524f + 150.f) * 0.8235294f},
    };
    for (const Case& c : cases)
    {
        COrthCameraSceneNode* camera = MakeCamera(c.position);
        // The pitch has to go in before the aspect ratio: setPitch leaves the projection as it is,
        // while setAspectRatio recomputes it from the current position and pitch.
        camera->setPitch(c.pitch);
        camera->setAspectRatio(c.aspect);
        EXPECT_NEAR(Height(*camera), c.height, 0.01f) << c.position.Z << " " << c.pitch;
        EXPECT_NEAR(Width(*camera), c.height * c.aspect, 0.01f);
        EXPECT_TRUE(camera->isOrthogonal());
    }
}

TEST_F(OrthographicCameraTest, OnlyARecomputationTakesTheNewPositionAndPitch)
{
    COrthCameraSceneNode* camera = MakeCamera({0, 0, 1000});
    camera->setAspectRatio(1.f);
    camera->setPosition({0, 0, 500});
    camera->setPitch(-45.f);
    EXPECT_NEAR(Height(*camera), 823.5294f, 0.01f) << "moving alone leaves the projection";
    // Setting the near value triggers the recomputation. The height becomes 500 × cos 45° ×
    // 0.8235294, about 291.2, with no sine part because Y is 0.
    camera->setNearValue(5.f);
    EXPECT_NEAR(Height(*camera), 500.f * std::cos(0.78539816f) * 0.8235294f, 0.01f);
    EXPECT_FLOAT_EQ(camera->getNearValue(), 5.f);
}

TEST_F(OrthographicCameraTest, TheProjectionOffsetMovesThePictureAfterTheProjection)
{
    COrthCameraSceneNode* camera = MakeCamera({0, 0, 1000});
    camera->setProjectionOffset({0.25f, -0.5f, 0});
    EXPECT_EQ(camera->getProjectionOffset(), vector3df(0.25f, -0.5f, 0));
    const irr::core::matrix4& projection = camera->getProjectionMatrix();
    // The offset arrives unscaled in the translation entries. Applied before the projection, it
    // would have been shrunk by 2 / width and 2 / height.
    EXPECT_FLOAT_EQ(projection[12], 0.25f);
    EXPECT_FLOAT_EQ(projection[13], -0.5f);
}

TEST_F(OrthographicCameraTest, APitchUpToAHundredthOfADegreeCountsAsUntilted)
{
    COrthCameraSceneNode* camera = MakeCamera({0, 0, 1000});
    // The sign does not matter and the bound itself is included: -0.01 still counts as untilted,
    // 0.02 does not. Only the first pair names its type, from which the list's element type is
    // deduced.
    for (const auto& [pitch, untilted] :
         {std::pair{0.005f, true}, {-0.01f, true}, {0.02f, false}, {-30.f, false}})
    {
        camera->setPitch(pitch);
        EXPECT_EQ(camera->isUntilted(), untilted) << pitch;
        EXPECT_EQ(camera->canCullByBox(), untilted) << pitch;
    }
}

TEST_F(OrthographicCameraTest, RenderingBuildsTheViewAndTheViewAreaEvenAlongTheUpVector)
{
    COrthCameraSceneNode* camera = MakeCamera({0, 0, 1000});
    // The view direction from (0, 0, 1000) to the origin is (0, 0, -1), the same as this up
    // vector. Their cross product is zero, so a view matrix built straight from the two would have
    // no side axis.
    camera->setUpVector({0, 0, -1});
    camera->render();
    const irr::core::matrix4& view = camera->getViewMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(view[i])) << i;
    EXPECT_EQ(camera->getViewFrustum()->cameraPosition, vector3df(0, 0, 1000));

    // Looking down at the origin from 1000 high: the far plane lies 3000 away, the box spans the volume.
    camera->setUpVector({0, -1, 0});
    camera->setAspectRatio(1.f);
    // Rendering again brings the view area up to date with the new up vector and aspect ratio
    // before the box is read.
    camera->render();
    const irr::core::aabbox3df& box = camera->getBoundingBox();
    EXPECT_NEAR(box.MaxEdge.X - box.MinEdge.X, 823.5294f, 0.1f);
    EXPECT_NEAR(box.MinEdge.Z, -2000.f, 0.1f);
    EXPECT_NEAR(box.MaxEdge.Z, 1000.f, 0.1f);
}

TEST_F(OrthographicCameraTest, AttributesWrittenAndReadBackGiveTheSameCamera)
{
    COrthCameraSceneNode* camera = MakeCamera({0, 0, 1000}, {5, 6, 7});
    camera->setUpVector({0, -1, 0});
    camera->setFOV(0.5f);
    camera->setAspectRatio(2.f);
    camera->setNearValue(10.f);
    camera->setFarValue(50000.f);
    camera->bindTargetAndRotation(true);
    irr::io::IAttributes* attributes = device.device->getFileSystem()->createEmptyAttributes();
    camera->serializeAttributes(attributes);

    // The copy starts with the default target and settings, so the values checked below must come
    // from the attributes. The field of view of 0.5 has no part in the expected width of 2 ×
    // 823.5294.
    COrthCameraSceneNode* copy = MakeCamera({0, 0, 1000});
    copy->deserializeAttributes(attributes);
    attributes->drop();
    EXPECT_EQ(copy->getTarget(), vector3df(5, 6, 7));
    EXPECT_EQ(copy->getUpVector(), vector3df(0, -1, 0));
    EXPECT_FLOAT_EQ(copy->getFOV(), 0.5f);
    EXPECT_FLOAT_EQ(copy->getAspectRatio(), 2.f);
    EXPECT_FLOAT_EQ(copy->getNearValue(), 10.f);
    EXPECT_FLOAT_EQ(copy->getFarValue(), 50000.f);
    EXPECT_TRUE(copy->getTargetAndRotationBinding());
    EXPECT_TRUE(copy->isOrthogonal());
    EXPECT_NEAR(Width(*copy), 2.f * 823.5294f, 0.01f) << "reading recomputes the projection";
}

TEST_F(OrthographicCameraTest, BindingTiesTheTargetAndTheRotation)
{
    COrthCameraSceneNode* camera = MakeCamera({0, 0, 0}, {0, 0, 100});
    camera->setRotation({0, 90, 0});
    EXPECT_EQ(camera->getTarget(), vector3df(0, 0, 100)) << "unbound: the target stays";
    camera->bindTargetAndRotation(true);
    // Now that the two are bound, 90° about Y turns the forward direction from +Z to +X, and the
    // target lands one unit from the camera at (1, 0, 0) instead of staying 100 away.
    camera->setRotation({0, 90, 0});
    EXPECT_NEAR(camera->getTarget().X, 1.f, 1e-5f);
    EXPECT_NEAR(camera->getTarget().Z, 0.f, 1e-5f);
    camera->setTarget({0, 0, -10});
    EXPECT_NEAR(camera->getRotation().Y, 180.f, 1e-3f);
}

TEST_F(OrthographicCameraTest, TheActiveCameraRegistersInTheCameraPassAndItsCloneKeepsPositionAndTarget)
{
    COrthCameraSceneNode* camera = MakeCamera({1, 2, 3}, {4, 5, 6});
    device.scene()->setActiveCamera(camera);
    camera->OnRegisterSceneNode();
    EXPECT_EQ(device.scene()->getPassNodeCount(irr::scene::ESNRP_CAMERA), 1u);
    // Empties the pass lists, so that the count of 0 expected after the clone registers is not
    // spoiled by the camera's own entry.
    device.scene()->clearLists(0xFFFF);
    EXPECT_EQ(camera->getType(), irr::scene::ESNT_CAMERA);

    auto* clone = static_cast<COrthCameraSceneNode*>(camera->clone(device.scene()->getRootSceneNode()));
    EXPECT_EQ(clone->getPosition(), vector3df(1, 2, 3));
    EXPECT_EQ(clone->getTarget(), vector3df(4, 5, 6));
    EXPECT_EQ(clone->getReferenceCount(), 1) << "the new parent holds the clone";
    clone->OnRegisterSceneNode();
    EXPECT_EQ(device.scene()->getPassNodeCount(irr::scene::ESNRP_CAMERA), 0u)
        << "only the active one registers";
    device.scene()->setActiveCamera(nullptr);
}

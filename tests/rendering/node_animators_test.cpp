// The small node animators on the engine's null driver: the first step, a backward step and a step above
// 100 seconds move nothing; the scroll's total grows without wrapping; the refraction record follows.
#include "rendering/node_animators.h"

#include "rendering/post_processor.h"

#include "support/null_device.h"

#include <gtest/gtest.h>

namespace
{

using irr::core::vector3df;

TEST(NodeAnimators, RotationTurnsBySpeedTimesStepAndSkipsBackwardAndOverlongSteps)
{
    NullDevice device;
    irr::scene::ISceneNode* node = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
    rendering::IncrementalRotationAnimator animator(vector3df(10.f, -20.f, 0.f));
    const struct
    {
        irr::u32 now;
        float x;
    } steps[] = {{5000, 0.f}, {5500, 5.f}, {4000, 5.f}, {4000 + 100001, 5.f}, {104001 + 2000, 25.f}};
    // The first call only sets the reference time. 500 ms at 10 degrees a second then give 5. The
    // step back to 4000 and the one of 100001 ms turn nothing but still move the reference, so the
    // last 2000 ms add 20 and reach 25.
    for (const auto& step : steps)
    {
        animator.animateNode(node, step.now);
        EXPECT_NEAR(node->getRotation().X, step.x, 1e-4) << step.now;
        EXPECT_NEAR(node->getRotation().Y, -2.f * step.x, 1e-4) << step.now;
    }
}

TEST(NodeAnimators, ScrollTranslatesTheFirstTextureByTheUnwrappedTotalAndKeepsTheMatrixsOtherElements)
{
    NullDevice device;
    irr::scene::ISceneNode* node = device.scene()->addCubeSceneNode(1.f, device.scene()->getRootSceneNode());
    irr::core::matrix4& matrix = node->getMaterial(0).getTextureMatrix(0);
    // A marker value: the scroll may write only the translation elements and must leave this one
    // at 2.
    matrix[0] = 2.f;
    rendering::TextureScrollAnimator animator(0.5f, 0.25f);
    // Without a node the total still grows: the first call sets the time and the next adds 8
    // seconds.
    animator.animateNode(nullptr, 1000);
    animator.animateNode(nullptr, 9000);
    EXPECT_FLOAT_EQ(animator.Total(), 8.f);
    animator.animateNode(node, 11000);
    EXPECT_FLOAT_EQ(animator.Total(), 10.f);
    // The total of 10 seconds times the speeds 0.5 and 0.25 gives 5 and 2.5, not wrapped into 0 to
    // 1.
    EXPECT_FLOAT_EQ(matrix[8], 5.f);
    EXPECT_FLOAT_EQ(matrix[9], 2.5f);
    EXPECT_FLOAT_EQ(matrix[0], 2.f);
    animator.animateNode(node, 10000);
    EXPECT_FLOAT_EQ(animator.Total(), 10.f);
}

TEST(NodeAnimators, AWorldRefractionFollowsItsNodeAndTheAnimatorHoldsItsRecord)
{
    NullDevice device;
    irr::scene::ISceneNode* node = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
    node->setPosition(vector3df(3.f, 4.f, 5.f));
    node->updateAbsolutePosition();
    auto* record = new rendering::RefractionNode(1, nullptr, vector3df(), 1.f, 1.f, 1.f);
    auto* animator = new rendering::RefractionFollowAnimator(record);
    // The animator holds its own reference, so the record can still be read below, but only until
    // the animator is dropped.
    record->drop();
    animator->animateNode(node, 0);
    EXPECT_EQ(record->position, vector3df(3.f, 4.f, 5.f));
    animator->drop();
    // Without a record the animator takes itself off its node.
    auto* empty = new rendering::RefractionFollowAnimator(nullptr);
    node->addAnimator(empty);
    // The node is now the sole owner, so the animator's removal during OnAnimate also frees it.
    empty->drop();
    node->OnAnimate(0);
    EXPECT_TRUE(node->getAnimators().empty());
}

} // namespace

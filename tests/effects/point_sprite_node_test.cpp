// The point-sprite particle node: emission with life and colour, updates by the graphics level's interval,
// fading to the end colour, the swap-removal of dead particles, damaged guards, and the 13 slots.
#include "effects/point_sprite_node.h"
#include "support/fake_video_driver.h"
#include "support/null_device.h"
#include "support/scene_over_driver.h"

#include <gtest/gtest.h>

namespace
{
using effects::CQVParticleSceneNode;
using irr::core::vector3df;
using irr::video::SColor;

TEST(PointSpriteNode, ParticlesFadeToTheEndColourAndDieAfterTheirLife)
{
    NullDevice device;
    auto* node = new CQVParticleSceneNode(13.0f, device.scene()->getRootSceneNode(), device.scene(),
                                          SColor(0x00000000), 0);
    node->drop();
    EXPECT_EQ(node->getMaterial(0).MaterialType, irr::video::EMT_TRANSPARENT_ADD_COLOR);
    EXPECT_EQ(node->getMaterial(0).Thickness, 13.0f);
    node->SetEmitter(100, 0, {-1, -1, -1, 1, 1, 1}, SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), vector3df(10, 0, 0));
    node->EmitParticle(vector3df(0, 0, 0));
    node->EmitParticleWithLife(0.0f, vector3df(0, 0, 0)); // no life: nothing
    node->EmitParticleWithLife(1000.0f, vector3df(5, 0, 0));
    ASSERT_EQ(node->ParticleCount(), 2u);
    EXPECT_EQ(node->Vertices()[0].Color.color, 0xFFFFFFFFu);

    // Level 0 updates every 66 ms: 65 ms moves nothing.
    node->OnAnimate(65);
    EXPECT_EQ(node->Vertices()[0].Pos, vector3df(0, 0, 0));
    node->OnAnimate(66);
    // Coloured for its remaining life before the step, then moved by velocity x elapsed x 0.1.
    EXPECT_EQ(node->Vertices()[0].Color.color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(node->Vertices()[0].Pos.X, 66.0f);
    node->OnAnimate(132);
    // The first particle is gone; the second took its place, coloured at 934 of its 1000 ms.
    ASSERT_EQ(node->ParticleCount(), 1u);
    EXPECT_EQ(node->Particles()[0].totalLife, 1000.0f);
    EXPECT_EQ(node->Vertices()[0].Color.getAlpha(), 238u);
    node->remove();
}

TEST(PointSpriteNode, UpdateIntervalsFollowTheGraphicsLevel)
{
    EXPECT_EQ(CQVParticleSceneNode::UpdateInterval(0), 66u);
    EXPECT_EQ(CQVParticleSceneNode::UpdateInterval(1), 66u);
    EXPECT_EQ(CQVParticleSceneNode::UpdateInterval(2), 33u);
    EXPECT_EQ(CQVParticleSceneNode::UpdateInterval(3), 15u);
}

TEST(PointSpriteNode, DrawsAllParticlesInOneCallAndRefusesWithDamagedGuards)
{
    // Counts the point lists drawn and their vertices.
    struct PointDriver : FakeVideoDriver
    {
        int draws = 0;
        irr::u32 vertices = 0;
        void drawVertexPrimitiveList(const void*, irr::u32 count, const void*, irr::u32, irr::video::E_VERTEX_TYPE,
                                     irr::scene::E_PRIMITIVE_TYPE, irr::video::E_INDEX_TYPE) override
        {
            ++draws;
            vertices = count;
        }
    };
    NullDevice device;
    PointDriver driver;
    irr::scene::ISceneManager* scene = CreateSceneOver(&driver, device.device->getFileSystem());
    auto* node = new CQVParticleSceneNode(3.0f, scene->getRootSceneNode(), scene, SColor(0), 0);
    node->drop();
    node->render();
    EXPECT_EQ(driver.draws, 0);
    node->SetEmitter(500, 0, {-1, -1, -1, 1, 1, 1}, SColor(0xFF00FF00), SColor(0xFF00FF00), {});
    for (int i = 0; i < 3; ++i)
        node->EmitParticle(vector3df(static_cast<float>(i), 0, 0));
    node->render();
    EXPECT_EQ(driver.draws, 1);
    EXPECT_EQ(driver.vertices, 3u);
    scene->drop();
}

TEST(PointSpriteNode, TheSetUpMakesThirteenSlotsAndTheManagerSlotsAreThemselves)
{
    NullDevice device;
    effects::CreatePointSpriteNodes(device.scene(), 0);
    const float sizes[effects::kPointSpriteSlots] = {0, 0, 0, 0, 0, 0, 20, 13, 30, 25, 13, 6, 3};
    for (int32_t slot = 0; slot < effects::kPointSpriteSlots; ++slot)
    {
        ASSERT_NE(effects::GetPointSpriteNode(slot), nullptr) << slot;
        EXPECT_EQ(effects::GetPointSpriteNode(slot)->getMaterial(0).Thickness, sizes[slot]) << slot;
        EXPECT_EQ(effects::GetPointSpriteNode(slot)->getParent(), device.scene()->getRootSceneNode());
    }
    EXPECT_EQ(effects::GetPointSpriteNode(13), nullptr);
    EXPECT_EQ(effects::GetPointSpriteNode(-1), nullptr);
    effects::ReleasePointSpriteNodes();
    EXPECT_EQ(effects::GetPointSpriteNode(6), nullptr);
}

} // namespace

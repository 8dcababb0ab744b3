// The beam and lightning nodes: the beam's colours, its degenerate and black cases and its fixed index list;
// the bolt's cross-sections, alpha rule, empty widths, its length cap and its one-time shape.
#include "effects/beam_node.h"
#include "effects/lightning_node.h"
#include "rendering/recording_video_driver.h"
#include "support/null_device.h"
#include "support/scene_over_driver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using irr::core::vector3df;
using irr::scene::CBeamNode;
using irr::scene::CLightningNode;
using irr::video::SColor;

struct BeamScene
{
    BeamScene()
    {
        scene = CreateSceneOver(&driver, device.device->getFileSystem());
        camera = scene->addCameraSceneNode(scene->getRootSceneNode(), vector3df(0, 100, 0), vector3df(0, 0, 0));
        scene->setActiveCamera(camera);
        beam = new CBeamNode(scene->getRootSceneNode(), scene, nullptr);
        beam->drop();
        beam->setEnds(vector3df(0, 0, 0), vector3df(100, 0, 0));
        beam->setWidth(2.0f);
        beam->setGlowEnabled(true);
        scene->getRootSceneNode()->OnAnimate(0);
        beam->updateAbsolutePosition();
    }
    ~BeamScene() { scene->drop(); }

    NullDevice device;
    RecordingVideoDriver driver;
    irr::scene::ISceneManager* scene;
    irr::scene::ICameraSceneNode* camera;
    CBeamNode* beam;
};

TEST(BeamNode, ColoursFadeWithIntensityAndTakeTheDarkerBrightnessAsAlpha)
{
    BeamScene s;
    s.beam->setColours(SColor(0xFF204060), SColor(0x10FFFFFF));
    s.beam->setIntensity(1.0f);
    s.beam->render();
    // The darker colour (0x20, 0x40, 0x60) averages 64; the owner's alphas are not used.
    EXPECT_EQ(s.beam->CurrentGlowColour().color, 0x40204060u);
    EXPECT_EQ(s.beam->CurrentCoreColour().color, 0x40FFFFFFu);
    // Two glow draws and the core's 13 vertices with 15 triangles.
    ASSERT_EQ(s.driver.draws.size(), 3u);
    EXPECT_EQ(s.driver.draws[2].vertices.size(), 13u);
    EXPECT_EQ(s.driver.draws[2].primitives, 15u);
    EXPECT_EQ(s.driver.draws[1].vertices[0].Color.color, 0x40FFFFFFu); // the bulge takes the core colour

    // The post processor's pass draws a white beam at a tenth: every channel 26.
    s.beam->setColours(SColor(0xFFFFFFFF), SColor(0xFFFFFFFF));
    s.beam->setPostProcessPass(true);
    s.beam->render();
    EXPECT_EQ(s.beam->CurrentGlowColour().color, 0x1A1A1A1Au);
    EXPECT_EQ(s.beam->CurrentCoreColour().color, 0x1A1A1A1Au);
}

TEST(BeamNode, ADarkColourOrNoIntensityDrawsNothingWhileTheBrightPassStillAnswers)
{
    BeamScene s;
    for (const auto& [glow, core, intensity] : {std::tuple{0xFFFFFFFFu, 0xFF000000u, 1.0f},
                                                 std::tuple{0xFFFFFFFFu, 0xFF040404u, 1.0f},
                                                 std::tuple{0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f}})
    {
        s.beam->setColours(SColor(glow), SColor(core));
        s.beam->setIntensity(intensity);
        s.driver.draws.clear();
        s.beam->render();
        EXPECT_TRUE(s.beam->renderBrightPass());
        EXPECT_TRUE(s.driver.draws.empty()) << std::hex << core << " at " << intensity;
    }
}

TEST(BeamNode, CoreRibbonLiesAcrossTheViewAndTheGlowNearerTheCameraWithoutShaders)
{
    BeamScene s;
    s.beam->setColours(SColor(0xFFFFFFFF), SColor(0xFFFFFFFF));
    s.beam->render();
    const auto& core = s.beam->CoreVertices();
    // Seen from above, the side vector is along z with the width's length.
    EXPECT_NEAR(std::fabs(core[2].Pos.Z - core[4].Pos.Z), 2.0f, 1e-4f);
    EXPECT_NEAR(core[10].Pos.X, 102.0f, 1e-4f);
    EXPECT_EQ(core[0].Color.color, 0u);
    // Pulled 0.1 towards the camera (up).
    EXPECT_NEAR(s.beam->GlowQuad()[1].Pos.Y, 0.1f, 1e-4f);
    s.beam->setShaders(true);
    s.beam->render();
    EXPECT_NEAR(s.beam->GlowQuad()[1].Pos.Y, 0.0f, 1e-4f);

    // Start equal to end collapses the ribbon onto the point and still draws.
    s.beam->setEnds(vector3df(5, 0, 0), vector3df(5, 0, 0));
    s.beam->render();
    for (const auto& vertex : s.beam->CoreVertices())
        EXPECT_EQ(vertex.Pos, vector3df(5, 0, 0));
}

TEST(BeamNode, TheIndexListIsFixed)
{
    const auto& indices = CBeamNode::Indices();
    const irr::u16 strips[24] = {2, 0, 1, 2, 1, 3, 4, 2, 3, 4, 3, 5, 6, 4, 5, 6, 5, 7, 8, 6, 7, 8, 7, 9};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(indices[i], strips[i]) << i;
    EXPECT_EQ(indices[24], 2);
    EXPECT_EQ(indices[44], 12);
}

TEST(LightningBolt, CrossSectionsFollowTheLengthAndAlphaFallsWithoutTaper)
{
    // Below 75 units: two cross-sections (before any branch).
    irr::scene::SMeshBuffer* shortBolt = irr::scene::BuildLightningBolt(true, 60.0f, 2.0f);
    ASSERT_GE(shortBolt->getVertexCount(), 4u);
    EXPECT_EQ(shortBolt->Vertices[3].Pos.X, 60.0f); // the tapered end lies on the end point
    EXPECT_EQ(shortBolt->Vertices[2].Pos.Y, -2.0f);
    shortBolt->drop();

    // 1000 units: n = 40; without taper cross-section i >= 1 has alpha trunc(255 (1 - (i - 1) / 39)).
    irr::scene::SMeshBuffer* bolt = irr::scene::BuildLightningBolt(false, 1000.0f, 2.0f);
    ASSERT_GE(bolt->getVertexCount(), 80u);
    EXPECT_EQ(bolt->Vertices[0].Color.getAlpha(), 255u);
    for (int i = 1; i < 40; ++i)
        EXPECT_NEAR(bolt->Vertices[2 * i].Color.getAlpha(), 255.0 * (1.0 - (i - 1) / 39.0), 1.01) << i;
    EXPECT_EQ(bolt->Indices[0], 0);
    EXPECT_EQ(bolt->Indices[5], 2);
    bolt->drop();

    irr::scene::SMeshBuffer* tapered = irr::scene::BuildLightningBolt(true, 1000.0f, 2.0f);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(tapered->Vertices[2 * i].Color.getAlpha(), 255u);
    tapered->drop();

    for (const float width : {0.0f, -1.0f})
    {
        irr::scene::SMeshBuffer* empty = irr::scene::BuildLightningBolt(false, 1000.0f, width);
        EXPECT_EQ(empty->getVertexCount(), 0u);
        empty->drop();
    }
}

TEST(LightningNode, KeepsItsShapeStretchesToTenThousandAndRebuildsABoltMadeAtLengthZero)
{
    struct BoltDriver : RecordingVideoDriver
    {
        int meshDraws = 0;
        void drawMeshBuffer(const irr::scene::IMeshBuffer*) override { ++meshDraws; }
    };
    NullDevice device;
    BoltDriver driver;
    irr::scene::ISceneManager* scene = CreateSceneOver(&driver, device.device->getFileSystem());
    auto* bolt = new CLightningNode(scene->getRootSceneNode(), scene, nullptr);
    bolt->drop();

    // Made before the owner set the end: rebuilt once there is a length.
    bolt->OnAnimate(0);
    EXPECT_EQ(bolt->BuiltLength(), 0.0f);
    bolt->setEnds(vector3df(0, 0, 0), vector3df(0, 500, 0));
    bolt->OnAnimate(10);
    EXPECT_EQ(bolt->BuiltLength(), 500.0f);
    const irr::scene::SMeshBuffer* shape = bolt->Bolt();

    bolt->setEnds(vector3df(0, 0, 0), vector3df(0, 20000, 0));
    bolt->OnAnimate(20);
    EXPECT_EQ(bolt->Bolt(), shape);
    EXPECT_EQ(bolt->CurrentLength(), CLightningNode::kMaxLength);
    // Stretched along x by 20 and turned onto y.
    vector3df tip(500, 0, 0);
    bolt->BoltTransform().transformVect(tip);
    // Within the float turn's precision at 10000 units.
    EXPECT_NEAR(tip.Y, 10000.0f, 3.0f);
    EXPECT_NEAR(tip.X, 0.0f, 3.0f);

    bolt->render();
    EXPECT_EQ(driver.meshDraws, 1);
    bolt->setAlpha(0.0f);
    EXPECT_TRUE(bolt->renderBrightPass());
    bolt->render();
    EXPECT_EQ(driver.meshDraws, 1);
    scene->drop();
}

} // namespace

// The screen quad batch and the single screen quad against a driver that records what it draws.
#include "rendering/quad_batch.h"

#include "recording_video_driver.h"
#include "support/fake_texture.h"

#include <gtest/gtest.h>

#include <cmath>

using irr::core::recti;
using irr::core::vector2df;
using irr::video::SColor;
using rendering::QuadBatch;

namespace
{

// GoogleTest builds a fresh fixture for each test, so queued quads and recorded draws start from
// nothing every time. The fixture owns one reference to each texture from new and gives it back
// with drop. Atlas and other differ in size as well as identity; the 64 x 32 of atlas is what the
// texture coordinate checks divide by.
struct QuadBatchTest : testing::Test
{
    ~QuadBatchTest() override
    {
        atlas->drop();
        other->drop();
    }

    // A quad of the whole 16 x 16 corner of the atlas at (x, y).
    void Add(irr::video::ITexture* texture, float x = 0, float y = 0, bool request = false)
    {
        // Angle 0 and scale 1 keep the quad at 16 x 16 pixels with its top-left corner at (x, y),
        // before the half-pixel shift. Nothing is flushed here, so a draw seen after Add was
        // started by the batch itself.
        QuadBatch::AddQuad(&driver, &batch, 0, texture, request, false, nullptr, recti(0, 0, 16, 16), {x, y},
                           {0, 0}, 1, 1);
    }

    RecordingVideoDriver driver;
    QuadBatch batch;
    FakeTexture* atlas = new FakeTexture("atlas", 64, 32);
    FakeTexture* other = new FakeTexture("other", 16, 16);
};

// Positions get a small tolerance because turned corners go through floating-point trigonometry,
// while Z must be exactly zero. The checks are non-fatal and report a line in this helper, which
// is why looping callers add a trace.
void ExpectNear(const irr::core::vector3df& actual, float x, float y)
{
    EXPECT_NEAR(actual.X, x, 1e-4f);
    EXPECT_NEAR(actual.Y, y, 1e-4f);
    EXPECT_EQ(actual.Z, 0.f);
}

} // namespace

TEST_F(QuadBatchTest, DrawsOnceAtTheLimitAndStartsANewBatchAfterIt)
{
    // Stops one quad short of the limit of 5999, so the next Add alone must trigger the draw. A
    // full batch has 5999 * 4 = 23996 vertices, whose highest index, 23995, fits the 16-bit index
    // type.
    for (int i = 0; i < 5998; ++i)
        Add(atlas, float(i % 100), float(i / 100));
    EXPECT_TRUE(driver.draws.empty());

    Add(atlas);
    ASSERT_EQ(driver.draws.size(), 1u);
    // This refers into driver.draws, so its checks come before the flush below records another
    // draw.
    const RecordedDraw& full = driver.draws[0];
    EXPECT_EQ(full.vertices.size(), 5999u * 4);
    EXPECT_EQ(full.primitives, 5999u * 2);
    // The last quad's triangles (0, 1, 2) and (3, 2, 1) from its base.
    const irr::u16 base = 5998 * 4;
    EXPECT_EQ(std::vector<irr::u16>(full.indices.end() - 6, full.indices.end()),
              (std::vector<irr::u16>{base, irr::u16(base + 1), irr::u16(base + 2), irr::u16(base + 3),
                                     irr::u16(base + 2), irr::u16(base + 1)}));
    EXPECT_EQ(full.material.getTexture(0), atlas);
    EXPECT_EQ(batch.QueuedQuads(), 0);

    // The quad after a full batch must wait in the queue and number its vertices from zero again,
    // leaving just 4 in the second draw.
    Add(atlas, 7, 9);
    EXPECT_EQ(batch.QueuedQuads(), 1);
    EXPECT_EQ(driver.draws.size(), 1u);
    QuadBatch::Flush(&driver, &batch);
    ASSERT_EQ(driver.draws.size(), 2u);
    ASSERT_EQ(driver.draws[1].vertices.size(), 4u);
    ExpectNear(driver.draws[1].vertices[0].Pos, 6.5f, 8.5f);
}

TEST_F(QuadBatchTest, AnotherTextureDrawsWhatIsQueuedFirst)
{
    // The second Add draws the first atlas quad, the third draws the other quad, and the fourth
    // joins the third. That gives two draws and two quads still queued: order is kept, and quads
    // are not regrouped by texture.
    Add(atlas);
    Add(other);
    Add(atlas);
    Add(atlas);
    ASSERT_EQ(driver.draws.size(), 2u);
    EXPECT_EQ(driver.draws[0].material.getTexture(0), atlas);
    EXPECT_EQ(driver.draws[1].material.getTexture(0), other);
    EXPECT_EQ(driver.draws[1].vertices.size(), 4u);
    EXPECT_EQ(batch.QueuedQuads(), 2);
}

TEST_F(QuadBatchTest, AnEmptyOrMissingBatchDrawsNothing)
{
    QuadBatch::Flush(&driver, &batch);
    QuadBatch::Flush(&driver, nullptr);
    QuadBatch::AddQuad(&driver, nullptr, 0, atlas, true, true, nullptr, recti(0, 0, 16, 16), {0, 0}, {0, 0}, 1, 1);
    // Checking calls rather than draws also rules out material changes and 2D mode switches, even
    // with both flags set on the null batch.
    EXPECT_TRUE(driver.calls.empty());
}

TEST_F(QuadBatchTest, CornersColoursAndTextureCoordinatesFollowTheSourceAndScale)
{
    const SColor colours[4] = {SColor(0xFF102030), SColor(0x80405060), SColor(0x40708090), SColor(0x20A0B0C0)};
    // Source x 16 to 32 of 64 gives u 0.25 to 0.5, and y 8 to 24 of 32 gives v 0.25 to 0.75. The
    // 16 x 16 source scaled by 2 and 0.5 covers 32 x 8 pixels.
    QuadBatch::AddQuad(&driver, &batch, 0, atlas, false, false, colours, recti(16, 8, 32, 24), {100, 50},
                       {0, 0}, 2, 0.5f);
    // Shares the draw with the coloured quad and becomes vertices 4 to 7, so colours must not
    // carry over from one quad to the next.
    QuadBatch::AddQuad(&driver, &batch, 0, atlas, false, false, nullptr, recti(0, 0, 16, 16), {0, 0}, {0, 0}, 1,
                       1);
    QuadBatch::Flush(&driver, &batch);
    ASSERT_EQ(driver.draws.size(), 1u);
    const std::vector<irr::video::S3DVertex>& v = driver.draws[0].vertices;
    ASSERT_EQ(v.size(), 8u);

    // Top-left, top-right, bottom-left, bottom-right; 32 x 8 pixels, half a pixel up and left.
    const float corners[4][2] = {{99.5f, 49.5f}, {131.5f, 49.5f}, {99.5f, 57.5f}, {131.5f, 57.5f}};
    const float uv[4][2] = {{0.25f, 0.25f}, {0.5f, 0.25f}, {0.25f, 0.75f}, {0.5f, 0.75f}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(v[i].Pos, corners[i][0], corners[i][1]);
        EXPECT_EQ(v[i].Color, colours[i]);
        EXPECT_FLOAT_EQ(v[i].TCoords.X, uv[i][0]);
        EXPECT_FLOAT_EQ(v[i].TCoords.Y, uv[i][1]);
        EXPECT_EQ(v[i].Normal, irr::core::vector3df(0, 0, 0));
        // Without colours the corners are opaque white.
        EXPECT_EQ(v[4 + i].Color, SColor(0xFFFFFFFF));
    }
}

TEST_F(QuadBatchTest, ATurnedQuadTurnsClockwiseAboutItsCentre)
{
    // A quad 10 wide and 5 high at (cx, cy) = (40, 30), turned about that corner.
    struct Case
    {
        float angle;
        float topRight[2];
        float bottomLeft[2];
    };
    // With y pointing down, 90 degrees takes the top-right offset (10, 0) to (0, 10), giving (40,
    // 40), then (39.5, 39.5) after the shift. The bottom-left offset (0, 5) becomes (-5, 0),
    // giving (34.5, 29.5). The half pixel is taken off after turning, so the pivot corner stays at
    // (39.5, 29.5) for every angle.
    const Case cases[] = {
        {90, {39.5f, 39.5f}, {34.5f, 29.5f}},
        {180, {29.5f, 29.5f}, {39.5f, 24.5f}},
        {-90, {39.5f, 19.5f}, {44.5f, 29.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        // The cases share one driver, so old draws are cleared to make draws[0] belong to the
        // current angle.
        driver.draws.clear();
        QuadBatch::AddQuad(&driver, &batch, c.angle, atlas, false, false, nullptr, recti(0, 0, 10, 5), {40, 30},
                           {40, 30}, 1, 1);
        QuadBatch::Flush(&driver, &batch);
        ASSERT_EQ(driver.draws.size(), 1u);
        const std::vector<irr::video::S3DVertex>& v = driver.draws[0].vertices;
        ExpectNear(v[0].Pos, 39.5f, 29.5f);
        ExpectNear(v[1].Pos, c.topRight[0], c.topRight[1]);
        ExpectNear(v[2].Pos, c.bottomLeft[0], c.bottomLeft[1]);
    }
}

TEST_F(QuadBatchTest, ARequestFlagDrawsWithTheDriversReset2DMaterial)
{
    // Spoils the driver's own 2D material, including a texture layer the quad does not use, so the
    // checks below pass only if the whole material is reset before drawing.
    irr::video::SMaterial& dirty = driver.getMaterial2D();
    dirty.Wireframe = true;
    dirty.Lighting = true;
    dirty.TextureLayer[5].TextureWrapU = irr::video::ETC_CLAMP;

    Add(atlas, 0, 0, true);
    QuadBatch::Flush(&driver, &batch);
    // 2D mode must be on before the material is set and stay on until the quad is drawn.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"2d on", "material", "draw2d", "2d off"}));
    const irr::video::SMaterial& used = driver.draws[0].material;
    EXPECT_FALSE(used.Wireframe);
    EXPECT_FALSE(used.Lighting);
    EXPECT_FALSE(used.ZWriteEnable);
    EXPECT_EQ(used.ZBuffer, irr::video::ECFN_NEVER);
    EXPECT_EQ(used.AntiAliasing, irr::video::EAAM_SIMPLE);
    EXPECT_EQ(used.TextureLayer[5].TextureWrapU, irr::video::ETC_REPEAT);
    EXPECT_EQ(used.MaterialType, irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_EQ(used.getTexture(0), atlas);
    EXPECT_TRUE(driver.draws[0].material2DOn);

    // The flags go with the flush: the next run draws with a plain material.
    driver.calls.clear();
    Add(atlas);
    QuadBatch::Flush(&driver, &batch);
    // Only calls was cleared, so this run's draw is at index 1. Lighting and depth writes are off
    // here too, but the depth test stays at less-or-equal instead of never.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"material", "draw2d"}));
    EXPECT_FALSE(driver.draws[1].material.Lighting);
    EXPECT_FALSE(driver.draws[1].material.ZWriteEnable);
    EXPECT_EQ(driver.draws[1].material.ZBuffer, irr::video::ECFN_LESSEQUAL);
}

TEST_F(QuadBatchTest, AnImageStretchesItsSourceOverTheDestination)
{
    // The 16 x 16 source fills a 32 x 8 destination, a scale of 2 across and 0.5 down, so vertex 3
    // lands at (42, 28) less half a pixel.
    QuadBatch::AddImageOneColour(&driver, &batch, atlas, recti(10, 20, 42, 28), recti(0, 0, 16, 16),
                                 SColor(0x80FF0000));
    QuadBatch::Flush(&driver, &batch);
    ASSERT_EQ(driver.draws.size(), 1u);
    const std::vector<irr::video::S3DVertex>& v = driver.draws[0].vertices;
    ExpectNear(v[0].Pos, 9.5f, 19.5f);
    ExpectNear(v[3].Pos, 41.5f, 27.5f);
    for (const irr::video::S3DVertex& vertex : v)
        EXPECT_EQ(vertex.Color, SColor(0x80FF0000));
    // Images ask for the 2D material.
    EXPECT_TRUE(driver.draws[0].material2DOn);
}

TEST(Draw2DImageQuadTest, DrawsOneBlendedQuadAtOnce)
{
    RecordingVideoDriver driver;
    FakeTexture* texture = new FakeTexture("t", 32, 32);
    // No batch is involved and no flush follows, so the complete call sequence must already be
    // recorded on return.
    rendering::Draw2DImageQuad(&driver, texture, recti(0, 0, 64, 64), recti(0, 0, 32, 32), nullptr);
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"2d on", "material", "draw2d", "2d off"}));
    ASSERT_EQ(driver.draws.size(), 1u);
    const RecordedDraw& draw = driver.draws[0];
    EXPECT_EQ(draw.indices, (std::vector<irr::u16>{0, 1, 2, 3, 2, 1}));
    ExpectNear(draw.vertices[3].Pos, 63.5f, 63.5f);
    // This material type reads its blend settings from bits packed into a float parameter, so the
    // next check compares the raw bits through IR instead of a float value.
    EXPECT_EQ(draw.material.MaterialType, irr::video::EMT_ONETEXTURE_BLEND);
    // Source alpha over one minus source alpha, modulated once, alpha from vertex colour and texture.
    EXPECT_EQ(irr::core::IR(draw.material.MaterialTypeParam), 0x3167u);
    EXPECT_EQ(draw.material.getTexture(0), texture);
    EXPECT_EQ(draw.material.ZBuffer, irr::video::ECFN_NEVER);
    texture->drop();
}

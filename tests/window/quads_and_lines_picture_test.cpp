// Batched screen quads (turned, scaled, coloured per corner), a single blended quad, glow lines and a
// facing quad in a perspective view, and rounded overlays on the screen and in the game plane, drawn in a
// real window and compared with their stored picture.
#include "rendering/line_drawing.h"
#include "rendering/overlay_quads.h"
#include "rendering/quad_batch.h"

#include "picture_reference.h"

#include <gtest/gtest.h>

using irr::core::recti;
using irr::core::vector3df;
using irr::video::SColor;

namespace
{

constexpr irr::u32 kWidth = 320;
constexpr irr::u32 kHeight = 240;

// A 32 x 32 sprite: four coloured quarters inside a transparent frame four pixels wide.
irr::video::ITexture* MakeSprite(irr::video::IVideoDriver* driver)
{
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, {32, 32});
    const SColor quarters[4] = {SColor(255, 255, 60, 60), SColor(255, 60, 255, 60), SColor(255, 60, 60, 255),
                                SColor(255, 255, 255, 255)};
    for (irr::u32 y = 0; y < 32; ++y)
        for (irr::u32 x = 0; x < 32; ++x)
        {
            const bool frame = x < 4 || y < 4 || x >= 28 || y >= 28;
            image->setPixel(x, y, frame ? SColor(0, 0, 0, 0) : quarters[(y / 16) * 2 + x / 16]);
        }
    irr::video::ITexture* texture = driver->addTexture("quads_and_lines_sprite", image);
    image->drop();
    return texture;
}

bool Greener(const SColor& pixel, const SColor& than)
{
    return pixel.getGreen() > than.getGreen() + 20;
}

} // namespace

TEST(QuadsAndLinesPicture, BatchedQuadsGlowLinesAndRoundedOverlaysMatchTheReference)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::video::ITexture* sprite = MakeSprite(driver);
    ASSERT_NE(sprite, nullptr);
    ClearOverlayQuads();

    const SColor background(255, 10, 10, 30);
    driver->beginScene(true, true, background);

    // A star map's view: 100 units in front of the plane z = 0, y up.
    irr::core::matrix4 projection;
    projection.buildProjectionMatrixPerspectiveFovLH(irr::core::PI / 3, float(kWidth) / kHeight, 1, 1000);
    irr::core::matrix4 view;
    view.buildCameraLookAtMatrixLH({0, 0, -100}, {0, 0, 0}, {0, 1, 0});
    driver->setTransform(irr::video::ETS_PROJECTION, projection);
    driver->setTransform(irr::video::ETS_VIEW, view);
    driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    const vector3df eye(0, 0, -100);
    rendering::DrawGlowLine3D(driver, {-70, -20, 0}, {70, -20, 0}, eye, 0.8f, SColor(0x5070D1D2),
                              SColor(0x30AAAAAA));
    rendering::DrawGlowLine3D(driver, {-70, -45, 0}, {-10, 5, 0}, eye, 1.0f, SColor(0x80F0A020),
                              SColor(0xFFFFFFC0));
    rendering::DrawGlowLine3D(driver, {10, 5, 0}, {70, -45, 0}, eye, 0.5f, SColor(0x80FF3080),
                              SColor(0xC0FFFFFF));

    irr::video::SMaterial facing;
    facing.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    facing.MaterialTypeParam =
        irr::video::pack_textureBlendFunc(irr::video::EBF_SRC_ALPHA, irr::video::EBF_ONE_MINUS_SRC_ALPHA,
                                          irr::video::EMFN_MODULATE_1X,
                                          irr::video::EAS_VERTEX_COLOR | irr::video::EAS_TEXTURE);
    facing.setTexture(0, sprite);
    facing.Lighting = false;
    facing.ZBuffer = irr::video::ECFN_NEVER;
    facing.ZWriteEnable = false;
    facing.BackfaceCulling = false;
    driver->setMaterial(facing);
    const SColor facingColours[4] = {SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0x80FFFFFF),
                                     SColor(0x80FFFFFF)};
    rendering::DrawFacingQuad3D(driver, facingColours, {45, 25, 0}, eye, {0, 0, 0}, 12, 12);

    // The game's view of its plane: from above it, plane y growing down the screen as pixels do.
    view.buildCameraLookAtMatrixLH({0, 0, 100}, {0, 0, 0}, {0, -1, 0});
    driver->setTransform(irr::video::ETS_VIEW, view);
    // Overlays: one in the game plane, two on the screen (one grown around its rectangle).
    OverlayQuad& plane = *OverlayQuadById(CreateOverlayQuad());
    plane.x1 = -70;
    plane.y1 = -12;
    plane.x2 = -35;
    plane.y2 = 8;
    plane.flags = EOQF_VISIBLE | EOQF_DIRTY;
    OverlayQuad& box = *OverlayQuadById(CreateOverlayQuad());
    box.x1 = 200;
    box.y1 = 150;
    box.x2 = 300;
    box.y2 = 220;
    box.flags |= EOQF_VISIBLE | EOQF_DIRTY;
    OverlayQuad& selection = *OverlayQuadById(CreateOverlayQuad());
    selection.x1 = 150;
    selection.y1 = 170;
    selection.x2 = 155;
    selection.y2 = 175;
    selection.fillColour = SColor(0x20C0F8FD);
    selection.rimColour = SColor(0x8023C0CF);
    selection.flags |= EOQF_VISIBLE | EOQF_DIRTY;
    DrawOverlayQuads(driver);

    // A row of turned quads, a row of scaled ones with corner colours, one batch.
    rendering::QuadBatch batch;
    for (int i = 0; i < 8; ++i)
    {
        const float x = 12.f + float(i) * 36.f;
        rendering::QuadBatch::AddQuad(driver, &batch, float(i) * 15.f, sprite, false, false, nullptr,
                                      recti(0, 0, 32, 32), {x, 8}, {x + 16, 24}, 1, 1);
    }
    const SColor corners[4] = {SColor(0xFFFFFFFF), SColor(0xFFFF8080), SColor(0xFF8080FF), SColor(0x40FFFFFF)};
    for (int i = 0; i < 4; ++i)
        rendering::QuadBatch::AddImage(driver, &batch, sprite, recti(12 + i * 50, 50, 12 + i * 50 + 16 + i * 8, 82),
                                       recti(0, 0, 32, 32), corners);
    rendering::QuadBatch::Flush(driver, &batch);
    EXPECT_EQ(batch.QueuedQuads(), 0);
    rendering::Draw2DImageQuad(driver, sprite, recti(20, 160, 84, 224), recti(0, 0, 32, 32), nullptr);

    const Frame frame = ReadBackBuffer(kWidth, kHeight);
    driver->endScene();

    // The first turned quad stands square: red upper left, white lower right, its frame see-through.
    EXPECT_GT(frame.at(18, 14).getRed(), 200);
    EXPECT_LT(frame.at(18, 14).getGreen(), 100);
    EXPECT_GT(frame.at(34, 30).getBlue(), 200);
    EXPECT_EQ(frame.at(13, 9), background);
    // The single quad is the sprite twice its size.
    EXPECT_GT(frame.at(36, 176).getRed(), 200);
    EXPECT_GT(frame.at(70, 210).getGreen(), 200);
    // The screen overlay's fill tints the background green inside, most towards its rim; not outside.
    EXPECT_TRUE(Greener(frame.at(210, 185), background));
    EXPECT_TRUE(Greener(frame.at(210, 185), frame.at(250, 185)));
    EXPECT_EQ(frame.at(250, 230), background);
    // The horizontal glow line crosses the middle of the screen below its centre, brightest on its line.
    const irr::u32 lineY = kHeight / 2 + 20 * kHeight / 115;
    int brightest = 0;
    for (irr::u32 y = lineY - 6; y <= lineY + 6; ++y)
        brightest = std::max(brightest, int(frame.at(kWidth / 2, y).getGreen()));
    EXPECT_GT(brightest, background.getGreen() + 60);

    ExpectMatchesReference(driver, frame, "quads_and_lines");
    ClearOverlayQuads();
    ClosePictureWindow(device);
}

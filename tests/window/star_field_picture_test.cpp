// The background stars in a real OpenGL window: most of the star box lies outside the view, and the
// window's edges show no more stars than any other line of the picture.
#include "effects/star_field.h"

#include "picture_reference.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <gtest/gtest.h>

namespace
{

constexpr irr::u32 kWidth = 320;
constexpr irr::u32 kHeight = 240;

bool Lit(irr::video::SColor colour)
{
    return colour.getRed() > 24 || colour.getGreen() > 24 || colour.getBlue() > 24;
}

} // namespace

TEST(StarFieldPicture, TheWindowsEdgesAreNoDenserInStarsThanTheRestOfThePicture)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        irr::scene::ISceneManager* scene = device->getSceneManager();
        // Looking down into the box from just above it: the box is far wider than the view.
        irr::scene::ICameraSceneNode* camera =
            scene->addCameraSceneNode(nullptr, irr::core::vector3df(0.f, 0.f, 0.f),
                                      irr::core::vector3df(0.f, 0.f, -1000.f));
        camera->setFarValue(10000.f);
        effects::SetStarFieldSceneManager(scene);
        effects::EnableStarField();
        effects::RebuildStarField(true, irr::video::SColor(255, 255, 255, 255));
        ASSERT_NE(effects::CurrentStarField(), nullptr);

        irr::video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        // The scene's draw sets the camera's view; the field draws in the game view's own pass.
        scene->drawAll();
        effects::CurrentStarField()->render();
        const Frame frame = ReadBackBuffer(kWidth, kHeight);
        driver->endScene();

        irr::u32 inside = 0;
        irr::u32 edge = 0;
        for (irr::u32 y = 0; y < kHeight; ++y)
            for (irr::u32 x = 0; x < kWidth; ++x)
            {
                const bool onEdge = x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1;
                if (Lit(frame.at(x, y)))
                    ++(onEdge ? edge : inside);
            }
        const irr::u32 edgePixels = 2 * (kWidth + kHeight) - 4;
        const double density = static_cast<double>(inside) / ((kWidth - 2) * (kHeight - 2));
        EXPECT_GT(inside, 100u) << "the stars should fill the view";
        // Stars fall on the edges as often as anywhere else, give or take what chance gives.
        EXPECT_LE(edge, static_cast<irr::u32>(3.0 * density * edgePixels) + 6)
            << edge << " lit edge pixels against " << density << " of the picture";
        effects::ReleaseStarField();
    }
    ClosePictureWindow(device);
}

// The billboard's quad in a real window: it faces the camera whichever way the camera looks, with
// its width across the screen and its height up it.

#include "support/opengl_window.h"

using namespace irr;

namespace
{

struct BillboardWindow : OpenGlWindowTest
{
    static bool IsLit(const Rgb& pixel) { return pixel[0] > 128 && pixel[1] > 128 && pixel[2] > 128; }
};

} // namespace

TEST_F(BillboardWindow, TheQuadFacesTheCameraWithItsWidthAcross)
{
    // The camera looks along each axis at a billboard 10 units away, 8 wide and 2 high: at the
    // default field of view the quad spans about 17 pixels either side of the centre and 4 up and down.
    const core::vector3df directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}};
    for (const core::vector3df& direction : directions)
    {
        SCOPED_TRACE(testing::Message()
                     << "looking along " << direction.X << "," << direction.Y << "," << direction.Z);
        scene::ISceneManager* scene = device->getSceneManager();
        scene->clear();
        scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, 0}, direction * 100.f);
        scene::IBillboardSceneNode* billboard =
            scene->addBillboardSceneNode(scene->getRootSceneNode(), {8, 2}, direction * 10.f);
        billboard->setMaterialFlag(video::EMF_LIGHTING, false);

        ASSERT_TRUE(device->run());
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        scene->drawAll();
        const u32 c = Size / 2;
        EXPECT_TRUE(IsLit(CentrePixel()));
        EXPECT_TRUE(IsLit(BackBufferPixel(c - 14, c)));
        EXPECT_TRUE(IsLit(BackBufferPixel(c + 14, c)));
        EXPECT_FALSE(IsLit(BackBufferPixel(c + 22, c)));
        EXPECT_TRUE(IsLit(BackBufferPixel(c, c + 3)));
        EXPECT_FALSE(IsLit(BackBufferPixel(c, c + 8)));
        EXPECT_FALSE(IsLit(BackBufferPixel(c, c - 8)));
        driver->endScene();
    }
}

// Grouped billboards and a billboard text in a real OpenGL window: a row of quads of one material drawn as
// one batch, each with its own colours, and a line of text facing the camera under them.
#include "rendering/billboard_group.h"
#include "rendering/billboard_text_node.h"
#include "rendering/extended_billboard_node.h"

#include "picture_reference.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

namespace
{

constexpr u32 Width = 160;
constexpr u32 Height = 120;

TEST(BillboardsPicture, GroupedQuadsAndALabelFaceTheCamera)
{
    IrrlichtDevice* device = OpenPictureWindow(Width, Height);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ISceneNode* root = scene->getRootSceneNode();
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(root, {0, 0, -100}, {0, 0, 0});
    // The game's cameras have y pointing down the screen.
    camera->setUpVector({0, -1, 0});
    video::SMaterial material;
    material.Lighting = false;
    material.MaterialType = video::EMT_TRANSPARENT_VERTEX_ALPHA;
    // The group turns its quads by the camera's pitch only: they may show either side.
    material.BackfaceCulling = false;
    const video::SColor colours[4] = {video::SColor(255, 230, 80, 60), video::SColor(255, 240, 200, 60),
                                      video::SColor(255, 80, 200, 120), video::SColor(200, 80, 140, 240)};
    for (int i = 0; i < 4; ++i)
    {
        auto* quad = new rendering::ExtBillboardSceneNode(root, scene, material, colours[i],
                                                          video::SColor(255, 20, 20, 20), scene::ESNRP_TRANSPARENT, 0);
        quad->setSize({12, 12});
        quad->setPosition({-27.0f + 18.0f * static_cast<f32>(i), -12, 0});
        quad->updateAbsolutePosition();
        quad->drop();
    }
    auto* label = new rendering::ExtendedBillboardTextSceneNode(root, scene, device->getGUIEnvironment()->getBuiltInFont(),
                                                                {0, 16, 0}, {100, 30}, video::SColor(255, 255, 255, 255),
                                                                video::SColor(255, 160, 200, 255));
    label->setText(L"QUORVANE");
    label->drop();

    ASSERT_TRUE(device->run());
    driver->beginScene(true, true, video::SColor(255, 16, 18, 28));
    root->OnAnimate(0);
    label->updateAbsolutePosition();
    camera->render();
    root->OnRegisterSceneNode();
    scene->sortLists(true, 0xFFFF);
    camera->render();
    for (scene::E_SCENE_NODE_RENDER_PASS pass :
         {scene::ESNRP_CAMERA, scene::ESNRP_TRANSPARENT, scene::ESNRP_TRANSPARENT_OVERLAY})
        scene->drawPass(pass, true);
    scene->clearLists(0xFFFF);
    const Frame frame = ReadBackBuffer(Width, Height);
    driver->endScene();
    ExpectMatchesReference(driver, frame, "billboards_labels");
    root->removeAll();
    rendering::DestroyBillboardGroups();
    ClosePictureWindow(device);
}

} // namespace

// Grouped billboards and a billboard text in a real OpenGL window: a row of quads of one material drawn as
// one batch, each with its own colours, a line of text facing the camera under them, and below it a 3D text
// label with its dark background and its icon.
#include "gui/toolkit/qvgui_environment.h"
#include "model/objects/spaceship.h"
#include "rendering/billboard_group.h"
#include "rendering/billboard_text_node.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/game_view.h"
#include "rendering/graph_services.h"
#include "rendering/text_labels.h"

#include "picture_reference.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

namespace
{

constexpr u32 Width = 160;
constexpr u32 Height = 120;

scene::ISceneManager* pictureScene = nullptr;
qvgui::QVGUIEnvironment* pictureInterface = nullptr;

TEST(BillboardsPicture, GroupedQuadsAndALabelFaceTheCamera)
{
    IrrlichtDevice* device = OpenPictureWindow(Width, Height);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ISceneNode* root = scene->getRootSceneNode();
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(root, {0, 0, 100}, {0, 0, 0});
    // As the game's cameras: in front of the plane (+z) with y pointing down the screen.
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

    // A name label at zoom 1000 (scale 1) hung under the scene's root for an object of its own.
    pictureScene = scene;
    SetGraphSceneManager([] { return pictureScene; });
    pictureInterface = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
    GetGameViewHooks().guiEnvironment = [] { return pictureInterface; };
    const float zoom = GameCamera.currentZoom;
    GameCamera.currentZoom = 1000.0f;
    Spaceship haven;
    haven.SetId(900);
    // Never registered: nothing has to take it out of the registry.
    haven.m_properlyRemoved = true;
    rendering::StaticText* name = rendering::AcquireStaticText();
    ASSERT_NE(name, nullptr);
    name->SetColour(0xFFFFC040);
    name->SetScale(3.0f);
    name->SetBackgroundAlpha(0.6f);
    name->SetYOffset(30);
    const std::string icon = std::string(QV_DATA_DIR) + "/UI/Images/Misc/missionindicator.png";
    name->SetIcon(std::wstring(icon.begin(), icon.end()), 16, 16);
    ASSERT_TRUE(name->Show(L"HAVEN", &haven, rendering::kTextKeyNone, root));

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
    rendering::ReleaseAllTexts();
    rendering::DropIconTextures();
    GameCamera.currentZoom = zoom;
    GetGameViewHooks().guiEnvironment = nullptr;
    SetGraphSceneManager(nullptr);
    pictureInterface->drop();
    root->removeAll();
    rendering::DestroyBillboardGroups();
    ClosePictureWindow(device);
}

} // namespace

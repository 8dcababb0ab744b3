// The single object view and the grid-repeat node in a real OpenGL window: one lit cube framed into the
// right half of the frame by the view's own camera and lights, and a small cube repeated over every cell of
// a grid the camera sees.
#include "core/process_values.h"
#include "game/background_planes.h"
#include "rendering/grid_repeat_scene_node.h"
#include "rendering/object_scene_graph.h"
#include "rendering/rendering_manager.h"
#include "rendering/single_object_view.h"
#include "services/game_state.h"
#include "rendering/object_scene_graph.h"

#include "picture_reference.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

namespace
{

// Both tests render one frame by hand and read it back before it is presented. A plain check on
// pixels or on the drawn count comes first, so an empty frame fails for a clear reason, and the
// stored picture then settles the details. The first frame comes from a view over an object scene
// graph, the second from Irrlicht's scene steps called one by one; both take their objects from
// the same cube helper.
constexpr u32 Width = 160;
constexpr u32 Height = 120;

scene::IMeshSceneNode* Cube(scene::ISceneManager* scene, scene::ISceneNode* parent, f32 size, video::SColor colour,
                            bool lit)
{
    scene::IMesh* mesh = scene->getGeometryCreator()->createCubeMesh(core::vector3df(size));
    scene->getMeshManipulator()->setVertexColors(mesh, colour);
    scene::IMeshSceneNode* node = scene->addMeshSceneNode(mesh, parent);
    // The node holds its own reference to the mesh, so the one from creation is given up here. The
    // returned node belongs to its parent and must not be dropped by the caller.
    mesh->drop();
    node->setMaterialFlag(video::EMF_LIGHTING, lit);
    // With this setting the vertex colours feed the diffuse and ambient terms; otherwise the lit
    // cube would take its colour from the material instead.
    node->getMaterial(0).ColorMaterial = video::ECM_DIFFUSE_AND_AMBIENT;
    return node;
}

TEST(SingleObjectViewPicture, OneLitObjectIsFramedIntoItsRectangle)
{
    IrrlichtDevice* device = OpenPictureWindow(Width, Height);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* scene = device->getSceneManager();
    SetUpSceneGraphs();
    {
        rendering::RenderingManager manager(device, nullptr);
        rendering::SingleObjectView view(&manager, scene);
        const uint32_t handle = CreateObjectSceneGraph(scene, scene->getRootSceneNode(), kGraphTypeObject, kGraphSizeSet);
        FindGraphRecord(handle)->Layout()->size = core::vector3df(10, 10, 10);
        scene::ISceneNode* root = GetGraphRootNode(handle);
        ASSERT_NE(root, nullptr);
        Cube(scene, root, 6.f, video::SColor(255, 200, 120, 60), true)->setRotation({20, 35, 10});
        // Elsewhere in the scene the game's own camera looks at nothing.
        scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -500}, {0, 0, -600});

        // A unit vector: twice 0.7071 squared is 1. It points equally along positive y and
        // negative z.
        view.viewDirection = core::vector3df(0, 0.70710677f, -0.70710677f);
        view.projectionRect = core::recti(80, 0, 160, 120);
        ASSERT_TRUE(device->run());
        driver->beginScene(true, true, video::SColor(255, 20, 24, 32));
        view.RenderObject(handle);
        // Read before endScene, because the back buffer's content is not guaranteed once the frame
        // has been presented.
        const Frame frame = ReadBackBuffer(Width, Height);
        driver->endScene();
        // The object is in the right half only.
        EXPECT_GT(frame.at(120, 60).getRed(), 60u);
        // This is the middle of the left half. Red 20 is the clear colour's, so the view has
        // neither drawn nor cleared outside its rectangle.
        EXPECT_EQ(frame.at(40, 60).getRed(), 20u);
        ExpectMatchesReference(driver, frame, "single_object_view");
        // The graph is released and its deleted nodes drained while the scene and the device still
        // exist.
        ReleaseObjectSceneGraph(handle);
        DrainDeletedNodes();
    }
    ClosePictureWindow(device);
}

TEST(GridRepeatPicture, ACubeIsRepeatedOverEveryCellInView)
{
    IrrlichtDevice* device = OpenPictureWindow(Width, Height);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ISceneNode* root = scene->getRootSceneNode();
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(root, {0, -30, -120}, {0, 0, 0});
    auto* grid = new rendering::gridrepeat::GridRepeatSceneNode(root, scene, 25.f, 20.f, 40);
    Cube(scene, grid, 8.f, video::SColor(255, 80, 200, 220), false)->setRotation({20, 30, 0});
    // The parent keeps its own reference, so the pointer stays valid for the LastScan check
    // further down.
    grid->drop();
    const int64_t savedClock = GameClock;
    GameClock = 5000000;

    ASSERT_TRUE(device->run());
    driver->beginScene(true, true, video::SColor(255, 10, 10, 20));
    ResetBackgroundPlanes();
    root->OnAnimate(0);
    // The camera sets its view before the nodes register, since registration depends on what is in
    // view, and again before the passes draw. The solid pass precedes the transparent one so that
    // blending finds the solid surfaces behind it.
    camera->render();
    root->OnRegisterSceneNode();
    scene->sortLists(true, 0xFFFF);
    camera->render();
    for (scene::E_SCENE_NODE_RENDER_PASS pass : {scene::ESNRP_CAMERA, scene::ESNRP_SOLID, scene::ESNRP_TRANSPARENT})
        scene->drawPass(pass, true);
    scene->clearLists(0xFFFF);
    const Frame frame = ReadBackBuffer(Width, Height);
    driver->endScene();
    // At least twenty repeats must be drawn, so a grid that shows just its own cell fails here.
    EXPECT_GE(grid->LastScan().drawn, 20);
    ExpectMatchesReference(driver, frame, "grid_repeat");
    GameClock = savedClock;
    ClosePictureWindow(device);
}

} // namespace

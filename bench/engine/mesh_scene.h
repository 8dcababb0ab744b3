// The scene of the engine's frame benchmarks, shared by engine_bench and engine_frames: 10,000
// mesh nodes in front of the camera, and a frame drawn as the game draws it.

#ifndef QV_BENCH_ENGINE_MESH_SCENE_H
#define QV_BENCH_ENGINE_MESH_SCENE_H

#include <irrlicht.h>

#include <malloc.h>

namespace bench
{

using namespace irr;

inline const int MeshNodeCount = 10000;

// The null driver's own renderers all report themselves solid: the transparent nodes use this one.
struct TransparentRenderer : video::IMaterialRenderer
{
    bool isTransparent() const override { return true; }
};

// 10,000 mesh nodes in front of the camera, every other one with a transparent material, all of
// them visible.
struct MeshScene
{
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    scene::ISceneManager* manager = device->getSceneManager();
    scene::ICameraSceneNode* camera = nullptr;

    MeshScene()
    {
        // The frame's two 5,000-entry lists, released together at the heap's top, would go back to the
        // kernel and be faulted in again every frame; a client's long-lived heap does not do that, so
        // neither does this.
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        TransparentRenderer* renderer = new TransparentRenderer;
        const auto transparent =
            (video::E_MATERIAL_TYPE)device->getVideoDriver()->addMaterialRenderer(renderer, "transparent");
        renderer->drop();
        scene::ISceneNode* root = manager->getRootSceneNode();
        camera = manager->addCameraSceneNode(root, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100));
        camera->setFarValue(10000.f);
        scene::IMesh* cube = manager->getGeometryCreator()->createCubeMesh(core::vector3df(1.f));
        for (int i = 0; i < MeshNodeCount; ++i)
        {
            const core::vector3df position(f32(i % 100) - 50.f, f32(i / 100 % 100) - 50.f,
                                           200.f + f32(i % 7));
            scene::IMeshSceneNode* node = manager->addMeshSceneNode(cube, root, -1, position);
            node->setReadOnlyMaterials(false);
            node->getMaterial(0).MaterialType = i % 2 ? transparent : video::EMT_SOLID;
        }
        cube->drop();
    }
    ~MeshScene() { device->drop(); }
};

// A frame as the game draws it: animation, registration, the sort jobs, then each pass; the stock
// engine can only draw the same scene with drawAll.
inline void DrawFrameAsTheGame(MeshScene& scene)
{
#ifdef QV_PATCHED_ENGINE
    scene::ISceneNode* root = scene.manager->getRootSceneNode();
    root->OnAnimate(scene.device->getTimer()->getTime());
    scene.camera->render();
    const core::vector3df at = scene.camera->getAbsolutePosition();
    scene.manager->setSortReferencePoint(at.X, at.Y, at.Z);
    root->OnRegisterSceneNode();
    scene.manager->sortLists(true, 0xFFFF);
    for (scene::E_SCENE_NODE_RENDER_PASS pass :
         {scene::ESNRP_CAMERA, scene::ESNRP_LIGHT, scene::ESNRP_SKY_BOX, scene::ESNRP_SOLID, scene::ESNRP_SHADOW,
          scene::ESNRP_TRANSPARENT_FB, scene::ESNRP_TRANSPARENT, scene::ESNRP_TRANSPARENT_OVERLAY_FB,
          scene::ESNRP_TRANSPARENT_OVERLAY, scene::ESNRP_TRANSPARENT_EFFECT_FB, scene::ESNRP_TRANSPARENT_EFFECT,
          scene::ESNRP_PROJECTILES, scene::ESNRP_PERSPECTIVE, scene::ESNRP_PARTICLES})
        scene.manager->drawPass(pass, true);
    scene.manager->clearDeletionList();
#else
    scene.manager->drawAll();
#endif
}

} // namespace bench

#endif

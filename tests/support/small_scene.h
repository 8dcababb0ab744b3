// A small scene drawn through the scene manager's passes in the game's order: an empty node carrying a
// solid cube and an animated cube, and a billboard in front of them. The OpenGL window test stores its
// picture; the Direct3D 9 driver's test draws the same scene and compares it with that picture. Only
// the engine's interface is used here, so that both builds (Linux and Windows) take this header.
#pragma once

#include <irrlicht.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qv::small_scene
{

//! The picture's width and height.
constexpr irr::u32 Size = 64;
const irr::video::SColor Background(255, 16, 16, 16);

using Picture = std::vector<std::uint8_t>; // RGB rows from the top

//! An unlit cube mesh of one colour.
inline irr::scene::IMesh* ColouredCube(irr::scene::ISceneManager* scene, irr::f32 size, irr::video::SColor colour)
{
    irr::scene::IMesh* cube = scene->getGeometryCreator()->createCubeMesh(irr::core::vector3df(size));
    scene->getMeshManipulator()->setVertexColors(cube, colour);
    cube->getMeshBuffer(0)->getMaterial().Lighting = false;
    return cube;
}

//! Adds the scene's nodes; returns its camera.
inline irr::scene::ICameraSceneNode* Build(irr::scene::ISceneManager* scene)
{
    using namespace irr;
    scene::ISceneNode* root = scene->getRootSceneNode();
    scene::ISceneNode* group = scene->addEmptySceneNode(root);
    group->setPosition({0, 0, 10});
    scene::IMesh* red = ColouredCube(scene, 3.f, video::SColor(255, 220, 30, 30));
    scene->addMeshSceneNode(red, group, -1, {-2.5f, 0, 0});
    red->drop();
    scene::IMesh* green = ColouredCube(scene, 3.f, video::SColor(255, 30, 200, 60));
    scene::SAnimatedMesh* animated = new scene::SAnimatedMesh(green);
    green->drop();
    scene->addAnimatedMeshSceneNode(animated, group, -1, {2.5f, 0, 0}, {0, 45, 0});
    animated->drop();
    scene::IBillboardSceneNode* billboard = scene->addBillboardSceneNode(
        root, {2.f, 2.f}, {0, -3, 8}, -1, video::SColor(255, 40, 60, 230), video::SColor(255, 40, 60, 230));
    billboard->setMaterialFlag(video::EMF_LIGHTING, false);
    return scene->addCameraSceneNode(root, {0, 0, 0}, {0, 0, 10});
}

//! Draws the scene inside a begun frame as the game's frame does: animate, register, sort on the
//! workers, the camera, then its passes. Returns the count of nodes drawn.
inline irr::u32 DrawPasses(irr::IrrlichtDevice* device, irr::scene::ICameraSceneNode* camera)
{
    using namespace irr;
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ISceneNode* root = scene->getRootSceneNode();
    root->OnAnimate(device->getTimer()->getTime());
    root->OnRegisterSceneNode();
    scene->sortLists(true, 0xFFFF);
    camera->render();
    const core::vector3df at = camera->getAbsolutePosition();
    scene->setSortReferencePoint(at.X, at.Y, at.Z);
    u32 drawn = 0;
    for (scene::E_SCENE_NODE_RENDER_PASS pass :
         {scene::ESNRP_CAMERA, scene::ESNRP_LIGHT, scene::ESNRP_SKY_BOX, scene::ESNRP_SOLID,
          scene::ESNRP_SHADOW, scene::ESNRP_TRANSPARENT_FB, scene::ESNRP_TRANSPARENT,
          scene::ESNRP_TRANSPARENT_OVERLAY, scene::ESNRP_TRANSPARENT_EFFECT, scene::ESNRP_PROJECTILES,
          scene::ESNRP_PARTICLES})
        drawn += scene->drawPass(pass, true);
    scene->clearLists(0xFFFFFFFF);
    return drawn;
}

inline void WritePpm(const std::string& path, const Picture& picture)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << Size << " " << Size << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
}

//! The picture stored at path; empty when there is none of this size.
inline Picture ReadPpm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    irr::u32 width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    in.get();
    if (magic != "P6" || width != Size || height != Size || depth != 255)
        return {};
    return Picture(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

//! Whether the pixel (x, y) of picture is within tolerance of the reference's pixel (rx, ry) in
//! every channel.
inline bool PixelsClose(const Picture& picture, irr::u32 x, irr::u32 y, const Picture& reference, irr::u32 rx,
                        irr::u32 ry, int tolerance)
{
    const std::size_t at = (std::size_t(y) * Size + x) * 3, referenceAt = (std::size_t(ry) * Size + rx) * 3;
    for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(int(picture[at + c]) - int(reference[referenceAt + c])) > tolerance)
            return false;
    return true;
}

//! How many pixels of picture differ from the reference by more than tolerance in a channel. With
//! neighbours, a pixel also matches any of the reference's 8 pixels around its own place.
inline irr::u32 PixelsOff(const Picture& picture, const Picture& reference, int tolerance, bool neighbours)
{
    irr::u32 off = 0;
    const int reach = neighbours ? 1 : 0;
    for (int y = 0; y < int(Size); ++y)
        for (int x = 0; x < int(Size); ++x)
        {
            bool matched = false;
            for (int dy = -reach; dy <= reach && !matched; ++dy)
                for (int dx = -reach; dx <= reach && !matched; ++dx)
                {
                    const int rx = x + dx, ry = y + dy;
                    matched = rx >= 0 && ry >= 0 && rx < int(Size) && ry < int(Size) &&
                              PixelsClose(picture, x, y, reference, rx, ry, tolerance);
                }
            if (!matched)
                ++off;
        }
    return off;
}

} // namespace qv::small_scene

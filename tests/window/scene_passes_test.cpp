// A small scene drawn through the scene manager's passes in the game's order, in a real OpenGL
// window, compared with a stored picture; and the OpenGL driver's simplification in a low-poly job.

#include "support/opengl_window.h"

#include <LowPolyThreadData.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace irr;

namespace
{

// In the references folder of the other picture tests; written again by a run with QV_UPDATE_REFERENCES=1
// in the environment.
const std::string ReferencePath = std::string(QV_WINDOW_REFERENCE_DIR) + "/scene_passes.ppm";

using Picture = std::vector<std::uint8_t>; // RGB rows from the top

Picture ReadBackBuffer(u32 size)
{
    std::vector<std::uint8_t> rgba(size * size * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Picture rgb;
    for (u32 y = 0; y < size; ++y)
        for (u32 x = 0; x < size; ++x)
            for (u32 c = 0; c < 3; ++c)
                rgb.push_back(rgba[((size - 1 - y) * size + x) * 4 + c]);
    return rgb;
}

void WritePpm(const char* path, const Picture& picture, u32 size)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << size << " " << size << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.data()), picture.size());
}

Picture ReadPpm(const char* path, u32 size)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    u32 width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    in.get();
    if (magic != "P6" || width != size || height != size || depth != 255)
        return {};
    return Picture(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An unlit cube mesh of one colour.
scene::IMesh* ColouredCube(scene::ISceneManager* scene, f32 size, video::SColor colour)
{
    scene::IMesh* cube = scene->getGeometryCreator()->createCubeMesh(core::vector3df(size));
    scene->getMeshManipulator()->setVertexColors(cube, colour);
    cube->getMeshBuffer(0)->getMaterial().Lighting = false;
    return cube;
}

struct ScenePassesTest : OpenGlWindowTest
{
};

} // namespace

TEST_F(ScenePassesTest, ASmallSceneDrawnPassByPassMatchesItsPicture)
{
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ISceneNode* root = scene->getRootSceneNode();

    // an empty node carries a solid cube and an animated cube; a billboard stands in front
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
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(root, {0, 0, 0}, {0, 0, 10});

    driver->beginScene(true, true, video::SColor(255, 16, 16, 16));
    // the game's frame: animate, register, sort on the workers, the camera, then its passes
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
    const Picture picture = ReadBackBuffer(Size);
    driver->endScene();

    EXPECT_GE(drawn, 4u); // the camera, two cubes and the billboard
    if (const char* update = std::getenv("QV_UPDATE_REFERENCES"); update && std::string(update) == "1")
        WritePpm(ReferencePath.c_str(), picture, Size);
    const Picture reference = ReadPpm(ReferencePath.c_str(), Size);
    ASSERT_EQ(reference.size(), picture.size()) << "no reference picture at " << ReferencePath;

    // rasterisers differ at edges: channels within 8, and at most 1 % of the pixels off
    u32 off = 0;
    for (size_t i = 0; i < picture.size(); i += 3)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(picture[i + c]) - int(reference[i + c])) > 8)
            {
                ++off;
                break;
            }
    EXPECT_LE(off, Size * Size / 100) << off << " pixels differ";
}

TEST_F(ScenePassesTest, ALowPolyJobKeepsTangentsThroughTheOpenGlDriver)
{
    scene::SMeshBufferTangents* buffer = new scene::SMeshBufferTangents;
    const f32 corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (u32 copy = 0; copy < 2; ++copy) // every corner twice: the weld halves the count
        for (const auto& corner : corners)
            buffer->Vertices.push_back(video::S3DVertexTangents(corner[0], corner[1], 0, 0, 0, -1,
                                                                video::SColor(255, 255, 255, 255), corner[0],
                                                                corner[1], 1, 0, 0, 0, 1, 0));
    for (u16 index : {0, 1, 2, 4, 6, 7})
        buffer->Indices.push_back(index);
    scene::SMesh* mesh = new scene::SMesh;
    mesh->addMeshBuffer(buffer);
    buffer->drop();
    scene::SAnimatedMesh* source = new scene::SAnimatedMesh(mesh);
    mesh->drop();
    scene::SAnimatedMesh* target = new scene::SAnimatedMesh;

    scene::LowPolyThreadData* job = new scene::LowPolyThreadData(driver, source, target, "hull.obj");
    job->run();
    job->drop();

    ASSERT_EQ(target->getMeshBufferCount(), 1u);
    const scene::IMeshBuffer* low = target->getMeshBuffer(0);
    ASSERT_EQ(low->getVertexType(), video::EVT_TANGENTS);
    EXPECT_EQ(low->getVertexCount(), 4u);
    EXPECT_EQ(low->getIndexCount(), 6u);
    const video::S3DVertexTangents* vertices =
        static_cast<const video::S3DVertexTangents*>(low->getVertices());
    for (u32 i = 0; i < low->getVertexCount(); ++i)
        EXPECT_EQ(vertices[i].Binormal, core::vector3df(0, 1, 0));
    EXPECT_EQ(target->Name, core::stringw(L"hull.obj"));
    source->drop();
    target->drop();
}

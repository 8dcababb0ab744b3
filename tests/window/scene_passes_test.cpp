// A small scene drawn through the scene manager's passes in the game's order, in a real OpenGL
// window, compared with a stored picture (the Direct3D 9 driver's test compares its own with it too);
// and the OpenGL driver's simplification in a low-poly job.

#include "support/opengl_window.h"
#include "support/small_scene.h"

#include <LowPolyThreadData.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace irr;
using qv::small_scene::Picture;

namespace
{

// In the references folder of the other picture tests; written again by a run with QV_UPDATE_REFERENCES=1
// in the environment.
const std::string ReferencePath = std::string(QV_WINDOW_REFERENCE_DIR) + "/scene_passes.ppm";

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

struct ScenePassesTest : OpenGlWindowTest
{
};

} // namespace

TEST_F(ScenePassesTest, ASmallSceneDrawnPassByPassMatchesItsPicture)
{
    static_assert(Size == qv::small_scene::Size);
    scene::ICameraSceneNode* camera = qv::small_scene::Build(device->getSceneManager());
    driver->beginScene(true, true, qv::small_scene::Background);
    const u32 drawn = qv::small_scene::DrawPasses(device, camera);
    const Picture picture = ReadBackBuffer(Size);
    driver->endScene();

    EXPECT_GE(drawn, 4u); // the camera, two cubes and the billboard
    if (const char* update = std::getenv("QV_UPDATE_REFERENCES"); update && std::string(update) == "1")
        qv::small_scene::WritePpm(ReferencePath, picture);
    const Picture reference = qv::small_scene::ReadPpm(ReferencePath);
    ASSERT_EQ(reference.size(), picture.size()) << "no reference picture at " << ReferencePath;

    // rasterisers differ at edges: channels within 8, and at most 1 % of the pixels off
    const u32 off = qv::small_scene::PixelsOff(picture, reference, 8, false);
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

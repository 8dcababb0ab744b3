// Frames drawn through the post processor in a real OpenGL window: at MEDIUM a glowing cube blooms over a
// dark one; at VERY_HIGH with HDR and ambient occlusion a distortion node and a refraction sprite bend the
// picture as well.
#include "core/config.h"
#include "core/process_values.h"
#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"

#include "picture_reference.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <optional>

using namespace irr;

namespace
{

// Draws small scenes through the post processor and compares the last frame with a stored picture.
// A test opens the window, places its cubes, builds the chain, hands its special nodes to the post
// processor and then draws two frames; the driver's end-of-frame hook copies each one into
// lastFrame. The hooks capture nothing, so what they need sits in the variables below, which the
// fixture fills. TearDown restores the process-wide services, hooks and login state that Open
// replaced.
constexpr u32 Width = 200;
constexpr u32 Height = 150;

video::IVideoDriver* pictureDriver = nullptr;
rendering::PostProcessor* picturePost = nullptr;
// Overwritten at the end of each frame, so it holds the newest one; empty means that no frame
// reached the hook.
std::optional<Frame> lastFrame;
// Read by the effectsDetailLevel hook whenever it is called; Open sets it to 1 for the medium test
// and 3 for the very high one.
int32_t pictureLevel = 1;

// The pixels must be read first, since the back buffer's content is undefined after a swap. The
// hook also has to end the scene itself and pass the result on.
bool ReadBackThenEnd()
{
    lastFrame = ReadBackBuffer(Width, Height);
    return pictureDriver->endScene();
}

// The mesh is new for each call, so recolouring it leaves other cubes alone. The node holds its
// own reference, which is why the mesh can be dropped here; with lighting off the vertex colours
// show unshaded.
scene::IMeshSceneNode* Cube(scene::ISceneManager* scene, f32 size, video::SColor colour,
                            const core::vector3df& at)
{
    scene::IMesh* mesh = scene->getGeometryCreator()->createCubeMesh(core::vector3df(size));
    scene->getMeshManipulator()->setVertexColors(mesh, colour);
    scene::IMeshSceneNode* node = scene->addMeshSceneNode(mesh, scene->getRootSceneNode(), -1, at, {30, 40, 0});
    mesh->drop();
    node->setMaterialFlag(video::EMF_LIGHTING, false);
    return node;
}

// A soft disc whose red and green lean outwards: a bubble that pushes the picture away from its centre.
video::ITexture* BubbleTexture(video::IVideoDriver* driver)
{
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(64, 64));
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x)
        {
            // 31.5 is the middle of 64 pixels, so the offsets are symmetric: x = 0 gives about
            // -0.98 and x = 63 about 0.98.
            const f32 dx = (f32(x) - 31.5f) / 32.f;
            const f32 dy = (f32(y) - 31.5f) / 32.f;
            const f32 r = std::sqrt(dx * dx + dy * dy);
            // Opacity falls from 249 at the four middle pixels to 0 at the rim. In the corners r
            // is about 1.39, and the test keeps a negative number from being converted to
            // unsigned.
            const u32 alpha = r < 1.f ? u32(255 * (1.f - r)) : 0;
            // Red follows x and green follows y around a neutral 127: red runs from 2 at the left
            // edge to 252 at the right, so it stays within a byte.
            image->setPixel(x, y, video::SColor(alpha, u32(127.5f + 127.f * dx), u32(127.5f + 127.f * dy), 255));
        }
    video::ITexture* texture = driver->addTexture("post_bubble", image);
    image->drop();
    return texture;
}

// Dark and middle grey squares of 8 pixels.
video::ITexture* CheckerTexture(video::IVideoDriver* driver)
{
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(64, 64));
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x)
            image->setPixel(x, y, ((x / 8 + y / 8) % 2) == 0 ? video::SColor(255, 40, 40, 50)
                                                              : video::SColor(255, 110, 110, 120));
    video::ITexture* texture = driver->addTexture("post_checker", image);
    image->drop();
    return texture;
}

struct PostPictureTest : ::testing::Test
{
    void Open(int32_t level)
    {
        pictureLevel = level;
        device = OpenPictureWindow(Width, Height);
        ASSERT_NE(device, nullptr);
        driver = device->getVideoDriver();
        scene = device->getSceneManager();
        pictureDriver = driver;
        // Copied whole before the next line changes it, so that TearDown can put every entry back.
        savedServices = GetSobServices();
        GetSobServices().effectsDetailLevel = [] { return pictureLevel; };
        savedHooks = rendering::GetRenderFrameHooks();
        // Answers no until MakePostProcessor has set picturePost.
        rendering::GetRenderFrameHooks().hasPostProcessor = [] { return picturePost != nullptr; };
        rendering::GetRenderFrameHooks().updatePostProcessor = [] { picturePost->Update(); };
        loginState = LoginState.load();
        LoginState.store(kLoginStateInGame);
        driver->setEndFrameHook(&ReadBackThenEnd);
        // The camera looks along +z from -40, so a larger z lies further back: the wall at 30 is
        // behind the cubes.
        scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -40}, {0, 0, 0});
    }
    // Builds the chain and draws two frames through it.
    void DrawFrames()
    {
        manager.emplace(device, nullptr);
        rendering::SetRenderingManager(&*manager);
        for (int frame = 0; frame < 2; ++frame)
        {
            GameClock += 20;
            ++LogicFrameCounter;
            ASSERT_TRUE(device->run());
            ASSERT_TRUE(manager->Render());
        }
        ASSERT_TRUE(lastFrame.has_value());
    }
    void TearDown() override
    {
        // Without a device Open returned before saving anything, and restoring would overwrite the
        // process's state with empty values.
        if (device == nullptr)
            return;
        // The order matters: hooks and global pointers are cleared before the objects they lead to
        // are destroyed, and the window closes last because those objects were built on its driver
        // and scene.
        driver->setEndFrameHook(nullptr);
        rendering::SetRenderingManager(nullptr);
        manager.reset();
        picturePost = nullptr;
        post.reset();
        rendering::GetRenderFrameHooks() = savedHooks;
        GetSobServices() = savedServices;
        LoginState.store(loginState);
        PublishConfig(nullptr);
        pictureDriver = nullptr;
        lastFrame.reset();
        ClosePictureWindow(device);
    }
    void MakePostProcessor()
    {
        post = std::make_unique<rendering::PostProcessor>(driver, scene, "shaders", core::dimension2du(0, 0));
        // BuildChain returns false while there is more to build, so it is called until the chain
        // is complete.
        while (!post->BuildChain())
        {
        }
        post->ClearTargets();
        // Set only now, so the frame hooks cannot reach a half-built chain.
        picturePost = post.get();
        for (int32_t material : {rendering::kSimplePresent, rendering::kBloom, rendering::kBlurH})
            ASSERT_GE(post->Material(material), 0) << material;
    }

    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    scene::ISceneManager* scene = nullptr;
    std::unique_ptr<rendering::PostProcessor> post;
    std::optional<rendering::RenderingManager> manager;
    SobServices savedServices;
    rendering::RenderFrameHooks savedHooks;
    int32_t loginState = 0;
};

TEST_F(PostPictureTest, AtMediumABrightNodeBloomsOverTheScene)
{
    Open(1);
    Cube(scene, 14.f, video::SColor(255, 60, 70, 90), {-8, 0, 10});
    scene::IMeshSceneNode* glowing = Cube(scene, 7.f, video::SColor(255, 255, 200, 60), {9, 2, 0});
    MakePostProcessor();
    post->AddBrightPassNode(glowing, rendering::kBrightColour, nullptr, video::SColor(255, 255, 220, 80));
    DrawFrames();
    // The glow reaches beyond the bright cube's right edge onto the black: a ramp, not a hard edge.
    u32 ramp = 0;
    // Counts pixels on one row of the right half that are neither black nor near full red. An edge
    // jumping from 255 straight to 0 would add nothing.
    for (u32 x = Width / 2; x < Width; ++x)
    {
        const u32 red = lastFrame->at(x, 68).getRed();
        ramp += red > 0 && red < 200 ? 1 : 0;
    }
    EXPECT_GE(ramp, 2u);
    ExpectMatchesReference(driver, *lastFrame, "post_medium_bloom");
}

// Drawn into the distortion target only: a soft disc of alpha.
class HeatNode : public scene::ISceneNode
{
public:
    // The node does not override OnRegisterSceneNode, so the scene's normal pass does not queue
    // it; it appears only where render() is called directly.
    HeatNode(scene::ISceneNode* parent, scene::ISceneManager* manager, video::ITexture* texture)
        : ISceneNode(parent, manager), texture_(texture)
    {
        setAutomaticCulling(scene::EAC_OFF);
    }
    void render() override
    {
        video::IVideoDriver* driver = SceneManager->getVideoDriver();
        video::SMaterial material;
        material.Lighting = false;
        material.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
        material.TextureLayer[0].Texture = texture_;
        driver->setMaterial(material);
        driver->setTransform(video::ETS_WORLD, getAbsoluteTransformation());
        const video::SColor white(255, 255, 255, 255);
        video::S3DVertex vertices[4] = {{-8, -8, 0, 0, 0, -1, white, 0, 1},
                                        {8, -8, 0, 0, 0, -1, white, 1, 1},
                                        {8, 8, 0, 0, 0, -1, white, 1, 0},
                                        {-8, 8, 0, 0, 0, -1, white, 0, 0}};
        // Both triangles run clockwise as seen from the camera's side; the reverse order would be
        // removed by the material's default back-face culling.
        const u16 indices[6] = {0, 2, 1, 0, 3, 2};
        driver->drawIndexedTriangleList(vertices, 4, indices, 2);
    }
    const core::aabbox3df& getBoundingBox() const override { return box_; }

private:
    video::ITexture* texture_;
    core::aabbox3df box_{-8, -8, 0, 8, 8, 0};
};

TEST_F(PostPictureTest, AtVeryHighHdrOcclusionDistortionAndRefractionComposeOneFrame)
{
    Open(3);
    Config config;
    config.SetHDR(true);
    config.SetSSAO(true);
    // Published before the chain is built, so both settings are already on by then.
    PublishConfig(&config);
    // A checkered wall behind everything shows where the picture is bent.
    scene::IMeshSceneNode* wall = Cube(scene, 1.f, video::SColor(255, 255, 255, 255), {0, 0, 30});
    // Undoes the tilt that Cube gives each node, so the wall faces the camera squarely.
    wall->setRotation({0, 0, 0});
    wall->setScale({120, 90, 1});
    wall->setMaterialTexture(0, CheckerTexture(driver));
    Cube(scene, 14.f, video::SColor(255, 60, 70, 90), {-8, 0, 10});
    Cube(scene, 6.f, video::SColor(255, 90, 160, 90), {-4, -6, 2});
    scene::IMeshSceneNode* glowing = Cube(scene, 7.f, video::SColor(255, 255, 200, 60), {9, 2, 0});
    MakePostProcessor();
    video::ITexture* bubble = BubbleTexture(driver);
    post->AddBrightPassNode(glowing, rendering::kBrightColour, nullptr, video::SColor(255, 255, 220, 80));
    auto* heat = new HeatNode(scene->getRootSceneNode(), scene, bubble);
    heat->setPosition({-10, 8, -2});
    // The parent node keeps its own reference, so heat stays valid for the calls below.
    heat->drop();
    post->AddDistortionNode(heat);
    ASSERT_EQ(post->DistortionNodes().size(), 1u);
    ASSERT_NE(post->AddRefractionNode(0, bubble, {150, 110, 0}, 0.5f, 0.4f, 0.0f), nullptr);
    DrawFrames();
    ExpectMatchesReference(driver, *lastFrame, "post_very_high");
}

} // namespace

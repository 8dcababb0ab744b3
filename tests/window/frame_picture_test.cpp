// A frame drawn by the rendering manager in a real OpenGL window, read back before the swap: the optimised
// interface image (a panel that batches its quads) over a sky box that the lag killer has drawn at a reduced
// resolution and stretched, glow lines from the transparent pass and a screen overlay quad.
#include "core/config.h"
#include "core/process_values.h"
#include "game/background_planes.h"
#include "game/lag_killer.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_environment.h"
#include "model/objects/sob_services.h"
#include "rendering/line_drawing.h"
#include "rendering/overlay_quads.h"
#include "rendering/quad_batch.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"

#include "picture_reference.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace irr;

namespace
{

constexpr u32 Width = 160;
constexpr u32 Height = 120;
// The lag killer's "renderbg" and "rmbg" entries.
constexpr int32_t kRenderBackground = 20;
constexpr int32_t kBackgroundPlanes = 8;

qvgui::QVGUIEnvironment* environment = nullptr;
video::IVideoDriver* pictureDriver = nullptr;
std::optional<Frame> lastFrame;

bool ReadBackThenEnd()
{
    lastFrame = ReadBackBuffer(Width, Height);
    return pictureDriver->endScene();
}

// A half-transparent panel with an opaque bar and a frame: the interface image blends over the sky. Below
// the bar, as a map would draw its stars, a row of sprites goes through one quad batch.
class PanelElement : public qvgui::QVGUIContainer
{
public:
    PanelElement(qvgui::QVGUIEnvironment* environment, video::ITexture* sprite)
        : QVGUIContainer(environment, nullptr, core::recti(16, 64, 144, 112)), sprite_(sprite)
    {
    }
    void draw() override
    {
        video::IVideoDriver* driver = Environment->getVideoDriver();
        driver->draw2DRectangle(video::SColor(128, 20, 40, 90), AbsoluteRect, &AbsoluteClippingRect);
        driver->draw2DRectangle(video::SColor(255, 230, 180, 40), core::recti(24, 72, 136, 84),
                                &AbsoluteClippingRect);
        driver->draw2DRectangleOutline(AbsoluteRect, video::SColor(255, 255, 255, 255));
        const video::SColor tints[4] = {video::SColor(0xFFFFFFFF), video::SColor(0xFFFF8080),
                                        video::SColor(0xFF80FF80), video::SColor(0xFF8080FF)};
        for (int i = 0; i < 5; ++i)
        {
            const float x = 28.f + float(i) * 22.f;
            rendering::QuadBatch::AddQuad(driver, &batch_, float(i) * 20.f, sprite_, false, false,
                                          i % 2 == 0 ? nullptr : tints, core::recti(0, 0, 16, 16), {x, 90},
                                          {x + 8, 98}, 1, 1);
        }
        rendering::QuadBatch::Flush(driver, &batch_);
        QVGUIContainer::draw();
    }

private:
    video::ITexture* sprite_;
    rendering::QuadBatch batch_;
};

// Two glow lines in the upper sky, drawn when the transparent pass renders this node.
class GlowLinesNode : public scene::ISceneNode
{
public:
    GlowLinesNode(scene::ISceneNode* parent, scene::ISceneManager* manager) : ISceneNode(parent, manager)
    {
        setAutomaticCulling(scene::EAC_OFF);
    }
    void OnRegisterSceneNode() override
    {
        if (IsVisible)
            SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT);
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override
    {
        video::IVideoDriver* driver = SceneManager->getVideoDriver();
        driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
        const core::vector3df eye = SceneManager->getActiveCamera()->getAbsolutePosition();
        rendering::DrawGlowLine3D(driver, {-20, 45, 100}, {80, 45, 100}, eye, 2.0f, video::SColor(0x5070D1D2),
                                  video::SColor(0x80FFFFFF));
        rendering::DrawGlowLine3D(driver, {0, 80, 100}, {70, 55, 100}, eye, 1.5f, video::SColor(0x80F0A020),
                                  video::SColor(0xFFFFFFC0));
    }
    const core::aabbox3df& getBoundingBox() const override { return box_; }

private:
    core::aabbox3df box_{-20, 45, 100, 80, 80, 100};
};

// A face of the sky: a checker of 8-pixel squares in two colours, so that the reduced resolution shows.
video::ITexture* CheckerFace(video::IVideoDriver* driver, const char* name, video::SColor a, video::SColor b)
{
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(64, 64));
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x)
            image->setPixel(x, y, ((x / 8 + y / 8) % 2) == 0 ? a : b);
    video::ITexture* texture = driver->addTexture(name, image);
    image->drop();
    return texture;
}

// A 16 x 16 sprite: a bright disc on a transparent square.
video::ITexture* DiscSprite(video::IVideoDriver* driver)
{
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(16, 16));
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x)
        {
            const float dx = float(x) - 7.5f;
            const float dy = float(y) - 7.5f;
            image->setPixel(x, y, dx * dx + dy * dy < 42.f ? video::SColor(255, 250, 250, 200)
                                                            : video::SColor(0, 0, 0, 0));
        }
    video::ITexture* texture = driver->addTexture("frame_disc", image);
    image->drop();
    return texture;
}

TEST(FramePicture, TheInterfaceImageOverAReducedSkyBoxMatchesTheReference)
{
    IrrlichtDevice* device = OpenPictureWindow(Width, Height);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* scene = device->getSceneManager();
    pictureDriver = driver;

    video::ITexture* faces[6];
    const char* names[6] = {"sky_up", "sky_down", "sky_left", "sky_right", "sky_front", "sky_back"};
    for (int i = 0; i < 6; ++i)
        faces[i] = CheckerFace(driver, names[i], video::SColor(255, 30 + 30 * i, 60, 120),
                               video::SColor(255, 200, 220 - 20 * i, 240));
    scene::ISceneNode* root = scene->getRootSceneNode();
    scene->addSkyBoxSceneNode(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5], root);
    scene->addCameraSceneNode(root, core::vector3df(0, 0, 0), core::vector3df(0.3f, 0.2f, 1.0f));
    auto* glow = new GlowLinesNode(root, scene);
    glow->drop();

    environment = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
    auto* panel = new PanelElement(environment, DiscSprite(driver));

    // A screen overlay in the upper right, drawn in the frame's step 1.A.
    ClearOverlayQuads();
    OverlayQuad& overlay = *OverlayQuadById(CreateOverlayQuad());
    overlay.x1 = 112;
    overlay.y1 = 8;
    overlay.x2 = 150;
    overlay.y2 = 40;
    overlay.flags |= EOQF_VISIBLE | EOQF_DIRTY;

    // Logged in with the optimised interface at HIGH, the background drawn at half its detail.
    Config config;
    config.SetOptimisedGuiRender(true);
    PublishConfig(&config);
    const int32_t loginState = LoginState.load();
    LoginState.store(kLoginStateInGame);
    SobServices& services = GetSobServices();
    const SobServices savedServices = services;
    services.effectsDetailLevel = [] { return int32_t{2}; };
    rendering::RenderFrameHooks& hooks = rendering::GetRenderFrameHooks();
    const rendering::RenderFrameHooks savedHooks = hooks;
    hooks.interfaceExists = [] { return true; };
    hooks.drawInterfaceStep = [](float progress) { environment->drawAllWhileLoading(progress); };
    hooks.drawInterface = [] { environment->drawAll(); };
    hooks.drawScreenOverlayQuads = [] { DrawOverlayQuads(pictureDriver); };
    SetLagKillerOverride(kRenderBackground, 0.5f);
    SetLagKillerOverride(kBackgroundPlanes, 0.0f);
    ResetBackgroundPlanes();
    driver->setEndFrameHook(&ReadBackThenEnd);

    {
        rendering::RenderingManager manager(device, nullptr);
        // The first frame starts the interface image, the second completes and shows it.
        for (int frame = 0; frame < 2; ++frame)
        {
            GameClock += 20;
            ++LogicFrameCounter;
            ASSERT_TRUE(device->run());
            ASSERT_TRUE(manager.Render());
        }
        ASSERT_TRUE(lastFrame.has_value());
        ExpectMatchesReference(driver, *lastFrame, "frame_gui_lowres");
    }

    driver->setEndFrameHook(nullptr);
    SetLagKillerOverride(kRenderBackground, -1.0f);
    SetLagKillerOverride(kBackgroundPlanes, -1.0f);
    hooks = savedHooks;
    ClearOverlayQuads();
    services = savedServices;
    LoginState.store(loginState);
    PublishConfig(nullptr);
    panel->remove();
    panel->drop();
    environment->drop();
    environment = nullptr;
    pictureDriver = nullptr;
    ClosePictureWindow(device);
}

} // namespace

// A frame drawn by the rendering manager in a real OpenGL window, read back before the swap: the optimised
// interface image over a sky box that the lag killer has drawn at a reduced resolution and stretched.
#include "core/config.h"
#include "core/process_values.h"
#include "game/background_planes.h"
#include "game/lag_killer.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_environment.h"
#include "model/objects/sob_services.h"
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

// A half-transparent panel with an opaque bar and a frame: the interface image blends over the sky.
class PanelElement : public qvgui::QVGUIContainer
{
public:
    explicit PanelElement(qvgui::QVGUIEnvironment* environment)
        : QVGUIContainer(environment, nullptr, core::recti(16, 64, 144, 112))
    {
    }
    void draw() override
    {
        video::IVideoDriver* driver = Environment->getVideoDriver();
        driver->draw2DRectangle(video::SColor(128, 20, 40, 90), AbsoluteRect, &AbsoluteClippingRect);
        driver->draw2DRectangle(video::SColor(255, 230, 180, 40), core::recti(24, 72, 136, 84),
                                &AbsoluteClippingRect);
        driver->draw2DRectangleOutline(AbsoluteRect, video::SColor(255, 255, 255, 255));
        QVGUIContainer::draw();
    }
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

    environment = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
    auto* panel = new PanelElement(environment);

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

// The jump effects over a scene in a real OpenGL window with the post processor at VERY_HIGH, on a fixed
// clock with the random table seeded: the screen warp of a jump in at 0.4 s, a low-detail jump out at
// 0.2 s, the player's warp trail with its glowing strip, and an interference field at half strength. Then
// the weapon-safety halos, green and red, without the post processor.
#include "core/config.h"
#include "core/fast_random.h"
#include "core/process_values.h"
#include "effects/hyperspace_effects.h"
#include "effects/effect_node_hooks.h"
#include "effects/interference_effect.h"
#include "effects/point_sprite_node.h"
#include "effects/spk/irr/frame_rate.h"
#include "effects/warp_trail_node.h"
#include "game/game_status.h"
#include "game/lag_killer.h"
#include "model/objects/effect.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "visage/kinds/effect_kinds.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/materials/screen_effect_callbacks.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"

#include "picture_reference.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
using irr::core::vector3df;
using irr::video::SColor;

constexpr irr::u32 kWidth = 256;
constexpr irr::u32 kHeight = 192;
constexpr int32_t kShipId = 10;

// The end-of-frame hook is a plain function and the render hooks are lambdas without captures, so
// none of them can reach the fixture. They share these variables instead: SetUp sets the driver,
// MakePostProcessor sets the post processor, and each ended frame replaces lastFrame.
irr::video::IVideoDriver* pictureDriver = nullptr;
rendering::PostProcessor* picturePost = nullptr;
std::optional<Frame> lastFrame;

// Stands in for the driver's own end of scene. The pixels must be read before endScene presents
// the frame, because the back buffer's contents can't be relied on afterwards. Every frame
// overwrites lastFrame, so a test compares the last one it rendered.
bool ReadBackThenEnd()
{
    lastFrame = ReadBackBuffer(kWidth, kHeight);
    return pictureDriver->endScene();
}

// Black and light grey squares of 16 pixels, so that the warp shows through the interference's noise.
irr::video::ITexture* CheckerTexture(irr::video::IVideoDriver* driver)
{
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(64, 64));
    // The integer divisions number the squares and the parity of their sum picks the colour: pixel
    // (20, 5) gives 1 + 0, odd, so grey; pixel (20, 20) gives 1 + 1, even, so black.
    for (irr::u32 y = 0; y < 64; ++y)
        for (irr::u32 x = 0; x < 64; ++x)
            image->setPixel(x, y, ((x / 16 + y / 16) % 2) == 0 ? SColor(255, 0, 0, 0) : SColor(255, 200, 200, 210));
    irr::video::ITexture* texture = driver->addTexture("hyperspace_checker", image);
    // The texture has been made from the image by now, so the reference that createImage gave is
    // released. The texture came from an add call and belongs to the driver, so it is not dropped.
    image->drop();
    return texture;
}

// Sets up a picture that comes out the same on each run: clock, random seed, frame rate and detail
// level are all fixed. These are process-wide settings, so SetUp copies the hooks, services, login
// state and clock before changing them and TearDown puts the copies back. A test then calls
// MakePostProcessor, or MakeManager alone, before its first Render.
class HyperspacePicture : public testing::Test
{
protected:
    void SetUp() override
    {
        device_ = OpenPictureWindow(kWidth, kHeight);
        ASSERT_NE(device_, nullptr);
        driver_ = device_->getVideoDriver();
        scene_ = device_->getSceneManager();
        pictureDriver = driver_;
        savedServices_ = GetSobServices();
        GetSobServices().effectsDetailLevel = [] { return 3; };
        savedFrameHooks_ = rendering::GetRenderFrameHooks();
        // Both lambdas look at picturePost when they are called, not when they are installed. A
        // test that makes no post processor therefore reports none. The update lambda dereferences
        // the pointer unchecked and relies on the first answer being asked for beforehand.
        rendering::GetRenderFrameHooks().hasPostProcessor = [] { return picturePost != nullptr; };
        rendering::GetRenderFrameHooks().updatePostProcessor = [] { picturePost->Update(); };
        // Copied before the effect hooks are installed, so that TearDown restores what stood here
        // earlier.
        savedPostHooks_ = rendering::GetPostProcessingHooks();
        effects::InstallEffectNodeHooks();
        loginState_ = LoginState.load();
        LoginState.store(kLoginStateInGame);
        registry_.emplace(driver_);
        registry_->RegisterAll(true);
        materials::SetCustomMaterials(&*registry_);
        FastRandomSeed(11);
        SPK::IRR::SetFixedFrameRate(60);
        savedClock_ = GameClock;
        GameClock = 200000;
        InstallGameStatusServices();
        driver_->setEndFrameHook(&ReadBackThenEnd);
        irr::scene::ICameraSceneNode* camera =
            scene_->addCameraSceneNode(scene_->getRootSceneNode(), {0.f, 0.f, -300.f}, {0.f, 0.f, 0.f});
        // The angle makes one unit at z = 0 one pixel. The camera is 300 away and half the window
        // is 96 high, so 2 * atan(96 / 300) is about 0.62 radians and the view spans exactly 192
        // units there.
        camera->setFOV(2.0f * std::atan(kHeight * 0.5f / 300.0f));
    }
    void TearDown() override
    {
        // Without a device SetUp stopped at its first assertion, before it changed any global, so
        // there is nothing to restore.
        if (device_ == nullptr)
            return;
        effects::ReleasePointSpriteNodes();
        driver_->setEndFrameHook(nullptr);
        // The global pointer is cleared before the object behind it is destroyed, so nobody can
        // follow it to a dead manager. The post processor and the material registry below go in
        // the same order.
        rendering::SetRenderingManager(nullptr);
        manager_.reset();
        picturePost = nullptr;
        post_.reset();
        ResetGameStatus();
        SPK::IRR::SetFixedFrameRate(0);
        materials::SetCustomMaterials(nullptr);
        registry_.reset();
        rendering::GetRenderFrameHooks() = savedFrameHooks_;
        rendering::GetPostProcessingHooks() = savedPostHooks_;
        GetSobServices() = savedServices_;
        LoginState.store(loginState_);
        GameClock = savedClock_;
        pictureDriver = nullptr;
        lastFrame.reset();
        // Comes last because the objects released above were built on this device's driver and
        // scene.
        ClosePictureWindow(device_);
    }
    void MakePostProcessor()
    {
        post_ = std::make_unique<rendering::PostProcessor>(driver_, scene_, "shaders", irr::core::dimension2du(0, 0));
        // BuildChain does its work in steps and returns true once the chain is complete, so the
        // loop runs until nothing is left to build.
        while (!post_->BuildChain())
        {
        }
        post_->ClearTargets();
        // From here on the frame hooks report a post processor. It is published only after its
        // chain is built and its targets are cleared.
        picturePost = post_.get();
        ASSERT_GE(post_->Material(rendering::kScreenWarp), 0);
        MakeManager();
    }
    void MakeManager()
    {
        manager_.emplace(device_, nullptr);
        rendering::SetRenderingManager(&*manager_);
    }
    // Frames of 10 ms each.
    void Render(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            // The clock moves before the frame is drawn, so after n calls the picture shows the
            // state at n * 10 ms: 20 frames make 0.2 s.
            GameClock += 10;
            ++LogicFrameCounter;
            ASSERT_TRUE(device_->run());
            ASSERT_TRUE(manager_->Render());
        }
    }
    // Creates an object, gives it its id and position and only then registers it with addSob. Both
    // coordinate pairs get the same values. The typed pointer lets the caller go on setting
    // fields.
    template <class Kind> Kind* Place(int32_t id, int32_t x, int32_t y)
    {
        auto* object = new Kind();
        object->SetId(id);
        object->m_x = object->m_ix = x;
        object->m_y = object->m_iy = y;
        addSob(object);
        return object;
    }

    irr::IrrlichtDevice* device_ = nullptr;
    irr::video::IVideoDriver* driver_ = nullptr;
    irr::scene::ISceneManager* scene_ = nullptr;
    std::unique_ptr<rendering::PostProcessor> post_;
    std::optional<rendering::RenderingManager> manager_;
    std::optional<materials::CustomMaterials> registry_;
    SobServices savedServices_;
    rendering::RenderFrameHooks savedFrameHooks_;
    rendering::PostProcessingHooks savedPostHooks_;
    int32_t loginState_ = 0;
    int64_t savedClock_ = 0;
};

TEST_F(HyperspacePicture, JumpInJumpOutWarpTrailAndInterferenceInOneFrame)
{
    irr::scene::IMesh* mesh = scene_->getGeometryCreator()->createCubeMesh(vector3df(1.0f));
    irr::scene::IMeshSceneNode* wall = scene_->addMeshSceneNode(mesh, scene_->getRootSceneNode(), -1, {0, 0, 200});
    mesh->drop();
    wall->setScale({600, 450, 1});
    wall->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    wall->setMaterialTexture(0, CheckerTexture(driver_));
    // The texture repeats 8 times over 600 units and 6 times over 450, 75 units each way, so the
    // checks stay square. At distance 500 the view covers about 427 by 320 units, so the wall
    // fills the window with room to spare.
    wall->getMaterial(0).getTextureMatrix(0).setTextureScale(8.0f, 6.0f);

    MakePostProcessor();
    effects::CreatePointSpriteNodes(scene_, 3);
    // The manager's first frame sets its clock: the effects step from there.
    Render(1);

    // The player's ship sits in a field of strength 0.5 at its centre: alpha 127.
    Place<Spaceship>(kShipId, 0, 0);
    SetPlayerShipId(kShipId);
    // Ship 20 carries the field, not the player's ship. Both stand at 0, 0, which puts the player
    // at the field's centre.
    Place<Spaceship>(20, 0, 0)->m_interference = std::make_unique<InterferenceField>(
        InterferenceField{0.5, 400.0, 0x00208040, 0.0, 0.0, 0.0});
    effects::CreateInterferenceEffect(scene_);

    // The player's warp from the left towards the upper right, two seconds long.
    DestinationEffect warp;
    warp.m_properlyRemoved = true;
    warp.m_effectValue = 2000;
    warp.m_size = 60;
    warp.m_travellerId = kShipId;
    warp.m_destX = 220.0;
    warp.m_destY = 90.0;
    irr::scene::ISceneNode* container = scene_->addEmptySceneNode(scene_->getRootSceneNode());
    container->setPosition({-110, -50, 0});
    // Irrlicht otherwise refreshes absolute positions while the scene is animated. The trail is
    // built on this container before the next frame, so the update is made by hand.
    container->updateAbsolutePosition();
    auto* trail = new effects::WarpTrailNode(container, scene_, &warp, 3);
    // The container holds its own reference to its child, so the pointer stays usable for the
    // checks below.
    trail->drop();
    post_->AddBrightPassNode(trail, 0, nullptr, SColor(0xFFFFFFFF));

    // The effects start at different times to reach their chosen moments in one frame. The jump in
    // and the trail run through both calls of Render, 40 frames or 0.4 s; the jump out starts
    // between them and gets 20 frames, 0.2 s.
    effects::StartHyperspaceIn(scene_);
    Render(20);
    // Two fifths of the way out the streaks are spread over the screen at their brightest; by half-way
    // their ring has passed the screen's edges.
    effects::StartHyperspaceLow(scene_, effects::kJumpOutSeconds, true);
    Render(20);
    ASSERT_TRUE(lastFrame.has_value());
    // These numbers check the timing apart from the pixels, so a wrong step shows up as a wrong
    // time and not only as a different picture.
    EXPECT_FLOAT_EQ(trail->Elapsed(), 0.4f);
    EXPECT_NEAR(materials::ScreenWarpFactor, 0.5f, 1e-4f);
    // The low-detail effect is found by its type among the root's children, since the test keeps
    // no pointer to it.
    for (irr::scene::ISceneNode* child : scene_->getRootSceneNode()->getChildren())
        if (auto* low = dynamic_cast<effects::CHyperSpaceEffectLow*>(child))
            EXPECT_NEAR(effects::LowDetailRingFactor(low->Elapsed(), effects::kJumpOutSeconds), 0.4f, 1e-4f);
    ExpectMatchesReference(driver_, *lastFrame, "effects_hyperspace");
}

TEST_F(HyperspacePicture, WeaponSafetyHalosGreenAndRedSwollenAndTurned)
{
    MakeManager();
    // Sets the manager's clock before the halos exist, so that their age counts only the 120
    // frames rendered later.
    Render(1);
    Effect effects[2];
    for (int i = 0; i < 2; ++i)
    {
        Effect& owner = effects[i];
        owner.m_properlyRemoved = true;
        owner.m_effectValue = 2000;
        owner.m_size = 110;
        owner.m_size2 = 90;
        auto* visage = new WeaponSafetyVisage();
        // The two owners differ only in this flag: the left halo has the safety on, the right one
        // has it off.
        visage->safetyOn = i == 0 ? 1 : 0;
        owner.SetVisage(visage);
        auto* halo = new effects::WeaponSafetyNode(scene_, &owner);
        scene_->getRootSceneNode()->addChild(halo);
        // The root node took its own reference in addChild, so the one from new is given up.
        halo->drop();
        // With one unit to a pixel, the centres lie 60 pixels either side of the middle, at x = 68
        // and x = 188.
        halo->setPosition({i == 0 ? -60.f : 60.f, 0.f, 0.f});
    }
    // 1.2 s of 2: fully opaque, full size, turned by -108 degrees.
    Render(120);
    ASSERT_TRUE(lastFrame.has_value());
    ExpectMatchesReference(driver_, *lastFrame, "effects_halos");
}

} // namespace

// The login scene: its 13 objects in the game status, the camera, the sounds on the recording engine, the
// star field, and what the visages are asked to make.
#include "logic/login/login_scene.h"

#include "effects/star_field.h"
#include "game/game_status.h"
#include "model/objects/local_ids.h"
#include "sound/sound_fixture.h"
#include "support/null_device.h"

#include <ICameraSceneNode.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{

using irr::core::vector3df;

// Read by the scene hook at each call, not captured once, so a test can set it to null after SetUp
// and the next build finds no scene.
irr::scene::ISceneManager* testScene = nullptr;

struct Dressed
{
    int32_t objectId;
    LoginSceneLook look;
};
// Filled in build order, one entry per call of the dressing hook, so entry i belongs to object i
// of the scene table. SetUp empties it because it outlives the fixture.
std::vector<Dressed> dressed;

class LoginSceneTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The hooks are one shared object reached by reference, so they are copied before being
        // overwritten. TearDown puts the copy back, or later tests would run with these lambdas.
        savedHooks_ = GetLoginSceneHooks();
        testScene = device_.scene();
        dressed.clear();
        // The second hook records the id and look instead of making a visage. Neither lambda
        // captures anything, as both work on the variables at namespace scope.
        GetLoginSceneHooks() = {[] { return testScene; },
                                [](SpaceObject& object, const LoginSceneLook& look)
                                { dressed.push_back({object.m_id, look}); }};
        camera_ = device_.scene()->addCameraSceneNode(device_.scene()->getRootSceneNode());
        // Z up differs both from the (0, -1, 0) the scene sets and from the (0, 1, 0) saved
        // without a camera, so the tests can tell a saved or restored vector from either.
        camera_->setUpVector({0.f, 0.f, 1.f});
        effects::SetStarFieldSceneManager(device_.scene());
        effects::EnableStarField();
    }

    void TearDown() override
    {
        // The objects and the star field go while device_ still exists, since members are
        // destroyed only after TearDown.
        ResetGameStatus();
        effects::ReleaseStarField();
        GetLoginSceneHooks() = savedHooks_;
        SoundTest::TearDown();
    }

    // The names of the sounds started since the last call, in order, with their looping.
    std::vector<std::string> NewSounds()
    {
        std::vector<std::string> names;
        // Starts at the mark left by the previous call. After a first build with three sounds
        // seen_ is 3, so a second build with one sound yields only the entry at index 3.
        for (std::size_t i = seen_; i < engine_->started.size(); ++i)
            names.push_back(engine_->started[i]->name + (engine_->started[i]->looped ? " looped" : ""));
        seen_ = engine_->started.size();
        return names;
    }

    NullDevice device_;
    irr::scene::ICameraSceneNode* camera_ = nullptr;
    LoginScene scene_;

private:
    LoginSceneHooks savedHooks_;
    std::size_t seen_ = 0;
};

TEST_F(LoginSceneTest, NothingIsBuiltBeforeTheSceneIsAllowed)
{
    scene_.BuildLoginScene();
    EXPECT_TRUE(sobs.empty());
    EXPECT_TRUE(NewSounds().empty());
    EXPECT_FALSE(scene_.loginSceneBuilt());
}

TEST_F(LoginSceneTest, ThePreparedSceneHoldsThe13ObjectsWithLocalIds)
{
    // Read before the build, so the 13 objects must get firstId to firstId + 12 in table order.
    const int32_t firstId = PeekLocalId();
    scene_.PrepareLoginScene();

    EXPECT_TRUE(scene_.loginSceneAllowed());
    EXPECT_TRUE(scene_.loginSceneBuilt());
    EXPECT_EQ(scene_.SavedUpVector(), vector3df(0.f, 0.f, 1.f));
    EXPECT_EQ(camera_->getPosition(), vector3df(0.f, 0.f, 500.f));
    EXPECT_EQ(camera_->getTarget(), vector3df(0.f, 0.f, 0.f));
    EXPECT_EQ(camera_->getUpVector(), vector3df(0.f, -1.f, 0.f));
    ASSERT_NE(effects::CurrentStarField(), nullptr);

    // Both sizes are asserted, not just expected, because the loop and the checks after it index
    // up to 12.
    ASSERT_EQ(sobs.size(), kLoginSceneObjectCount);
    ASSERT_EQ(dressed.size(), kLoginSceneObjectCount);
    // Two suns, seven planets and four effects, in table order.
    const int32_t kinds[] = {SOB_SUN, SOB_SUN, SOB_PLANET, SOB_PLANET, SOB_PLANET, SOB_PLANET, SOB_PLANET,
                             SOB_PLANET, SOB_PLANET, SOB_EFFECT, SOB_EFFECT, SOB_EFFECT, SOB_EFFECT};
    for (std::size_t i = 0; i < kLoginSceneObjectCount; ++i)
    {
        const LoginSceneObject& entry = LoginSceneObjects()[i];
        const int32_t id = firstId + static_cast<int32_t>(i);
        ASSERT_EQ(sobs.count(id), 1u) << i;
        const SpaceObject& object = *sobs.at(id);
        EXPECT_EQ(object.SobType(), kinds[i]) << i;
        EXPECT_EQ(object.m_size, entry.size) << i;
        EXPECT_EQ(object.m_size2, entry.size) << i;
        EXPECT_EQ(object.m_ix, entry.x) << i;
        EXPECT_EQ(object.m_iy, entry.y) << i;
        EXPECT_EQ(object.m_signature, 1000.0) << i;
        // Entry 2, the first planet, is the only one without the 0x2 bit.
        EXPECT_EQ(object.m_stateFlags, i == 2 ? 0x4 : 0x6) << i;
        EXPECT_EQ(object.m_registry, &sobs) << i;
        EXPECT_EQ(dressed[i].objectId, id) << i;
    }
    const LoginSceneLook& firstSun = dressed[0].look;
    EXPECT_EQ(firstSun.kind, LoginSceneLook::Kind::Indexed);
    EXPECT_EQ(firstSun.index, 8);
    EXPECT_EQ(firstSun.trackFlags, LoginSceneLook::kSpin);
    EXPECT_FLOAT_EQ(firstSun.spinZ, -2.5f);
    const LoginSceneLook& lastPlate = dressed[12].look;
    EXPECT_EQ(lastPlate.kind, LoginSceneLook::Kind::MeshNode);
    EXPECT_STREQ(lastPlate.mesh, "Effects/64plate.obj");
    EXPECT_STREQ(lastPlate.texture, "Background/cloud3.png");
    EXPECT_EQ(lastPlate.trackFlags, 0x46u);
    EXPECT_FLOAT_EQ(lastPlate.spinZ, 1.5f);
    EXPECT_FLOAT_EQ(lastPlate.startRotationZ, 180.f);
    EXPECT_EQ(lastPlate.colourFrom, 0xDDFFFF4Du);
    EXPECT_EQ(lastPlate.colourTo, 0xFFFFFFFFu);
    EXPECT_EQ(dressed[9].look.trackFlags, LoginSceneLook::kColour);
    EXPECT_EQ(dressed[9].look.colourFrom, 0x6600459Au);
}

TEST_F(LoginSceneTest, TheFirstBuildStartsTheLoopAndMusicLaterBuildsOnlyTheBuildSound)
{
    scene_.PrepareLoginScene();
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"sound/bg/spaceamb.wav looped", "sound/bg/Startup1.ogg",
                                                     "sound/bg/LowBomb.wav"}));
    EXPECT_EQ(GetMusicState().currentTrack, "bg/Startup1.ogg");

    const int32_t nextId = PeekLocalId();
    // Held, so that the new field cannot take the old one's place in memory.
    effects::StarFieldSceneNode* field = effects::CurrentStarField();
    field->grab();
    GameClock += 100; // past the repeat suppression of the sound
    scene_.BuildLoginScene();
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"sound/bg/LowBomb.wav"}));
    // The objects of the earlier build went with the game status; the ids count on.
    ASSERT_EQ(sobs.size(), kLoginSceneObjectCount);
    // The earlier 13 ids all lie below nextId, so a leftover object would come first in key order
    // and fail this check.
    EXPECT_EQ(sobs.begin()->first, nextId);
    EXPECT_NE(effects::CurrentStarField(), field);
    // Balances the grab above, which kept the old node alive for the pointer comparison.
    field->drop();
}

TEST_F(LoginSceneTest, WithoutBackgroundVolumeNothingPlaysButTheSceneIsBuilt)
{
    SetCategoryVolume(kSoundBackground, 0.f);
    scene_.PrepareLoginScene();
    EXPECT_TRUE(NewSounds().empty());
    EXPECT_TRUE(scene_.loginSceneBuilt());
    EXPECT_EQ(sobs.size(), kLoginSceneObjectCount);
}

TEST_F(LoginSceneTest, TheBuildSoundPlaysAtTheBackgroundVolume)
{
    SetCategoryVolume(kSoundBackground, 0.25f);
    scene_.PrepareLoginScene();
    const std::vector<RecordedSound*> bombs = Played("bg/LowBomb.wav");
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_FALSE(bombs[0]->looped);
}

TEST_F(LoginSceneTest, WithoutACameraTheObjectsAreStillMade)
{
    device_.scene()->setActiveCamera(nullptr);
    scene_.PrepareLoginScene();
    // With no active camera to read, the saved vector is (0, 1, 0), not the Z up that SetUp gave
    // the camera node.
    EXPECT_EQ(scene_.SavedUpVector(), vector3df(0.f, 1.f, 0.f));
    EXPECT_EQ(sobs.size(), kLoginSceneObjectCount);

    // Without a scene at all the sounds still start, but no object is made.
    testScene = nullptr;
    // The 13 objects of the first build must go too, so the old ones are cleared even when no new
    // ones can be made.
    scene_.BuildLoginScene();
    EXPECT_TRUE(sobs.empty());
}

TEST_F(LoginSceneTest, LeavingClearsTheObjectsAndGivesTheCameraItsUpVectorBack)
{
    scene_.PrepareLoginScene();
    // Moves the mark past the first build's three sounds, so the count at the end covers only the
    // second build.
    NewSounds();
    scene_.LeaveLoginScene();
    EXPECT_TRUE(sobs.empty());
    EXPECT_FALSE(scene_.loginSceneBuilt());
    EXPECT_EQ(camera_->getUpVector(), vector3df(0.f, 0.f, 1.f));
    ASSERT_NE(effects::CurrentStarField(), nullptr);

    // Back at the login screen the loop and music start again.
    GameClock += 100;
    // No second PrepareLoginScene is needed, as leaving resets the built state but not the
    // permission to build.
    scene_.BuildLoginScene();
    // Loop, music and build sound. Had leaving not reset the built state, only the build sound
    // would be new.
    EXPECT_EQ(NewSounds().size(), 3u);
}

} // namespace

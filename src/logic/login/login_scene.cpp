/*
 * Turns a constant table of suns, planets and textured plates into live space objects and sets
 * camera, star field and sound around them. PrepareLoginScene opens the gate and saves the
 * camera's up vector, then hands over to BuildLoginScene, which does nothing until the gate is
 * open and can be run again afterwards. A build clears the game status before it adds its objects,
 * so those of an earlier build do not pile up. The engine's scene and the objects' looks come
 * through the hooks; without a scene a build ends before camera and objects. LeaveLoginScene marks
 * the scene as not built, so the next build starts the sounds afresh.
 */
#include "logic/login/login_scene.h"

#include "core/shared_constants.h"
#include "effects/star_field.h"
#include "game/game_status.h"
#include "model/objects/effect.h"
#include "model/objects/local_ids.h"
#include "model/objects/solar_body.h"
#include "sound/music_and_ambient.h"
#include "sound/sound_controller.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>

#include <memory>

namespace
{

using Kind = LoginSceneObject::Kind;
using LookKind = LoginSceneLook::Kind;

// Every object is never a target candidate (0x2) and carries 0x4, as the server's records set it; the
// large planet behind the dialog can be picked.
constexpr uint8_t kBackground = SpaceObject::kNotTargetable | SpaceObject::kStateFlag4;
constexpr uint8_t kPickable = SpaceObject::kStateFlag4;
// The 8-byte real after the size in an object's record.
constexpr double kSceneSignature = 1000.0;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr const char* kPlateMesh = "Effects/64plate.obj";
constexpr uint32_t kSpinningPlate = LoginSceneLook::kSpin | LoginSceneLook::kStartRotation | LoginSceneLook::kColour;
constexpr uint32_t kTurnedPlate = LoginSceneLook::kStartRotation | LoginSceneLook::kColour;

// A row for a sun or planet: the look is found by index, so mesh and texture stay empty, and kSpin
// as the only track flag leaves start rotation and colours at 0.
constexpr LoginSceneObject Body(Kind kind, int32_t index, int16_t size, int32_t x, int32_t y, float spin,
                                uint8_t flags = kBackground)
{
    return {kind, size, x, y, flags, {LookKind::Indexed, index, "", "", LoginSceneLook::kSpin, spin, 0.f, 0, 0}};
}

constexpr LoginSceneObject Plate(const char* texture, int16_t size, int32_t x, int32_t y, uint32_t flags,
                                 float spin, uint32_t colourFrom)
{
    // kSpinningPlate and kTurnedPlate both carry the start rotation bit and begin at 180 degrees;
    // the vapor3 plate passes kColour alone and gets 0.
    const float startRotation = (flags & LoginSceneLook::kStartRotation) != 0 ? 180.f : 0.f;
    return {Kind::Effect, size, x, y, kBackground,
            {LookKind::MeshNode, 0, kPlateMesh, texture, flags, spin, startRotation, colourFrom, kOpaqueWhite}};
}

// The arguments of Body are kind, index, size, x, y and spin. The order here is the order in which
// local ids are drawn. The count must match kLoginSceneObjectCount (2 suns + 7 planets + 4 plates
// = 13): a missing row would still compile and leave a default planet of size 0 at the end.
const std::array<LoginSceneObject, kLoginSceneObjectCount> kObjects = {{
    Body(Kind::Sun, 8, 0, -200, 100, -2.5f),
    Body(Kind::Sun, 9, 100, 100, 120, 1.5f),
    Body(Kind::Planet, 43, 85, -250, -80, 3.5f, kPickable),
    Body(Kind::Planet, 8, 30, -40, 240, 3.0f),
    Body(Kind::Planet, 6, 22, 225, 70, -3.5f),
    Body(Kind::Planet, 72, 30, -60, 80, -3.5f),
    Body(Kind::Planet, 102, 45, 60, 40, 3.7f),
    Body(Kind::Planet, 28, 18, 120, 190, -3.2f),
    Body(Kind::Planet, 2, 30, 170, 15, -3.2f),
    Plate("Background/vapor3.png", 1200, 0, 0, LoginSceneLook::kColour, 0.f, 0x6600459A),
    Plate("Background/vapor1.png", 700, 0, 0, kTurnedPlate, 0.f, 0x66007265),
    Plate("Background/cloud3.png", 450, 100, 120, kSpinningPlate, 2.0f, 0xAA665200),
    Plate("Background/cloud3.png", 300, 100, 110, kSpinningPlate, 1.5f, 0xDDFFFF4D),
}};

LoginSceneHooks hooks;

std::unique_ptr<SpaceObject> MakeObject(Kind kind)
{
    switch (kind)
    {
    case Kind::Sun:
        return std::make_unique<Sun>();
    case Kind::Planet:
        return std::make_unique<Planet>();
    case Kind::Effect:
        break;
    }
    // Effect leaves the switch by its break and ends here, so the result is never null.
    return std::make_unique<Effect>();
}

irr::scene::ISceneManager* SceneManager()
{
    return hooks.sceneManager != nullptr ? hooks.sceneManager() : nullptr;
}

} // namespace

LoginSceneHooks& GetLoginSceneHooks()
{
    return hooks;
}

const std::array<LoginSceneObject, kLoginSceneObjectCount>& LoginSceneObjects()
{
    return kObjects;
}

void LoginScene::PrepareLoginScene()
{
    loginSceneAllowed_ = true;
    // Read before the build, which overwrites the up vector with (0, -1, 0). Without a scene or a
    // camera the value held so far stays, at first (0, 1, 0).
    if (irr::scene::ISceneManager* scene = SceneManager())
        if (irr::scene::ICameraSceneNode* camera = scene->getActiveCamera())
            savedUpVector_ = camera->getUpVector();
    BuildLoginScene();
}

void LoginScene::BuildLoginScene()
{
    if (!loginSceneAllowed_)
        return;
    ResetGameStatus();
    effects::RebuildStarField(true, irr::video::SColor(kWhite));
    // The flag guards the sounds only: a rebuild lets loop and music run on but still renews
    // everything else.
    if (!loginSceneBuilt_)
    {
        StartSounds();
        loginSceneBuilt_ = true;
    }
    // Unlike the loop, this sound plays on every build. It goes out in the effects category but
    // takes its volume from the background category, so muting the background silences it too.
    const float background = CategoryVolume(kSoundBackground);
    if (background != 0.f)
        PlaySoundFile(kSoundEffects, nullptr, background, false, kLoginBuildSound);

    irr::scene::ISceneManager* scene = SceneManager();
    if (scene == nullptr)
        return;
    if (irr::scene::ICameraSceneNode* camera = scene->getActiveCamera())
    {
        camera->setPosition({0.f, 0.f, 500.f});
        camera->setTarget({0.f, 0.f, 0.f});
        camera->setUpVector({0.f, -1.f, 0.f});
    }
    MakeObjects();
}

void LoginScene::StartSounds()
{
    // Stops every looped sound and forgets the current music and ambient names.
    StopMusicAndAmbient();
    // This return also leaves out the music track. The caller sets loginSceneBuilt_ all the same,
    // so a rebuild after the volume was raised does not start them.
    if (CategoryVolume(kSoundBackground) == 0.f)
        return;
    PlaySoundFile(kSoundBackground, nullptr, 1.0f, true, kLoginAmbientSound);
    PlayMusicTrack(kLoginMusicTrack);
}

void LoginScene::MakeObjects()
{
    for (const LoginSceneObject& entry : kObjects)
    {
        std::unique_ptr<SpaceObject> made = MakeObject(entry.kind);
        made->SetId(NextLocalId());
        made->m_size = entry.size;
        made->m_size2 = entry.size;
        made->m_signature = kSceneSignature;
        made->m_stateFlags = entry.stateFlags;
        made->SetRegistry(&sobs);
        // Taken before release(), which empties the pointer; the steps after addSob go through
        // this reference.
        SpaceObject& object = *made;
        addSob(made.release());
        object.SetPosition(entry.x, entry.y, 0.0);
        if (hooks.dressObject != nullptr)
            hooks.dressObject(object, entry.look);
    }
}

void LoginScene::LeaveLoginScene()
{
    ResetGameStatus();
    effects::RebuildStarField(true, irr::video::SColor(kWhite));
    if (irr::scene::ISceneManager* scene = SceneManager())
        if (irr::scene::ICameraSceneNode* camera = scene->getActiveCamera())
            camera->setUpVector(savedUpVector_);
    // loginSceneAllowed_ stays true, so BuildLoginScene can bring the scene back without another
    // PrepareLoginScene.
    loginSceneBuilt_ = false;
}

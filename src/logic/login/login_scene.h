// The 3D scene behind the login and character selection dialogs: two suns, seven planets and four
// textured background plates, made as ordinary space objects with local ids and added to the game status
// like the objects the server sends, seen by the camera with its up vector reversed, with an ambient loop
// and a start-up music track. The login manager holds one and builds it at set-up, again when an account
// is accepted, the client returns to the login screen or the server's globals arrive, and leaves it when
// the player enters the game. Main thread only.
#pragma once

#include <vector3d.h>

#include <array>
#include <cstdint>

class SpaceObject;

namespace irr::scene
{
class ISceneManager;
}

// How one scene object looks: the visage the visages make for it, with its one animation track.
struct LoginSceneLook
{
    enum class Kind
    {
        Indexed,  // an entry of the game-data definitions of the object's kind
        MeshNode, // a mesh with a texture; its two further names are empty and its last flag byte is 1
    };
    // The animation track's flag bits.
    static constexpr uint32_t kSpin = 0x2;
    static constexpr uint32_t kColour = 0x4;
    static constexpr uint32_t kStartRotation = 0x40;

    Kind kind = Kind::Indexed;
    int32_t index = 0;
    const char* mesh = "";
    const char* texture = "";
    uint32_t trackFlags = 0;
    // Degrees per second about z (kSpin).
    float spinZ = 0.f;
    // Degrees about z (kStartRotation).
    float startRotationZ = 0.f;
    // ARGB, from the first towards the second over the track (kColour).
    uint32_t colourFrom = 0;
    uint32_t colourTo = 0;
};

// What the scene asks of the layers above and beside it; an empty hook leaves its step out.
struct LoginSceneHooks
{
    // The engine's scene, none without a device.
    irr::scene::ISceneManager* (*sceneManager)() = nullptr;
    // Makes the object's visage with the look (its animation track appended), registers it in the visage
    // cache (which gives it a local id), gives it to the object and attaches it at once.
    void (*dressObject)(SpaceObject& object, const LoginSceneLook& look) = nullptr;
};
LoginSceneHooks& GetLoginSceneHooks();

// One object of the scene.
struct LoginSceneObject
{
    enum class Kind
    {
        Sun,
        Planet,
        Effect,
    };
    Kind kind = Kind::Planet;
    int16_t size = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t stateFlags = 0;
    LoginSceneLook look;
};
inline constexpr std::size_t kLoginSceneObjectCount = 13;
// The objects in the order they are made.
const std::array<LoginSceneObject, kLoginSceneObjectCount>& LoginSceneObjects();

inline constexpr const char* kLoginAmbientSound = "bg/spaceamb.wav";
inline constexpr const char* kLoginMusicTrack = "Startup1";
inline constexpr const char* kLoginBuildSound = "bg/LowBomb.wav";

class LoginScene
{
public:
    // Allows the scene and builds it; the active camera's up vector is kept for LeaveLoginScene.
    void PrepareLoginScene();
    // (Re)builds the scene once allowed: clears the game status, rebuilds the star field, starts the
    // ambient loop and music unless they play, plays the build sound, turns the camera and makes the
    // objects.
    void BuildLoginScene();
    // Clears the game status, rebuilds the star field and gives the camera its up vector back.
    void LeaveLoginScene();

    bool loginSceneAllowed() const { return loginSceneAllowed_; }
    bool loginSceneBuilt() const { return loginSceneBuilt_; }
    const irr::core::vector3df& SavedUpVector() const { return savedUpVector_; }

private:
    void StartSounds();
    void MakeObjects();

    bool loginSceneAllowed_ = false;
    bool loginSceneBuilt_ = false;
    irr::core::vector3df savedUpVector_{0.f, 1.f, 0.f};
};

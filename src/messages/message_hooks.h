// Steps of the server messages that belong to subsystems built later (target markers, visage cache and
// skins, tutorial); an empty entry is skipped. The window managers are called through their contracts
// (src/managers).
#pragma once

#include <cstdint>
#include <string>

class BufIn;
class SpaceObject;
class Visage;
class VisageSkin;

// Tutorial hints that wait for the player's first accepted or first completed mission.
enum class MissionTutorialHint
{
    FirstAccepted,
    FirstCompleted,
};

struct ServerMessageHooks
{
    // The object's target marker, fetched or made, shows the object's state.
    void (*refreshTargetMarker)(SpaceObject& object) = nullptr;
    void (*removeTargetMarker)(int32_t id) = nullptr;

    // The visage cache keeps the visage under its id with a share of its own (the caller keeps its share;
    // the visage factory, reader and shares are GetSobServices()'s).
    void (*registerCachedVisage)(Visage& visage) = nullptr;
    // A new skin of a kind with its name, or null for a kind the skins do not know.
    VisageSkin* (*createVisageSkin)(const std::string& name, int32_t kind) = nullptr;
    // The skin reads its own fields (throwing the reader's texts on a short payload).
    void (*readVisageSkinFields)(VisageSkin& skin, BufIn& in) = nullptr;
    void (*releaseVisageSkin)(VisageSkin* skin) = nullptr;
    // The object takes the skin (null: it loses the one it has) and shows it.
    void (*setVisageSkin)(SpaceObject& object, VisageSkin* skin) = nullptr;

    // A tutorial event from the server: kept per id (values, text, time, count), then the tutorial is
    // weighed again.
    void (*recordTutorialEvent)(int16_t eventId, int32_t valueA, int32_t valueB, const std::string& text) = nullptr;

    // The galaxy map dialog opens and centres on the galaxy of that name.
    void (*showGalaxyOnMap)(const std::string& galaxyName) = nullptr;
    // The star field is made again in the galaxy's colour word.
    void (*rebuildStarField)(uint32_t colour) = nullptr;
    // The galaxy's music (the sound layer's music operations): one track, a random pick of two, or the
    // track chosen for later.
    void (*playMusicTrack)(const std::string& track) = nullptr;
    void (*playRandomMusic)(const std::string& track, const std::string& selection) = nullptr;
    void (*selectMusicTrack)(const std::string& selection) = nullptr;
    // Every floating label over a space object goes.
    void (*removeAllFloaties)() = nullptr;

    // The character sheet's level texts: experience still needed, progress to the next level (a fraction)
    // and the level.
    void (*updateLevelDisplay)(int32_t experienceToGo, double progress, double level) = nullptr;
    // When the tutorial hint shown now is of that kind, it counts as answered (closing it is not "unseen").
    void (*answerMissionHint)(MissionTutorialHint hint) = nullptr;
};
ServerMessageHooks& GetServerMessageHooks();

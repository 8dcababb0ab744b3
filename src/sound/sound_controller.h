// The sound controller: the client's one way to make sound. Free operations over one process-wide state on
// the main thread: the engine, the master and four category volumes, playing files by name with repeats
// within 50 ms suppressed, the handles of long-lived sounds (looped, background and tutorial) and the
// per-frame update. Music, ambient and engine sounds: music_and_ambient.h; positional sounds and the
// per-object emitters: positional_sounds.h.
#pragma once

#include "sound/sound_engine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

inline constexpr int32_t kSoundBackground = 1;
inline constexpr int32_t kSoundEffects = 2;
inline constexpr int32_t kSoundInterface = 3;
inline constexpr int32_t kSoundTutorial = 4;

// The texts of the two checks of the set-up that end the start.
inline constexpr const char* kNoSoundDirectoryText = "Unable to determine sound directory.";
inline constexpr const char* kSoundDirectoryMissingText = "Sound directory missing.";

struct SoundSetUp
{
    // The folder of the content package "Default" (ending in "/"), or none.
    std::optional<std::string> packagePath;
    // Opens a file (a path relative to the data folder) through the 3D engine's file system, so that it may
    // come from a mounted archive; none when it cannot be opened.
    std::function<std::unique_ptr<snd::SoundFile>(const std::string& path)> openFile;
    // Makes the engine; none: the client runs silent. Unset: OpenAL Soft's default output.
    std::function<std::unique_ptr<snd::ISoundEngine>()> createEngine;
    // The 3D engine's real-time clock in milliseconds (the engine sounds' ramp).
    std::function<uint32_t()> realTimeMs;
};

// What the sound reads of the game; filled with the game status's answers, replaced by tests.
struct SoundWorld
{
    // The listener: the player's ship, else the docked base; false without either.
    bool (*listener)(double& x, double& y) = nullptr;
    // More than 2000 ms since the player's ship was assigned.
    bool (*playerShipSettled)() = nullptr;
    // A player ship that pushes forward (braking false) or brakes (braking true).
    bool (*playerShipThrusting)(bool braking) = nullptr;
    bool (*docked)() = nullptr;
};
SoundWorld& GetSoundWorld();

// The sound directory and the engine; empty when the client can go on, else the reason it cannot (the two
// texts above). An engine that cannot be made leaves the client silent for the run.
std::string InitSound(SoundSetUp setUp);
// Releases every handle and closes the engine: the last step of the orderly shutdown (and between tests).
void ShutDownSound();

snd::ISoundEngine* GetSoundEngine();
// The content package's folder + "sound/".
const std::string& SoundDirectory();

void SetMasterVolume(float volume);
float MasterVolume();
// Categories 1 to 4; any other is ignored (0 when read).
void SetCategoryVolume(int32_t category, float volume);
float CategoryVolume(int32_t category);

// A requested volume outside 0..1 becomes 1.0 (written back). True when the effective volume must be set on
// the sound (a started sound plays at 1.0).
bool EffectiveVolume(int32_t category, float& requested, float& effective);
void SetBackgroundDampening(bool docked);
void ApplyVolumes();

// Plays "sound/" + name in the category; position: three floats (x, y, z) or none; a volume outside 0..1
// is the category's full volume. The handle of a tracked sound (looped, category 1 or 4), owned by the
// controller, else none.
snd::ISound* PlaySoundFile(int32_t category, const float* position, float volume, bool looped,
                           const std::string& name);
bool IsTrackedSoundPlaying(const std::string& name, int32_t category);
// Gives back the holder's reference (stopping the sound first when it still plays) and clears it.
void ReleaseSound(snd::ISound*& holder);
// Stops and forgets every tracked background sound (music and ambient).
void StopLoopedSounds();

// Once per frame: the listener, the engine sounds and music, the positional sounds and the emitters.
void UpdateSound();

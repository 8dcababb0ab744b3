// The sound controller's process-wide state, shared by its three parts (the controller, the music and
// ambient player, the positional sounds). Main thread only.
#pragma once

#include "sound/music_and_ambient.h"
#include "sound/positional_sounds.h"
#include "sound/sound_controller.h"

#include <array>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sound_state
{

using RecentSound = RecentSoundStart;

struct TrackedSound
{
    float volume = 0.f;
    snd::ISound* sound = nullptr;
};

struct PositionalSound
{
    int32_t category = 0;
    float volume = 0.f;
    snd::ISound* sound = nullptr;
};

struct State
{
    std::unique_ptr<snd::ISoundEngine> engine;
    std::string directory;
    std::function<std::unique_ptr<snd::SoundFile>(const std::string&)> openFile;
    std::function<uint32_t()> realTimeMs;
    float master = 0.f;
    std::array<float, 4> categories{};
    bool docked = false;
    std::list<RecentSound> recent;
    std::map<std::pair<int32_t, std::string>, TrackedSound> tracked;
    std::list<PositionalSound> positional;
    std::list<std::weak_ptr<SoundEmitter>> emitters;
};

State& Get();

// Walks the recent starts from the newest: true when the name started at most 50 ms ago; older entries
// are erased on the way.
bool StartedJustNow(std::list<RecentSound>& recent, const std::string& name);

// The effective volume of a requested one (EffectiveVolume on a copy).
float EffectiveOf(int32_t category, float requested);

// The emitters' part of ApplyVolumes and of the per-frame update.
void ApplyEmitterVolumes(bool everyEmitter);
void UpdatePositionalSounds();
void PlaceListener();
// Forgets the music, ambient and engine-sound state.
void ResetMusic();

} // namespace sound_state

/*
 * Runs the process-wide sound state from InitSound through a per-frame UpdateSound to
 * ShutDownSound. A request to play passes the repeat check, the settings, the volume calculation
 * and the path check before its file is opened. Long-lived handles are kept in a map by category
 * and name, while other sounds play on under the engine's reference. Changes to category volume or
 * dampening go through ApplyVolumes, which adjusts the map's sounds or releases those that became
 * inaudible.
 */
#include "sound/sound_controller.h"

#include "sound/openal_sound_engine.h"
#include "sound/sound_state.h"

#include "core/config.h"
#include "core/process_values.h"
#include "core/relative_path.h"
#include "game/game_status.h"
#include "model/objects/spaceship.h"

#include <glog/logging.h>

#include <algorithm>
#include <filesystem>

namespace sound_state
{

State& Get()
{
    // Never destroyed: emitters of objects that outlive the exit routine still find it.
    static State* state = new State();
    return *state;
}

// The list is newest first, so the first entry that is too old means the rest are too, and all are
// cut off together. An entry exactly 50 ms old still counts: at clock 1000, one from 950 matches
// and one from 949 is erased. The caller adds the new start itself.
bool StartedJustNow(std::list<RecentSound>& recent, const std::string& name)
{
    constexpr int64_t kRepeatWindowMs = 50;
    for (auto it = recent.begin(); it != recent.end(); ++it)
    {
        if (GameClock - it->started > kRepeatWindowMs)
        {
            recent.erase(it, recent.end());
            return false;
        }
        if (it->name == name)
            return true;
    }
    return false;
}

// EffectiveVolume writes a corrected request back; here that lands in the by-value copy and the
// caller's number stays as it was.
float EffectiveOf(int32_t category, float requested)
{
    float effective = 0.f;
    EffectiveVolume(category, requested, effective);
    return effective;
}

} // namespace sound_state

namespace
{

using sound_state::Get;

// At or below this a tracked sound is released, or not started at all, instead of playing unheard.
constexpr float kAudibleVolume = 0.01f;
constexpr float kEngineMinDistance = 500.0f;

// The receiver that gives back a reference once the engine reports the stop.
class SoundStopDropReceiver final : public snd::ISoundStopEventReceiver
{
public:
    void OnSoundStopped(snd::ISound* sound, snd::E_STOP_EVENT_CAUSE, void*) override { sound->drop(); }
};
// It has no state, so one instance serves every released sound.
SoundStopDropReceiver stopReceiver;

// The ship wins over the base; x and y stay untouched when the answer is false.
bool GameListener(double& x, double& y)
{
    const SpaceObject* listener = GetPlayerShip();
    if (listener == nullptr)
        listener = GetDockedBase();
    if (listener == nullptr)
        return false;
    x = listener->m_x;
    y = listener->m_y;
    return true;
}

// A null ship passes through dynamic_cast as null, so having no ship answers false.
bool GameShipThrusting(bool braking)
{
    const auto* ship = dynamic_cast<const Spaceship*>(GetPlayerShip());
    return ship != nullptr && ship->ThrustActive(braking);
}

bool GameDocked()
{
    return GetDockedBase() != nullptr;
}

// Without a configuration, sound counts as switched on.
bool SoundSwitchedOffInSettings()
{
    const Config* config = GetConfig();
    return config != nullptr && (config->Settings().volume == 0 || !config->Settings().useSound);
}

} // namespace

// The reference is writable: replacing an entry changes what every later call sees.
SoundWorld& GetSoundWorld()
{
    static SoundWorld world{&GameListener, &PlayerShipSettled, &GameShipThrusting, &GameDocked};
    return world;
}

std::string InitSound(SoundSetUp setUp)
{
    sound_state::State& state = Get();
    if (!setUp.packagePath)
    {
        LOG(ERROR) << "Check failed: defaultPackagePath != NULL " << kNoSoundDirectoryText;
        return kNoSoundDirectoryText;
    }
    state.directory = *setUp.packagePath + "sound/";
    std::error_code error;
    // The error_code form does not throw; a failed lookup counts as a missing directory.
    if (!std::filesystem::exists(state.directory, error))
    {
        LOG(ERROR) << "Check failed: FileExists(m_SoundDirectory.c_str()) " << kSoundDirectoryMissingText;
        return kSoundDirectoryMissingText;
    }
    state.openFile = std::move(setUp.openFile);
    state.realTimeMs = std::move(setUp.realTimeMs);
    if (!setUp.createEngine)
        setUp.createEngine = [] { return std::unique_ptr<snd::ISoundEngine>(snd::CreateOpenAlSoundEngine()); };
    state.engine = setUp.createEngine();
    // No output: the client runs silent, without a word.
    if (!state.engine)
        return {};
    // Follows the creation of the engine, because SetMasterVolume passes its value on only when
    // there is one. The settings are percentages: 80 becomes 0.8.
    if (const Config* config = GetConfig())
    {
        const ClientSettings& settings = config->Settings();
        SetMasterVolume(static_cast<float>(settings.volume) * 0.01f);
        SetCategoryVolume(kSoundBackground, static_cast<float>(settings.bgVolume) * 0.01f);
        SetCategoryVolume(kSoundEffects, static_cast<float>(settings.fxVolume) * 0.01f);
        SetCategoryVolume(kSoundInterface, static_cast<float>(settings.uiVolume) * 0.01f);
        SetCategoryVolume(kSoundTutorial, static_cast<float>(settings.tutVolume) * 0.01f);
    }
    state.engine->setDefault3DSoundMinDistance(kEngineMinDistance);
    return {};
}

void ShutDownSound()
{
    sound_state::State& state = Get();
    // The handles go back while the engine still exists, since ReleaseSound may have to stop a
    // sound that is playing.
    for (auto& [key, entry] : state.tracked)
        ReleaseSound(entry.sound);
    state.tracked.clear();
    for (sound_state::PositionalSound& entry : state.positional)
        entry.sound->drop();
    state.positional.clear();
    // Emitters belong to their objects; they find no engine from here on.
    state.emitters.clear();
    state.recent.clear();
    sound_state::ResetMusic();
    if (state.engine)
        state.engine->stopAllSounds();
    state.engine.reset();
    // With the master at 0, PlaySoundFile returns at its first check until a new set-up raises it.
    state.master = 0.f;
    state.categories.fill(0.f);
    state.docked = false;
    state.openFile = nullptr;
    state.realTimeMs = nullptr;
}

snd::ISoundEngine* GetSoundEngine()
{
    return Get().engine.get();
}

const std::string& SoundDirectory()
{
    return Get().directory;
}

void SetMasterVolume(float volume)
{
    sound_state::State& state = Get();
    // The engine multiplies the master in itself, so EffectiveVolume leaves it out and no sound
    // needs a new volume here.
    state.master = std::clamp(volume, 0.f, 1.f);
    if (state.engine)
        state.engine->setSoundVolume(state.master);
}

float MasterVolume()
{
    return Get().master;
}

void SetCategoryVolume(int32_t category, float volume)
{
    if (category < kSoundBackground || category > kSoundTutorial)
        return;
    // Categories count from 1 and the array from 0; the range check above keeps the index within 0
    // to 3.
    float& stored = Get().categories[static_cast<std::size_t>(category - 1)];
    volume = std::clamp(volume, 0.f, 1.f);
    if (volume == stored)
        return;
    stored = volume;
    ApplyVolumes();
}

float CategoryVolume(int32_t category)
{
    if (category < kSoundBackground || category > kSoundTutorial)
        return 0.f;
    return Get().categories[static_cast<std::size_t>(category - 1)];
}

// Multiplies the request by the category volume and, when docked, halves background and effects. A
// request of -1 for effects at 0.6 becomes 1.0 and gives 0.6, or 0.3 when docked. An unknown
// category adds no factor.
bool EffectiveVolume(int32_t category, float& requested, float& effective)
{
    const bool outOfRange = requested < 0.f || requested > 1.f;
    if (outOfRange)
        requested = 1.0f;
    effective = requested;
    if (category >= kSoundBackground && category <= kSoundTutorial)
    {
        effective *= CategoryVolume(category);
        if ((category == kSoundBackground || category == kSoundEffects) && Get().docked)
            effective *= 0.5f;
    }
    // A started sound already plays at 1.0, so nothing needs setting unless the request had to be
    // corrected.
    if (effective == 1.0f)
        return outOfRange;
    effective = std::clamp(effective, 0.f, 1.f);
    return true;
}

void SetBackgroundDampening(bool docked)
{
    if (docked == Get().docked)
        return;
    Get().docked = docked;
    ApplyVolumes();
}

// A tracked sound that falls to the audible limit is released for good; raising the volume later
// does not bring it back here. Placed sounds are not visited, as the next frame recomputes them.
void ApplyVolumes()
{
    sound_state::State& state = Get();
    for (auto it = state.tracked.begin(); it != state.tracked.end();)
    {
        const float effective = sound_state::EffectiveOf(it->first.first, it->second.volume);
        if (effective <= kAudibleVolume)
        {
            ReleaseSound(it->second.sound);
            it = state.tracked.erase(it);
            continue;
        }
        it->second.sound->setVolume(effective);
        ++it;
    }
    sound_state::ApplyEmitterVolumes(true);
}

snd::ISound* PlaySoundFile(int32_t category, const float* position, float volume, bool looped,
                           const std::string& name)
{
    sound_state::State& state = Get();
    if (state.master == 0.f)
        return nullptr;
    if (sound_state::StartedJustNow(state.recent, name))
        return nullptr;
    // Recorded ahead of the remaining checks, and in one list for all categories: the same name
    // within 50 ms is suppressed even if it failed to play or is wanted elsewhere.
    state.recent.push_front({name, GameClock});
    if (!state.engine)
        return nullptr;
    if (SoundSwitchedOffInSettings())
    {
        state.engine->stopAllSounds();
        return nullptr;
    }
    if (name.empty())
        return nullptr;
    float effective = 0.f;
    // May rewrite volume to 1.0, and the corrected value is what the placed sound and the tracked
    // entry receive below.
    bool apply = EffectiveVolume(category, volume, effective);
    const bool tracked = looped || category == kSoundBackground || category == kSoundTutorial;
    const auto key = std::make_pair(category, name);
    if (tracked)
    {
        if (auto found = state.tracked.find(key); found != state.tracked.end())
        {
            // A loop that is already running goes on without a break and only takes the new
            // volume; anything else under this key is released and started afresh.
            if (found->second.sound->isLooped() && effective > kAudibleVolume)
            {
                found->second.sound->setVolume(effective);
                return found->second.sound;
            }
            ReleaseSound(found->second.sound);
            state.tracked.erase(found);
        }
    }
    if (effective <= kAudibleVolume)
        return nullptr;
    const std::string path = "sound/" + name;
    // Tests the bare name, before the file is opened, so that a name cannot lead out of the sound
    // folder.
    if (!IsPathInsideFolder(name))
    {
        LOG(WARNING) << "Refused the sound \"" << name << "\": it lies outside the sound folder";
        return nullptr;
    }
    std::unique_ptr<snd::SoundFile> file = state.openFile ? state.openFile(path) : nullptr;
    if (!file)
    {
        LOG(ERROR) << "Could not load sound " << path;
        return nullptr;
    }
    snd::ISound* sound = nullptr;
    if (position != nullptr)
    {
        sound = PlayPositionalSound(category, std::move(file), volume, {position[0], position[1], position[2]},
                                    looped, false, true, snd::ESM_NO_STREAMING);
        apply = true;
    }
    else
        // Always started paused: a sound whose volume is set below starts playing only after it, instead of
        // being mixed at full volume until the volume arrives.
        sound = state.engine->play2D(std::move(file), looped, true, tracked || apply, snd::ESM_NO_STREAMING);
    if (sound == nullptr)
        return nullptr;
    if (apply)
    {
        // Takes the requested volume, not the effective one, because it applies the category
        // itself. With the category at 0.5, passing effective would give 0.25.
        if (position != nullptr)
            ApplyPositionalVolume(sound, category, volume, 500.f, 5000.f);
        else
            sound->setVolume(effective);
    }
    sound->setIsPaused(false);
    if (tracked)
    {
        // The reference from the start moves into the map without a grab. No older handle is
        // overwritten, since an entry under this key was either returned or erased above.
        state.tracked[key] = {volume, sound};
        return sound;
    }
    // Gives back the caller's reference; the engine's own lets the sound play to its end.
    sound->drop();
    return nullptr;
}

bool IsTrackedSoundPlaying(const std::string& name, int32_t category)
{
    sound_state::State& state = Get();
    if (!state.engine)
        return false;
    auto found = state.tracked.find(std::make_pair(category, name));
    return found != state.tracked.end() && !found->second.sound->isFinished();
}

// A finished sound will report no further stop, so its reference is dropped directly. One still
// playing gets the receiver first and is then stopped, and the receiver drops the reference during
// that stop. Clearing the holder makes a second call do nothing.
void ReleaseSound(snd::ISound*& holder)
{
    if (holder == nullptr)
        return;
    if (holder->isFinished())
        holder->drop();
    else
    {
        holder->setSoundStopEventReceiver(&stopReceiver, nullptr);
        holder->stop();
    }
    holder = nullptr;
}

void StopLoopedSounds()
{
    sound_state::State& state = Get();
    if (!state.engine)
        return;
    for (auto it = state.tracked.begin(); it != state.tracked.end();)
    {
        // Loops of the other categories keep playing.
        if (it->first.first != kSoundBackground)
        {
            ++it;
            continue;
        }
        ReleaseSound(it->second.sound);
        it = state.tracked.erase(it);
    }
}

void UpdateSound()
{
    sound_state::State& state = Get();
    if (!state.engine)
        return;
    sound_state::PlaceListener();
    UpdateEngineSounds();
    sound_state::UpdatePositionalSounds();
    // Has to follow UpdatePositionalSounds: a positional emitter's sound is also in that list,
    // where it has just been given the 500 to 5000 range, and this puts the emitter's own
    // distances back before the engine's update.
    sound_state::ApplyEmitterVolumes(false);
    // Last: the engine hears the frame's volumes once.
    state.engine->update();
}

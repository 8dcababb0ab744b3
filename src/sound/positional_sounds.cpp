/*
 * Gives sounds a place in the game's plane by computing volume and pan in the client and setting
 * them on the engine's handles. One-off placed sounds sit in the shared state's positional list,
 * which holds its own reference to each; emitters are watched through weak pointers and hold their
 * sound themselves. Either kind starts paused, gets its position, then its volume and pan, and is
 * unpaused last. The controller's frame update recomputes both through ApplyPositionalVolume,
 * which asks the SoundWorld hooks for the listener each time.
 */
#include "sound/positional_sounds.h"

#include "sound/sound_controller.h"
#include "sound/sound_state.h"

#include "core/process_values.h"
#include "core/relative_path.h"

#include <glog/logging.h>

#include <cmath>

namespace
{

using sound_state::Get;

// The range for entries of the positional list; emitters carry their own. Volume is full up to
// 500, half at 2750 (2250 of the 4500 between the limits) and gone at 5000.
constexpr float kPositionalMinDistance = 500.f;
constexpr float kPositionalMaxDistance = 5000.f;

// The listener's place; false without a ship or a docked base.
bool ListenerAt(double& x, double& y)
{
    const SoundWorld& world = GetSoundWorld();
    return world.listener != nullptr && world.listener(x, y);
}

bool Settled()
{
    const SoundWorld& world = GetSoundWorld();
    return world.playerShipSettled != nullptr && world.playerShipSettled();
}

// The sign follows dx, listener minus sound. The width at which pan reaches its end grows from
// 1000 for a sound level with the listener to 2000 for one straight above or below, so the latter
// swings over more slowly. With dx 500 and no vertical offset, t is 0.5 and the pan 0.25.
float Pan(double listenerX, double listenerY, snd::vec3df at)
{
    const float dx = static_cast<float>(listenerX) - at.X;
    const float ady = std::fabs(static_cast<float>(listenerY) - at.Y);
    const float length = std::sqrt(dx * dx + ady * ady);
    // Both on one point would divide zero by zero; side 0 then leads to a centred pan.
    const float side = length == 0.f ? 0.f : ady / length;
    const float width = (side + 1.f) * 1000.f;
    if (dx > width)
        return 1.0f;
    if (dx < -width)
        return -1.0f;
    const float t = dx / width;
    // Squares t but keeps its sign, so a sound near the middle moves only a little to the side.
    return t * std::fabs(t);
}

// Starts the sound's place, volume and list entry once the engine gave it.
snd::ISound* Place(snd::ISound* sound, int32_t category, float requestedVolume, snd::vec3df position,
                   bool leavePaused)
{
    if (sound == nullptr)
        return nullptr;
    sound->setPosition(position);
    // Reads the position back from the sound, so it has to follow setPosition, and it comes before
    // the unpausing so that the sound is never heard at the starting volume of 1.0.
    ApplyPositionalVolume(sound, category, requestedVolume, kPositionalMinDistance, kPositionalMaxDistance);
    if (!leavePaused)
        sound->setIsPaused(false);
    // The list's own reference, besides the one the caller receives. It keeps the entry's pointer
    // valid after the caller drops its handle.
    sound->grab();
    Get().positional.push_back({category, requestedVolume, sound});
    return sound;
}

// A sound without a place depends only on its category and requested volume, so the frame update
// skips it and a change of category volume or dampening passes everyEmitter.
void ApplyEmitterVolume(ObjectSoundEmitter& emitter, bool everyEmitter)
{
    if (emitter.sound == nullptr)
        return;
    if (emitter.positional)
        ApplyPositionalVolume(emitter.sound, emitter.category, emitter.volume, emitter.minDistance,
                              emitter.maxDistance);
    else if (everyEmitter)
        emitter.sound->setVolume(sound_state::EffectiveOf(emitter.category, emitter.volume));
}

} // namespace

namespace sound_state
{

// Uses the engine unchecked: UpdateSound calls this only after finding one.
void PlaceListener()
{
    snd::ISoundEngine* engine = GetSoundEngine();
    double x = 0.0;
    double y = 0.0;
    if (ListenerAt(x, y))
        engine->setListenerPosition({static_cast<float>(x), static_cast<float>(y), 0.f}, {0.f, 1.f, 0.f},
                                    {0.f, 0.f, 0.f}, {0.f, 0.f, 1.f});
    else
        engine->setListenerPosition({1000000.f, 1000000.f, 1000000.f}, {1000000.f, 1000000.f, 1000000.f},
                                    {0.f, 0.f, 0.f}, {0.f, 1.f, 0.f});
}

// Entries stay until their sound has finished; the list's reference is given back before the entry
// goes, and erase supplies the next position.
void UpdatePositionalSounds()
{
    std::list<PositionalSound>& sounds = Get().positional;
    for (auto it = sounds.begin(); it != sounds.end();)
    {
        if (it->sound->isFinished())
        {
            it->sound->drop();
            it = sounds.erase(it);
            continue;
        }
        ApplyPositionalVolume(it->sound, it->category, it->volume, kPositionalMinDistance, kPositionalMaxDistance);
        ++it;
    }
}

void ApplyEmitterVolumes(bool everyEmitter)
{
    std::list<std::weak_ptr<SoundEmitter>>& emitters = Get().emitters;
    for (auto it = emitters.begin(); it != emitters.end();)
    {
        // The lock keeps the emitter alive while its volume is set, even if its object lets go of
        // it meanwhile.
        std::shared_ptr<SoundEmitter> held = it->lock();
        if (!held)
        {
            it = emitters.erase(it);
            continue;
        }
        // The cast relies on the list holding nothing but ObjectSoundEmitter, the one type
        // RegisterSoundEmitter accepts.
        ApplyEmitterVolume(static_cast<ObjectSoundEmitter&>(*held), everyEmitter);
        ++it;
    }
}

} // namespace sound_state

// Dropping alone would let the sound play on under the engine's reference, so it is stopped first.
ObjectSoundEmitter::~ObjectSoundEmitter()
{
    if (sound != nullptr)
    {
        sound->stop();
        sound->drop();
    }
}

// Volume and pan are left alone here; they follow at the next frame's ApplyEmitterVolumes.
void ObjectSoundEmitter::SetPosition(float newX, float newY, float newZ)
{
    x = newX;
    y = newY;
    z = newZ;
    if (positional && sound != nullptr)
        sound->setPosition({x, y, z});
}

void ApplyPositionalVolume(snd::ISound* sound, int32_t category, float requestedVolume, float minDistance,
                           float maxDistance)
{
    if (sound == nullptr)
        return;
    const float effective = sound_state::EffectiveOf(category, requestedVolume);
    double listenerX = 0.0;
    double listenerY = 0.0;
    if (!ListenerAt(listenerX, listenerY))
    {
        // Without a listener there is no distance and no side: the sound plays at its category's volume
        // once the ship has settled.
        sound->setVolume(Settled() ? effective : 0.f);
        return;
    }
    const snd::vec3df at = sound->getPosition();
    const double dx = listenerX - at.X;
    const double dy = listenerY - at.Y;
    const float distance = std::max(static_cast<float>(std::sqrt(dx * dx + dy * dy)), 1.0f);
    float gain = 0.f;
    if (distance <= maxDistance)
    {
        // A straight line from 1 at minDistance to 0 at maxDistance, which must be the larger of
        // the two. With 500 and 5000, a distance of 2750 gives 0.5; nearer than 500 gives more
        // than 1 and is cut back below.
        gain = 1.f - (distance - minDistance) / (maxDistance - minDistance);
        if (gain < 0.005f)
            gain = 0.f;
        gain = std::min(gain, 1.f);
    }
    if (!Settled())
        gain = 0.f;
    sound->setVolume(effective * gain);
    // An inaudible sound keeps its old pan, which is renewed once it can be heard again.
    if (sound->getVolume() > 0.001f)
        sound->setPan(Pan(listenerX, listenerY, sound->getPosition()));
}

snd::ISound* PlayPositionalSound(int32_t category, std::unique_ptr<snd::SoundFile> file, float requestedVolume,
                                 snd::vec3df position, bool looped, bool leavePaused, bool track,
                                 snd::E_STREAM_MODE mode)
{
    snd::ISoundEngine* engine = GetSoundEngine();
    if (engine == nullptr)
        return nullptr;
    // The engine is told to start paused whatever leavePaused says; Place lifts the pause after
    // setting the volume.
    return Place(engine->play2D(std::move(file), looped, true, track, mode), category, requestedVolume, position,
                 leavePaused);
}

snd::ISound* PlayPositionalSound(int32_t category, const std::string& path, float requestedVolume,
                                 snd::vec3df position, bool looped, bool leavePaused, bool track,
                                 snd::E_STREAM_MODE mode)
{
    snd::ISoundEngine* engine = GetSoundEngine();
    if (engine == nullptr)
        return nullptr;
    return Place(engine->play2D(path, looped, true, track, mode), category, requestedVolume, position, leavePaused);
}

void CreateSoundEmitter(ObjectSoundEmitter& emitter, const std::string& name, bool looped, float volume)
{
    std::list<RecentSoundStart>& recent = emitter.recentStarts;
    if (sound_state::StartedJustNow(recent, name))
        return;
    // Noted before the checks below, so a name that is refused or fails to load also counts as
    // started for the next 50 ms.
    recent.push_front({name, GameClock});
    if (emitter.sound != nullptr)
    {
        emitter.sound->stop();
        emitter.sound->drop();
        emitter.sound = nullptr;
    }
    snd::ISoundEngine* engine = GetSoundEngine();
    if (engine == nullptr)
        return;
    if (!IsPathInsideFolder(name))
    {
        LOG(WARNING) << "Refused the emitter sound \"" << name << "\": it lies outside the sound folder";
        return;
    }
    emitter.category = kSoundEffects;
    emitter.fileName = name;
    emitter.looped = looped;
    const std::string path = SoundDirectory() + name;
    snd::ISound* sound = nullptr;
    // Left paused because Place has applied the 500 to 5000 range; the emitter's own distances
    // replace it below before anything is heard.
    if (emitter.positional)
        sound = PlayPositionalSound(kSoundEffects, path, volume, {emitter.x, emitter.y, emitter.z}, looped, true,
                                    true, snd::ESM_AUTO_DETECT);
    else
        sound = engine->play2D(path, looped, true, true, snd::ESM_AUTO_DETECT);
    emitter.sound = sound;
    // Keeps the requested volume, not the effective one, so later changes of category volume are
    // worked out from the original request.
    emitter.volume = volume;
    if (sound == nullptr)
        return;
    if (emitter.positional)
    {
        sound->setMinDistance(emitter.minDistance);
        sound->setMaxDistance(emitter.maxDistance);
        ApplyPositionalVolume(sound, kSoundEffects, volume, emitter.minDistance, emitter.maxDistance);
    }
    else
        sound->setVolume(sound_state::EffectiveOf(kSoundEffects, volume));
    sound->setIsPaused(false);
}

void RegisterSoundEmitter(const std::shared_ptr<ObjectSoundEmitter>& emitter)
{
    Get().emitters.push_back(emitter);
}

std::shared_ptr<SoundEmitter> PlayObjectLoopingSound(const std::string& file, float x, float y, float z,
                                                     float minDistance, float maxDistance)
{
    if (GetSoundEngine() == nullptr)
        return nullptr;
    auto emitter = std::make_shared<ObjectSoundEmitter>();
    RegisterSoundEmitter(emitter);
    emitter->positional = true;
    emitter->x = x;
    emitter->y = y;
    emitter->z = z;
    emitter->minDistance = minDistance;
    emitter->maxDistance = maxDistance;
    // Comes after the position and distances, which it reads for the first volume. If the file
    // fails to start, the caller still gets an emitter, with no sound in it.
    CreateSoundEmitter(*emitter, file, true, 1.0f);
    return emitter;
}

/*
 * Connects the GUI, the space objects and targeting to the sound controller through small adapters
 * and function pointers. Each adapter fixes the category and passes the call on; the engine is
 * looked up at call time, so connecting does not depend on the engine already existing.
 */
#include "sound/sound_connections.h"

#include "sound/positional_sounds.h"
#include "sound/sound_controller.h"

#include "game/targeting.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "model/objects/sob_services.h"

namespace
{

class InterfaceSoundPlayer final : public qvgui::ISoundPlayer
{
public:
    // The leading :: reaches the controller's free function; without it this method would hide
    // that function by name.
    void PlaySoundFile(const irr::core::stringc& file, irr::s32 category, irr::f32 volume) override
    {
        ::PlaySoundFile(category, nullptr, volume, false, file.c_str());
    }
};

class InterfaceSoundVolume final : public qvgui::IInterfaceSoundVolume
{
public:
    float getVolume() override { return CategoryVolume(kSoundInterface); }
    // SetCategoryVolume clamps the value and applies a change at once to tracked sounds and
    // emitters.
    void setVolume(float volume) override { SetCategoryVolume(kSoundInterface, volume); }
};

// Static lifetime keeps the addresses handed out in ConnectSoundToInterface valid throughout the
// run.
InterfaceSoundPlayer interfacePlayer;
InterfaceSoundVolume interfaceVolume;

void PlayEffectAt(const std::string& name, int32_t x, int32_t y)
{
    const float position[3] = {static_cast<float>(x), static_cast<float>(y), 0.f};
    // The volume -1 lies outside 0 to 1, so EffectiveVolume turns it into 1.0: the effect plays at
    // its category's full volume, less distance.
    PlaySoundFile(kSoundEffects, position, -1.f, false, name);
}

void PlayEffect(const std::string& name)
{
    PlaySoundFile(kSoundEffects, nullptr, -1.f, false, name);
}

void PlayEffectAtVolume(const std::string& name, float volume)
{
    PlaySoundFile(kSoundEffects, nullptr, volume, false, name);
}

void PlayInterfaceSound(const std::string& name, float volume)
{
    PlaySoundFile(kSoundInterface, nullptr, volume, false, name);
}

// Stops the engine's sounds but leaves the controller's tracked entries in place, now finished.
void StopAllSounds()
{
    if (snd::ISoundEngine* engine = GetSoundEngine())
        engine->stopAllSounds();
}

} // namespace

void InstallSoundServices()
{
    SobServices& services = GetSobServices();
    services.playLoopingSound = &PlayObjectLoopingSound;
    services.playSoundAt = &PlayEffectAt;
    services.playSoundFile = &PlayEffect;
    services.playSoundFileAtVolume = &PlayEffectAtVolume;
    services.stopAllSounds = &StopAllSounds;
    GetTargetingHooks().playSelectionSound = &PlayInterfaceSound;
}

void ConnectSoundToInterface(qvgui::QVGUIEnvironment* environment, qvgui::QVGUIFactory* factory)
{
    if (environment != nullptr)
        environment->setSoundPlayer(&interfacePlayer);
    if (factory != nullptr)
        factory->setInterfaceSoundVolume(&interfaceVolume);
}

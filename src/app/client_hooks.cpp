#include "app/client_hooks.h"

#include "app/irrlicht_manager.h"
#include "app/login_screen.h"
#include "app/manager_table.h"
#include "app/ship_actions.h"
#include "effects/star_field.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/universe/universe_info.h"
#include "gui/bound_values/bound_values.h"
#include "gui/handler_scene_nodes.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_window.h"
#include "logic/login/login_scene.h"
#include "messages/message_catalogue.h"
#include "messages/message_hooks.h"
#include "model/objects/sob_services.h"
#include "sound/music_and_ambient.h"
#include "sound/sound_connections.h"

#include <ITimer.h>
#include <IrrlichtDevice.h>

namespace
{

// What the client application itself answers to the model.
void InstallApplicationServices()
{
    SobServices& services = GetSobServices();
    services.interfaceHidden = [] { return IsActionActive(input::kHideUi); };
    services.effectsDetailLevel = []
    {
        const IrrlichtManager* manager = GetIrrlichtManager();
        return manager != nullptr ? manager->GetEffectsDetailLevel() : -1;
    };
    services.realTimeMs = []
    {
        irr::IrrlichtDevice* device = GetIrrlichtDevice();
        return device != nullptr ? static_cast<int64_t>(device->getTimer()->getRealTime()) : int64_t{0};
    };
    GetGameStatusHooks().hideWindowsOnLogout = []
    {
        if (qvgui::QVGUIEnvironment* environment = GetGUIEnvironment())
            qvgui::hideWindowsOnLogout(environment->getRootGUIElement());
    };
    GetGameStatusHooks().releaseHandlerSceneNodes = &ReleaseHandlerSceneNodes;
    GetUniverseHooks().galaxyChanged = [] { bound::GalaxyChanged.emit(); };
    GetLoginSceneHooks().sceneManager = &GetSceneManager;
    // A galaxy entered: the field is made again at the next frame, in the galaxy's colour word as sent.
    ServerMessageHooks& messageHooks = GetServerMessageHooks();
    messageHooks.rebuildStarField = [](uint32_t colour)
    { effects::RebuildStarField(false, irr::video::SColor(colour)); };
    // The server-side messages (below the sound layer in the fuzz build's libraries) reach the music here.
    messageHooks.playMusicTrack = &PlayMusicTrack;
    messageHooks.playRandomMusic = &PlayRandomMusic;
    messageHooks.selectMusicTrack = &SetMusicSelection;
}

// The autopilot flies with the ship-control actions' requests and shows its status through the bound value.
void InstallAutopilotHooks()
{
    InstallAutopilotServices();
    GetKeyActionHooks().autopilotStop = &AutopilotStop;
    AutopilotHooks& hooks = GetAutopilotHooks();
    hooks.publishStatus = [](const std::wstring& text)
    { bound::ApStatusText.emit(irr::core::stringw(text.c_str())); };
    hooks.dockOrStartTrade = &DockOrStartTrade;
    hooks.requestWormholeJump = &RequestWormholeJump;
}

} // namespace

void InstallClientHooks()
{
    InstallGameStatusServices();
    InstallApplicationServices();
    InstallAutopilotHooks();
    InstallSoundServices();
    InstallLoginScreenHooks();
    InstallServerMessages();
}

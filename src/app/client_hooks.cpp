#include "app/client_hooks.h"

#include "game/game_status.h"
#include "sound/sound_connections.h"

void InstallClientHooks()
{
    InstallGameStatusServices();
    InstallSoundServices();
}

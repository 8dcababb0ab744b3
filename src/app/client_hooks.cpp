#include "app/client_hooks.h"

#include "game/game_status.h"

void InstallClientHooks()
{
    InstallGameStatusServices();
}

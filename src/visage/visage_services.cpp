/*
 * Connects the visage classes to the hook tables of the model, the projectiles and the server
 * globals, so that code using those tables can make, look up, share and query visages. Most
 * entries only forward to a method or field of the visage passed in. Installing just stores the
 * hooks; their work happens when they are called.
 */
#include "visage/visage_services.h"

#include "model/objects/sob_services.h"
#include "net/server_globals.h"
#include "services/game_state.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/visage.h"
#include "visage/visage_cache.h"

void InstallVisageServices()
{
    SobServices& services = GetSobServices();
    services.createVisage = &Visage::CreateFromType;
    services.findCachedVisage = &FindCachedVisage;
    services.unserializeVisage = [](Visage& visage, BufIn& in) { visage.Unserialize(in); };
    services.serializeVisage = [](const Visage& visage, BufOut& out) { visage.Serialize(out); };
    services.visageId = [](const Visage& visage) { return visage.visageId; };
    // The type is narrowed to a signed byte, so only numbers from -128 to 127 come through
    // unchanged.
    services.visageTypeId = [](const Visage& visage) { return static_cast<int8_t>(visage.VisageType()); };
    services.grabVisage = [](Visage* visage) { visage->Grab(); };
    services.releaseVisage = [](Visage* visage) { visage->Release(); };
    services.visageValid = [](const Visage& visage) { return visage.IsValid(); };
    services.visageClips = [](const Visage& visage) { return visage.singleInstance; };
    services.laserVisageKind = [](const Visage& visage) -> int32_t
    {
        // The pointer form of the cast gives null for another kind, which becomes -1 instead of an
        // exception.
        const auto* laser = dynamic_cast<const LaserVisage*>(&visage);
        return laser != nullptr ? laser->laserKind : -1;
    };
    GetProjectileServices().plasmaVisageKind = [](const Visage& visage) -> int32_t
    {
        const auto* plasma = dynamic_cast<const PlasmaVisage*>(&visage);
        return plasma != nullptr ? plasma->index : -1;
    };
    // The login state is loaded on each call, so the answer follows later logins and logouts.
    GetProjectileServices().loggedIn = [] { return LoginState.load() == kLoginStateInGame; };
    GetServerGlobalsHooks().clearVisageCache = &ClearVisageCache;
}

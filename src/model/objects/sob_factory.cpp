/*
 * Turns a numeric type into a newly built object of the matching class, handed over as a
 * SpaceObject. One switch does the work and keeps no state of its own, so two calls with the same
 * type give two separate objects. Registering the object and filling it from a message are left to
 * the caller.
 */
#include "model/objects/sob_factory.h"

#include "model/objects/effect.h"
#include "model/objects/explosion.h"
#include "model/objects/pillbox.h"
#include "model/objects/projectile.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"

std::unique_ptr<SpaceObject> CreateSobOfType(int32_t type)
{
    // A new kind needs its own case here; without one its type falls through to the default and
    // the caller gets null.
    switch (type)
    {
    case SOB_SPACESHIP:
        return std::make_unique<Spaceship>();
    case SOB_SPACEBASE:
        return std::make_unique<SpaceBase>();
    case SOB_USERBASE:
        return std::make_unique<UserBase>();
    case SOB_PLASMA:
        return std::make_unique<Plasma>();
    // Antimatter derives from Plasma, so building a Plasma here would still compile, but SobType
    // would then answer SOB_PLASMA and Unserialize would be Plasma's. The same care applies to
    // JuxPod, which derives from TorpedoPod.
    case SOB_ANTIMATTER:
        return std::make_unique<Antimatter>();
    case SOB_TORPEDO:
        return std::make_unique<TorpedoPod>();
    case SOB_JUX:
        return std::make_unique<JuxPod>();
    case SOB_WAVE:
        return std::make_unique<Shockwave>();
    case SOB_EXPLOSION:
        return std::make_unique<Explosion>();
    case SOB_SPARKLER:
        return std::make_unique<Sparkler>();
    case SOB_DEBRIS:
        return std::make_unique<Debris>();
    case SOB_DEBRISCREDITS:
        return std::make_unique<DebrisCredits>();
    case SOB_DEBRISBLACKBOX:
        return std::make_unique<DebrisBlackbox>();
    case SOB_DEBRISAUGMENTER:
        return std::make_unique<DebrisAugmenter>();
    case SOB_PLANET:
        return std::make_unique<Planet>();
    case SOB_MOON:
        return std::make_unique<Moon>();
    case SOB_SUN:
        return std::make_unique<Sun>();
    case SOB_ASTEROID:
        return std::make_unique<Asteroid>();
    case SOB_COMET:
        return std::make_unique<Comet>();
    case SOB_WORMHOLE:
        return std::make_unique<Wormhole>();
    case SOB_EFFECT:
        return std::make_unique<Effect>();
    case SOB_ATTEFFECT:
        return std::make_unique<AttachedEffect>();
    case SOB_BACKGROUND:
        return std::make_unique<BackgroundEffect>();
    case SOB_DESTINATIONEFFECT:
        return std::make_unique<DestinationEffect>();
    case SOB_TRACTOR:
        return std::make_unique<TractorBeam>();
    case SOB_LASER:
        return std::make_unique<Laser>();
    case SOB_PILLBOX:
        return std::make_unique<Pillbox>();
    case SOB_NEST:
        return std::make_unique<Nest>();
    case SOB_BEACHHEAD:
        return std::make_unique<Beachhead>();
    default:
        // 0, the turret, the instance hole, 30 and anything outside 0 to 32 name no kind.
        return nullptr;
    }
}

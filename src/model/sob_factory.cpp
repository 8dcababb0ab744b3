/*
 * Maps the type number of a space object to a new, default-built object of the matching class. The
 * caller gets sole ownership; a null result means that nothing was built, so it has to be checked
 * before use.
 */
#include "model/sob_factory.h"

#include "model/effect.h"
#include "model/pillbox.h"
#include "model/solar_body.h"
#include "model/space_base.h"

#include <glog/logging.h>

std::unique_ptr<SpaceObject> CreateSobOfType(int32_t type)
{
    switch (type)
    {
    case SOB_SPACESHIP:
        return std::make_unique<Spaceship>();
    case SOB_SPACEBASE:
        return std::make_unique<SpaceBase>();
    case SOB_USERBASE:
        return std::make_unique<UserBase>();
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
    // Types that name no kind.
    case SOB_INVALID:
    case SOB_TURRET:
    case SOB_INSTANCEHOLE:
    case 30:
        // These are refused without a log entry, unlike the unhandled types that reach the end of
        // the function.
        return nullptr;
    default:
        break;
    }
    // Numbers outside 0 to SOB_BEACHHEAD are refused silently as well. What is left is a number
    // within the range that has no case above, so it gets a warning before the same null answer.
    if (type < 0 || type > SOB_BEACHHEAD)
        return nullptr;
    // Solar bodies, projectiles, effects, explosions, debris, pillboxes and their kin.
    LOG(WARNING) << "Space objects of type " << type << " (" << SpaceObject::SobTypeName(type)
                 << ") are not built yet; the object is refused.";
    return nullptr;
}

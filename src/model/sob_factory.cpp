#include "model/sob_factory.h"

#include "model/explosion.h"
#include "model/projectile.h"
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
    case SOB_PLASMA:
        return std::make_unique<Plasma>();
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
    // Types that name no kind.
    case SOB_INVALID:
    case SOB_TURRET:
    case SOB_INSTANCEHOLE:
    case 30:
        return nullptr;
    default:
        break;
    }
    if (type < 0 || type > SOB_BEACHHEAD)
        return nullptr;
    // Solar bodies, projectiles, effects, explosions, debris, pillboxes and their kin.
    LOG(WARNING) << "Space objects of type " << type << " (" << SpaceObject::SobTypeName(type)
                 << ") are not built yet; the object is refused.";
    return nullptr;
}

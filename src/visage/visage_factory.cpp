/*
 * Turns a numeric type id into a newly allocated visage of the matching kind, with one switch case
 * for each known id. Every path returns a new object, and an id without a case is logged and
 * answered with a plain Visage. The result is not entered in the visage cache here; that takes a
 * separate RegisterInCache call.
 */
#include "visage/kinds/composite_visages.h"
#include "visage/kinds/effect_kinds.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/kinds/node_kinds.h"

#include <iostream>

Visage* Visage::CreateFromType(int32_t typeId)
{
    switch (typeId)
    {
    case 0: return new Visage;
    case 1: return new IndexedVisage;
    case 2: return new ShipVisage;
    case 3: return new UserbaseVisage;
    case 4: return new LaserVisage;
    case 5: return new ModVisage;
    case 6: return new CompVisage;
    case 7: return new NamedVisage;
    case 8: return new ExplosionVisage;
    case 9: return new SparklerVisage;
    case 10: return new MadscientistVisage;
    // There is no case 11, so that id takes the default path: it is logged and yields a plain
    // Visage.
    case 12: return new RatVisage;
    case 13: return new PlasmaVisage;
    case 14: return new ParticleVisage;
    case 15: return new ShadowVisage;
    case 16: return new BannerVisage;
    case 17: return new PlanetVisage;
    case 18: return new CompLockCheck;
    case 19: return new RadiationFlowerVisage;
    case 20: return new InkBombVisage;
    case 21: return new EnvelopmentVisage;
    case 22: return new MeshNodeVisage;
    case 23: return new AniMeshNodeVisage;
    case 24: return new CubeNodeVisage;
    case 25: return new SphereNodeVisage;
    case 26: return new BillboardNodeVisage;
    case 27: return new TextNodeVisage;
    case 28: return new BillboardTextNodeVisage;
    case 29: return new LightNodeVisage;
    case 30: return new ParticleNodeVisage;
    case 31: return new SkyboxNodeVisage;
    case 32: return new SkyDomeNodeVisage;
    case 33: return new UserbaseExtensionVisage;
    case 34: return new UserbaseTradeBayVisage;
    case 35: return new UserbaseGlowVisage;
    case 36: return new UserbaseElevatorVisage;
    case 37: return new UserbaseContainer;
    case 38: return new LevelUpVisage;
    case 39: return new WarpTrailVisage;
    case 40: return new WeaponSafetyVisage;
    // Negative ids land here too. The result has the same class as that of type 0, so only the log
    // line tells an unknown id apart.
    default:
        std::cout << "Visage::CreateFromType:: unkown visage typeid:" << typeId << std::endl;
        return new Visage;
    }
}

/*
 * Renumbers instance holes and type 33 as wormholes, comets as moons.
 */
#include "model/objects/sob_type.h"

int32_t WireSobType(int32_t type)
{
    switch (type)
    {
    case SOB_INSTANCEHOLE:
    case 33:
        return SOB_WORMHOLE;
    case SOB_COMET:
        return SOB_MOON;
    default:
        return type;
    }
}

// The space-object type numbers that objects report and new-object messages carry.
#pragma once

#include <cstdint>

enum SobType : int32_t
{
    SOB_INVALID = 0,
    SOB_PLANET = 1,
    SOB_MOON = 2,
    SOB_SUN = 3,
    SOB_SPACESHIP = 4,
    SOB_PLASMA = 5,
    SOB_TORPEDO = 6,
    SOB_EXPLOSION = 7,
    SOB_WORMHOLE = 8,
    SOB_SPACEBASE = 9,
    SOB_LASER = 10,
    SOB_ANTIMATTER = 11,
    SOB_SPARKLER = 12,
    SOB_DEBRIS = 13,
    SOB_ASTEROID = 14,
    SOB_USERBASE = 15,
    SOB_PILLBOX = 16,
    SOB_EFFECT = 17,
    SOB_TRACTOR = 18,
    SOB_BACKGROUND = 19,
    SOB_DEBRISCREDITS = 20,
    SOB_DEBRISBLACKBOX = 21,
    SOB_DEBRISAUGMENTER = 22,
    SOB_JUX = 23,
    SOB_NEST = 24,
    SOB_TURRET = 25,
    SOB_INSTANCEHOLE = 26,
    SOB_WAVE = 27,
    SOB_ATTEFFECT = 28,
    SOB_DESTINATIONEFFECT = 29,
    SOB_COMET = 31,
    SOB_BEACHHEAD = 32,
};

// The number the writer puts on the wire for a type (some types travel as an older one).
int32_t WireSobType(int32_t type);

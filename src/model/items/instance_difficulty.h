// What a squad's chosen instance difficulty does: each stat's factor for the enemies in its instances, and
// the loot's factor. Difficulty 1.0 changes nothing.
#pragma once

#include <cmath>
#include <cstddef>

// The enemies' factor on the stat of that index (PercentStatNames) at difficulty d.
inline double InstanceStatFactor(size_t statIndex, double difficulty)
{
    double base = 1.0;
    switch (statIndex)
    {
    case 0: // Shield Max
    case 1: // Shield Recovery
        base = 2.0;
        break;
    case 5: // Damage
        base = 1.9;
        break;
    case 12: // Range
        base = 1.3;
        break;
    case 13: // Tracking
    case 14: // Speed
    case 16: // Thrust
    case 17: // Turning
    case 41: // Projectile Velocity
        base = 1.2;
        break;
    default:
        return 1.0;
    }
    return std::pow(base, difficulty - 1.0);
}

inline double InstanceLootFactor(double difficulty)
{
    return std::sqrt(difficulty);
}

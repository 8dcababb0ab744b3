// The key schema of each particle kind, declared once at start-up before any particle system exists.
#pragma once

#include "effects/particles/key_values.h"

#include <cstdint>

namespace particles
{

// Kind numbers.
enum ParticleKind : int32_t
{
    kOilFire = 0,
    kFlareTrail = 1,
    kSpray = 2,
    kGrowingSprite = 3,
    kMaelstrom = 4,
    kTractorBeam = 5,
    kPlasma = 6,
    kTrailpath = 7,
    kShockwave = 8,
    kAdvPlasma = 9,
};
inline constexpr int32_t kParticleKindCount = 10;

// The kind's schema; kinds outside 0 to 9 have none (null).
decls::KeySchema* KindSchema(int32_t kind);

// Declares every kind's keys (once; later calls only store the device).
void DeclareKeySchemas(irr::IrrlichtDevice* device);

} // namespace particles

// The particle systems as the layers below reach them: the plasma visage's entries of the visage effect
// hooks (systems of kinds 6 and 9 held by their object), the systems held with an object going with it,
// and the game status reset destroying every system.
#pragma once

#include <cstdint>

class SpaceObject;

namespace particles
{

// Fills the entries; called once by the client's hook installation.
void InstallParticleHooks();

// A new system of the kind held with the object; all ones when none was made.
uint64_t AddParticleSystem(SpaceObject& object, int32_t kind);
// Destroys the systems held with the object.
void ReleaseObjectParticleSystems(SpaceObject& object);
// Destroys every live system, the most recently listed first.
void DestroyAllParticleSystems();

} // namespace particles

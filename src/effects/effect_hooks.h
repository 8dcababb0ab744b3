// The effects as the layers below reach them: the visages' requests for environmental and attached effects
// and for ship thrusters, the objects' release of their effects, and the frame's effect pass.
#pragma once

namespace effects
{

// Fills the entries; called once by the client's hook installation.
void InstallEffectHooks();

} // namespace effects

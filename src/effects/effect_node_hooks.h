// The effect scene nodes as the layers below reach them: the visages' beam, bolt, shield and explosion
// nodes, the husks' buff nodes, the post processor's ray-node questions and the frame's light manager.
#pragma once

namespace effects
{

// Fills the entries; called once by the client's hook installation.
void InstallEffectNodeHooks();

} // namespace effects

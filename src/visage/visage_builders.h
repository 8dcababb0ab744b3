// What the visage builders share: the graphics-level gate and the recipe every builder ends with (a new
// object graph of the visage flags, the main node in the model role, the visage's set-up). Engine builds only.
#pragma once

#include <cstdint>
#include <string>

namespace irr::scene
{
class ISceneNode;
}
namespace irr::video
{
class SMaterial;
}

class ParticleSystemDefinition;
class PlanetVisage;
class ShipVisage;
class SpaceObject;
class Visage;

// The builders of the kinds whose look is a game-data declaration (ships, planets): the declarations
// register them; until then those kinds build nothing.
struct DeclaredVisageBuilders
{
    uint32_t (*ship)(ShipVisage& visage, SpaceObject* sob, Visage* parentVisage, int32_t minimumLevel) = nullptr;
    uint32_t (*planet)(PlanetVisage& visage, SpaceObject* sob, Visage* parentVisage,
                       int32_t minimumLevel) = nullptr;
    // The particle-system definition of a name in particles.xml, or null.
    const ParticleSystemDefinition* (*findParticleDefinition)(const std::string& name) = nullptr;
};
DeclaredVisageBuilders& GetDeclaredVisageBuilders();

// The seconds of game clock since the rendering manager's last frame (0 without one): the time step of the
// visages' animators and effect nodes. Tests put their own clock in its place.
using FrameSecondsSource = float (*)();
FrameSecondsSource& VisageFrameSeconds();

// Tests only: the plasma visages' thinning and particle counters start again as in a fresh process.
void ResetPlasmaThinning();

// Gives the material the engine type; a type that was not made (negative) leaves the material's own.
void SetKnownMaterialType(irr::video::SMaterial& material, int32_t type);

// Whether the running device's graphics level is below the visage's minimum.
bool GraphicsLevelBelow(int32_t minimumLevel);

// The object the object-dependent rules see: none for a preview's placeholder object (or no object).
SpaceObject* LiveObject(SpaceObject* sob);

// Binds the main node (made with no parent) into a new object graph and sets it up with the options; the
// graph's handle, or no graph when there is no node.
uint32_t BuildObjectGraph(Visage& visage, irr::scene::ISceneNode* model, SpaceObject* sob,
                          Visage* parentVisage, uint32_t options);

// Gives the node and its whole subtree the perspective flag (or takes it away).
void SetPerspectiveRecursive(irr::scene::ISceneNode* node, bool on);

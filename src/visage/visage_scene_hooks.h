// What a visage's attachment asks of subsystems that come later: the effects' shield node and per-frame
// graph state step, the missions' states, the grid-repeat nodes and the post processor's ship material.
// Each table starts empty ("none"); every step that needs an empty hook takes the path of a missing node.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ParticleSystemDefinition;
class SpaceObject;

#include <vector3d.h>

namespace irr::scene
{
class ISceneNode;
}

// Options of Visage::SetupNode.
inline constexpr uint32_t kSetupFitModel = 0x1;
inline constexpr uint32_t kSetupEffectsFlag = 0x2;
inline constexpr uint32_t kSetupAddRecordTransform = 0x4;
inline constexpr uint32_t kSetupFitPerAxis = 0x8;

// Bits of the graph state record's first byte.
inline constexpr uint8_t kGraphStateEffects = 0x01;
inline constexpr uint8_t kGraphStateHull = 0x02 | 0x04;

// One parameter of a particle system's block: an 8-bit id and a float, an integer or a float colour.
struct ParticleParameter
{
    enum class Kind : uint8_t
    {
        kFloat,
        kInteger,
        kColour,
    };
    uint8_t id = 0;
    Kind kind = Kind::kFloat;
    // A float or an integer in the first; r, g, b, a for a colour.
    float values[4] = {};
    int32_t integer = 0;
};
using PlasmaParticleParameters = std::vector<ParticleParameter>;

struct VisageEffectHooks
{
    // The shield node of a hull's graph, made under the parent (its attachment point 0) for the object with
    // id -1, position (0, 0, 10), no rotation, scale 1, the box (-1, -1, -1)-(1, 1, 1) and the name "shield".
    // The parent holds it; null when none was made.
    irr::scene::ISceneNode* (*makeShieldNode)(irr::scene::ISceneNode* parent, SpaceObject& object) = nullptr;
    // The object's per-frame step over its graph's state record (hull animation and effect steps).
    void (*updateGraphStateRecord)(SpaceObject& object, uint32_t graph) = nullptr;

    // The effect nodes the builders make as a graph's main node. Each is made with no parent, as the
    // engine's add calls make nodes, and bound into the graph by the builder; null when none was made.
    // The explosion's particle node for the object.
    irr::scene::ISceneNode* (*makeExplosionParticleNode)(SpaceObject& object) = nullptr;
    // The envelopment node for the object, with its two ARGB colours.
    irr::scene::ISceneNode* (*makeEnvelopmentNode)(SpaceObject& object, uint32_t firstColour,
                                                   uint32_t secondColour) = nullptr;
    // A sun's main node of the radius from the declaration index; extra gets its second node, or null.
    irr::scene::ISceneNode* (*buildSunNode)(int32_t declarationIndex, float radius,
                                            irr::scene::ISceneNode*& extra) = nullptr;
    // A tractor beam's node and a shock wave's node for the object.
    irr::scene::ISceneNode* (*makeTractorBeamNode)(SpaceObject& object) = nullptr;
    irr::scene::ISceneNode* (*makeShockwaveNode)(SpaceObject& object) = nullptr;
    // A billboard explosion of the declaration index for the object.
    irr::scene::ISceneNode* (*makeBillboardExplosionNode)(SpaceObject& object, int32_t declarationIndex) = nullptr;
    // An attached effect of the "environmental" declaration for the object (none without one): the node of
    // its first scene-binding component, else that component's binding container; null when none was made.
    irr::scene::ISceneNode* (*attachObjectEffect)(SpaceObject* object, const std::string& declaration) = nullptr;
    // An effect of the "object" declaration for the object, bound to the graph; false when none was made.
    bool (*createEffectFromDeclaration)(SpaceObject* object, uint32_t graph, const std::string& declaration) = nullptr;
    // Emits one particle of the warp's shared point-sprite node (the manager table's slot 10) at the
    // position with the velocity, living the given milliseconds, inside the box around it.
    void (*emitWarpParticle)(const irr::core::vector3df& position, const irr::core::vector3df& velocity,
                             uint32_t lifetimeMs) = nullptr;

    // Plasma: a particle system of kind 6 held by the object, set up with the parameters (id, value) under the
    // main node in the render pass and running; false when none was made.
    bool (*addPlasmaParticles)(SpaceObject& object, irr::scene::ISceneNode* main, int32_t pass,
                               const PlasmaParticleParameters& parameters) = nullptr;
    // Plasma: a particle system of kind 9 held by the object, AdvancedPlasmaParticles::Initialize with the
    // definition under the main node, running, in the render pass; false when none was made.
    bool (*addAdvancedPlasmaParticles)(SpaceObject& object, const ParticleSystemDefinition& definition,
                                       irr::scene::ISceneNode* main, int32_t pass) = nullptr;
};
VisageEffectHooks& GetVisageEffectHooks();

struct MissionStateHooks
{
    // The state byte of the player's mission of the id; -1 when there is no such mission (or no missions).
    int32_t (*missionState)(int16_t missionId) = nullptr;
};
MissionStateHooks& GetMissionStateHooks();

struct GridRepeatHooks
{
    // A node that repeats its children on a grid of the spacing, drawn in the pass, under the parent (which
    // holds it); null when none was made.
    irr::scene::ISceneNode* (*makeGridRepeatNode)(irr::scene::ISceneNode* parent, float spacingX,
                                                  float spacingY, int32_t pass) = nullptr;
    // A node that repeats the held node over an area of the size, under the parent (which holds it); the
    // held node is taken out of its own parent by the caller once the node exists.
    irr::scene::ISceneNode* (*makeGridRepeat2Node)(irr::scene::ISceneNode* parent,
                                                   irr::scene::ISceneNode* held, float sizeX, float sizeY,
                                                   float spacingX, float spacingY, int32_t pass) = nullptr;
};
GridRepeatHooks& GetGridRepeatHooks();

struct PostProcessorHooks
{
    // The engine material type of the post processor's ship material; -1 when there is no post processor.
    int32_t (*shipMaterialType)() = nullptr;
};
PostProcessorHooks& GetPostProcessorHooks();

struct TextureMapHooks
{
    // The file name of the normal map of a loaded texture (its path), made when needed; empty when none.
    std::string (*normalMapTexture)(const std::string& texturePath) = nullptr;
};
TextureMapHooks& GetTextureMapHooks();

// What a visage's attachment asks of subsystems that come later: the effects' shield node and per-frame
// graph state step, the missions' states, the grid-repeat nodes and the post processor's ship material.
// Each table starts empty ("none"); every step that needs an empty hook takes the path of a missing node.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ParticleSystemDefinition;
class ShipDeclaration;
class SpaceObject;

#include <aabbox3d.h>
#include <vector3d.h>

namespace irr::scene
{
class ISceneNode;
}
namespace irr::video
{
class ITexture;
}

// The settings the laser visage gives a beam node when it makes it.
struct BeamSettings
{
    bool shaderEffects = false;
    bool shaderCore = false;
    bool coreDrawn = true;
    bool glowDrawn = true;
    bool healingGlow = false;
    irr::video::ITexture* core = nullptr;
    irr::video::ITexture* glow = nullptr;
    irr::video::ITexture* glowBulge = nullptr;
    // Fractions of the beam's length.
    float glowStart = 0.0f;
    float glowEnd = 0.0f;
    float glowWidth = 6.0f;
    // Not 0: the beam's phase follows the engine time in seconds times this.
    float phaseSpeed = 0.0f;
};

// What a laser animator writes into its beam or bolt each frame. A beam takes the two colours as its
// colours, a bolt as its material's ambient and diffuse colours.
struct LaserRayFrame
{
    float intensity = 0.0f;
    irr::core::vector3df start;
    irr::core::vector3df end;
    irr::core::aabbox3df box;
    float width = 1.0f;
    uint32_t colour1 = 0;
    uint32_t colour2 = 0;
};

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
using PlasmaParticleParameters = std::vector<ParticleParameter>; // also declared in indexed_kinds.h

// The beam and bolt nodes of the effects implement this beside their scene node.
class LaserRay
{
public:
    virtual void SetRayFrame(const LaserRayFrame& frame) = 0;

protected:
    ~LaserRay() = default;
};

// Options of Visage::SetupNode.
inline constexpr uint32_t kSetupFitModel = 0x1;
inline constexpr uint32_t kSetupEffectsFlag = 0x2;
inline constexpr uint32_t kSetupAddRecordTransform = 0x4;
inline constexpr uint32_t kSetupFitPerAxis = 0x8;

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
    // The sparkler's explosion billboard for the object.
    irr::scene::ISceneNode* (*makeBillboardExplosionNode)(SpaceObject& object) = nullptr;
    // An attached effect of the "environmental" declaration for the object (none without one): the node of
    // its first scene-binding component, else that component's binding container; null when none was made.
    irr::scene::ISceneNode* (*attachObjectEffect)(SpaceObject* object, const std::string& declaration) = nullptr;
    // An effect of the "object" declaration for the object, bound to the graph; false when none was made.
    bool (*createEffectFromDeclaration)(SpaceObject* object, uint32_t graph, const std::string& declaration) = nullptr;
    // An effect of the "object" declaration for the object bound to no graph, and the node that stands for it
    // (its scene binding's container, else the binding's first node, else a new binding container, which
    // the binding holds); null when no effect was made.
    irr::scene::ISceneNode* (*makeDeclaredEffectNode)(SpaceObject& object, const std::string& declaration) = nullptr;
    // Emits one particle of the warp's shared point-sprite node (the manager table's slot 10) at the
    // position with the velocity, living the given milliseconds, inside the box around it.
    void (*emitWarpParticle)(const irr::core::vector3df& position, const irr::core::vector3df& velocity,
                             uint32_t lifetimeMs) = nullptr;

    // Ships: the thruster effects of the live ship's thruster list on its graph, one ShipThrusterBinding
    // (the ship and its declaration) and one AddThrusterEffectNested per entry, numbered from 0.
    void (*addThrusterEffectNested)(SpaceObject& ship, const ShipDeclaration& declaration, uint32_t graph) = nullptr;
    // A CausticsAnimator on the hull for the texture layer, with the process-wide caustics texture cache of
    // the effect number (made on first use); the hull holds the animator.
    void (*addCausticsAnimator)(irr::scene::ISceneNode* hull, uint32_t layer, int32_t effect) = nullptr;
    // Lasers: a CBeamNode with the settings, and a CLightningNode for the laser object's id (shader effects,
    // aimed at a target object), under the parent (none: the node holds itself). Each also implements
    // LaserRay; the caller holds the creation reference; null when none was made.
    irr::scene::ISceneNode* (*makeBeamNode)(irr::scene::ISceneNode* parent, const BeamSettings& settings) = nullptr;
    irr::scene::ISceneNode* (*makeLightningNode)(irr::scene::ISceneNode* parent, int32_t laserId,
                                                 bool shaderEffects, bool aimed) = nullptr;
    // Effect visages: the LevelUpNode and the WeaponSafetyNode of an effect object (made with no parent), and
    // the WarpTrailNode of a destination effect under its container; the caller holds the creation
    // reference; null when none was made.
    irr::scene::ISceneNode* (*makeLevelUpNode)(SpaceObject& effect) = nullptr;
    irr::scene::ISceneNode* (*makeWeaponSafetyNode)(SpaceObject& effect) = nullptr;
    irr::scene::ISceneNode* (*makeWarpTrailNode)(irr::scene::ISceneNode* container, SpaceObject& effect) = nullptr;
    // Plasma: a particle system of kind 6 held by the object, set up with the parameters (id, value) under the
    // main node in the render pass and running; false when none was made.
    bool (*addPlasmaParticles)(SpaceObject& object, irr::scene::ISceneNode* main, int32_t pass,
                               const PlasmaParticleParameters& parameters) = nullptr;
    // Plasma: a particle system of kind 9 held by the object, AdvancedPlasmaParticles::Initialize with the
    // definition under the main node, running, in the render pass; false when none was made.
    bool (*addAdvancedPlasmaParticles)(SpaceObject& object, const ParticleSystemDefinition& definition,
                                       irr::scene::ISceneNode* main, int32_t pass) = nullptr;
    // The shared point-sprite node of the manager table's slot (11 or 12): set up for the next emissions
    // (lifetime and random extra in ms, colours), then one particle per velocity at the position; pass -1
    // keeps the node's render pass.
    void (*emitPointSprites)(int32_t slot, uint32_t lifetimeMs, uint32_t extraMs, uint32_t startColour,
                             uint32_t endColour, int32_t pass, const irr::core::vector3df& position,
                             const irr::core::vector3df* velocities, int32_t count) = nullptr;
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
    // The file name of the specular map of a texture path, made when needed; empty when none.
    std::string (*specularMapTexture)(const std::string& texturePath) = nullptr;
};

// A ship's floating name tag as the ship visage asks for it.
struct ShipNameTag
{
    // The action that hides the tags' texts is held: the icon alone, at 0 by 0, with an empty text;
    // colour, font and offsets keep the label's initial values.
    bool bare = false;
    uint32_t colour = 0xFFE0E0E0;
    std::string icon;
    int32_t iconWidth = 10;
    int32_t iconHeight = 10;
    // The skin's font of this size, no background.
    int32_t fontSize = 14;
    int32_t yOffset = 0;
    std::string text;
    int32_t objectId = 0;
    // The label's key among the object's labels (the ship name tag).
    int32_t key = 2;
};

struct ShipNameTagHooks
{
    // Shows the ship's name tag (a static 3D text label) under the parent node.
    void (*showShipNameTag)(irr::scene::ISceneNode* parent, const ShipNameTag& tag) = nullptr;
    // Whether the input action that strips the name tags (action 54) is held.
    bool (*nameTagActionHeld)() = nullptr;
};
ShipNameTagHooks& GetShipNameTagHooks();
TextureMapHooks& GetTextureMapHooks();

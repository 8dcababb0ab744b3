// The effects of each space object: one record per object, kept in the attachment map under 'atef', that
// owns the object's effects (at most one environmental effect and one thruster effect per thruster index;
// attached effects are appended) and frees them when the object goes. The factories' families and the
// entry points through which visages ask for effects.
#pragma once

#include "effects/effect_base.h"

#include <vector3d.h>

#include <cstdint>
#include <span>
#include <vector>

class SpaceObject;

namespace decls
{
class ExpandedDeclaration;
}

namespace irr::scene
{
class ISceneManager;
class ISceneNode;
} // namespace irr::scene

namespace effects
{

// How effects follow a moving object.
class IMobileObjectBinding
{
public:
    virtual ~IMobileObjectBinding() = default;
    virtual void GetPosition(irr::core::vector3df& out) const = 0;
    virtual void GetVelocity(irr::core::vector3df& out) const = 0;
    virtual float GetScale() const = 0;
};

class SpaceObjectBinding : public IMobileObjectBinding
{
public:
    explicit SpaceObjectBinding(SpaceObject* object) : object_(object) {}
    void GetPosition(irr::core::vector3df& out) const override;
    void GetVelocity(irr::core::vector3df& out) const override;
    // The scale value of the object's scene graph.
    float GetScale() const override;
    SpaceObject* Object() const { return object_; }

private:
    SpaceObject* object_;
};

class ObjectEffects
{
public:
    explicit ObjectEffects(SpaceObject* object) : binding(object) {}
    // Puts the effect in place of the first one with its owner tag (freeing that one) or appends it; false
    // when the effect is already the tagged one.
    bool SetTagged(uint32_t tag, Effect* effect);

    std::vector<Effect*> effects;
    SpaceObjectBinding binding;
};

class IThrusterBinding;

// The factory families' creation operations.
class EnvironmentalEffectFactory
{
public:
    virtual ~EnvironmentalEffectFactory() = default;
    virtual Effect* Create(irr::scene::ISceneManager* sceneManager, const decls::ExpandedDeclaration& declaration) = 0;
};

class AttachedEffectFactory
{
public:
    virtual ~AttachedEffectFactory() = default;
    virtual Effect* Create(SpaceObject* object, irr::scene::ISceneManager* sceneManager,
                           const decls::ExpandedDeclaration& declaration, IMobileObjectBinding* binding) = 0;
};

class ThrusterFactory
{
public:
    virtual ~ThrusterFactory() = default;
    // Takes the binding: it belongs to the effect made, or is deleted when none is made.
    virtual Effect* Create(irr::scene::ISceneManager* sceneManager, const decls::ExpandedDeclaration& declaration,
                           IThrusterBinding* binding, uint32_t index) = 0;
};

// Stores and grabs the scene manager the factories build with; the record count starts at 0.
void SetEffectSceneManager(irr::scene::ISceneManager* sceneManager);
irr::scene::ISceneManager* GetEffectSceneManager();
// Drops the scene manager again (tests and shut-down).
void ReleaseEffectSceneManager();
uint32_t ObjectEffectsCount();

// The object's record, made on first use.
ObjectEffects& GetObjectEffects(SpaceObject& object);
// Puts the node under the role node for attached effects of the graph (-1: the object's graph).
bool AttachNodeToObjectGraph(SpaceObject& object, irr::scene::ISceneNode* node, int32_t graph);
Effect* CreateAttachedEffect(SpaceObject* object, AttachedEffectFactory* factory,
                             const decls::ExpandedDeclaration& declaration, int32_t graph);
// An attached effect of the "object" declaration the bytes name; null when none was made.
Effect* CreateEffectFromDeclaration(SpaceObject* object, std::span<const uint8_t> declaration, int32_t graph);
// The object's environmental effect (replacing an older one).
Effect* AttachObjectEffect(SpaceObject* object, EnvironmentalEffectFactory* factory,
                           const decls::ExpandedDeclaration& declaration);
Effect* AttachThrusterEffect(SpaceObject* object, ThrusterFactory* factory, const decls::ExpandedDeclaration& declaration,
                             IThrusterBinding* binding, int32_t graph, uint32_t index);
// Frees the object's effects and its record.
void RemoveObjectEffect(uint32_t objectId);

// Whether the thruster detail of the lag killer lets thrusters be made (factor up to 0.3).
bool ThrustersAllowed();

} // namespace effects

// The thruster effect of one group of a ship's thruster points (index 0 to 2); takes the binding.
effects::Effect* AddThrusterEffectNested(SpaceObject* object, std::span<const uint8_t> declaration,
                                         effects::IThrusterBinding* binding, int32_t graph, uint32_t index);

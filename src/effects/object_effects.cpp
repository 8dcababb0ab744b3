/*
 * Builds effects through factories, files them in a record per space object and hangs their nodes
 * in a scene graph. Declaration bytes are resolved to a factory, its Create gets the shared scene
 * manager, and the result is stored in the object's record while its node is placed in the graph.
 * That record owns the effects until RemoveObjectEffect frees them; without an object, the
 * returned effect is the caller's. SetEffectSceneManager has to come before creation, since the
 * factories are handed whatever manager is stored, null included.
 */
#include "effects/object_effects.h"

#include "core/profiler.h"
#include "effects/effect_declarations.h"
#include "effects/effect_scene_binding.h"
#include "effects/particle_thruster.h"
#include "game/lag_killer.h"
#include "model/objects/space_object.h"
#include "rendering/object_scene_graph.h"
#include "rendering/sob_attachment_registry.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <glog/logging.h>

#include <algorithm>

namespace effects
{
namespace
{
irr::scene::ISceneManager* effectSceneManager = nullptr;
// Raised when GetObjectEffects makes a record, lowered when RemoveObjectEffect deletes one, and
// zeroed with a new scene manager.
uint32_t objectEffectsCount = 0;
// The lag killer's "gpucritical" entry thins thrusters.
constexpr int32_t kThrusterCreationLagEntry = 3;
constexpr float kThrusterCreationLimit = 0.3f;
// Added to the thruster index to get the graph role, so indices 0 to 2 use roles 4 to 6.
constexpr int32_t kThrusterRoleBase = 4;
constexpr uint32_t kMaxThrusterIndex = 2;

using Marker = profiler::ScopedMark;
} // namespace

void SpaceObjectBinding::GetPosition(irr::core::vector3df& out) const
{
    out = {static_cast<float>(object_->m_x), static_cast<float>(object_->m_y), static_cast<float>(object_->m_z)};
}

void SpaceObjectBinding::GetVelocity(irr::core::vector3df& out) const
{
    double vx = 0, vy = 0, vz = 0;
    object_->GetVelocity3(vx, vy, vz);
    out = {static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vz)};
}

float SpaceObjectBinding::GetScale() const
{
    return GetGraphScaleFactor(static_cast<uint32_t>(object_->GetSceneObjectId()));
}

// Replacement happens in the same slot, so the order of the list, which decides the order of
// freeing, stays as it was. Once this returns true, the record owns the effect.
bool ObjectEffects::SetTagged(uint32_t tag, Effect* effect)
{
    for (Effect*& held : effects)
    {
        if (held->OwnerTag() != tag)
            continue;
        // Without this check, setting the same effect again would free it and then keep the
        // dangling pointer.
        if (held == effect)
            return false;
        FreeEffect(held);
        held = effect;
        return true;
    }
    effects.push_back(effect);
    return true;
}

void SetEffectSceneManager(irr::scene::ISceneManager* sceneManager)
{
    // The new manager is grabbed before the old one is dropped, so passing the current manager
    // again cannot destroy it in between.
    if (sceneManager != nullptr)
        sceneManager->grab();
    ReleaseEffectSceneManager();
    effectSceneManager = sceneManager;
    objectEffectsCount = 0;
}

irr::scene::ISceneManager* GetEffectSceneManager()
{
    return effectSceneManager;
}

void ReleaseEffectSceneManager()
{
    if (effectSceneManager != nullptr)
        effectSceneManager->drop();
    effectSceneManager = nullptr;
}

uint32_t ObjectEffectsCount()
{
    return objectEffectsCount;
}

ObjectEffects& GetObjectEffects(SpaceObject& object)
{
    const rendering::SobAttachmentKey key{static_cast<uint32_t>(object.m_id), rendering::kObjectEffectsTag};
    // The lookup inserts a null entry for a new key, and the reference lets the new record be
    // written straight into that entry.
    void*& value = rendering::GetSobAttachmentRegistry()[key];
    if (value == nullptr)
    {
        value = new ObjectEffects(&object);
        ++objectEffectsCount;
    }
    return *static_cast<ObjectEffects*>(value);
}

// Returns false, leaving the node where it was, when there is no graph id, node, graph record or
// role node.
bool AttachNodeToObjectGraph(SpaceObject& object, irr::scene::ISceneNode* node, int32_t graph)
{
    // The object's own id may be -1 too, hence the second test below.
    if (graph == -1)
        graph = object.GetSceneObjectId();
    if (graph == -1 || node == nullptr)
        return false;
    GraphRecord* record = FindGraphRecord(static_cast<uint32_t>(graph));
    if (record == nullptr)
        return false;
    irr::scene::ISceneNode* roleNode = GetOrCreateRoleNode(record, kRoleEffectClone);
    if (roleNode == nullptr)
        return false;
    node->setParent(roleNode);
    return true;
}

Effect* CreateAttachedEffect(SpaceObject* object, AttachedEffectFactory* factory,
                             const decls::ExpandedDeclaration& declaration, int32_t graph)
{
    if (factory == nullptr)
        return nullptr;
    // The factory receives a pointer to the binding inside the record. The record is allocated on
    // its own and the registry holds just its address, so the binding stays put until
    // RemoveObjectEffect deletes the record.
    ObjectEffects* record = object != nullptr ? &GetObjectEffects(*object) : nullptr;
    Effect* effect = factory->Create(object, effectSceneManager, declaration, record != nullptr ? &record->binding : nullptr);
    if (effect == nullptr)
        return nullptr;
    if (record != nullptr)
    {
        // A factory may return an effect that is already listed; a second entry would make
        // RemoveObjectEffect free it twice.
        if (std::find(record->effects.begin(), record->effects.end(), effect) == record->effects.end())
            record->effects.push_back(effect);
        // The result is ignored: an effect whose node found no place in a graph still belongs to
        // the record.
        AttachNodeToObjectGraph(*object, EffectNode(*effect), graph);
    }
    return effect;
}

Effect* CreateEffectFromDeclaration(SpaceObject* object, std::span<const uint8_t> declaration, int32_t graph)
{
    decls::ExpandedDeclaration expanded;
    decls::ClassHandler* handler = decls::FindInBlob(ObjectNamespace(), declaration, &expanded);
    // The cast gives null both for an unknown declaration and for a handler of another family, and
    // CreateAttachedEffect turns that into a null result.
    return CreateAttachedEffect(object, dynamic_cast<AttachedEffectFactory*>(handler), expanded, graph);
}

Effect* AttachObjectEffect(SpaceObject* object, EnvironmentalEffectFactory* factory,
                           const decls::ExpandedDeclaration& declaration)
{
    if (factory == nullptr)
        return nullptr;
    Effect* effect = factory->Create(effectSceneManager, declaration);
    if (object == nullptr)
        return effect; // nobody to own it: the caller's
    ObjectEffects& record = GetObjectEffects(*object);
    if (effect != nullptr)
    {
        // The older environmental effect is freed here, so pointers to it must not be used after
        // this call.
        record.SetTagged(kEnvironmentalTag, effect);
        AttachNodeToObjectGraph(*object, EffectNode(*effect), -1);
    }
    return effect;
}

Effect* AttachThrusterEffect(SpaceObject* object, ThrusterFactory* factory, const decls::ExpandedDeclaration& declaration,
                             IThrusterBinding* binding, int32_t graph, uint32_t index)
{
    // Declared outside the profiled blocks because each block times one stage and the effect is
    // needed in all of them.
    Effect* effect = nullptr;
    {
        Marker marker("...->SobOnAdd->AttachVisage->1.3->_2->1.2->4.1.2->1.3->1.1");
        effect = factory->Create(effectSceneManager, declaration, binding, index);
    }
    if (effect == nullptr)
        return nullptr; // the factory deleted the binding
    irr::scene::ISceneNode* node = nullptr;
    {
        Marker marker("...->SobOnAdd->AttachVisage->1.3->_2->1.2->4.1.2->1.3->1.2");
        node = EffectNode(*effect);
        if (node != nullptr)
            node->setAutomaticCulling(irr::scene::EAC_OFF);
        if (graph == -1 && object != nullptr)
            graph = object->GetSceneObjectId();
    }
    {
        Marker marker("...->SobOnAdd->AttachVisage->1.3->_2->1.2->4.1.2->1.3->1.3");
        // The node takes over the graph role before SetTagged below frees the group's previous
        // effect.
        if (graph != -1)
            ReplaceChecked(static_cast<uint32_t>(graph), kThrusterRoleBase + static_cast<int>(index), node);
    }
    {
        Marker marker("...->SobOnAdd->AttachVisage->1.3->_2->1.2->4.1.2->1.3->1.4");
        // Adding the index gives each thruster group its own tag, so a new effect for group 1
        // replaces that of group 1 and leaves groups 0 and 2 alone.
        if (object != nullptr)
            GetObjectEffects(*object).SetTagged(kThrusterTag + index, effect);
    }
    return effect;
}

bool ThrustersAllowed()
{
    // The limit itself still passes: a reduction of 0.3 allows thrusters, 0.31 does not.
    return !(LagKillerReduction(kThrusterCreationLagEntry) > kThrusterCreationLimit);
}

void RemoveObjectEffect(uint32_t objectId)
{
    rendering::SobAttachmentRegistry& registry = rendering::GetSobAttachmentRegistry();
    const auto it = registry.find({objectId, rendering::kObjectEffectsTag});
    if (it == registry.end())
        return;
    auto* record = static_cast<ObjectEffects*>(it->second);
    // The entry leaves the registry before the effects are freed, so a lookup made during the
    // freeing cannot reach the half-emptied record. The record pointer is taken first because
    // erasing invalidates the iterator.
    registry.erase(it);
    // Freed from last to first, so effects appended later go before those they were added after.
    for (auto effect = record->effects.rbegin(); effect != record->effects.rend(); ++effect)
        FreeEffect(*effect);
    delete record;
    --objectEffectsCount;
}

} // namespace effects

effects::Effect* AddThrusterEffectNested(SpaceObject* object, std::span<const uint8_t> declaration,
                                         effects::IThrusterBinding* binding, int32_t graph, uint32_t index)
{
    using namespace effects;
    // The binding is owned here from the start, so each early return below deletes it; after the
    // call to AttachThrusterEffect the factory answers for it.
    bool allowed = false;
    {
        Marker first("...->SobOnAdd->AttachVisage->1.3->_2->1.2->4.1.2->1.1");
        Marker second("...->SobOnAdd->AttachVisage->1.3->_2->1.2->4.1.2->1.2");
        allowed = ThrustersAllowed();
    }
    // Tested before the declaration is looked up, so a refused thruster costs no parsing.
    if (!allowed)
    {
        delete binding;
        return nullptr;
    }
    if (index > kMaxThrusterIndex)
    {
        // Only three thruster roles exist in a graph.
        LOG(WARNING) << "A ship's thruster group " << index << " has no place in its scene graph and was skipped";
        delete binding;
        return nullptr;
    }
    decls::ExpandedDeclaration expanded;
    auto* factory = dynamic_cast<ThrusterFactory*>(decls::FindInBlob(ThrusterNamespace(), declaration, &expanded));
    if (factory == nullptr)
    {
        delete binding;
        LOG(ERROR) << "AddThrusterEffectNested:: factory was null";
        return nullptr;
    }
    Marker marker("...->SobOnAdd->AttachVisage->1.3->_2->1.2->4.1.2->1.3");
    return AttachThrusterEffect(object, factory, expanded, binding, graph, index);
}

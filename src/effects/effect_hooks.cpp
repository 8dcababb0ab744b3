/*
 * Connects the visages, the space objects and the frame loop to the effects through shared hook
 * tables. InstallEffectHooks stores the functions, and until it has run those entries do not lead
 * here. Requests arrive with a declaration string, which is viewed as bytes and resolved to a
 * factory; releases go by object id.
 */
#include "effects/effect_hooks.h"

#include "effects/effect_declarations.h"
#include "effects/effect_scene_binding.h"
#include "effects/object_effects.h"
#include "effects/ship_thruster_binding.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/rendering_manager.h"
#include "visage/visage_scene_hooks.h"

#include <span>
#include <string>

namespace effects
{
namespace
{
// The span borrows the string's bytes, so the string has to outlive its use.
std::span<const uint8_t> Blob(const std::string& declaration)
{
    return {reinterpret_cast<const uint8_t*>(declaration.data()), declaration.size()};
}

irr::scene::ISceneNode* AttachEnvironmentalEffect(SpaceObject* object, const std::string& declaration)
{
    decls::ExpandedDeclaration expanded;
    decls::ClassHandler* handler = decls::FindInBlob(EnvironmentalNamespace(), Blob(declaration), &expanded);
    // The cast gives null both when no handler was found and when the handler is of another kind,
    // so AttachObjectEffect sees one case for both.
    Effect* effect = AttachObjectEffect(object, dynamic_cast<EnvironmentalEffectFactory*>(handler), expanded);
    auto* binding = effect != nullptr ? effect->Find<EffectSceneBinding>(kSceneBindingPool) : nullptr;
    if (binding == nullptr)
        return nullptr;
    // The first scene node stands for the effect; a binding without nodes gives its container
    // instead.
    return binding->NodeCount() > 0 ? binding->NodeAt(0) : binding->GetContainer(nullptr);
}

bool CreateObjectEffect(SpaceObject* object, uint32_t graph, const std::string& declaration)
{
    return CreateEffectFromDeclaration(object, Blob(declaration), static_cast<int32_t>(graph)) != nullptr;
}

irr::scene::ISceneNode* MakeDeclaredEffectNode(SpaceObject& object, const std::string& declaration)
{
    Effect* effect = CreateEffectFromDeclaration(&object, Blob(declaration), -1);
    return effect != nullptr ? EffectNode(*effect) : nullptr;
}

void ReleaseObjectEffects(SpaceObject& object)
{
    RemoveObjectEffect(static_cast<uint32_t>(object.m_id));
}
} // namespace

void InstallEffectHooks()
{
    VisageEffectHooks& hooks = GetVisageEffectHooks();
    hooks.attachObjectEffect = &AttachEnvironmentalEffect;
    hooks.createEffectFromDeclaration = &CreateObjectEffect;
    hooks.makeDeclaredEffectNode = &MakeDeclaredEffectNode;
    hooks.addThrusterEffectNested = &AddShipThrusters;
    // Both events lead to the same release, so an object that leaves and is then destroyed has
    // RemoveObjectEffect called twice with its id.
    GetSobServices().objectLeaves.Set("effectBindings", &ReleaseObjectEffects);
    GetSobServices().objectDestroyed.Set("effectBindings", &ReleaseObjectEffects);
    // UpdateEffects gets the low 32 bits of the clock, so its time starts again at 0 after
    // 4294967295.
    rendering::GetRenderFrameHooks().updateEffects = [](int64_t clock) { UpdateEffects(static_cast<uint32_t>(clock)); };
}

} // namespace effects

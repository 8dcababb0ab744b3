/*
 * Manages the lifetime of effects in a fixed pool and drives their per-frame work. AllocateEffect
 * builds a record in a free slot; AddComponent links components to it and marks it as needing
 * configuration. UpdateEffects configures such effects first and then updates the component pools.
 * FreeEffect returns the components to their pools before giving up the slot. A shared counter of
 * unconfigured effects lets the configure walk be skipped, so changes to that state must go
 * through SetConfigured.
 */
#include "effects/effect_base.h"

#include <glog/logging.h>

namespace effects
{
namespace
{
std::unique_ptr<internal::EffectStorage> effectStorage;
// Live effects not yet configured: the frame's configure walk runs only while there are any.
uint32_t unconfiguredEffects = 0;
} // namespace

namespace internal
{
EffectStorage* GetEffectStorage()
{
    return effectStorage.get();
}
} // namespace internal

// The component pools are made in effect_pools.cpp, which knows every component class.
void CreateComponentPools();
void DestroyComponentPools();

void Effect::Destroy()
{
    if (guardA_ == kGuardDead && guardB_ == kGuardDead)
        return;
    // Takes an effect still awaiting configuration out of the counter; otherwise the count would
    // stay above zero after its slot is gone.
    SetConfigured(true);
    RemoveAllComponents();
    guardA_ = kGuardDead;
    guardB_ = kGuardDead;
}

void Effect::RemoveAllComponents()
{
    if (first_ == nullptr || !first_->IsIntact())
    {
        LOG(ERROR) << "Effect::RemoveAllComponents potentially leaked some memory to avoid a crash";
        return;
    }
    EffectComponent* current = first_;
    while (current != nullptr)
    {
        // The successor is read first because Free destroys the record. A damaged successor ends
        // the walk, as its own link cannot be relied on.
        EffectComponent* next = current->next_;
        if (next != nullptr && !next->IsIntact())
            next = nullptr;
        current->next_ = nullptr;
        // Detach runs while the component is still whole; Free then calls Release and the
        // destructor.
        current->Detach();
        if (internal::IEffectComponentPool* pool = ComponentPool(current->poolIndex_))
            pool->Free(current);
        current = next;
    }
    first_ = nullptr;
}

EffectComponent* Effect::AddComponent(EffectComponent* component)
{
    // Adding at the front means the newest comes first: after A and then B the list is B, A, and
    // both FindComponent and Configure meet B first.
    component->next_ = first_;
    component->effect_ = this;
    first_ = component;
    SetConfigured(false);
    return component;
}

void Effect::SetConfigured(bool configured)
{
    // The counter moves on a real change alone, so repeating the same state does not count an
    // effect twice. New effects start configured and are not counted.
    if (configured != configured_)
        configured ? --unconfiguredEffects : ++unconfiguredEffects;
    configured_ = configured;
}

EffectComponent* Effect::FindComponent(uint32_t poolIndex) const
{
    for (EffectComponent* component = first_; component != nullptr; component = component->next_)
        if (component->poolIndex_ == poolIndex)
            return component;
    return nullptr;
}

bool Effect::Configure()
{
    bool result = true;
    for (EffectComponent* component = first_; component != nullptr; component = component->next_)
    {
        if (!component->IsIntact())
        {
            LOG(ERROR) << "Effect Configure comp was invalid";
            return false;
        }
        // The call stands left of the && so that it still runs after an earlier component answered
        // false.
        result = component->Configure(*this) && result;
    }
    SetConfigured(result);
    return result;
}

void CreateEffectPools()
{
    DestroyEffectPools();
    effectStorage = std::make_unique<internal::EffectStorage>();
    CreateComponentPools();
}

void DestroyEffectPools()
{
    // Live effects free their components into the pools, so they go first.
    if (effectStorage != nullptr)
        while (effectStorage->Count() > 0)
        {
            // Taking the last dense entry each time means Remove swaps it with itself, leaving the
            // other live entries in place.
            Effect* effect = effectStorage->At(effectStorage->DenseAt(effectStorage->Count() - 1));
            const uint16_t slot = effectStorage->DenseAt(effectStorage->Count() - 1);
            effect->Destroy();
            effectStorage->Remove(slot);
        }
    DestroyComponentPools();
    effectStorage.reset();
    unconfiguredEffects = 0;
}

Effect* AllocateEffect(uint32_t ownerTag)
{
    if (effectStorage == nullptr || effectStorage->Full())
    {
        LOG(ERROR) << "Unable to allocate effect....";
        return nullptr;
    }
    const uint16_t slot = effectStorage->NextSlot();
    // The record is built in place before Commit makes the slot live. The test for a full pool
    // must come first, since NextSlot would read past the dense list.
    Effect* effect = new (effectStorage->At(slot)) Effect(ownerTag);
    effectStorage->Commit(slot);
    return effect;
}

void FreeEffect(Effect* effect)
{
    // Freeing the same effect twice does nothing while its slot is unused, because Destroy left
    // the guards dead.
    if (effect == nullptr || effectStorage == nullptr || !effect->IsIntact())
        return;
    const int32_t slot = effectStorage->SlotOf(effect);
    if (slot < 0)
        return;
    effect->Destroy();
    effectStorage->Remove(static_cast<uint16_t>(slot));
}

void UpdateEffects(uint32_t time)
{
    if (effectStorage == nullptr)
        return;
    // The walk stops as soon as the counter reaches zero, so a frame with nothing to configure
    // visits no effect.
    for (uint16_t i = 0; unconfiguredEffects > 0 && i < effectStorage->Count(); ++i)
    {
        Effect* effect = effectStorage->At(effectStorage->DenseAt(i));
        if (!effect->Configured())
        {
            effect->Configure();
            // Marked as done even when Configure failed, so a failing effect is tried once and not
            // every frame; adding another component gives it a new try.
            effect->SetConfigured(true);
        }
    }
    for (uint32_t index = 0; index < kComponentPoolCount; ++index)
        if (internal::IEffectComponentPool* pool = ComponentPool(index))
            pool->UpdateAll(time);
}

} // namespace effects

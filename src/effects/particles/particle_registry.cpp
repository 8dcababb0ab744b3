/*
 * Owns the particle systems in a slot table and runs their creation, update and removal. The dense
 * list holds the used slots first, and a handle pairs a slot with its generation, so a handle kept
 * after a release no longer matches. InitParticleSystems must come first, because it sizes the
 * table and registers the factories that CreateParticleSystem calls. The getters that take a
 * handle go through FindParticleSystem and return null when it finds nothing.
 */
#include "effects/particles/particle_registry.h"

#include "core/profiler.h"
#include "effects/particles/key_schemas.h"
#include "effects/particles/kinds/driven_kind.h"
#include "effects/spk/random.h"
#include "effects/spk/system.h"
#include "game/lag_killer.h"

#include <IrrlichtDevice.h>

#include <cmath>
#include <ctime>

namespace particles
{
namespace
{
// The lag killer's entries: "gpucritical" refuses creation, "particles" thins and ends updates.
constexpr int32_t kCreationLagEntry = 3;
constexpr int32_t kParticleLagEntry = 14;
constexpr float kRefuseCreationAbove = 0.2f;
constexpr float kExtremeLag = 1.01f;
constexpr float kSpreadUpdatesAbove = 0.3f;

ParticleSystemRegistry registry;
irr::IrrlichtDevice* particleDevice = nullptr;
std::array<ParticleKindFactory, kParticleKindCount> factories{};
uint32_t updatePhase = 0;

const char* const kConstructionLabels[kParticleKindCount] = {
    "...->1.5->1.5.1->1.2.2", "...->1.5->1.5.1->1.2.3", "...->1.5->1.5.1->1.2.4", "...->1.5->1.5.1->1.2.1",
    "...->1.5->1.5.1->1.2.6", "...->1.5->1.5.1->1.2.5", "...->1.5->1.5.1->1.2.7", "...->1.5->1.5.1->1.2.8",
    "...->1.5->1.5.1->1.2.9", "...->1.5->1.5.1->1.2.10"};

using Marker = profiler::ScopedMark;

ParticleSystem* Construct(int32_t kind)
{
    // The range test comes first because the kind indexes both the factories and the labels.
    if (kind < 0 || kind >= kParticleKindCount || factories[static_cast<std::size_t>(kind)] == nullptr)
        return nullptr;
    Marker marker(kConstructionLabels[kind]);
    return factories[static_cast<std::size_t>(kind)]();
}
} // namespace

void ParticleSystemRegistry::Grow(uint16_t capacity)
{
    capacity = std::min(capacity, kCapacity);
    // Only slots past the old capacity are set up, so those in use keep their generation; a
    // smaller capacity changes nothing.
    for (uint16_t slot = capacity_; slot < capacity; ++slot)
    {
        dense_[slot] = slot;
        records_[slot] = {slot, 0};
    }
    if (capacity > capacity_)
        capacity_ = capacity;
}

bool ParticleSystemRegistry::TakeSlot(ParticleSystemHandle& handle)
{
    if (used_ >= capacity_)
        return false;
    const uint16_t slot = dense_[used_];
    records_[slot].densePosition = used_;
    ++used_;
    handle = {slot, records_[slot].generation};
    return true;
}

// Swaps the last used slot into the gap: with 4, 7, 9 in use, releasing 4 leaves 9, 7 in use and
// puts 4 behind them. The raised generation ends the existing handles to the slot. The slot must
// be one in use.
void ParticleSystemRegistry::ReleaseSlot(uint32_t slot)
{
    if (slot >= capacity_ || used_ == 0)
        return;
    --used_;
    const uint16_t position = records_[slot].densePosition;
    const uint16_t moved = dense_[used_];
    dense_[position] = moved;
    dense_[used_] = static_cast<uint16_t>(slot);
    records_[moved].densePosition = position;
    records_[slot].densePosition = used_;
    ++records_[slot].generation;
}

std::unique_ptr<ParticleSystem>* ParticleSystemRegistry::Cell(uint64_t value)
{
    const ParticleSystemHandle handle = ParticleSystemHandle::FromValue(value);
    // The AND is -1 only when index and generation both have all bits set, which is the null
    // handle.
    if ((static_cast<int32_t>(handle.index) & handle.generation) == -1 || handle.index >= capacity_ ||
        records_[handle.index].generation != handle.generation)
        return nullptr;
    // A released slot's generation has moved on, so a matching one is in use.
    return &systems_[handle.index];
}

ParticleSystemRegistry& GetParticleSystemRegistry()
{
    return registry;
}

void InitParticleSystems(irr::IrrlichtDevice* device)
{
    registry.Grow(ParticleSystemRegistry::kCapacity);
    particleDevice = device;
    DeclareKeySchemas(device);
    RegisterParticleKinds();
    SPK::SetRandomSeed(static_cast<uint32_t>(std::time(nullptr)));
    SPK::System::setStepMode(SPK::STEP_REAL);
}

void SetParticleKindFactory(int32_t kind, ParticleKindFactory factory)
{
    if (kind >= 0 && kind < kParticleKindCount)
        factories[static_cast<std::size_t>(kind)] = factory;
}

uint64_t CreateParticleSystem(int32_t kind)
{
    if (LagKillerReduction(kCreationLagEntry) > kRefuseCreationAbove ||
        LagKillerReduction(kParticleLagEntry) > kExtremeLag)
        return kNullParticleHandle;
    ParticleSystemHandle handle;
    {
        Marker marker("...->1.5->1.5.1->1.1");
        if (!registry.TakeSlot(handle))
            return kNullParticleHandle;
    }
    ParticleSystem* system = nullptr;
    {
        Marker marker("...->1.5->1.5.1->1.2");
        system = Construct(kind);
    }
    if (system == nullptr)
    {
        Marker marker("...->1.5->1.5.1->1.3");
        // The slot goes back, or each failed construction would use one up for good.
        registry.ReleaseSlot(handle.index);
        return kNullParticleHandle;
    }
    {
        Marker marker("...->1.5->1.5.1->1.4");
        registry.CellAt(handle.index).reset(system);
        system->Initialize(particleDevice != nullptr ? particleDevice->getSceneManager() : nullptr);
    }
    return handle.Value();
}

void UpdateParticleSystems(uint32_t time)
{
    const int64_t n = registry.Used();
    const float factor = LagKillerReduction(kParticleLagEntry);
    int64_t first = 0;
    int64_t last = n;
    if (!(factor > kSpreadUpdatesAbove))
        updatePhase = 0;
    else
    {
        // The list is split over several frames: a factor of 0.5 gives 2.5 squared, cut to 6
        // frames, so with 60 systems the first frame covers positions 0 to 10 and the second 10 to
        // 20.
        const double spread = 3.0 * static_cast<double>(factor) + 1.0;
        const auto frames = static_cast<uint32_t>(spread * spread);
        const uint32_t phase = updatePhase;
        updatePhase = phase + 1;
        const double share = static_cast<double>(n) / frames;
        first = static_cast<int64_t>(share * phase);
        if (phase + 1 != frames)
            last = static_cast<int64_t>(share * (phase + 1));
        // Greater-or-equal also restarts a phase left over from a larger frame count.
        if (phase + 1 >= frames)
            updatePhase = 0;
    }
    // At extreme lag no system is updated and each one found in the loop is destroyed, alive or
    // not.
    const bool extreme = !(factor < kExtremeLag);
    // Walking backwards matters because a release fills the gap from the end of the list, so no
    // entry still to be visited moves.
    for (int64_t k = n - 1; k >= 0; --k)
    {
        const uint32_t slot = registry.SlotAt(static_cast<uint16_t>(k));
        std::unique_ptr<ParticleSystem>& cell = registry.CellAt(slot);
        if (cell == nullptr)
            continue;
        if (!extreme && first <= k && k <= last)
            cell->Update(time);
        // Life is tested even for systems whose turn to update did not come this frame; one
        // without the destroy flag stays when dead.
        if (!extreme && (cell->IsAlive() || (cell->flags & kDestroyWhenDead) == 0))
            continue;
        cell.reset();
        registry.ReleaseSlot(slot);
        --last;
    }
}

ParticleSystem* FindParticleSystem(uint64_t handle)
{
    std::unique_ptr<ParticleSystem>* cell = registry.Cell(handle);
    return cell != nullptr ? cell->get() : nullptr;
}

decls::KeyValues* GetParticleParameters(uint64_t handle)
{
    ParticleSystem* system = FindParticleSystem(handle);
    return system != nullptr ? system->GetParameters() : nullptr;
}

ParticleSceneBinding* GetParticleSceneBinding(uint64_t handle)
{
    ParticleSystem* system = FindParticleSystem(handle);
    return system != nullptr ? &system->binding : nullptr;
}

ParticleClock* GetParticleClock(uint64_t handle)
{
    ParticleSystem* system = FindParticleSystem(handle);
    return system != nullptr ? &system->clock : nullptr;
}

ParticleOrientation* GetParticleOrientation(uint64_t handle)
{
    ParticleSystem* system = FindParticleSystem(handle);
    return system != nullptr ? system->GetOrientation() : nullptr;
}

void ReleaseParticleSystemSlot(std::unique_ptr<ParticleSystem>* cell)
{
    // The slot number is recovered from the cell's address; the caller has to empty the cell,
    // since this only frees the slot.
    const std::unique_ptr<ParticleSystem>* first = &registry.CellAt(0);
    if (cell >= first && cell < first + registry.Capacity())
        registry.ReleaseSlot(static_cast<uint32_t>(cell - first));
}

bool DestroyParticleSystem(uint64_t handle)
{
    std::unique_ptr<ParticleSystem>* cell = registry.Cell(handle);
    if (cell == nullptr || *cell == nullptr)
        return false;
    // The object is deleted before the slot is released, so nothing created by its destructor can
    // be put in the same cell.
    cell->reset();
    registry.ReleaseSlot(ParticleSystemHandle::FromValue(handle).index);
    return true;
}

} // namespace particles

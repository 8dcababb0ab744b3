// Every particle system of the client lives in one process-wide registry of 4096 slots and is named by a
// handle of (slot, generation): releasing a slot moves its generation on, so old handles find nothing.
// Once per drawn frame UpdateParticleSystems advances the systems and destroys the finished ones; under
// lag it spreads the systems over several frames, and under extreme lag destroys them all. Main thread
// only.
#pragma once

#include "effects/particles/particle_system.h"

#include <array>
#include <cstdint>
#include <memory>

namespace irr
{
class IrrlichtDevice;
}

namespace particles
{

// (slot index in the low half, generation in the high half); all ones is the null handle.
struct ParticleSystemHandle
{
    uint32_t index = 0xFFFFFFFFu;
    int32_t generation = -1;

    uint64_t Value() const
    {
        return static_cast<uint64_t>(index) | static_cast<uint64_t>(static_cast<uint32_t>(generation)) << 32;
    }
    static ParticleSystemHandle FromValue(uint64_t value)
    {
        return {static_cast<uint32_t>(value), static_cast<int32_t>(static_cast<uint32_t>(value >> 32))};
    }
};
inline constexpr uint64_t kNullParticleHandle = ~0ull;

class ParticleSystemRegistry
{
public:
    static constexpr uint16_t kCapacity = 4096;

    // Grows to the capacity (keeping what is there); new slot i takes dense entry i and generation 0.
    void Grow(uint16_t capacity);
    // Takes the next free slot; false when full.
    bool TakeSlot(ParticleSystemHandle& handle);
    void ReleaseSlot(uint32_t slot);
    // The cell of a valid handle's slot, else null.
    std::unique_ptr<ParticleSystem>* Cell(uint64_t handle);
    std::unique_ptr<ParticleSystem>& CellAt(uint32_t slot) { return systems_[slot]; }
    uint32_t SlotAt(uint16_t densePosition) const { return dense_[densePosition]; }
    int32_t Generation(uint32_t slot) const { return records_[slot].generation; }
    uint16_t Used() const { return used_; }
    uint16_t Capacity() const { return capacity_; }

private:
    struct Record
    {
        uint16_t densePosition = 0;
        int32_t generation = 0;
    };
    std::array<std::unique_ptr<ParticleSystem>, kCapacity> systems_;
    std::array<uint16_t, kCapacity> dense_{};
    std::array<Record, kCapacity> records_{};
    uint16_t used_ = 0;
    uint16_t capacity_ = 0;
};

ParticleSystemRegistry& GetParticleSystemRegistry();

// Start-up: the registry's slots, the device the systems are made with, the key schemas and the kit's
// random seed and step mode.
void InitParticleSystems(irr::IrrlichtDevice* device);

// A kind's constructor; kinds register theirs at start-up.
using ParticleKindFactory = ParticleSystem* (*)();
void SetParticleKindFactory(int32_t kind, ParticleKindFactory factory);

// Builds, stores and initialises a system of the kind; the null handle when lag forbids it, the registry
// is full or the kind builds nothing.
uint64_t CreateParticleSystem(int32_t kind);
// One drawn frame with the low 32 bits of the game clock.
void UpdateParticleSystems(uint32_t time);

ParticleSystem* FindParticleSystem(uint64_t handle);
decls::KeyValues* GetParticleParameters(uint64_t handle);
ParticleSceneBinding* GetParticleSceneBinding(uint64_t handle);
ParticleClock* GetParticleClock(uint64_t handle);
ParticleOrientation* GetParticleOrientation(uint64_t handle);

// Frees the slot of a registry cell whose system was deleted.
void ReleaseParticleSystemSlot(std::unique_ptr<ParticleSystem>* cell);
// The owner's destruction by handle: deletes the system and frees its slot; false for an invalid handle.
bool DestroyParticleSystem(uint64_t handle);

} // namespace particles

// Effects: small records that own a singly linked list of components. Effects and components live in fixed
// pools of 16384 records made once at the game's set-up; allocation pops a free slot, freeing swap-removes
// the record from the dense list of live ones and moves the slot's generation on. Every record carries
// guard words (alive / destroyed); walks stop at or skip a record whose guards are broken. Main thread only.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <new>

namespace effects
{

inline constexpr uint32_t kGuardAlive = 0x55555555u;
inline constexpr uint32_t kGuardDead = 0xAAAAAAAAu;
inline constexpr uint16_t kPoolCapacity = 16384;

// Owner tags of effects, read most significant byte first.
inline constexpr uint32_t kEnvironmentalTag = 0x656E7669u; // envi
inline constexpr uint32_t kAttachedTag = 0x6F626A65u;      // obje
inline constexpr uint32_t kThrusterTag = 0x74687275u;      // thru, plus the thruster index

// Pool indexes of the five component classes.
enum ComponentPool : uint32_t
{
    kSceneBindingPool = 0,
    kExternalDataPool = 1,
    kGenericParticlePool = 2,
    kParticleThrusterPool = 3,
    kGasCloudPool = 4,
};
inline constexpr uint32_t kComponentPoolCount = 5;

class Effect;
namespace internal
{
template <class T> class EffectComponentPool;
}

class EffectComponent
{
public:
    EffectComponent() = default;
    EffectComponent(const EffectComponent&) = delete;
    EffectComponent& operator=(const EffectComponent&) = delete;
    virtual ~EffectComponent()
    {
        guardA_ = kGuardDead;
        guardB_ = kGuardDead;
    }

    // Receives the argument given to the pool's Allocate.
    virtual void Init(const void* /*arg*/) {}
    // Called by the pool just before the record is destroyed.
    virtual void Release() {}
    virtual bool Configure(Effect& /*effect*/) { return true; }
    // Once per frame with the game clock (ms); the pools ignore the answer.
    virtual bool Update(uint32_t /*time*/) { return true; }
    // Called by the effect's destruction just before the component goes back to its pool.
    virtual void Detach() {}

    bool IsIntact() const { return guardA_ == kGuardAlive && guardB_ == kGuardAlive; }
    uint32_t PoolIndex() const { return poolIndex_; }
    Effect* Owner() const { return effect_; }
    EffectComponent* Next() const { return next_; }

    // For tests of damaged records.
    void DamageGuard() { guardB_ = 0; }

private:
    friend class Effect;
    template <class T> friend class internal::EffectComponentPool;

    volatile uint32_t guardA_ = kGuardAlive;
    uint32_t poolIndex_ = 0;
    Effect* effect_ = nullptr;
    EffectComponent* next_ = nullptr;
    volatile uint32_t guardB_ = kGuardAlive;
};

class Effect
{
public:
    explicit Effect(uint32_t ownerTag) : ownerTag_(ownerTag) {}
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    virtual ~Effect() { Destroy(); }
    // The destruction the pools run: frees the components, then the guards turn dead. The record stays an
    // Effect (with dead guards) until its slot is taken again, so stale pointers can still be tested.
    void Destroy();

    // Puts the component first in the list; the effect needs configuring again.
    EffectComponent* AddComponent(EffectComponent* component);
    // The first component of the pool in list order, or null.
    EffectComponent* FindComponent(uint32_t poolIndex) const;
    template <class T> T* Find(uint32_t poolIndex) const { return static_cast<T*>(FindComponent(poolIndex)); }
    // Asks every component (even after one answered false); false at once for a damaged component.
    bool Configure();

    bool IsIntact() const { return guardA_ == kGuardAlive && guardB_ == kGuardAlive; }
    bool Configured() const { return configured_; }
    void SetConfigured(bool configured);
    uint32_t OwnerTag() const { return ownerTag_; }
    EffectComponent* FirstComponent() const { return first_; }
    void DamageGuard() { guardB_ = 0; }

private:
    void RemoveAllComponents();

    volatile uint32_t guardA_ = kGuardAlive;
    EffectComponent* first_ = nullptr;
    bool configured_ = true;
    uint32_t ownerTag_;
    volatile uint32_t guardB_ = kGuardAlive;
};

namespace internal
{

// Fixed storage of records of one type: the records, the dense list of live slots followed by the free
// stack, and per slot its dense position and generation.
template <class T> class PoolStorage
{
public:
    PoolStorage()
        : elements_(static_cast<std::byte*>(::operator new(sizeof(T) * kPoolCapacity, std::align_val_t{alignof(T)}))),
          dense_(new uint16_t[kPoolCapacity]), slots_(new Slot[kPoolCapacity])
    {
        for (uint32_t i = 0; i < kPoolCapacity; ++i)
            dense_[i] = static_cast<uint16_t>(i);
    }
    PoolStorage(const PoolStorage&) = delete;
    PoolStorage& operator=(const PoolStorage&) = delete;
    ~PoolStorage() { ::operator delete(elements_, std::align_val_t{alignof(T)}); }

    // The next free slot (null when full); the caller builds the record there and then calls Commit.
    uint16_t NextSlot() const { return dense_[count_]; }
    bool Full() const { return count_ == kPoolCapacity; }
    T* At(uint16_t slot) { return reinterpret_cast<T*>(elements_ + sizeof(T) * slot); }
    void Commit(uint16_t slot) { slots_[slot].dense = count_++; }
    // The slot of a record of this storage, or -1.
    int32_t SlotOf(const T* record) const
    {
        const auto* bytes = reinterpret_cast<const std::byte*>(record);
        if (bytes < elements_ || bytes >= elements_ + sizeof(T) * kPoolCapacity)
            return -1;
        return static_cast<int32_t>((bytes - elements_) / sizeof(T));
    }
    // Swap-removes the (already destroyed) record of the slot and moves its generation on.
    void Remove(uint16_t slot)
    {
        const uint16_t d = slots_[slot].dense;
        --count_;
        std::swap(dense_[d], dense_[count_]);
        slots_[dense_[d]].dense = d;
        slots_[dense_[count_]].dense = count_;
        ++slots_[slot].generation;
    }
    void Reset() { count_ = 0; }

    uint16_t Count() const { return count_; }
    uint16_t DenseAt(uint16_t position) const { return dense_[position]; }
    const uint16_t* Dense() const { return dense_.get(); }
    uint16_t DensePosition(uint16_t slot) const { return slots_[slot].dense; }
    int32_t Generation(uint16_t slot) const { return slots_[slot].generation; }

private:
    struct Slot
    {
        uint16_t dense = 0;
        int32_t generation = 0;
    };
    std::byte* elements_;
    std::unique_ptr<uint16_t[]> dense_;
    std::unique_ptr<Slot[]> slots_;
    uint16_t count_ = 0;
};

class IEffectComponentPool
{
public:
    virtual ~IEffectComponentPool() = default;
    // A new record with the argument given to Init; null when full (no message).
    virtual EffectComponent* Allocate(const void* arg) = 0;
    // Releases and destroys the record and returns its slot; the guards are the callers' to test.
    virtual void Free(EffectComponent* component) = 0;
    // Release on every live record, then every destructor; generations stay.
    virtual void Clear() = 0;
    virtual void UpdateAll(uint32_t time) = 0;
    virtual uint16_t Count() const = 0;
};

template <class T> class EffectComponentPool : public IEffectComponentPool
{
public:
    explicit EffectComponentPool(uint32_t poolIndex) : poolIndex_(poolIndex) {}
    ~EffectComponentPool() override { Clear(); }

    EffectComponent* Allocate(const void* arg) override
    {
        if (storage_.Full())
            return nullptr;
        const uint16_t slot = storage_.NextSlot();
        T* record = new (storage_.At(slot)) T();
        storage_.Commit(slot);
        record->poolIndex_ = poolIndex_;
        record->Init(arg);
        return record;
    }
    void Free(EffectComponent* component) override
    {
        T* record = static_cast<T*>(component);
        const int32_t slot = storage_.SlotOf(record);
        if (slot < 0)
            return;
        record->Release();
        record->~T();
        storage_.Remove(static_cast<uint16_t>(slot));
    }
    void Clear() override
    {
        for (uint16_t i = 0; i < storage_.Count(); ++i)
            storage_.At(storage_.DenseAt(i))->Release();
        for (uint16_t i = 0; i < storage_.Count(); ++i)
            storage_.At(storage_.DenseAt(i))->~T();
        storage_.Reset();
    }
    void UpdateAll(uint32_t time) override
    {
        // The arrays stay where they are; the count is read again as an update may free records.
        T* const records = storage_.At(0);
        const uint16_t* const dense = storage_.Dense();
        for (uint16_t i = 0; i < storage_.Count(); ++i)
            records[dense[i]].Update(time);
    }
    uint16_t Count() const override { return storage_.Count(); }
    const PoolStorage<T>& Storage() const { return storage_; }

private:
    uint32_t poolIndex_;
    PoolStorage<T> storage_;
};

using EffectStorage = PoolStorage<Effect>;
// The effect storage; null before CreateEffectPools.
EffectStorage* GetEffectStorage();

} // namespace internal

// The pool of a pool index; null before CreateEffectPools or for an index out of range.
internal::IEffectComponentPool* ComponentPool(uint32_t poolIndex);
// A component of the pool's class with the argument (null when the pool is full or missing).
template <class T> T* AllocateComponent(uint32_t poolIndex, const void* arg = nullptr)
{
    internal::IEffectComponentPool* pool = ComponentPool(poolIndex);
    return pool != nullptr ? static_cast<T*>(pool->Allocate(arg)) : nullptr;
}

// The effect storage and the five component pools (again: everything is made afresh, for tests).
void CreateEffectPools();
// Drops every pool and the storage (tests).
void DestroyEffectPools();
// The pools, then the factories in their declaration namespaces; once at the game's set-up.
void InitEffects();

// A configured, empty effect; null with an ERROR line when the pool is full.
Effect* AllocateEffect(uint32_t ownerTag);
// Destroys the effect and returns its slot; nothing for a record with broken guards.
void FreeEffect(Effect* effect);
// The per-frame pass: configures each effect not yet configured (once), then updates the pools in order.
void UpdateEffects(uint32_t time);

// Hands an object of the creator's to an effect. Tags: an IThrusterBinding or an IMobileObjectBinding.
inline constexpr uint32_t kThrusterBindingData = 0x62746872u; // bthr
inline constexpr uint32_t kMobileBindingData = 0x626D6F62u;   // bmob

struct ExternalData
{
    uint32_t tag = 0;
    void* data = nullptr;
    void (*release)(void* data) = nullptr;
};

class ExternalDataComponent final : public EffectComponent
{
public:
    void Init(const void* arg) override
    {
        if (arg != nullptr)
            data = *static_cast<const ExternalData*>(arg);
    }
    void Release() override
    {
        if (data.release != nullptr)
            data.release(data.data);
        data = {};
    }

    ExternalData data;
};

} // namespace effects

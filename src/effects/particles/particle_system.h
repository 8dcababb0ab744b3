// The base of every particle kind: a flags word, the scene binding (the particle engine's node, the
// target object, the offset, scales and transforms the kinds read) and the clock. Main thread only.
#pragma once

#include "model/objects/object_link.h"

#include <matrix4.h>
#include <vector3d.h>

#include <cstdint>

class SpaceObject;

namespace irr::scene
{
class ISceneManager;
class ISceneNode;
} // namespace irr::scene

namespace decls
{
class KeyValues;
}

namespace particles
{

inline constexpr uint32_t kGuardAlive = 0x55555555u;
inline constexpr uint32_t kGuardDead = 0xAAAAAAAAu;

// Flags bit 0: destroy the system as soon as it is no longer alive.
inline constexpr uint32_t kDestroyWhenDead = 0x1u;

class ParticleSceneBinding
{
public:
    ParticleSceneBinding();
    ParticleSceneBinding(const ParticleSceneBinding&) = delete;
    ParticleSceneBinding& operator=(const ParticleSceneBinding&) = delete;
    // Removes the node from its parent and lets it go, unlinks the target; the guards turn dead.
    virtual ~ParticleSceneBinding();

    // Takes the node (grabbed) in place of the current one, which is removed from its parent and dropped.
    void SetNode(irr::scene::ISceneNode* node);
    irr::scene::ISceneNode* Node() const { return node_; }
    // Links the binding to the object (null: unlinked); the object clears the link when it goes away.
    void SetTarget(SpaceObject* object);
    SpaceObject* Target() const { return static_cast<SpaceObject*>(target_.Target()); }
    // A velocity in the node's frame that new particles add to their own.
    void SetOffset(const irr::core::vector3df& offset);
    const irr::core::vector3df& Offset() const { return offset_; }
    // The last absolute transform with the scales of the node and its ancestors taken out.
    const irr::core::matrix4& GetUnscaledTransform();
    // Notes a changed absolute transform of the node (the base update); true when it changed.
    bool TakeNodeTransform();
    bool IsIntact() const { return guardA_ == kGuardAlive && guardB_ == kGuardAlive; }

    uint32_t changeCount = 0;
    float quadScaleX = 1.f;
    float quadScaleY = 1.f;
    irr::core::vector3df boxMin{-1.f, -1.f, -1.f};
    irr::core::vector3df boxMax{1.f, 1.f, 1.f};
    float scaleValue = 1.f;

private:
    ObjectLink target_;
    volatile uint32_t guardA_ = kGuardAlive;
    volatile uint32_t guardB_ = kGuardAlive;
    irr::scene::ISceneNode* node_ = nullptr;
    irr::core::vector3df offset_;
    irr::core::matrix4 lastAbsolute_;
    irr::core::matrix4 unscaled_;
    bool unscaledValid_ = false;
};

class ParticleClock
{
public:
    ParticleClock() = default;
    virtual ~ParticleClock();

    // A changed state counts a change and restarts the clock at the current time.
    void SetRunning(bool running);
    bool Running() const { return running_ != 0; }
    // Moves the clock to the time (never back); a restart takes the time as the start.
    void Advance(uint32_t time);
    // Stops the clock as Finish does.
    void Stop();
    bool IsIntact() const { return guardA_ == kGuardAlive && guardB_ == kGuardAlive; }

    uint32_t Current() const { return current_; }
    uint32_t Previous() const { return previous_; }
    uint32_t Start() const { return start_; }
    // Milliseconds since the start.
    uint32_t Elapsed() const { return current_ - start_; }

    uint32_t changeCount = 0;

private:
    volatile uint32_t guardA_ = kGuardAlive;
    uint32_t current_ = 0;
    uint32_t previous_ = 0;
    uint32_t start_ = 0;
    uint8_t running_ = 0;
    uint8_t restarted_ = 0;
    volatile uint32_t guardB_ = kGuardAlive;
};

struct ParticleOrientation
{
    // Scales direction and up to unit length and sets side = direction x up, when dirty.
    void Normalize();

    uint8_t dirty = 1;
    irr::core::vector3df direction;
    irr::core::vector3df up;
    irr::core::vector3df side;
};

class ParticleSystem
{
public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    virtual ~ParticleSystem() = default;

    // Stops the clock; with freeze the node keeps drawing where it last drew. Always true.
    virtual bool Finish(bool freeze);
    virtual bool IsAlive() { return true; }
    // Follows the node's transform and moves the clock (kinds call it first).
    virtual void Update(uint32_t time);
    virtual void Initialize(irr::scene::ISceneManager* sceneManager) = 0;
    virtual decls::KeyValues* GetParameters() { return nullptr; }
    virtual ParticleOrientation* GetOrientation() { return nullptr; }

    uint32_t flags = kDestroyWhenDead;
    ParticleSceneBinding binding;
    ParticleClock clock;
};

} // namespace particles

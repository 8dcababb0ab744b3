/*
 * Ties a particle system to its scene node and to the game clock. Each frame
 * ParticleSystem::Update first compares the node's absolute transform with the last one seen and
 * then advances the clock. The binding holds its own reference on the node, and a changed
 * transform only marks the unscaled matrix as stale, to be rebuilt when next asked for. Starting
 * or stopping the clock sets a flag that the next Advance turns into the new start time.
 */
#include "effects/particles/particle_system.h"

#include "effects/spk/irr/irr_system.h"
#include "model/objects/space_object.h"

#include <ISceneNode.h>
#include <xmmintrin.h>

#include <cmath>

namespace particles
{

ParticleSceneBinding::ParticleSceneBinding() = default;

ParticleSceneBinding::~ParticleSceneBinding()
{
    if (node_ != nullptr)
    {
        node_->remove();
        node_->drop();
        node_ = nullptr;
    }
    target_.Unlink();
    // The guards are volatile, which keeps these last stores from being dropped as dead writes.
    guardA_ = kGuardDead;
    guardB_ = kGuardDead;
}

void ParticleSceneBinding::SetNode(irr::scene::ISceneNode* node)
{
    // Taking the same node again must stop here: the drop below could free it before the grab.
    if (node == node_)
        return;
    if (node_ != nullptr)
    {
        node_->remove();
        node_->drop();
    }
    node_ = node;
    if (node_ != nullptr)
        node_->grab();
    ++changeCount;
}

void ParticleSceneBinding::SetTarget(SpaceObject* object)
{
    if (object == Target())
        return;
    target_.Unlink();
    if (object != nullptr)
        target_.Attach(object, object->m_id, this, object->m_objectSink);
}

void ParticleSceneBinding::SetOffset(const irr::core::vector3df& offset)
{
    if (std::fabs(offset.X - offset_.X) <= 1e-6f && std::fabs(offset.Y - offset_.Y) <= 1e-6f &&
        std::fabs(offset.Z - offset_.Z) <= 1e-6f)
        return;
    offset_ = offset;
    ++changeCount;
}

bool ParticleSceneBinding::TakeNodeTransform()
{
    if (node_ == nullptr)
        return false;
    const irr::core::matrix4& absolute = node_->getAbsoluteTransformation();
    // Four elements at a time; an unordered comparison counts as a change, as != does.
    const float* now = absolute.pointer();
    const float* last = lastAbsolute_.pointer();
    __m128 changed = _mm_cmpneq_ps(_mm_loadu_ps(now), _mm_loadu_ps(last));
    for (int i = 4; i < 16; i += 4)
        changed = _mm_or_ps(changed, _mm_cmpneq_ps(_mm_loadu_ps(now + i), _mm_loadu_ps(last + i)));
    if (_mm_movemask_ps(changed) == 0)
        return false;
    lastAbsolute_ = absolute;
    ++changeCount;
    unscaledValid_ = false;
    return true;
}

const irr::core::matrix4& ParticleSceneBinding::GetUnscaledTransform()
{
    if (unscaledValid_ || node_ == nullptr)
        return unscaled_;
    irr::core::vector3df scale(1.f, 1.f, 1.f);
    for (irr::scene::ISceneNode* n = node_; n != nullptr; n = n->getParent())
        scale *= n->getScale();
    irr::core::vector3df inverse(1.f, 1.f, 1.f);
    // One zero axis leaves all three factors at 1, which avoids dividing by zero. Otherwise a node
    // scaled by 2 under a parent scaled by 3 gets 1/6.
    if (scale.X != 0.f && scale.Y != 0.f && scale.Z != 0.f)
        inverse.set(1.f / scale.X, 1.f / scale.Y, 1.f / scale.Z);
    irr::core::matrix4 unscale;
    unscale.setScale(inverse);
    unscaled_ = lastAbsolute_ * unscale;
    unscaledValid_ = true;
    return unscaled_;
}

ParticleClock::~ParticleClock()
{
    guardA_ = kGuardDead;
    guardB_ = kGuardDead;
}

void ParticleClock::SetRunning(bool running)
{
    if (running == Running())
        return;
    ++changeCount;
    running_ = running ? 1 : 0;
    start_ = current_;
    restarted_ = 1;
}

void ParticleClock::Stop()
{
    if (!Running())
        return;
    ++changeCount;
    running_ = 0;
    restarted_ = 1;
    start_ = current_;
}

void ParticleClock::Advance(uint32_t time)
{
    // The signed difference survives the 32-bit wrap: from 0xFFFFFFF0 to 0x10 is +32 and moves on,
    // while a slightly earlier time leaves the clock where it is.
    const uint32_t t = static_cast<int32_t>(time - current_) < 0 ? current_ : time;
    // Zero stands for a clock that has not moved yet, so the first step is 0 and not the whole
    // game time: 5000 then 5016 gives steps 0 and 16.
    previous_ = current_ != 0 ? current_ : t;
    current_ = t;
    if (restarted_ != 0)
    {
        start_ = t;
        restarted_ = 0;
    }
}

void ParticleOrientation::Normalize()
{
    if (dirty == 0)
        return;
    dirty = 0;
    const float directionSq = direction.getLengthSQ();
    if (directionSq < -1e-8f || directionSq > 1e-8f)
        direction /= std::sqrt(directionSq);
    const float upSq = up.getLengthSQ();
    if (upSq < -1e-8f || upSq > 1e-8f)
        up /= std::sqrt(upSq);
    const irr::core::vector3df& d = direction;
    const irr::core::vector3df& u = up;
    side.set(d.Y * u.Z - u.Y * d.Z, d.Z * u.X - d.X * u.Z, d.X * u.Y - d.Y * u.X);
}

bool ParticleSystem::Finish(bool freeze)
{
    clock.Stop();
    if (freeze)
    {
        if (auto* node = dynamic_cast<SPK::IRR::IRRSystem*>(binding.Node()))
            node->setTransformFrozen(true);
    }
    return true;
}

void ParticleSystem::Update(uint32_t time)
{
    binding.TakeNodeTransform();
    clock.Advance(time);
}

} // namespace particles

/*
 * Turns a flow and a tank into whole numbers of births, and gives each newborn particle its
 * position and velocity. Group::update asks updateNumber for the count, and the group then calls
 * emit once per launched particle, with the subclass supplying the direction. Objects from create
 * are entered in the Registry; clone only builds the copy.
 */
#include "effects/spk/emitter.h"

#include "effects/spk/random.h"

#include <algorithm>
#include <cmath>

namespace SPK
{

void Emitter::setTank(float tank)
{
    // 2147483520 is the largest float below 2^31, so the cast cannot overflow. Not-a-number is
    // caught first because min would let it through.
    setTank(std::isnan(tank) || tank < 0.f ? -1 : static_cast<int32_t>(std::min(tank, 2147483520.f)));
}

void Emitter::setForce(float forceMin, float forceMax)
{
    forceMin_ = std::min(forceMin, forceMax);
    forceMax_ = std::max(forceMin, forceMax);
}

uint32_t Emitter::updateNumber(float deltaTime)
{
    if (isSleeping() || !(deltaTime > 0.f))
        return 0;
    // With a flow of 30 and steps of 0.05 s, the first call wants 1.5 and gives 1; the second
    // wants 0.5 + 1.5 and gives 2.
    const float wanted = fraction_ + flow_ * deltaTime;
    // A long pause does not pour out more than a pool can ever hold.
    const float births = std::floor(std::min(wanted, 1.0e6f));
    fraction_ = wanted - births;
    // Births cut off by the cap leave a remainder of 1 or more, which is dropped here instead of
    // pouring out in later calls.
    if (!(fraction_ >= 0.f && fraction_ < 1.f))
        fraction_ = 0.f;
    auto number = static_cast<uint32_t>(births);
    if (tank_ >= 0)
    {
        number = std::min(number, static_cast<uint32_t>(tank_));
        tank_ -= static_cast<int32_t>(number);
    }
    return number;
}

void Emitter::emit(Particle& particle, const irr::core::matrix4& transform) const
{
    transform.transformVect(particle.position(), position_);
    Vector3D dir = direction();
    if (dir.getLengthSQ() > 0.f)
    {
        // Only the rotation applies to a direction. Normalizing afterwards makes the speed equal
        // the force, whatever scale the matrix has.
        transform.rotateVect(dir);
        dir.normalize();
        dir *= forceMin_ == forceMax_ ? forceMin_ : Random(forceMin_, forceMax_);
    }
    particle.velocity() = dir;
}

void Emitter::copySettings(const Emitter& other)
{
    active_ = other.active_;
    tank_ = other.tank_;
    flow_ = other.flow_;
    forceMin_ = other.forceMin_;
    forceMax_ = other.forceMax_;
    position_ = other.position_;
}

StaticEmitter* StaticEmitter::create()
{
    auto* emitter = new StaticEmitter;
    Registry::instance().registerObject(emitter);
    return emitter;
}

Registerable* StaticEmitter::clone() const
{
    auto* copy = new StaticEmitter;
    copy->copySettings(*this);
    return copy;
}

RandomEmitter* RandomEmitter::create()
{
    auto* emitter = new RandomEmitter;
    Registry::instance().registerObject(emitter);
    return emitter;
}

Vector3D RandomEmitter::direction() const
{
    // Points of the cube outside the unit sphere are drawn again; otherwise directions would crowd
    // towards the corners. Excluding zero keeps the division valid.
    for (;;)
    {
        const Vector3D dir(Random(-1.f, 1.f), Random(-1.f, 1.f), Random(-1.f, 1.f));
        const float lengthSq = dir.getLengthSQ();
        if (lengthSq > 0.f && lengthSq <= 1.f)
            return dir / std::sqrt(lengthSq);
    }
}

Registerable* RandomEmitter::clone() const
{
    auto* copy = new RandomEmitter;
    copy->copySettings(*this);
    return copy;
}

} // namespace SPK

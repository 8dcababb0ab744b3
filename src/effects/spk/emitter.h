// Emitters: a point in the system's coordinates that gives a number of births per update from its flow
// (particles per second) and tank (births left; -1 for no limit) and launches each one. A static emitter
// launches its particles at rest; a random emitter in a random direction with a force drawn from its
// force range.
#pragma once

#include "effects/spk/particle.h"
#include "effects/spk/registry.h"

#include <matrix4.h>

#include <cstdint>

namespace SPK
{

class Emitter : public Registerable
{
public:
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }

    // A negative or not-a-number tank means no limit (-1).
    void setTank(int32_t tank) { tank_ = tank < 0 ? -1 : tank; }
    void setTank(float tank);
    int32_t getTank() const { return tank_; }
    // Particles per second; a negative or not-a-number flow counts as 0.
    void setFlow(float flow) { flow_ = flow > 0.f ? flow : 0.f; }
    float getFlow() const { return flow_; }
    void setForce(float forceMin, float forceMax);
    float getForceMin() const { return forceMin_; }
    float getForceMax() const { return forceMax_; }
    void setPosition(const Vector3D& position) { position_ = position; }
    const Vector3D& getPosition() const { return position_; }

    // A sleeping emitter gives no more births: its tank or its flow is 0.
    bool isSleeping() const { return tank_ == 0 || flow_ == 0.f; }
    // The births for the elapsed time, taken from the tank; fractions carry to the next call.
    uint32_t updateNumber(float deltaTime);
    // Places and launches the particle through the system's transform.
    void emit(Particle& particle, const irr::core::matrix4& transform) const;

protected:
    // The launch direction (unit length, or zero for none).
    virtual Vector3D direction() const = 0;
    void copySettings(const Emitter& other);

private:
    bool active_ = true;
    int32_t tank_ = -1;
    float flow_ = 0.f;
    float forceMin_ = 0.f;
    float forceMax_ = 0.f;
    float fraction_ = 0.f;
    Vector3D position_;
};

class StaticEmitter : public Emitter
{
public:
    static StaticEmitter* create();
    std::string getClassName() const override { return "StaticEmitter"; }

protected:
    Vector3D direction() const override { return {}; }
    Registerable* clone() const override;
};

class RandomEmitter : public Emitter
{
public:
    static RandomEmitter* create();
    std::string getClassName() const override { return "RandomEmitter"; }

protected:
    Vector3D direction() const override;
    Registerable* clone() const override;
};

} // namespace SPK

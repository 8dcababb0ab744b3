// One particle of a group's pool: a handle on the group's arrays at a pool index.
#pragma once

#include "effects/spk/model.h"

#include <vector3d.h>

#include <cstddef>
#include <cstdint>

namespace SPK
{

using Vector3D = irr::core::vector3df;

class Group;

// The per-particle values besides the model's parameters, with the packed colour that the engine
// binding's quad renderer fills and keeps until the particle's colour changes (kept here, beside the
// position, so that the renderer's walk reads one array).
struct ParticleData
{
    Vector3D position;
    Vector3D velocity;
    Vector3D oldPosition; // where the particle was before its last step (its launch position until then)
    float age = 0.f;
    float life = 0.f; // life left, seconds
    float sqrDist = 0.f;
    uint32_t packedColor = 0;
    bool colorValid = false;
};

class Particle
{
public:
    Group& getGroup() const { return *group_; }
    std::size_t getIndex() const { return index_; }

    Vector3D& position() { return data_->position; }
    const Vector3D& position() const { return data_->position; }
    Vector3D& velocity() { return data_->velocity; }
    const Vector3D& velocity() const { return data_->velocity; }
    Vector3D& oldPosition() { return data_->oldPosition; }
    const Vector3D& oldPosition() const { return data_->oldPosition; }
    float getAge() const { return data_->age; }
    void setAge(float age) { data_->age = age; }
    float getLifeLeft() const { return data_->life; }
    void setLifeLeft(float life) { data_->life = life; }
    float getSqrDist() const { return data_->sqrDist; }

    // The parameter's current value, 0 when the model does not enable it.
    float getParamCurrentValue(ModelParam param) const;
    // The final value of a mutable parameter, else its current value.
    float getParamFinalValue(ModelParam param) const;
    // Stores the value when the model enables the parameter (false otherwise). Changing red, green, blue or
    // alpha by more than 0.00001 makes the packed colour stale.
    bool setParamCurrentValue(ModelParam param, float value);
    // The current value at a place of the model's enabled parameters (Model::getParamIndex).
    float getValueAt(int index) const { return current_[index]; }
    float getR() const { return current_[0]; }
    float getG() const { return current_[1]; }
    float getB() const { return current_[2]; }

    uint32_t getPackedColor() const { return data_->packedColor; }
    bool isColorValid() const { return data_->colorValid; }
    // Stores the packed colour (alpha, red, green, blue from the top byte down) and marks it valid.
    void setPackedColor(uint32_t color)
    {
        data_->packedColor = color;
        data_->colorValid = true;
    }
    void invalidateColor() { data_->colorValid = false; }

private:
    friend class Group;

    // Birth values: life, age 0, parameters from the model; the packed colour cleared.
    void init();
    // Mutable parameters cover the share of the rest of their way to their final values.
    void moveMutableParameters(const Model& model, float share);
    void interpolateParameters();
    void writeValue(int index, ModelParam param, float value);

    Group* group_ = nullptr;
    std::size_t index_ = 0;
    ParticleData* data_ = nullptr;
    float* current_ = nullptr;
    float* final_ = nullptr;
};

} // namespace SPK

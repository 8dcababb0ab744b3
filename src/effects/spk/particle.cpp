/*
 * Gives a particle its birth values, reads and writes its parameters, and moves those that follow
 * a graph. A parameter is found through the slot tables of the group's model, so the particle's
 * arrays make sense only with that model. Colour writes also clear the mark on the packed colour,
 * which tells its user to pack it again.
 */
#include "effects/spk/particle.h"

#include "effects/spk/group.h"
#include "effects/spk/random.h"

#include <bit>
#include <cmath>

namespace SPK
{
namespace
{
constexpr float kColourTolerance = 0.00001f;

bool IsColour(ModelParam param)
{
    // Relies on red, green, blue and alpha being the first four enum values.
    return param <= PARAM_ALPHA;
}
} // namespace

float Particle::getParamCurrentValue(ModelParam param) const
{
    const int index = group_->getModel()->getParamIndex(param);
    return index >= 0 ? current_[index] : 0.f;
}

float Particle::getParamFinalValue(ModelParam param) const
{
    const int index = group_->getModel()->getMutableIndex(param);
    return index >= 0 ? final_[index] : getParamCurrentValue(param);
}

bool Particle::setParamCurrentValue(ModelParam param, float value)
{
    const int index = group_->getModel()->getParamIndex(param);
    if (index < 0)
        return false;
    // Compared before the store, while the old value is still there to measure the change against.
    if (IsColour(param) && data_->colorValid && std::fabs(current_[index] - value) > kColourTolerance)
        data_->colorValid = false;
    current_[index] = value;
    return true;
}

void Particle::writeValue(int index, ModelParam param, float value)
{
    current_[index] = value;
    if (IsColour(param))
        data_->colorValid = false;
}

void Particle::init()
{
    const Model& model = *group_->getModel();
    data_->packedColor = 0;
    data_->colorValid = false;
    data_->age = 0.f;
    data_->sqrDist = 0.f;
    const float lifeMin = model.getLifeTimeMin();
    const float lifeMax = model.getLifeTimeMax();
    // Equal bounds skip the draw, so a fixed life takes nothing from the random sequence.
    data_->life = lifeMin == lifeMax ? lifeMin : Random(lifeMin, lifeMax);
    for (int p = 0; p < NB_PARAMS; ++p)
    {
        const auto param = static_cast<ModelParam>(p);
        const int index = model.getParamIndex(param);
        // Interpolated slots are not written at birth; they hold no value of this particle until
        // interpolateParameters() runs.
        if (index < 0 || model.isInterpolated(param))
            continue;
        const auto& values = model.getParamValues(param);
        const bool random = model.isRandom(param);
        // Start and final values are drawn separately, so a low start can go with a high final
        // value.
        current_[index] = random ? Random(values[0], values[1]) : values[0];
        const int finalIndex = model.getMutableIndex(param);
        if (finalIndex >= 0)
            final_[finalIndex] = random ? Random(values[2], values[3]) : values[2];
    }
}

void Particle::interpolateParameters()
{
    Model& model = *group_->getModel();
    uint32_t bits = model.getInterpolatedFlags();
    if (bits == 0)
        return;
    // The life field counts what is left, so age plus life is the full span: age 1 with 3 left
    // gives a ratio of 0.25.
    const float lifeTime = data_->age + data_->life;
    const float ratio = lifeTime > 0.f ? data_->age / lifeTime : 0.f;
    // Each round clears the lowest set bit, so only interpolated parameters are visited: bits
    // 101000 give parameter 3, then 5.
    for (; bits != 0; bits &= bits - 1)
    {
        const auto param = static_cast<ModelParam>(std::countr_zero(bits));
        writeValue(model.getParamIndex(param), param, model.getInterpolator(param)->valueAt(ratio));
    }
}

} // namespace SPK

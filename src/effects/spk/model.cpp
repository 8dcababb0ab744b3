/*
 * Holds the rules by which particles get their parameters, and the graphs that some of them
 * follow. Creation reduces the four flag words to a consistent set, then gives the enabled
 * parameters consecutive slots that particles use to address their value arrays. The flags and
 * slots are fixed from then on; values, graphs and life range can still change.
 */
#include "effects/spk/model.h"

#include <algorithm>

namespace SPK
{
namespace
{
// Default value of each parameter: full colour, size and mass 1, the rest 0.
constexpr float kDefaults[NB_PARAMS] = {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
constexpr uint32_t kColourFlags = FLAG_RED | FLAG_GREEN | FLAG_BLUE;
} // namespace

void Interpolator::addEntry(float x, float y)
{
    // An entry with an x already present goes after the earlier ones, so two entries at the same x
    // form a step.
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), x,
                                     [](float value, const std::array<float, 2>& entry) { return value < entry[0]; });
    entries_.insert(at, {x, y});
}

float Interpolator::valueAt(float x) const
{
    if (entries_.empty())
        return 0.f;
    // The negated test also catches a NaN, which would otherwise pass both end checks and reach
    // the search.
    if (!(x > entries_.front()[0]))
        return entries_.front()[1];
    if (x >= entries_.back()[0])
        return entries_.back()[1];
    // The end checks leave x strictly inside the graph, so both neighbours exist. Between (0, 2)
    // and (1, 4), x = 0.25 gives 2.5.
    const auto next = std::upper_bound(entries_.begin(), entries_.end(), x,
                                       [](float value, const std::array<float, 2>& entry) { return value < entry[0]; });
    const auto& b = *next;
    const auto& a = *(next - 1);
    const float span = b[0] - a[0];
    return span > 0.f ? a[1] + (b[1] - a[1]) * (x - a[0]) / span : b[1];
}

Model* Model::create(uint32_t enableFlag, uint32_t mutableFlag, uint32_t randomFlag, uint32_t interpolatedFlag)
{
    auto* model = new Model(enableFlag, mutableFlag, randomFlag, interpolatedFlag);
    Registry::instance().registerObject(model);
    return model;
}

Model::Model(uint32_t enableFlag, uint32_t mutableFlag, uint32_t randomFlag, uint32_t interpolatedFlag)
{
    constexpr uint32_t all = (1u << NB_PARAMS) - 1;
    enabled_ = (enableFlag | kColourFlags) & all;
    // The order counts: interpolated is settled first because the next two masks exclude it.
    interpolated_ = interpolatedFlag & enabled_;
    mutable_ = mutableFlag & enabled_ & ~interpolated_;
    random_ = randomFlag & enabled_ & ~interpolated_;
    for (int p = 0; p < NB_PARAMS; ++p)
    {
        values_[p].fill(kDefaults[p]);
        // Slots skip disabled parameters: with only the colours and size enabled, size gets slot
        // 3, not 4.
        index_[p] = isEnabled(static_cast<ModelParam>(p)) ? nbEnabled_++ : -1;
        mutableIndex_[p] = isMutable(static_cast<ModelParam>(p)) ? nbMutable_++ : -1;
    }
}

bool Model::setParam(ModelParam param, float startMin, float startMax, float endMin, float endMax)
{
    if (!isEnabled(param))
        return false;
    values_[param] = {startMin, startMax, endMin, endMax};
    return true;
}

bool Model::setParam(ModelParam param, float a, float b)
{
    // For a mutable-only parameter (1, 0) is stored as 1, 1, 0, 0; otherwise (2, 5) becomes 2, 5,
    // 2, 5, the same range for start and final.
    if (isMutable(param) && !isRandom(param))
        return setParam(param, a, a, b, b);
    return setParam(param, a, b, a, b);
}

bool Model::setParam(ModelParam param, float value)
{
    return setParam(param, value, value, value, value);
}

Interpolator* Model::getInterpolator(ModelParam param)
{
    return isInterpolated(param) ? &interpolators_[param] : nullptr;
}

void Model::setLifeTime(float lifeMin, float lifeMax)
{
    lifeMin_ = std::min(lifeMin, lifeMax);
    lifeMax_ = std::max(lifeMin, lifeMax);
}

} // namespace SPK

// A particle model: which parameters a particle carries (enabled), which move from a start value towards
// a final value over the particle's life (mutable), which are drawn at random at birth (random) and which
// follow a graph over the life (interpolated), with the life range. Red, green and blue are enabled in
// every model and come first in a particle's values.
#pragma once

#include "effects/spk/registry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace SPK
{

enum ModelParam
{
    PARAM_RED = 0,
    PARAM_GREEN,
    PARAM_BLUE,
    PARAM_ALPHA,
    PARAM_SIZE,
    PARAM_MASS,
    PARAM_ANGLE,
    PARAM_TEXTURE_INDEX,
    PARAM_ROTATION_SPEED,
    PARAM_CUSTOM_0,
    PARAM_CUSTOM_1,
    PARAM_CUSTOM_2,
};
inline constexpr int NB_PARAMS = 12;

// Bits of the model's flag words, one per parameter.
enum ModelParamFlag : uint32_t
{
    FLAG_NONE = 0,
    FLAG_RED = 1u << PARAM_RED,
    FLAG_GREEN = 1u << PARAM_GREEN,
    FLAG_BLUE = 1u << PARAM_BLUE,
    FLAG_ALPHA = 1u << PARAM_ALPHA,
    FLAG_SIZE = 1u << PARAM_SIZE,
    FLAG_MASS = 1u << PARAM_MASS,
    FLAG_ANGLE = 1u << PARAM_ANGLE,
    FLAG_TEXTURE_INDEX = 1u << PARAM_TEXTURE_INDEX,
    FLAG_ROTATION_SPEED = 1u << PARAM_ROTATION_SPEED,
    FLAG_CUSTOM_0 = 1u << PARAM_CUSTOM_0,
    FLAG_CUSTOM_1 = 1u << PARAM_CUSTOM_1,
    FLAG_CUSTOM_2 = 1u << PARAM_CUSTOM_2,
};

// A graph of (x, y) entries over a particle's life ratio (0 at birth, 1 at its end), read piecewise
// linearly; before the first entry and after the last the end values hold. Empty: 0.
class Interpolator
{
public:
    void addEntry(float x, float y);
    void clearGraph() { entries_.clear(); }
    std::size_t getNbEntries() const { return entries_.size(); }
    float valueAt(float x) const;

private:
    std::vector<std::array<float, 2>> entries_; // sorted by x
};

class Model : public Registerable
{
public:
    // A registered model; the flags are masks of ModelParamFlag. Mutable, random and interpolated flags
    // count only for enabled parameters, and an interpolated parameter is neither mutable nor random.
    static Model* create(uint32_t enableFlag = FLAG_RED | FLAG_GREEN | FLAG_BLUE, uint32_t mutableFlag = FLAG_NONE,
                         uint32_t randomFlag = FLAG_NONE, uint32_t interpolatedFlag = FLAG_NONE);

    std::string getClassName() const override { return "Model"; }

    bool isEnabled(ModelParam param) const { return (enabled_ >> param) & 1u; }
    bool isMutable(ModelParam param) const { return (mutable_ >> param) & 1u; }
    bool isRandom(ModelParam param) const { return (random_ >> param) & 1u; }
    bool isInterpolated(ModelParam param) const { return (interpolated_ >> param) & 1u; }
    // The masks of ModelParamFlag, for walking only the parameters of a kind.
    uint32_t getMutableFlags() const { return mutable_; }
    uint32_t getInterpolatedFlags() const { return interpolated_; }

    // Start value (and its random upper bound) and final value (and its bound) of a parameter. The one-
    // and two-value forms serve fixed, random-only (min, max) and mutable-only (start, final) parameters.
    // Answers false for a parameter that is not enabled.
    bool setParam(ModelParam param, float startMin, float startMax, float endMin, float endMax);
    bool setParam(ModelParam param, float a, float b);
    bool setParam(ModelParam param, float value);
    // The four stored values: start min, start max, end min, end max.
    const std::array<float, 4>& getParamValues(ModelParam param) const { return values_[param]; }

    Interpolator* getInterpolator(ModelParam param);

    void setLifeTime(float lifeMin, float lifeMax);
    float getLifeTimeMin() const { return lifeMin_; }
    float getLifeTimeMax() const { return lifeMax_; }
    void setImmortal(bool immortal) { immortal_ = immortal; }
    bool isImmortal() const { return immortal_; }

    // Place of an enabled parameter among a particle's values (-1 when not enabled), and of a mutable one
    // among its final values.
    int getParamIndex(ModelParam param) const { return index_[param]; }
    int getMutableIndex(ModelParam param) const { return mutableIndex_[param]; }
    int getNbEnabled() const { return nbEnabled_; }
    int getNbMutable() const { return nbMutable_; }

private:
    Model(uint32_t enableFlag, uint32_t mutableFlag, uint32_t randomFlag, uint32_t interpolatedFlag);

    uint32_t enabled_, mutable_, random_, interpolated_;
    std::array<std::array<float, 4>, NB_PARAMS> values_{};
    std::array<Interpolator, NB_PARAMS> interpolators_{};
    std::array<int, NB_PARAMS> index_{};
    std::array<int, NB_PARAMS> mutableIndex_{};
    int nbEnabled_ = 0;
    int nbMutable_ = 0;
    float lifeMin_ = 1.0f;
    float lifeMax_ = 1.0f;
    bool immortal_ = false;
};

} // namespace SPK

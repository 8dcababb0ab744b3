// Maelstrom cloud particles (kind 4): a gas cloud of up to 16 overlapping boxes, each with its colour and
// drift speed, filled by a fixed number of large turning puffs: coloured puffs blend the colours of the
// boxes that hold them, shadow puffs darken. Puffs pulse, fade in and out and fade towards their box's edge;
// dead puffs are replaced at once.
#pragma once

#include "effects/particles/kinds/driven_kind.h"

#include <array>

namespace SPK
{
class RandomEmitter;
}

namespace particles::maelstrom
{

inline constexpr const char* kCloudTexture = "Textures/Particles/cumulus_cloud_128_4x2.png";
inline constexpr int32_t kMaxClouds = 16;
inline constexpr std::size_t kMaxPuffs = 256;

// A puff's fade over its life fraction t: in over the first tenth, out over the last.
float LifeEnvelope(float t);
// The edge fade of a puff at distance d (in box half extents) with radius factor k; below 0: killed.
float EdgeFade(float d, float k);

class MaelstromParticles : public DrivenParticleSystem
{
public:
    MaelstromParticles();
    ~MaelstromParticles() override;

    void Initialize(irr::scene::ISceneManager* sceneManager) override;
    void Update(uint32_t time) override;

    static void OnBirth(SPK::Particle& particle, void* driver);
    static bool OnUpdate(SPK::Particle& particle, float step, void* driver);
    void Birth(SPK::Particle& particle);
    // True when the puff is to die.
    bool Animate(SPK::Particle& particle);

    // The clouds from the parameters (one default cloud when none is usable); empties the group.
    void ReadClouds();
    // Life, angles, world placement, puff size and count.
    void Layout();

    int32_t CloudCount() const { return cloudCount_; }
    const irr::core::aabbox3df& CloudBox(int32_t i) const { return boxes_[static_cast<std::size_t>(i)]; }
    const decls::Colour4& CloudColour(int32_t i) const { return colours_[static_cast<std::size_t>(i)]; }
    float CloudSpeed(int32_t i) const { return speeds_[static_cast<std::size_t>(i)]; }

private:
    std::array<irr::core::aabbox3df, kMaxClouds> boxes_;
    std::array<irr::core::vector3df, kMaxClouds> centres_{};
    std::array<irr::core::vector3df, kMaxClouds> halfExtents_{};
    std::array<irr::core::vector3df, kMaxClouds> reciprocalHalfExtents_{};
    std::array<irr::core::vector3df, kMaxClouds> worldCentres_{};
    std::array<irr::core::vector3df, kMaxClouds> worldReciprocalHalfExtents_{};
    std::array<decls::Colour4, kMaxClouds> colours_{};
    irr::core::matrix4 transform_;
    irr::core::vector3df scale_{1, 1, 1};
    std::array<float, kMaxClouds> speeds_{};
    int32_t cloudCount_ = 0;
    int32_t nextCloud_ = 0;
    SPK::RandomEmitter* emitter_ = nullptr;
};

} // namespace particles::maelstrom

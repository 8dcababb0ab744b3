// Oil fire particles (kind 0): the flame-and-smoke exhaust of oil-fire thrusters. Flames pass through three
// colours and dim over their life; with smoke enabled every third particle is a smoke puff that fades from
// the smoke colour. Flames draw with alpha 0 and smoke with its alpha under premultiplied blending, so flames
// add light while smoke darkens.
#pragma once

#include "effects/particles/kinds/driven_kind.h"

namespace particles::oilfire
{

inline constexpr const char* kOilFireTexture = "Textures/Particles/smoke_flame_4x4_128.tga";

// The flame colour's segment blend at t (past 0.75 the flame holds fire colour 2) and its brightness.
decls::Colour4 FlameColour(const decls::Colour4 (&fire)[3], float t);
float FlameBrightness(float t);

class OilFireParticles : public DrivenParticleSystem
{
public:
    OilFireParticles();

    void Initialize(irr::scene::ISceneManager* sceneManager) override;
    void Update(uint32_t time) override;

    static void OnBirth(SPK::Particle& particle, void* driver);
    static bool OnUpdate(SPK::Particle& particle, float step, void* driver);
    void Birth(SPK::Particle& particle);
    // True when the particle's life is over.
    bool Animate(SPK::Particle& particle, float step);

    uint32_t BirthCount() const { return births_; }
    float FireRate() const { return fireRate_; }
    float SmokeRate() const { return smokeRate_; }

private:
    void ReadParameters();

    uint32_t births_ = 0;
    decls::Colour4 fire_[3]{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    decls::Colour4 smoke_{0, 0, 0, 1};
    float fireRate_ = 0.f;
    float smokeRate_ = 0.f;
};

} // namespace particles::oilfire

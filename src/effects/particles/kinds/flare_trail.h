// Flare trail particles (kind 1): at a thruster point a spinning optical flare, a soft glow around it and a
// short trail of small flares left behind in world space. The flare flashes up over the first second of
// thrusting and out within 0.2 s after it stops. All flare trails share one budget of particles per second.
#pragma once

#include "effects/particles/kinds/driven_kind.h"

namespace effects
{
class OpticalFlareSceneNode;
}
namespace rendering
{
class ExtendedBillboardSceneNode;
}

namespace particles::flaretrail
{

inline constexpr const char* kGlowTexture = "Textures/Particles/particle1.png";

// The shared flow budget: the sum of the largest flows of all live flare trails (one owner per process).
class FlowBudget
{
public:
    // Notes a system's flow (its largest so far grows) and answers the flow it may emit at.
    int32_t Share(int32_t& largest, int32_t flow, int32_t graphicsLevel, float lagFactor);
    void Release(int32_t largest) { total_ -= largest; }
    int32_t Total() const { return total_; }
    void Reset() { total_ = 0; }

private:
    int32_t total_ = 0;
};
FlowBudget& GetFlowBudget();

// The flare's flash: ((24x - 42)x + 19)x.
float FlashCubic(float x);
// The flare's intensity e seconds after the clock started (running) or stopped; 0: off.
float FlareIntensity(bool running, float e, uint32_t start);

class FlareTrailParticles : public DrivenParticleSystem
{
public:
    FlareTrailParticles();
    ~FlareTrailParticles() override;

    void Initialize(irr::scene::ISceneManager* sceneManager) override;
    void Update(uint32_t time) override;

    static void OnBirth(SPK::Particle& particle, void* driver);
    static bool OnUpdate(SPK::Particle& particle, float step, void* driver);

    effects::OpticalFlareSceneNode* Flare() const { return flare_; }
    rendering::ExtendedBillboardSceneNode* Glow() const { return glow_; }
    int32_t LargestFlow() const { return largestFlow_; }

private:
    void ApplyTrailAppearance();
    void ApplyFlareSprite();
    void Birth(SPK::Particle& particle);
    void Colour(SPK::Particle& particle);

    int32_t largestFlow_ = 0;
    effects::OpticalFlareSceneNode* flare_ = nullptr;
    rendering::ExtendedBillboardSceneNode* glow_ = nullptr;
    decls::Colour4 trail_[4];
};

} // namespace particles::flaretrail

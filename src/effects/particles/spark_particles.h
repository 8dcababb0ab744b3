// The group driver: turns a particle system's parameters into one particle-kit group (model, quad renderer,
// optional static emitter) in a system node, re-reads the parameters when they change, thins the counts
// under lag, and supplies the group's birth and update callbacks (initial angle, sprite, rotation, initial
// velocity, fade, opacity and colour gradient). A kind sets feature bits and the key code of each input
// before it builds, and may replace the callbacks with its own (which call these first).
#pragma once

#include "effects/particles/key_values.h"
#include "effects/particles/particle_system.h"
#include "effects/spk/group.h"
#include "effects/spk/irr/irr_quad_renderer.h"
#include "effects/spk/irr/irr_system.h"

#include <array>
#include <cstdint>
#include <limits>

namespace irr
{
class IrrlichtDevice;
}

namespace particles
{

// What the client application gives the particle nodes' updates; empty: not there.
struct ParticleHooks
{
    // The player's visibility range in world units (the particle nodes' updates take it as their figure;
    // without it they ask the driver for the frame rate).
    int32_t (*visibilityRange)() = nullptr;
};
ParticleHooks& GetParticleHooks();

// The colour at t on a gradient of five stops at t = 0, 0.25, 0.5, 0.75 and 1.
decls::Colour4 EvaluateGradient5(const decls::Colour4& c0, float t, const decls::Colour4& c1,
                                 const decls::Colour4& c2, const decls::Colour4& c3, const decls::Colour4& c4);

namespace spark
{

enum Feature : uint32_t
{
    kBuilt = 0x1,
    kApplyParameters = 0x2,
    kAlphaByScale = 0x4,
    kScaleKeptFromBirth = 0x8,
    kAlphaByOpacity = 0x10,
    kQuadScaleFromBinding = 0x20,
    kEmitWhileClockRuns = 0x40,
    kFade = 0x80,
    kColourGradient = 0x100,
    kRandomAngle = 0x200,
    kRandomVelocity = 0x400,
    kSpreadVelocity = 0x800,
    kSpriteIndex = 0x4000,
    kRandomSizes = 0x10000,
};

// The inputs a kind configures, each with its key flag.
enum Input
{
    kOpacity,
    kFirstColour,
    kSpeed,
    kSpread1,
    kSpread2,
    kEmitterPosition,
    kRotationSpeed1,
    kRotationSpeed2,
    kTexture,
    kAtlasColumns,
    kAtlasRows,
    kSprite,
    kLifeMin,
    kLifeMax,
    kStartSizeMin,
    kStartSizeMax,
    kEndSizeMin,
    kEndSizeMax,
    kCapacity,
    kEmitterTank,
    kEmissionRate,
    kInputCount
};

// The figure a particle node's update takes: the player's visibility range, halved at MEDIUM detail or
// below; without a range, the driver's own.
float NodeUpdateRange();

class SparkParticles
{
public:
    using BirthCallback = SPK::Group::BirthCallback;
    using UpdateCallback = SPK::Group::UpdateCallback;

    static constexpr int kMaxColours = 8;
    static constexpr int32_t kMaxCapacity = 16384;

    SparkParticles(ParticleClock* clock, ParticleSceneBinding* binding, decls::KeyValues* parameters,
                   ParticleOrientation* orientation);
    SparkParticles(const SparkParticles&) = delete;
    SparkParticles& operator=(const SparkParticles&) = delete;
    virtual ~SparkParticles();

    // Configures an input's key code (and its key flag).
    void SetKey(Input input, uint8_t code);
    uint8_t Key(Input input) const { return keys_[input]; }
    bool HasKey(Input input) const;

    // Once: the model (flags of the kit's ModelParamFlag), renderer, emitter and group.
    void Build(irr::IrrlichtDevice* device, std::size_t capacity, uint32_t enableFlags, uint32_t mutableFlags,
               uint32_t randomFlags, bool withEmitter);
    // Once: the system node under the parent (none: the scene's root, particles in world coordinates).
    void CreateNode(irr::scene::ISceneManager* sceneManager, const char* name, irr::scene::ISceneNode* parent);
    // Once: a system node the kind made itself, set up as CreateNode does but left out of the binding (the
    // kind binds a node of its own).
    void AdoptNode(SPK::IRR::IRRSystem* node, const char* name);
    void ApplyParameters();
    // Every frame, after the kind's own work.
    void Update();

    static void OnBirth(SPK::Particle& particle, void* driver);
    static bool OnUpdate(SPK::Particle& particle, float step, void* driver);
    // Birth and per-frame work on a particle without the extension.
    void Birth(SPK::Particle& particle);
    void Animate(SPK::Particle& particle, float step, float t);
    void ApplyAppearance(SPK::Particle& particle, float t);
    // A velocity inside the two spreads (degrees) around the orientation's direction.
    irr::core::vector3df RandomDirection(float spread1, float spread2, float speed) const;

    SPK::Group* Group() const { return group_; }
    SPK::Model* Model() const { return model_; }
    SPK::IRR::IRRQuadRenderer* Renderer() const { return renderer_; }
    SPK::StaticEmitter* Emitter() const { return emitter_; }
    SPK::IRR::IRRSystem* Node() const { return node_; }

    // Either a second driver whose birth and update also run on this group's particles, or the owning
    // kind when it replaced the callbacks.
    SparkParticles* extensionDriver = nullptr;
    void* extensionKind = nullptr;
    BirthCallback birthCallback = &SparkParticles::OnBirth;
    UpdateCallback updateCallback = &SparkParticles::OnUpdate;

    uint32_t features = kApplyParameters;
    uint32_t keyFlags = 0;
    int32_t rotationMode = 0; // 0 none, 1 fixed speed, 2 random between two speeds

    float opacity = 1.f;
    float speed = 0.f;
    float spread1 = 0.f;
    float spread2 = 0.f;
    float rotationSpeed1 = 0.f;
    float rotationSpeed2 = 0.f;
    std::array<decls::Colour4, kMaxColours> colours;
    int colourCount = 0;
    int maxColours = 0;
    float fadeInEnd = 0.f;
    float fadeOutStart = 1.f;
    float fadeInReciprocal = 0.f;
    float fadeOutReciprocal = 0.f;
    uint16_t spriteIndex = 0;
    irr::core::vector3df emitterPosition;
    float largestCount = 0.f;

private:
    void ThinUnderLag(float lagFactor);

    ParticleClock* clock_;
    ParticleSceneBinding* binding_;
    decls::KeyValues* parameters_;
    ParticleOrientation* orientation_;
    std::array<uint8_t, kInputCount> keys_{};
    float declaredRate_ = 0.f;
    float lastWrittenRate_ = std::numeric_limits<float>::quiet_NaN();

    SPK::IRR::IRRSystem* node_ = nullptr;
    SPK::Model* model_ = nullptr;
    SPK::Group* group_ = nullptr;
    SPK::IRR::IRRQuadRenderer* renderer_ = nullptr;
    SPK::StaticEmitter* emitter_ = nullptr;
};

} // namespace spark
} // namespace particles

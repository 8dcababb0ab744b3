/*
 * Turns an explosion's damage type and hit mark into the parameters of a plasma particle system
 * and keeps that system at the explosion's position. ExplosionLook does the arithmetic without
 * touching the scene; the constructor adds the system to the object, places it, starts its clock
 * and writes the parameters. After that the node knows the system only by its handle and looks it
 * up again for each placement, so a system that has ended is simply skipped.
 */
#include "effects/explosion_particle_node.h"

#include "effects/particles/key_schemas.h"
#include "effects/particles/particle_hooks.h"
#include "effects/particles/particle_registry.h"
#include "effects/particles/particle_system.h"
#include "model/objects/explosion.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"

#include <ISceneManager.h>

#include <cmath>
#include <string_view>

namespace effects
{
namespace
{
struct Rgb
{
    uint8_t red, green, blue;
};
// By damage type: Physical, Energy, Beam, Heat, Mining, Surgical, Radiation, Transference, True,
// Transference(h).
constexpr Rgb kDamageColours[10] = {{174, 119, 0}, {42, 84, 203},  {252, 255, 0}, {215, 76, 0},
                                    {106, 208, 86}, {255, 159, 229}, {92, 212, 211}, {0, 113, 188},
                                    {240, 240, 91}, {0, 113, 188}};
} // namespace

ExplosionParticleLook ExplosionLook(int8_t damageType, int8_t h, int32_t graphicsLevel)
{
    ExplosionParticleLook look;
    const Rgb colour = damageType >= 0 && damageType < 10 ? kDamageColours[damageType] : kDamageColours[0];
    look.red = colour.red, look.green = colour.green, look.blue = colour.blue;
    // A negative base would read as "no limit" to the emitter's tank: none at all instead.
    const float base = std::max(std::trunc(static_cast<float>(h) * 0.9f + 10.0f), 0.0f);
    // With h = 50 the base is 55, which gives 5, 27, 55 or 110 particles at levels 0, 1, 2 and 3.
    // The truncation can reach zero: h = -1 gives a base of 9 and no particles at level 0.
    look.count = graphicsLevel <= 0  ? std::trunc(base * 0.1f)
                 : graphicsLevel == 1 ? std::trunc(base * 0.5f)
                 : graphicsLevel == 2 ? base
                                      : base * 2.0f;
    // For h = 50 the start sizes run from 45 to 60 and the speed is 70.
    look.startSizeMax = static_cast<float>(h) * 0.8f + 20.0f;
    look.startSizeMin = look.startSizeMax * 0.75f;
    look.speed = static_cast<float>(h) + 20.0f;
    return look;
}

ExplosionParticleNode::ExplosionParticleNode(irr::scene::ISceneManager* sceneManager, Explosion* explosion,
                                             int32_t graphicsLevel)
    : ISceneNode(nullptr, sceneManager, -1), explosion_(explosion), handle_(particles::kNullParticleHandle)
{
    // Without an explosion the handle stays null and PlaceEmitter does nothing.
    if (explosion == nullptr)
        return;
    handle_ = particles::AddParticleSystem(*explosion, particles::kPlasma);
    particles::ParticleSystem* system = particles::FindParticleSystem(handle_);
    if (system == nullptr)
        return;
    const ExplosionParticleLook look =
        ExplosionLook(static_cast<int8_t>(explosion->m_damageType), static_cast<int8_t>(explosion->m_hitMark),
                      graphicsLevel);
    system->binding.SetTarget(explosion);
    if (irr::scene::ISceneNode* particles = system->binding.Node())
        particles->setAutomaticCulling(irr::scene::EAC_OFF);
    // Placed before the clock starts, so the system has its position from the first tick.
    PlaceEmitter();
    // With no particles the clock stays stopped: the system ends at once.
    if (look.count > 0.0f && !system->clock.Running())
        system->clock.SetRunning(true);
    decls::KeyValues& values = *system->GetParameters();
    const float u = look.startSizeMin;
    decls::SetNamedFloat(values, "particle_count", look.count);
    decls::SetNamedFloat(values, "emitter_tank", look.count);
    // The rate is ten times the tank, so the whole tank is spent in a tenth of the rate's time
    // unit: a burst, not a stream.
    decls::SetNamedFloat(values, "emission_rate", look.count * 10.0f);
    decls::SetNamedFloat(values, "start_size_min", u);
    decls::SetNamedFloat(values, "start_size_max", look.startSizeMax);
    // The end range finishes where the start range begins, so particles shrink: 45 to 60 at the
    // start becomes 33.75 to 45 at the end.
    decls::SetNamedFloat(values, "end_size_min", u * 0.75f);
    decls::SetNamedFloat(values, "end_size_max", u);
    const decls::Colour4 a{look.red / 255.0f, look.green / 255.0f, look.blue / 255.0f, 1.0f};
    values.SetColour(0x90, a);
    // The same colour as at 0x90, but with alpha 0 instead of 1.
    values.SetColour(0x91, {a.r, a.g, a.b, 0.0f});
    // A schema without this name gives a negative code, which must not be narrowed to a byte.
    if (const int32_t code = values.Schema().FindCode("sprite"); code >= 0)
        values.SetInt(static_cast<uint8_t>(code), 0);
    decls::SetNamedFloat(values, "rotspeed_min", -0.25f);
    decls::SetNamedFloat(values, "rotspeed_max", 0.25f);
    decls::SetNamedFloat(values, "life_min", 0.5f);
    decls::SetNamedFloat(values, "life_max", 1.0f);
    decls::SetNamedFloat(values, "start_speed_min", look.speed);
    decls::SetNamedFloat(values, "horizontal_emission_angle", 360.0f);
    decls::SetNamedFloat(values, "origin_spread", 0.0f);
    decls::SetNamedFloat(values, "relative_velocity", 0.0f);
    decls::SetNamedFloat(values, "trail_percent", 0.0f);
}

void ExplosionParticleNode::PlaceEmitter()
{
    // The emitter stands where the explosion is, not at the world's origin.
    particles::ParticleSystem* system = particles::FindParticleSystem(handle_);
    irr::scene::ISceneNode* particles = system != nullptr ? system->binding.Node() : nullptr;
    if (particles == nullptr || explosion_ == nullptr)
        return;
    particles->setPosition({static_cast<float>(explosion_->m_x), static_cast<float>(explosion_->m_y),
                            static_cast<float>(explosion_->m_z)});
    // Brings the absolute transform up to date at once, so the emitter does not use the old place
    // until the next animation pass.
    particles->updateAbsolutePosition();
}

// Runs on each animation pass and reads the explosion through a plain pointer the node does not
// own, so the explosion must outlive the node's last pass.
void ExplosionParticleNode::OnAnimate(irr::u32 timeMs)
{
    PlaceEmitter();
    ISceneNode::OnAnimate(timeMs);
}

void ExplosionParticleNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(40), 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

irr::scene::ISceneNode* MakeExplosionParticleNode(SpaceObject& object)
{
    // The cast is checked because the caller may pass any space object.
    auto* explosion = dynamic_cast<Explosion*>(&object);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (explosion == nullptr || scene == nullptr)
        return nullptr;
    return new ExplosionParticleNode(scene, explosion, rendering::FrameGraphicsLevel());
}

} // namespace effects

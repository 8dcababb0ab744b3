/*
 * Ties up to three advanced plasma systems to a Shockwave and makes them follow its arc.
 * MakeShockwaveNode looks the definitions up, the constructor starts the systems, and OnAnimate
 * copies the wave's heading, half width and radius into them until the destructor lets them
 * finish. The node keeps handles instead of system pointers and looks each one up again at every
 * use, so a system that has gone in the meantime is skipped.
 */
#include "effects/shockwave_node.h"

#include "effects/particles/key_schemas.h"
#include "effects/particles/kinds/adv_plasma.h"
#include "effects/particles/particle_hooks.h"
#include "effects/particles/particle_registry.h"
#include "model/objects/projectile.h"
#include "rendering/graph_services.h"
#include "visage/declarations/visage_factory.h"

#include <ISceneManager.h>
#include <glog/logging.h>

namespace effects
{
namespace
{
constexpr irr::u32 kShockwavePass = 32;

// The cast passes null through, so one null check at the caller covers both a handle without a
// system and a system of another kind.
particles::adv_plasma::AdvancedPlasmaParticles* PlasmaOf(uint64_t handle)
{
    return dynamic_cast<particles::adv_plasma::AdvancedPlasmaParticles*>(particles::FindParticleSystem(handle));
}
} // namespace

ShockwaveSceneNode::ShockwaveSceneNode(irr::scene::ISceneManager* sceneManager, Shockwave* shockwave,
                                       const ParticleSystemDefinition* first,
                                       const ParticleSystemDefinition* second,
                                       const ParticleSystemDefinition* third)
    : IRayNode(nullptr, sceneManager, -1), shockwave_(shockwave),
      systems_{{{particles::kNullParticleHandle, first},
                {particles::kNullParticleHandle, second},
                {particles::kNullParticleHandle, third}}}
{
    setName("shockwave");
    // The box of this node is a unit cube at first and a single point later, not the extent of the
    // wave, so culling by it would give wrong results.
    setAutomaticCulling(irr::scene::EAC_OFF);
    // Has to come before UpdateSystems, which reaches the systems only through the handles filled
    // in here.
    AttachSystems();
    UpdateSystems();
}

ShockwaveSceneNode::~ShockwaveSceneNode()
{
    for (const System& entry : systems_)
    {
        particles::ParticleSystem* system = particles::FindParticleSystem(entry.handle);
        // Nothing to end: the slot never got a system, or its system has already left the
        // registry.
        if (system == nullptr)
            continue;
        // A finished system fades out with its last particles; the registry removes it then.
        if (system->Finish(false))
            system->flags |= particles::kDestroyWhenDead;
        else
            particles::DestroyParticleSystem(entry.handle);
    }
}

void ShockwaveSceneNode::AttachSystems()
{
    for (std::size_t i = 0; i < systems_.size(); ++i)
    {
        System& entry = systems_[i];
        // The slot keeps its null handle, and the later lookups pass over it.
        if (entry.definition == nullptr || shockwave_ == nullptr)
            continue;
        entry.handle = particles::AddParticleSystem(*shockwave_, particles::kAdvPlasma);
        particles::adv_plasma::AdvancedPlasmaParticles* system = PlasmaOf(entry.handle);
        if (system == nullptr)
            continue;
        system->Play(*entry.definition, shockwave_, this);
        // The same arc values as in UpdateSystems, set here as well so that a system has its arc
        // from the moment it is started.
        system->ringMode = 1;
        system->ringCentre = shockwave_->m_heading;
        system->ringHalfWidth = shockwave_->m_arcHalfWidth;
        system->ringRadius = shockwave_->Radius();
        if (!system->clock.Running())
            system->clock.SetRunning(true);
        if (irr::scene::ISceneNode* node = system->binding.Node())
        {
            node->setAutomaticCulling(irr::scene::EAC_OFF);
            // Under the root, the plasma node is no child of this one, so it does not go away with
            // it and its last particles can still fade out.
            node->setParent(SceneManager->getRootSceneNode());
        }
        if (i == 0 || system->binding.Target() != shockwave_)
            system->binding.SetTarget(shockwave_);
    }
    // Only the first system is required. Its absence is logged and nothing more; the node goes on
    // with whichever systems it has.
    if (particles::FindParticleSystem(systems_[0].handle) == nullptr)
        LOG(ERROR) << "Invalid particle system for shockwave scene node! Needs at least one valid system!";
}

void ShockwaveSceneNode::UpdateSystems()
{
    if (shockwave_ == nullptr)
        return;
    for (const System& entry : systems_)
    {
        particles::adv_plasma::AdvancedPlasmaParticles* system = PlasmaOf(entry.handle);
        if (system == nullptr)
            continue;
        system->ringMode = 1;
        system->ringCentre = shockwave_->m_heading;
        system->ringHalfWidth = shockwave_->m_arcHalfWidth;
        system->ringRadius = shockwave_->Radius();
    }
}

void ShockwaveSceneNode::OnRegisterSceneNode()
{
    // A hidden node is not queued for drawing, but its systems still receive the current arc.
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(kShockwavePass),
                                               0.0f);
    else
        UpdateSystems();
    ISceneNode::OnRegisterSceneNode();
}

void ShockwaveSceneNode::OnAnimate(irr::u32 timeMs)
{
    // During a post-process pass the arc, the box and the base class's animation all stay as they
    // are.
    if (postProcess_)
        return;
    if (shockwave_ != nullptr)
    {
        const Shockwave::Bounds bounds = shockwave_->GetBounds();
        const irr::core::vector3df corner(static_cast<float>(bounds.left), static_cast<float>(bounds.top), -10.0f);
        // Resetting to a point makes both box corners equal: bounds with left 100 and top 50 give
        // a box that is just (100, 50, -10).
        box_.reset(corner);
    }
    UpdateSystems();
    ISceneNode::OnAnimate(timeMs);
}

irr::scene::ISceneNode* MakeShockwaveNode(SpaceObject& object)
{
    auto* shockwave = dynamic_cast<Shockwave*>(&object);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    const VisageFactory* factory = GetVisageFactory();
    if (shockwave == nullptr || scene == nullptr)
        return nullptr;
    // For the two optional systems: without a factory or a name the definition is null, and
    // AttachSystems then makes no system for that slot.
    const auto find = [factory](const std::string& name) -> const ParticleSystemDefinition* {
        return factory != nullptr && !name.empty() ? factory->FindDeclaration(name) : nullptr;
    };
    return new ShockwaveSceneNode(scene, shockwave, factory != nullptr ? factory->FindDeclaration(shockwave->m_system1)
                                                                       : nullptr,
                                  find(shockwave->m_system2), find(shockwave->m_system3));
}

} // namespace effects

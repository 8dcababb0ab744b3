// The fuzz build has no engine: a visage builds no graph and has nothing to place or animate, and its
// records make no engine objects.
#include "visage/visage.h"

#include "visage/kinds/composite_visages.h"
#include "visage/kinds/effect_kinds.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/kinds/node_kinds.h"

#include "visage/records/animator_records.h"
#include "visage/records/particle_records.h"

// Answers at once without going through CreateSceneNode, so a kind's own builder is not reached
// from here. No argument is read: null objects and any options give the same result.
uint32_t Visage::Attach(SpaceObject*, Visage*, uint32_t, int32_t)
{
    return kNoVisageGraph;
}

// The base builder, for a visage whose class has no builder of its own. It reports the same handle
// as the kinds below, so a caller needs just one test for "no graph".
uint32_t Visage::CreateSceneNode(SpaceObject*, Visage*, uint32_t, int32_t)
{
    return kNoVisageGraph;
}

// The kinds' builders build nothing either.
#define QV_BUILDS_NOTHING(Kind)                                                                           \
    uint32_t Kind::CreateSceneNode(SpaceObject*, Visage*, uint32_t, int32_t)                              \
    {                                                                                                     \
        return kNoVisageGraph;                                                                            \
    }
// Each line defines one kind's CreateSceneNode. A kind that declares its own needs a definition in
// this build too, or linking fails; a line for a kind that only inherits the function does not
// compile. The macro is undefined after the list so that it can't leak further.
QV_BUILDS_NOTHING(IndexedVisage)
QV_BUILDS_NOTHING(ShipVisage)
QV_BUILDS_NOTHING(PlanetVisage)
QV_BUILDS_NOTHING(AniMeshNodeVisage)
QV_BUILDS_NOTHING(CubeNodeVisage)
QV_BUILDS_NOTHING(BillboardNodeVisage)
QV_BUILDS_NOTHING(SphereNodeVisage)
QV_BUILDS_NOTHING(LightNodeVisage)
QV_BUILDS_NOTHING(ParticleNodeVisage)
QV_BUILDS_NOTHING(TextNodeVisage)
QV_BUILDS_NOTHING(SkyboxNodeVisage)
QV_BUILDS_NOTHING(SkyDomeNodeVisage)
QV_BUILDS_NOTHING(BillboardTextNodeVisage)
QV_BUILDS_NOTHING(ExplosionVisage)
QV_BUILDS_NOTHING(SparklerVisage)
QV_BUILDS_NOTHING(ParticleVisage)
QV_BUILDS_NOTHING(NamedVisage)
QV_BUILDS_NOTHING(EnvelopmentVisage)
QV_BUILDS_NOTHING(CompVisage)
QV_BUILDS_NOTHING(MeshNodeVisage)
QV_BUILDS_NOTHING(LaserVisage)
QV_BUILDS_NOTHING(PlasmaVisage)
QV_BUILDS_NOTHING(InkBombVisage)
QV_BUILDS_NOTHING(RadiationFlowerVisage)
QV_BUILDS_NOTHING(LevelUpVisage)
QV_BUILDS_NOTHING(WeaponSafetyVisage)
QV_BUILDS_NOTHING(WarpTrailVisage)
QV_BUILDS_NOTHING(UserbaseExtensionVisage)
QV_BUILDS_NOTHING(UserbaseTradeBayVisage)
QV_BUILDS_NOTHING(UserbaseGlowVisage)
QV_BUILDS_NOTHING(UserbaseElevatorVisage)
QV_BUILDS_NOTHING(UserbaseContainer)
#undef QV_BUILDS_NOTHING

void Visage::UpdateTransform(uint32_t, SpaceObject*) {}
// The per-graph steps are empty because no graph is ever made here: whatever handle comes in,
// there is no node behind it to change.
void Visage::ApplySkin(uint32_t, SpaceObject*) {}
void Visage::Animate(uint32_t, SpaceObject*) {}
// These two kinds declare an Animate of their own, so the empty base version does not stand in for
// theirs.
void UserbaseGlowVisage::Animate(uint32_t, SpaceObject*) {}
void UserbaseContainer::Animate(uint32_t, SpaceObject*) {}
// Leaves the handle and the parent visage untouched, so calling it after a failed build has no
// effect.
void Visage::SetupNode(uint32_t, SpaceObject*, Visage*, uint32_t) {}

// With no node to read a rotation from, the answer is a value-initialised vector, whatever the
// object's own rotation is.
Vector3f Visage::SobRotation(uint32_t, SpaceObject*)
{
    return {};
}

// Likewise does not look at the object, so the result must not be taken for its real place in the
// world.
Vector3f Visage::SobPosition(uint32_t, SpaceObject*)
{
    return {};
}

void Visage::Animatrix::SetUp(uint32_t, SpaceObject*, Visage*) const {}
// The state is passed by reference but not written, so it keeps its values however often this is
// called.
void Visage::Animatrix::Animate(uint32_t, AnimatrixState&, SpaceObject*, Visage*) {}

// The animator records stay usable as plain data; only the step that would make an engine object
// from them yields null. A caller has to test the result before attaching or dropping it.
irr::scene::ISceneNodeAnimator* IrrFlyCircleAnimator::CreateAnimator(irr::scene::ISceneManager*) const
{
    return nullptr;
}
irr::scene::ISceneNodeAnimator* IrrFlyStraightAnimator::CreateAnimator(irr::scene::ISceneManager*) const
{
    return nullptr;
}
irr::scene::ISceneNodeAnimator* IrrFollowSplineAnimator::CreateAnimator(irr::scene::ISceneManager*) const
{
    return nullptr;
}
irr::scene::ISceneNodeAnimator* IrrRotationAnimator::CreateAnimator(irr::scene::ISceneManager*) const
{
    return nullptr;
}
irr::scene::ISceneNodeAnimator* IrrTextureAnimator::CreateAnimator(irr::scene::ISceneManager*) const
{
    return nullptr;
}

// The emitter records follow the same rule: the particle system node is not touched, so null is
// accepted for it, and no emitter comes back to be owned or released.
irr::scene::IParticleEmitter* IrrPointEmitter::CreateEmitter(irr::scene::IParticleSystemSceneNode*) const
{
    return nullptr;
}
irr::scene::IParticleEmitter*
IrrAnimatedMeshEmitter::CreateEmitter(irr::scene::IParticleSystemSceneNode*) const
{
    return nullptr;
}
irr::scene::IParticleEmitter* IrrBoxEmitter::CreateEmitter(irr::scene::IParticleSystemSceneNode*) const
{
    return nullptr;
}
irr::scene::IParticleEmitter* IrrCylinderEmitter::CreateEmitter(irr::scene::IParticleSystemSceneNode*) const
{
    return nullptr;
}
irr::scene::IParticleEmitter* IrrMeshEmitter::CreateEmitter(irr::scene::IParticleSystemSceneNode*) const
{
    return nullptr;
}
irr::scene::IParticleEmitter* IrrRingEmitter::CreateEmitter(irr::scene::IParticleSystemSceneNode*) const
{
    return nullptr;
}
irr::scene::IParticleEmitter* IrrSphereEmitter::CreateEmitter(irr::scene::IParticleSystemSceneNode*) const
{
    return nullptr;
}

// Affectors too give null, so a particle system described by these records ends up with neither a
// source nor any effect on its particles.
irr::scene::IParticleAffector* IrrAttractAffector::CreateAffector(irr::scene::IParticleSystemSceneNode*) const
{
    return nullptr;
}
irr::scene::IParticleAffector* IrrFadeOutAffector::CreateAffector(irr::scene::IParticleSystemSceneNode*) const
{
    return nullptr;
}
irr::scene::IParticleAffector* IrrGravityAffector::CreateAffector(irr::scene::IParticleSystemSceneNode*) const
{
    return nullptr;
}
irr::scene::IParticleAffector* IrrRotateAffector::CreateAffector(irr::scene::IParticleSystemSceneNode*) const
{
    return nullptr;
}

// The fuzz build has no engine: a visage builds no graph and has nothing to place or animate.
#include "visage/visage.h"

uint32_t Visage::Attach(SpaceObject*, Visage*, uint32_t, int32_t)
{
    return kNoVisageGraph;
}

uint32_t Visage::CreateSceneNode(SpaceObject*, Visage*, uint32_t, int32_t)
{
    return kNoVisageGraph;
}

void Visage::UpdateTransform(uint32_t, SpaceObject*) {}
void Visage::ApplySkin(uint32_t, SpaceObject*) {}
void Visage::Animate(uint32_t, SpaceObject*) {}
void Visage::SetupNode(uint32_t, SpaceObject*, Visage*, uint32_t) {}

Vector3f Visage::SobRotation(uint32_t, SpaceObject*)
{
    return {};
}

Vector3f Visage::SobPosition(uint32_t, SpaceObject*)
{
    return {};
}

void Visage::Animatrix::SetUp(uint32_t, SpaceObject*, Visage*) const {}
void Visage::Animatrix::Animate(uint32_t, AnimatrixState&, SpaceObject*, Visage*) {}

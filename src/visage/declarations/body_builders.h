// The builders of moons, asteroids, debris (and torpedoes), suns, tractor beams and shock waves: fixed file
// names chosen by the declaration index or the object's kind, or an effect node through the effect hooks.
#pragma once

#include "visage/indexed_visage_factory.h"

#include <string>

namespace irr::scene
{
class IMesh;
class ISceneManager;
} // namespace irr::scene

// The frame 0 mesh of the model file, marked for static hardware buffers; null when it does not load.
irr::scene::IMesh* LoadStaticMesh(irr::scene::ISceneManager& scene, const std::string& path);

class MoonIndexedVisageCreationCallback : public IVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle) override;
};

class AsteroidIndexedVisageCreationCallback : public IVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle) override;
};

class DebrisIndexedVisageCreationCallback : public IVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle) override;
};

class SunIndexedVisageCreationCallback : public IVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle) override;
};

class TractorBeamIndexedVisageCreationCallback : public IVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle) override;
};

class ShockwaveIndexedVisageCreationCallback : public IVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle) override;
};

class WormholeIndexedVisageCreationCallback : public IVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle) override;
};

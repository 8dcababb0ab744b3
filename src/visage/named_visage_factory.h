// The named visages' builders: the process-wide factory maps a visage's name to a builder (warp effects,
// flat markers, named drones, effects from declarations); a name it lacks falls back to the drone builder
// for a drone and to the flat marker otherwise, which learn the name to build. Engine builds only.
#pragma once

#include "visage/indexed_visage_factory.h"

#include <ISceneNode.h>

#include <map>
#include <memory>
#include <string>

class NamedVisage;

// A builder that builds by the name it was last asked for (the fallbacks).
class NameTakingCallback : public IVisageCreationCallback
{
public:
    void TakeName(const std::string& name) { name_ = name; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

class NamedVisageSceneGraphFactory
{
public:
    // Registers the built-in names; the drone builder comes with the declarations.
    NamedVisageSceneGraphFactory();
    virtual ~NamedVisageSceneGraphFactory() = default;

    virtual uint32_t BuildSceneGraph(NamedVisage& visage, SpaceObject* sob, Visage* parentVisage,
                                     uint32_t parentHandle);
    // Replaces the name's builder.
    void Register(const std::string& name, std::unique_ptr<IVisageCreationCallback> builder);

private:
    std::map<std::string, std::unique_ptr<IVisageCreationCallback>> builders_;
};

NamedVisageSceneGraphFactory* GetNamedVisageSceneGraphFactory();
void CreateNamedVisageSceneGraphFactory();
// Tests only: puts another factory in its place (null removes it) and answers the previous one.
std::unique_ptr<NamedVisageSceneGraphFactory>
ReplaceNamedVisageSceneGraphFactory(std::unique_ptr<NamedVisageSceneGraphFactory> factory);

// The warp's particles: a budget of 2 per millisecond of game clock (at most 200 ms a frame) spent 5 a
// particle, warp-in particles spreading from the centre, warp-out ones drawn in from 50 units away.
class WarpParticleVisageNode : public irr::scene::ISceneNode
{
public:
    WarpParticleVisageNode(irr::scene::ISceneManager* manager, bool warpIn, int32_t size, uint64_t now);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

    // One frame's emission at the game clock.
    void Emit(uint64_t now);
    bool WarpIn() const { return warpIn_; }
    uint64_t Budget() const { return budget_; }

private:
    uint64_t lastTime_;
    uint64_t budget_ = 0;
    irr::core::aabbox3df box_{-1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
    bool firstDraw_ = true;
    bool warpIn_;
    int32_t size_;
};

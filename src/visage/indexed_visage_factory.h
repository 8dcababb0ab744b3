// The indexed visages' builders: the process-wide factory picks one by the object's kind (or the visage's
// override of it) and lets it build the object's graph. Engine builds only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

class IndexedVisage;
class SpaceObject;
class Visage;

// A builder of one family of objects: answers the handle of the new graph, or no graph.
class IVisageCreationCallback
{
public:
    virtual ~IVisageCreationCallback() = default;
    virtual uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage,
                                     uint32_t parentHandle) = 0;
};

class IndexedVisageSceneGraphFactory
{
public:
    // Registers the builders of the object kinds.
    IndexedVisageSceneGraphFactory();
    virtual ~IndexedVisageSceneGraphFactory() = default;

    // The builder of the key (the override, else the object's kind, else a ship) builds; no graph when the
    // key has none. The profiler sees the call under the object's own kind.
    virtual uint32_t BuildSceneGraph(IndexedVisage& visage, SpaceObject* sob, Visage* parentVisage,
                                     uint32_t parentHandle);
    // Replaces the key's builder.
    void Register(int32_t key, std::unique_ptr<IVisageCreationCallback> builder);
    bool HasBuilder(int32_t key) const { return builders_.count(key) != 0; }

private:
    std::map<int32_t, std::unique_ptr<IVisageCreationCallback>> builders_;
};

// The process-wide factory: null until the game set-up makes it.
IndexedVisageSceneGraphFactory* GetIndexedVisageSceneGraphFactory();
// Makes the factory when there is none yet.
void CreateIndexedVisageSceneGraphFactory();
// Tests only: puts another factory in its place (null removes it) and answers the previous one.
std::unique_ptr<IndexedVisageSceneGraphFactory>
ReplaceIndexedVisageSceneGraphFactory(std::unique_ptr<IndexedVisageSceneGraphFactory> factory);

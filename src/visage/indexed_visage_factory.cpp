/*
 * Picks the scene-graph builder for an indexed visage by object type and runs it.
 * IndexedVisage::CreateSceneNode checks the graphics level and asks the process-wide factory,
 * whose table leads to a callback. For ships and planets that callback makes a temporary visage,
 * which calls the function set in GetDeclaredVisageBuilders. The factory must be created and those
 * functions set beforehand, otherwise the result is kNoVisageGraph.
 */
#include "visage/indexed_visage_factory.h"

#include "core/profiler.h"
#include "model/objects/sob_type.h"
#include "model/objects/space_object.h"
#include "rendering/object_scene_graph.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/visage_builders.h"

#include <optional>
#include <string>
#include <utility>

namespace
{

constexpr const char* kBuildLabel = "IndexedVisageSceneGraphFactory->BuildSceneGraph->";

std::unique_ptr<IndexedVisageSceneGraphFactory> indexedFactory;

// Builds through a temporary visage of the kind made from the declaration index, then hands the graph to
// the visage that was asked.
template <class Kind> class DelegatingCallback : public IVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage,
                             uint32_t parentHandle) override
    {
        // The callback receives a plain Visage; one that is not an IndexedVisage is built with
        // index 0.
        const auto* indexed = dynamic_cast<const IndexedVisage*>(&visage);
        VisageRef temporary(new Kind(indexed != nullptr ? indexed->index : 0));
        // The level of the visage that was asked is tested in IndexedVisage::CreateSceneNode, so
        // it is not passed on to the temporary.
        const uint32_t handle = temporary->CreateSceneNode(sob, parentVisage, parentHandle, -1);
        if (handle != kNoVisageGraph)
            if (GraphRecord* graph = FindGraphRecord(handle))
                graph->owner = &visage;
        return handle;
    }
};

// Gives PlanetVisage the constructor from an index that DelegatingCallback needs; ShipVisage is
// used there directly.
class PlanetBuilderVisage : public PlanetVisage
{
public:
    explicit PlanetBuilderVisage(int16_t declarationIndex) { index = declarationIndex; }
};

} // namespace

IndexedVisageSceneGraphFactory::IndexedVisageSceneGraphFactory()
{
    Register(SOB_PLANET, std::make_unique<DelegatingCallback<PlanetBuilderVisage>>());
    Register(SOB_SPACESHIP, std::make_unique<DelegatingCallback<ShipVisage>>());
}

void IndexedVisageSceneGraphFactory::Register(int32_t key, std::unique_ptr<IVisageCreationCallback> builder)
{
    // A builder already under the key is destroyed and replaced. The new one must not be null,
    // since BuildSceneGraph calls it without a test.
    builders_[key] = std::move(builder);
}

uint32_t IndexedVisageSceneGraphFactory::BuildSceneGraph(IndexedVisage& visage, SpaceObject* sob,
                                                         Visage* parentVisage, uint32_t parentHandle)
{
    // A preview's placeholder counts as no object for the choice and the label; the builder still gets it.
    SpaceObject* effective = LiveObject(sob);
    // An override other than 0 wins over the object's own type. With override 0 and no live object
    // the key is SOB_SPACESHIP.
    int32_t key = visage.sobTypeOverride;
    if (key == 0)
        key = effective != nullptr ? effective->SobType() : SOB_SPACESHIP;
    const auto found = builders_.find(key);
    if (found == builders_.end())
        return kNoVisageGraph;
    // Started and stopped on every path, also when the builder throws.
    struct Mark
    {
        std::string label;
        explicit Mark(std::string text) : label(std::move(text)) { profiler::Mark(label, true); }
        ~Mark() { profiler::Mark(label, false); }
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;
    };
    // The optional avoids making the label while profiling is off, and the enabled state is read
    // once, so a started mark is also stopped if profiling is switched off during the build. The
    // label names the object's type, which can differ from an overridden key.
    std::optional<Mark> mark;
    if (profiler::IsEnabled())
        mark.emplace(kBuildLabel + std::string(SpaceObject::SobTypeName(
                                       effective != nullptr ? effective->SobType() : SOB_SPACESHIP)));
    const uint32_t handle = found->second->BuildSceneGraph(visage, sob, parentVisage, parentHandle);
    return handle;
}

uint32_t IndexedVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                                        int32_t minimumLevel)
{
    if (indexedFactory == nullptr || GraphicsLevelBelow(minimumLevel))
        return kNoVisageGraph;
    return indexedFactory->BuildSceneGraph(*this, sob, parentVisage, parentHandle);
}

DeclaredVisageBuilders& GetDeclaredVisageBuilders()
{
    // Made on the first call, so it can be filled regardless of the order in which other files'
    // statics are initialised.
    static DeclaredVisageBuilders builders;
    return builders;
}

// The ship's and the planet's builders read the declarations, which register them.
uint32_t ShipVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    // The minimum level is handed on rather than tested here, and the parent handle is not passed
    // to the function.
    const auto build = GetDeclaredVisageBuilders().ship;
    return build != nullptr ? build(*this, sob, parentVisage, minimumLevel) : kNoVisageGraph;
}

uint32_t PlanetVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    const auto build = GetDeclaredVisageBuilders().planet;
    return build != nullptr ? build(*this, sob, parentVisage, minimumLevel) : kNoVisageGraph;
}

IndexedVisageSceneGraphFactory* GetIndexedVisageSceneGraphFactory()
{
    return indexedFactory.get();
}

void CreateIndexedVisageSceneGraphFactory()
{
    // A second call keeps the existing factory and with it the builders registered so far.
    if (indexedFactory == nullptr)
        indexedFactory = std::make_unique<IndexedVisageSceneGraphFactory>();
}

std::unique_ptr<IndexedVisageSceneGraphFactory>
ReplaceIndexedVisageSceneGraphFactory(std::unique_ptr<IndexedVisageSceneGraphFactory> replacement)
{
    // The caller receives the previous factory, possibly null, and it is destroyed if the result
    // is dropped. A null replacement leaves indexed visages without graphs until a factory is
    // created again.
    std::swap(indexedFactory, replacement);
    return replacement;
}

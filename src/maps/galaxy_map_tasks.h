// The galaxy maps' two background tasks: the route search from a start to a goal galaxy and the walk that
// builds a layer's nodes. Both read the universe under universeLock on a worker and hand their result to
// a receiver on the main thread; the receiver finds the map of the dialog that is to get it.
#pragma once

#include "core/task_pool.h"
#include "maps/galaxy_map_model.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qvgui
{

class GalaxyPathTask : public IGenericTask
{
public:
    // Main thread. The receiver takes the route ([start, ..., goal], empty for none).
    using Receiver = std::function<void(std::vector<int32_t>& route)>;

    GalaxyPathTask(int32_t start, int32_t goal, Receiver receiver);
    const char* GetName() const override { return "galaxypathTask"; }

    // Creates and starts one search; the pool keeps it alive until its last stage ran. Null without a pool:
    // no search runs and nothing will be delivered.
    static std::shared_ptr<GalaxyPathTask> Launch(int32_t start, int32_t goal, Receiver receiver);

protected:
    bool Prepare() override { return true; }
    void Work() override;
    bool Finish() override;

private:
    const int32_t start_;
    const int32_t goal_;
    Receiver receiver_;
    std::vector<int32_t> route_;
};

// Node lists are stamped with the generation they were built in; a login reset or a star-map load starts
// a new one, and a list built before it is discarded when it arrives.
uint64_t GalaxyNodeGeneration();
void StartNewGalaxyNodeGeneration();

// One walk at a time for every 2D map of the process.
class GalaxyNodeTask : public IGenericTask
{
public:
    // Main thread; the receiver takes the list (null when it was stale).
    using Receiver = std::function<void(std::vector<GalaxyMapNode>& nodes)>;

    const char* GetName() const override { return "DoUpdateGalaxyNodesTask"; }
    bool IsIdle() const { return !busy_; }
    // Starts a walk over the layer (none: an empty list) unless one runs or there is no pool;
    // false then.
    bool Request(std::optional<int32_t> layerId, bool regionColours, Receiver receiver);

protected:
    bool Prepare() override { return busy_; }
    void Work() override;
    bool Finish() override;

private:
    bool busy_ = false;
    std::optional<int32_t> layerId_;
    bool regionColours_ = false;
    uint64_t generation_ = 0;
    Receiver receiver_;
    std::vector<GalaxyMapNode> nodes_;
};

// The process's node task, made on first use.
std::shared_ptr<GalaxyNodeTask> SharedGalaxyNodeTask();

} // namespace qvgui

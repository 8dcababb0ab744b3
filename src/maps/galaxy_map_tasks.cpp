/*
 * Runs the route search and the node walk as pooled tasks, with the heavy work kept apart from the
 * finish stage that calls the receiver. A path task is made for one search, while the shared node
 * task is reused and guards itself with busy_. The generation taken at the request is compared
 * again at the finish, so that an outdated list is dropped.
 */
#include "maps/galaxy_map_tasks.h"

#include "game/universe/galaxy_route.h"
#include "game/universe/universe_info.h"
#include "maps/galaxy_map_nodes.h"

namespace qvgui
{

GalaxyPathTask::GalaxyPathTask(int32_t start, int32_t goal, Receiver receiver)
    : start_(start), goal_(goal), receiver_(std::move(receiver))
{
}

std::shared_ptr<GalaxyPathTask> GalaxyPathTask::Launch(int32_t start, int32_t goal, Receiver receiver)
{
    if (GetGenericTaskManager() == nullptr)
        return nullptr;
    auto task = std::make_shared<GalaxyPathTask>(start, goal, std::move(receiver));
    task->Start();
    return task;
}

void GalaxyPathTask::Work()
{
    route_ = FindGalaxyRoute(start_, goal_, true);
}

bool GalaxyPathTask::Finish()
{
    if (receiver_)
        receiver_(route_);
    return false;
}

namespace
{
uint64_t nodeGeneration = 1;
}

uint64_t GalaxyNodeGeneration()
{
    return nodeGeneration;
}

void StartNewGalaxyNodeGeneration()
{
    ++nodeGeneration;
}

bool GalaxyNodeTask::Request(std::optional<int32_t> layerId, bool regionColours, Receiver receiver)
{
    // A receiver asking again from inside the finish stage is refused too: the task is still under way.
    if (busy_ || (GetState() & kActiveBits) != 0 || GetGenericTaskManager() == nullptr)
        return false;
    busy_ = true;
    layerId_ = layerId;
    regionColours_ = regionColours;
    generation_ = nodeGeneration;
    receiver_ = std::move(receiver);
    nodes_.clear();
    Start();
    return true;
}

void GalaxyNodeTask::Work()
{
    // Stays in scope until the walk is done, so that the galaxies and the avoid sets are read
    // under one lock.
    ReadLockedGalaxies held;
    nodes_ = BuildGalaxyNodes(held.get(), layerId_, regionColours_, AvoidedGalaxies, AvoidedTeams);
}

bool GalaxyNodeTask::Finish()
{
    busy_ = false;
    Receiver receiver = std::move(receiver_);
    receiver_ = nullptr;
    // A walk requested at generation 3 and finished at 4 delivers nothing, yet busy_ is already
    // clear, so a later request can start.
    if (receiver && generation_ == nodeGeneration)
        receiver(nodes_);
    nodes_.clear();
    return false;
}

std::shared_ptr<GalaxyNodeTask> SharedGalaxyNodeTask()
{
    static const std::shared_ptr<GalaxyNodeTask> task = std::make_shared<GalaxyNodeTask>();
    return task;
}

} // namespace qvgui

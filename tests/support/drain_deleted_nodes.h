// Runs the scene's deletion queue dry, as the main loop's flushes would over the following frames, so that a
// test's released graphs are freed before its scene goes.
#pragma once

#include "rendering/object_scene_graph.h"

inline void DrainDeletedNodes()
{
    while (DeletionQueueLength() > 0)
        FlushDeletedNodes();
}

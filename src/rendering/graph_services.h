// What the object scene graph answers to the model: releasing graphs, taking them out of the scene and
// back, their height and scale, and the bare graphs of objects without visuals. Graphs hang under the
// object root, the scene manager's root until the game view gives its own.
#pragma once

#include <cstdint>

namespace irr::scene
{
class ISceneManager;
class ISceneNode;
} // namespace irr::scene

// The scene manager that new graphs are made with: the set-up gives the client's.
void SetGraphSceneManager(irr::scene::ISceneManager* (*sceneManager)());
// The client's scene manager, null before the set-up gave it.
irr::scene::ISceneManager* GraphSceneManager();
// The node graphs of visible objects hang under; null gives the scene manager's root.
void SetObjectSceneRoot(irr::scene::ISceneNode* node);
irr::scene::ISceneNode* ObjectSceneRoot();

// Fills the model's graph services.
void InstallGraphServices();
// Flushes the deferred deletions when more than 100 ms of game clock passed since the last flush.
void FlushDeletedNodesEvery100Ms(int64_t gameClockMs);

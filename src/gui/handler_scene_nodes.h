// The engine scene nodes that window managers put into the 3D scene, one per manager, each held by a
// reference of its own until the game status resets (or the manager replaces it): then the node leaves
// the scene and the reference is dropped, so no node of an ended session stays in the scene. Main thread.
#pragma once

class ILogicHandler;

namespace irr::scene
{
class ISceneNode;
}

// Keeps node (grabbed; null keeps none) as the handler's scene node. A node the handler had before
// leaves the scene and is dropped. A manager that goes away first gives null for itself.
void SetHandlerSceneNode(const ILogicHandler& handler, irr::scene::ISceneNode* node);
// The handler's node, or null.
irr::scene::ISceneNode* GetHandlerSceneNode(const ILogicHandler& handler);
// Every kept node leaves the scene (its removal call) and is dropped; the map is emptied.
void ReleaseHandlerSceneNodes();

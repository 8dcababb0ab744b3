#include "gui/handler_scene_nodes.h"

#include "gui/toolkit/held_reference.h"

#include <ISceneNode.h>

#include <map>

namespace
{

using NodeMap = std::map<const ILogicHandler*, qvgui::EngineRef<irr::scene::ISceneNode>>;

NodeMap& HandlerSceneNodes()
{
    static NodeMap nodes;
    return nodes;
}

// Out of the scene (the parent drops its reference); the map's own reference goes with the entry.
void TakeOutOfScene(irr::scene::ISceneNode* node)
{
    if (node != nullptr)
        node->remove();
}

} // namespace

void SetHandlerSceneNode(const ILogicHandler& handler, irr::scene::ISceneNode* node)
{
    NodeMap& nodes = HandlerSceneNodes();
    auto found = nodes.find(&handler);
    if (found != nodes.end())
    {
        if (found->second.get() == node)
            return;
        // Out of the map first, so that whatever its removal sets off meets a consistent map.
        qvgui::EngineRef<irr::scene::ISceneNode> former = std::move(found->second);
        nodes.erase(found);
        TakeOutOfScene(former.get());
    }
    if (node != nullptr)
        nodes.emplace(&handler, qvgui::EngineRef<irr::scene::ISceneNode>::grabbing(node));
}

irr::scene::ISceneNode* GetHandlerSceneNode(const ILogicHandler& handler)
{
    const NodeMap& nodes = HandlerSceneNodes();
    auto found = nodes.find(&handler);
    return found != nodes.end() ? found->second.get() : nullptr;
}

void ReleaseHandlerSceneNodes()
{
    NodeMap& nodes = HandlerSceneNodes();
    while (!nodes.empty())
    {
        qvgui::EngineRef<irr::scene::ISceneNode> node = std::move(nodes.begin()->second);
        nodes.erase(nodes.begin());
        TakeOutOfScene(node.get());
    }
}

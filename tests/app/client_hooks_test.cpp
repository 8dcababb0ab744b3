// What the client's hooks connect, seen from the lower layer that calls them.
#include "app/client_hooks.h"

#include "game/game_status.h"
#include "gui/handler_scene_nodes.h"
#include "services/logic_manager.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

namespace
{

TEST(ClientHooksTest, TheGameStatusResetTakesTheManagersSceneNodesOutOfTheScene)
{
    const GameStatusHooks saved = GetGameStatusHooks();
    InstallClientHooks();
    NullDevice device;
    ILogicHandler manager;
    irr::scene::ISceneNode* node = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
    node->grab();
    SetHandlerSceneNode(manager, node);

    ResetGameStatus();
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getReferenceCount(), 1);
    EXPECT_EQ(GetHandlerSceneNode(manager), nullptr);
    node->drop();
    GetGameStatusHooks() = saved;
}

} // namespace

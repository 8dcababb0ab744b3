// The game view in the client's set-up: made before the star field, which hangs under its active camera, and
// reached by the model, the engine's perspective hook and the graphics options.
#include "app/client_start_up_fixture.h"

#include "app/device_options.h"
#include "app/game_callbacks.h"
#include "app/main_loop.h"
#include "app/manager_table.h"
#include "app/set_up_game.h"
#include "core/config.h"
#include "effects/star_field.h"
#include "model/objects/sob_services.h"
#include "rendering/game_view.h"
#include "rendering/graph_services.h"
#include "rendering/orthographic_camera.h"

#include <ISceneManager.h>

#include <algorithm>
#include <string>

TEST_F(ClientStartUp, TheGameSetUpMakesTheGameViewAndConnectsIt)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(SetUpGame(), "");
    irr::scene::ISceneManager* scene = GetSceneManager();
    ASSERT_NE(GameCamera.activeCamera, nullptr);
    EXPECT_EQ(scene->getActiveCamera(), GameCamera.activeCamera);
    EXPECT_EQ(GameCamera.activeCamera, GameCamera.perspectiveCamera)
        << "the settings ask for no orthographic camera";
    ASSERT_NE(effects::CurrentStarField(), nullptr);
    EXPECT_EQ(effects::CurrentStarField()->getParent(), GameCamera.activeCamera);
    EXPECT_EQ(ObjectSceneRoot(), GameCamera.baseNode);

    // The model's view services answer through the game camera.
    double x = 1.0;
    double y = 1.0;
    EXPECT_TRUE(GetSobServices().screenToWorldPlane(10, 10, x, y));
    EXPECT_NE(GetSobServices().clipView, nullptr);

    // The graphics options switch the camera; the engine's perspective requests come back to the
    // orthographic camera only while the settings ask for it.
    GetConfig()->StoreInt("OrthographicCamera", 1);
    GetDeviceOptionsHooks().useOrthographicCamera(true);
    EXPECT_EQ(scene->getActiveCamera(), GameCamera.orthoCamera);
    DoPerspectiveCallback(true);
    EXPECT_EQ(scene->getActiveCamera(), GameCamera.perspectiveCamera);
    DoPerspectiveCallback(false);
    EXPECT_EQ(scene->getActiveCamera(), GameCamera.orthoCamera);

    const auto stages = MainLoopStages();
    EXPECT_NE(std::find_if(stages.begin(), stages.end(),
                           [](const MainLoopStage& stage)
                           { return std::string(stage.label) == "MainLoop->1.2.2"; }),
              stages.end())
        << "the camera glides and is placed every turn";
}

// The game set-up's custom material registry: made with the engine driver and reached through the
// process-wide pointer until the client shuts down; applied device options register only what is missing.
#include "app/client_start_up_fixture.h"

#include "app/device_options.h"
#include "app/irrlicht_manager.h"
#include "app/manager_table.h"
#include "app/set_up_game.h"
#include "core/graphics_settings.h"
#include "rendering/materials/custom_materials.h"

#include <gtest/gtest.h>

namespace
{

TEST_F(ClientStartUp, TheGameSetUpRegistersTheCustomMaterialsForTheWholeRun)
{
    ASSERT_EQ(StartGameController(NullDriverOptions()), "");
    ASSERT_EQ(SetUpGame(), "");
    materials::CustomMaterials* registry = materials::GetCustomMaterials();
    ASSERT_NE(registry, nullptr);
    irr::video::IVideoDriver* driver = GetVideoDriver();
    EXPECT_EQ(registry->Driver(), driver);
    const int32_t solid = registry->GetMaterialType(materials::ECMT_TRANSPARENT_SOLID);
    ASSERT_GE(solid, 0);
    EXPECT_STREQ(driver->getMaterialRendererName(static_cast<irr::u32>(solid)), "transparentSolid");

    // Saved options that raise the level in the game: the shader step runs (the null driver compiles
    // nothing), the other renderers are not added again.
    const irr::u32 renderers = driver->getMaterialRendererCount();
    GetIrrlichtManager()->GetGraphicsSettings().graphicsLevel = kGraphicsHigh;
    GameState = kGameStateInGame;
    OnDeviceOptionsSet();
    EXPECT_EQ(driver->getMaterialRendererCount(), renderers);
    EXPECT_EQ(registry->GetMaterialType(materials::ECMT_TRANSPARENT_SOLID), solid);

    ShutDownClient();
    EXPECT_EQ(materials::GetCustomMaterials(), nullptr);
}

} // namespace

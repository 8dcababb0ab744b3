// The slave-jump galaxy map as the client builds it from the dialog list: the 3D map over the twelve galaxies
// of the 2D map's picture (and a link to a galaxy the player does not know), with their links, a planned
// route, rings, labels and base dots, seen under the game camera's tilt after its progressive redraw ran
// through. Against its stored picture.
#include "core/config.h"
#include "core/process_values.h"
#include "game/universe/universe_info.h"
#include "gui/toolkit/qvgui_factory.h"
#include "maps/galaxy_map_3d.h"
#include "maps/galaxy_map_size_modes.h"
#include "maps/maps_install.h"
#include "rendering/game_view.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include "galaxy_map_picture_set_up.h"
#include "widget_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

constexpr irr::u32 kWidth = 640;
constexpr irr::u32 kHeight = 480;

TEST(GalaxyMapPicture, The3DMapOfTwelveGalaxiesWithARoute)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        auto gui = std::make_unique<PictureGui>(device);
        UseClientSkin(*gui, device);
        // The labels' face, as the client loads it from its settings.
        const Config settings;
        irr::gui::IGUIFont* labels =
            device->getGUIEnvironment()->getFont(settings.GetFont(FontSlot::OutlineMedium).c_str());
        ASSERT_NE(labels, nullptr);
        gui->environment->getSkin()->setFont(labels, static_cast<irr::gui::EGUI_DEFAULT_FONT>(FontSlot::OutlineMedium));
        qvgui::StringTable* strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);
        auto dialogs = std::make_unique<qvgui::QVGUIFactory>(*gui->environment, "UI/XML/root.xml");
        dialogs->setStringTableSource([strings] { return strings; });
        ASSERT_TRUE(dialogs->loadRoot());
        InstallMapsOver(dialogs.get());
        irr::gui::IGUIElement* root = gui->environment->getRootGUIElement();
        for (irr::u32 i = 0; i < root->getChildren().size(); ++i)
            root->getChildren()[i]->setVisible(false);

        InitRegionNames();
        galaxyListComplete = true;
        GameState = kGameStateInGame;
        GameClock = 10000;
        const float pitch = GameCamera.currentPitch;
        GameCamera.currentPitch = -30.0f;
        WriteGalaxyRing();
        {
            WriteLockedGalaxies held;
            held.get()[7].links.insert(99); // a galaxy the player does not know: a stub
        }

        dialogs->CreateGuiDialog(L"slaveJumpGalaxyMapDialog");
        irr::gui::IGUIElement* dialog = dialogs->GetTopLevelElementForGuiDialog("slaveJumpGalaxyMapDialog");
        ASSERT_NE(dialog, nullptr);
        auto* map = dynamic_cast<qvgui::QVGUI3DGalaxyMap*>(dialog->getElementFromId(1, true));
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(map->slaveJumpMap);
        dialog->setVisible(true);
        // The player's own size, as the layout restore gives it back.
        ASSERT_TRUE(map->setSizeMode(qvgui::kMapSizeCustom));
        map->setModeRect(irr::core::recti(20, 20, 620, 460));
        gui->draw(device->getVideoDriver(), kWidth, kHeight);
        map->setZoom(40.0f);
        map->setOriginGalaxy(1, "Ring 1");
        ASSERT_TRUE(map->selectGalaxy("Ring 4"));
        std::vector<int32_t> route = {1, 2, 3, 4};
        map->requestPath(false, 4);
        map->setPathResult(route);
        // The glide onto the origin galaxy restarts the progressive redraw each frame; once it ends, the
        // redraw runs its 21 passes through.
        for (int frame = 0; frame < 200 && map->centring(); ++frame)
        {
            GameClock += 20;
            gui->draw(device->getVideoDriver(), kWidth, kHeight);
        }
        ASSERT_FALSE(map->centring());
        for (int frame = 0; frame < 24; ++frame)
        {
            GameClock += 20;
            gui->draw(device->getVideoDriver(), kWidth, kHeight);
        }
        const Frame frame = gui->draw(device->getVideoDriver(), kWidth, kHeight);
        ExpectMatchesReference(device->getVideoDriver(), frame, "galaxy_map_3d");
        // The current galaxy's name reads in its orange above it; its ring alone gives about 25 such pixels,
        // a name drawn too small for its label to show none more.
        const auto orange = std::count_if(frame.pixels.begin(), frame.pixels.end(),
                                          [](irr::video::SColor c)
                                          {
                                              return c.getRed() > 160 && c.getGreen() > 70 && c.getGreen() < 170 &&
                                                     c.getBlue() < 80;
                                          });
        EXPECT_GT(orange, 60);
        GameCamera.currentPitch = pitch;
        {
            WriteLockedGalaxies held;
            held.get().clear();
        }
        GameState = 0;
        GameClock = 0;
        mapLayers.clear();
        regions.clear();
        galaxyListComplete = false;
        InstallMapsOver(nullptr);
        dialogs.reset();
        strings->drop();
        gui.reset();
    }
    ClosePictureWindow(device);
}

} // namespace

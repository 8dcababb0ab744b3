// The player's galaxy map as the client builds it from the dialog list: twelve galaxies of one layer in a
// ring with their links, stations, a point of interest, two galaxies of one team, the path to the selected
// galaxy marked, and the tooltip of the galaxy under the pointer. Against its stored picture.
#include "core/process_values.h"
#include "game/universe/universe_info.h"
#include "gui/toolkit/qvgui_factory.h"
#include "maps/galaxy_map_2d.h"
#include "maps/galaxy_map_nodes.h"
#include "maps/galaxy_map_size_modes.h"
#include "maps/maps_install.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include "galaxy_map_picture_set_up.h"
#include "widget_picture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

constexpr irr::u32 kWidth = 640;
constexpr irr::u32 kHeight = 480;

TEST(GalaxyMapPicture, TwelveGalaxiesWithTheirLinksAndAMarkedPath)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        auto gui = std::make_unique<PictureGui>(device);
        UseClientSkin(*gui, device);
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
        GameState = kGameStateInGame;
        CurrentGalaxyId = 1;
        CurrentGalaxyName = "Ring 1";
        WriteGalaxyRing();
        std::vector<qvgui::GalaxyMapNode> nodes;
        {
            ReadLockedGalaxies held;
            nodes = qvgui::BuildGalaxyNodes(held.get(), 0, false, {}, {});
        }

        dialogs->CreateGuiDialog(L"galaxyMapDialog");
        irr::gui::IGUIElement* dialog = dialogs->GetTopLevelElementForGuiDialog("galaxyMapDialog");
        ASSERT_NE(dialog, nullptr);
        auto* map = dynamic_cast<qvgui::QVGUI2DGalaxyMap*>(dialog->getElementFromId(1, true));
        ASSERT_NE(map, nullptr);
        dialog->setVisible(true);
        // The player's own size, as the layout restore gives it back.
        ASSERT_TRUE(map->setSizeMode(qvgui::kMapSizeCustom));
        map->setModeRect(irr::core::recti(20, 20, 420, 460));
        map->setZoom(1.3f);
        map->takeNodes(nodes);
        std::vector<int32_t> path = {1, 2, 3, 4};
        map->requestPath(false, 4);
        map->setPathResult(path);
        GameClock = 10000;
        map->GalaxyMapNewFrame();
        // The new nodes' picture grows to the zoom and the view glides onto the current galaxy.
        for (int frame = 0; frame < 100 && (map->layerTransition() != qvgui::LayerTransition::None || map->animating());
             ++frame)
        {
            GameClock += 50;
            gui->draw(device->getVideoDriver(), kWidth, kHeight);
        }
        ASSERT_EQ(map->layerTransition(), qvgui::LayerTransition::None);
        ASSERT_FALSE(map->animating());

        // The pointer rests on galaxy 4, at the path's end.
        const qvgui::MapView view = map->view();
        const irr::core::position2di pointer(
            view.left + view.width / 2 + static_cast<irr::s32>((map->nodes()[3].x * 100.0f - view.centreX) * view.scale),
            view.top + view.height / 2 + static_cast<irr::s32>((map->nodes()[3].y * 100.0f - view.centreY) * view.scale));
        irr::SEvent move{};
        move.EventType = irr::EET_MOUSE_INPUT_EVENT;
        move.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
        move.MouseInput.X = pointer.X;
        move.MouseInput.Y = pointer.Y;
        gui->environment->postEventFromUser(move);
        for (int frame = 0; frame < 3; ++frame)
        {
            GameClock += 1000;
            gui->draw(device->getVideoDriver(), kWidth, kHeight);
        }
        EXPECT_EQ(map->hoveredGalaxy(), 4);
        ExpectMatchesReference(device->getVideoDriver(), gui->draw(device->getVideoDriver(), kWidth, kHeight),
                               "galaxy_map_2d");
        {
            WriteLockedGalaxies held;
            held.get().clear();
        }
        GameState = 0;
        CurrentGalaxyId = 0;
        CurrentGalaxyName.clear();
        mapLayers.clear();
        regions.clear();
        GameClock = 0;
        InstallMapsOver(nullptr);
        dialogs.reset();
        strings->drop();
        gui.reset();
    }
    ClosePictureWindow(device);
}

} // namespace

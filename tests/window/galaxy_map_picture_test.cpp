// The player's galaxy map as the client builds it from the dialog list: twelve galaxies of one layer in a
// ring with their links, stations, a point of interest, two galaxies of one team, the path to the selected
// galaxy marked, and the tooltip of the galaxy under the pointer. Against its stored picture.
#include "core/process_values.h"
#include "game/universe/universe_info.h"
#include "gui/toolkit/qvgui_factory.h"
#include "maps/galaxy_map_2d.h"
#include "maps/galaxy_map_nodes.h"
#include "maps/maps_install.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include "widget_picture.h"

#include <gtest/gtest.h>

#include <cmath>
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
        qvgui::InstallMaps(nullptr);
        qvgui::StringTable* strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);
        auto dialogs = std::make_unique<qvgui::QVGUIFactory>(*gui->environment, "UI/XML/root.xml");
        dialogs->setStringTableSource([strings] { return strings; });
        ASSERT_TRUE(dialogs->loadRoot());
        irr::gui::IGUIElement* root = gui->environment->getRootGUIElement();
        for (irr::u32 i = 0; i < root->getChildren().size(); ++i)
            root->getChildren()[i]->setVisible(false);

        InitRegionNames();
        GameState = kGameStateInGame;
        CurrentGalaxyId = 1;
        CurrentGalaxyName = "Ring 1";
        // Twelve galaxies on a ring, each linked to its neighbours, and every third one across the ring.
        {
            WriteLockedGalaxies held;
            held.get().clear();
            for (int32_t id = 1; id <= 12; ++id)
            {
                GalaxyRecord& g = held.get()[id];
                g.id = id;
                g.name = "Ring " + std::to_string(id);
                const double angle = (id - 1) * 3.14159265358979 / 6.0;
                g.x = 0.9 * std::cos(angle);
                g.y = 0.9 * std::sin(angle);
                g.danger = 0.3 * (id % 5);
                g.links = {id % 12 + 1, (id + 10) % 12 + 1};
                if (id % 3 == 0)
                    g.links.insert((id + 5) % 12 + 1);
                g.aiStations = static_cast<uint8_t>(id % 4);
                g.playerStations = static_cast<uint8_t>(id % 3 == 1 ? 2 : 0);
            }
            held.get()[7].pointOfInterest = 1;
            held.get()[10].pvp = 1;
            held.get()[5].hiddenLinkCount = 2;
            for (const int32_t owned : {8, 9})
                held.get()[owned].owningTeamId = 5;
        }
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
        dialog->setRelativePosition(irr::core::recti(20, 20, 420, 460));
        dialog->setVisible(true);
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
        dialogs.reset();
        strings->drop();
        gui.reset();
    }
    ClosePictureWindow(device);
}

} // namespace

// The slave-jump galaxy map as the client builds it from the dialog list: the 3D map over twelve galaxies,
// one in the middle and eleven around it, with their links, a planned route, rings, labels and base dots,
// seen under the game camera's tilt after its progressive redraw ran through. Against its stored picture.
#include "core/process_values.h"
#include "game/universe/universe_info.h"
#include "gui/toolkit/qvgui_factory.h"
#include "maps/galaxy_map_3d.h"
#include "maps/maps_install.h"
#include "rendering/game_view.h"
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

TEST(GalaxyMapPicture, The3DMapOfTwelveGalaxiesWithARoute)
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
        galaxyListComplete = true;
        GameState = kGameStateInGame;
        GameClock = 10000;
        const float pitch = GameCamera.currentPitch;
        GameCamera.currentPitch = -30.0f;
        {
            WriteLockedGalaxies held;
            held.get().clear();
            for (int32_t id = 1; id <= 12; ++id)
            {
                GalaxyRecord& g = held.get()[id];
                g.id = id;
                g.name = id == 1 ? "Hub" : "Ring " + std::to_string(id);
                const double angle = (id - 2) * 2.0 * 3.14159265358979 / 11.0;
                g.x = id == 1 ? 0.0 : 0.6 * std::cos(angle);
                g.y = id == 1 ? 0.0 : 0.6 * std::sin(angle);
                g.danger = 0.3 * (id % 5);
                g.aiStations = static_cast<uint8_t>(id % 3);
                g.hiddenLinkCount = id == 5 ? 2 : 0;
                if (id > 1)
                    g.links = {1, id % 11 + 2, (id + 8) % 11 + 2};
            }
            for (int32_t id = 2; id <= 12; ++id)
                held.get()[1].links.insert(id);
            held.get()[7].links.insert(99); // a galaxy the player does not know: a stub
        }

        dialogs->CreateGuiDialog(L"slaveJumpGalaxyMapDialog");
        irr::gui::IGUIElement* dialog = dialogs->GetTopLevelElementForGuiDialog("slaveJumpGalaxyMapDialog");
        ASSERT_NE(dialog, nullptr);
        auto* map = dynamic_cast<qvgui::QVGUI3DGalaxyMap*>(dialog->getElementFromId(1, true));
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(map->slaveJumpMap);
        dialog->setRelativePosition(irr::core::recti(20, 20, 620, 460));
        dialog->setVisible(true);
        gui->draw(device->getVideoDriver(), kWidth, kHeight);
        map->setZoom(16.0f);
        map->setOriginGalaxy(1, "Hub");
        ASSERT_TRUE(map->selectGalaxy("Ring 4"));
        std::vector<int32_t> route = {1, 4};
        map->requestPath(false, 4);
        map->setPathResult(route);
        // The progressive redraw runs over 21 frames.
        for (int frame = 0; frame < 24; ++frame)
        {
            GameClock += 20;
            gui->draw(device->getVideoDriver(), kWidth, kHeight);
        }
        ExpectMatchesReference(device->getVideoDriver(), gui->draw(device->getVideoDriver(), kWidth, kHeight),
                               "galaxy_map_3d");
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
        dialogs.reset();
        strings->drop();
        gui.reset();
    }
    ClosePictureWindow(device);
}

} // namespace

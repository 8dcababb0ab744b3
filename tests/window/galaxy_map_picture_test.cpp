// The player's galaxy map as the client builds it from the dialog list: twelve galaxies of one layer in a
// ring with their links, the path to the selected galaxy marked and the current galaxy ringed. Against
// its stored picture.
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

        // Twelve galaxies on a ring, each linked to its neighbours, and every third one across the ring.
        GalaxyMap held;
        for (int32_t id = 1; id <= 12; ++id)
        {
            GalaxyRecord& g = held[id];
            g.id = id;
            g.name = "Ring " + std::to_string(id);
            const double angle = (id - 1) * 3.14159265358979 / 6.0;
            g.x = 0.9 * std::cos(angle);
            g.y = 0.9 * std::sin(angle);
            g.danger = 0.3 * (id % 5);
            g.links = {id % 12 + 1, (id + 10) % 12 + 1};
            if (id % 3 == 0)
                g.links.insert((id + 5) % 12 + 1);
        }
        auto nodes = qvgui::BuildGalaxyNodes(held, 0, false, {}, {});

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
        map->setPathResult(path);
        GameClock = 10000;
        map->GalaxyMapNewFrame();

        gui->draw(device->getVideoDriver(), kWidth, kHeight);
        ExpectMatchesReference(device->getVideoDriver(), gui->draw(device->getVideoDriver(), kWidth, kHeight),
                               "galaxy_map_2d");
        GameClock = 0;
        dialogs.reset();
        strings->drop();
        gui.reset();
    }
    ClosePictureWindow(device);
}

} // namespace

// The HUD's second widgets in a real window: the radar with three blips inside its range rings, a floaty
// on the left edge for a station off screen, the quantity entry with both limits, and the tutorial's
// pointing box. Against their stored pictures.
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "hud/floaty_container.h"
#include "hud/hud_install.h"
#include "hud/quantity_entry.h"
#include "hud/tutorial_widget.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"

#include "widget_picture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Checks single HUD widgets by rendering them in a 640 by 480 window and comparing a frame with a
// stored picture. The fixture builds the window, the GUI and a registered player ship; a test then
// adds space objects or one widget, draws a frame it discards, and compares the next one. Objects,
// floaties, the player id and the game clock live outside the fixture, so TearDown has to put them
// back or the next test inherits them.
constexpr irr::u32 kWidth = 640;
constexpr irr::u32 kHeight = 480;
constexpr int32_t kPlayerId = 500;
constexpr int32_t kOwner = 3;

// Stands in for the camera: the world origin falls on the window's centre, one unit is one pixel,
// and y is flipped because screen rows grow downwards. A point at (-900, 60) becomes (320 - 900,
// 240 - 60) = (-580, 180), well left of the window.
irr::core::position2di Project(float x, float y)
{
    return {320 + static_cast<int32_t>(x), 240 - static_cast<int32_t>(y)};
}

class HudWidgetsPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = OpenPictureWindow(kWidth, kHeight);
        ASSERT_NE(device, nullptr);
        gui = std::make_unique<PictureGui>(device);
        UseClientSkin(*gui, device);
        qvgui::InstallHud();
        InstallGameStatusServices();
        player = new Spaceship();
        player->SetId(kPlayerId);
        player->m_ownerId = kOwner;
        player->m_size = player->m_size2 = 600;
        addSob(player);
        SetPlayerShipId(kPlayerId);
        // Each test sets the clock to the same 50000, so a ship cached per clock value by an
        // earlier test would still look current.
        ForgetPlayerShip();
        GameClock = 50000;
    }
    void TearDown() override
    {
        qvgui::removeAllFloaties();
        qvgui::SetFloatyContainerForTests(nullptr);
        qvgui::SetFloatyProjection(nullptr);
        // The factory was built on the GUI's environment, and the GUI on the device, so they go in
        // the reverse order of their creation.
        dialogs.reset();
        gui.reset();
        // Null when SetUp's assertion failed, since TearDown still runs then.
        if (device)
            ClosePictureWindow(device);
        ClearAllSobs();
        SetPlayerShipId(0);
        GameClock = 0;
    }

    // Gives the object the player's owner, so that it is seen at any distance, and registers it.
    // Only the relation differs between the callers' objects of one kind, apart from id, place and
    // size.
    template <class Kind> Kind* Add(int32_t id, double x, double y, int16_t size, uint8_t relation)
    {
        auto* object = new Kind();
        object->SetId(id);
        object->m_x = x;
        object->m_y = y;
        object->m_size = object->m_size2 = size;
        object->m_ownerId = kOwner;
        object->m_relation = relation;
        addSob(object);
        return object;
    }
    Frame Draw() { return gui->draw(device->getVideoDriver(), kWidth, kHeight); }

    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<PictureGui> gui;
    std::unique_ptr<qvgui::QVGUIFactory> dialogs;
    Spaceship* player = nullptr;
};

TEST_F(HudWidgetsPicture, TheRadarShowsThreeBlipsInsideItsRings)
{
    dialogs = std::make_unique<qvgui::QVGUIFactory>(*gui->environment, "UI/XML/root.xml");
    // The zoom buttons' captions.
    qvgui::StringTable* strings = LoadDataStringTable(device);
    ASSERT_NE(strings, nullptr);
    dialogs->setStringTableSource([strings] { return strings; });
    ASSERT_TRUE(dialogs->loadRoot());
    irr::gui::IGUIElement* root = gui->environment->getRootGUIElement();
    // Loading the root list may already have built dialogs; hiding them keeps everything but the
    // radar out of the picture.
    for (irr::u32 i = 0; i < root->getChildren().size(); ++i)
        root->getChildren()[i]->setVisible(false);
    dialogs->CreateGuiDialog(L"radarDialog");
    irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog("radarDialog");
    ASSERT_NE(window, nullptr);
    window->setVisible(true);
    window->setRelativePosition(irr::core::position2di(20, 20));
    // The blips lie about 472, 364 and 474 units from the origin, in different directions and each
    // with its own relation.
    Add<SpaceBase>(11, 400, 250, 900, 0);
    Add<Spaceship>(12, -350, -100, 700, 1);
    Add<Spaceship>(13, 150, -450, 700, 2);
    Draw();
    // Time moves by hand, from 50000 to 50100, so the compared frame comes a fixed step after the
    // first.
    GameClock += 100;
    ExpectMatchesReference(device->getVideoDriver(), Draw(), "hud_radar");
    // The factory's string source hands out this raw table pointer, so the factory must be gone
    // before the table's reference is dropped.
    dialogs.reset();
    strings->drop();
}

TEST_F(HudWidgetsPicture, AFloatyMarksAStationOffTheLeftEdge)
{
    // Covers the whole window, so the container's left edge is the window's.
    auto* container = new qvgui::QVGUIContainer(gui->environment, nullptr, irr::core::recti(0, 0, kWidth, kHeight));
    qvgui::SetFloatyContainerForTests(container);
    qvgui::SetFloatyProjection(&Project);
    SpaceBase* station = Add<SpaceBase>(11, -900, 60, 300, 2);
    station->m_name = "Far Port";
    qvgui::updateFloaty(station, qvgui::EFT_NONE);
    qvgui::layoutFloaties();
    // Checked first because at() throws for a missing id.
    ASSERT_EQ(qvgui::Floaties().count(11), 1u);
    ASSERT_TRUE(qvgui::Floaties().at(11)->isVisible());
    Draw();
    ExpectMatchesReference(device->getVideoDriver(), Draw(), "hud_floaty_left_edge");
    // Takes the floaties away while their container still exists; the same call in TearDown then
    // has nothing left to remove.
    qvgui::removeAllFloaties();
    container->remove();
    container->drop();
}

TEST_F(HudWidgetsPicture, TheQuantityEntryShowsItsGroupsAndBothLimits)
{
    auto* entry = qvgui::quantentry::OpenQuantityEntry(*gui->environment, nullptr, 1'234'567, 100, 5'000'000,
                                                       L"credits", L"Give how many credits to Ann?", L"Send", {});
    // The thousands group selected.
    entry->edit().keyPressed(0, L'k', false, false);
    Draw();
    ExpectMatchesReference(device->getVideoDriver(), Draw(), "hud_quantity_entry");
}

TEST_F(HudWidgetsPicture, TheTutorialBoxPointsFromBesideASpot)
{
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    // Must precede the getTexture calls: the flag affects only textures created afterwards, and
    // without it the driver may rescale images to power-of-two sizes.
    driver->setTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2, true);
    auto* box = new qvgui::QVGUITutorial(gui->environment, nullptr, irr::core::recti(100, 100, 350, 200));
    box->setPlacementMode(1);
    box->setPlacement(qvgui::QVGUITutorial::kDefault, driver->getTexture("UI/Images/Tutorial/box.png"), {0, 0});
    box->setPlacement(qvgui::QVGUITutorial::kLeftHalf, driver->getTexture("UI/Images/Tutorial/boxuL.png"), {0, 16});
    box->setPlacement(qvgui::QVGUITutorial::kRightHalf, driver->getTexture("UI/Images/Tutorial/boxuR.png"),
                      {0, 16});
    box->setText(L"This is a space station. Fly close and press 'R' to dock.");
    box->PointAt(120, 90);
    box->setVisible(true);
    Draw();
    ExpectMatchesReference(device->getVideoDriver(), Draw(), "hud_tutorial_box");
    box->remove();
    // Gives up the reference held since new, which remove() does not release.
    box->drop();
}

} // namespace

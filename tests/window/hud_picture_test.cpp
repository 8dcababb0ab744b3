// The HUD's panels as the client builds them from the dialog list: the action bar with ten quick keys (a
// weapon ready on the first, a drone bay charging on the third), and the target panel with the picture of
// a station (its arrow pointing away from the player) and the options panel for it offering "Dock*" and
// "Trade"; and an item tooltip of a weapon in a plain window.
// Against their stored pictures.
#include "core/process_values.h"
#include "core/task_pool.h"
#include "game/game_status.h"
#include "gui/input/controller_bindings.h"
#include "gui/input/input_device_manager.h"
#include "gui/toolkit/qvgui_factory.h"
#include "hud/action_interface.h"
#include "hud/hud_install.h"
#include "gui/widgets/qvgui_window.h"
#include "hud/item_tooltip.h"
#include "hud/target_interface.h"
#include "hud/target_options.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "rendering/object_scene_graph.h"
#include "rendering/rendering_manager.h"
#include "rendering/selection/target_markers.h"
#include "rendering/single_object_view.h"
#include "services/game_values.h"

#include "support/scoped_task_manager.h"
#include "widget_picture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

constexpr irr::u32 kWidth = 1024;
constexpr irr::u32 kHeight = 768;
constexpr int32_t kPlayerId = 500;
constexpr int32_t kStationId = 11;

class HudPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = OpenPictureWindow(kWidth, kHeight);
        ASSERT_NE(device, nullptr);
        gui = std::make_unique<PictureGui>(device);
        UseClientSkin(*gui, device);
        qvgui::InstallHud();
        dialogs = std::make_unique<qvgui::QVGUIFactory>(*gui->environment, "UI/XML/root.xml");
        ASSERT_TRUE(dialogs->loadRoot());
        // Only the panel under test shows.
        irr::gui::IGUIElement* root = gui->environment->getRootGUIElement();
        for (irr::u32 i = 0; i < root->getChildren().size(); ++i)
            root->getChildren()[i]->setVisible(false);

        InstallGameStatusServices();
        player = new Spaceship();
        player->SetId(kPlayerId);
        player->m_targetingRange = 1e6;
        addSob(player);
        SetPlayerShipId(kPlayerId);
        // The player's ship is cached per game-clock value: look it up afresh.
        ForgetPlayerShip();
        GameClock = 50000;
    }
    void TearDown() override
    {
        qvgui::ActionRegistry::Get().Clear();
        dialogs.reset();
        gui.reset();
        if (device)
            ClosePictureWindow(device);
        TargetId = 0;
        ClearAllSobs();
        SetPlayerShipId(0);
        QuickKeyTable.clear();
    }

    Item* addItem(int32_t id, int16_t type, int32_t typeCode, int32_t kind, int32_t quantity, double charge)
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        item->m_typeId = type;
        item->m_type = typeCode;
        item->m_kind = kind;
        item->m_name = "Item " + std::to_string(id);
        item->SetQuantity(quantity);
        item->m_flags = kItemEquipped;
        item->m_equippable = 1;
        item->m_maxCapacitance = 10;
        item->m_capacitance = charge;
        Item* raw = item.get();
        player->AddItem(std::move(item));
        return raw;
    }

    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<PictureGui> gui;
    std::unique_ptr<qvgui::QVGUIFactory> dialogs;
    Spaceship* player = nullptr;
};

TEST_F(HudPicture, TheActionBarShowsTenQuickKeysWithAReadyWeaponAndAChargingDroneBay)
{
    const input::ControllerBindingTable saved = input::ControllerBindings();
    input::ControllerBindings() = input::DefaultControllerBindings();
    input::InputDeviceManager devices(device);
    input::SetInputDeviceManager(&devices);
    GenericTaskManager pool(0);
    ScopedActiveTaskManager activePool(pool);
    Item* weapon = addItem(900, 40, 1, 1, 1, 10);
    Item* drones = addItem(901, 41, 12, 12, 5, 4);
    GetHotkeySlot(0) = QuickKeyRecord{40, weapon->m_itemId, weapon->m_name, weapon->m_kind, weapon->m_type, {}};
    GetHotkeySlot(2) = QuickKeyRecord{41, drones->m_itemId, drones->m_name, drones->m_kind, drones->m_type, {}};

    dialogs->CreateGuiDialog(L"actionBar");
    irr::gui::IGUIElement* bar = dialogs->GetTopLevelElementForGuiDialog("actionBar");
    ASSERT_NE(bar, nullptr);
    bar->setVisible(true);
    bar->setRelativePosition(irr::core::position2di(10, 10));
    // The first frame posts the grid's build; the main-thread queue runs it before the next.
    gui->draw(device->getVideoDriver(), kWidth, kHeight);
    pool.RunMainThreadTasks(GenericTaskManager::kMaxMainThreadTasksPerTurn);
    gui->draw(device->getVideoDriver(), kWidth, kHeight);
    ExpectMatchesReference(device->getVideoDriver(), gui->draw(device->getVideoDriver(), kWidth, kHeight),
                           "hud_action_bar");
    input::SetInputDeviceManager(nullptr);
    input::ControllerBindings() = saved;
}

TEST_F(HudPicture, TheTargetPanelDescribesAStationAndListsItsOptions)
{
    auto* station = new SpaceBase();
    station->SetId(kStationId);
    station->m_name = "Kestrel Port";
    station->m_x = 300;
    station->m_y = 400;
    station->m_targetOptions = {{"dock", "Dock*"}, {"trade", "Trade"}};
    // Of the player's owner: seen whatever the distance.
    station->m_ownerId = 3;
    player->m_ownerId = 3;
    // A lit block in the station's scene graph, which the target's picture draws with the arrow.
    irr::scene::ISceneManager* scene = device->getSceneManager();
    SetUpSceneGraphs();
    SetMarkerSceneManager(scene);
    rendering::RenderingManager rendering(device, nullptr);
    rendering::SingleObjectView view(&rendering, scene);
    rendering::SetSingleObjectView(&view);
    const uint32_t graph = CreateObjectSceneGraph(scene, scene->getRootSceneNode(), kGraphTypeObject, kGraphSizeSet);
    FindGraphRecord(graph)->Layout()->size = irr::core::vector3df(10, 10, 10);
    irr::scene::IMesh* mesh = scene->getGeometryCreator()->createCubeMesh(irr::core::vector3df(5, 5, 2.5f));
    scene->getMeshManipulator()->setVertexColors(mesh, irr::video::SColor(255, 90, 160, 220));
    irr::scene::IMeshSceneNode* block = scene->addMeshSceneNode(mesh, GetGraphRootNode(graph));
    mesh->drop();
    block->setRotation({0, 0, 30});
    block->getMaterial(0).ColorMaterial = irr::video::ECM_DIFFUSE_AND_AMBIENT;
    station->m_sceneObjectId = static_cast<int32_t>(graph);
    station->m_size = station->m_size2 = 16;
    addSob(station);
    TargetId = kStationId;
    ASSERT_EQ(GetTargetSob(), station);
    auto* target = new qvgui::TargetInterface(gui->environment->getBindingRegistry(), gui->environment);
    qvgui::ActionRegistry::Get().Set(qvgui::kTargetActionTag, target);

    for (const wchar_t* name : {L"targetFrame", L"targetInfoBox", L"targetOptionsPanel"})
        dialogs->CreateGuiDialog(name);
    irr::gui::IGUIElement* frame = dialogs->GetTopLevelElementForGuiDialog("targetFrame");
    irr::gui::IGUIElement* info = dialogs->GetTopLevelElementForGuiDialog("targetInfoBox");
    irr::gui::IGUIElement* panel = dialogs->GetTopLevelElementForGuiDialog("targetOptionsPanel");
    ASSERT_TRUE(frame && info && panel);
    for (irr::gui::IGUIElement* window : {frame, info, panel})
        window->setVisible(true);
    frame->setRelativePosition(irr::core::position2di(10, 10));
    info->setRelativePosition(irr::core::position2di(10, 110));
    panel->setRelativePosition(irr::core::position2di(240, 10));
    qvgui::QVGUITargetOptions* options = nullptr;
    for (irr::u32 i = 0; i < panel->getChildren().size(); ++i)
        if (auto* found = dynamic_cast<qvgui::QVGUITargetOptions*>(panel->getChildren()[i]))
            options = found;
    ASSERT_NE(options, nullptr);
    options->setReceived(true);
    target->update();
    options->rebuildButtons();
    // The first picture is drawn into a texture but not shown; the next one, a refresh later, shows.
    const Frame withoutPicture = gui->draw(device->getVideoDriver(), kWidth, kHeight);
    ASSERT_NE(target->previewTexture(), nullptr);
    GameClock += qvgui::TargetInterface::PreviewInterval() + 1;
    gui->draw(device->getVideoDriver(), kWidth, kHeight);
    const Frame stationShown = gui->draw(device->getVideoDriver(), kWidth, kHeight);
    ExpectMatchesReference(device->getVideoDriver(), stationShown, "hud_target_panel");

    // A new target with nothing in the scene yet: the station's picture does not stay under its name.
    auto* newcomer = new Spaceship();
    newcomer->SetId(kStationId + 1);
    newcomer->m_name = "Drifter";
    newcomer->m_ownerId = 3;
    newcomer->m_sceneObjectId = -1;
    addSob(newcomer);
    TargetId = newcomer->m_id;
    target->update();
    GameClock += qvgui::TargetInterface::PreviewInterval() + 1;
    const Frame newcomerShown = gui->draw(device->getVideoDriver(), kWidth, kHeight);
    // The picture's pixels: where the frame with the picture differs from the one before it.
    size_t picturePixels = 0;
    size_t picturePixelsLeft = 0;
    for (size_t i = 0; i < stationShown.pixels.size(); ++i)
    {
        if (stationShown.pixels[i] == withoutPicture.pixels[i])
            continue;
        ++picturePixels;
        picturePixelsLeft += newcomerShown.pixels[i] == stationShown.pixels[i];
    }
    ASSERT_GT(picturePixels, 100u) << "the station's picture shows";
    EXPECT_LT(picturePixelsLeft * 4, picturePixels) << "the station's picture stays under the new target";
    qvgui::ActionRegistry::Get().Clear();

    station->m_sceneObjectId = -1;
    ReleaseObjectSceneGraph(graph);
    DrainDeletedNodes();
    ReleaseAllTargetMarkers();
    SetMarkerSceneManager(nullptr);
    rendering::SetSingleObjectView(nullptr);
}

TEST_F(HudPicture, AnItemTooltipShowsAWeaponWithItsModsAndDescription)
{
    player->m_name = "Wayfarer";
    Item* weapon = addItem(900, 77, 1, 1, 1, 10);
    weapon->m_name = "Ion Lance";
    weapon->m_qualityTier = 3;
    weapon->m_techLevel = 12;
    weapon->m_weight = 2400;
    weapon->m_size = 3;
    weapon->m_durability = 45;
    weapon->m_maxDurability = 60;
    weapon->m_tags = {"Stormcaller"};
    // A forged mod at level 2 and a plain one: each name line with the mod's text below it.
    ModContainer::Instance().Replace({{0x4, {"Focus", "Hits harder.", "Hits far harder."}},
                                      {0x10, {"Coolant", "Runs cooler between shots.", ""}}});
    weapon->m_mods.mods = 0x4 | 0x10;
    weapon->m_mods.forgedMod = 0x4;
    weapon->m_mods.forgeLevel = 2;
    ItemDescriptionCache::Get(77) = {"Energy Weapon", "A beam of charged ions that strips shields."};

    auto* window = gui->environment->addCustomWindow(irr::core::recti(10, 10, 310, 250), false, L"", 0, nullptr, -1);
    auto* tooltip = new qvgui::QVGUIItemTooltip(gui->environment, window, irr::core::recti(8, 8, 292, 232));
    tooltip->drop();
    irr::core::dimension2di wanted;
    struct Sizer : qvgui::SlotHolder
    {
        irr::core::dimension2di* size;
        void take(const irr::core::dimension2di& given) { *size = given; }
    } sizer;
    sizer.size = &wanted;
    tooltip->content_size.connect(&sizer, &Sizer::take);
    tooltip->setItemId(900);
    tooltip->setContainerId(kPlayerId);
    tooltip->rebuild();
    // The window fits the content, as the floating tooltip does.
    window->setRelativePosition(irr::core::recti(10, 10, 10 + wanted.Width + 16, 10 + wanted.Height + 16));
    tooltip->setRelativePosition(irr::core::recti(8, 8, 8 + wanted.Width, 8 + wanted.Height));
    tooltip->rebuild();
    gui->draw(device->getVideoDriver(), kWidth, kHeight);
    ExpectMatchesReference(device->getVideoDriver(), gui->draw(device->getVideoDriver(), kWidth, kHeight),
                           "hud_item_tooltip");
    ItemDescriptionCache::Clear();
    ModContainer::Instance().Replace({});
}

} // namespace

// The 2D galaxy map on the null device: the wheel within the zoom's range, a double click that selects, plans
// a path and engages the autopilot, a route result with no dialog to take it that frees the map to plan again,
// the context menu's entries and the tooltip's jump line.
#include "galaxy_map_fixture.h"

#include "game/autopilot.h"
#include "gui/toolkit/qvgui_element_slots.h"
#include "maps/galaxy_map_2d.h"
#include "maps/galaxy_map_nodes.h"

#include <algorithm>
#include <cmath>

using irr::core::recti;
using qvgui::QVGUI2DGalaxyMap;

namespace
{

irr::SEvent WheelEvent(float wheel, irr::s32 x, irr::s32 y)
{
    irr::SEvent event = MouseEvent(irr::EMIE_MOUSE_WHEEL, x, y);
    event.MouseInput.Wheel = wheel;
    return event;
}

class GalaxyMap2DTest : public RowOfGalaxiesTest<QVGUI2DGalaxyMap>
{
protected:
    // The nodes of layer 0 as the node task gives them, drawn until the picture settled on the zoom.
    void GiveNodes()
    {
        {
            ReadLockedGalaxies held;
            auto nodes = qvgui::BuildGalaxyNodes(held.get(), 0, false, {}, {});
            map->takeNodes(nodes);
        }
        for (int frame = 0; frame < 100 && map->layerTransition() != qvgui::LayerTransition::None; ++frame)
            map->draw();
        ASSERT_EQ(map->layerTransition(), qvgui::LayerTransition::None);
    }

    // The screen point of a galaxy at the map's current view.
    irr::core::position2di At(float x, float y) const
    {
        const qvgui::MapView v = map->view();
        return {static_cast<irr::s32>(std::lround((x * 100.0f - v.centreX) * v.scale + v.left + v.width * 0.5f)),
                static_cast<irr::s32>(std::lround((y * 100.0f - v.centreY) * v.scale + v.top + v.height * 0.5f))};
    }
};

TEST_F(GalaxyMap2DTest, TheScaleIsTheZoomSquaredAndTheWheelStaysInRange)
{
    GiveNodes();
    // The default stored zoom is 10.
    map->applySavedView();
    EXPECT_FLOAT_EQ(map->zoom(), 2.5f);
    EXPECT_FLOAT_EQ(map->scale(), 6.25f);

    environment().postEventFromUser(WheelEvent(1.0f, 100, 100));
    EXPECT_FLOAT_EQ(map->zoom(), 2.5f);
    for (int i = 0; i < 60; ++i)
        environment().postEventFromUser(WheelEvent(-1.0f, 100, 100));
    EXPECT_FLOAT_EQ(map->zoom(), 0.5f);
    EXPECT_FLOAT_EQ(config.Settings().guiGalaxyMapZoom, 0.5f);
}

TEST_F(GalaxyMap2DTest, DoubleClickSelectsPlansThePathAndMarksItsLinks)
{
    GiveNodes();
    ASSERT_EQ(map->nodes().size(), 3u);
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_DOUBLE_CLICK, At(0.2f, 0.0f).X, At(0.2f, 0.0f).Y));
    EXPECT_EQ(map->getSelectedGalaxy(), 3);
    EXPECT_EQ(map->path().target, 3);
    ASSERT_TRUE(map->path().searchRunning);

    // No dialog holds the map: the result is dropped, and the map may plan again.
    PumpUntil([&] { return !map->path().searchRunning; });
    EXPECT_TRUE(map->path().pairs.empty());

    std::vector<int32_t> route = {1, 2, 3};
    map->setPathResult(route);
    EXPECT_TRUE(route.empty()) << "the map takes the ids";
    PumpUntil([&]
    {
        // Route marks are recomputed at most every 100 ms of the game clock.
        GameClock += 150;
        map->GalaxyMapNewFrame();
        return (map->nodes()[0].links[0].flags & qvgui::kOnPath) != 0;
    });
    EXPECT_NE(map->nodes()[1].links[1].flags & qvgui::kOnPath, 0u);
    AutopilotStop();
}

// The three strings a right click gives the layout's context menu.
class MenuRecorder : public sigslot::has_slots<>
{
public:
    void Text(const irr::core::stringw& text) { texts = text.c_str(); }
    void Data(const irr::core::stringw& data) { this->data = data.c_str(); }
    void Popup(const irr::core::stringw& at) { position = at.c_str(); }
    std::wstring texts, data, position;
};

std::wstring sharedText;

TEST_F(GalaxyMap2DTest, RightClickOpensTheMenuAndItsEntriesActOnTheSelection)
{
    {
        WriteLockedGalaxies held;
        held.get()[2].owningTeamId = 6;
    }
    GiveNodes();
    MenuRecorder menu;
    map->map_context_text.connect(&menu, &MenuRecorder::Text);
    map->map_context_data.connect(&menu, &MenuRecorder::Data);
    map->map_context_popup.connect(&menu, &MenuRecorder::Popup);
    const irr::core::position2di second = At(0.1f, 0.0f);
    environment().postEventFromUser(MouseEvent(irr::EMIE_RMOUSE_LEFT_UP, second.X, second.Y));
    EXPECT_EQ(map->getSelectedGalaxy(), 2);
    EXPECT_EQ(menu.data, L"0|1|2|3|") << "an owned galaxy offers its team";
    EXPECT_EQ(std::count(menu.texts.begin(), menu.texts.end(), L'|'), 3);
    EXPECT_EQ(menu.position, std::to_wstring(second.X) + L"|" + std::to_wstring(second.Y));

    map->OnMenuMap(L"1");
    EXPECT_EQ(AvoidedGalaxies.count(2), 1u);
    map->OnMenuMap(L"1");
    EXPECT_EQ(AvoidedGalaxies.count(2), 0u) << "the entry toggles";
    map->OnMenuMap(L"2");
    EXPECT_EQ(AvoidedTeams.count(6), 1u);
    map->OnMenuMap(L"2");
    EXPECT_TRUE(AvoidedTeams.empty());

    sharedText.clear();
    map->OnMenuMap(L"3");
    EXPECT_TRUE(sharedText.empty()) << "no chat: nothing is shared";
    qvgui::GetGalaxyMapHooks().shareToChat = [](const std::wstring& text) { sharedText = text; };
    map->OnMenuMap(L"3");
    EXPECT_EQ(sharedText, L"@[Row 2]");
    qvgui::GetGalaxyMapHooks().shareToChat = nullptr;

    map->OnMenuMap(L"7");
    EXPECT_TRUE(Autopilot().route.empty()) << "an unknown entry does nothing";
    map->OnMenuMap(L"0");
    EXPECT_EQ(std::vector<int32_t>(Autopilot().route.begin(), Autopilot().route.end()), (std::vector<int32_t>{2}));
    EXPECT_EQ(map->path().target, 2);
    AutopilotStop();
}

TEST_F(GalaxyMap2DTest, TooltipTellsTheSelectionsJumpsOnceItsSearchEnds)
{
    GiveNodes();
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, At(0.2f, 0.0f).X, At(0.2f, 0.0f).Y));
    ASSERT_TRUE(map->path().searchRunning);
    map->buildTooltip(3);
    EXPECT_STREQ(map->getToolTipText().c_str(), L"Row 3");
    EXPECT_EQ(std::wstring(map->getToolTipBodyText().c_str()).find(L"Jump"), std::wstring::npos)
        << "no jump line while the search runs";

    std::vector<int32_t> route = {1, 2, 3};
    map->setPathResult(route);
    map->buildTooltip(3);
    EXPECT_NE(std::wstring(map->getToolTipBodyText().c_str()).find(L"Jump Distance: 2\n"), std::wstring::npos);
    // Galaxy 2 avoided: no route leads to 3 any more.
    {
        WriteLockedGalaxies held;
        AvoidedGalaxies.insert(2);
    }
    ForgetGalaxyRouteLength();
    std::vector<int32_t> none;
    map->setPathResult(none);
    map->buildTooltip(3);
    EXPECT_NE(std::wstring(map->getToolTipBodyText().c_str()).find(L"No Valid Path\n"), std::wstring::npos);
    {
        WriteLockedGalaxies held;
        AvoidedGalaxies.clear();
    }
    ForgetGalaxyRouteLength();
}

} // namespace

namespace
{

TEST_F(GalaxyMap2DTest, OnlyThePlayersMapWritesTheLayerAndHeaderIntoTheDialogTitle)
{
    qvgui::BindingRegistry& registry = environment().getBindingRegistry();
    qvgui::registerElementSlots(registry);
    auto* title = new qvgui::QVGUIElement(qvgui::EQVGUIET_LAST, &environment(), nullptr, -1, recti(0, 0, 200, 20));
    title->setIdName("galaxyMapTitle");
    title->drop();
    const Region* layer = FindRegion(0);
    ASSERT_NE(layer, nullptr);

    // The title element comes after the map: the binding waits for it.
    map->setIdName("galaxyMap");
    map->registerSignals();
    title->registerSignals();
    map->draw();
    EXPECT_EQ(std::wstring(title->getText()), layer->name + L" - id_gal_map_header");

    title->setText(L"");
    auto* slaveJumpMap = new QVGUI2DGalaxyMap(&environment(), environment().getRootGUIElement(), 2, recti(0, 0, 256, 256));
    slaveJumpMap->drop();
    slaveJumpMap->slaveJumpMap = true;
    slaveJumpMap->setIdName("slaveJumpGalaxyMap");
    slaveJumpMap->registerSignals();
    slaveJumpMap->draw();
    EXPECT_STREQ(title->getText(), L"") << "the slave-jump map keeps its own dialog's caption";
}

} // namespace

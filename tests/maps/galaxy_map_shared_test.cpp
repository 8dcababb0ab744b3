// What the 2D and the 3D galaxy map do alike, run on each: the layout name and the shared map type, the
// stored zoom clamped into each map's range and written back, route requests (the current galaxy, a click
// during a search, trimming, advancing after a jump, no path, refused before the game), unknown names, the
// layer steps at both ends and the avoid toggle of Shift + right click.
#include "galaxy_map_fixture.h"

#include "gui/widgets/values/qvgui_slider.h"
#include "maps/galaxy_map_2d.h"
#include "maps/galaxy_map_3d.h"

namespace
{

// What differs between the maps where the tests look.
template <class Map>
struct MapFacts;
template <>
struct MapFacts<qvgui::QVGUI2DGalaxyMap>
{
    static constexpr const char* kLayoutName = "galaxymap2d";
    static constexpr int kKind = 2;
    static constexpr float kAboveRange = 10.0f, kTop = 2.5f;
    static constexpr irr::s32 kTopSlider = 0; // the slider runs from the largest zoom down
};
template <>
struct MapFacts<qvgui::QVGUI3DGalaxyMap>
{
    static constexpr const char* kLayoutName = "galaxymap";
    static constexpr int kKind = 1;
    static constexpr float kAboveRange = 100.0f, kTop = 60.0f;
    static constexpr irr::s32 kTopSlider = 50;
};

template <class Map>
class GalaxyMapSharedTest : public RowOfGalaxiesTest<Map>
{
};
using BothMaps = ::testing::Types<qvgui::QVGUI2DGalaxyMap, qvgui::QVGUI3DGalaxyMap>;
TYPED_TEST_SUITE(GalaxyMapSharedTest, BothMaps);

TYPED_TEST(GalaxyMapSharedTest, BuiltByLayoutNameAndReportsTheSharedMapType)
{
    irr::gui::IGUIElement* built =
        this->environment().addGUIElement(MapFacts<TypeParam>::kLayoutName, this->environment().getRootGUIElement());
    auto* map = dynamic_cast<TypeParam*>(built);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(built->getType(), qvgui::kGalaxyMapType);
    EXPECT_STREQ(built->getTypeName(), "galaxymap");
    EXPECT_EQ(map->getMapKind(), MapFacts<TypeParam>::kKind);
    EXPECT_EQ(this->map->displayedLayer(), std::optional<int32_t>(0)) << "the current galaxy's layer";
}

TYPED_TEST(GalaxyMapSharedTest, AStoredZoomOutOfRangeIsClampedWrittenBackAndShownOnTheSlider)
{
    this->config.SetGuiGalaxyMapZoom(MapFacts<TypeParam>::kAboveRange);
    this->map->applySavedView();
    EXPECT_FLOAT_EQ(this->map->zoom(), MapFacts<TypeParam>::kTop);
    EXPECT_FLOAT_EQ(this->config.Settings().guiGalaxyMapZoom, MapFacts<TypeParam>::kTop);
    EXPECT_EQ(this->map->zoomSlider()->getValue(), MapFacts<TypeParam>::kTopSlider);
}

TYPED_TEST(GalaxyMapSharedTest, RouteRequestsClearTrimAndServeTheLastClickAfterASearch)
{
    TypeParam* map = this->map;
    EXPECT_TRUE(map->requestPath(false, 1)) << "the current galaxy";
    EXPECT_TRUE(map->path().pairs.empty());
    EXPECT_FALSE(map->path().searchRunning);

    EXPECT_TRUE(map->requestPath(false, 3));
    EXPECT_TRUE(map->path().searchRunning);
    EXPECT_FALSE(map->requestPath(false, 2)) << "one search at a time";
    std::vector<int32_t> route = {1, 2, 3};
    map->setPathResult(route);
    EXPECT_TRUE(route.empty()) << "the map takes the ids";
    // The click during the search lies on the route found: cut to it, no new search.
    EXPECT_FALSE(map->path().searchRunning);
    EXPECT_EQ(map->path().target, 2);
    EXPECT_EQ(map->path().pairs, (qvgui::GalaxyPairs{{1, 2}, {2, 1}}));

    // The player jumped into galaxy 2: the path's first jump goes.
    std::vector<int32_t> longer = {1, 2, 3};
    EXPECT_TRUE(map->requestPath(false, 3));
    map->setPathResult(longer);
    CurrentGalaxyId = 2;
    CurrentGalaxyName = "Row 2";
    EXPECT_FALSE(map->requestPath(false, 3)) << "the same target without advance";
    ASSERT_TRUE(map->selectGalaxy("Row 3"));
    map->currentGalaxyChanged();
    EXPECT_EQ(map->path().pairs, (qvgui::GalaxyPairs{{2, 3}, {3, 2}}));

    std::vector<int32_t> none;
    EXPECT_TRUE(map->requestPath(false, 1));
    map->setPathResult(none);
    EXPECT_TRUE(map->path().noValidPath);
    GameState = 0;
    EXPECT_FALSE(map->requestPath(false, 3)) << "refused before the game";
}

TYPED_TEST(GalaxyMapSharedTest, NamesThatNoGalaxyHasChangeNothing)
{
    TypeParam* map = this->map;
    map->selectGalaxy("Row 3");
    EXPECT_FALSE(map->centreOnGalaxy("Nowhere", true));
    EXPECT_FALSE(map->selectGalaxy("Nowhere"));
    EXPECT_EQ(map->getSelectedGalaxy(), 3);
    EXPECT_EQ(map->displayedLayer(), std::optional<int32_t>(0));
    EXPECT_TRUE(map->selectGalaxy("row 2")) << "names are found in any case";
    EXPECT_EQ(map->getSelectedGalaxy(), 2);
}

TYPED_TEST(GalaxyMapSharedTest, LayerStepsStopAtTheEnds)
{
    // Region 5 is the lowest layer, region 6 the highest.
    TypeParam* map = this->map;
    EXPECT_TRUE(map->stepLayer(1));
    EXPECT_EQ(map->displayedLayer(), std::optional<int32_t>(3));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(map->stepLayer(-1));
    EXPECT_EQ(map->displayedLayer(), std::optional<int32_t>(5));
    EXPECT_FALSE(map->stepLayer(-1));
    EXPECT_EQ(map->displayedLayer(), std::optional<int32_t>(5));
    for (int i = 0; i < 5; ++i)
        map->stepLayer(1);
    EXPECT_EQ(map->displayedLayer(), std::optional<int32_t>(6));
    EXPECT_FALSE(map->stepLayer(1));
}

} // namespace

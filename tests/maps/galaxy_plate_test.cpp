// The galaxy plate on the null device: its texts for a known, a layered and an unknown galaxy, following the
// current galaxy only while it tracks it, the active look, its clicks and the attributes a layout gives.
#include "game/universe/universe_info.h"
#include "gui/bound_values/bound_values.h"
#include "hud/action_button.h"
#include "maps/galaxy_plate.h"
#include "maps/maps_install.h"
#include "services/game_values.h"

#include "gui/gui_events.h"
#include "gui/widget_fixtures.h"

#include <IAttributes.h>
#include <IFileSystem.h>

#include <gtest/gtest.h>

using irr::core::recti;
using qvgui::galaxyplate::QVGUIGalaxyPlate;

namespace
{

// Drives one galaxy plate through its public calls and compares what it shows and signals. The
// plate takes its texts from process-wide state: CurrentGalaxyId, the locked galaxy table and
// mapLayers, which SetUp fills and TearDown empties so that no test sees another's data. A new id
// reaches an existing plate only through the GalaxyChanged signal, so a test writes the id first
// and emits afterwards. Mouse events go straight into OnEvent, and the two counters here receive
// the click signals.
class Clicks : public sigslot::has_slots<>
{
public:
    void Left() { ++left; }
    void Right() { ++right; }
    int left = 0;
    int right = 0;
};

class GalaxyPlateTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    void SetUp() override
    {
        bound::RegisterGameValues(environment().getBindingRegistry());
        layer.name = L"Outer Rim";
        layer.regionId = 4;
        layer.mapLayer = 0;
        // mapLayers gets the address of a fixture member, so TearDown has to clear it before the
        // fixture is destroyed.
        mapLayers.push_back(&layer);
        WriteLockedGalaxies held;
        held.get().clear();
        held.get()[7] = Galaxy(7, "Veyra", 4);
        // Region 9 belongs to no entry in mapLayers, which holds region 4 alone; this galaxy
        // exercises the default title.
        held.get()[8] = Galaxy(8, "Lonely", 9);
    }
    void TearDown() override
    {
        // Widgets go first, while the layers and galaxies they were built from still exist.
        environment().clear();
        mapLayers.clear();
        WriteLockedGalaxies held;
        held.get().clear();
        CurrentGalaxyId = 0;
    }
    static GalaxyRecord Galaxy(int32_t id, const char* name, int8_t region)
    {
        GalaxyRecord g;
        g.id = id;
        g.name = name;
        g.regionId = region;
        return g;
    }
    QVGUIGalaxyPlate* MakePlate()
    {
        auto* plate = new QVGUIGalaxyPlate(&environment(), environment().getRootGUIElement(), recti(10, 10, 170, 40));
        // The parent took its own reference in the constructor, so this gives up only the
        // creator's; the returned pointer stays valid as long as the root keeps the plate.
        plate->drop();
        return plate;
    }
    Region layer;
};

TEST_F(GalaxyPlateTest, NamesTheCurrentGalaxyUnderItsLayerAndFollowsItWhileTracking)
{
    CurrentGalaxyId = 7;
    QVGUIGalaxyPlate* plate = MakePlate();
    EXPECT_STREQ(plate->galaxyNameText(), L"Veyra");
    EXPECT_STREQ(plate->layerNameText(), L"Outer Rim");
    EXPECT_STREQ(plate->layerIdText(), L"4");

    CurrentGalaxyId = 8;
    bound::GalaxyChanged.emit();
    EXPECT_STREQ(plate->galaxyNameText(), L"Lonely") << "a layer no map has: the name under the default title";
    EXPECT_STREQ(plate->layerNameText(), L"Galaxy Info");
    EXPECT_STREQ(plate->layerIdText(), L"");

    // No table entry has id 99, so even the name falls back to a fixed text.
    CurrentGalaxyId = 99;
    bound::GalaxyChanged.emit();
    EXPECT_STREQ(plate->galaxyNameText(), L"No current galaxy");

    plate->trackCurrentGalaxy = false;
    CurrentGalaxyId = 7;
    bound::GalaxyChanged.emit();
    EXPECT_STREQ(plate->galaxyNameText(), L"No current galaxy") << "not tracking: unchanged";
}

TEST_F(GalaxyPlateTest, ActiveLookAndClicks)
{
    QVGUIGalaxyPlate* plate = MakePlate();
    plate->GalaxyPlateSetActive(true);
    EXPECT_TRUE(plate->iconButton()->isLocallyActive());
    plate->GalaxyPlateSetActive(true);
    EXPECT_TRUE(plate->isActive());
    // toggleActive returns the new state: the plate is active here, so the first call gives false
    // and the second true.
    EXPECT_FALSE(plate->toggleActive());
    EXPECT_TRUE(plate->toggleActive());
    EXPECT_TRUE(plate->iconButton()->isLocallyActive());

    Clicks clicks;
    plate->clicked.connect(&clicks, &Clicks::Left);
    plate->right_clicked.connect(&clicks, &Clicks::Right);
    // The plate spans x 10 to 170 and y 10 to 40, so (20, 20) is inside it and (500, 500) is
    // outside.
    EXPECT_TRUE(plate->OnEvent(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 20, 20)));
    EXPECT_TRUE(plate->isPressed());
    EXPECT_TRUE(plate->OnEvent(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 500, 500))) << "a release anywhere is taken";
    EXPECT_FALSE(plate->isPressed());
    plate->OnEvent(MouseEvent(irr::EMIE_RMOUSE_PRESSED_DOWN, 500, 500));
    plate->OnEvent(MouseEvent(irr::EMIE_RMOUSE_PRESSED_DOWN, 20, 20));
    EXPECT_EQ(clicks.left, 1);
    EXPECT_EQ(clicks.right, 1) << "a right press counts only inside";
}

TEST_F(GalaxyPlateTest, ALayoutThatOmitsTheFlagsTurnsThemOff)
{
    qvgui::InstallMaps(nullptr);
    auto* built = dynamic_cast<QVGUIGalaxyPlate*>(
        environment().addGUIElement("galaxyplate", environment().getRootGUIElement()));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getType(), QVGUIGalaxyPlate::kType);
    EXPECT_TRUE(built->pressable && built->trackCurrentGalaxy) << "made in code: both on";
    // A flag missing from the attributes reads as false and overwrites the true set at
    // construction. The set comes from a create call, so the test drops it itself.
    irr::io::IAttributes* attributes = environment().getFileSystem()->createEmptyAttributes();
    built->deserializeAttributes(attributes);
    attributes->drop();
    EXPECT_FALSE(built->pressable);
    EXPECT_FALSE(built->trackCurrentGalaxy);
    built->OnEvent(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 20, 20));
    EXPECT_FALSE(built->isPressed());
}

} // namespace

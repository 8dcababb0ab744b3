// The 2D map's window: where each size mode puts it, the size buttons' transitions, and the map in a real
// window on the null device (full screen with its shade and back, moves and resizes, a static map, the
// closed dialog, the stored mode).
#include "galaxy_map_fixture.h"

#include "core/config.h"
#include "maps/galaxy_map_2d.h"
#include "maps/galaxy_map_base.h"
#include "maps/galaxy_map_nodes.h"
#include "maps/galaxy_map_size_modes.h"
#include "maps/galaxy_map_tasks.h"
#include "maps/maps_install.h"

#include "gui/widget_fixtures.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_window.h"
#include "gui/widgets/values/qvgui_slider.h"
#include "support/scoped_task_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using irr::core::recti;
using qvgui::QVGUI2DGalaxyMap;

namespace
{

// The expected rectangles follow from fixed sizes: the normal window is 256 wide and 278 high, the
// double one 512 by 534, in both cases the map's square plus 22 for the title bar. The window
// keeps the corner of the map nearest to a corner of the area and grows away from it, so it does
// not jump across the screen when the size changes.
TEST(GalaxyMapSizeModes, WindowRectanglePerMode)
{
    const recti area(0, 0, 1000, 800);
    struct Case
    {
        // A mode is passed with the mode being left, because leaving full screen (current 2)
        // anchors on beforeFull instead of the map's present rectangle. An empty stored means that
        // no rectangle was kept for the mode, and an empty expected means that the window must not
        // be moved.
        const char* name;
        int mode, current;
        recti map, beforeFull;
        std::optional<recti> stored;
        std::optional<recti> expected;
    };
    // First row: left is 100 - 5 = 95 and top is 150 - 22 = 128, then 256 and 278 are added for
    // 351 and 406. Second row: the right edge 900 + 5 = 905 and the bottom 700 stay, so left is
    // 905 - 512 = 393 and top is 700 - 534 = 166. In the clipped row the top would be 10 - 22 =
    // -12. Clipping cuts it to 0 and leaves the bottom at -12 + 278 = 266, so the window gets
    // shorter and is not pushed down.
    const Case cases[] = {
        // The window's edges are the map's, 5 pixels further out at the sides.
        {"normal grows right and down from a map in the top left", 0, 3, {100, 150, 300, 350}, {}, {},
         recti(95, 128, 351, 406)},
        {"double grows left and up from a map in the bottom right", 1, 0, {700, 500, 900, 700}, {}, {},
         recti(393, 166, 905, 700)},
        {"back from full screen anchors on the map before it", 0, 2, {5, 22, 995, 795}, {600, 100, 800, 300}, {},
         recti(549, 78, 805, 356)},
        {"the title bar is clipped at the top of the area", 0, 0, {10, 10, 100, 100}, {}, {}, recti(5, 0, 261, 266)},
        {"a stored rectangle is clipped", 1, 0, {}, {}, recti(-10, -10, 300, 900), recti(0, 0, 300, 800)},
        {"full screen takes the area", 2, 0, {10, 10, 100, 100}, {}, {}, area},
        {"custom without a stored rectangle keeps the map's", 3, 2, {5, 22, 995, 795}, {}, {}, recti(5, 22, 995, 795)},
        {"an unknown mode moves nothing", 7, 0, {10, 10, 100, 100}, {}, {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvgui::MapWindowRectForMode(c.mode, c.current, c.map, c.beforeFull, c.stored, area), c.expected)
            << c.name;
}

// The arguments are the button's mode, the current mode and the mode before it. The previous mode
// matters only when the full-screen button is pressed in full screen. The other two buttons fall
// back to custom (3) when their own mode is active.
TEST(GalaxyMapSizeModes, SizeButtonsAndStoredModes)
{
    using qvgui::NextSizeModeForButton;
    EXPECT_EQ(NextSizeModeForButton(0, 1, 0), 0);
    EXPECT_EQ(NextSizeModeForButton(0, 0, 1), 3) << "the active mode's button gives the custom size";
    EXPECT_EQ(NextSizeModeForButton(1, 1, 0), 3);
    EXPECT_EQ(NextSizeModeForButton(2, 3, 0), 2);
    EXPECT_EQ(NextSizeModeForButton(2, 2, 1), 1) << "full screen returns to the previous mode";
    // Values out of range give the normal size, not the nearest mode: 4 becomes 0 and not 3.
    for (const int bad : {-1, 4, 1000})
        EXPECT_EQ(qvgui::ClampMapSizeMode(bad), 0);
    EXPECT_EQ(qvgui::ClampMapSizeMode(3), 3);
}

// The player's map in its window, with the usable area and the full-screen shade as dialogs.
class GalaxyMapWindowTest : public MapsTestEnvironment
{
protected:
    // The base environment must be up first, since the windows are created under its root element.
    // Each drop() gives up the creator's reference. The parent holds its own, so the raw pointers
    // stay valid while the element remains in the tree.
    void SetUp() override
    {
        MapsTestEnvironment::SetUp();
        irr::gui::IGUIElement* root = environment().getRootGUIElement();
        area = new qvgui::QVGUIWindow(&environment(), root, -1, recti(0, 0, 1000, 800), 0);
        area->drop();
        shade = new qvgui::QVGUIWindow(&environment(), root, -1, recti(0, 0, 1000, 800), 0);
        shade->drop();
        // Starts hidden, so a later isVisible() can only come from the map having shown it.
        shade->setVisible(false);
        window = new qvgui::QVGUIWindow(&environment(), root, -1, recti(100, 100, 366, 383), 0);
        window->drop();
        map = new QVGUI2DGalaxyMap(&environment(), window, 1, recti(5, 22, 261, 278));
        map->drop();
        // The map finds its dialogs by name through this function, which stands in for the game's
        // layout. Other names give null. The lambda captures the fixture, so it must not outlive
        // it.
        qvgui::SetGalaxyMapDialogFinder([this](const std::string& name) -> irr::gui::IGUIElement*
        {
            if (name == "floatyContainer")
                return area;
            if (name == "spacePanelShade")
                return shade;
            return name == "galaxyMapDialog" ? window : nullptr;
        });
        map->draw(); // the first draw takes the window's place without changing the mode
    }

    void TearDown() override
    {
        // Removed before the environment goes down, because the finder refers to this fixture and
        // its windows.
        qvgui::SetGalaxyMapDialogFinder(nullptr);
        MapsTestEnvironment::TearDown();
    }

    qvgui::QVGUIWindow* area = nullptr;
    qvgui::QVGUIWindow* shade = nullptr;
    qvgui::QVGUIWindow* window = nullptr;
    QVGUI2DGalaxyMap* map = nullptr;
};

// Going to full screen and back must restore everything the mode changed: rectangle, shade,
// movability and the stored setting. The draws in between matter, since drawing is where the map
// notices that its window has another rectangle.
TEST_F(GalaxyMapWindowTest, FullScreenWithItsShadeAndBackToTheNormalSize)
{
    EXPECT_EQ(map->sizeMode(), 0);
    // The first draw gave the window the normal size: 256 wide, the map's 256 high below the title bar.
    const recti windowed = window->getRelativePosition();
    EXPECT_EQ(windowed, recti(100, 100, 356, 378));
    map->toggleFullScreen();
    EXPECT_EQ(map->sizeMode(), 2);
    EXPECT_EQ(window->getRelativePosition(), recti(0, 0, 1000, 800));
    EXPECT_TRUE(shade->isVisible());
    EXPECT_FALSE(window->isMovable());
    EXPECT_FALSE(window->getDrawBackground());
    EXPECT_EQ(config.Settings().guiGalaxyMapWindowScale, 2);
    // The window has just gone from 256x278 to 1000x800. If the map took that for a resize by the
    // player, the mode would turn to custom (3) here.
    map->draw();
    EXPECT_EQ(map->sizeMode(), 2) << "the mode's own resize is no user resize";

    map->toggleFullScreen();
    EXPECT_EQ(map->sizeMode(), 0);
    // Anchored where the window was before full screen.
    EXPECT_EQ(window->getRelativePosition(), windowed);
    EXPECT_FALSE(shade->isVisible());
    EXPECT_TRUE(window->isMovable());
    EXPECT_EQ(window->getAnimatorCount(), 1u) << "the windowed player's map fades on hover";
    EXPECT_EQ(config.Settings().guiGalaxyMapWindowScale, 0);
}

// The map tells a move from a resize by the window's size: the same size at another place keeps
// the mode and updates its stored rectangle, another size makes the mode custom.
TEST_F(GalaxyMapWindowTest, MovingKeepsTheModeResizingMakesItCustom)
{
    const irr::core::dimension2di size = window->getRelativePosition().getSize();
    window->setRelativePosition(recti(irr::core::position2di(200, 150), size));
    map->draw();
    EXPECT_EQ(map->sizeMode(), 0);
    // Asking for the active mode again applies its stored rectangle. Without the update made in
    // the draw above, the window would go back to (100, 100).
    map->setSizeMode(0);
    EXPECT_EQ(window->getRelativePosition(), recti(irr::core::position2di(200, 150), size))
        << "the moved place is the mode's stored rectangle";
    map->draw();

    // The window is now 400x350. The map fills it with 5 pixels left at the sides and the bottom
    // and 22 at the top, hence 400 - 5 = 395 and 350 - 5 = 345.
    window->setRelativePosition(recti(200, 150, 600, 500));
    map->draw();
    EXPECT_EQ(map->sizeMode(), 3);
    EXPECT_EQ(map->getRelativePosition(), recti(5, 22, 395, 345));
    map->sizeButtonClicked(1);
    EXPECT_EQ(map->sizeMode(), 1);
    EXPECT_EQ(window->getRelativePosition().getWidth(), 512);
    map->sizeButtonClicked(1);
    EXPECT_EQ(map->sizeMode(), 3) << "the active mode's button gives the custom size";
}

// The shade is a child of the root and not of the window, so hiding the window does not hide it.
// The per-frame call has to do that, and the next draw has to bring it back without the mode being
// chosen again.
TEST_F(GalaxyMapWindowTest, ClosingTheDialogHidesTheShadeAndTheNextDrawShowsItAgain)
{
    map->setSizeMode(2);
    map->draw();
    window->setVisible(false);
    map->GalaxyMapNewFrame();
    EXPECT_FALSE(shade->isVisible());
    window->setVisible(true);
    map->draw();
    EXPECT_TRUE(shade->isVisible());
    EXPECT_EQ(map->sizeMode(), 2);
}

// Restoring goes through the same clamp as the mode itself: 9 is no mode, so the map goes to
// normal and the setting is corrected. A static map refuses each change of mode, whether asked for
// directly or by the full-screen toggle.
TEST_F(GalaxyMapWindowTest, StoredModesAreRestoredClampedAndAStaticMapKeepsItsPlace)
{
    config.SetGuiGalaxyMapWindowScale(2);
    map->applySavedView();
    EXPECT_EQ(map->sizeMode(), 2);
    config.SetGuiGalaxyMapWindowScale(9);
    map->applySavedView();
    EXPECT_EQ(map->sizeMode(), 0);
    EXPECT_EQ(config.Settings().guiGalaxyMapWindowScale, 0) << "written back clamped";

    map->staticMap = true;
    const recti before = window->getRelativePosition();
    EXPECT_FALSE(map->setSizeMode(2));
    map->toggleFullScreen();
    EXPECT_EQ(window->getRelativePosition(), before);
    EXPECT_EQ(map->sizeMode(), 0);
}

// In a mode with a fixed size only the corner of the given rectangle counts: 300 + 256 = 556 and
// 200 + 278 = 478. Left stays 300, since this is already a window rectangle and the 5 pixel border
// must not be added again. In custom mode the whole rectangle is taken.
TEST_F(GalaxyMapWindowTest, ALayoutRestorePlacesTheWindowAndKeepsTheModesSize)
{
    map->setModeRect(recti(300, 200, 700, 700));
    EXPECT_EQ(window->getRelativePosition(), recti(300, 200, 556, 478)) << "placed, not crept sideways";
    map->setSizeMode(3);
    map->setModeRect(recti(300, 200, 700, 700));
    EXPECT_EQ(window->getRelativePosition(), recti(300, 200, 700, 700));
}

} // namespace

namespace
{

// Builds the event a button sends to its parent, so a test can hand it straight to the map's
// OnEvent without moving a mouse. The map tells its buttons apart by Caller.
irr::SEvent Clicked(irr::gui::IGUIElement* caller)
{
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    event.GUIEvent.Caller = caller;
    return event;
}

TEST_F(GalaxyMapWindowTest, ButtonsAndSliderDriveTheModeCentringAndZoom)
{
    // The panels sit inside the map: the size buttons along the top, the side buttons and slider at the right.
    const recti side = map->sidePanel()->getRelativePosition();
    EXPECT_EQ(side.LowerRightCorner.X, map->getRelativePosition().getWidth() - 4);
    EXPECT_EQ(map->sizeButton(2)->getRelativePosition(), recti(68, 4, 98, 34));
    EXPECT_TRUE(map->sizeButton(0)->isPressed());

    EXPECT_TRUE(map->OnEvent(Clicked(map->sizeButton(2))));
    EXPECT_EQ(map->sizeMode(), 2);
    EXPECT_TRUE(map->sizeButton(2)->isPressed());
    EXPECT_FALSE(map->sizeButton(0)->isPressed());
    map->OnEvent(Clicked(map->sizeButton(2)));
    EXPECT_EQ(map->sizeMode(), 0) << "full screen again returns to the previous mode";

    EXPECT_TRUE(map->centringButton()->isPressed());
    map->OnEvent(Clicked(map->centringButton()));
    EXPECT_FALSE(map->centringButton()->isPressed());

    // The slider runs against the zoom, with position 0 for the largest value 2.5 and 100 for the
    // smallest 0.5. The link works both ways: moving the slider sets and stores the zoom, and
    // setting the zoom moves the slider.
    map->zoomSlider()->setValue(0, true);
    EXPECT_FLOAT_EQ(map->zoom(), 2.5f);
    EXPECT_FLOAT_EQ(config.Settings().guiGalaxyMapZoom, 2.5f);
    map->setZoom(0.5f);
    EXPECT_EQ(map->zoomSlider()->getValue(), 100) << "the slider follows a zoom from elsewhere";

    // Without map layers the layer buttons change nothing and pass the click on.
    EXPECT_FALSE(map->OnEvent(Clicked(map->layerButton(1))));
}

} // namespace

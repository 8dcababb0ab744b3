/*
 * Checks how a device set-up becomes the engine's creation parameters, which font file a slot gets
 * at each size, and how the manager builds, serves and drops its device and GUI. The parameter and
 * font tests call free functions and open no device. The device tests call Initialize on the null
 * driver, some through a recording factory that sees the requests in order: a null device, the
 * user's device, and a 640 x 480 retry if that one is refused. The GUI tests start from a manager
 * already initialized with a GUI, and some initialize it again with other font files.
 */
#include "app/irrlicht_manager.h"

#include "services/message_box.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/skin/qvgui_image_skin.h"
#include "gui/text/glyph_fallback_font.h"

#include "gui/gui_events.h"
#include "support/null_device.h"

#include "null_driver_setup.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Each font slot gets the same file, one that loads, so a test can spoil single slots and see the
// difference in the number of fonts loaded.
DeviceSetup NullSetup(bool withGui)
{
    DeviceSetup setup = NullDriverSetup();
    setup.withGui = withGui;
    for (std::size_t kind = 0; kind < kFontSlotCount; ++kind)
        setup.fontFiles[kind] = "UI/Fonts/default.png";
    return setup;
}

// Creates devices through the engine and records what was asked; refuses the first `refusals` requests
// that come after the first (null) device.
struct RecordingFactory
{
    irr::IrrlichtDevice* operator()(const irr::SIrrlichtCreationParameters& parameters)
    {
        // Recorded before the decision, so refused requests are in the list too. The current
        // request is already counted below: the size is 1 for the first device, which is never
        // refused, and 2 or more afterwards.
        asked.push_back(parameters);
        if (asked.size() > 1 && refusals > 0)
        {
            --refusals;
            return nullptr;
        }
        return CreateNullDriverDevice(parameters);
    }
    // Refusals still to give. With 1, the second request fails and the third succeeds; with 2,
    // both the user's device and its retry fail.
    int refusals = 0;
    std::vector<irr::SIrrlichtCreationParameters> asked;
};

// The test compares only this function's address with the one the driver holds, so the factor
// itself does not matter there.
irr::f32 HalfScale(const irr::io::path&)
{
    return 0.5f;
}

} // namespace

TEST(CreationParameters, TheUsersGraphicsSettingsFillTheEnginesParameters)
{
    DeviceSetup setup;
    setup.graphics.fullscreen = true;
    setup.graphics.bitDepth = 16;
    setup.graphics.vsync = 0;
    setup.graphics.antiAlias = 4;
    setup.graphics.width = 800;
    setup.graphics.height = 600;
    // Never initialized: it serves here only as an address to find again in the parameters.
    IrrlichtManager receiver;
    const irr::SIrrlichtCreationParameters p = CreationParametersFor(setup, &receiver);
    EXPECT_EQ(p.DriverType, irr::video::EDT_OPENGL);
    EXPECT_TRUE(p.Fullscreen);
    EXPECT_EQ(p.Bits, 16);
    EXPECT_FALSE(p.Vsync);
    EXPECT_EQ(p.AntiAlias, 4);
    EXPECT_EQ(p.WindowSize, irr::core::dimension2du(800, 600));
    EXPECT_EQ(p.EventReceiver, &receiver);
    // No window rectangle was set, so the size comes from the graphics settings and the position
    // is left open.
    EXPECT_FALSE(p.UseWindowPosition);
}

TEST(CreationParameters, DriversThisBuildLacksBecomeOpenGl)
{
    // Both Direct3D kinds and a number outside the known kinds, 42, fall back to OpenGL instead of
    // failing.
    const std::pair<int32_t, irr::video::E_DRIVER_TYPE> cases[] = {
        {kDriverNull, irr::video::EDT_NULL},
        {kDriverSoftware, irr::video::EDT_SOFTWARE},
        {kDriverBurningsVideo, irr::video::EDT_BURNINGSVIDEO},
        {kDriverDirect3D8, irr::video::EDT_OPENGL},
        {kDriverDirect3D9, irr::video::EDT_OPENGL},
        {kDriverOpenGL, irr::video::EDT_OPENGL},
        {42, irr::video::EDT_OPENGL},
    };
    for (const auto& [requested, expected] : cases)
    {
        DeviceSetup setup;
        setup.graphics.driverType = requested;
        EXPECT_EQ(CreationParametersFor(setup, nullptr).DriverType, expected) << requested;
    }
}

TEST(CreationParameters, OnlyAValidStoredRectanglePlacesTheWindow)
{
    struct Case
    {
        StoredWindowRect rect;
        bool placed;
    };
    // The first two cases differ only in the maximized flag, which must pass through without
    // deciding whether the window is placed. Equal left and right edges already make a rectangle
    // invalid.
    const Case cases[] = {
        {{100, 50, 740, 530, true}, true},   {{100, 50, 740, 530, false}, true},
        {{-1, -1, -1, -1, true}, false},     // nothing stored
        {{100, 50, 100, 530, false}, false}, // left not below right
        {{100, 530, 740, 50, false}, false}, // top below bottom
    };
    for (const Case& c : cases)
    {
        DeviceSetup setup;
        setup.window = c.rect;
        const irr::SIrrlichtCreationParameters p = CreationParametersFor(setup, nullptr);
        EXPECT_EQ(p.UseWindowPosition, c.placed) << c.rect.x0 << "," << c.rect.y0;
        if (c.placed)
        {
            EXPECT_EQ(p.WindowPosition, irr::core::position2di(100, 50));
            // The size is the difference of the corners: 740 - 100 = 640 and 530 - 50 = 480.
            EXPECT_EQ(p.WindowSize, irr::core::dimension2du(640, 480));
            EXPECT_EQ(p.Maximized, c.rect.maximized);
        }
        else
        {
            // An invalid rectangle is dropped as a whole: the size falls back to the graphics
            // settings' default, and the maximized flag is ignored even where it was stored as
            // true, as in the third case.
            EXPECT_EQ(p.WindowSize, irr::core::dimension2du(1024, 768));
            EXPECT_FALSE(p.Maximized);
        }
    }
}

TEST(CreationParameters, TheSettingsGiveGraphicsWindowAndFonts)
{
    Config config;
    // The arguments are left, top, right and bottom. The four numbers differ, so checking the
    // first and the last below would show a mixed-up order.
    config.SetWindowRect(10, 20, 650, 500);
    config.SetWindowMaximized(true);
    const DeviceSetup setup = DeviceSetupFromConfig(config);
    EXPECT_EQ(setup.graphics.width, config.GetGraphicsSettings().width);
    EXPECT_EQ(setup.graphics.driverType, config.GetGraphicsSettings().driverType);
    EXPECT_EQ(setup.window.x0, 10);
    EXPECT_EQ(setup.window.y1, 500);
    EXPECT_TRUE(setup.window.maximized);
    EXPECT_EQ(setup.fontFiles[static_cast<std::size_t>(FontSlot::BoldFont)], "UI/Fonts/bold.xml");
    EXPECT_EQ(setup.fontBaseSize, config.Settings().fontBaseSize);
}

TEST(FontFiles, ALargerSizeTakesTheFileOfTheLargerKindOfTheFamily)
{
    // Each slot gets its own text, "font0", "font1" and so on, so the returned file tells which
    // slot was chosen.
    std::array<std::string, kFontSlotCount> files;
    for (std::size_t kind = 0; kind < kFontSlotCount; ++kind)
        files[kind] = "font" + std::to_string(kind);
    struct Case
    {
        FontSlot kind;
        int32_t size;
        FontSlot expected;
    };
    // The size counts steps up within a family and stops at its largest kind: small goes to medium
    // at 1 and to large at 2, while large stays large. The default kind is already at large after
    // one step.
    const Case cases[] = {
        {FontSlot::SmallFont, 0, FontSlot::SmallFont},
        {FontSlot::SmallFont, 1, FontSlot::MediumFont},
        {FontSlot::SmallFont, 2, FontSlot::LargeFont},
        {FontSlot::LargeFont, 2, FontSlot::LargeFont},
        {FontSlot::DefaultFont, 1, FontSlot::LargeFont},
        {FontSlot::SmallBoldFont, 2, FontSlot::LargeBoldFont},
        {FontSlot::OutlineSmall, 1, FontSlot::OutlineMedium},
        {FontSlot::MicroMedium, 2, FontSlot::MicroLarge},
        {FontSlot::SuiGenSmall, 2, FontSlot::SuiGenLarge},
        // Sizes outside 0 to 2 are held to them.
        {FontSlot::SmallFont, -3, FontSlot::SmallFont},
        {FontSlot::SmallFont, 9, FontSlot::LargeFont},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontFileFor(files, static_cast<std::size_t>(c.kind), c.size),
                  files[static_cast<std::size_t>(c.expected)])
            << static_cast<int>(c.kind) << " at " << c.size;
}

TEST(IrrlichtManagerDevice, TheFirstDeviceComesBeforeTheUsersDeviceAndIsGoneAfterIt)
{
    RecordingFactory factory;
    DeviceSetup setup = NullSetup(false);
    setup.graphics.driverType = kDriverOpenGL;
    setup.graphics.width = 800;
    setup.graphics.height = 600;
    // Passed by reference so that the manager's requests land in this object's list; a copy of the
    // factory would record into a list of its own.
    setup.createDevice = std::ref(factory);
    int firstDeviceCalls = 0;
    setup.onFirstDevice = [&](irr::IrrlichtDevice& device)
    {
        ++firstDeviceCalls;
        // The callback runs inside Initialize, between the two requests, so work that needs only a
        // file system can be done before the user's window exists.
        EXPECT_EQ(factory.asked.size(), 1u); // before the user's device is asked for
        EXPECT_NE(device.getFileSystem(), nullptr);
    };
    IrrlichtManager manager;
    ASSERT_TRUE(manager.Initialize(setup));
    EXPECT_EQ(firstDeviceCalls, 1);
    ASSERT_EQ(factory.asked.size(), 2u);
    EXPECT_EQ(factory.asked[0].DriverType, irr::video::EDT_NULL);
    EXPECT_EQ(factory.asked[1].DriverType, irr::video::EDT_OPENGL);
    EXPECT_EQ(factory.asked[1].WindowSize, irr::core::dimension2du(800, 600));
    EXPECT_EQ(factory.asked[1].EventReceiver, &manager);
    EXPECT_NE(manager.GetIrrlichtDevice(), nullptr);
    EXPECT_EQ(manager.GetGUIEnvironment(), nullptr); // no GUI asked for
}

TEST(IrrlichtManagerDevice, AFailedCreationIsTriedOnceMoreAt640x480)
{
    RecordingFactory factory;
    factory.refusals = 1;
    DeviceSetup setup = NullSetup(false);
    setup.window = {10, 20, 1290, 1044, false};
    setup.createDevice = std::ref(factory);
    IrrlichtManager manager;
    ASSERT_TRUE(manager.Initialize(setup));
    ASSERT_EQ(factory.asked.size(), 3u);
    // The stored rectangle gives the first attempt its size: 1290 - 10 = 1280 and 1044 - 20 =
    // 1024.
    EXPECT_EQ(factory.asked[1].WindowSize, irr::core::dimension2du(1280, 1024));
    EXPECT_EQ(factory.asked[2].WindowSize, irr::core::dimension2du(640, 480));
    // The retry changes the size only; the stored position is kept.
    EXPECT_EQ(factory.asked[2].WindowPosition, irr::core::position2di(10, 20));
    EXPECT_NE(manager.GetIrrlichtDevice(), nullptr);
}

TEST(IrrlichtManagerDevice, WithoutAnyDeviceInitializeFailsAndLeavesNothing)
{
    RecordingFactory factory;
    // Enough to refuse both the user's device and the 640 x 480 retry. The factory would serve a
    // fourth request, so the count of three below also shows that there is no further attempt.
    factory.refusals = 2;
    // The GUI is asked for, so its absence below comes from the failure and not from the set-up.
    DeviceSetup setup = NullSetup(true);
    setup.createDevice = std::ref(factory);
    IrrlichtManager manager;
    EXPECT_FALSE(manager.Initialize(setup));
    EXPECT_EQ(factory.asked.size(), 3u);
    EXPECT_EQ(manager.GetIrrlichtDevice(), nullptr);
    EXPECT_EQ(manager.GetGUIEnvironment(), nullptr);
    EXPECT_EQ(manager.GetEventTimer(), nullptr);
    EXPECT_FALSE(manager.GetPackagePath().has_value());
}

TEST(IrrlichtManagerDevice, TheTextureScaleCallbackIsInstalled)
{
    DeviceSetup setup = NullSetup(false);
    setup.textureScaleCallback = HalfScale;
    IrrlichtManager manager;
    ASSERT_TRUE(manager.Initialize(setup));
    EXPECT_EQ(manager.GetVideoDriver()->getTextureScaleCallback(), &HalfScale);
}

TEST(IrrlichtManagerTimers, ANameSeenBeforeGetsItsNumberANewNameTheNext)
{
    // Timer numbers need no device. Both lookups share one table that counts up from 0:
    // "skillsManagerTimer" is 0, "timer" 1 and "fade" 2. An empty name is a name like the others
    // and takes 3.
    IrrlichtManager manager;
    EXPECT_EQ(manager.GetTimerId("skillsManagerTimer"), 0);
    EXPECT_EQ(manager.GetTimerId("timer"), 1);
    EXPECT_EQ(manager.GetNamedTimer("skillsManagerTimer"), 0);
    EXPECT_EQ(manager.GetNamedTimer("fade"), 2);
    EXPECT_EQ(manager.GetTimerId("timer"), 1);
    EXPECT_EQ(manager.GetTimerId(""), 3);
}

class IrrlichtManagerGui : public testing::Test
{
protected:
    // A failed assertion in SetUp keeps the test body from running, so the tests can use the
    // device and the GUI without checking Initialize again.
    void SetUp() override { ASSERT_TRUE(manager.Initialize(NullSetup(true))); }

    IrrlichtManager manager;
};

TEST_F(IrrlichtManagerGui, TheGuiHasTheImageSkinOverTheProductSkinAndTheSkinFilesParts)
{
    qvgui::QVGUIEnvironment* environment = manager.GetGUIEnvironment();
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(manager.GetBindingRegistry(), &environment->getBindingRegistry());
    auto* skin = dynamic_cast<qvgui::CImageGUISkin*>(environment->getSkin());
    ASSERT_NE(skin, nullptr);
    EXPECT_NE(skin->getFallback(), nullptr);
    // The copy the tooltip placement reads: the Window part's borders from skin.cfg.
    const qvgui::ImageSkinPart& window = manager.GetSkinConfig().Window;
    EXPECT_NE(window.texture, nullptr);
    // A sum above zero is enough to show that border sizes were read; the exact numbers belong to
    // the skin file.
    EXPECT_GT(window.srcBorder.top + window.srcBorder.left + window.dstBorder.top, 0);
    // The engine's factory again, then the toolkit's.
    EXPECT_GE(environment->getRegisteredGUIElementFactoryCount(), 3u);
    EXPECT_NE(manager.GetEventTimer(), nullptr);
}

TEST_F(IrrlichtManagerGui, FontsThatLoadReplaceTheirKindAndOthersStay)
{
    irr::gui::IGUISkin* skin = manager.GetGUIEnvironment()->getSkin();
    irr::gui::IGUIFont* loaded = skin->getFont(irr::gui::EGDF_DEFAULT);
    ASSERT_NE(loaded, nullptr);
    // The result is the number of slots whose file loaded, here all of them.
    EXPECT_EQ(manager.LoadFonts(0), static_cast<int32_t>(kFontSlotCount));

    DeviceSetup setup = NullSetup(true);
    setup.fontFiles[0] = "UI/Fonts/missing.png";
    // Slot 10 is the one the default kind, slot 0, turns to at size 2, so this is the file the
    // last check expects.
    setup.fontFiles[10] = "UI/Fonts/sans_18px.xml";
    ASSERT_TRUE(manager.Initialize(setup));
    // Fetched again because the earlier pointer came from the GUI of the first Initialize.
    skin = manager.GetGUIEnvironment()->getSkin();
    irr::gui::IGUIFont* kept = skin->getFont(irr::gui::EGDF_DEFAULT);
    // Only slot 0 fails. It is missing from the count, and the skin keeps the font it had instead
    // of losing it.
    EXPECT_EQ(manager.LoadFonts(0), static_cast<int32_t>(kFontSlotCount) - 1);
    EXPECT_EQ(skin->getFont(irr::gui::EGDF_DEFAULT), kept);
    // At the largest size the default kind takes the large font's file, which loads.
    EXPECT_EQ(manager.LoadFonts(2), static_cast<int32_t>(kFontSlotCount));
    // The skin holds each font inside a fallback wrapper, so the wrapper is taken off before the
    // pointers are compared. The comparison relies on the environment giving the same font object
    // for the same file name.
    EXPECT_EQ(qvgui::GlyphFallbackFont::Unwrapped(skin->getFont(irr::gui::EGDF_DEFAULT)),
              manager.GetGUIEnvironment()->getFont("UI/Fonts/sans_18px.xml"));
}

TEST_F(IrrlichtManagerGui, WithoutAnyFontTheEnginesBuiltInFontStandsIn)
{
    // A data folder without its fonts: a box must still be able to show its text.
    DeviceSetup setup = NullSetup(true);
    for (std::string& file : setup.fontFiles)
        file = "UI/Fonts/missing.png";
    ASSERT_TRUE(manager.Initialize(setup));
    qvgui::QVGUIEnvironment* environment = manager.GetGUIEnvironment();
    irr::gui::IGUISkin* skin = environment->getSkin();
    // Stops the test here on null, before the font is unwrapped below.
    ASSERT_NE(skin->getFont(irr::gui::EGDF_DEFAULT), nullptr);
    EXPECT_EQ(qvgui::GlyphFallbackFont::Unwrapped(skin->getFont(irr::gui::EGDF_DEFAULT)),
              environment->getBuiltInFont());
    EXPECT_EQ(qvgui::GlyphFallbackFont::Unwrapped(skin->getFont(irr::gui::EGDF_WINDOW)),
              environment->getBuiltInFont());
}

TEST_F(IrrlichtManagerGui, TheDefaultPackageIsTheDataFolder)
{
    const std::optional<std::string> path = manager.GetPackagePath();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, std::string(QV_DATA_DIR) + "/");
    // Mounting under the same package name replaces the path, and a missing closing slash is
    // added: "/elsewhere" is read back as "/elsewhere/".
    manager.MountPackage(IrrlichtManager::kDefaultPackage, "/elsewhere");
    EXPECT_EQ(manager.GetPackagePath(), std::optional<std::string>("/elsewhere/"));
}

TEST_F(IrrlichtManagerGui, DeviceEventsReachTheGuiThroughTheManager)
{
    irr::IrrlichtDevice* device = manager.GetIrrlichtDevice();
    EXPECT_EQ(device->getEventReceiver(), &manager);
    // Posted to the device and not to the GUI, so the position can change only if the manager
    // passes the event on.
    device->postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 33, 44));
    EXPECT_EQ(manager.GetGUIEnvironment()->getMousePosition(), irr::core::position2di(33, 44));
}

TEST_F(IrrlichtManagerGui, TheEnginesLogLinesNeverReachTheGui)
{
    // They come from whichever thread logs; the interface belongs to the main thread. Input drops the focus of
    // an element taken out of the tree, a log line must not.
    qvgui::QVGUIEnvironment* environment = manager.GetGUIEnvironment();
    irr::gui::IGUIElement* element = environment->addGUIElement("customStaticText");
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(environment->setFocus(element));
    // Removing the element gives up the tree's reference. This extra one keeps the element alive
    // for the comparisons and is given back by the drop at the end.
    element->grab();
    element->remove();
    manager.GetIrrlichtDevice()->getLogger()->log("a worker's line", irr::ELL_ERROR);
    EXPECT_EQ(environment->getFocus(), element);
    // The counter-check: a real input event does clear the focus of the removed element, so the
    // unchanged focus above shows that the log line never came through.
    manager.GetIrrlichtDevice()->postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 1, 1));
    EXPECT_EQ(environment->getFocus(), nullptr);
    element->drop();
}

TEST_F(IrrlichtManagerGui, ShutdownDropsTheGuiAndTheDeviceAndGivesBackTheSystemBox)
{
    manager.Shutdown();
    EXPECT_EQ(manager.GetIrrlichtDevice(), nullptr);
    EXPECT_EQ(manager.GetGUIEnvironment(), nullptr);
    EXPECT_EQ(manager.GetBindingRegistry(), nullptr);
    EXPECT_EQ(manager.GetEventTimer(), nullptr);
    EXPECT_EQ(manager.GetCursorPosition(), irr::core::position2di(0, 0));
    EXPECT_EQ(manager.GetSkinConfig().Window.texture, nullptr);
    testing::internal::CaptureStderr();
    // Without a GUI the box writes its caption and text to standard error and answers OK, although
    // Yes and No were asked for.
    EXPECT_EQ(ShowMessageBox(
                  {.text = L"after", .caption = L"Shut down", .buttons = kMessageBoxYes | kMessageBoxNo}),
              kMessageBoxAnsweredOk);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Shut down: after"), std::string::npos);
    manager.Shutdown(); // twice is harmless
}

/*
 * Turns graphics settings and a stored window rectangle into a running engine device and builds
 * the rest on it: the package path, texture callbacks, event timer, input devices and, if asked
 * for, the GUI with its skins and fonts. Initialize runs these steps in an order where later ones
 * read what earlier ones stored, and Shutdown takes them down from the GUI to the device. In
 * between, OnEvent offers input to a chain of takers until one claims it. Getters that need the
 * device or the GUI answer null or a neutral value while it is absent.
 */
#include "app/irrlicht_manager.h"

#include "app/key_input.h"

#include "gui/input/input_device_manager.h"

#include "app/manager_table.h"
#include "app/modal_boxes.h"
#include "app/selection_set_up.h"
#include "services/client_folders.h"
#include "core/process_values.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/skin/qvgui_image_skin.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/text/string_table.h"
#include "gui/widgets/qvgui_animators.h"

#include <IGUIFontBitmap.h>
#include <irrlicht.h>

#include <glog/logging.h>

#include <algorithm>

namespace
{

// The engine drivers this build has; every other request (the Direct3D ones among them) takes OpenGL.
irr::video::E_DRIVER_TYPE DriverTypeFor(int32_t requested)
{
    switch (requested)
    {
    case kDriverNull:
        return irr::video::EDT_NULL;
    case kDriverSoftware:
        return irr::video::EDT_SOFTWARE;
    case kDriverBurningsVideo:
        return irr::video::EDT_BURNINGSVIDEO;
    case kDriverOpenGL:
        return irr::video::EDT_OPENGL;
    default:
        LOG(WARNING) << "Driver type " << requested << " is not available on this platform; using OpenGL";
        return irr::video::EDT_OPENGL;
    }
}

// Per font kind, the kind one size larger in its family (the largest of a family stays).
constexpr std::size_t kLargerFont[kFontSlotCount] = {
    10, 10, 10, 10, 10, // default, button, window, menu and tooltip fonts: the large font
    11,                 // bold: large bold
    8,  9,  10, 11,     // small, small bold, medium, medium bold
    10, 11, 12,         // large, large bold, headings
    14, 15, 15,         // outline small, medium, large
    17, 18, 18,         // micro small, medium, large
    20, 20,             // sui generis small, large
};

irr::IrrlichtDevice* CreateEngineDevice(const irr::SIrrlichtCreationParameters& parameters)
{
    return irr::createDeviceEx(parameters);
}

} // namespace

// Fills only what the settings know. The data folder, the texture callbacks and the first-device
// callback stay at their defaults, for the caller to add before Initialize.
DeviceSetup DeviceSetupFromConfig(const Config& config)
{
    DeviceSetup setup;
    setup.graphics = config.GetGraphicsSettings();
    const ClientSettings& settings = config.Settings();
    setup.window = StoredWindowRect::From(settings);
    for (std::size_t kind = 0; kind < kFontSlotCount; ++kind)
        setup.fontFiles[kind] = config.GetFont(static_cast<FontSlot>(kind));
    setup.fontBaseSize = settings.fontBaseSize;
    return setup;
}

irr::SIrrlichtCreationParameters CreationParametersFor(const DeviceSetup& setup,
                                                       irr::IEventReceiver* receiver)
{
    const GraphicsSettings& graphics = setup.graphics;
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = DriverTypeFor(graphics.driverType);
    parameters.Fullscreen = graphics.fullscreen;
    // Clamped before narrowing to a byte: a stored 300 would otherwise wrap to 44, whereas here it
    // becomes 32.
    parameters.Bits = static_cast<irr::u8>(std::clamp(graphics.bitDepth, 16, 32));
    parameters.Vsync = graphics.vsync != 0;
    parameters.AntiAlias = static_cast<irr::u8>(std::clamp(graphics.antiAlias, 0, 255));
    // At least 1 in each direction, because a negative size cast to unsigned would ask for a
    // window billions of pixels wide.
    parameters.WindowSize = irr::core::dimension2du(static_cast<irr::u32>(std::max(graphics.width, 1)),
                                                    static_cast<irr::u32>(std::max(graphics.height, 1)));
    parameters.EventReceiver = receiver;
    const StoredWindowRect& window = setup.window;
    // A valid stored rectangle overrides the size set above, also one that Initialize took from
    // the desktop. Corners (100, 50) and (900, 650) give position (100, 50) and size 800 x 600. An
    // invalid one, such as the default of all -1, leaves the position to the engine.
    if (window.IsValid())
    {
        parameters.WindowPosition = irr::core::position2di(window.x0, window.y0);
        parameters.WindowSize = irr::core::dimension2du(static_cast<irr::u32>(window.x1 - window.x0),
                                                        static_cast<irr::u32>(window.y1 - window.y0));
        parameters.UseWindowPosition = true;
        parameters.Maximized = window.maximized;
    }
    return parameters;
}

const std::string& FontFileFor(const std::array<std::string, kFontSlotCount>& files, std::size_t kind,
                               int32_t fontBaseSize)
{
    // Kinds past the end use the last one, so the table and the file array are never read out of
    // bounds. The answer is a reference into the caller's array and lives only as long as that
    // does.
    kind = std::min(kind, kFontSlotCount - 1);
    // Each size step follows the table once. Kind 6 at size 2 goes 6 to 8 to 10; kind 12 maps to
    // itself and stays. Sizes outside 0 to 2 are clamped, so 5 acts as 2.
    for (int32_t step = 0; step < std::clamp(fontBaseSize, 0, 2); ++step)
        kind = kLargerFont[kind];
    return files[kind];
}

// The message boxes object is made once and outlives single devices; SetUpGui installs it and
// ShutDownGui uninstalls it. Constructor and destructor are defined here because the header only
// forward-declares types that its unique pointers must be able to delete.
IrrlichtManager::IrrlichtManager() : modalBoxes_(std::make_unique<ModalBoxes>()) {}

IrrlichtManager::~IrrlichtManager()
{
    // The table must not keep answering a manager that is gone.
    if (GetManagerTable().GetIrrlichtManager() == this)
        GetManagerTable().SetIrrlichtManager(nullptr);
    Shutdown();
    // The table is held through a bare pointer, so its reference has to be given back by hand.
    // Shutdown leaves it alone, which lets the texts survive a change of device.
    SetStringTable(nullptr);
}

bool IrrlichtManager::Initialize(const DeviceSetup& setup)
{
    // A second call starts from nothing: the old GUI, timer, input and device go before a new
    // device is made.
    Shutdown();
    const DeviceFactory create = setup.createDevice ? setup.createDevice : DeviceFactory(CreateEngineDevice);
    // A copy, because the desktop's resolution may replace the requested size below.
    DeviceSetup user = setup;

    // The first device serves the file system to the start-up steps that need one before the window
    // exists, and lists the video modes the engine knows of.
    irr::SIrrlichtCreationParameters first;
    first.DriverType = irr::video::EDT_NULL;
    // The reference lives for this if and its else, so the first device is released before the
    // real one is created.
    if (const qvgui::EngineRef<irr::IrrlichtDevice> firstDevice{create(first)})
    {
        ReadVideoModes(*firstDevice);
        const irr::core::dimension2du desktop = firstDevice->getVideoModeList()->getDesktopResolution();
        if (user.graphics.useDesktopResolution)
        {
            if (desktop.Width > 0 && desktop.Height > 0)
            {
                user.graphics.width = static_cast<int32_t>(desktop.Width);
                user.graphics.height = static_cast<int32_t>(desktop.Height);
            }
            else
            {
                LOG(INFO) << "The desktop's resolution is not known; the window keeps " << user.graphics.width
                          << " x " << user.graphics.height;
            }
        }
        if (setup.onFirstDevice)
            setup.onFirstDevice(*firstDevice);
    }
    else
    {
        LOG(WARNING) << "Could not create the first engine device; the video modes stay unknown";
    }

    // This manager is already the receiver while the device is being created, which is why OnEvent
    // has to cope with input_ and forwarder_ still being null.
    irr::SIrrlichtCreationParameters parameters = CreationParametersFor(user, this);
    device_.reset(create(parameters));
    if (!device_)
    {
        LOG(WARNING) << "Could not create the engine device at " << parameters.WindowSize.Width << " x "
                     << parameters.WindowSize.Height << "; trying " << kFallbackWidth << " x "
                     << kFallbackHeight;
        // Only the size changes for the second try; the driver, position, colour depth and the
        // other parameters stay as requested.
        parameters.WindowSize = irr::core::dimension2du(kFallbackWidth, kFallbackHeight);
        device_.reset(create(parameters));
    }
    if (!device_)
    {
        LOG(ERROR) << "Could not create the engine device";
        return false;
    }
    // Stored only once a device exists, and before the steps that read them: UsesDdsTextures looks
    // at graphics_ and LoadFonts at fontFiles_. These are the adjusted settings, with the
    // desktop's size if that was asked for.
    graphics_ = user.graphics;
    fontFiles_ = setup.fontFiles;
    device_->setWindowCaption(kWindowCaption);

    irr::io::IFileSystem* files = device_->getFileSystem();
    // The folder changes before the package is mounted, because the mount records whatever the
    // working directory then is. It also has to precede the GUI, whose skin configuration has a
    // relative path.
    if (!setup.dataFolder.empty())
        files->changeWorkingDirectoryTo(setup.dataFolder.c_str());
    MountPackage(kDefaultPackage, files->getWorkingDirectory().c_str());

    InstallTextureCallbacks(setup);
    eventTimer_ =
        std::make_unique<EventTimer>([] { return static_cast<uint64_t>(GameClock); }, device_->getTimer());
    // The global pointer does not own the input manager; input_ does, and Shutdown withdraws the
    // pointer before deleting it.
    input_ = std::make_unique<input::InputDeviceManager>(device_.get());
    input::SetInputDeviceManager(input_.get());
    if (setup.withGui)
        SetUpGui(setup);
    return true;
}

void IrrlichtManager::ReadVideoModes(irr::IrrlichtDevice& device)
{
    // Cleared first, so a repeated Initialize does not append to the earlier list, and a device
    // without a mode list leaves it empty.
    videoModes_.clear();
    irr::video::IVideoModeList* modes = device.getVideoModeList();
    if (!modes)
        return;
    for (irr::s32 i = 0; i < modes->getVideoModeCount(); ++i)
    {
        const irr::core::dimension2du size = modes->getVideoModeResolution(i);
        videoModes_.push_back(
            VideoMode{size.Width, size.Height, static_cast<uint32_t>(modes->getVideoModeDepth(i))});
    }
}

bool IrrlichtManager::UsesDdsTextures() const
{
    irr::video::IVideoDriver* driver = GetVideoDriver();
    // Asks the driver each time, so the answer is false before Initialize and after Shutdown,
    // whatever the settings say.
    return driver != nullptr && graphics_.ddsTextures && driver->queryFeature(irr::video::EVDF_DXT_TEXTURES);
}

void IrrlichtManager::InstallTextureCallbacks(const DeviceSetup& setup)
{
    irr::video::IVideoDriver* driver = device_->getVideoDriver();
    if (!driver)
        return;
    // Without DDS use the path hook stays out altogether and textures load under their requested
    // names. This is decided once per device, here.
    if (setup.texturePathHook && UsesDdsTextures())
        driver->setTexturePathHook(setup.texturePathHook);
    if (setup.textureScaleCallback)
        driver->setTextureScaleCallback(setup.textureScaleCallback);
}

void IrrlichtManager::SetUpGui(const DeviceSetup& setup)
{
    irr::video::IVideoDriver* driver = device_->getVideoDriver();
    irr::gui::IGUIEnvironment* engineEnvironment = device_->getGUIEnvironment();
    // Wraps the engine's own GUI environment and does not replace it; the forwarder then carries
    // events from OnEvent into this one.
    environment_.reset(new qvgui::QVGUIEnvironment(device_.get(), engineEnvironment));
    forwarder_ = std::make_unique<qvgui::QVGUIEnvironmentEventForwarder>(environment_.get());
    environment_->setMouseGate(&input::MouseInputGate);

    // The engine's own factory goes first again so that the engine's element names keep their builder;
    // the engine environment holds both factories.
    if (engineEnvironment && engineEnvironment->getRegisteredGUIElementFactoryCount() > 0)
        environment_->registerGUIElementFactory(engineEnvironment->getGUIElementFactory(0));
    const qvgui::EngineRef<qvgui::QVGUIElementFactory> factory(
        new qvgui::QVGUIElementFactory(environment_.get()));
    environment_->registerGUIElementFactory(factory.get());
    qvgui::registerStandardAnimatorCreators(*environment_);

    // The product skin is not set itself: it is handed to the image skin, which becomes the
    // environment's skin.
    const qvgui::EngineRef<qvgui::QVGUIQuorvaneSkin> productSkin(new qvgui::QVGUIQuorvaneSkin(driver));
    irr::gui::IGUIFont* builtIn = environment_->getBuiltInFont();
    // The type is checked before the cast because only a bitmap font has a sprite bank to lend.
    if (builtIn && builtIn->getType() == irr::gui::EGFT_BITMAP)
        productSkin->setSpriteBank(static_cast<irr::gui::IGUIFontBitmap*>(builtIn)->getSpriteBank());
    skinConfig_ = qvgui::loadImageSkinConfig(device_->getFileSystem(), driver, kSkinConfigPath);
    const qvgui::EngineRef<qvgui::CImageGUISkin> imageSkin(
        new qvgui::CImageGUISkin(driver, productSkin.get(), skinConfig_));
    environment_->setSkin(imageSkin.get());

    // Must follow setSkin, since LoadFonts stores the fonts in the current skin and returns 0 when
    // there is none.
    LoadFonts(setup.fontBaseSize);
    modalBoxes_->Install(*environment_);
}

void IrrlichtManager::ShutDownGui()
{
    // Runs in reverse of the set-up: the boxes leave while the environment still exists, and the
    // forwarder goes before the environment it points to.
    modalBoxes_->Uninstall();
    forwarder_.reset();
    // Its textures belong to the driver that goes with the device.
    skinConfig_ = qvgui::ImageSkinConfig{};
    environment_.reset();
}

void IrrlichtManager::Shutdown()
{
    // Everything below is built only after a device was created, so without one there is nothing
    // to undo. This also makes repeated calls harmless.
    if (!device_)
        return;
    // The GUI's elements and skins use the driver; the timer's clock is the device's.
    ShutDownGui();
    // Pending events are dropped while the device's timer still exists.
    if (eventTimer_)
        eventTimer_->Clear();
    eventTimer_.reset();
    // Withdrawn only if it is still this manager's, so another manager's input devices stay
    // published.
    if (input::GetInputDeviceManager() == input_.get())
        input::SetInputDeviceManager(nullptr);
    input_.reset();
    // Events sent during the close still reach OnEvent, where input_ and forwarder_ are already
    // null and are skipped.
    device_->closeDevice();
    // Lets the device handle its close before it goes.
    device_->run();
    device_.reset();
    // Only the packages are forgotten. Timer names and video modes stay, so timer numbers handed
    // out earlier remain valid with the next device.
    packages_.clear();
}

bool IrrlichtManager::OnEvent(const irr::SEvent& event)
{
    // The engine's log lines come from whichever thread logs (image loaders on the background-loading thread
    // and the task pool's workers): they are no input and never reach the windows; the engine prints them.
    if (event.EventType == irr::EET_LOG_TEXT_EVENT)
        return false;
    // The input devices see every event, also those the windows take.
    if (input_)
        input_->OnEvent(event);
    // While the drag box holds the camera's input it sees the events first.
    if (RouteCapturedEvent(event))
        return true;
    // The order decides who wins: the windows come before the chat key, and the space view gets
    // only what nobody else took. Returning true ends the chain.
    if (forwarder_ && forwarder_->OnEvent(event))
        return true;
    if (RouteChatKey(event))
        return true;
    return RouteSpaceViewEvent(event);
}

irr::video::IVideoDriver* IrrlichtManager::GetVideoDriver() const
{
    return device_ ? device_->getVideoDriver() : nullptr;
}

irr::scene::ISceneManager* IrrlichtManager::GetSceneManager() const
{
    return device_ ? device_->getSceneManager() : nullptr;
}

qvgui::BindingRegistry* IrrlichtManager::GetBindingRegistry() const
{
    return environment_ ? &environment_->getBindingRegistry() : nullptr;
}

int32_t IrrlichtManager::GetTimerId(const std::string& name)
{
    // The number is the name's index, so entries must never be removed or reordered. Asking for
    // "a", "b", "a" answers 0, 1, 0.
    auto found = std::find(timerNames_.begin(), timerNames_.end(), name);
    if (found != timerNames_.end())
        return static_cast<int32_t>(found - timerNames_.begin());
    timerNames_.push_back(name);
    return static_cast<int32_t>(timerNames_.size() - 1);
}

std::optional<std::string> IrrlichtManager::GetPackagePath() const
{
    // Nothing is found before the first successful Initialize or after a Shutdown, unless
    // MountPackage was called in between.
    auto found = packages_.find(kDefaultPackage);
    if (found == packages_.end())
        return std::nullopt;
    return found->second;
}

void IrrlichtManager::MountPackage(const std::string& name, const std::string& folder)
{
    // Mounting a known name again replaces its folder.
    packages_[name] = WithTrailingSlash(folder);
}

int32_t IrrlichtManager::LoadFonts(int32_t fontBaseSize)
{
    if (!environment_ || !environment_->getSkin())
        return 0;
    irr::gui::IGUISkin* skin = environment_->getSkin();
    int32_t loaded = 0;
    for (std::size_t kind = 0; kind < kFontSlotCount; ++kind)
    {
        // Only the file moves up with the size, not the slot: kind 6 at size 1 loads the file of
        // kind 8 but is stored as kind 6, so elements keep asking for the same kind.
        const std::string& file = FontFileFor(fontFiles_, kind, fontBaseSize);
        // An empty name counts as a failed load without asking the environment.
        irr::gui::IGUIFont* font = file.empty() ? nullptr : environment_->getFont(file.c_str());
        if (!font)
        {
            LOG(WARNING) << "Font " << kind << " (" << file << ") did not load; the kind keeps its font";
            continue;
        }
        skin->setFont(font, static_cast<irr::gui::EGUI_DEFAULT_FONT>(kind));
        ++loaded;
    }
    // A kind without a font takes the default one; without any (a data folder without its fonts) the
    // engine's built-in font still lets a box say what went wrong.
    if (skin->getFont(irr::gui::EGDF_DEFAULT) == nullptr)
        if (irr::gui::IGUIFont* builtIn = environment_->getBuiltInFont())
        {
            LOG(WARNING) << "No interface font loaded; the engine's built-in font stands in";
            skin->setFont(builtIn, irr::gui::EGDF_DEFAULT);
        }
    // Sent even if no font loaded, since the built-in font may just have been put in.
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.EventType = irr::gui::EGET_FONTS_CHANGED;
    qvgui::broadcastEvent(environment_->getRootGUIElement(), event);
    return loaded;
}

void IrrlichtManager::PlaceWindow(const ClientSettings& settings)
{
    const StoredWindowRect rect = StoredWindowRect::From(settings);
    if (!device_ || !rect.IsValid())
        return;
    // Applies the position and size only; the stored maximized flag plays no part here.
    device_->setRestoredWindowRect(rect.x0, rect.y0, rect.x1, rect.y1);
}

irr::core::position2di IrrlichtManager::GetCursorPosition() const
{
    irr::gui::ICursorControl* cursor = device_ ? device_->getCursorControl() : nullptr;
    return cursor ? cursor->getPosition() : irr::core::position2di(0, 0);
}

void IrrlichtManager::SetStringTable(qvgui::StringTable* table)
{
    // Swaps the held reference, so a null table releases the old one and lookups fall back to the
    // id.
    qvgui::replaceHeld(stringTable_, table);
}

irr::core::stringw IrrlichtManager::LookUpString(const irr::core::stringw& id) const
{
    return stringTable_ ? stringTable_->getString(id) : id;
}

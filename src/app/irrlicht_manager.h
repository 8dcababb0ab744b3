// The engine-device manager (slot 15 of the manager table): creates the engine device from the user's
// graphics settings and the stored window rectangle, sets up the GUI (the toolkit's environment, its
// element factories, the product and image skins and the fonts), and owns the event timer, the named
// timers and the mounted content packages. Main thread only.
#pragma once

#include "gui/toolkit/event_timer.h"
#include "core/config.h"
#include "core/graphics_settings.h"
#include "gui/skin/qvgui_image_skin.h"
#include "gui/toolkit/held_reference.h"

#include <IEventReceiver.h>
#include <IVideoDriver.h>
#include <SIrrCreationParameters.h>
#include <irrString.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace irr
{
class IrrlichtDevice;
namespace scene
{
class ISceneManager;
}
} // namespace irr

namespace qvgui
{
class BindingRegistry;
class QVGUIEnvironment;
class QVGUIEnvironmentEventForwarder;
class StringTable;
} // namespace qvgui

// The window rectangle the settings keep (window_x0 ... window_y1, window_maximized).
struct StoredWindowRect
{
    int32_t x0 = -1;
    int32_t y0 = -1;
    int32_t x1 = -1;
    int32_t y1 = -1;
    bool maximized = false;

    // Left below right and top below bottom.
    bool IsValid() const { return x0 < x1 && y0 < y1; }

    // The window rectangle the settings keep.
    static StoredWindowRect From(const ClientSettings& settings)
    {
        return {settings.windowX0, settings.windowY0, settings.windowX1, settings.windowY1,
                settings.windowMaximized};
    }
};

using DeviceFactory = std::function<irr::IrrlichtDevice*(const irr::SIrrlichtCreationParameters&)>;

struct DeviceSetup
{
    GraphicsSettings graphics;
    StoredWindowRect window;
    // Mounted as the content package "Default"; the device's working directory becomes it. Empty: the
    // current working directory.
    std::string dataFolder;
    std::array<std::string, kFontSlotCount> fontFiles;
    int32_t fontBaseSize = 0;
    // The game's texture callbacks, installed into the driver after creation; none leaves them out.
    irr::video::TexturePathHook texturePathHook = nullptr;
    irr::video::TextureScaleCallback textureScaleCallback = nullptr;
    // Called with the first device (the engine's null driver, whose file system the start-up steps before
    // the window use) before the device is created again with the user's settings.
    std::function<void(irr::IrrlichtDevice&)> onFirstDevice;
    // Empty: the engine's own device creation.
    DeviceFactory createDevice;
    // Without it no GUI is set up (tools and tests of the device alone).
    bool withGui = true;
};

// The settings' part of a set-up: graphics, window rectangle, font files and font size.
DeviceSetup DeviceSetupFromConfig(const Config& config);

// The engine's creation parameters for the user's settings. A Direct3D 9 request becomes OpenGL (logged).
irr::SIrrlichtCreationParameters CreationParametersFor(const DeviceSetup& setup,
                                                       irr::IEventReceiver* receiver);

// The font file of a font kind (0 to 20, the product skin's order) at a font size (0 Standard, 1 Larger,
// 2 Largest): a larger size takes the file of the kind one or two steps larger in its family.
const std::string& FontFileFor(const std::array<std::string, kFontSlotCount>& files, std::size_t kind,
                               int32_t fontBaseSize);

struct VideoMode
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
};

class ModalBoxes;
namespace input
{
class InputDeviceManager;
}

class IrrlichtManager : public irr::IEventReceiver
{
public:
    static constexpr irr::u32 kFallbackWidth = 640;
    static constexpr irr::u32 kFallbackHeight = 480;
    static constexpr const wchar_t* kWindowCaption = L"Quorvane";
    static constexpr const char* kSkinConfigPath = "UI/Images/Skin/skin.cfg";
    static constexpr const char* kDefaultPackage = "Default";

    IrrlichtManager();
    ~IrrlichtManager() override;
    IrrlichtManager(const IrrlichtManager&) = delete;
    IrrlichtManager& operator=(const IrrlichtManager&) = delete;

    // Shuts down a device that exists, creates the first device, then the device with the user's settings
    // (once more at 640 x 480 when that fails), installs the texture callbacks, the event timer and, with
    // withGui, the GUI with its message boxes. False, with the reason logged, when no device could be
    // created. The caller publishes the manager in the manager table.
    bool Initialize(const DeviceSetup& setup);
    // Drops the GUI, the event timer and the device, in that order. Nothing when there is no device.
    void Shutdown();

    // The device's event receiver: hands every event to the GUI environment's forwarder.
    bool OnEvent(const irr::SEvent& event) override;

    irr::IrrlichtDevice* GetIrrlichtDevice() const { return device_.get(); }
    irr::video::IVideoDriver* GetVideoDriver() const;
    // Whether textures load from their DDS conversions: the settings ask for them and the driver takes DXT data.
    bool UsesDdsTextures() const;
    irr::scene::ISceneManager* GetSceneManager() const;
    qvgui::QVGUIEnvironment* GetGUIEnvironment() const { return environment_.get(); }
    qvgui::BindingRegistry* GetBindingRegistry() const;
    // Exists while the device does.
    EventTimer* GetEventTimer() const { return eventTimer_.get(); }

    // The current graphics settings; the graphics settings window overwrites them on save.
    GraphicsSettings& GetGraphicsSettings() { return graphics_; }
    // The graphics level: 0 and 1 low, 2 middle, 3 and above high.
    int32_t GetEffectsDetailLevel() const { return graphics_.graphicsLevel; }
    // The video modes as the first device listed them (none where the engine cannot ask the display).
    const std::vector<VideoMode>& GetVideoModes() const { return videoModes_; }
    // The image skin's six parts as skin.cfg gave them; the tooltip placement reads the Window part.
    const qvgui::ImageSkinConfig& GetSkinConfig() const { return skinConfig_; }

    // A name seen before gets its number back, a new name the next number (the count of names before it).
    int32_t GetTimerId(const std::string& name);
    int32_t GetNamedTimer(const std::string& name) { return GetTimerId(name); }

    // The folder (ending in "/") of the mounted content package "Default", or none.
    std::optional<std::string> GetPackagePath() const;
    // Mounts (or moves) a content package; the folder gets a trailing "/".
    void MountPackage(const std::string& name, const std::string& folder);

    // Loads the 21 interface fonts for the size (0 Standard, 1 Larger, 2 Largest) into the skin; a font
    // that does not load leaves its kind as it was. Then tells every element that the fonts changed.
    // Answers how many fonts loaded; 0 without a GUI.
    int32_t LoadFonts(int32_t fontBaseSize);

    // Moves and sizes the window to the settings' rectangle at once; nothing without a device or with an
    // invalid rectangle.
    void PlaceWindow(const ClientSettings& settings);
    // The mouse position in window pixels; (0, 0) without a device.
    irr::core::position2di GetCursorPosition() const;

    // The string table the windows' texts come from; the manager holds a reference. None: a lookup
    // answers the id itself.
    void SetStringTable(qvgui::StringTable* table);
    irr::core::stringw LookUpString(const irr::core::stringw& id) const;

private:
    void ReadVideoModes(irr::IrrlichtDevice& device);
    void InstallTextureCallbacks(const DeviceSetup& setup);
    void SetUpGui(const DeviceSetup& setup);
    void ShutDownGui();

    qvgui::EngineRef<irr::IrrlichtDevice> device_;
    qvgui::EngineRef<qvgui::QVGUIEnvironment> environment_;
    std::unique_ptr<qvgui::QVGUIEnvironmentEventForwarder> forwarder_;
    // The GUI's message boxes, installed while the GUI exists.
    std::unique_ptr<ModalBoxes> modalBoxes_;
    std::unique_ptr<EventTimer> eventTimer_;
    std::unique_ptr<input::InputDeviceManager> input_;
    GraphicsSettings graphics_;
    std::array<std::string, kFontSlotCount> fontFiles_;
    std::vector<VideoMode> videoModes_;
    qvgui::ImageSkinConfig skinConfig_;
    std::vector<std::string> timerNames_;
    std::map<std::string, std::string> packages_;
    qvgui::StringTable* stringTable_ = nullptr;
};

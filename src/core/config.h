// The client's settings, kept in config/UserConfig.xml: one `config` element whose attributes are the
// settings, two `device` elements (the start-up window's and the game window's graphics), `files` (paths of
// the string table, skin, default attributes and fonts) and `controller` (the input bindings).
//
// The settings live twice: as fields here and as attributes of the loaded document. Load copies the document
// into the fields; every setter changes its field and its attribute at once; the file is written only when a
// caller saves the document (and by the destructor).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/graphics_settings.h"
#include "platform/credential_store.h"
#include "platform/desktop.h"

class TiXmlDocument;
class TiXmlElement;

// Deployment settings, fixed when the client is built.
extern const char* const kDefaultGameHost;
extern const char* const kDefaultWebHost;
// The hosts of the login screen's servers 2 to 5 (server 1 is kDefaultGameHost).
extern const char* const kLoginServerHosts[4];
// A game host that settings files may still name; Load replaces it with the default.
extern const char* const kRetiredGameHost;
// Where players get a new installer when the updater cannot be started.
extern const char* const kProductWebsite;

// The settings as fields, with the defaults of a new settings file.
struct ClientSettings
{
    bool showTaskbar = false;
    bool oralSoap = true;
    bool showStartupOptions = true;
    bool showServer = true;
    bool useSteamLogin = true;
    std::string host = kDefaultGameHost;
    int32_t port = 3030;
    std::string login;
    bool savePassword = true;
    int32_t defaultChar = 0;
    std::string webserver = kDefaultWebHost;
    bool teamMemberStatus = false;
    bool ignoreInvite = false;
    bool useSound = true;
    int32_t volume = 50;
    int32_t bgVolume = 50;
    int32_t fxVolume = 50;
    int32_t uiVolume = 50;
    int32_t tutVolume = 50;
    int32_t speed = 50;
    int32_t chatShade = 50;
    bool bkrndAuto = false;
    int32_t gfxBkgrnd = 0;
    bool hardwareCursor = true;
    int32_t tutorial = 2;
    bool framerate = false;
    int32_t windowX0 = -1;
    int32_t windowY0 = -1;
    int32_t windowX1 = -1;
    int32_t windowY1 = -1;
    bool windowMaximized = false;
    bool gfxPolite = true;
    bool gfxColoredStarmap = true;
    bool showFloatys = true;
    int32_t fpsCap = 60;
    bool renderBg = true;
    bool detachPresent = true;
    bool lagKiller = true;
    int32_t frameSkip = 0;
    bool optimisedGuiRender = false;
    bool orthographicCamera = false;
    bool hdr = false;
    bool ssao = false;
    bool panGuiRadar = true;
    bool missionTracker = true;
    float guiRadarScale = 1.0f;
    int32_t guiRadarZoom = 0;
    int32_t guiGalaxyMapWindowScale = 0;
    float guiGalaxyMapZoom = 10.0f;
    int32_t guiSJGalaxyMapWindowScale = 0;
    float guiSJGalaxyMapZoom = 10.0f;
    bool showFloatiesTarget = true;
    bool showFloatiesBase = true;
    bool showFloatiesWormhole = true;
    bool showFloatiesSun = false;
    bool showFloatiesSlave = false;
    bool showFloatiesTeamBase = true;
    bool showFloatiesDrone = false;
    int32_t mouseSelectionMode = 0; // the screen rectangle
    int32_t fontBaseSize = 0;
    float cameraAngle = 0.0f;
    float cameraDistance = 1000.0f;
    bool autoFinishCompleteMissions = false;
    bool showItemSetTooltipInfo = true;
    bool timestamps = false;
    bool mouseZoom = true;
};

// The font slots of the `files` element, in its order; slot + "_font" is the attribute.
enum class FontSlot
{
    DefaultFont,
    ButtonFont,
    WindowFont,
    MenuFont,
    TooltipFont,
    BoldFont,
    SmallFont,
    SmallBoldFont,
    MediumFont,
    MediumBoldFont,
    LargeFont,
    LargeBoldFont,
    HeadingsFont,
    OutlineSmall,
    OutlineMedium,
    OutlineLarge,
    MicroSmall,
    MicroMedium,
    MicroLarge,
    SuiGenSmall,
    SuiGenLarge,
};
inline constexpr std::size_t kFontSlotCount = 21;

// Kinds of floating label, as `Config::GetShowFloaties` takes them.
enum FloatyKind : int32_t
{
    kFloatyTarget = 1,
    kFloatyBase = 2,
    kFloatyTeamBase = 3,
    kFloatyWormhole = 4,
    kFloatySun = 5,
    kFloatySlave = 6,
    kFloatyDrone = 7,
};

// The mission tracker's side of `Config::SetMissionTracker`.
class MissionTrackerLink
{
public:
    virtual ~MissionTrackerLink() = default;
    virtual bool IsTrackerOn() const = 0;
    virtual void SetTrackerOn(bool on) = 0;
    virtual void FlushPendingUpdates() = 0;
    virtual void ReapplyPending() = 0;
};

// The parts of the client that some setters reach; each is left empty while that part does not exist, and the
// setter then changes only the settings.
struct ConfigNeighbours
{
    // Gives the radar of the built "radarDialog" its pan flag; does nothing when that dialog is not built.
    void (*setRadarPan)(bool pan) = nullptr;
    // The registered "MissionTrackerManager", or nothing.
    MissionTrackerLink* (*findMissionTracker)() = nullptr;
};

// What the settings need of the platform.
struct ConfigPlatform
{
    platform::Desktop* desktop = &platform::SystemDesktop();
    platform::CredentialStore* credentials = &platform::SystemCredentialStore();
    // How long reading the saved password may wait for a keyring that has not answered yet.
    std::chrono::milliseconds credentialWait = std::chrono::seconds(1);
};

class Config
{
public:
    // How opening the settings file went.
    enum class OpenResult
    {
        Loaded,       // the file was read
        Created,      // the file was missing or unusable: defaults were written (first run)
        CreateFailed, // as Created, but the defaults could not be written
    };

    Config();
    explicit Config(const ConfigPlatform& platform);
    virtual ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Start-up's opening of the file: reads it into the document; a missing or unusable file (an unusable
    // one is kept beside as path + ".bad") is replaced by the defaults, which also sets the first-run flag.
    // Load still has to follow; on CreateFailed start-up tells the player it cannot write config/.
    OpenResult OpenDocument(const std::string& path);
    // Copies the document into the fields; false when there is no document or no `config` element.
    bool Load();
    // Replaces the document with a new one for `path` holding the defaults' attributes and the current
    // values, and writes it; answers whether the write succeeded.
    bool Save(const std::string& path);
    // The `controller` element, created when missing; nothing without a document or `config` element.
    TiXmlElement* GetControllerElement();
    TiXmlDocument* GetDocument() { return document_.get(); }

    const ClientSettings& Settings() const { return settings_; }
    const GraphicsSettings& GetGraphicsSettings() const { return gameGraphics_; }
    const GraphicsSettings& GetStartupGraphicsSettings() const { return startupGraphics_; }
    const std::string& GetStringsPath() const { return stringsPath_; }
    const std::string& GetSkinPath() const { return skinPath_; }
    const std::string& GetDefaultAttributesPath() const { return defaultAttributesPath_; }
    const std::string& GetFont(FontSlot slot) const { return fonts_[static_cast<std::size_t>(slot)]; }
    // The tutorial font followed directly by its extra information.
    std::string GetTutorialFont() const { return tutorialFont_ + tutorialFontExtraInfo_; }
    bool GetShowFloaties(int32_t kind) const;
    // The saved login password, read from the keyring (waiting a bounded time for it); empty when none.
    const std::string& GetPassword();
    bool IsFirstRun() const { return firstRun_; }
    void SetFirstRun(bool firstRun) { firstRun_ = firstRun; }

    void SetNeighbours(const ConfigNeighbours& neighbours) { neighbours_ = neighbours; }
    const ConfigNeighbours& Neighbours() const { return neighbours_; }

    // Write-through setters: each changes its field and its attribute; none writes the file.
    void SetShowFloaties(bool value, int32_t kind);
    void SetCameraAngle(float angle);
    void SetCameraDistance(float distance);
    void SetHardwareCursor(bool on);
    // Keeps the password in memory only; with save_password on it goes to the keyring, an empty one clears
    // the keyring's. The `password` attribute is always written empty.
    void SetPassword(const std::string& password);
    void SetDefaultChar(int32_t characterId);
    void SetUseSound(bool on);
    void SetVolume(int32_t volume);
    void SetBgVolume(int32_t volume);
    void SetFxVolume(int32_t volume);
    void SetUiVolume(int32_t volume);
    void SetTutVolume(int32_t volume);
    void SetTutorial(int32_t tutorial);
    void SetMouseZoom(bool on);
    void SetWindowRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void SetWindowMaximized(bool maximized);
    void SetOptimisedGuiRender(bool on);
    void SetHDR(bool on);
    void SetSSAO(bool on);
    void SetPanGuiRadar(bool on);
    void SetMissionTracker(bool on);
    void SetGuiRadarZoom(int32_t zoom);
    void SetGuiGalaxyMapWindowScale(int32_t scale);
    void SetGuiSJGalaxyMapWindowScale(int32_t scale);
    void SetGuiGalaxyMapZoom(float zoom);
    void SetGuiSJGalaxyMapZoom(float zoom);
    // The login window's preferences.
    void SetUseSteamLogin(bool on);
    void SetHost(const std::string& host);
    void SetPort(int32_t port);
    void SetLogin(const std::string& login);
    void SetSavePassword(bool on);
    void SetShowServer(bool show);
    // The graphics settings window's switches.
    void SetShowStartupOptions(bool show);
    void SetShowTaskbar(bool show);
    // Applies the game window's graphics: the engine's material defaults, the record, its `device` element,
    // and then everything is read back from the document.
    void SetGraphicsSettings(const GraphicsSettings& settings);

    // For windows that keep their own copy of a value: set the attribute only, no field.
    void SetInt(const char* key, int32_t value);
    void SetLong(const char* key, int32_t value);
    // For windows that submit a value without a setter of its own: the field of a bool or integer setting
    // named by the key (none for another key) and its attribute.
    void StoreInt(const char* key, int32_t value);

    // Fits a window rectangle: at least 200 x 200 and not above or left of the desktop; an empty one (and any
    // one when centring) becomes 1024 x 720 centred in the desktop's work area.
    void FitWindowRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, bool centre) const;

    // Writes the document to its file now, replacing the old one whole or not at all (the destructor does
    // it too).
    bool WriteDocument() const;

private:
    TiXmlElement* ConfigElement() const;
    template <typename T> void Store(T ClientSettings::*field, const char* key, T value);
    void WriteAttribute(const char* key, int32_t value);
    void WriteAttribute(const char* key, float value);
    void WriteAttribute(const char* key, const std::string& value);
    void TakeOverOldFloatySetting(TiXmlElement& config);
    void ReadWindowRect(const TiXmlElement& config);
    void ReadFiles(const TiXmlElement& files);
    void WriteFiles(TiXmlElement& files) const;
    void TakePasswordFromFile(TiXmlElement& config);
    void StartPasswordLookup();
    platform::CredentialKey CurrentCredentialKey() const;

    ConfigPlatform platform_;
    ConfigNeighbours neighbours_;
    std::unique_ptr<TiXmlDocument> document_;
    ClientSettings settings_;
    GraphicsSettings startupGraphics_;
    GraphicsSettings gameGraphics_;
    std::string stringsPath_;
    std::string skinPath_;
    std::string defaultAttributesPath_;
    std::array<std::string, kFontSlotCount> fonts_;
    std::string tutorialFont_;
    std::string tutorialFontExtraInfo_;
    bool firstRun_ = false;
    std::string password_;
    // The keyring's answer for lookupKey_ while it has not been taken into password_.
    std::optional<platform::SecretAnswer> pendingPassword_;
    std::optional<platform::CredentialKey> lookupKey_;
};

// The process's one Config, published by start-up once it is loaded; nothing before that (readers then use
// their defaults).
Config* GetConfig();
void PublishConfig(Config* config);

// The host of the game's own web pages (a team's page): the "webserver" setting, or the product's web site
// when it is empty or there are no settings.
std::string GameWebSiteHost(const Config* config);

/*
 * Keeps the client's settings in two places: typed fields for the running program and an XML
 * document that mirrors the settings file. OpenDocument comes first and reads the file or creates
 * one, then Load copies the document into the fields. Most setters go through Store, which changes
 * field and document together; the disk is reached when the document is written, with the
 * destructor as the last chance. The password is kept in a credential store under host and login
 * instead, and GetPassword waits for a lookup that Load started.
 */
#include "core/config.h"

#include "core/deployment.h"
#include "core/file_replace.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string_view>
#include <variant>

#include <glog/logging.h>
#include <tinyxml.h>

#include "core/xml_attributes.h"

// Load swaps kRetiredGameHost for kDefaultGameHost, and GameWebSiteHost falls back on
// kProductWebsite, so a change to the deployment values reaches both.
const char* const kDefaultGameHost = deployment::DefaultGameHost;
const char* const kLoginServerHosts[4] = {deployment::LoginServerHosts[0], deployment::LoginServerHosts[1],
                                          deployment::LoginServerHosts[2], deployment::LoginServerHosts[3]};
const char* const kDefaultWebHost = deployment::DefaultWebHost;
const char* const kRetiredGameHost = deployment::RetiredGameHost;
const char* const kProductWebsite = deployment::ProductWebsite;

namespace
{

// The password's place among the attributes: it is never read into a field, and always written empty.
struct PasswordSlot
{
};

using SettingField = std::variant<bool ClientSettings::*, int32_t ClientSettings::*, float ClientSettings::*,
                                  std::string ClientSettings::*, PasswordSlot>;

// Ties one attribute name to one field. Load, Save and StoreInt all work through the table of
// these, so a setting without a row is skipped by all three.
struct Setting
{
    // The setters repeat this name in their Store calls; if the two differ, a setter writes an
    // attribute that Load does not read back.
    const char* key;
    // The member's type picks how the value is read and written.
    SettingField field;
    bool inNewFile; // Save writes it; the others appear once their setter has run
};

// Every attribute of `config`, in the order a new file holds them.
const Setting kSettings[] = {
    {"show_taskbar", &ClientSettings::showTaskbar, true},
    {"oral_soap", &ClientSettings::oralSoap, true},
    {"show_startup_options", &ClientSettings::showStartupOptions, true},
    {"show_server", &ClientSettings::showServer, true},
    {"use_steam_login", &ClientSettings::useSteamLogin, true},
    {"host", &ClientSettings::host, true},
    {"port", &ClientSettings::port, true},
    {"login", &ClientSettings::login, true},
    {"save_password", &ClientSettings::savePassword, true},
    {"password", PasswordSlot{}, true},
    {"default_char", &ClientSettings::defaultChar, true},
    {"webserver", &ClientSettings::webserver, true},
    {"team_member_status", &ClientSettings::teamMemberStatus, true},
    {"ignore_invite", &ClientSettings::ignoreInvite, true},
    {"use_sound", &ClientSettings::useSound, true},
    {"volume", &ClientSettings::volume, true},
    {"bg_volume", &ClientSettings::bgVolume, true},
    {"fx_volume", &ClientSettings::fxVolume, true},
    {"ui_volume", &ClientSettings::uiVolume, true},
    {"tut_volume", &ClientSettings::tutVolume, true},
    {"speed", &ClientSettings::speed, true},
    {"chat_shade", &ClientSettings::chatShade, true},
    {"bkrnd_auto", &ClientSettings::bkrndAuto, true},
    {"gfx_bkgrnd", &ClientSettings::gfxBkgrnd, true},
    {"hardware_cursor", &ClientSettings::hardwareCursor, true},
    {"tutorial", &ClientSettings::tutorial, true},
    {"framerate", &ClientSettings::framerate, true},
    {"window_x0", &ClientSettings::windowX0, true},
    {"window_y0", &ClientSettings::windowY0, true},
    {"window_x1", &ClientSettings::windowX1, true},
    {"window_y1", &ClientSettings::windowY1, true},
    {"window_maximized", &ClientSettings::windowMaximized, true},
    {"gfx_polite", &ClientSettings::gfxPolite, true},
    {"gfx_colored_starmap", &ClientSettings::gfxColoredStarmap, true},
    {"show_floatys", &ClientSettings::showFloatys, true},
    {"fpscap", &ClientSettings::fpsCap, true},
    {"renderbg", &ClientSettings::renderBg, true},
    {"detachpresent", &ClientSettings::detachPresent, true},
    {"lagkiller", &ClientSettings::lagKiller, true},
    {"frameskip", &ClientSettings::frameSkip, true},
    {"OptimisedGuiRender", &ClientSettings::optimisedGuiRender, true},
    {"OrthographicCamera", &ClientSettings::orthographicCamera, false},
    {"HDR", &ClientSettings::hdr, true},
    {"SSAO", &ClientSettings::ssao, true},
    {"PanGuiRadar", &ClientSettings::panGuiRadar, true},
    {"MissionTracker", &ClientSettings::missionTracker, true},
    {"GuiRadarScale", &ClientSettings::guiRadarScale, false},
    {"GuiRadarZoom", &ClientSettings::guiRadarZoom, false},
    {"GuiGalaxyMapWindowScale", &ClientSettings::guiGalaxyMapWindowScale, false},
    {"GuiGalaxyMapZoom", &ClientSettings::guiGalaxyMapZoom, false},
    {"GuiSJGalaxyMapWindowScale", &ClientSettings::guiSJGalaxyMapWindowScale, false},
    {"GuiSJGalaxyMapZoom", &ClientSettings::guiSJGalaxyMapZoom, false},
    {"show_floaties_target", &ClientSettings::showFloatiesTarget, true},
    {"show_floaties_base", &ClientSettings::showFloatiesBase, true},
    {"show_floaties_wormhole", &ClientSettings::showFloatiesWormhole, true},
    {"show_floaties_sun", &ClientSettings::showFloatiesSun, true},
    {"show_floaties_slave", &ClientSettings::showFloatiesSlave, true},
    {"show_floaties_team_base", &ClientSettings::showFloatiesTeamBase, true},
    {"show_floaties_drone", &ClientSettings::showFloatiesDrone, true},
    {"mouse_selection_mode", &ClientSettings::mouseSelectionMode, true},
    {"font_base_size", &ClientSettings::fontBaseSize, true},
    {"camera_angle", &ClientSettings::cameraAngle, false},
    {"camera_distance", &ClientSettings::cameraDistance, false},
    {"autoFinishCompleteMissions", &ClientSettings::autoFinishCompleteMissions, true},
    {"showItemSetTooltipInfo", &ClientSettings::showItemSetTooltipInfo, true},
    {"timestamps", &ClientSettings::timestamps, false},
    {"mouse_zoom", &ClientSettings::mouseZoom, true},
};

// Row order carries the meaning, as both accessors reach a row by its index alone.
struct Floaty
{
    const char* key;
    bool ClientSettings::*field;
};

// Indexed by the kind SetShowFloaties takes; GetShowFloaties counts its kinds from 1.
const Floaty kFloaties[] = {
    {"show_floaties_target", &ClientSettings::showFloatiesTarget},
    {"show_floaties_base", &ClientSettings::showFloatiesBase},
    {"show_floaties_team_base", &ClientSettings::showFloatiesTeamBase},
    {"show_floaties_wormhole", &ClientSettings::showFloatiesWormhole},
    {"show_floaties_sun", &ClientSettings::showFloatiesSun},
    {"show_floaties_slave", &ClientSettings::showFloatiesSlave},
    {"show_floaties_drone", &ClientSettings::showFloatiesDrone},
};

// The slot name becomes an attribute name through FontAttribute; the path is what the constructor
// puts into fonts_.
struct FontDefault
{
    const char* slot;
    const char* path;
};

// In FontSlot order.
constexpr FontDefault kFonts[] = {
    {"defaultFont", "UI/Fonts/default.png"},   {"buttonFont", "UI/Fonts/default.png"},
    {"windowFont", "UI/Fonts/default.png"},    {"menuFont", "UI/Fonts/default.png"},
    {"tooltipFont", "UI/Fonts/default.png"},   {"boldFont", "UI/Fonts/bold.xml"},
    {"smallFont", "UI/Fonts/sans_14px.xml"},   {"smallBoldFont", "UI/Fonts/default.png"},
    {"mediumFont", "UI/Fonts/default.png"},    {"mediumBoldFont", "UI/Fonts/default.png"},
    {"largeFont", "UI/Fonts/sans_18px.xml"},   {"largeBoldFont", "UI/Fonts/largeBold.xml"},
    {"headingsFont", "UI/Fonts/default.png"},  {"outlineSmall", "UI/Fonts/default.png"},
    {"outlineMedium", "UI/Fonts/labels_28px.xml"}, {"outlineLarge", "UI/Fonts/default.png"},
    {"microSmall", "UI/Fonts/default.png"},    {"microMedium", "UI/Fonts/default.png"},
    {"microLarge", "UI/Fonts/default.png"},    {"suiGenSmall", "UI/Fonts/default.png"},
    {"suiGenLarge", "UI/Fonts/default.png"},
};
// The constructor, ReadFiles and WriteFiles run up to kFontSlotCount over this table, so with a
// row missing they would read past its end.
static_assert(std::size(kFonts) == kFontSlotCount);

// Slot 0 gives "defaultFont_font". Reading and writing both build the name here, so the two cannot
// drift apart.
std::string FontAttribute(std::size_t slot)
{
    return std::string(kFonts[slot].slot) + "_font";
}

// What a new file holds for the small start-up window.
GraphicsSettings StartupWindowGraphics()
{
    GraphicsSettings settings;
    settings.driverType = kDefaultDriverType;
    settings.farClipping = 15000.0f;
    settings.fullscreen = false;
    settings.ddsTextures = true;
    settings.preloadTextures = false;
    settings.lowQualityTextures = false;
    settings.lowQualityModels = false;
    settings.useDesktopResolution = false;
    // Load replaces this size in memory: a new file holds the height 355, while startupGraphics_
    // ends up with 375.
    settings.width = 380;
    settings.height = 355;
    settings.bitDepth = 32;
    settings.vsync = 0;
    settings.bilinear = true;
    settings.trilinear = false;
    settings.anisotropic = false;
    settings.gouraud = false;
    settings.antiAlias = 0;
    settings.mipMapping = false;
    settings.textures16Bit = false;
    settings.textures32Bit = false;
    settings.textureQuality = false;
    settings.textureSpeed = false;
    settings.ambientLevel = 0.5;
    settings.graphicsLevel = kGraphicsLow;
    return settings;
}

// Start-up window size after every Load, whatever the file says.
constexpr int32_t kStartupWindowWidth = 380;
constexpr int32_t kStartupWindowHeight = 375;

// Holds for width and height alike; FitWindowRect enlarges a smaller rectangle to the right and
// downwards.
constexpr int64_t kMinWindowSide = 200;
// The size given to a rectangle that is empty, inverted or out of range.
constexpr int64_t kDefaultWindowWidth = 1024;
constexpr int64_t kDefaultWindowHeight = 720;

// Takes 64 bits so that a sum of two coordinates reaches the test before it can wrap.
bool FitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// Not owned, and null until PublishConfig has run.
Config* publishedConfig = nullptr;

} // namespace

Config::Config() : Config(ConfigPlatform{}) {}

// Sets default paths and fonts without touching a file. OpenDocument and then Load have to follow;
// the defaults set here are what Save writes if the file has to be created.
Config::Config(const ConfigPlatform& platform)
    : platform_(platform), stringsPath_("UI/XML/StringTables/strings_us.xml"), skinPath_("UI/XML/skin.xml"),
      defaultAttributesPath_("UI/XML/defaults.xml"), tutorialFont_("UI/Fonts/tutorial.png"),
      tutorialFontExtraInfo_("|14at")
{
    for (std::size_t slot = 0; slot < kFontSlotCount; ++slot)
    {
        fonts_[slot] = kFonts[slot].path;
    }
}

// The setters change the document in memory, so this is where their last changes reach the disk. A
// failure can only be logged at this point.
Config::~Config()
{
    if (document_ != nullptr && !WriteDocument())
    {
        LOG(ERROR) << "Could not write the settings file " << document_->Value();
    }
}

// Loaded means the file parsed and has a config element; the other two results mean that Save
// built a document from the current fields. Load is left to the caller, so the fields do not
// follow the file until then.
Config::OpenResult Config::OpenDocument(const std::string& path)
{
    document_ = std::make_unique<TiXmlDocument>(path.c_str());
    // A file that parses but has no config element counts as unreadable too, since neither Load
    // nor the setters could use it.
    if (document_->LoadFile() && ConfigElement() != nullptr)
    {
        return OpenResult::Loaded;
    }

    // Keep what could not be read, so that the defaults do not wipe out the player's hand-made settings.
    std::error_code error;
    // A missing file is a plain first start: there is nothing to keep and no error to log.
    if (std::filesystem::exists(path, error))
    {
        const std::string kept = path + ".bad";
        // The rename has to come before Save, which writes to the same path. A file settings.xml
        // ends up as settings.xml.bad.
        std::filesystem::rename(path, kept, error);
        if (error)
        {
            LOG(ERROR) << "The settings file " << path << " could not be read, nor kept as " << kept << ": "
                       << error.message();
        }
        else
        {
            LOG(ERROR) << "The settings file " << path << " could not be read; it was kept as " << kept;
        }
    }
    // Even when the write fails, document_ holds a full document, so Load and the setters work and
    // the destructor tries the write again.
    const bool written = Save(path);
    firstRun_ = true;
    return written ? OpenResult::Created : OpenResult::CreateFailed;
}

bool Config::WriteDocument() const
{
    // TinyXML keeps the file name given to the document's constructor as its value, so this writes
    // back to that path. document_ must be set.
    return ReplaceFileWithXml(*document_, document_->Value());
}

// Null without a document or without a config element, so each caller tests the result first.
TiXmlElement* Config::ConfigElement() const
{
    return document_ != nullptr ? document_->FirstChildElement("config") : nullptr;
}

// Copies the document into the fields, then corrects the retired host, the window rectangle, the
// renamed switch and the start-up size. It may run again, as it does from SetGraphicsSettings, and
// then picks up what the setters left in the document. Without a config element it returns false
// and changes nothing.
bool Config::Load()
{
    TiXmlElement* config = ConfigElement();
    if (config == nullptr)
    {
        return false;
    }

    for (const Setting& setting : kSettings)
    {
        // The member pointer held by the row selects the reader. PasswordSlot matches no branch,
        // so the password waits for TakePasswordFromFile.
        std::visit(
            [&](auto field)
            {
                using Field = decltype(field);
                if constexpr (std::is_same_v<Field, bool ClientSettings::*>)
                {
                    ReadBoolAttribute(*config, setting.key, settings_.*field);
                }
                else if constexpr (std::is_same_v<Field, int32_t ClientSettings::*>)
                {
                    ReadIntAttribute(*config, setting.key, settings_.*field);
                }
                else if constexpr (std::is_same_v<Field, float ClientSettings::*>)
                {
                    ReadFloatAttribute(*config, setting.key, settings_.*field);
                }
                else if constexpr (std::is_same_v<Field, std::string ClientSettings::*>)
                {
                    ReadTextAttribute(*config, setting.key, settings_.*field);
                }
            },
            setting.field);
    }
    // Changes the field but not the document. It has to come before the password steps below,
    // because the host is part of the credential key.
    if (settings_.host == kRetiredGameHost)
    {
        settings_.host = kDefaultGameHost;
    }
    // Replaces the window values that the loop read one by one, since they are usable only as a
    // group.
    ReadWindowRect(*config);
    TakeOverOldFloatySetting(*config);

    // The two device elements are told apart by order alone: the start-up window first, then the
    // game.
    if (const TiXmlElement* startup = config->FirstChildElement("device"))
    {
        startupGraphics_.Load(*startup);
        startupGraphics_.fullscreen = false;
        if (const TiXmlElement* game = startup->NextSiblingElement("device"))
        {
            gameGraphics_.Load(*game);
        }
    }
    if (const TiXmlElement* files = config->FirstChildElement("files"))
    {
        ReadFiles(*files);
    }
    // Set outside the device branch, so the size holds even when the file has no device element.
    startupGraphics_.width = kStartupWindowWidth;
    startupGraphics_.height = kStartupWindowHeight;
    ApplyEngineMaterialDefaults(MaterialDefaultsFor(gameGraphics_, true));

    // This order matters: a password found in the file sets lookupKey_, so StartPasswordLookup
    // sees the same key and does not clear it again.
    TakePasswordFromFile(*config);
    StartPasswordLookup();
    return true;
}

void Config::TakeOverOldFloatySetting(TiXmlElement& config)
{
    // The AI-base floaty switch was once written under another key: its value moves to the current one
    // once, and the old key goes.
    constexpr const char* kOldKey = "show_floaties_aibase";
    // Once the old key is gone this returns at once, so a later Load cannot put the old value over
    // a newer choice.
    if (config.Attribute(kOldKey) == nullptr)
        return;
    bool shown = settings_.showFloatiesBase;
    ReadBoolAttribute(config, kOldKey, shown);
    config.RemoveAttribute(kOldKey);
    // Field and document change here; the file on disk keeps the old key until the next write.
    Store(&ClientSettings::showFloatiesBase, "show_floaties_base", shown);
}

void Config::ReadWindowRect(const TiXmlElement& config)
{
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    bool maximized = false;
    // The chain stops at the first value that cannot be read and skips the rest, which is why a
    // failure replaces the whole group below.
    const bool complete =
        ReadIntAttribute(config, "window_x0", x0) && ReadIntAttribute(config, "window_y0", y0) &&
        ReadIntAttribute(config, "window_x1", x1) && ReadIntAttribute(config, "window_y1", y1) &&
        ReadBoolAttribute(config, "window_maximized", maximized);
    if (!complete)
    {
        // Four times -1 is a rectangle without size, which cannot be mistaken for a fitted one,
        // whose sides are at least 200.
        x0 = y0 = x1 = y1 = -1;
        maximized = false;
    }
    else
    {
        FitWindowRect(x0, y0, x1, y1, false);
    }
    settings_.windowX0 = x0;
    settings_.windowY0 = y0;
    settings_.windowX1 = x1;
    settings_.windowY1 = y1;
    settings_.windowMaximized = maximized;
}

void Config::ReadFiles(const TiXmlElement& files)
{
    ReadTextAttribute(files, "strings", stringsPath_);
    ReadTextAttribute(files, "skin", skinPath_);
    ReadTextAttribute(files, "default_attributes", defaultAttributesPath_);
    for (std::size_t slot = 0; slot < kFontSlotCount; ++slot)
    {
        ReadTextAttribute(files, FontAttribute(slot).c_str(), fonts_[slot]);
    }
    ReadTextAttribute(files, "tutorial_font", tutorialFont_);
    ReadTextAttribute(files, "tutorial_font_extra_info", tutorialFontExtraInfo_);
}

// Has to use the same names as ReadFiles, or a path written here is not read at the next start.
void Config::WriteFiles(TiXmlElement& files) const
{
    WriteTextAttribute(files, "strings", stringsPath_);
    WriteTextAttribute(files, "skin", skinPath_);
    WriteTextAttribute(files, "default_attributes", defaultAttributesPath_);
    for (std::size_t slot = 0; slot < kFontSlotCount; ++slot)
    {
        WriteTextAttribute(files, FontAttribute(slot).c_str(), fonts_[slot]);
    }
    WriteTextAttribute(files, "tutorial_font", tutorialFont_);
    WriteTextAttribute(files, "tutorial_font_extra_info", tutorialFontExtraInfo_);
}

// Builds a new document from the fields and writes it to path. Attributes of the earlier document
// do not carry over, and element pointers taken from it are dead afterwards. Later writes, the
// destructor's included, go to this path.
bool Config::Save(const std::string& path)
{
    document_ = std::make_unique<TiXmlDocument>(path.c_str());
    // LinkEndChild takes ownership of the node, so none of the raw new calls in this method needs
    // a delete.
    document_->LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* config = new TiXmlElement("config");
    document_->LinkEndChild(config);

    for (const Setting& setting : kSettings)
    {
        if (!setting.inNewFile)
        {
            continue;
        }
        std::visit(
            [&](auto field)
            {
                using Field = decltype(field);
                if constexpr (std::is_same_v<Field, PasswordSlot>)
                {
                    WriteTextAttribute(*config, setting.key, std::string());
                }
                else if constexpr (std::is_same_v<Field, float ClientSettings::*>)
                {
                    WriteRealAttribute(*config, setting.key, settings_.*field);
                }
                else if constexpr (std::is_same_v<Field, std::string ClientSettings::*>)
                {
                    WriteTextAttribute(*config, setting.key, settings_.*field);
                }
                else
                {
                    // Left for bool and int32_t; a bool goes out as 0 or 1, the same form Store
                    // uses.
                    WriteIntAttribute(*config, setting.key, settings_.*field);
                }
            },
            setting.field);
    }

    // Start-up graphics loaded earlier are dropped for the fixed values, whereas the game's device
    // below is written from gameGraphics_ as it stands.
    startupGraphics_ = StartupWindowGraphics();
    auto* startup = new TiXmlElement("device");
    config->LinkEndChild(startup);
    startupGraphics_.Save(*startup);
    // Must be linked after the start-up device, since Load and SetGraphicsSettings take the second
    // device as the game's.
    auto* game = new TiXmlElement("device");
    config->LinkEndChild(game);
    gameGraphics_.Save(*game);

    auto* files = new TiXmlElement("files");
    config->LinkEndChild(files);
    WriteFiles(*files);

    // Called for its side effect: the new file gets an empty controller element.
    GetControllerElement();
    return WriteDocument();
}

// Finds the controller element or adds an empty one. The document owns it, so the pointer lasts
// only until Save or OpenDocument replaces the document or this object is destroyed.
TiXmlElement* Config::GetControllerElement()
{
    TiXmlElement* config = ConfigElement();
    if (config == nullptr)
    {
        return nullptr;
    }
    TiXmlElement* controller = config->FirstChildElement("controller");
    if (controller == nullptr)
    {
        controller = new TiXmlElement("controller");
        config->LinkEndChild(controller);
    }
    return controller;
}

// Built from the fields as they are now; after SetHost or SetLogin it can differ from lookupKey_,
// which is how StartPasswordLookup notices a new account.
platform::CredentialKey Config::CurrentCredentialKey() const
{
    return {settings_.host, settings_.login};
}

void Config::TakePasswordFromFile(TiXmlElement& config)
{
    std::string stored;
    // A file written by Save has the attribute but leaves it empty, so it ends here like a file
    // without one.
    if (!ReadTextAttribute(config, "password", stored) || stored.empty())
    {
        return;
    }
    // Files written before the keyring was used hold the password itself: move it, and write the file at
    // once so that it does not stay there until the next save.
    password_ = stored;
    // An answer still on its way from the keyring must not replace the password just found.
    pendingPassword_.reset();
    lookupKey_ = CurrentCredentialKey();
    // With save_password off the password lives on in memory for this run only, as the file's copy
    // is emptied either way.
    if (settings_.savePassword)
    {
        platform_.credentials->Store(*lookupKey_, stored);
    }
    WriteTextAttribute(config, "password", std::string());
    if (!WriteDocument())
    {
        LOG(ERROR) << "Could not write the settings file " << document_->Value()
                   << " after taking the password out of it";
    }
}

// Skips the account that lookupKey_ already names, so a repeated Load neither asks the keyring
// again nor loses a password set since. With save_password off nothing is looked up.
void Config::StartPasswordLookup()
{
    const platform::CredentialKey key = CurrentCredentialKey();
    if (!settings_.savePassword || lookupKey_ == key)
    {
        return;
    }
    lookupKey_ = key;
    // The old password belongs to another host or login and must not be given out for this one
    // while the answer is pending.
    password_.clear();
    pendingPassword_ = platform_.credentials->Lookup(key);
}

// Blocks only while a lookup is pending, and then for credentialWait. The reference returned is to
// the member itself, so a later SetPassword changes what it shows.
const std::string& Config::GetPassword()
{
    if (pendingPassword_)
    {
        if (pendingPassword_->wait_for(platform_.credentialWait) == std::future_status::ready)
        {
            // An account without a stored password gives an empty optional, which becomes an empty
            // string.
            password_ = pendingPassword_->get().value_or(std::string());
        }
        else
        {
            LOG(ERROR) << "The keyring did not answer in time; the saved password is not used";
        }
        // A future gives its result only once. Dropping it after a timeout as well means that
        // later calls return at once, with the text StartPasswordLookup left empty.
        pendingPassword_.reset();
    }
    return password_;
}

// Without a config element nothing is written, so a setter called before OpenDocument changes its
// field alone. The overloads for float and text follow the same rule.
void Config::WriteAttribute(const char* key, int32_t value)
{
    if (TiXmlElement* config = ConfigElement())
    {
        WriteIntAttribute(*config, key, value);
    }
}

void Config::WriteAttribute(const char* key, float value)
{
    if (TiXmlElement* config = ConfigElement())
    {
        WriteRealAttribute(*config, key, value);
    }
}

void Config::WriteAttribute(const char* key, const std::string& value)
{
    if (TiXmlElement* config = ConfigElement())
    {
        WriteTextAttribute(*config, key, value);
    }
}

// Changes a field and its attribute together, so that a later Load reads back what was set. T is
// deduced from both the member and the value, so an int passed for a float field does not compile.
template <typename T> void Config::Store(T ClientSettings::*field, const char* key, T value)
{
    settings_.*field = value;
    if constexpr (std::is_same_v<T, bool>)
    {
        WriteAttribute(key, static_cast<int32_t>(value));
    }
    else
    {
        WriteAttribute(key, settings_.*field);
    }
}

// A kind outside the known range counts as shown. The subtraction turns the first kind into row 0.
bool Config::GetShowFloaties(int32_t kind) const
{
    if (kind < kFloatyTarget || kind > kFloatyDrone)
    {
        return true;
    }
    return settings_.*kFloaties[kind - kFloatyTarget].field;
}

// Takes the row index itself: 2 is the team base here, while GetShowFloaties reaches that row with
// kFloatyTarget + 2.
void Config::SetShowFloaties(bool value, int32_t kind)
{
    // No caller passes another kind; it counts as the base's, as the options window expects.
    const std::size_t index = kind >= 0 && static_cast<std::size_t>(kind) < std::size(kFloaties) ? kind : 1;
    Store(kFloaties[index].field, kFloaties[index].key, value);
}

// A new file has no such attribute, so Load finds a camera angle only after this has run once.
void Config::SetCameraAngle(float angle)
{
    Store(&ClientSettings::cameraAngle, "camera_angle", angle);
}

void Config::SetCameraDistance(float distance)
{
    Store(&ClientSettings::cameraDistance, "camera_distance", distance);
}

void Config::SetHardwareCursor(bool on)
{
    Store(&ClientSettings::hardwareCursor, "hardware_cursor", on);
}

// Works for the account the fields name now, so SetHost, SetLogin and SetSavePassword have to come
// first. An empty password erases the stored one even with save_password off; another is stored
// only with it on.
void Config::SetPassword(const std::string& password)
{
    password_ = password;
    // Otherwise GetPassword would put the answer of an earlier lookup over the new password.
    pendingPassword_.reset();
    // Marks the account as settled, so the next Load does not start a lookup that clears
    // password_.
    lookupKey_ = CurrentCredentialKey();
    WriteAttribute("password", std::string());
    if (password.empty())
    {
        platform_.credentials->Erase(*lookupKey_);
    }
    else if (settings_.savePassword)
    {
        platform_.credentials->Store(*lookupKey_, password);
    }
}

void Config::SetDefaultChar(int32_t characterId)
{
    Store(&ClientSettings::defaultChar, "default_char", characterId);
}

void Config::SetUseSound(bool on)
{
    Store(&ClientSettings::useSound, "use_sound", on);
}

void Config::SetVolume(int32_t volume)
{
    Store(&ClientSettings::volume, "volume", volume);
}

void Config::SetBgVolume(int32_t volume)
{
    Store(&ClientSettings::bgVolume, "bg_volume", volume);
}

void Config::SetFxVolume(int32_t volume)
{
    Store(&ClientSettings::fxVolume, "fx_volume", volume);
}

void Config::SetUiVolume(int32_t volume)
{
    Store(&ClientSettings::uiVolume, "ui_volume", volume);
}

void Config::SetTutVolume(int32_t volume)
{
    Store(&ClientSettings::tutVolume, "tut_volume", volume);
}

void Config::SetTutorial(int32_t tutorial)
{
    Store(&ClientSettings::tutorial, "tutorial", tutorial);
}

void Config::SetMouseZoom(bool on)
{
    Store(&ClientSettings::mouseZoom, "mouse_zoom", on);
}

// The parameters are copies that FitWindowRect adjusts, so the stored values may differ from those
// passed: (-50, 10, 100, 400) becomes (0, 10, 200, 400), moved to the edge and widened from 150 to
// 200.
void Config::SetWindowRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    FitWindowRect(x0, y0, x1, y1, false);
    Store(&ClientSettings::windowX0, "window_x0", x0);
    Store(&ClientSettings::windowY0, "window_y0", y0);
    Store(&ClientSettings::windowX1, "window_x1", x1);
    Store(&ClientSettings::windowY1, "window_y1", y1);
}

// Leaves the rectangle alone, so the size from before maximizing stays stored.
void Config::SetWindowMaximized(bool maximized)
{
    Store(&ClientSettings::windowMaximized, "window_maximized", maximized);
}

void Config::SetOptimisedGuiRender(bool on)
{
    Store(&ClientSettings::optimisedGuiRender, "OptimisedGuiRender", on);
}

void Config::SetHDR(bool on)
{
    Store(&ClientSettings::hdr, "HDR", on);
}

void Config::SetSSAO(bool on)
{
    Store(&ClientSettings::ssao, "SSAO", on);
}

void Config::SetPanGuiRadar(bool on)
{
    Store(&ClientSettings::panGuiRadar, "PanGuiRadar", on);
    // The callback may be unset; the setting has been stored either way.
    if (neighbours_.setRadarPan)
    {
        neighbours_.setRadarPan(on);
    }
}

// Stores the choice first, so it is kept even when no tracker is found. Around SetTrackerOn the
// order depends on the direction: pending updates are flushed while the tracker is still on, but
// reapplied only after it has been switched on.
void Config::SetMissionTracker(bool on)
{
    Store(&ClientSettings::missionTracker, "MissionTracker", on);
    MissionTrackerLink* tracker = neighbours_.findMissionTracker ? neighbours_.findMissionTracker() : nullptr;
    if (tracker == nullptr)
    {
        return;
    }
    // A tracker that is already off is not flushed again.
    if (!on && tracker->IsTrackerOn())
    {
        tracker->FlushPendingUpdates();
    }
    tracker->SetTrackerOn(on);
    if (on)
    {
        tracker->ReapplyPending();
    }
}

void Config::SetGuiRadarZoom(int32_t zoom)
{
    Store(&ClientSettings::guiRadarZoom, "GuiRadarZoom", zoom);
}

void Config::SetGuiGalaxyMapWindowScale(int32_t scale)
{
    Store(&ClientSettings::guiGalaxyMapWindowScale, "GuiGalaxyMapWindowScale", scale);
}

void Config::SetGuiSJGalaxyMapWindowScale(int32_t scale)
{
    Store(&ClientSettings::guiSJGalaxyMapWindowScale, "GuiSJGalaxyMapWindowScale", scale);
}

void Config::SetGuiGalaxyMapZoom(float zoom)
{
    Store(&ClientSettings::guiGalaxyMapZoom, "GuiGalaxyMapZoom", zoom);
}

void Config::SetGuiSJGalaxyMapZoom(float zoom)
{
    Store(&ClientSettings::guiSJGalaxyMapZoom, "GuiSJGalaxyMapZoom", zoom);
}

void Config::SetUseSteamLogin(bool on)
{
    Store(&ClientSettings::useSteamLogin, "use_steam_login", on);
}

// Starts no lookup; with save_password on, the next Load sees the changed key and fetches that
// account's password.
void Config::SetHost(const std::string& host)
{
    Store(&ClientSettings::host, "host", host);
}

void Config::SetPort(int32_t port)
{
    Store(&ClientSettings::port, "port", port);
}

void Config::SetLogin(const std::string& login)
{
    Store(&ClientSettings::login, "login", login);
}

// Changes the flag alone; SetPassword and Load act on it when they next run.
void Config::SetSavePassword(bool on)
{
    Store(&ClientSettings::savePassword, "save_password", on);
}

void Config::SetShowServer(bool show)
{
    Store(&ClientSettings::showServer, "show_server", show);
}

void Config::SetShowStartupOptions(bool show)
{
    Store(&ClientSettings::showStartupOptions, "show_startup_options", show);
}

void Config::SetShowTaskbar(bool show)
{
    Store(&ClientSettings::showTaskbar, "show_taskbar", show);
}

// Hands the settings to the engine, to gameGraphics_ and to the game's device element, then lets
// Load rebuild the fields from the document.
void Config::SetGraphicsSettings(const GraphicsSettings& settings)
{
    ApplyEngineMaterialDefaults(MaterialDefaultsFor(settings, false));
    gameGraphics_ = settings;

    TiXmlElement* config = ConfigElement();
    TiXmlElement* startup = config != nullptr ? config->FirstChildElement("device") : nullptr;
    TiXmlElement* game = startup != nullptr ? startup->NextSiblingElement("device") : nullptr;
    // Without a second device element the new settings stay in memory and do not reach the file.
    if (game == nullptr)
    {
        return;
    }
    settings.Save(*game);
    // Reads back the whole document, not just the graphics, so values written with SetInt or
    // SetLong reach their fields here too.
    Load();
}

// Changes the document only: the matching field keeps its old value until the next Load, whereas
// StoreInt changes both.
void Config::SetInt(const char* key, int32_t value)
{
    WriteAttribute(key, value);
}

void Config::SetLong(const char* key, int32_t value)
{
    WriteAttribute(key, value);
}

// Does the work of Store for a key known only at run time. A float or text row leaves its field
// alone and an unknown key matches no row, but the attribute is written in these cases too.
void Config::StoreInt(const char* key, int32_t value)
{
    for (const Setting& setting : kSettings)
    {
        // The string_view makes this compare characters; two plain pointers would compare
        // addresses.
        if (std::string_view(setting.key) != key)
        {
            continue;
        }
        if (const auto* flag = std::get_if<bool ClientSettings::*>(&setting.field))
        {
            // The flag variable points at a member pointer inside the table: its own star fetches
            // that pointer, and the dot-star applies it to settings_.
            settings_.**flag = value != 0;
        }
        else if (const auto* number = std::get_if<int32_t ClientSettings::*>(&setting.field))
        {
            settings_.**number = value;
        }
        break;
    }
    WriteAttribute(key, value);
}

// Corrects the four coordinates in place. A proper rectangle has negative corners moved to 0 and
// gets sides of at least 200; an empty, inverted or out-of-range one becomes 1024 x 720 in the
// middle of the work area. With centre set, a proper rectangle keeps its fitted size but is
// centred too.
void Config::FitWindowRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, bool centre) const
{
    // In 64 bits: the coordinates come from a file and may be anything.
    int64_t width = kDefaultWindowWidth;
    int64_t height = kDefaultWindowHeight;
    // Both sides need a positive length: 10 to 10 across has no width, and the default size takes
    // over.
    if (x1 > x0 && y1 > y0)
    {
        const int64_t left = std::max<int64_t>(x0, 0);
        const int64_t top = std::max<int64_t>(y0, 0);
        // Measured from the corner as given, not the moved one, so a window from -100 to 700
        // shifts to 0 to 800 and stays 800 wide.
        const int64_t fittedWidth = std::max<int64_t>(int64_t{x1} - x0, kMinWindowSide);
        const int64_t fittedHeight = std::max<int64_t>(int64_t{y1} - y0, kMinWindowSide);
        // A rectangle whose far corner leaves 32 bits cannot be a window: it is replaced like an empty one.
        if (FitsInt32(left + fittedWidth) && FitsInt32(top + fittedHeight))
        {
            if (!centre)
            {
                x0 = static_cast<int32_t>(left);
                y0 = static_cast<int32_t>(top);
                x1 = static_cast<int32_t>(left + fittedWidth);
                y1 = static_cast<int32_t>(top + fittedHeight);
                return;
            }
            width = fittedWidth;
            height = fittedHeight;
        }
    }

    // With no work area known the middle falls on the origin, and the default size starts at -512,
    // -360.
    int64_t left = -width / 2;
    int64_t top = -height / 2;
    if (const std::optional<platform::ScreenRect> area = platform_.desktop->WorkArea())
    {
        // A work area from 0, 0 to 1920, 1040 puts the default size at (1920 - 1024) / 2 = 448 and
        // (1040 - 720) / 2 = 160, so it ends at 1472, 880.
        left = (int64_t{area->left} + area->right - width) / 2;
        top = (int64_t{area->top} + area->bottom - height) / 2;
    }
    x0 = static_cast<int32_t>(left);
    y0 = static_cast<int32_t>(top);
    x1 = static_cast<int32_t>(left + width);
    y1 = static_cast<int32_t>(top + height);
}

// Accepts null, so the result of GetConfig can be passed on before anything has been published.
std::string GameWebSiteHost(const Config* config)
{
    if (config == nullptr || config->Settings().webserver.empty())
        return kProductWebsite;
    return config->Settings().webserver;
}

Config* GetConfig()
{
    return publishedConfig;
}

// Takes no ownership, and destroying a Config does not reset the pointer: publish null or another
// object before the published one goes.
void PublishConfig(Config* config)
{
    publishedConfig = config;
}

/*
 * Brings the client up from the command line to the point where the game set-up can start:
 * folders, settings, window, declarations, sound, strings, the optional start-up screen and the
 * texture caches. ParseCommandLine fills the options and StartGameController runs the steps in a
 * fixed order, since later ones read what earlier ones published. The objects live in the single
 * ClientParts record, while the managers elsewhere get plain pointers to them. A step that can't
 * go on returns its reason as text, and an empty string means success.
 */
#include "app/start_game_controller.h"

#include "app/client_hooks.h"
#include "app/client_main.h"
#include "app/device_options.h"
#include "app/dialog_placement.h"
#include "app/game_callbacks.h"
#include "app/load_declarations.h"
#include "app/loading_screen.h"
#include "app/manager_table.h"
#include "app/present_thread.h"
#include "visage/texture_caches.h"
#include "game/universe/universe_info.h"
#include "services/client_folders.h"
#include "services/game_state.h"
#include "services/logic_manager.h"
#include "services/message_box.h"
#include "services/steam_services.h"
#include "chat/chat_set_up.h"
#include "core/config.h"
#include "core/decls/declaration_registry.h"
#include "core/file_replace.h"
#include "core/task_pool.h"
#include "core/xorshift128.h"
#include "gui/input/controller_bindings.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/text/string_table.h"
#include "hud/radar.h"
#include "logic/character/character_windows.h"
#include "platform/processors.h"
#include "platform/steam.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "rendering/single_object_view.h"
#include "rendering/rendering_manager.h"
#include "sound/sound_controller.h"
#include "visage/declarations/visage_factory.h"

#include <IFileSystem.h>
#include <ILogger.h>
#include <ITimer.h>
#include <IrrlichtDevice.h>

#include <glog/logging.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

namespace
{

// Made on first use and never destroyed: the exit routine empties it in order, and no static destructor
// may run it again after the engine and the log are gone.
ClientParts* clientParts = nullptr;

// The option's name when the argument is one ("-", "--" or "/" before it), else null.
const char* OptionName(const char* argument)
{
    // Two dashes are tested first; otherwise "--data" would match the single dash and give
    // "-data".
    if (std::strncmp(argument, "--", 2) == 0)
        return argument + 2;
    if (argument[0] == '-' || argument[0] == '/')
        return argument + 1;
    return nullptr;
}

// An unknown name gives no mode, and ParseCommandLine then lists the option as ignored.
std::optional<PostPatchMode> PostPatchModeNamed(const std::string& name)
{
    if (name == "quick")
        return PostPatchMode::Quick;
    if (name == "regen")
        return PostPatchMode::Regen;
    if (name == "patch")
        return PostPatchMode::Patch;
    return std::nullopt;
}

// Steam's login tickets for the ticket manager, through the Steam layer.
class SteamLayerTicketSource final : public SteamTicketSource
{
public:
    explicit SteamLayerTicketSource(platform::Steam& steam) : steam_(steam)
    {
        // The listener captures this object, so it must be taken off before the object goes; the
        // destructor does that first.
        steam_.SetAuthTicketListener(
            [this](const platform::SteamAuthTicketResponse& response)
            {
                // RequestTicket overwrites the handle, so a late answer to an earlier request no
                // longer matches and is dropped.
                if (response.ticket != pendingHandle_)
                    return;
                // Cleared before the manager is told, so a second answer for the same ticket finds
                // no match, and a new request made from inside OnTicket keeps its own handle.
                pendingHandle_ = platform::kNoSteamAuthTicket;
                // The conditional makes a temporary copy, so a new request that clears
                // pendingTicket_ doesn't touch the bytes being delivered. A refused ticket is
                // reported as an empty vector.
                SteamAuth_Manager::Instance().OnTicket(response.ok ? pendingTicket_ : std::vector<uint8_t>{});
            });
    }
    ~SteamLayerTicketSource() override
    {
        // Without this a response during or after the shutdown could call into a destroyed object.
        steam_.SetAuthTicketListener(nullptr);
        steam_.Shutdown();
    }

    bool IsRunning() const override { return true; }
    bool RequestTicket() override
    {
        platform::SteamUser* user = steam_.User();
        if (user == nullptr)
            return false;
        // The bytes are kept in the member because they are passed on only when Steam's answer
        // arrives through the listener.
        pendingTicket_.clear();
        pendingHandle_ = user->GetAuthSessionTicket(pendingTicket_);
        return pendingHandle_ != platform::kNoSteamAuthTicket;
    }

private:
    platform::Steam& steam_;
    platform::SteamAuthTicketHandle pendingHandle_ = platform::kNoSteamAuthTicket;
    std::vector<uint8_t> pendingTicket_;
};

void StartSteam(ClientParts& parts)
{
    std::error_code error;
    // The relative name is looked up in the data folder, so ChooseFolders must have run. The
    // error_code overload doesn't throw; a failed look-up counts as no file.
    if (std::filesystem::exists("SteamOff.txt", error))
    {
        LOG(INFO) << "Steam is switched off (SteamOff.txt)";
        return;
    }
    if (!platform::ActiveSteam().Init())
    {
        LOG(INFO) << "Steam is not running";
        return;
    }
    parts.steam = std::make_unique<SteamLayerTicketSource>(platform::ActiveSteam());
    // The record keeps ownership and the ticket manager gets a plain pointer. When Steam is off or
    // not running, this is never reached and no source is set.
    SetSteamTicketSource(parts.steam.get());
    LOG(INFO) << "Steam is in use";
}

// The settings file, written with the defaults on a first run; the reason when the client cannot go on.
std::string LoadSettings(ClientParts& parts)
{
    parts.config = std::make_unique<Config>();
    PublishConfig(parts.config.get());
    ConnectMissionTracker(*parts.config);
    qvgui::ConnectRadarPan(*parts.config);
    const std::string path = ConfigFolder() + "UserConfig.xml";
    const Config::OpenResult opened = parts.config->OpenDocument(path);
    LOG(INFO) << (opened == Config::OpenResult::Loaded ? "Settings read from " : "Settings created in ")
              << path;
    // Failing to write the file doesn't end the start: the player is told, the run is marked as a
    // first run and Load still follows. Only a failed Load returns a reason.
    if (opened == Config::OpenResult::CreateFailed)
    {
        LOG(ERROR) << "Could not write " << path;
        ShowMessageBox({.text = kConfigCreateErrorText, .caption = kConfigCreateErrorCaption});
        parts.config->SetFirstRun(true);
    }
    if (!parts.config->Load())
    {
        LOG(ERROR) << "Check failed: configLoaded Unable to load configuration.";
        return "Unable to load configuration.";
    }
    return {};
}

void LoadStringTable(ClientParts& parts)
{
    parts.strings.reset(new qvgui::StringTable());
    // Registered before the file is opened, so when the file is missing the client goes on with an
    // empty table rather than none.
    GetManagerTable().SetStringTable(parts.strings.get());
    parts.irrlicht->SetStringTable(parts.strings.get());
    irr::IrrlichtDevice* device = parts.irrlicht->GetIrrlichtDevice();
    // createAndOpenFile returns a reference the caller must drop; the EngineRef holds it for both
    // ways out of this function.
    const qvgui::EngineRef<irr::io::IReadFile> file(
        device->getFileSystem()->createAndOpenFile(parts.config->GetStringsPath().c_str()));
    if (!file)
    {
        device->getLogger()->log("Could not load string table.", irr::ELL_DEBUG);
        return;
    }
    parts.strings->load(file.get());
}

// The sound reads its files through the engine's file system (mounted archives included).
SoundSetUp SoundSetUpFor(IrrlichtManager& irrlicht)
{
    SoundSetUp setUp;
    setUp.packagePath = irrlicht.GetPackagePath();
    irr::IrrlichtDevice* device = irrlicht.GetIrrlichtDevice();
    // Both functions keep the plain device pointer, so they may be called only while the device
    // exists.
    setUp.openFile = [device](const std::string& path) -> std::unique_ptr<snd::SoundFile>
    {
        irr::io::IReadFile* file = device->getFileSystem()->createAndOpenFile(path.c_str());
        if (file == nullptr)
            return nullptr;
        std::unique_ptr<snd::SoundFile> adopted = snd::AdoptEngineFile(*file);
        // Gives back the reference createAndOpenFile returned; the adopted file has to hold one of
        // its own to outlive this.
        file->drop();
        return adopted;
    };
    setUp.realTimeMs = [device] { return device->getTimer()->getRealTime(); };
    return setUp;
}

std::string ChooseFolders(const StartOptions& options)
{
    namespace fs = std::filesystem;
    // A folder given with the data option wins over the program's own folder.
    const std::string dataFolder =
        options.commandLine.dataFolder.empty() ? options.programFolder : options.commandLine.dataFolder;
    std::error_code error;
    // Made absolute before the working folder changes, or a relative name would later be resolved
    // against itself: "game" given in /opt must stay /opt/game.
    const fs::path dataRoot = fs::absolute(dataFolder, error);
    if (error || !fs::is_directory(dataRoot, error))
        return "The data folder " + dataFolder + " does not exist.";
    ClientFolders folders = ChooseClientFolders(dataRoot.string());
    // Relative paths of the data folder (declarations, "SteamOff.txt", layouts) are taken from here on.
    fs::current_path(folders.dataRoot, error);
    // Every later relative path depends on this change, so its failure ends the start.
    if (error)
        return "Cannot enter the data folder " + folders.dataRoot + ": " + error.message();
    // Creates the settings folder too, as config lies inside it. A folder that already exists is
    // no error.
    fs::create_directories(folders.config, error);
    fs::create_directories(folders.cache, error);
    fs::create_directories(folders.cache + "starmap", error);
    // A client killed while saving left its new file beside the old one.
    RemoveStaleReplacements(folders.settings);
    RemoveStaleReplacements(folders.cache);
    // Published only now, after the folders were made; LoadSettings and the texture caches read
    // their paths from this record.
    PublishClientFolders(folders);
    LOG(INFO) << "Data " << folders.dataRoot << ", settings " << folders.settings << ", cache "
              << folders.cache;
    return {};
}

// The texture caches, once the driver exists: the regeneration asked for after an update runs here and
// now; otherwise the content scan and the stale conversions run in the background.
void StartTextureCaches(ClientParts& parts, bool regenerate)
{
    irr::IrrlichtDevice* device = parts.irrlicht->GetIrrlichtDevice();
    // Needs the device from Initialize and the folders published by ChooseFolders.
    parts.textureCaches = std::make_unique<TextureCaches>(*device->getVideoDriver(), *device->getFileSystem(),
                                                          GetDataRoot(), GetClientFolders().cache);
    SetTextureCaches(parts.textureCaches.get());
    const bool withDds = parts.irrlicht->UsesDdsTextures();
    if (regenerate)
    {
        // Runs on the calling thread and reports through the loading screen, so the start waits
        // here until the conversion ends.
        const size_t made = RegenerateTextureCaches(*parts.textureCaches, withDds, &DrawLoadingScreen);
        LOG(INFO) << "Texture regeneration done: " << made << " converted";
    }
    else
        parts.textureCaches->StartBackgroundUpdate(withDds);
}

} // namespace

// Reads options as name and value pairs and never fails: what it can't use goes to the ignored
// list, which StartGameController logs. For example "--vlog 3 --postpatch fast" sets level 3,
// leaves the mode unset and lists "--postpatch fast".
CommandLineOptions ParseCommandLine(int argc, const char* const* argv)
{
    CommandLineOptions options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // Matched whole and takes no value, so "--steam" or "/steam" ends up in the ignored list.
        if (argument == "-steam")
        {
            options.steam = true;
            continue;
        }
        const char* name = OptionName(argv[i]);
        // An option that is the last argument has no value to read, so it falls through to the
        // ignored list.
        const bool hasValue = i + 1 < argc;
        if (name != nullptr && hasValue && std::strcmp(name, "data") == 0)
        {
            options.dataFolder = argv[++i];
        }
        else if (name != nullptr && hasValue && std::strcmp(name, "vlog") == 0)
        {
            char* end = nullptr;
            const long level = std::strtol(argv[i + 1], &end, 10);
            // The first test rejects text without digits, the second trailing characters as in
            // "3x". Huge numbers are clamped by strtol and fail the range test, which also keeps
            // the cast within int32_t.
            if (end != argv[i + 1] && *end == '\0' && level >= 0 && level <= 1000)
                options.verboseLevel = static_cast<int32_t>(level);
            else
                options.ignored.push_back(argument + " " + argv[i + 1]);
            // The value is skipped even when it was rejected; otherwise the loop would list it a
            // second time as an argument of its own.
            ++i;
        }
        else if (name != nullptr && hasValue && std::strcmp(name, "postpatch") == 0)
        {
            if (std::optional<PostPatchMode> mode = PostPatchModeNamed(argv[i + 1]))
                options.postPatch = *mode;
            else
                options.ignored.push_back(argument + " " + argv[i + 1]);
            ++i;
        }
        else
        {
            options.ignored.push_back(argument);
        }
    }
    return options;
}

// Defaulted here because destroying a unique_ptr needs the complete type of what it owns, which
// this file's includes supply.
ClientParts::ClientParts() = default;
ClientParts::~ClientParts() = default;

ClientParts& GetClientParts()
{
    if (clientParts == nullptr)
        clientParts = new ClientParts();
    return *clientParts;
}

// Runs once, before SetUpGame. On failure it returns at once and leaves the parts already made in
// the ClientParts record, with GameState still at its start-up value.
std::string StartGameController(const StartOptions& options)
{
    // The timer resolution is already fine on Linux; the engine's hooks and the client's go in before anything
    // else.
    InstallEngineHooks();
    SetUpSceneGraphs();
    InstallClientHooks();
    ClientParts& parts = GetClientParts();
    GameState = kGameStateStartup;
    // The seed counts whole seconds, so two starts within the same second get the same sequence.
    SeedSharedXorshift128(static_cast<uint32_t>(std::time(nullptr)));

    const CommandLineOptions& commandLine = options.commandLine;
    for (const std::string& ignored : commandLine.ignored)
        LOG(WARNING) << "Ignored on the command line: " << ignored;
    // Tests whether a level was given, not its value, so "--vlog 0" also sets the flag.
    if (commandLine.verboseLevel)
        FLAGS_v = *commandLine.verboseLevel;
    // Comes before the settings, Steam and the declarations, as they depend on the published
    // folders or the new working folder.
    if (std::string failure = ChooseFolders(options); !failure.empty())
        return failure;

    parts.pool = std::make_unique<GenericTaskManager>(
        GenericTaskManager::ThreadCountFor(platform::UsableProcessorCount()));
    SetGenericTaskManager(parts.pool.get());

    if (std::string failure = LoadSettings(parts); !failure.empty())
        return failure;

    // Needs the loaded settings, as does the device set-up below.
    input::LoadControllerBindings(*parts.config);
    StartSteam(parts);

    DeviceSetup setup = DeviceSetupFromConfig(*parts.config);
    setup.dataFolder = GetDataRoot();
    setup.texturePathHook = &TexturePathHook;
    setup.textureScaleCallback = &TextureScaleCallback;
    setup.createDevice = options.createDevice;
    parts.irrlicht = std::make_unique<IrrlichtManager>();
    if (!parts.irrlicht->Initialize(setup))
        return "Could not open the game window with the graphics settings, nor at 640 x 480.";
    // Handed out only after Initialize succeeded, so whoever takes the manager from the table
    // finds it with a working device.
    GetManagerTable().SetIrrlichtManager(parts.irrlicht.get());
    RegisterGameCallbacks(*parts.irrlicht->GetIrrlichtDevice());
    // Only where the settings ask for it and the driver presents on a thread of its own (not OpenGL).
    StartPresentThread(parts.irrlicht->GetVideoDriver());

    parts.declarations = std::make_unique<DeclarationRegistry>();
    SetDeclarationRegistry(parts.declarations.get());
    // Read through the engine's file system, which is why the device has to exist first.
    LoadDeclarations(*parts.declarations, *parts.irrlicht->GetIrrlichtDevice()->getFileSystem());
    // The game data's visage declarations and particle systems, read from the data folder.
    parts.visageFactory = std::make_unique<VisageFactory>();
    SetVisageFactory(parts.visageFactory.get());
    parts.visageFactory->LoadDeclarations(GetDataRoot());

    if (std::string failure = InitSound(SoundSetUpFor(*parts.irrlicht)); !failure.empty())
        return failure;

    InitRegionNames();
    LoadStringTable(parts);
    chat::ChatSetUp(GetBindingRegistry());

    // A patch start is passed on as a further reason to show the screen. Started and NotShown both
    // lead on to the texture caches, so a screen that isn't due changes nothing in the steps after
    // it.
    if (StartupOptionsScreenDue(*parts.config, commandLine.postPatch == PostPatchMode::Patch))
        switch (RunStartupOptionsScreen(*parts.irrlicht))
        {
        case StartupScreenEnd::WindowClosed:
            ShutdownAndExit();
        case StartupScreenEnd::Terminated:
            std::fprintf(stderr, "quorvane: ended by a termination request on the start-up options screen\n");
            ShutdownAndExit();
        case StartupScreenEnd::NotBuilt:
            return "The start-up options screen (UI/XML/startup.xml) could not be built.";
        case StartupScreenEnd::Started:
        case StartupScreenEnd::NotShown:
            break;
        }
    // Only "regen" makes the start wait here; "quick", "patch" and a start without the option get
    // the background update.
    StartTextureCaches(parts, commandLine.postPatch == PostPatchMode::Regen);
    // Set last, so the running state is reached only when every step above let the start go on.
    GameState = kGameStateRunning;
    return {};
}

#include "app/client_main.h"

#include "app/custom_material_setup.h"
#include "app/dialog_placement.h"
#include "app/engine_material_defaults.h"
#include "app/main_loop.h"
#include "app/manager_table.h"
#include "app/modal_boxes.h"
#include "app/post_processing_setup.h"
#include "app/present_thread.h"
#include "app/selection_set_up.h"
#include "app/set_up_game.h"
#include "app/start_game_controller.h"
#include "app/world_probe.h"
#include "chat/chat_set_up.h"
#include "chat/link_tokens.h"
#include "core/config.h"
#include "core/decls/declaration_registry.h"
#include "core/fast_random.h"
#include "core/game_terms.h"
#include "core/process_values.h"
#include "core/task_pool.h"
#include "core/utf8.h"
#include "diagnostics/crash_dump.h"
#include "diagnostics/deadlock_detector.h"
#include "effects/point_sprite_node.h"
#include "effects/star_field.h"
#include "game/game_status.h"
#include "game/object_loop.h"
#include "game/universe/starmap_cache.h"
#include "gui/handler_scene_nodes.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "hud/action_interface.h"
#include "gui/widgets/qvgui_window.h"
#include "logic/character/character_windows.h"
#include "managers/connect_manager.h"
#include "model/items/keyword_tokens.h"
#include "model/items/skill_table.h"
#include "net/http/http_library.h"
#include "net/protocol.h"
#include "platform/desktop_dialog.h"
#include "platform/end_requests.h"
#include "rendering/billboard_group.h"
#include "rendering/cursor.h"
#include "rendering/game_view.h"
#include "rendering/object_scene_graph.h"
#include "rendering/overlay_quads.h"
#include "rendering/post_processor.h"
#include "rendering/single_object_view.h"
#include "rendering/rendering_manager.h"
#include "services/client_folders.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "services/logic_manager.h"
#include "services/message_box.h"
#include "services/steam_services.h"
#include "sound/sound_controller.h"
#include "visage/background_loader.h"
#include "visage/background_loading.h"
#include "visage/declarations/visage_factory.h"
#include "visage/texture_caches.h"
#include "visage/visage_cache.h"

#include <IGUIElement.h>

#include <glog/logging.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// quorvane.log in the settings folder, one file for every level; errors also go to standard error.
void StartLogging(const char* programName)
{
    const ClientFolders folders = ChooseClientFolders("");
    std::error_code error;
    std::filesystem::create_directories(folders.settings, error);
    FLAGS_timestamp_in_logfile_name = false;
    // Every line reaches the file at once, so a crash loses none.
    FLAGS_logbuflevel = -1;
    google::InitGoogleLogging(programName);
    google::SetLogDestination(google::GLOG_INFO, (folders.settings + "quorvane.log").c_str());
    google::SetLogSymlink(google::GLOG_INFO, "");
    google::SetLogDestination(google::GLOG_WARNING, "");
    google::SetLogDestination(google::GLOG_ERROR, "");
    google::SetLogDestination(google::GLOG_FATAL, "");
}

// The reason goes to the log, standard error and a box: the client's own once its window is up, before
// that the desktop's dialog (when there is a display); what was made is torn down.
int FailStartUp(const std::string& reason)
{
    LOG(ERROR) << "Start-up failed: " << reason;
    std::fprintf(stderr, "quorvane: %s\n", reason.c_str());
    if (HasMessageBoxPresenter())
        ShowMessageBox({.text = Utf8ToWide(reason), .caption = L"Quorvane"});
    else
        platform::ShowDesktopDialog("Quorvane", reason);
    ShutDownClient();
    google::ShutdownGoogleLogging();
    return 1;
}

// The X connection broke: nothing of the window can be touched any more, but the layout (the exit event
// of a player in the game) and the settings can still be written.
void SaveBeforeTheDisplayIsLost()
{
    LOG(ERROR) << "The connection to the display was lost; saving the settings before the client ends";
    if (LogicManager* logic = LogicManager::GetLogicManager();
        logic != nullptr && LoginState.load() == kLoginStateInGame)
        logic->BroadcastEvent(kLogicEventExit);
    if (Config* config = GetConfig(); config != nullptr && config->GetDocument() != nullptr)
        config->WriteDocument();
    google::FlushLogFiles(google::GLOG_INFO);
}

void StartTheGameClockForTestsIfAsked()
{
    if (const char* start = std::getenv(kTestGameClockVariable))
        GameClock = std::atoll(start);
}

// The test hook: connect to the server the environment names, and once more when it drops us.
void ConnectForTestsIfAsked()
{
    const char* server = std::getenv(kTestServerVariable);
    if (server == nullptr)
        return;
    const std::string value(server);
    const std::size_t colon = value.rfind(':');
    const int port = colon == std::string::npos ? 0 : std::atoi(value.c_str() + colon + 1);
    GenericTaskManager* pool = GetGenericTaskManager();
    if (port <= 0 || pool == nullptr)
    {
        LOG(ERROR) << kTestServerVariable << " must be host:port, not \"" << value << "\"";
        return;
    }
    const std::string host = value.substr(0, colon);
    QuorvaneProtocol& protocol = QuorvaneProtocol::Instance();
    protocol.SetConnectionLostHook(
        [pool, &protocol](bool reconnecting)
        {
            if (!reconnecting)
                pool->AddMainThreadTask([&protocol] { protocol.Reconnect(); });
        });
    // After the first frame, so that the window is up when the server hears from us.
    struct Connect
    {
        std::string host;
        int port;
        GenericTaskManager* pool;
        void operator()() const
        {
            if (LogicFrameCounter == 0)
            {
                pool->AddMainThreadTask(*this);
                return;
            }
            LOG(INFO) << "Test hook: connecting to " << host << ":" << port;
            QuorvaneProtocol::Instance().Open(host, port, true, "", "");
        }
    };
    pool->AddMainThreadTask(Connect{host, port, pool});
}

} // namespace

int ClientMain(int argc, char** argv)
{
    const CommandLineOptions options = ParseCommandLine(argc, argv);
    SteamStartFlag = options.steam;
    FastRandomInit();
    ClearOverlayQuads();
    StartLogging(argv[0]);
    LOG(INFO) << "Quorvane starting";
    // A termination request and a lost display end the client like a closed window: what can be saved is.
    platform::CatchTerminationRequests();
    platform::SetDisplayLostHandler(&SaveBeforeTheDisplayIsLost);
    // libcurl before any thread can start a download.
    httpdl::InitializeHttp();
    ConnectEngineMaterialDefaults();

    StartOptions start;
    start.commandLine = options;
    const std::string programFolder = ProgramFolder();
    start.programFolder = programFolder.empty() ? "." : programFolder;
    if (std::string failure = StartClient(start); !failure.empty())
        return FailStartUp(failure);
    // After an update's texture regeneration the client ends (the updater starts it again).
    if (options.postPatch == PostPatchMode::Regen)
        ShutdownAndExit();
    InstallWorldProbeIfAsked();
    StartTheGameClockForTestsIfAsked();
    ConnectForTestsIfAsked();
    MainLoop();
    ShutdownAndExit();
}

std::string StartClient(const StartOptions& options)
{
    if (std::string failure = StartGameController(options); !failure.empty())
        return failure;
    if (options.commandLine.postPatch == PostPatchMode::Regen)
        return {};
    // A broken built-in table ends the process here, with a crash dump.
    BuildSkillTables();
    LOG(INFO) << KeywordTokenNames.size() << " keyword and " << AttributeTokenNames.size()
              << " attribute tokens";
    InitTeamSkillTable();
    return SetUpGame();
}

void SendExitReports()
{
    if (LoginState.load() != kLoginStateInGame)
        return;
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->BroadcastEvent(kLogicEventExit);
    // The server keeps where the ship was last reported.
    if (SpaceObject* ship = GetPlayerShip())
        ship->SendPositionReport();
}

void ShutdownAndExit()
{
    LOG(INFO) << "Shutting down";
    StopDeadlockDetector();
    SendExitReports();
    Logout();
    RestoreDefaultCrashHandling();
    GameState = kGameStateQuit;
    ShutDownClient();
    LOG(INFO) << "Quorvane ended";
    google::ShutdownGoogleLogging();
    std::exit(0);
}

void ShutDownClient()
{
    ClientParts& parts = GetClientParts();
    StopDeadlockDetector();
    StopObjectLoopPrefetch();
    StopPresentThread();
    StopBackgroundLoader();
    SetModalFrameHook(nullptr);
    // The world's objects (the login scene's among them) go while the managers and the scene they use are here.
    ResetGameStatus();
    // The cache's share of every visage, the last one once the objects gave theirs back.
    ClearVisageCache();
    // The released graphs' nodes, while the scene they hang in is still here.
    DrainDeletedNodes();
    // The managers unregister themselves as they go, so the logic manager outlives them.
    parts.handlers.clear();
    // The action interfaces hold bindings of the registry and the items' tooltips.
    qvgui::ActionRegistry::Get().Clear();
    // Before the scene goes with the device.
    ReleaseHandlerSceneNodes();
    effects::ReleaseStarField();
    // The point-sprite nodes hold the video driver: they go while the device is there.
    effects::ReleasePointSpriteNodes();
    EndSelection();
    ReleaseGameView();
    DestroyPostProcessor(parts);
    if (rendering::GetSingleObjectView() == parts.singleObjectView.get())
        rendering::SetSingleObjectView(nullptr);
    parts.singleObjectView.reset();
    rendering::ShutdownCursors();
    rendering::DestroyBillboardGroups();
    if (rendering::GetRenderingManager() == parts.rendering.get())
        rendering::SetRenderingManager(nullptr);
    parts.rendering.reset();
    GetManagerTable().SetDialogFactory(nullptr);
    parts.dialogFactory.reset();
    parts.dialogManager.reset();
    if (LogicManager::GetLogicManager() == parts.logic.get())
        LogicManager::SetLogicManager(nullptr);
    parts.logic.reset();
    // The chat's slots leave the binding registry before the interface goes.
    chat::ChatTearDown();
    DestroyCustomMaterials(parts);
    if (parts.declarations)
        SetDeclarationRegistry(nullptr);
    parts.declarations.reset();
    if (parts.visageFactory)
        SetVisageFactory(nullptr);
    parts.visageFactory.reset();
    if (parts.irrlicht)
        parts.irrlicht->SetStringTable(nullptr);
    GetManagerTable().SetStringTable(nullptr);
    parts.strings.reset();
    // The background conversions use the driver's image loaders.
    if (parts.textureCaches)
        parts.textureCaches->StopBackgroundUpdate();
    SetTextureCaches(nullptr);
    parts.textureCaches.reset();
    // Closes the window.
    if (parts.irrlicht)
        parts.irrlicht->Shutdown();
    GetManagerTable().SetIrrlichtManager(nullptr);
    parts.irrlicht.reset();
    SetSteamTicketSource(nullptr);
    parts.steam.reset();
    // The settings are written as they go away.
    PublishConfig(nullptr);
    parts.config.reset();
    SetGenericTaskManager(nullptr);
    parts.pool.reset();
    GetManagerTable().Clear();
    ShutDownSound();
}

void ResetToLoginScreen(bool showLogin)
{
    LogicManager* logic = LogicManager::GetLogicManager();
    if (logic != nullptr && GameState == kGameStateInGame && LoginState.load() == kLoginStateInGame)
        logic->BroadcastEvent(kLogicEventBackToLogin);
    Logout();
    // Chat lines waiting for link look-ups of the old connection keep what they show.
    chat::ReleasePendingLinkLookups();
    // While the galaxy list is complete, the character's star map is kept for the next login.
    SaveStarmapCache();
    // Hides the windows that hide on logout too.
    ResetGameStatus();
    ResetCharacterWindowsToLogin();
    WorldEntryTime = -2;
    GameState = kGameStateRunning;
    if (!showLogin)
        return;
    if (managers::ConnectManager* login = managers::ConnectManager::Find())
        login->BuildLoginScene();
    qvgui::QVGUIFactory* factory = GetDialogFactory();
    if (factory == nullptr)
        return;
    // The character list destroys the login dialog; the way back builds it again.
    irr::gui::IGUIElement* dialog = factory->findDialog(L"connectionDialog");
    if (dialog == nullptr)
    {
        factory->CreateGuiDialog(L"connectionDialog");
        dialog = factory->findDialog(L"connectionDialog");
    }
    if (dialog != nullptr)
        dialog->setVisible(true);
}

StartupHooks ClientStartupHooks()
{
    PrepareClientCrashDumps();
    StartupHooks hooks;
    hooks.OpenBackgroundLoadingMapping = OpenBackgroundLoadingMapping;
    hooks.CrashFilter = CrashFilter;
    hooks.AbortHandler = AbortHandler;
    return hooks;
}

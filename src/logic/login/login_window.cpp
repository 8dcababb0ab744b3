/*
 * Ties the login manager to the running client. The host class forwards the manager's requests to
 * the dialog factory, the window hooks, the settings and the protocol's single instance, looking
 * them up at the time of the call, so they may appear or vanish while the manager lives.
 * CreateConnectManager hands that host to a new manager, UpdateLoginScreen drives the manager's
 * reconnection from the main loop, and InstallLoginScreenHooks lets the server globals ask for a
 * new scene.
 */
#include "logic/login/login_window.h"

#include "chat/chat.h"
#include "core/config.h"
#include "core/task_pool.h"
#include "game/universe/starmap_cache.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/login/connect_manager.h"
#include "logic/window_hooks.h"
#include "net/http/open_url.h"
#include "net/protocol.h"
#include "net/recorder.h"
#include "net/server_globals.h"
#include "services/game_state.h"
#include "visage/visage_skin.h"

#include <IGUIElement.h>

#include <thread>
#include <utility>

namespace
{

// Holds no data of its own, so a single instance can serve any number of managers.
class ClientLoginHost final : public LoginHost
{
public:
    std::wstring GetString(const char* id) override { return WindowString(id); }

    void DestroyDialog(const std::wstring& name) override
    {
        if (qvgui::QVGUIFactory* factory = WindowDialogFactory())
            factory->DestroyGuiDialog(irr::core::stringw(name.c_str()));
    }

    bool HideDialog(const std::string& name, int32_t instance) override
    {
        // A missing factory and a dialog that is not built give the same answer, false.
        qvgui::QVGUIFactory* factory = WindowDialogFactory();
        irr::gui::IGUIElement* dialog =
            factory != nullptr ? factory->GetTopLevelElementForGuiDialog(name, instance) : nullptr;
        if (dialog == nullptr)
            return false;
        dialog->setVisible(false);
        return true;
    }

    irr::gui::IGUIElement* GuiRoot() override
    {
        qvgui::QVGUIEnvironment* environment = WindowGuiEnvironment();
        return environment != nullptr ? environment->getRootGUIElement() : nullptr;
    }

    Config* GetConfig() override { return ::GetConfig(); }
    void ResetToLoginScreen(bool showLogin) override
    {
        // The hook is copied once, so the value tested is the value called; an unset hook makes
        // the request do nothing.
        if (const auto reset = GetWindowHooks().resetToLoginScreen)
            reset(showLogin);
    }
    void ShutdownAndExit() override
    {
        if (const auto shutdown = GetWindowHooks().shutdownAndExit)
            shutdown();
    }
    bool IsExiting() override { return GameState == kGameStateQuit; }

    void StopPacketReplay() override
    {
        StopPlayback();
        StopRecording();
    }

    void LoadCharacterFiles(const std::string& characterName) override
    {
        (void)characterName;
        // Neither loader takes the name. The ignore list needs an existing chat, while the star
        // map cache is loaded either way.
        if (chat::Chat* chat = chat::Chat::Get())
            chat->LoadIgnoreList();
        LoadStarmapCache();
    }

    void ReopenConnectionLater() override
    {
        // The connection values are read when the task runs, not when it is queued, and before
        // Logout, so Open gets what was in use up to then. The lambda captures nothing and so does
        // not depend on this object's lifetime.
        const auto reopen = []
        {
            QuorvaneProtocol& protocol = QuorvaneProtocol::Instance();
            const ConnectionValues values = protocol.CurrentConnection();
            protocol.Logout();
            protocol.Open(values.host, values.port, true, values.login, values.password);
        };
        // Without a task manager the reconnection runs at once on the caller's thread, before this
        // method returns.
        if (GenericTaskManager* tasks = GetGenericTaskManager())
            tasks->AddMainThreadTask(reopen);
        else
            reopen();
    }

    // The path is appended directly to the host, so it must begin with a slash, as "/survey" does.
    // The leading :: picks the free function; without it the method would call itself without end.
    void OpenUrl(const std::string& path) override { ::OpenUrl("https://" + WebHost() + path); }
    std::string WebHost() override
    {
        // An empty setting means the deployment's own, as for the news viewer.
        const Config* config = ::GetConfig();
        if (config == nullptr || config->Settings().webserver.empty())
            return kDefaultWebHost;
        return config->Settings().webserver;
    }

    bool Open(const std::string& host, int32_t port, bool wait, const std::string& login,
              const std::string& password) override
    {
        return QuorvaneProtocol::Instance().Open(host, port, wait, login, password);
    }
    void Logout() override { QuorvaneProtocol::Instance().Logout(); }
    ConnectionValues CurrentConnection() override { return QuorvaneProtocol::Instance().CurrentConnection(); }
    std::time_t WallClock() override { return std::time(nullptr); }
    void Sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

} // namespace

std::unique_ptr<ILogicHandler> CreateConnectManager(qvgui::BindingRegistry& registry)
{
    // Static, so the host outlives the managers that are given a reference to it, and a manager
    // made later gets the same one.
    static ClientLoginHost host;
    // The character previews show what the characters' skins make of their visages; the entries own the skins.
    LoginScreenParts parts{.skinVisageId = &SkinnedVisageId, .releaseSkin = [](VisageSkin* skin) { delete skin; }};
    return std::make_unique<ConnectManager>(registry, host, std::move(parts));
}

void UpdateLoginScreen()
{
    // Looked up anew in each frame; without a manager the stage does nothing.
    if (auto* manager = LogicManager::Find<ConnectManager>(ConnectManager::kName))
        manager->AttemptReconnection();
}

void InstallLoginScreenHooks()
{
    // The manager is searched for when the hook fires instead of being captured, so the hook can
    // be installed before the manager exists and remain after it is gone.
    GetServerGlobalsHooks().buildLoginScene = []
    {
        if (managers::ConnectManager* manager = managers::ConnectManager::Find())
            manager->BuildLoginScene();
    };
}

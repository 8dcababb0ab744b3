/*
 * Links the character windows' managers to the client in both directions. Outward, one shared host
 * object answers their requests for texts, dialogs, settings, sound and the clipboard, and the
 * factories pass it to the managers that take one. Inward, the hooks, the settings link and the
 * main loop's step look a manager up at the moment of each call, and do nothing or report no
 * answer while it is not registered. The hooks can therefore be installed before the managers
 * exist. The mission tracker's factory differs: it looks up the missions manager once, at
 * creation.
 */
#include "logic/character/character_windows.h"

#include "core/config.h"
#include "game/game_status.h"
#include "game/tutorial/tutorial.h"
#include "gui/toolkit/qvgui_environment.h"
#include "logic/character/agent_manager.h"
#include "logic/character/black_box_manager.h"
#include "logic/character/char_manager.h"
#include "logic/character/character_host.h"
#include "logic/character/content_guide_manager.h"
#include "logic/character/lockout_manager.h"
#include "logic/character/mission_context_manager.h"
#include "logic/character/mission_tracker_manager.h"
#include "logic/character/missions_manager.h"
#include "logic/character/neural_replacement_manager.h"
#include "logic/character/skillz_manager.h"
#include "logic/character/notifications_manager.h"
#include "logic/character/special_indicator_manager.h"
#include "logic/character/story_box_manager.h"
#include "logic/character/tutorial_manager.h"
#include "logic/window_hooks.h"
#include "visage/visage_scene_hooks.h"
#include "messages/message_hooks.h"
#include "rendering/game_view.h"
#include "sound/sound_controller.h"

#include <IOSOperator.h>

namespace
{

// Holds no state. Each answer is asked for again on every call, so a GUI or dialog factory that
// appears or goes away later is noticed at the next call.
class ClientHost final : public CharacterHost
{
public:
    std::wstring GetString(const char* id) override { return WindowString(id); }
    qvgui::QVGUIFactory* Dialogs() override { return WindowDialogFactory(); }
    qvgui::QVGUIEnvironment* Gui() override { return WindowGuiEnvironment(); }
    // The leading :: is needed: without it the name would find this member again and the call
    // would recurse without end.
    Config* GetConfig() override { return ::GetConfig(); }
    void PlaySound(const std::string& file) override { PlaySoundFile(kSoundEffects, nullptr, -1.0f, false, file); }
    bool Docked() override { return GetDockedBase() != nullptr; }
    bool CopyToClipboard(const std::string& text) override
    {
        // Both steps can end in null, the GUI itself and its system operator. True means that the
        // text was handed to the operator, which reports no result of its own.
        qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment();
        irr::IOSOperator* system = gui != nullptr ? gui->getOSOperator() : nullptr;
        if (system == nullptr)
            return false;
        system->copyToClipboard(text.c_str());
        return true;
    }
};

// The registered manager of the class, or null.
template <class Manager> Manager* Registered()
{
    return LogicManager::Find<Manager>(Manager::kName);
}

} // namespace

// The host is built at the first call and lives until the program ends, so every factory passes a
// reference to the same object.
CharacterHost& ClientCharacterHost()
{
    static ClientHost host;
    return host;
}

// As with the other factories here, ownership of the new manager passes to the caller.
std::unique_ptr<ILogicHandler> CreateNotificationsManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<NotificationsManager>(registry, ClientCharacterHost());
}

std::unique_ptr<ILogicHandler> CreateTutorialManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<TutorialManager>(registry, ClientCharacterHost());
}

std::unique_ptr<ILogicHandler> CreateBlackBoxManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<BlackBoxManager>(registry, ClientCharacterHost());
}

std::unique_ptr<ILogicHandler> CreateStoryBoxManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<StoryBoxManager>(registry, ClientCharacterHost());
}

std::unique_ptr<ILogicHandler> CreateSpecialIndicatorManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<SpecialIndicatorManager>(registry, ClientCharacterHost());
}

std::unique_ptr<ILogicHandler> CreateCharManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<CharManager>(registry, ClientCharacterHost());
}

std::unique_ptr<ILogicHandler> CreateAgentManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<AgentManager>(registry, ClientCharacterHost());
}

// This manager and the content guides' manager take only the registry, so they have no way to the
// host's dialogs, sound or clipboard through their constructors.
std::unique_ptr<ILogicHandler> CreateLockoutManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<LockoutManager>(registry);
}

std::unique_ptr<ILogicHandler> CreateContentGuideManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<ContentGuideManager>(registry);
}

std::unique_ptr<ILogicHandler> CreateSkillzManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<SkillzManager>(registry, ClientCharacterHost());
}

std::unique_ptr<ILogicHandler> CreateNeuralReplacementManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<NeuralReplacementManager>(registry, ClientCharacterHost());
}

std::unique_ptr<ILogicHandler> CreateMissionContextManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<MissionContextManager>(registry, ClientCharacterHost());
}

// The lookup runs once, here. If the missions manager is not registered yet, the tracker is
// constructed with null, and registering it afterwards does not change that argument.
std::unique_ptr<ILogicHandler> CreateMissionTrackerManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<MissionTrackerManager>(registry, ClientCharacterHost(), Registered<MissionsManager>());
}

std::unique_ptr<ILogicHandler> CreateMissionsManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<MissionsManager>(registry, ClientCharacterHost());
}

// Each manager is looked up separately on every pass, so a missing one skips its own step without
// holding back the others.
void UpdateMissionWindows()
{
    if (auto* missions = Registered<MissionsManager>())
        missions->Update();
    if (auto* lockouts = Registered<LockoutManager>())
        lockouts->CheckTimers();
    if (auto* guides = Registered<ContentGuideManager>())
        guides->RequestGuides();
    if (auto* skills = Registered<SkillzManager>())
        skills->CheckTraining();
}

void ResetCharacterWindowsToLogin()
{
    if (auto* guides = Registered<ContentGuideManager>())
        guides->ResetToLogin();
}

// Works on a copy of the neighbours and writes it back whole, so the links that others have set
// are kept. The stored function searches at each call and gives null while no tracker is
// registered.
void ConnectMissionTracker(Config& config)
{
    ConfigNeighbours neighbours = config.Neighbours();
    neighbours.findMissionTracker = []() -> MissionTrackerLink* { return Registered<MissionTrackerManager>(); };
    config.SetNeighbours(neighbours);
}

// The lambdas capture nothing and keep no manager pointer, so a manager that is destroyed and
// unregistered leaves no dangling pointer in a hook.
void InstallCharacterWindowHooks()
{
    GetGameStatusHooks().resetBeforePlayer.Set("characterSheet", []
    {
        if (auto* sheet = Registered<CharManager>())
            sheet->ResetToAvatarTab();
    });
    // Only the third argument, the level, is used; the first two are ignored.
    GetServerMessageHooks().updateLevelDisplay = [](int32_t, double, double level)
    {
        if (auto* sheet = Registered<CharManager>())
            sheet->ShowLevel(level);
    };
    // The missions key works in the game, and elsewhere only to close the sheet's missions.
    GetGameViewHooks().toggleMissions = [](bool inGame)
    {
        // With the player out of the game, a hidden sheet ignores the key, while a visible one
        // still gets the toggle.
        if (auto* sheet = Registered<CharManager>(); sheet != nullptr && (inGame || sheet->visible))
            sheet->ToggleMissions();
    };
    // Must be a reference: the assignments below, hideHint near the end included, have to land in
    // the shared hooks and not in a copy.
    TutorialHooks& tutorial = GetTutorialHooks();
    tutorial.showHint = [](const std::wstring& text, const std::string& mood)
    {
        if (auto* hints = Registered<TutorialManager>())
            hints->ShowHint(text, mood);
    };
    // False means that no manager could answer, and status is then left untouched. True means that
    // status holds whatever the manager's search by name returned.
    tutorial.missionStatus = [](const std::string& name, int32_t& status)
    {
        auto* missions = Registered<MissionsManager>();
        if (missions == nullptr)
            return false;
        status = missions->FindMissionStatus(name);
        return true;
    };
    // Registered under its own name, apart from the sheet's and the notifications' resets. The
    // guides get ResetGameStatus here, which keeps their signature and request time, and not the
    // fuller ResetToLogin.
    GetGameStatusHooks().resetBeforePlayer.Set("missions", []
    {
        if (auto* missions = Registered<MissionsManager>())
            missions->Reset();
        if (auto* tracker = Registered<MissionTrackerManager>())
            tracker->ClearTracker();
        if (auto* guides = Registered<ContentGuideManager>())
            guides->ResetGameStatus();
    });
    // Gives -1 both without a manager and for a mission that is not in its map; the caller cannot
    // tell these apart. A mission stored with status 2 gives 2.
    GetMissionStateHooks().missionState = [](int16_t missionId) -> int32_t
    {
        const auto* missions = Registered<MissionsManager>();
        if (missions == nullptr)
            return -1;
        const auto found = missions->Missions().find(missionId);
        return found == missions->Missions().end() ? -1 : found->second.status;
    };

    tutorial.hideHint = []
    {
        if (auto* hints = Registered<TutorialManager>())
            hints->HideHint();
    };

    GetGameStatusHooks().resetBeforePlayer.Set("notifications", []
    {
        if (auto* notifications = Registered<NotificationsManager>())
            notifications->ClearCells();
    });
}

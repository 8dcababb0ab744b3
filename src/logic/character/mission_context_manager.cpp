/*
 * Builds a popup menu out of three bound texts and carries out the entry chosen from it. PopupMenu
 * emits the captions, a parallel list of entry numbers and the mouse position, each joined with
 * "|". OnMissionMenuOptions gets a number back as text and turns it into a call on the missions
 * manager.
 */
#include "logic/character/mission_context_manager.h"

#include "gui/toolkit/qvgui_environment.h"
#include "logic/character/character_host.h"
#include "logic/character/missions_manager.h"

#include <cwchar>

namespace
{

#define MISSION_CONTEXT_MANAGER_SLOTS(SLOT) SLOT(OnMissionMenuOptions, &MissionContextManager::OnMissionMenuOptions)
QVGUI_SLOT_TABLE(kMissionContextSlots, MISSION_CONTEXT_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kMissionContextValues[] = {
    {"mission_context_text", Text},
    {"mission_context_data", Text},
    {"mission_context_popup", Text},
};

constexpr qvgui::WindowDeclaration kMissionContextWindow{MissionContextManager::kName, kMissionContextSlots,
                                                         kMissionContextValues};

// Appends one entry to the "|"-joined captions and numbers.
void AddMenuEntry(std::wstring& texts, std::wstring& data, const std::wstring& caption, int32_t number)
{
    // Both strings gain their separator together, so the nth caption keeps belonging to the nth
    // number. An inactive mission's menu carries the data "0|2", an active one's "1|2". The test
    // looks at the captions alone, so the first caption must not be empty.
    if (!texts.empty())
    {
        texts += L"|";
        data += L"|";
    }
    texts += caption;
    data += std::to_wstring(number);
}

} // namespace

const qvgui::WindowDeclaration& MissionContextManager::Window()
{
    return kMissionContextWindow;
}

MissionContextManager::MissionContextManager(qvgui::BindingRegistry& registry, CharacterHost& host)
    : host_(host), kit_(registry, kMissionContextWindow, this)
{
}

MissionContextManager::~MissionContextManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void MissionContextManager::PopupMenu(const MissionInfo& mission)
{
    irr::core::position2di mouse;
    // Without a GUI environment the position keeps its default and the popup text becomes "0|0".
    if (qvgui::QVGUIEnvironment* gui = host_.Gui())
        mouse = gui->getMousePosition();
    const std::wstring popup = std::to_wstring(mouse.X) + L"|" + std::to_wstring(mouse.Y);
    std::wstring texts;
    std::wstring data;
    if (mission.Inactive())
        AddMenuEntry(texts, data, host_.GetString("id_mission_activate"), kActivate);
    else
        AddMenuEntry(texts, data, host_.GetString("id_mission_deactivate"), kDeactivate);
    AddMenuEntry(texts, data, host_.GetString("id_mission_abort"), kAbort);
    kit_.EmitText("mission_context_text", texts.c_str());
    kit_.EmitText("mission_context_data", data.c_str());
    // The position goes out last, after the captions and numbers that belong to it.
    kit_.EmitText("mission_context_popup", popup.c_str());
}

void MissionContextManager::OnMissionMenuOptions(const irr::core::stringw& data)
{
    // Looked up anew for each choice; if the missions manager is not registered, the choice is
    // dropped.
    auto* missions = LogicManager::Find<MissionsManager>(MissionsManager::kName);
    if (missions == nullptr)
        return;
    // Leading blanks and a sign allowed; reading stops at the first other character; no digits read as 0.
    switch (std::wcstol(data.c_str(), nullptr, 10))
    {
    case kActivate:
        missions->ActivateSelectedMission();
        break;
    case kDeactivate:
        missions->DeactivateSelectedMission();
        break;
    case kAbort:
        missions->OnAbortMission();
        break;
    // Numbers other than the three entries do nothing.
    default:
        break;
    }
}

/*
 * Presents a mission in the agent dialog and turns the dialog's buttons into messages to the
 * server. ShowMission copies the mission into mission_ and emits its texts, captions and flags as
 * bound values. The slots AcceptMission, FinishMission, ChangeMissionStatus and HideCustom later
 * read mission_.status to decide what to send and whether to hide the dialog. ShowMissionComplete
 * moves that status to kMissionTurnedIn, after which closing may open a follow-up instead.
 */
#include "logic/character/agent_manager.h"

#include "core/config.h"
#include "core/wide_text_rules.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_animators.h"
#include "gui/widgets/qvgui_static_text.h"
#include "logic/character/character_host.h"
#include "managers/general_prop_manager.h"
#include "net/client_messages/character_messages.h"

#include <cstdio>

namespace
{

// A handler needs a row here to enter the slot table the window is declared with.
#define AGENT_MANAGER_SLOTS(SLOT)                                                                            \
    SLOT(AcceptMission, &AgentManager::AcceptMission)                                                      \
    SLOT(FinishMission, &AgentManager::FinishMission)                                                      \
    SLOT(ChangeMissionStatus, &AgentManager::ChangeMissionStatus)                                          \
    SLOT(HideCustom, &AgentManager::HideCustom)
QVGUI_SLOT_TABLE(kAgentSlots, AGENT_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// Each name emitted below has its row here with the matching kind; the portrait is a Text because
// it travels as a file path.
constexpr qvgui::BoundValueName kAgentValues[] = {
    {"button_ok_enabled", Flag},   {"button_ok_visible", Flag},   {"button_ok_text", Text},
    {"agent_name_enabled", Flag},  {"agent_name_visible", Flag},  {"agent_name_text", Text},
    {"button_cancel_text", Text},  {"image_portrait", Text},      {"dialog_agent_visible", Flag},
    {"static_desc_text", Text},    {"mission_name_text", Text},
};

constexpr qvgui::WindowDeclaration kAgentWindow{AgentManager::kName, kAgentSlots, kAgentValues};

std::wstring WithoutRewards(std::wstring text)
{
    static constexpr std::wstring_view kMarker = L"%rewards";
    // The search resumes where the marker was cut, so two in a row both go: "Pay:
    // %rewards%rewards." becomes "Pay: .".
    for (size_t at = text.find(kMarker); at != std::wstring::npos; at = text.find(kMarker, at))
        text.erase(at, kMarker.size());
    return text;
}

} // namespace

const qvgui::WindowDeclaration& AgentManager::Window()
{
    return kAgentWindow;
}

AgentManager::AgentManager(qvgui::BindingRegistry& registry, CharacterHost& host)
    : host_(host), kit_(registry, kAgentWindow, this)
{
}

AgentManager::~AgentManager()
{
    // The logic manager may already be gone at this point, and then there is nothing to unregister
    // from.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

qvgui::QVGUIElement* AgentManager::TextElement() const
{
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    irr::gui::IGUIElement* dialog = dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(kDialog) : nullptr;
    irr::gui::IGUIElement* text = dialog != nullptr ? dialog->getElementFromId(kTextId, false) : nullptr;
    // The cast below is valid only for a static text, so the type is checked first. Callers get
    // null when the dialog or its text does not exist and skip their animation work.
    if (text == nullptr || static_cast<irr::s32>(text->getType()) != qvgui::QVGUIStaticText::kType)
        return nullptr;
    return static_cast<qvgui::QVGUIElement*>(text);
}

void AgentManager::EmitPortrait()
{
    char path[48];
    // Portrait 7 gives "UI/Images/MissionGivers/07.png". The fixed parts take 28 characters and an
    // int at most 11, so 48 is enough with the terminator.
    std::snprintf(path, sizeof path, "UI/Images/MissionGivers/%02d.png", mission_.Portrait());
    kit_.EmitText("image_portrait", WidenBytes(path).c_str());
}

void AgentManager::ShowMission(const MissionInfo& mission)
{
    mission_ = mission;
    kit_.EmitText("button_cancel_text", L"Cancel");
    kit_.EmitText("mission_name_text", WidenBytes(mission_.Text(kMissionName)).c_str());
    // This caption stands for a mission in progress, the one case below that sets no other;
    // pressing the button then closes the dialog through HideCustom.
    kit_.EmitText("button_ok_text", L"Close");
    kit_.EmitFlag("button_ok_enabled", true);
    kit_.EmitText("agent_name_text", WidenBytes(mission_.Text(kMissionGiverName)).c_str());
    kit_.EmitFlag("agent_name_visible", true);
    kit_.EmitFlag("agent_name_enabled", false);

    std::string body;
    const auto button = [this](const wchar_t* caption)
    {
        kit_.EmitFlag("button_ok_enabled", true);
        kit_.EmitText("button_ok_text", caption);
    };
    bool finishAtOnce = false;
    switch (mission_.status)
    {
    case kMissionConversation:
        body = mission_.Text(kMissionDescription) + "\r\n";
        button(L"Continue");
        break;
    case kMissionComplete:
    {
        body = mission_.Text(kMissionObjectives) + "\r\n" + "\r\nMission objectives complete.\r\n";
        button(L"Finish");
        const Config* config = host_.GetConfig();
        // Only noted here: the finish message goes out after the switch, and the dialog is still
        // filled and shown.
        finishAtOnce = host_.Docked() && config != nullptr && config->Settings().autoFinishCompleteMissions;
        break;
    }
    case kMissionInProgress:
        body = mission_.Text(kMissionObjectives) + "\r\n" + "\r\nYou have not met all the mission objectives.\r\n";
        break;
    default:
        // The summary is optional; without one the body is just the description, with no "Summary"
        // heading.
        if (!mission_.Text(kMissionSummary).empty())
            body = "Summary\r\n" + mission_.Text(kMissionSummary) + "\r\n";
        body += mission_.Text(kMissionDescription) + "\r\n";
        button(L"Accept");
        break;
    }
    if (finishAtOnce)
        FinishMission();
    kit_.EmitFlag("button_ok_visible", true);
    // Server text shown as it is: widened byte by byte, never used as a format.
    description_ = WithoutRewards(WidenBytes(body));
    kit_.EmitText("static_desc_text", description_.c_str());
    EmitPortrait();

    if (!host_.Docked())
        if (qvgui::QVGUIElement* text = TextElement())
        {
            // Away from a station the text types itself out. An animation left from an earlier
            // mission is removed first, and the new one reads its text from the element, so
            // static_desc_text must have been emitted before this.
            text->removeAnimators();
            auto* typing = new qvgui::QVGUITypingTextAnimator(kTypingIntervalMs,
                                                              mission_.status != kMissionConversation,
                                                              text->getText());
            text->addAnimator(typing);
            // The element keeps its own reference to the animator, so the one from new is given up
            // here.
            typing->drop();
            kit_.EmitText("button_ok_text", L"Continue");
        }
    kit_.EmitFlag("dialog_agent_visible", true);
    // Reached from the station window, the giver opens over it.
    if (qvgui::QVGUIFactory* dialogs = host_.Dialogs())
        if (irr::gui::IGUIElement* dialog = dialogs->GetTopLevelElementForGuiDialog(kDialog);
            dialog != nullptr && dialog->getParent() != nullptr)
            dialog->getParent()->bringToFront(dialog);
}

void AgentManager::ShowMissionComplete(const std::string& text)
{
    if (managers::GeneralPropManager* general = managers::GeneralPropManager::Find())
        general->ClearStationMissions();
    kit_.EmitText("static_desc_text", WidenBytes(text + "\r\n").c_str());
    kit_.EmitText("button_ok_text", L"Close");
    kit_.EmitText("button_cancel_text", L"close");
    // From now on ChangeMissionStatus ends in HideCustom, which looks for a follow-up. The status
    // must change before EmitPortrait, which asks the mission for its picture.
    mission_.status = kMissionTurnedIn; // shows the completion portrait
    if (host_.Docked())
        EmitPortrait();
}

void AgentManager::ChangeMissionStatus()
{
    // Finishing leaves the dialog open, since ShowMissionComplete writes its text there without
    // making it visible itself. An available mission seen while not docked is not accepted; it
    // falls through to HideCustom and just closes.
    if (mission_.status == kMissionComplete)
        CSMfinishmission(mission_.id).Send();
    else if (mission_.status == kMissionAvailable && host_.Docked())
        AcceptMission();
    else
        HideCustom();
}

void AgentManager::AcceptMission()
{
    // Keeps a mission in any other state from being accepted, for instance by a second call after
    // the status has moved on.
    if (mission_.status != kMissionAvailable)
        return;
    CSMacceptmission(mission_.id).Send();
    kit_.EmitFlag("dialog_agent_visible", false);
}

void AgentManager::FinishMission()
{
    // Other states send nothing, so a call for a mission still in progress has no effect.
    if (mission_.status == kMissionComplete || mission_.status == kMissionConversation)
        CSMfinishmission(mission_.id).Send();
}

void AgentManager::HideCustom()
{
    if (qvgui::QVGUIElement* text = TextElement())
        text->removeAnimators();
    // After a turned-in mission with a follow-up the dialog stays open, and extraValue goes out in
    // the request. With extraValue 0 it simply closes.
    if (mission_.status == kMissionTurnedIn && mission_.extraValue != 0)
    {
        CSMopenmission(mission_.extraValue, kMissionFollowUpParts).Send();
        return;
    }
    // Closing a conversation counts as finishing it, so the server is told before the dialog is
    // hidden.
    if (mission_.status == kMissionConversation)
        CSMfinishmission(mission_.id).Send();
    kit_.EmitFlag("dialog_agent_visible", false);
}

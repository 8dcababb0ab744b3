// The mission giver window: one mission at a time with the giver's portrait and name, the mission's name, a
// text by the mission's status, and one main button that accepts an offered mission, turns in a completed
// one, continues a conversation or closes. Docked it is a station conversation; in space the text types
// itself out and the window closes itself once it is read.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "managers/agent_manager.h"

#include <irrTypes.h>

#include <string>

class CharacterHost;
namespace qvgui
{
class QVGUIElement;
}

class AgentManager final : public managers::AgentManager
{
public:
    static constexpr const char* kDialog = "agentDialog";
    static constexpr irr::s32 kTextId = 100;
    // The typing speed in space, per character.
    static constexpr irr::s64 kTypingIntervalMs = 20;

    static const qvgui::WindowDeclaration& Window();

    AgentManager(qvgui::BindingRegistry& registry, CharacterHost& host);
    ~AgentManager() override;
    AgentManager(const AgentManager&) = delete;
    AgentManager& operator=(const AgentManager&) = delete;

    void ShowMission(const MissionInfo& mission) override;
    void ShowMissionComplete(const std::string& text) override;
    const MissionInfo& CurrentMission() const { return mission_; }

    // Named slots.
    void AcceptMission();
    void FinishMission();
    void ChangeMissionStatus();
    void HideCustom();

private:
    // The dialog's text element, when the dialog is built and it is a static text.
    qvgui::QVGUIElement* TextElement() const;
    void EmitPortrait();

    CharacterHost& host_;
    qvgui::WindowKit kit_;
    MissionInfo mission_;
    std::wstring description_;
};

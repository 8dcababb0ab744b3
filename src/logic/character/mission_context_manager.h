// The missions window's context menu: at the mouse, activate or deactivate the mission and abort it. The
// menu keeps no mission: the choice acts on the mission selected in the missions window at that time.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "managers/missions_manager.h"

#include <irrString.h>

#include <string>

class CharacterHost;

class MissionContextManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "MissionContextManager";
    // The entries' numbers, carried as the menu's data.
    enum Entry : int32_t
    {
        kActivate = 0,
        kDeactivate = 1,
        kAbort = 2,
    };

    static const qvgui::WindowDeclaration& Window();

    MissionContextManager(qvgui::BindingRegistry& registry, CharacterHost& host);
    ~MissionContextManager() override;
    MissionContextManager(const MissionContextManager&) = delete;
    MissionContextManager& operator=(const MissionContextManager&) = delete;

    // Opens the menu at the mouse for the mission.
    void PopupMenu(const MissionInfo& mission);

    // Named slot: the chosen entry's data.
    void OnMissionMenuOptions(const irr::core::stringw& data);

private:
    CharacterHost& host_;
    qvgui::WindowKit kit_;
};

// The missions window: a table of the player's missions with a search box, a text pane showing the chosen
// mission with its giver's portrait, and buttons that activate, deactivate or abort it. It keeps the
// client's copy of the player's missions, which the tracker, the context menu and the tutorial read, and
// fetches the missions' longer texts on demand through one queue drained on the game clock.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/missions_manager.h"

#include <irrString.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

class CharacterHost;
namespace qvgui
{
class QVGUIStaticText;
}

class MissionsManager final : public managers::MissionsManager
{
public:
    static constexpr std::string_view kTableValue = "table_missions_all";
    static constexpr const char* kDialog = "missionViewerDialog";
    static constexpr irr::s32 kTextPaneId = 100;
    // A status that FindMissionStatus answers for a name no mission carries.
    static constexpr uint8_t kUnknownStatus = 4;
    // The pump's delays: an urgent first request, a queued first request, and between two requests.
    static constexpr int64_t kUrgentDelayMs = 0;
    static constexpr int64_t kQueuedDelayMs = 100;
    static constexpr int64_t kRequestIntervalMs = 200;

    static const qvgui::WindowDeclaration& Window();

    MissionsManager(qvgui::BindingRegistry& registry, CharacterHost& host);
    ~MissionsManager() override;
    MissionsManager(const MissionsManager&) = delete;
    MissionsManager& operator=(const MissionsManager&) = delete;

    void SetMissionList(std::map<int16_t, MissionInfo> missions) override;
    void SetMissionDetails(const MissionInfo& mission) override;

    // Forgets the missions and the requests (login, logout); the scroll positions stay.
    void Reset();
    // Sends the next queued details request when it is due; the main loop's managers' step calls it.
    void Update();
    // The status of the first mission by that name (nameless missions skipped), else kUnknownStatus.
    uint8_t FindMissionStatus(const std::string& name) const;
    bool HasMissionDetails(const MissionInfo& mission) const;
    void RequestMissionDetails(const int16_t& id, bool urgent);
    void SelectMission(int16_t id);
    void ActivateSelectedMission();
    void DeactivateSelectedMission();
    const std::map<int16_t, MissionInfo>& Missions() const { return missions_; }
    int16_t SelectedMission() const { return selected_; }
    // Whether the player's missions were asked for since the login; the tracker asks when the window has not.
    bool MissionsRequested() const { return viewerOpened_; }
    void MarkMissionsRequested() { viewerOpened_ = true; }

    // Named slots.
    void InitMissionViewer();
    void OnMissionViewerTableSearchChanged(const irr::core::stringw& text);
    void OnMissionViewerTableSelect(const irr::core::stringw& data);
    void OnMissionViewerTableSelectRButtonDown(const irr::core::stringw& data);
    void OnAbortMission();
    void OnToggleActiveMission();

private:
    enum DetailState : int32_t
    {
        kNotRequested = 0,
        kRequested = 1,
        kReceived = 2,
    };

    const MissionInfo* Selected() const;
    void FillMissionTable();
    void BuildMissionText(const MissionInfo* mission);
    void ShowSelected() { BuildMissionText(Selected()); }
    void SendNextDetailRequest();
    void SendDetailRequest(int16_t id);
    void SaveScrollPosition();
    qvgui::QVGUIStaticText* FindDescriptionText() const;
    void RefreshTracker();
    void SetToggleActivates(bool activates);

    CharacterHost& host_;
    qvgui::BindingRegistry& registry_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> table_;

    bool viewerOpened_ = false;
    // Upper case.
    std::string searchText_;
    int16_t selected_ = -1;
    std::map<int16_t, MissionInfo> missions_;
    std::map<int16_t, int32_t> detailStates_;
    std::deque<int16_t> detailQueue_;
    bool pumpRunning_ = false;
    int64_t pumpDueAt_ = 0;
    bool nextToggleActivates_ = true;
    std::map<int16_t, int32_t> scrollPositions_;
};

// The mission tracker: the panel of action buttons that follows up to six of the player's active missions,
// each showing the mission's name and, expanded, its summary and objectives; a click opens the missions page
// on the mission. It keeps its entries in step with the missions window's missions on a growing period.
#pragma once

#include "core/config.h"
#include "gui/toolkit/window_kit.h"
#include "hud/action_interface.h"
#include "managers/mission_tracker_manager.h"

#include <cstdint>
#include <vector>

class CharacterHost;
class MissionsManager;

// One tracked mission as its action button sees it.
class MissionTrackerInterface final : public qvgui::IActionInterface
{
public:
    MissionTrackerInterface(MissionsManager* missions, CharacterHost& host, const MissionInfo& mission)
        : mission(mission), missions_(missions), host_(host)
    {
    }

    // No bars, no image.
    float getProgress() override { return -1.f; }
    float getProgress2() override { return -1.f; }
    int32_t getIconSpriteIndex() override { return -1; }
    // The name, with " (Completed)" once finished (the status's lowest bit).
    const irr::core::stringw& getTopLeftText() override;
    // Expanded: the summary, then the objectives on their own line.
    const irr::core::stringw& getBottomText() override;
    // Opens the missions page on the mission and expands the entry.
    void activate() override;

    MissionInfo mission;
    bool expanded = true;

private:
    // The texts last asked for.
    irr::core::stringw topLeft_;
    irr::core::stringw bottom_;
    MissionsManager* missions_;
    CharacterHost& host_;
};

class MissionTrackerManager final : public managers::MissionTrackerManager, public MissionTrackerLink
{
public:
    static constexpr size_t kMostEntries = 6;
    static constexpr int64_t kFirstPeriodMs = 2000;
    static constexpr int64_t kLongestPeriodMs = 10000;
    static constexpr const char* kActionPrefix = "mtracker";
    static constexpr const char* kDialog = "missionTrackerDialog";

    static const qvgui::WindowDeclaration& Window();

    MissionTrackerManager(qvgui::BindingRegistry& registry, CharacterHost& host, MissionsManager* missions);
    ~MissionTrackerManager() override;
    MissionTrackerManager(const MissionTrackerManager&) = delete;
    MissionTrackerManager& operator=(const MissionTrackerManager&) = delete;

    // The missions window's details of a mission: refresh, add or drop it; a record without texts (a
    // finished mission) drops it.
    void ApplyMissionUpdate(const MissionInfo& mission) override
    {
        if (mission.texts.empty())
            RemoveTrackedMission(mission);
        else
            TrackMission(mission);
    }
    void TrackMission(const MissionInfo& mission);
    void AddTrackedMission(const MissionInfo& mission);
    void RemoveTrackedMission(const MissionInfo& mission);
    void SyncWithMissions();
    void ClearTracker();
    const std::vector<MissionTrackerInterface*>& Entries() const { return entries_; }
    int64_t PeriodMs() const { return periodMs_; }

    // The settings' side.
    bool IsTrackerOn() const override { return trackerOn_; }
    void SetTrackerOn(bool on) override { trackerOn_ = on; }
    void FlushPendingUpdates() override { ClearTracker(); }
    void ReapplyPending() override { SyncWithMissions(); }

    // Named slots.
    void UpdateMissionTracker();
    void ToggleExpandAllMissions();

private:
    MissionTrackerInterface* Find(int16_t id) const;
    // Shows the panel and registers each entry's interface under its action name.
    void PublishEntries();
    bool Tracks(const MissionInfo& mission) const
    {
        return trackerOn_ || (mission.flags & kMissionFlagAlwaysTrack) != 0;
    }

    CharacterHost& host_;
    MissionsManager* missions_;
    qvgui::WindowKit kit_;
    // One reference held per entry.
    std::vector<MissionTrackerInterface*> entries_;
    int64_t periodMs_ = kFirstPeriodMs;
    int64_t periodStart_;
    bool trackerOn_ = true;
};

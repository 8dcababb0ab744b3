/*
 * Keeps a list of reference-counted entries in step with the missions manager's map and publishes
 * them to the action registry under numbered names. UpdateMissionTracker is connected to the
 * new-frame signal; it publishes on each call but compares with the map only when the current
 * period has run out. Each entry holds its own copy of the mission, which TrackMission refreshes.
 * Removals go through RemoveTrackedMission, which withdraws the names and gives up the list's
 * reference.
 */
#include "logic/character/mission_tracker_manager.h"

#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/character/char_manager.h"
#include "logic/character/character_host.h"
#include "logic/character/missions_manager.h"
#include "net/client_messages/character_messages.h"
#include "services/game_state.h"

#include <algorithm>
#include <string>

namespace
{

#define MISSION_TRACKER_MANAGER_SLOTS(SLOT)                                                                  \
    SLOT(UpdateMissionTracker, &MissionTrackerManager::UpdateMissionTracker)                               \
    SLOT(ToggleExpandAllMissions, &MissionTrackerManager::ToggleExpandAllMissions)
QVGUI_SLOT_TABLE(kTrackerSlots, MISSION_TRACKER_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kTrackerValues[] = {
    {"mission_tracker_grid_count", Text},
    {"mission_tracker_grid_styles", Text},
    {"mission_tracker_visible", Flag},
};

constexpr qvgui::WindowDeclaration kTrackerWindow{MissionTrackerManager::kName, kTrackerSlots, kTrackerValues};

// Names go by the place in entries_, not by mission id: the first entry is "mtracker0", whichever
// mission it holds.
std::string ActionName(size_t index)
{
    return MissionTrackerManager::kActionPrefix + std::to_string(index);
}

} // namespace

const irr::core::stringw& MissionTrackerInterface::getTopLeftText()
{
    std::wstring caption = WidenBytes(mission.Text(kMissionName));
    if ((mission.status & 1) != 0)
        caption += L" (Completed)";
    // The text is kept in a member because the caller gets a reference; the next call overwrites
    // it.
    topLeft_ = caption.c_str();
    return topLeft_;
}

const irr::core::stringw& MissionTrackerInterface::getBottomText()
{
    if (!expanded)
        return NoText();
    std::string body;
    if (!mission.Text(kMissionSummary).empty())
        body = mission.Text(kMissionSummary);
    // A missing text is left out. Summary "A" and objectives "B" give "A", a line break and "B";
    // objectives alone start with the line break.
    if (!mission.Text(kMissionObjectives).empty())
        body += "\r\n" + mission.Text(kMissionObjectives);
    bottom_ = WidenBytes(body).c_str();
    return bottom_;
}

void MissionTrackerInterface::activate()
{
    if (missions_ != nullptr)
    {
        auto* sheet = LogicManager::Find<CharManager>(CharManager::kName);
        if (host_.Dialogs() != nullptr && sheet != nullptr)
        {
            // A hidden sheet is opened on its missions, a visible one on another tab only changes
            // tab, and one already on the missions tab is left alone, since toggling is meant for
            // the hidden case.
            if (!sheet->visible)
                sheet->ToggleMissions();
            else if (sheet->currentTab != CharManager::kMissionsTab)
                sheet->ShowMissionsTab();
        }
        missions_->SelectMission(mission.id);
    }
    expanded = true;
}

const qvgui::WindowDeclaration& MissionTrackerManager::Window()
{
    return kTrackerWindow;
}

MissionTrackerManager::MissionTrackerManager(qvgui::BindingRegistry& registry, CharacterHost& host,
                                             MissionsManager* missions)
    : host_(host), missions_(missions), kit_(registry, kTrackerWindow, this), periodStart_(GameClock)
{
    // Without a config the tracker keeps the member's default, which is on.
    if (const Config* config = host.GetConfig())
        trackerOn_ = config->Settings().missionTracker;
    registry.ConnectByName({bound::kGameManager, "new_frame"}, {kName, "UpdateMissionTracker"}, true);
}

MissionTrackerManager::~MissionTrackerManager()
{
    // Clearing drops the entries' references and removes their action names. It also emits through
    // kit_, so it has to run here, while the members still exist.
    ClearTracker();
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

MissionTrackerInterface* MissionTrackerManager::Find(int16_t id) const
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [id](const MissionTrackerInterface* entry) { return entry->mission.id == id; });
    return found == entries_.end() ? nullptr : *found;
}

void MissionTrackerManager::PublishEntries()
{
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    // The dialog is created on demand: not before there is an entry to show, and not again while
    // it exists.
    if (!entries_.empty() && dialogs != nullptr && dialogs->GetTopLevelElementForGuiDialog(kDialog) == nullptr)
        dialogs->CreateGuiDialog(irr::core::stringw(kDialog));
    kit_.EmitFlag("mission_tracker_visible", trackerOn_ && !entries_.empty());
    qvgui::ActionRegistry& actions = qvgui::ActionRegistry::Get();
    for (size_t index = 0; index < entries_.size(); ++index)
    {
        // An extra reference is taken at each publish because Set is handed one per call; the one
        // that entries_ holds is not given away.
        entries_[index]->grab(); // the registry's reference
        actions.Set(ActionName(index), entries_[index]);
    }
    // The count goes out after the loop, when an action is registered for each place it covers.
    kit_.EmitText("mission_tracker_grid_count", std::to_wstring(entries_.size()).c_str());
}

void MissionTrackerManager::UpdateMissionTracker()
{
    PublishEntries();
    // Publishing has already happened at this point; the period holds back only the request and
    // the comparison with the map.
    if ((!trackerOn_ && entries_.empty()) || missions_ == nullptr || GameClock - periodStart_ < periodMs_)
        return;
    periodStart_ = GameClock;
    // The missions manager remembers that the list was asked for, so further periods do not send
    // the request again.
    if (LoginState.load() == kLoginStateInGame && !missions_->MissionsRequested())
    {
        CSMmymissions().Send();
        missions_->MarkMissionsRequested();
    }
    // The period grows by half each time: 2000, 3000, 4500, 6750, 10125, and from then on 10000
    // milliseconds.
    periodMs_ = periodMs_ < kLongestPeriodMs ? periodMs_ * 3 / 2 : kLongestPeriodMs;
    SyncWithMissions();
}

void MissionTrackerManager::SyncWithMissions()
{
    if (missions_ == nullptr)
        return;
    const auto& map = missions_->Missions();
    // The walk uses a copy of the list because RemoveTrackedMission erases from entries_ on the
    // way.
    const std::vector<MissionTrackerInterface*> current = entries_;
    for (const MissionTrackerInterface* entry : current)
    {
        const auto found = map.find(entry->mission.id);
        if (found == map.end() || found->second.Inactive())
            RemoveTrackedMission(entry->mission);
    }
    // Additions come after the removals, so places just freed are used before a full list pushes
    // out an entry.
    for (const auto& [id, mission] : map)
        AddTrackedMission(mission);
}

void MissionTrackerManager::AddTrackedMission(const MissionInfo& mission)
{
    if (!Tracks(mission))
        return;
    // TrackMission and this method call each other, but on opposite results of Find: this one
    // hands over a mission that has an entry, that one a mission that has none. Keep both tests,
    // or the two could call each other without end.
    if (Find(mission.id) != nullptr)
    {
        TrackMission(mission);
        return;
    }
    if (mission.Inactive() || mission.status == kMissionTurnedIn)
        return;
    // Room for a seventh: the last entry is deactivated on the server.
    if (entries_.size() >= kMostEntries)
    {
        // The mission is copied because the removal drops the entry that owns it. With six entries
        // the one at index 5 goes and the first five keep their places.
        const MissionInfo last = entries_.back()->mission;
        CSMdeactivatemission(last.id).Send();
        RemoveTrackedMission(last);
    }
    // Missing details are asked for without urgency, and the entry is added at once with whatever
    // texts the record has.
    if (missions_ != nullptr && !missions_->HasMissionDetails(mission))
        missions_->RequestMissionDetails(mission.id, false);
    // The new object's first reference belongs to entries_; RemoveTrackedMission gives it back
    // with drop().
    entries_.push_back(new MissionTrackerInterface(missions_, host_, mission));
}

void MissionTrackerManager::TrackMission(const MissionInfo& mission)
{
    if (!Tracks(mission))
        return;
    MissionTrackerInterface* entry = Find(mission.id);
    // An entry's copy is replaced only when the details have been received; until then it keeps
    // its older texts and the details are requested. Without a missions manager the record is
    // taken as it comes.
    if (entry == nullptr)
        AddTrackedMission(mission);
    else if (mission.Inactive())
        RemoveTrackedMission(mission);
    else if (missions_ == nullptr || missions_->HasMissionDetails(mission))
        entry->mission = mission;
    else
        missions_->RequestMissionDetails(mission.id, false);
}

void MissionTrackerManager::RemoveTrackedMission(const MissionInfo& mission)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&mission](const MissionTrackerInterface* entry)
                                    { return entry->mission.id == mission.id; });
    if (found == entries_.end())
        return;
    // The next update registers the remaining entries under their new places.
    qvgui::ActionRegistry& actions = qvgui::ActionRegistry::Get();
    // The names of all entries go, because erasing shifts the places: when the second of three
    // leaves, the third moves from "mtracker2" to "mtracker1".
    for (size_t index = 0; index < entries_.size(); ++index)
        actions.Remove(ActionName(index));
    (*found)->drop();
    // The parameter may refer to the mission inside the entry just dropped, as it does when called
    // from SyncWithMissions and ClearTracker, so it must not be read after the drop. The iterator
    // still points into entries_ and stays usable.
    entries_.erase(found);
}

void MissionTrackerManager::ClearTracker()
{
    // Only the panel is refreshed here: a refresh of the entries would track the missions again.
    while (!entries_.empty())
        RemoveTrackedMission(entries_.front()->mission);
    // With no entries left this turns the panel's visible flag off and sets the count to 0.
    PublishEntries();
    periodStart_ = GameClock;
    // The short first period returns, so the next comparison with the map is due after two seconds
    // instead of up to ten.
    periodMs_ = kFirstPeriodMs;
}

void MissionTrackerManager::ToggleExpandAllMissions()
{
    // One expanded entry is enough to collapse them all; they expand together only when each is
    // collapsed. With one of three expanded, the first call collapses it and the second expands
    // all three.
    const bool anyExpanded = std::any_of(entries_.begin(), entries_.end(),
                                         [](const MissionTrackerInterface* entry) { return entry->expanded; });
    for (MissionTrackerInterface* entry : entries_)
        entry->expanded = !anyExpanded;
}

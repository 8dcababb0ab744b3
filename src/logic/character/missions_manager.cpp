/*
 * Holds the player's missions and the selected id, and drives the table, the description pane and
 * the requests for details. Server data enters through SetMissionList, which replaces the map, and
 * SetMissionDetails, which merges one record into it; both then refresh the views. detailStates_
 * tells for a mission whether its details were requested or received. Requests are sent directly
 * for a search, or wait in detailQueue_, which Update works off at timed steps. The selection is
 * kept as an id, -1 for none, and looked up on use, so Selected can return null.
 */
#include "logic/character/missions_manager.h"

#include "core/config.h"
#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_static_text.h"
#include "logic/character/character_host.h"
#include "logic/character/mission_context_manager.h"
#include "managers/mission_tracker_manager.h"
#include "net/client_messages/character_messages.h"
#include "services/game_state.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cwctype>

namespace
{

#define MISSIONS_MANAGER_SLOTS(SLOT)                                                                         \
    SLOT(InitMissionViewer, &MissionsManager::InitMissionViewer)                                             \
    SLOT(OnMissionViewerTableSearchChanged, &MissionsManager::OnMissionViewerTableSearchChanged)             \
    SLOT(OnMissionViewerTableSelect, &MissionsManager::OnMissionViewerTableSelect)                           \
    SLOT(OnMissionViewerTableSelectRButtonDown, &MissionsManager::OnMissionViewerTableSelectRButtonDown)     \
    SLOT(OnAbortMission, &MissionsManager::OnAbortMission)                                                   \
    SLOT(OnToggleActiveMission, &MissionsManager::OnToggleActiveMission)
QVGUI_SLOT_TABLE(kMissionsSlots, MISSIONS_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kMissionsValues[] = {
    {"mission_viewer_table_search_text", Text},
    {"table_missions_select", Text},
    {"clear_image_missions_portrait", Event},
    {"set_image_missions_portrait", Text},
    {"static_display_text", Text},
    {"button_activate_caption", Text},
};

constexpr qvgui::WindowDeclaration kMissionsWindow{MissionsManager::kName, kMissionsSlots, kMissionsValues};

// Row colours (A, R, G, B) by mission type; inactive missions and unknown types are grey.
constexpr uint32_t kInactiveColour = 0xff5a5a5a;
constexpr uint32_t kTypeColours[] = {0xff9b9b9b, 0xffffffff, 0xff5bff5b, 0xffff9bff, 0xffff3737};

uint32_t RowColour(const MissionInfo& mission)
{
    // The range is checked before the type is used as an index: five colours cover types 0 to 4,
    // so type 5 or -1 gets the grey.
    if (mission.Inactive() || mission.type < 0 || mission.type >= static_cast<int16_t>(std::size(kTypeColours)))
        return kInactiveColour;
    return kTypeColours[mission.type];
}

const char* StatusWord(uint8_t status)
{
    switch (status)
    {
    case kMissionAvailable:
        return "Available";
    case kMissionComplete:
        return "Complete";
    case kMissionInProgress:
        return "In Progress";
    default:
        return "(invalid)";
    }
}

std::string UpperBytes(std::string text)
{
    for (char& byte : text)
        byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    return text;
}

std::string WithoutRewardsMarker(std::string text)
{
    static constexpr std::string_view kMarker = "%rewards";
    // The search goes on from the place of the cut. Only the marker itself is removed: "Gain
    // %rewards now" keeps both spaces around it.
    for (size_t at = text.find(kMarker); at != std::string::npos; at = text.find(kMarker, at))
        text.erase(at, kMarker.size());
    return text;
}

qvgui::QVGUITableCell Cell(const std::wstring& text, uint32_t colour, int32_t sortValue)
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(colour);
    cell.sortValue = sortValue;
    return cell;
}

} // namespace

const qvgui::WindowDeclaration& MissionsManager::Window()
{
    return kMissionsWindow;
}

MissionsManager::MissionsManager(qvgui::BindingRegistry& registry, CharacterHost& host)
    : host_(host), registry_(registry), kit_(registry, kMissionsWindow, this)
{
    registry.AddSignal({kName, std::string(kTableValue)}, &table_);
}

MissionsManager::~MissionsManager()
{
    // Reset still emits an empty table and cleared texts, so it comes before the table's signal is
    // withdrawn.
    Reset();
    registry_.RemoveSignal({kName, std::string(kTableValue)}, &table_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void MissionsManager::Reset()
{
    viewerOpened_ = false;
    searchText_.clear();
    selected_ = -1;
    pumpRunning_ = false;
    missions_.clear();
    detailStates_.clear();
    detailQueue_.clear();
    // The refreshes read the members, so they follow the clearing; run earlier they would show the
    // old missions again.
    FillMissionTable();
    BuildMissionText(nullptr);
    RefreshTracker();
}

const MissionInfo* MissionsManager::Selected() const
{
    const auto found = missions_.find(selected_);
    return found == missions_.end() ? nullptr : &found->second;
}

void MissionsManager::InitMissionViewer()
{
    // The list is requested once; later calls show the missions already held, until Reset clears
    // the flag.
    if (LoginState.load() == kLoginStateInGame && !viewerOpened_)
    {
        CSMmymissions().Send();
        viewerOpened_ = true;
    }
    FillMissionTable();
    ShowSelected();
    RefreshTracker();
}

void MissionsManager::FillMissionTable()
{
    qvgui::QVGUITable::RowList rows;
    bool selectionListed = false;
    for (const auto& [id, mission] : missions_)
    {
        if (mission.status == kMissionTurnedIn)
            continue;
        // The search text is stored in upper case, so name and description are raised to match. A
        // hit in either one keeps the row.
        if (!searchText_.empty() &&
            UpperBytes(mission.Text(kMissionName)).find(searchText_) == std::string::npos &&
            UpperBytes(mission.Text(kMissionDescription)).find(searchText_) == std::string::npos)
            continue;
        qvgui::QVGUITable::Row row(4);
        row.userData = irr::core::stringw(std::to_string(id).c_str());
        row.selected = id == selected_;
        selectionListed = selectionListed || row.selected;
        const uint32_t colour = RowColour(mission);
        std::wstring name = WidenBytes(mission.Text(kMissionName));
        if (mission.Inactive())
            name += L"(Inactive)";
        // The first two cells have no text and carry just a sort value: the row's place among the
        // listed missions and the mission's type. The status and name cells pass -1.
        row.addCell(Cell(L"", colour, static_cast<int32_t>(rows.size())));
        row.addCell(Cell(L"", colour, static_cast<int8_t>(mission.type)));
        row.addCell(Cell(WidenBytes(StatusWord(mission.status)), colour, -1));
        row.addCell(Cell(name, colour, -1));
        rows.push_back(std::move(row));
    }
    // A selected mission without a row, because it is turned in, filtered out by the search or
    // gone from the map, loses the selection, so that the pane does not describe a mission the
    // table lacks. With no missions at all the text is cleared even if nothing was selected.
    if (!selectionListed && (selected_ != -1 || missions_.empty()))
    {
        selected_ = -1;
        BuildMissionText(nullptr);
    }
    table_.emit(rows);
}

bool MissionsManager::HasMissionDetails(const MissionInfo& mission) const
{
    const auto state = detailStates_.find(mission.id);
    // Details that were requested but have not arrived count as missing.
    return state != detailStates_.end() && state->second == kReceived;
}

void MissionsManager::BuildMissionText(const MissionInfo* mission)
{
    if (mission == nullptr)
    {
        kit_.EmitEvent("clear_image_missions_portrait");
        kit_.EmitText("static_display_text", L"");
        return;
    }
    if (!HasMissionDetails(*mission))
    {
        // The request is urgent because the player is looking at this mission; SetMissionDetails
        // refreshes the pane when the answer comes.
        RequestMissionDetails(mission->id, true);
        kit_.EmitText("static_display_text", L"Loading...");
        return;
    }
    const std::string text = mission->Text(kMissionName) + "\r\n\r\n" + mission->Text(kMissionSummary) + "\r\n" +
                             WithoutRewardsMarker(mission->Text(kMissionDescription)) + "\r\n\r\n" +
                             mission->Text(kMissionObjectives) + "\r\n";
    kit_.EmitText("static_display_text", WidenBytes(text).c_str());
    // A completed mission shows its completion portrait, and one in another state the giver's.
    const int16_t portrait =
        mission->status == kMissionComplete ? mission->completionPortrait : mission->giverPortrait;
    char path[48];
    // At least two digits are written, so portrait 7 gives "07.png". A 16-bit number takes at most
    // six characters with its sign, which makes the longest path 34 characters plus the terminator
    // and fits the buffer.
    std::snprintf(path, sizeof path, "UI/Images/MissionGivers/%02d.png", portrait);
    kit_.EmitText("set_image_missions_portrait", WidenBytes(path).c_str());
    if (selected_ == -1)
        return;
    // The scroll position is restored after the new text has been emitted, because it was saved
    // for this mission's text. A mission with no saved position leaves the pane as it is.
    const auto position = scrollPositions_.find(selected_);
    if (position == scrollPositions_.end())
        return;
    if (qvgui::QVGUIStaticText* pane = FindDescriptionText())
        pane->setScrollPosition(position->second);
}

qvgui::QVGUIStaticText* MissionsManager::FindDescriptionText() const
{
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    irr::gui::IGUIElement* dialog = dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(kDialog) : nullptr;
    irr::gui::IGUIElement* pane = dialog != nullptr ? dialog->getElementFromId(kTextPaneId, true) : nullptr;
    // The type is checked before the cast, since an id alone does not prove what kind of element
    // was found. Callers take null as nothing to scroll, for instance while the dialog is not
    // open.
    if (pane == nullptr || static_cast<irr::s32>(pane->getType()) != qvgui::QVGUIStaticText::kType)
        return nullptr;
    return static_cast<qvgui::QVGUIStaticText*>(pane);
}

void MissionsManager::SaveScrollPosition()
{
    if (selected_ == -1)
        return;
    if (qvgui::QVGUIStaticText* pane = FindDescriptionText())
        scrollPositions_[selected_] = pane->getScrollPosition();
}

void MissionsManager::OnMissionViewerTableSelect(const irr::core::stringw& data)
{
    // This must come before selected_ changes: the pane still shows the old mission, and later its
    // position would be stored under the new id.
    SaveScrollPosition();
    // Text that is not a number selects mission 0.
    const std::string digits = NarrowToLowBytes(std::wstring(data.c_str(), data.size()));
    int16_t id = 0;
    // Reading stops at the first character that is no digit, and blanks are not skipped: "12x"
    // gives 12, while " 12" leaves the 0. So does a number too large for 16 bits, such as "40000".
    std::from_chars(digits.data(), digits.data() + digits.size(), id);
    selected_ = id;
    // The button follows the state of the newly selected mission; for an id not in the map it
    // stays as it was.
    if (const MissionInfo* mission = Selected())
        SetToggleActivates(mission->Inactive());
    ShowSelected();
}

void MissionsManager::SelectMission(int16_t id)
{
    selected_ = id;
    // The table is filled first because it may take the selection back: for a mission hidden by
    // the search, selected_ is -1 again by the time ShowSelected runs.
    FillMissionTable();
    ShowSelected();
    RefreshTracker();
}

void MissionsManager::SetToggleActivates(bool activates)
{
    // Flag and caption are set together so that the button does what it says;
    // OnToggleActiveMission goes by the flag.
    nextToggleActivates_ = activates;
    kit_.EmitText("button_activate_caption", activates ? L"Activate" : L"Deactivate");
}

void MissionsManager::ActivateSelectedMission()
{
    if (const MissionInfo* mission = Selected())
    {
        // Only the request is sent and the button turned round. The stored mission keeps its state
        // until the server's data replaces it, so the row does not change here.
        CSMactivatemission(mission->id).Send();
        SetToggleActivates(false);
    }
}

void MissionsManager::DeactivateSelectedMission()
{
    if (const MissionInfo* mission = Selected())
    {
        CSMdeactivatemission(mission->id).Send();
        SetToggleActivates(true);
    }
}

void MissionsManager::OnToggleActiveMission()
{
    if (nextToggleActivates_)
        ActivateSelectedMission();
    else
        DeactivateSelectedMission();
}

void MissionsManager::OnAbortMission()
{
    // The mission is not removed here; the map and the table stay as they are.
    if (const MissionInfo* mission = Selected())
        CSMabortmission(mission->id).Send();
}

void MissionsManager::OnMissionViewerTableSelectRButtonDown(const irr::core::stringw& /*data*/)
{
    // The menu is for the current selection, not the row under the pointer.
    const MissionInfo* mission = Selected();
    auto* menu = LogicManager::Find<MissionContextManager>(MissionContextManager::kName);
    if (mission != nullptr && menu != nullptr)
        menu->PopupMenu(*mission);
}

void MissionsManager::OnMissionViewerTableSearchChanged(const irr::core::stringw& text)
{
    // The text is raised to upper case while still wide and then narrowed, because mission texts
    // are compared as bytes.
    std::string search = NarrowToLowBytes(UpperWide(std::wstring(text.c_str(), text.size())));
    if (search == searchText_)
        return;
    searchText_ = std::move(search);
    if (!searchText_.empty())
        for (const auto& [id, mission] : missions_)
        {
            // The search also reads descriptions, so details not yet requested are fetched now,
            // directly and not through the timed queue. SendDetailRequest marks each as requested,
            // so the next typed letter does not ask for them again.
            int32_t& state = detailStates_[id];
            if (mission.status != kMissionTurnedIn && state == kNotRequested)
                SendDetailRequest(id);
        }
    FillMissionTable();
}

void MissionsManager::RequestMissionDetails(const int16_t& id, bool urgent)
{
    const auto state = detailStates_.find(id);
    // A mission is asked for once; further calls do nothing while the answer is awaited or after
    // it has come.
    if (state != detailStates_.end() && state->second != kNotRequested)
        return;
    // An urgent id overtakes those waiting: with 4 and 5 queued, an urgent 9 makes the order 9, 4,
    // 5.
    if (urgent)
        detailQueue_.push_front(id);
    else
        detailQueue_.push_back(id);
    // The delay is set only when the pump starts. If it is already running, an urgent id goes to
    // the front but still waits for the time already set.
    if (!pumpRunning_)
    {
        pumpRunning_ = true;
        pumpDueAt_ = GameClock + (urgent ? kUrgentDelayMs : kQueuedDelayMs);
    }
}

void MissionsManager::Update()
{
    if (pumpRunning_ && GameClock >= pumpDueAt_)
        SendNextDetailRequest();
}

void MissionsManager::SendDetailRequest(int16_t id)
{
    detailStates_[id] = kRequested;
    CSMopenmission(id, kMissionWindowParts).Send();
}

void MissionsManager::SendNextDetailRequest()
{
    // An id can be queued twice, since its state changes only on sending, or a search may have
    // requested it meanwhile. Such ids are skipped within the same step, and at most one request
    // is sent per step.
    while (!detailQueue_.empty())
    {
        const int16_t id = detailQueue_.front();
        detailQueue_.pop_front();
        const auto state = detailStates_.find(id);
        if (state == detailStates_.end() || state->second == kNotRequested)
        {
            SendDetailRequest(id);
            break;
        }
    }
    // With the queue empty the pump stops, and the next RequestMissionDetails starts it with a
    // fresh delay.
    pumpRunning_ = !detailQueue_.empty();
    pumpDueAt_ = GameClock + kRequestIntervalMs;
}

void MissionsManager::SetMissionList(std::map<int16_t, MissionInfo> missions)
{
    // Turned-in missions missing from the new list are carried over, so FindMissionStatus can
    // still report them. try_emplace leaves a record that the new list does contain untouched.
    for (const auto& [id, mission] : missions_)
        if (mission.status == kMissionTurnedIn)
            missions.try_emplace(id, mission);
    missions_ = std::move(missions);
    // The new records count as lacking details, so the states and the waiting requests are dropped
    // and details are requested again when needed.
    detailStates_.clear();
    detailQueue_.clear();
    pumpRunning_ = false;
    FillMissionTable();
    ShowSelected();
    RefreshTracker();
}

void MissionsManager::SetMissionDetails(const MissionInfo& details)
{
    bool changed = false;
    const auto found = missions_.find(details.id);
    if (found == missions_.end())
    {
        missions_.emplace(details.id, details);
        // A mission not held before needs a table refresh at this point only if its id is already
        // the selected one.
        changed = details.id == selected_;
    }
    else
    {
        MissionInfo& mission = found->second;
        // The comparison has to come before the assignments below, which overwrite the old values.
        if (details.id == selected_)
            changed = details.Text(kMissionName) != mission.Text(kMissionName) || details.status != mission.status ||
                      details.flags != mission.flags;
        mission.giverPortrait = details.giverPortrait;
        mission.completionPortrait = details.completionPortrait;
        // Texts are merged by kind: a kind absent from the new details keeps the text it had.
        for (const auto& [kind, text] : details.texts)
            mission.texts[kind] = text;
        mission.status = details.status;
        mission.flags = details.flags;
        // The tracker gets the merged record, so its test for a mission without texts also counts
        // texts from earlier data.
        if (managers::MissionTrackerManager* tracker = managers::MissionTrackerManager::Find())
            tracker->ApplyMissionUpdate(mission);
    }
    // A mission without a recorded state is not marked. Details that arrive after a new list has
    // cleared the states therefore update the texts, but do not count as received.
    if (const auto state = detailStates_.find(details.id); state != detailStates_.end())
        state->second = kReceived;
    // New texts can change which missions match, so an active search rebuilds the table whichever
    // mission they belong to.
    if (!searchText_.empty() || changed)
        FillMissionTable();
    ShowSelected();
}

uint8_t MissionsManager::FindMissionStatus(const std::string& name) const
{
    // The walk goes by ascending id, so the lowest id wins when two missions share a name. The
    // comparison heeds case, unlike the search.
    for (const auto& [id, mission] : missions_)
    {
        const std::string& missionName = mission.Text(kMissionName);
        // A mission without a name (its details not yet arrived) is passed over, not the end of the walk.
        if (!missionName.empty() && missionName == name)
            return mission.status;
    }
    return kUnknownStatus;
}

void MissionsManager::RefreshTracker()
{
    const Config* config = GetConfig();
    // The tracker is reached through a function in the config, and a missing config, function or
    // tracker makes this a no-op. The tracker reads the missions back from this manager, so the
    // map must be up to date before the call.
    const auto find = config != nullptr ? config->Neighbours().findMissionTracker : nullptr;
    if (MissionTrackerLink* tracker = find != nullptr ? find() : nullptr)
        tracker->ReapplyPending();
}

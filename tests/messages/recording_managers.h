// Recording fakes of the window-manager contracts the object messages call: each call becomes one line of
// the harness's call list ("Class::Operation"; the ships window's skins as "own ..." and "rebuild"). Register them with MessageHarness::AddManager under kName.
#pragma once

#include "core/wide_text_rules.h"
#include "managers/agent_manager.h"
#include "managers/char_manager.h"
#include "managers/content_guide_manager.h"
#include "managers/general_prop_manager.h"
#include "managers/inventory_manager.h"
#include "managers/lockout_manager.h"
#include "managers/mission_tracker_manager.h"
#include "managers/missions_manager.h"
#include "managers/my_property_manager.h"
#include "managers/ship_info_manager.h"
#include "managers/ships_manager.h"
#include "managers/skillz_manager.h"
#include "managers/special_indicator_manager.h"
#include "managers/team_manager.h"
#include "managers/trade_prop_manager.h"
#include "net/bufio.h"
#include "support/fake_visages.h"
#include "support/message_harness.h"

#include <map>
#include <string>
#include <vector>

struct RecordingInventoryManager : InventoryManager
{
    void MatchShipItems() override { MessageHarness::RecordCall("InventoryManager::MatchShipItems"); }
};

struct RecordingMyPropertyManager : MyPropertyManager
{
    void MatchAllInventories() override { MessageHarness::RecordCall("MyPropertyManager::MatchAllInventories"); }
};

struct RecordingShipInfoManager : ShipInfoManager
{
    void RefreshShipData() override { MessageHarness::RecordCall("ShipInfoManager::RefreshShipData"); }
};

struct RecordingShipsManager : ShipsManager
{
    void MatchBaseShips() override { MessageHarness::RecordCall("ShipsManager::MatchBaseShips"); }
    // A skin the player owns, as "own <name>:<field> <flag>".
    void AddOwnedSkin(VisageSkin* skin, uint8_t flag) override
    {
        const FakeSkin& owned = FakeVisages::Of(skin);
        MessageHarness::RecordCall("own " + owned.name + ":" + std::to_string(owned.field) + " " +
                                   std::to_string(flag));
    }
    void RebuildSkinView() override { MessageHarness::RecordCall("rebuild"); }
};

struct RecordingTradePropManager : TradePropManager
{
    void ScheduleRefresh() override { MessageHarness::RecordCall("TradePropManager::ScheduleRefresh"); }
};

struct RecordingGeneralPropManager : GeneralPropManager
{
    void ShowInfluenceRankingsByKind(const std::string& title, uint8_t kind,
                                     const std::vector<InfluenceRanking>& rankings) override
    {
        Record("ShowInfluenceRankingsByKind", title, kind, rankings);
    }
    void ShowInfluenceRankings(const std::string& title, uint8_t kind,
                               const std::vector<InfluenceRanking>& rankings) override
    {
        Record("ShowInfluenceRankings", title, kind, rankings);
    }

    // Takes the rest of the payload, as the tab's own reader does: "... count <n> bytes <rest>".
    void ReadMissionList(int16_t count, BufIn& in) override
    {
        MessageHarness::RecordCall("GeneralPropManager::ReadMissionList count " + std::to_string(count) +
                                   " bytes " + std::to_string(in.Remaining()));
        in.Skip(in.Remaining());
    }

private:
    // "GeneralPropManager::Operation title kind name:first:second ..."
    static void Record(const char* operation, const std::string& title, uint8_t kind,
                       const std::vector<InfluenceRanking>& rankings)
    {
        std::string call = std::string("GeneralPropManager::") + operation + " " + title + " " + std::to_string(kind);
        for (const InfluenceRanking& ranking : rankings)
            call += " " + ranking.name + ":" + std::to_string(ranking.first) + ":" + std::to_string(ranking.second);
        MessageHarness::RecordCall(call);
    }
};

// Every manager the object messages call, registered under its name.
inline void AddObjectWindowManagers(MessageHarness& harness)
{
    harness.AddManager<RecordingInventoryManager>(InventoryManager::kName);
    harness.AddManager<RecordingMyPropertyManager>(MyPropertyManager::kName);
    harness.AddManager<RecordingShipInfoManager>(ShipInfoManager::kName);
    harness.AddManager<RecordingShipsManager>(ShipsManager::kName);
    harness.AddManager<RecordingTradePropManager>(TradePropManager::kName);
}

// The character, skill and mission windows: each call becomes "Class::Operation" with its arguments; the
// records they take are written field by field (MissionText).
struct RecordingCharManager : managers::CharManager
{
    void SetSkills() override { MessageHarness::RecordCall("CharManager::SetSkills"); }
    void RefreshClassSkills() override { MessageHarness::RecordCall("CharManager::RefreshClassSkills"); }
    void SetSkillPoints() override { MessageHarness::RecordCall("CharManager::SetSkillPoints"); }
    // "CharManager::SetOwnershipSlots inUse/maximum ..." in the wire's order.
    void SetOwnershipSlots() override
    {
        std::string call = "CharManager::SetOwnershipSlots";
        for (const managers::OwnershipSlot& slot : ownershipSlots)
            call += " " + std::to_string(slot.inUse) + "/" + std::to_string(slot.maximum);
        MessageHarness::RecordCall(call);
    }
    void SetSkillPointDebt(int32_t debt) override
    {
        MessageHarness::RecordCall("CharManager::SetSkillPointDebt " + std::to_string(debt));
    }
};

struct RecordingSkillzManager : managers::SkillzManager
{
    void Start2Writhe() override { MessageHarness::RecordCall("SkillzManager::Start2Writhe"); }
    void UpdateSkillzTable() override { MessageHarness::RecordCall("SkillzManager::UpdateSkillzTable"); }
    void SetSkillPointText() override { MessageHarness::RecordCall("SkillzManager::SetSkillPointText"); }
    void SetStationSkills(int16_t skillId) override
    {
        MessageHarness::RecordCall("SkillzManager::SetStationSkills " + std::to_string(skillId));
    }
};

struct RecordingTeamManager : managers::TeamManager
{
    void RefreshTeamPage() override { MessageHarness::RecordCall("TeamManager::RefreshTeamPage"); }
};

// "id status flags type portraits giver/completion extra lastByte [key:text ...]".
inline std::string MissionText(const MissionInfo& mission)
{
    std::string text = std::to_string(mission.id) + " " + std::to_string(mission.status) + " " +
                       std::to_string(mission.flags) + " " + std::to_string(mission.type) + " " +
                       std::to_string(mission.giverPortrait) + "/" +
                       std::to_string(mission.completionPortrait) + " " + std::to_string(mission.extraValue) +
                       " " + std::to_string(mission.lastByte) + " [";
    for (const auto& [key, value] : mission.texts)
        text += (text.back() == '[' ? "" : " ") + std::to_string(key) + ":" + value;
    return text + "]";
}

struct RecordingMissionsManager : managers::MissionsManager
{
    // "MissionsManager::SetMissionList <count>; <mission>; ..."
    void SetMissionList(std::map<int16_t, MissionInfo> missions) override
    {
        std::string call = "MissionsManager::SetMissionList " + std::to_string(missions.size());
        for (const auto& [id, mission] : missions)
            call += "; " + MissionText(mission);
        MessageHarness::RecordCall(call);
    }
    void SetMissionDetails(const MissionInfo& mission) override
    {
        MessageHarness::RecordCall("MissionsManager::SetMissionDetails " + MissionText(mission));
    }
};

struct RecordingAgentManager : managers::AgentManager
{
    void ShowMission(const MissionInfo& mission) override
    {
        MessageHarness::RecordCall("AgentManager::ShowMission " + MissionText(mission));
    }
    void ShowMissionComplete(const std::string& text) override
    {
        MessageHarness::RecordCall("AgentManager::ShowMissionComplete " + text);
    }
};

struct RecordingMissionTrackerManager : managers::MissionTrackerManager
{
    void ApplyMissionUpdate(const MissionInfo& mission) override
    {
        MessageHarness::RecordCall("MissionTrackerManager::ApplyMissionUpdate " + MissionText(mission));
    }
};

// Keeps the guides it was given.
struct RecordingContentGuideManager : managers::ContentGuideManager
{
    void SetGuides(std::map<int32_t, ContentGuide> taken) override
    {
        guides = std::move(taken);
        MessageHarness::RecordCall("ContentGuideManager::SetGuides " + std::to_string(guides.size()));
    }
    std::map<int32_t, ContentGuide> guides;
};

struct RecordingLockoutManager : managers::LockoutManager
{
    void RefreshAll() override { MessageHarness::RecordCall("LockoutManager::RefreshAll"); }
};

struct RecordingSpecialIndicatorManager : managers::SpecialIndicatorManager
{
    void ShowIndicator(int32_t x, int32_t y, const std::wstring& image, const std::string& text) override
    {
        MessageHarness::RecordCall("SpecialIndicatorManager::ShowIndicator " + std::to_string(x) + " " +
                                   std::to_string(y) + " " + NarrowForLog(image) + " " + text);
    }
    void HideIndicator() override { MessageHarness::RecordCall("SpecialIndicatorManager::HideIndicator"); }
};

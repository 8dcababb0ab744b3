// The missions window as the server messages see it, and the mission record that the mission windows share.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <map>
#include <string>

// A mission's status.
enum MissionStatus : uint8_t
{
    kMissionAvailable = 0,
    kMissionComplete = 1,
    kMissionInProgress = 2,
    // Set by the client once the completion text has been shown; kept but never listed.
    kMissionTurnedIn = 3,
    // A step read and then finished with Continue.
    kMissionConversation = 5,
};

// Flag bits; the others travel with the record unchanged.
constexpr uint8_t kMissionFlagInactive = 0x02;
constexpr uint8_t kMissionFlagAlwaysTrack = 0x04;

// A mission's text kinds, powers of two so that they also serve as the bits of a parts mask.
enum MissionTextKind : uint16_t
{
    kMissionName = 0x01,
    kMissionDescription = 0x02,
    kMissionSummary = 0x04,
    kMissionObjectives = 0x08,
    kMissionSound = 0x10,
    kMissionGiverName = 0x20,
};

// The parts a mission request asks for and a details reply carries: the text kinds, and the bit that sends
// the reply to the mission giver window.
constexpr uint16_t kMissionToGiverWindow = 0x80;
// The missions window's texts: name, description, summary, objectives.
constexpr uint16_t kMissionWindowParts = 15;
// Contacting a giver from the station: the window's texts, the giver's name, to the giver window.
constexpr uint16_t kMissionGiverParts = 175;
// Opening a follow-up mission: every text kind, to the giver window.
constexpr uint16_t kMissionFollowUpParts = 191;
// The station's automatic request for its single completed mission.
constexpr uint16_t kMissionCompletedAtStationParts = 687;

// One mission as the server describes it: a value that copies deeply.
struct MissionInfo
{
    int16_t id = 0;
    // A MissionStatus.
    uint8_t status = kMissionAvailable;
    // kMissionFlagInactive, kMissionFlagAlwaysTrack and bits carried unchanged.
    uint8_t flags = 0;
    // 0 to 4: the row colour of the missions window.
    int16_t type = 0;
    // Portrait numbers while offered or running, and once complete or turned in.
    int16_t giverPortrait = 0;
    int16_t completionPortrait = 0;
    // Texts by MissionTextKind.
    std::map<uint16_t, std::string> texts;
    // The mission to open once this one is turned in; 0 for none.
    int16_t extraValue = 0;
    uint8_t lastByte = 0;

    // The text of a kind, empty when the record has none.
    const std::string& Text(uint16_t kind) const
    {
        static const std::string kNone;
        const auto found = texts.find(kind);
        return found == texts.end() ? kNone : found->second;
    }
    bool Inactive() const { return (flags & kMissionFlagInactive) != 0; }
    // The portrait shown: the completion portrait while complete or turned in.
    int16_t Portrait() const
    {
        return status == kMissionComplete || status == kMissionTurnedIn ? completionPortrait : giverPortrait;
    }
};

// Whether a details reply goes to the mission giver window rather than the missions window.
inline bool MissionDetailsGoToGiver(uint8_t status, uint16_t parts)
{
    return status == kMissionConversation || (parts & kMissionToGiverWindow) != 0;
}

namespace managers
{

class MissionsManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "MissionsManager";

    // The manager when the logic manager holds one under kName; else null.
    static MissionsManager* Find() { return LogicManager::Find<MissionsManager>(kName); }

    // Replaces the player's missions (by id) and refreshes the window.
    virtual void SetMissionList(std::map<int16_t, MissionInfo> missions) = 0;
    // Keeps one mission's details and refreshes the window and the tracker.
    virtual void SetMissionDetails(const MissionInfo& mission) = 0;
};

} // namespace managers

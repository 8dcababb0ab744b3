/*
 * Reads the mission messages and acts on them at once, in the constructors. Lists go to the
 * station window or the player's missions window, details to the agent dialog or the missions
 * window, and an action updates the hints, the accept time, the agent dialog and the tracker, or
 * asks the server for the mission list again. Windows are looked up per message and may be absent,
 * in which case their step is skipped. Field order and the feature bit decide how many bytes are
 * read, so a read cannot be moved or dropped on its own.
 */
#include "messages/missions/mission_messages.h"

#include "game/game_status.h"
#include "managers/agent_manager.h"
#include "managers/general_prop_manager.h"
#include "managers/mission_tracker_manager.h"
#include "managers/missions_manager.h"
#include "messages/message_hooks.h"
#include "model/objects/server_sound_name.h"
#include "model/objects/sob_services.h"
#include "net/client_messages/character_messages.h"
#include "net/server_globals.h"
#include "services/game_values.h"

#include <glog/logging.h>

#include <map>
#include <string>

namespace
{
// Tested against ServerFeaturesHigh, not the low word the indicator text uses.
constexpr uint32_t kMissionLastByteFeature = 0x1000000;

enum : uint8_t
{
    kAccepted = 1,
    kListChanged = 2,
    kCompleted = 3,
};

void AnswerMissionHint(MissionTutorialHint hint)
{
    if (const auto answer = GetServerMessageHooks().answerMissionHint)
        answer(hint);
}
} // namespace

SCMmissionlist::SCMmissionlist(BufIn& in)
{
    // The sign selects the list: above 0 it is the station's, otherwise the player's own with the
    // number of entries negated, so -3 means three missions.
    const int16_t count = in.ReadInt16();
    if (count > 0)
    {
        if (managers::GeneralPropManager* station = managers::GeneralPropManager::Find())
            station->ReadMissionList(count, in);
        // Taken without a station window too, so a positive count never replaces the player's own
        // list.
        return;
    }
    managers::MissionsManager* missions = managers::MissionsManager::Find();
    if (missions == nullptr)
        return;
    std::map<int16_t, MissionInfo> list;
    // Widened before negating, because -32768 has no positive counterpart in 16 bits. A count of 0
    // gives no entries, and the empty list then clears the window's.
    const int32_t entries = -int32_t{count};
    for (int32_t entry = 0; entry < entries; ++entry)
    {
        // Checked between entries only: a count of -5 with three whole entries still delivers
        // those three, while a payload that breaks off inside an entry ends in the reader's throw.
        if (in.Remaining() == 0)
        {
            LOG(WARNING) << "SCMmissionlist corrupt.";
            break;
        }
        const int16_t id = in.ReadInt16();
        const uint8_t status = in.ReadUInt8();
        std::string title = in.ReadString();
        // This text is not kept, but it must be read to reach the type byte behind it.
        in.ReadString();
        const uint8_t type = in.ReadUInt8();
        const uint8_t flags = in.ReadUInt8();
        const uint8_t lastByte = (ServerFeaturesHigh & kMissionLastByteFeature) != 0 ? in.ReadUInt8() : 0;
        // An id sent twice shares one entry, and the later values replace the earlier ones.
        MissionInfo& mission = list[id];
        mission.id = id;
        mission.status = status;
        mission.texts[kMissionName] = std::move(title);
        mission.type = type;
        mission.flags = flags;
        mission.lastByte = lastByte;
    }
    missions->SetMissionList(std::move(list));
}

SCMmissiondetails::SCMmissiondetails(BufIn& in)
{
    MissionInfo mission;
    mission.id = in.ReadInt16();
    mission.status = in.ReadUInt8();
    // Each set bit announces one text; the cast keeps the top bit from being taken as a sign.
    const uint16_t mask = static_cast<uint16_t>(in.ReadInt16());
    mission.giverPortrait = in.ReadInt16();
    mission.completionPortrait = in.ReadInt16();
    // Texts arrive from the lowest bit to the highest, and each is stored under its own bit. A
    // clear bit takes no bytes from the payload.
    for (uint16_t bit = kMissionName; bit <= kMissionGiverName; bit <<= 1)
        if ((mask & bit) != 0)
            mission.texts[bit] = in.ReadString();
    // Both trailing fields are optional and in fixed order: the flags can only be present after
    // the extra value.
    if (in.Remaining() > 0)
        mission.extraValue = in.ReadInt16();
    if (in.Remaining() > 0)
        mission.flags = in.ReadUInt8();

    if ((mask & kMissionSound) != 0)
    {
        const std::string& sound = mission.Text(kMissionSound);
        const auto play = GetSobServices().playSoundFile;
        // The name comes from the server, so it is played only if the check accepts it; the
        // mission id is passed along as the source.
        if (play != nullptr && AcceptServerSoundName(sound, "mission " + std::to_string(mission.id)))
            play(sound);
    }
    // Exactly one window is considered: details meant for the giver are dropped without an agent
    // dialog and do not fall back to the missions window.
    if (MissionDetailsGoToGiver(mission.status, mask))
    {
        if (managers::AgentManager* agent = managers::AgentManager::Find())
            agent->ShowMission(mission);
    }
    else if (managers::MissionsManager* missions = managers::MissionsManager::Find())
        missions->SetMissionDetails(mission);
}

SCMmissionaction::SCMmissionaction(BufIn& in)
{
    managers::AgentManager* agent = managers::AgentManager::Find();
    managers::MissionsManager* missions = managers::MissionsManager::Find();
    const int16_t id = in.ReadInt16();
    const uint8_t action = in.ReadUInt8();
    switch (action)
    {
    case kAccepted:
        AnswerMissionHint(MissionTutorialHint::FirstAccepted);
        // Stamped with the game clock, not the calendar clock used for lockouts.
        LastMissionAcceptTime = GameClock;
        break;
    case kListChanged:
        // The list is asked for again only while there is a window to show it.
        if (missions != nullptr)
            CSMmymissions().Send();
        break;
    case kCompleted:
    {
        // Without the dialog the text stays unread.
        if (agent == nullptr)
            break;
        const std::string text = in.ReadString();
        // The text has been read by now, so away from a base it is consumed without being shown,
        // and the steps below still run.
        if (GetDockedBase() != nullptr)
            agent->ShowMissionComplete(text);
        AnswerMissionHint(MissionTutorialHint::FirstCompleted);
        if (managers::MissionTrackerManager* tracker = managers::MissionTrackerManager::Find())
        {
            // Only the id is filled in; all other fields keep their defaults, as this message
            // brings no further details for the tracker.
            MissionInfo update;
            update.id = id;
            tracker->ApplyMissionUpdate(update);
        }
        break;
    }
    default:
        LOG(WARNING) << "Unrecognized mission action in SCMmissionaction: " << int{action};
    }
}

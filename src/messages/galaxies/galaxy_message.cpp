#include "messages/galaxies/galaxy_message.h"

#include "messages/galaxies/galaxy_record_fields.h"
#include "messages/message_hooks.h"
#include "messages/profiled_steps.h"
#include "game/game_status.h"
#include "game/universe/universe_changes.h"
#include "model/objects/server_sound_name.h"
#include "services/game_values.h"

#include <ctime>
#include <iostream>

namespace
{
constexpr const char* kActionSteps = "MainLoop->CheckNetStuff->ReadIncomingData->ReadIncomingPacket->SC_galaxy->Action->";
constexpr int64_t kSettleMs = 5000;
constexpr int64_t kGalaxyChangeBackdateSeconds = 5;
constexpr uint32_t kColourlessGalaxy = 0xFF555555;
constexpr uint32_t kAmbientGrey = 0x007D7D7D;

// A music name the server gave, or empty when the sound-name check refuses it.
std::string AcceptedMusic(const std::string& name, int32_t galaxyId)
{
    if (name.empty() || AcceptServerSoundName(name, "galaxy " + std::to_string(galaxyId)))
        return name;
    return {};
}
} // namespace

uint32_t GalaxyAmbientColor(uint32_t colour)
{
    const uint32_t start = colour != 0 ? colour : kColourlessGalaxy;
    return (start & 0xFF000000) | kAmbientGrey;
}

SCMgalaxy::SCMgalaxy(BufIn& in)
{
    arrival = in.ReadUInt8() != 0;
    record.id = in.ReadInt32();
    keepId = in.ReadInt32();
    record.name = in.ReadString();
    record.x = in.ReadDouble();
    record.y = in.ReadDouble();
    record.protectedFlag = in.ReadUInt8();
    record.owningTeamId = in.ReadInt32();
    record.flagOverlayNumber = in.ReadInt32();
    record.flagOverlayName = in.ReadString();
    for (int32_t& value : record.flagValues)
        value = in.ReadInt32();
    colour = in.ReadUInt32();
    valueL = in.ReadDouble();
    record.danger = in.ReadDouble();
    record.onMap = in.ReadUInt8();
    record.missionPointer = in.ReadUInt8();
    record.missionComplete = in.ReadUInt8();
    record.missionAvailable = in.ReadUInt8();
    record.crossLayer = in.ReadUInt8();
    record.regionId = in.ReadInt8();
    // Own before team here, unlike the galaxy list.
    record.aiStations = in.ReadUInt8();
    record.playerStations = in.ReadUInt8();
    record.ownStations = in.ReadUInt8();
    record.teamStations = in.ReadUInt8();
    record.messageValue = in.ReadInt32();
    if (arrival)
    {
        musicA = in.ReadString();
        musicB = in.ReadString();
    }
    if (in.Remaining() == 0)
        std::cerr << "Didn't find special galaxy flag";
    ReadGalaxyRecordEnd(in, record);
    record.complete = 1;
}

void SCMgalaxy::Action()
{
    ProfiledSteps whole(kActionSteps);
    whole.Step("1");
    ProfiledSteps steps(kActionSteps);
    ForgetPlayerShip();
    steps.Step("1.0");
    GalaxyChangeTime = static_cast<int64_t>(std::time(nullptr)) - kGalaxyChangeBackdateSeconds;
    for (int64_t& deadline : LagKiller.measureAfter)
        deadline = GameClock + kSettleMs;
    if (arrival)
    {
        steps.Step("1.1");
        Arrive();
    }

    GalaxyEnteredTime = GameClock;
    // A new galaxy starts the last accepted stamp again; the highest stays.
    positionStamps.last = -1;
    positionStamps.lastArrivedAt = 0;
    ForgetPlayerShip();
    if (SpaceObject* ship = GetPlayerShip())
    {
        ship->m_corrX = 0.0;
        ship->m_corrY = 0.0;
    }

    CurrentGalaxyId = record.id;
    CurrentGalaxyName = record.name;
    CurrentGalaxy.protectedFlag = record.protectedFlag;
    CurrentGalaxy.owned = record.owningTeamId > 0;
    CurrentGalaxy.colour = colour;
    CurrentGalaxy.valueL = valueL;
    CurrentGalaxy.danger = record.danger;
    CurrentGalaxy.onMap = record.onMap;
    CurrentGalaxy.mapLayer = static_cast<uint8_t>(record.regionId);
    CurrentGalaxy.musicTrack = musicA;
    CurrentGalaxy.secondMusicTrack = musicB;

    StoreGalaxyRecord(record);

    if (GetUniverseHooks().galaxyChanged != nullptr)
        GetUniverseHooks().galaxyChanged();
    if (SpaceObject* ship = GetPlayerShip())
        ship->m_clipHeight = 0.0f;
}

void SCMgalaxy::Arrive()
{
    ProfiledSteps steps(kActionSteps);
    steps.Step("1.1.0");
    RemoveAllSob(keepId);
    steps.Step("1.1.1");
    PlayMusic();
    steps.Step("1.1.2");
    AmbientColor = GalaxyAmbientColor(colour);
    steps.Step("1.1.4");
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (hooks.rebuildStarField != nullptr)
        hooks.rebuildStarField(colour);
    steps.Step("1.1.5");
    if (hooks.removeAllFloaties != nullptr)
        hooks.removeAllFloaties();
}

void SCMgalaxy::PlayMusic()
{
    musicA = AcceptedMusic(musicA, record.id);
    musicB = AcceptedMusic(musicB, record.id);
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (!musicA.empty() && !musicB.empty())
    {
        if (hooks.playRandomMusic != nullptr)
            hooks.playRandomMusic(musicA, musicB);
    }
    else if (!musicA.empty())
    {
        if (hooks.playMusicTrack != nullptr)
            hooks.playMusicTrack(musicA);
    }
    else if (!musicB.empty() && hooks.selectMusicTrack != nullptr)
        hooks.selectMusicTrack(musicB);
}

// The galaxy messages through the dispatcher: the galaxy list (SC_galmap, SC_bulkgalmap, SC_galaxylistend),
// SC_galaxy, SC_galcontext and SC_wormholeupdate, with payloads written field by field.
#include "game/game_status.h"
#include "game/lag_killer.h"
#include "game/universe/universe_changes.h"
#include "game/universe/universe_info.h"
#include "messages/galaxies/galaxy_list_messages.h"
#include "messages/galaxies/galaxy_message.h"
#include "messages/message_hooks.h"
#include "messages/message_numbers.h"
#include "messages/sob_payloads.h"
#include "model/objects/solar_body.h"
#include "net/server_globals.h"
#include "services/game_values.h"
#include "sound/music_and_ambient.h"
#include "sound/sound_connections.h"
#include "sound/sound_fixture.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/scoped_task_manager.h"
#include "support/wire_bytes.h"
#include "support/worker_reading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

// These numbers are the first argument of Dispatch and pick the handler; the payload that follows
// never repeats the number.
constexpr uint8_t kGalaxy = 24;
constexpr uint8_t kGalmap = 45;
constexpr uint8_t kGalcontext = 80;
constexpr uint8_t kGalaxyListEnd = 87;
constexpr uint8_t kBulkGalmap = 134;
constexpr uint8_t kWormholeUpdate = 165;
// The whole request is one byte, with no payload. Sent() returns messages as byte vectors, so
// comparing with a list of these checks both what was asked and how often.
const std::vector<uint8_t> kGetGalmap{40};

// The two bits belong to different words: population is read from ServerFeaturesHigh, quality from
// ServerFeaturesLow. A bit set in the wrong word would leave the optional field unannounced, and
// its bytes would then count as surplus.
constexpr uint32_t kPopulationFeature = 0x40000;
constexpr uint32_t kQualityFeature = 0x4000;

// The optional end of a galaxy record, as the feature words announce it.
struct RecordEnd
{
    // On by default because no feature word announces this byte; the other two have to be switched
    // on together with their feature bit.
    bool pointOfInterest = true;
    bool population = false;
    bool quality = false;
};

// The order is fixed: point of interest, population, quality. The function returns the builder it
// was given, so the payload functions can hand the result straight back as their byte vector.
WireBytes& AppendEnd(WireBytes& bytes, const RecordEnd& end)
{
    if (end.pointOfInterest)
        bytes.U8(1);
    // Population takes nine bytes, a presence byte and a 64-bit count. The count is larger than 32
    // bits can hold, so a reader that narrowed it would fail the comparison.
    if (end.population)
        bytes.U8(1).I64(123456789012);
    // One word carries two values: 0x103 is expected to come out as quality tier 3 from the low
    // byte and pvp 1 from the bit 0x100.
    if (end.quality)
        bytes.I32(0x103);
    return bytes;
}

// Galaxy id, "Rigel" at (1.5, -2.5), protected, owner 9, flag 2 "Lion" in two colours with picture -1,
// bytes I 1 and J 0, danger 0.25, links 5, -1, 7, -1, stations 1 2 3 4 (AI, player, team, own), bytes E 1,
// F 6, G 1, H -2, then the show-on-map byte.
std::vector<uint8_t> GalmapPayload(int32_t id, uint8_t showOnMap = 0, const RecordEnd& end = {})
{
    WireBytes bytes;
    bytes.I32(id).Str("Rigel").F64(1.5).F64(-2.5).U8(1).I32(9).I32(2).Str("Lion").I32(0x11).I32(0x22).I32(-1);
    // The 16-bit 4 is the number of link ids that follow. Of 5, -1, 7, -1 the real ids become the
    // link set {5, 7}, and the two -1 entries only raise the hidden link count to 2.
    bytes.U8(1).U8(0).F64(0.25).I16(4).I32(5).I32(-1).I32(7).I32(-1);
    bytes.U8(1).U8(2).U8(3).U8(4).U8(1).U8(6).U8(1).I8(-2).U8(showOnMap);
    return AppendEnd(bytes, end);
}

// One bulk record; with details owner 9, value A 2, the text flag and values B to D as in GalmapPayload.
std::vector<uint8_t> BulkRecord(int32_t id, bool details, const RecordEnd& end = {})
{
    WireBytes bytes;
    // The id goes into the name, so records joined in one message can be told apart. The byte
    // after the coordinates says whether the owner and flag block follows.
    bytes.I32(id).Str("Bulk" + std::to_string(id)).F64(3.0).F64(4.0).U8(details ? 1 : 0).U8(1);
    // The block holds no flag text, only a byte saying there is one. Without the block the reader
    // has to go straight on to the mission bytes, or every later field would shift.
    if (details)
        bytes.I32(9).I32(2).U8(1).I32(0x11).I32(0x22).I32(-1);
    bytes.U8(0).U8(1).F64(0.5).U8(1).U8(2).U8(3).U8(4).U8(1).U8(0).U8(0).I8(3);
    // The links come after the station bytes here, while the single record has them before. The
    // three entries -1, 5, -1 give the link set {5} and a hidden link count of 2.
    bytes.I16(3).I32(-1).I32(5).I32(-1);
    return AppendEnd(bytes, end);
}

struct GalaxyFields
{
    // Written as the first byte. It also decides whether the two music names are on the wire at
    // all, so it changes the length of the payload.
    bool arrival = true;
    int32_t id = 3;
    // Id of the one object that survives the clearing on arrival; the arrival test passes the
    // player's ship here.
    int32_t keepId = 0;
    int32_t owner = 9;
    // The high byte is chosen to be neither 0 nor 0xFF, so a test can see whether it is carried
    // over into the ambient colour.
    uint32_t colour = 0x80102030;
    std::string musicA = "theme";
    std::string musicB = {};
    bool pointOfInterest = true;
};

std::vector<uint8_t> GalaxyPayload(const GalaxyFields& fields)
{
    WireBytes bytes;
    bytes.U8(fields.arrival ? 1 : 0).I32(fields.id).I32(fields.keepId).Str("Vega").F64(7.0).F64(8.0).U8(1);
    bytes.I32(fields.owner).I32(2).Str("Lion").I32(0x11).I32(0x22).I32(-1).U32(fields.colour).F64(0.75).F64(0.5);
    // E, I, J, K, G, H; AI, player, own, team; the second galaxy value.
    bytes.U8(1).U8(1).U8(0).U8(1).U8(1).I8(4).U8(1).U8(2).U8(3).U8(4).I32(77);
    // The names are left out entirely without arrival, not sent as empty strings. Writing them
    // anyway would leave bytes the handler does not expect.
    if (fields.arrival)
        bytes.Str(fields.musicA).Str(fields.musicB);
    // Leaving this byte out is accepted, but the handler then writes a notice to stderr, which the
    // tests capture.
    if (fields.pointOfInterest)
        bytes.U8(1);
    return bytes;
}

// The three bytes after the id are read as mission pointer 1, mission complete 0 and mission
// available 1. The middle 0 shows up a handler that mixes up neighbouring fields.
std::vector<uint8_t> ContextPayload(int32_t id)
{
    return WireBytes().I32(id).U8(1).U8(0).U8(1);
}

// Callers pass six bytes after the id. The first chooses the size flag; the third, fifth and sixth
// ask for sounds.
std::vector<uint8_t> WormholeUpdate(int32_t id, std::vector<uint8_t> bytes)
{
    return std::vector<uint8_t>(WireBytes().I32(id)) + bytes;
}

// Polls up to 2000 times with a 1 ms sleep, so a queue that is stuck ends in a false result after
// a few seconds instead of hanging the test run.
bool WaitUntilApplied()
{
    for (int i = 0; i < 2000 && PendingUniverseChanges() != 0; ++i)
        std::this_thread::sleep_for(1ms);
    return PendingUniverseChanges() == 0;
}

// Hooks that would reach the map, the star field or the labels are replaced by ones that record a
// short text, so Calls() shows which were used and in what order. The galaxies and other state are
// globals, which the tests fill and read directly.
class GalaxyMessagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from empty hooks, so those set below are the only ones that can fire during a
        // test.
        GetUniverseHooks() = {};
        GetUniverseHooks().refreshGalaxyMaps = [] { MessageHarness::RecordCall("refresh"); };
        GetUniverseHooks().galaxyChanged = [] { MessageHarness::RecordCall("galaxy_changed"); };
        GetUniverseHooks().avoidGalaxy = [](int32_t id, bool) { MessageHarness::RecordCall("avoid " + std::to_string(id)); };
        ServerMessageHooks& hooks = GetServerMessageHooks();
        hooks.showGalaxyOnMap = [](const std::string& name) { MessageHarness::RecordCall("show " + name); };
        hooks.rebuildStarField = [](uint32_t colour) { MessageHarness::RecordCall("stars " + std::to_string(colour)); };
        hooks.removeAllFloaties = [] { MessageHarness::RecordCall("floaties"); };
        // The music hooks are the real functions, not recorders, so the arrival test can read the
        // chosen track from GetMusicState().
        hooks.playMusicTrack = &PlayMusicTrack;
        hooks.playRandomMusic = &PlayRandomMusic;
        hooks.selectMusicTrack = &SetMusicSelection;
    }
    void TearDown() override
    {
        // These globals outlive the fixture. The hooks, the avoid names, the current galaxy and
        // the lag killer override have to be reset here, or they would carry over into the next
        // test.
        GetUniverseHooks() = {};
        avoidNames.clear();
        pendingAvoidNames.clear();
        CurrentGalaxy = {};
        SetLagKillerOverride(LagKillerTypeIndex("delaymap"), -1.0f);
    }

    MessageHarness harness_;
};
} // namespace

// The stored record starts with another name, links {1, 2} and a base. The message has to replace
// the first two, not merge them, while the base, which it does not carry, stays.
TEST_F(GalaxyMessagesTest, AGalaxyMapRecordReplacesTheStoredOneKeepingItsBases)
{
    galaxies[4].id = 4;
    galaxies[4].name = "Old";
    galaxies[4].links = {1, 2};
    galaxies[4].bases[600].name = "Haven";
    // The second argument sets the show-on-map byte, which is what produces the call "show Rigel"
    // ahead of the refresh.
    harness_.Dispatch(kGalmap, GalmapPayload(4, 1));

    const GalaxyRecord galaxy = GetGalaxy(4);
    EXPECT_EQ(galaxy.name, "Rigel");
    EXPECT_EQ(galaxy.x, 1.5);
    EXPECT_EQ(galaxy.y, -2.5);
    EXPECT_EQ(galaxy.protectedFlag, 1);
    EXPECT_EQ(galaxy.owningTeamId, 9);
    EXPECT_EQ(galaxy.flagOverlayNumber, 2);
    EXPECT_EQ(galaxy.flagOverlayName, "Lion");
    EXPECT_EQ(galaxy.flagValues[1], 0x22);
    EXPECT_EQ(galaxy.flagValues[2], -1);
    EXPECT_EQ(galaxy.missionPointer, 1);
    EXPECT_EQ(galaxy.danger, 0.25);
    EXPECT_EQ(galaxy.links, (std::set<int32_t>{5, 7}));
    EXPECT_EQ(galaxy.hiddenLinkCount, 2);
    // Team before own on this message.
    EXPECT_EQ(galaxy.teamStations, 3);
    // The station bytes are 1 2 3 4, so the fourth is own here. The arrival test expects the two
    // last ones the other way round, because SC_galaxy orders them differently.
    EXPECT_EQ(galaxy.ownStations, 4);
    EXPECT_EQ(galaxy.byteAfterOnMap, 6);
    EXPECT_EQ(galaxy.crossLayer, 1);
    EXPECT_EQ(galaxy.regionId, -2);
    EXPECT_EQ(galaxy.pointOfInterest, 1);
    // No quality word was announced, so 8 is the tier a record has when the message gives none.
    EXPECT_EQ(galaxy.qualityTier, 8);
    EXPECT_EQ(galaxy.complete, 1);
    ASSERT_EQ(galaxy.bases.size(), 1u);
    EXPECT_EQ(galaxy.bases.at(600).name, "Haven");
    // Each record that is taken while the list is still open asks for the next one, so one message
    // in means one request out.
    EXPECT_EQ(harness_.Sent(), std::vector<std::vector<uint8_t>>{kGetGalmap});
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"show Rigel", "refresh"}));
}

TEST_F(GalaxyMessagesTest, TheFeatureWordsAddPopulationAndQuality)
{
    // Both words must be set before the dispatch, because the handler uses them to decide how many
    // bytes the record should have.
    ServerFeaturesHigh = kPopulationFeature;
    ServerFeaturesLow = kQualityFeature;
    harness_.Dispatch(kGalmap, GalmapPayload(4, 0, {.population = true, .quality = true}));
    const GalaxyRecord galaxy = GetGalaxy(4);
    EXPECT_EQ(galaxy.hasPopulation, 1);
    EXPECT_EQ(galaxy.population, 123456789012);
    EXPECT_EQ(galaxy.qualityTier, 3);
    EXPECT_EQ(galaxy.pvp, 1);
    // With the words set only the point-of-interest byte could be missing, and it is not the last field.
    EXPECT_EQ(harness_.CutsNotRefused(kGalmap, GalmapPayload(4, 0, {.population = true, .quality = true})),
              std::vector<size_t>{});
}

TEST_F(GalaxyMessagesTest, AGalaxyMapRecordCutShortStoresAndSendsNothing)
{
    const std::vector<uint8_t> payload = GalmapPayload(4);
    // Only the point-of-interest byte may be missing.
    EXPECT_EQ(harness_.CutsNotRefused(kGalmap, payload, [] { galaxies.clear(); }),
              std::vector<size_t>{payload.size() - 1});
    EXPECT_EQ(GetGalaxy(4).pointOfInterest, 0);
    EXPECT_EQ(harness_.Sent().size(), 1u) << "the accepted cut only";

    // Bytes that no feature word announces are refused as too long.
    galaxies.clear();
    LogCapture log;
    // Neither feature word is set, so the nine population bytes, one presence byte and eight for
    // the count, are left over after the record.
    harness_.Dispatch(kGalmap, GalmapPayload(4, 0, {.population = true}));
    EXPECT_EQ(log.Containing("SC_galmap too long").size(), 1u);
}

// Galaxy 2 stands for a cached record: it exists but is not complete. Records that arrive are
// marked complete, and the list end uses that mark to tell which ones to keep.
TEST_F(GalaxyMessagesTest, TheListEndDropsWhatItDidNotRefreshAndEndsTheRequests)
{
    galaxies[2].id = 2;
    galaxies[2].complete = 0;
    galaxies[2].name = "Cached";
    harness_.Dispatch(kGalmap, GalmapPayload(4));
    harness_.Dispatch(kGalmap, GalmapPayload(5));
    // The name is in lower case while the record says "Rigel", so the match has to ignore case.
    // Galaxies 4 and 5 share that name, yet a single "avoid 4" is expected: a name is used up by
    // its first match.
    pendingAvoidNames = {"rigel", "Nowhere"};
    // Drops the refreshes of the two records, so the list checked below holds nothing but what the
    // list end does.
    harness_.ClearCalls();
    harness_.Dispatch(kGalaxyListEnd, {});
    EXPECT_TRUE(galaxyListComplete);
    // An id that is not stored reads as a record with id 0, which is how the test sees that galaxy
    // 2 is gone.
    EXPECT_EQ(GetGalaxy(2).id, 0) << "the cached galaxy the list did not send is gone";
    EXPECT_EQ(GetGalaxy(4).id, 4);
    EXPECT_TRUE(pendingAvoidNames.empty());
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"avoid 4", "refresh", "galaxy_changed"}));
    harness_.Dispatch(kGalmap, GalmapPayload(6));
    EXPECT_EQ(harness_.Sent(), (std::vector<std::vector<uint8_t>>{kGetGalmap, kGetGalmap}))
        << "one request per record until the list end, none after it";
    EXPECT_EQ(GetGalaxy(6).id, 6);
}

// A name the avoid command gave before the list waits for its galaxy's record, however late in the list.
TEST_F(GalaxyMessagesTest, AvoidedNamesWaitForTheirGalaxyUntilTheListEnd)
{
    pendingAvoidNames = {"bulk21", "Nowhere"};
    // This record is called "Rigel" and matches neither name, so both stay pending and no avoid
    // call is made.
    harness_.Dispatch(kGalmap, GalmapPayload(4));
    EXPECT_EQ(pendingAvoidNames.size(), 2u);
    harness_.Dispatch(kBulkGalmap, BulkRecord(21, false));
    // The avoid call for galaxy 21 comes between the two refreshes: the name is resolved before
    // the maps are refreshed for that record.
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"refresh", "avoid 21", "refresh"}));
    EXPECT_EQ(pendingAvoidNames, std::set<std::string>{"Nowhere"});
    harness_.Dispatch(kGalaxyListEnd, {});
    EXPECT_TRUE(pendingAvoidNames.empty());
}

// With a task manager active the request is delayed, and the records of one message share one
// request. Time is GameClock, set by hand, so the limit can be checked to the millisecond.
TEST_F(GalaxyMessagesTest, BulkRecordsAreStoredAndOneRequestFollowsAfterTheDelay)
{
    GenericTaskManager pool(0);
    ScopedActiveTaskManager active(pool);
    GameClock = 10000;
    galaxies[21].bases[600].name = "Haven";
    // The message has no record count; records are read until the bytes run out. One with details
    // and one without, back to back, shows that the reader finds the right start of the second.
    harness_.Dispatch(kBulkGalmap, BulkRecord(20, true) + BulkRecord(21, false));
    pool.Update();
    const GalaxyRecord detailed = GetGalaxy(20);
    EXPECT_EQ(detailed.name, "Bulk20");
    EXPECT_EQ(detailed.owningTeamId, 9);
    // The bulk record only says that there is a flag text, so the stored name is the fixed word
    // "flag" and not text from the server.
    EXPECT_EQ(detailed.flagOverlayName, "flag");
    EXPECT_EQ(detailed.flagValues[0], 0x11);
    EXPECT_EQ(detailed.missionComplete, 1);
    EXPECT_EQ(detailed.danger, 0.5);
    EXPECT_EQ(detailed.teamStations, 3);
    EXPECT_EQ(detailed.regionId, 3);
    EXPECT_EQ(detailed.links, std::set<int32_t>{5});
    EXPECT_EQ(detailed.hiddenLinkCount, 2);
    EXPECT_EQ(detailed.complete, 1);
    const GalaxyRecord plain = GetGalaxy(21);
    // Owner and flag values were not on the wire for this record, so they stay at zero and empty
    // instead of taking over those of the record before it.
    EXPECT_EQ(plain.owningTeamId, 0);
    EXPECT_EQ(plain.flagOverlayName, "");
    EXPECT_EQ(plain.flagValues[2], 0);
    // A bulk record keeps the bases already stored for its galaxy, just as a single record does.
    EXPECT_EQ(plain.bases.size(), 1u);

    // Not logged in: the lag killer gives nothing up, so the request waits a whole second.
    EXPECT_EQ(BulkGalaxyMapDelayMs(), 1000);
    // Received at 10000 with a delay of 1000, the request is due at 11000. At 10999 nothing may go
    // out, and at 11000 it must.
    GameClock = 10999;
    pool.Update();
    EXPECT_TRUE(harness_.Sent().empty());
    GameClock = 11000;
    pool.Update();
    EXPECT_EQ(harness_.Sent(), std::vector<std::vector<uint8_t>>{kGetGalmap});
    // A further update sends nothing more: the delayed request goes out once and does not repeat.
    pool.Update();
    EXPECT_EQ(harness_.Sent().size(), 1u);

    // The list end before the time has come: no request.
    harness_.Dispatch(kBulkGalmap, {});
    harness_.Dispatch(kGalaxyListEnd, {});
    // Far beyond the due time of 12000, so a request that was still waiting would be sent by the
    // next update.
    GameClock = 20000;
    pool.Update();
    EXPECT_EQ(harness_.Sent().size(), 1u);

    // With the override at 0.95 the delay drops from 1000 ms to 100 ms. TearDown has to replace
    // it, since the setting is global.
    SetLagKillerOverride(LagKillerTypeIndex("delaymap"), 0.95f);
    EXPECT_EQ(BulkGalaxyMapDelayMs(), 100);
}

TEST_F(GalaxyMessagesTest, ABulkMessageCutShortKeepsTheRecordsBeforeTheCut)
{
    const std::vector<uint8_t> record = BulkRecord(20, true);
    // Empty, a single byte (left over, so too long) and a record without its point-of-interest byte pass.
    EXPECT_EQ(harness_.CutsNotRefused(kBulkGalmap, record), (std::vector<size_t>{0, 1, record.size() - 1}));
    galaxies.clear();
    // The last three bytes are fewer than the four an id needs, so the third record breaks off at
    // its very first field. The two whole records before it must still be stored.
    harness_.Dispatch(kBulkGalmap, record + BulkRecord(21, false) + std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(GetGalaxy(20).id, 20);
    EXPECT_EQ(GetGalaxy(21).id, 21);
    // Each accepted cut asked at once (no task pool); the message cut inside its third record asks nothing.
    EXPECT_EQ(harness_.Sent().size(), 3u);
}

// Two ships exist and only 500 is named as the one to keep. The galaxy's record is filled
// beforehand with values the message carries and values it does not, to show which are reset and
// which survive.
TEST_F(GalaxyMessagesTest, ArrivingInAGalaxyClearsTheOldOneAndSetsTheCurrentGalaxy)
{
    galaxies[3].id = 3;
    galaxies[3].links = {1, 2};
    galaxies[3].hiddenLinkCount = 5;
    galaxies[3].bases[600].name = "Haven";
    galaxies[3].byteAfterOnMap = 6;
    harness_.Dispatch(kNewSob, ShipPayload(500, {}));
    harness_.Dispatch(kNewSob, ShipPayload(501, {}));
    // Set to nonzero values so that the zeros checked after the arrival prove a reset of the kept
    // ship.
    sobs[500]->m_corrX = 4.0;
    sobs[500]->m_clipHeight = 3.0f;
    SetPlayerShipId(500);
    GameClock = 5000;
    harness_.ClearCalls();

    harness_.Dispatch(kGalaxy, GalaxyPayload({.keepId = 500, .musicB = "calm"}));
    EXPECT_EQ(sobs.size(), 1u);
    EXPECT_TRUE(sobs.contains(500));
    EXPECT_EQ(sobs[500]->m_corrX, 0.0);
    EXPECT_EQ(sobs[500]->m_clipHeight, 0.0f);
    // From colour 0x80102030 only the high byte 0x80 is carried over; the other three bytes of the
    // ambient colour are 0x7D.
    EXPECT_EQ(AmbientColor, 0x807D7D7Du);
    EXPECT_EQ(GalaxyEnteredTime, 5000);
    // Entering at 5000 moves this measuring start to 10000, five seconds later.
    EXPECT_EQ(LagKiller.measureAfter[2], 10000);
    EXPECT_EQ(CurrentGalaxyId, 3);
    EXPECT_EQ(CurrentGalaxyName, "Vega");
    EXPECT_TRUE(CurrentGalaxy.owned);
    EXPECT_EQ(CurrentGalaxy.colour, 0x80102030u);
    EXPECT_EQ(CurrentGalaxy.valueL, 0.75);
    EXPECT_EQ(CurrentGalaxy.mapLayer, 4);
    EXPECT_EQ(CurrentGalaxy.musicTrack, "theme");
    EXPECT_EQ(CurrentGalaxy.secondMusicTrack, "calm");
    // With two names given the second one is selected, and the bare name has become a path with
    // folder and ending.
    EXPECT_EQ(GetMusicState().selection, "bg/calm.ogg");
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"stars " + std::to_string(0x80102030u), "floaties",
                                                           "refresh", "galaxy_changed"}));

    const GalaxyRecord galaxy = GetGalaxy(3);
    EXPECT_EQ(galaxy.name, "Vega");
    // SC_galaxy has no link list, so the links learned from the map records have to be left alone.
    // The bases and the hidden link count are cleared and build up again from what comes into
    // view.
    EXPECT_EQ(galaxy.links, (std::set<int32_t>{1, 2})) << "the links stay";
    EXPECT_EQ(galaxy.byteAfterOnMap, 6);
    EXPECT_TRUE(galaxy.bases.empty());
    EXPECT_EQ(galaxy.hiddenLinkCount, 0);
    // Own before team on this message.
    EXPECT_EQ(galaxy.ownStations, 3);
    EXPECT_EQ(galaxy.teamStations, 4);
    EXPECT_EQ(galaxy.missionAvailable, 1);
    EXPECT_EQ(galaxy.messageValue, 77);
    EXPECT_EQ(galaxy.pointOfInterest, 1);
    EXPECT_EQ(galaxy.complete, 1);
}

TEST_F(GalaxyMessagesTest, AGalaxyUpdateWithoutArrivalKeepsTheObjectsAndTheMusic)
{
    // The message below names no ship to keep, so an object that is still there afterwards shows
    // that nothing was cleared.
    harness_.Dispatch(kNewSob, ShipPayload(501, {}));
    harness_.ClearCalls();
    positionStamps = {.highest = 90, .last = 80, .lastArrivedAt = 1234};
    const GalaxyFields fields{.arrival = false, .owner = -5, .colour = 0, .pointOfInterest = false};
    testing::internal::CaptureStderr();
    harness_.Dispatch(kGalaxy, GalaxyPayload(fields));
    // The payload leaves out the point-of-interest byte, which is accepted with this notice. The
    // comparison is exact, so a line break at the end would fail it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Didn't find special galaxy flag");
    EXPECT_EQ(sobs.size(), 1u);
    // Owner -5 is stored as it came but does not make the galaxy count as owned; owner 9 did in
    // the arrival test.
    EXPECT_FALSE(CurrentGalaxy.owned);
    EXPECT_EQ(GetGalaxy(3).owningTeamId, -5);
    EXPECT_EQ(GetGalaxy(3).pointOfInterest, 0);
    // The star field and the labels are missing from the calls, because only an arrival rebuilds
    // them.
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"refresh", "galaxy_changed"}));
    // The last accepted position stamp starts again; the highest stays.
    EXPECT_EQ(positionStamps.last, -1);
    EXPECT_EQ(positionStamps.lastArrivedAt, 0);
    EXPECT_EQ(positionStamps.highest, 90);

    // Colour word 0 makes an opaque ambient colour.
    harness_.Dispatch(kGalaxy, GalaxyPayload({.colour = 0, .musicA = ""}));
    // A high byte of 0 would be fully transparent, so 0xFF takes its place; in the arrival test
    // the nonzero 0x80 was kept.
    EXPECT_EQ(AmbientColor, 0xFF7D7D7Du);
}

TEST_F(GalaxyMessagesTest, MusicNamesOutsideTheMusicFolderAreRefused)
{
    LogCapture log;
    // One name climbs out of the folder with "..", the other is an absolute path. Each is dropped
    // with its own warning and the track stays empty.
    harness_.Dispatch(kGalaxy, GalaxyPayload({.musicA = "../../secret", .musicB = "/etc/x"}));
    EXPECT_EQ(CurrentGalaxy.musicTrack, "");
    EXPECT_EQ(CurrentGalaxy.secondMusicTrack, "");
    EXPECT_EQ(log.Containing("Refused the sound").size(), 2u);
}

TEST_F(GalaxyMessagesTest, GalaxyCutsAreRefusedExceptForTheOptionalEnd)
{
    // Both forms are tried because the music names are there only on arrival, so the optional last
    // byte follows a different field in each.
    for (const GalaxyFields& fields : {GalaxyFields{}, GalaxyFields{.arrival = false}})
    {
        const std::vector<uint8_t> payload = GalaxyPayload(fields);
        // The accepted cut writes its notice to stderr; capturing it keeps the test output quiet.
        testing::internal::CaptureStderr();
        EXPECT_EQ(harness_.CutsNotRefused(kGalaxy, payload), std::vector<size_t>{payload.size() - 1});
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(GalaxyMessagesTest, GalaxyContextSetsTheMissionFlagsOfAKnownGalaxyOnly)
{
    galaxies[4].id = 4;
    harness_.Dispatch(kGalcontext, ContextPayload(4));
    // Galaxy 99 is not stored, and the message must not create it: a context holds too little to
    // make a record.
    harness_.Dispatch(kGalcontext, ContextPayload(99));
    EXPECT_EQ(GetGalaxy(4).missionPointer, 1);
    EXPECT_EQ(GetGalaxy(4).missionComplete, 0);
    EXPECT_EQ(GetGalaxy(4).missionAvailable, 1);
    EXPECT_EQ(galaxies.count(99), 0u);
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"refresh"}) << "the unknown galaxy refreshes nothing";
    EXPECT_EQ(harness_.CutsNotRefused(kGalcontext, ContextPayload(4)), std::vector<size_t>{});
}

TEST_F(GalaxyMessagesTest, AWormholeUpdateSetsItsFlagsAndIgnoresOtherObjects)
{
    harness_.Dispatch(kNewSob, WormholePayload(700, {-300, 0, ""}, 9));
    harness_.Dispatch(kNewSob, ShipPayload(500, {}));
    auto* wormhole = dynamic_cast<Wormhole*>(sobs.at(700));
    ASSERT_NE(wormhole, nullptr);
    // Starts with a size flag and one unrelated flag, so the updates below show that the first is
    // exchanged and the second left alone.
    wormhole->m_wormholeFlags = Wormhole::kEnlarge | Wormhole::kWireFlagA;
    // First byte 1 turns kEnlarge into kHalve, and first byte 2 below turns it back. The two size
    // flags replace each other and are never both set here.
    harness_.Dispatch(kWormholeUpdate, WormholeUpdate(700, {1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(wormhole->m_wormholeFlags, Wormhole::kHalve | Wormhole::kWireFlagA);
    harness_.Dispatch(kWormholeUpdate, WormholeUpdate(700, {2, 3, 1, 1, 1, 1}));
    EXPECT_EQ(wormhole->m_wormholeFlags, Wormhole::kEnlarge | Wormhole::kWireFlagA);

    LogCapture log;
    // A ship's id and an unknown id are both skipped without a warning.
    harness_.Dispatch(kWormholeUpdate, WormholeUpdate(500, {1, 1, 0, 0, 0, 0}));
    harness_.Dispatch(kWormholeUpdate, WormholeUpdate(999, {1, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_EQ(harness_.CutsNotRefused(kWormholeUpdate, WormholeUpdate(700, {1, 0, 0, 0, 0, 0})),
              std::vector<size_t>{});
}

// A wormhole counts once among its galaxy's hidden links, however often it comes back into view, until a
// galaxy message sets the count again.
TEST_F(GalaxyMessagesTest, AWormholeBackInViewIsNotCountedAgain)
{
    // The record's two -1 links give a hidden link count of 2, the base on which the wormholes are
    // added.
    harness_.Dispatch(kGalmap, GalmapPayload(7));
    // Wormholes are counted for the current galaxy, so it has to be the one checked below.
    CurrentGalaxyId = 7;
    for (int arrival = 0; arrival < 3; ++arrival)
    {
        harness_.Dispatch(kNewSob, WormholePayload(701, {}, 11, true));
        RemoveSob(701, true);
    }
    harness_.Dispatch(kNewSob, WormholePayload(702, {}, 11, true));
    // Wormhole 701 came three times but counts once, and 702 adds one more: 2 + 1 + 1 = 4.
    EXPECT_EQ(GetGalaxy(7).hiddenLinkCount, 2 + 2);
    harness_.Dispatch(kGalmap, GalmapPayload(7));
    // The second record sets the count back to 2, so one more wormhole makes 3.
    harness_.Dispatch(kNewSob, WormholePayload(703, {}, 11, true));
    EXPECT_EQ(GetGalaxy(7).hiddenLinkCount, 2 + 1) << "the new record forgot the wormholes it counted";
}

// While a galaxy map's task reads the galaxies, every message returns at once; the changes land in the order
// the messages came, and the list end runs behind them.
TEST_F(GalaxyMessagesTest, ABusyUniverseLockHoldsUpNoMessageAndKeepsTheOrder)
{
    GenericTaskManager pool(2);
    ScopedActiveTaskManager active(pool);
    galaxies[2].id = 2;
    CurrentGalaxyId = 4;
    {
        // Holds the galaxies for reading on another thread until Release(), so the changes made in
        // this block have to queue instead of being applied.
        WorkerReading reader;
        harness_.Dispatch(kGalmap, GalmapPayload(4));
        harness_.Dispatch(kNewSob, StationPayload(600, {300, 0, "Haven"}));
        harness_.Dispatch(kNewSob, StationPayload(601, {300, 0, "Keep"}));
        // Queued behind the message that adds base 600. Carried out too early it would find
        // nothing to remove, and the base would stay.
        ForgetGalaxyBase(600, 4);
        harness_.Dispatch(kGalcontext, ContextPayload(4));
        harness_.Dispatch(kGalaxyListEnd, {});
        // Six changes wait: the galaxy record, two stations, the forgotten base, the context and
        // the list end.
        EXPECT_EQ(PendingUniverseChanges(), 6u);
        EXPECT_FALSE(galaxyListComplete);
        // The request for the next record goes out at once, although the record itself is still
        // waiting to be stored.
        EXPECT_EQ(harness_.Sent(), std::vector<std::vector<uint8_t>>{kGetGalmap});
        // The reader has to let go before the wait; otherwise the queue could not empty and the
        // wait would run into its limit.
        reader.Release();
        ASSERT_TRUE(WaitUntilApplied());
    }
    // An empty queue is not yet the end: the list end finishes through the task manager, so the
    // test keeps updating it for up to 100 turns.
    for (int turn = 0; turn < 100 && !galaxyListComplete; ++turn)
    {
        pool.Update();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(galaxyListComplete);
    const GalaxyRecord galaxy = GetGalaxy(4);
    EXPECT_EQ(galaxy.bases.size(), 1u);
    EXPECT_TRUE(galaxy.bases.contains(601));
    // The context changes known galaxies only, so a 1 here proves that the record was stored
    // before the context was applied.
    EXPECT_EQ(galaxy.missionAvailable, 1);
    EXPECT_EQ(galaxies.count(2), 0u);
}

// Without the map, the star field and the labels, the messages do the rest of their work.
TEST_F(GalaxyMessagesTest, MissingNeighboursSkipOnlyTheirSteps)
{
    // Clears the hooks SetUp installed, so each handler meets empty ones and has to skip those
    // calls.
    GetUniverseHooks() = {};
    GetServerMessageHooks() = {};
    harness_.Dispatch(kGalmap, GalmapPayload(4, 1));
    harness_.Dispatch(kGalaxy, GalaxyPayload({.id = 4}));
    harness_.Dispatch(kGalcontext, ContextPayload(4));
    harness_.Dispatch(kGalaxyListEnd, {});
    EXPECT_TRUE(galaxyListComplete);
    EXPECT_EQ(CurrentGalaxyId, 4);
    EXPECT_EQ(GetGalaxy(4).name, "Vega");
    EXPECT_EQ(GetGalaxy(4).missionPointer, 1);
    EXPECT_TRUE(harness_.Calls().empty());
}

// The sounds play at the wormhole's place, each only when its byte asks for it.
class WormholeSoundTest : public SoundTest
{
protected:
    void SetUp() override
    {
        // The base class has to be set up first; the sound services are installed on top of it.
        SoundTest::SetUp();
        InstallSoundServices();
    }

    MessageHarness harness_;
};

TEST_F(WormholeSoundTest, EachSoundByteThatIsSetPlaysItsSoundAtTheWormhole)
{
    harness_.Dispatch(kNewSob, WormholePayload(700, {-300, 40, ""}, 9));
    // Size byte alone, with the sound bytes at 0: the flags may change but nothing may play.
    harness_.Dispatch(kWormholeUpdate, WormholeUpdate(700, {1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(engine_->started.empty());
    harness_.Dispatch(kWormholeUpdate, WormholeUpdate(700, {0, 0, 1, 0, 1, 1}));
    std::vector<std::string> names;
    for (const RecordedSound* sound : engine_->started)
        names.push_back(sound->name);
    EXPECT_EQ(names, (std::vector<std::string>{"sound/WormholeLock.wav", "sound/prewarp.wav", "sound/postwarp.wav"}));
    // Stops the test before the first element is read if nothing was played.
    ASSERT_FALSE(engine_->started.empty());
    EXPECT_EQ(engine_->started[0]->position.X, -300.f);
    EXPECT_EQ(engine_->started[0]->position.Y, 40.f);
}

// The space-object status messages through the dispatcher: ship details and weapons, buffs, juice, cloak,
// mass, animation mode, target data and the pillbox messages, with their warnings and cuts.
#include "game/game_status.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"
#include "model/objects/pillbox.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "core/process_values.h"
#include "net/server_globals.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/packet_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Message types dispatched here by number; kNewSob, kNewControl, kDock and kNewDockedSob come from
// the included headers.
constexpr uint8_t kShipDetail = 23;
constexpr uint8_t kTargetData = 27;
constexpr uint8_t kJuice = 33;
constexpr uint8_t kCloak = 34;
constexpr uint8_t kUpdateMass = 47;
constexpr uint8_t kPillboxOwner = 81;
constexpr uint8_t kSobBuffs = 84;
constexpr uint8_t kAnimMode = 107;
constexpr uint8_t kShipWeapons = 133;
constexpr uint8_t kPillboxUpdate = 168;
constexpr uint8_t kPillboxFormation = 169;

// Cargo, shields, juice, radar and targeting range; tech level, weight, speed, four factors, viewable.
std::vector<uint8_t> ShipDetail(int32_t id)
{
    // The first test relies on these places: 40 becomes the cargo capacity, 300 the maximum
    // shield, 7 the tech level and the closing 1 the viewable flag.
    return WireBytes().I32(id).I32(40).I32(300).I32(200).F64(2.5).F64(3.5).I16(7).I32(11).F64(4.0).F64(1.0).F64(
        1.0).F64(1.0).F64(1.0).U8(1);
}

// Lengthens a payload by filler bytes. A bare four-byte id with a rest of 6000 gives 6004 bytes.
// The vector is taken by value, so the caller's copy keeps its length.
std::vector<uint8_t> WithRest(std::vector<uint8_t> bytes, size_t rest)
{
    bytes.resize(bytes.size() + rest, 0xAB);
    return bytes;
}

// Ship 500 is the player's, and 501 is the foreign ship most tests act on. Station 600, planet 650
// and pillbox 660 stand for objects that some messages accept and others do not; id 404 is not
// registered by any test.
class StatusTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const std::vector<uint8_t>& object :
             {ShipPayload(500, {0, 0, "Mine"}), ShipPayload(501, {}), StationPayload(600, {300, 0, "Haven"}),
              PlanetPayload(650, {}), PillboxPayload(660, {})})
            harness_.Dispatch(kNewSob, object);
        harness_.Dispatch(kNewControl, WireBytes().I32(500));
        // Borrowed from the registry, so it is valid only while object 501 is held there.
        ship_ = dynamic_cast<Spaceship*>(sobs.at(501));
        ASSERT_NE(ship_, nullptr);
        AddObjectWindowManagers(harness_);
        harness_.AddManager<RecordingControlManager>(managers::ControlManager::kName);
        // The sound hook is shared by the whole process. The replacement plays nothing and records
        // the name only, so the position does not show up in the expected calls.
        GetSobServices().playSoundAt = [](const std::string& name, int32_t, int32_t)
        { MessageHarness::RecordCall("sound " + name); };
        // Drops whatever was recorded during setup, so that each test starts with an empty call
        // list.
        harness_.ClearCalls();
    }
    void TearDown() override
    {
        // Both are process-wide. The lambda must not outlive the test, and a wide setting left
        // behind would make the narrow buff payloads of a later test too short.
        GetSobServices().playSoundAt = nullptr;
        WideBuffMasks = false;
    }

    // Whether a dispatch was dropped (a too-short or too-long payload).
    static bool Refused(const LogCapture& log) { return !log.Containing(" dropped at byte ").empty(); }

    MessageHarness harness_;
    Spaceship* ship_ = nullptr;
};
} // namespace

TEST_F(StatusTest, ShipDetailsAndWeaponsAreReadByTheShipAndPassedOverForAShipNotHeld)
{
    LogCapture log;
    harness_.Dispatch(kShipDetail, ShipDetail(501));
    EXPECT_EQ(ship_->m_cargoCapacity, 40);
    // Sent as the integer 300 but held as a floating-point value, hence the 300.0.
    EXPECT_EQ(ship_->m_maxShield, 300.0);
    EXPECT_EQ(ship_->m_techLevel, 7);
    EXPECT_EQ(ship_->m_inventoryViewable, 1);
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"InventoryManager::MatchShipItems",
                                                          "MyPropertyManager::MatchAllInventories"}));
    harness_.ClearCalls();
    // The player's own ship also refreshes the ship information window.
    harness_.Dispatch(kShipDetail, ShipDetail(500));
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{"InventoryManager::MatchShipItems", "MyPropertyManager::MatchAllInventories",
                                        "ShipInfoManager::RefreshShipData"}));

    // Two entries with the same key 9: the first one, 1.5, is kept and 2.5 is ignored. The juice
    // entries follow the opposite rule, where the last one wins.
    harness_.Dispatch(kShipWeapons, WireBytes().I32(501).I32(2).I32(9).F32(1.5f).I32(9).F32(2.5f));
    EXPECT_EQ(ship_->m_weaponRanges, (std::map<int32_t, float>{{9, 1.5f}}));

    // A ship not held (not a ship, or not in view): the rest, however long, is passed over.
    harness_.ClearCalls();
    // 404 is in no registry and 650 is a planet, so neither can be found as a ship.
    for (int32_t id : {404, 650})
    {
        harness_.Dispatch(kShipDetail, WithRest(WireBytes().I32(id), 6000));
        harness_.Dispatch(kShipWeapons, WithRest(WireBytes().I32(id), 2000));
    }
    // The log has been open since the start of the test, so this also confirms that the valid
    // messages above were read in full.
    EXPECT_FALSE(Refused(log));
    EXPECT_TRUE(harness_.Calls().empty());

    // Uses a ship that is held, because for an unknown id the rest is passed over and a cut in it
    // could not be refused.
    EXPECT_EQ(harness_.CutsNotRefused(kShipDetail, ShipDetail(501)), std::vector<size_t>{});
    EXPECT_EQ(harness_.CutsNotRefused(kShipWeapons, WireBytes().I32(501).I32(1).I32(9).F32(1.5f)),
              std::vector<size_t>{});
}

TEST_F(StatusTest, BuffValuesAreNarrowUntilTheServerSentWideMasksAndWideUntilTheNextConnection)
{
    LogCapture log;
    // Twelve bytes: the id and two 32-bit masks. The first mask is sign-extended when widened, so
    // -2 becomes a 64-bit value with all but the lowest bit set.
    const std::vector<uint8_t> narrow = WireBytes().I32(501).I32(-2).I32(5);
    harness_.Dispatch(kSobBuffs, narrow);
    EXPECT_EQ(ship_->m_buffMasks[0], 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(ship_->m_buffMasks[1], 5u);

    WideBuffMasks = true;
    // In wide mode each mask takes eight bytes. The first uses up all that is left after the id,
    // so the same payload now ends before the second.
    harness_.Dispatch(kSobBuffs, narrow);
    EXPECT_EQ(log.Containing("Message too short!").size(), 1u);
    // Bit 40 does not fit into a 32-bit mask, so it can arrive only if the wide form is really
    // read.
    harness_.Dispatch(kSobBuffs, WireBytes().I32(501).U64(1ull << 40).U64(3));
    EXPECT_EQ(ship_->m_buffMasks[0], 1ull << 40);
    EXPECT_EQ(ship_->m_buffMasks[1], 3u);

    // A new connection may reach a server that sends the narrow form.
    ClearServerGlobalsForConnect();
    EXPECT_FALSE(WideBuffMasks);
    harness_.Dispatch(kSobBuffs, narrow);
    // The second mask goes from 3 back to 5, which shows that the narrow payload was accepted
    // again.
    EXPECT_EQ(ship_->m_buffMasks[1], 5u);

    // Any object takes buffs; a missing one or an empty entry is warned about.
    harness_.Dispatch(kSobBuffs, WireBytes().I32(650).I32(1).I32(2));
    EXPECT_EQ(sobs.at(650)->m_buffMasks[1], 2u);
    harness_.Dispatch(kSobBuffs, WireBytes().I32(404).I32(1).I32(2));
    EXPECT_EQ(log.Containing("SOB 404 not found in SCMsobBuffs.").size(), 1u);
    // An entry without an object is a case of its own: the id is found, so the warning differs
    // from the one for a missing id. The entry is removed straight after the dispatch so that
    // nothing later meets the null pointer.
    sobs[777] = nullptr;
    harness_.Dispatch(kSobBuffs, WireBytes().I32(777).I32(1).I32(2));
    sobs.erase(777);
    EXPECT_EQ(log.Containing("SOB 777 not a ship in SCMsobBuffs.").size(), 1u);
    EXPECT_EQ(harness_.CutsNotRefused(kSobBuffs, narrow), std::vector<size_t>{});
}

TEST_F(StatusTest, JuiceGoesToTheHullOrThePlayersDockedShipAndRefreshesTheDockedStation)
{
    LogCapture log;
    // This feature bit announces that a list of entries follows the two juice values.
    ServerFeaturesLow = 0x800;
    // After energy and regeneration come a count of 3 and three pairs of key and value: 7 with 1,
    // 8 with 2, and 7 again with 3. Two entries remain, and key 7 holds 3.
    const std::vector<uint8_t> juice =
        WireBytes().I32(501).F64(40.0).F64(2.0).U8(3).I32(7).U64(1).I32(8).U64(2).I32(7).U64(3);
    // Set before the dispatch, because each entry is stamped with the clock at its arrival.
    GameClock = 5000;
    harness_.Dispatch(kJuice, juice);
    EXPECT_EQ(ship_->m_energy, 40.0);
    EXPECT_EQ(ship_->m_energyRegen, 2.0);
    ASSERT_EQ(ship_->m_juiceEntries.size(), 2u);
    EXPECT_EQ(ship_->m_juiceEntries.at(7).value, 3u) << "a key given twice keeps its last entry";
    EXPECT_EQ(ship_->m_juiceEntries.at(7).receivedAt, 5000);
    // Ship 501 is neither the player's nor a docked station, so no window needs a refresh.
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_EQ(harness_.CutsNotRefused(kJuice, juice), std::vector<size_t>{});

    // Without the feature bit there are no entries.
    ServerFeaturesLow = 0;
    // The payload ends after the two values. Reading it also empties the list, so the entries from
    // the earlier message do not linger.
    harness_.Dispatch(kJuice, WireBytes().I32(501).F64(41.0).F64(2.0));
    EXPECT_EQ(ship_->m_energy, 41.0);
    EXPECT_TRUE(ship_->m_juiceEntries.empty());

    harness_.Dispatch(kJuice, WireBytes().I32(650).F64(1.0).F64(1.0));
    EXPECT_EQ(log.Containing("SOB 650 not a ship in SCMjuice.").size(), 1u);
    harness_.Dispatch(kJuice, WireBytes().I32(404).F64(1.0).F64(1.0));
    EXPECT_EQ(log.Containing("SOB 404 not found in SCMjuice.").size(), 1u);

    // Docked without a ship: the ship docked for the player is out of the registry and still gets its juice;
    // the docked station's control tab shows the station's.
    playerShipId = 0;
    // Docks while playerShipId is 0, so the station has no ship of the player's yet.
    harness_.Dispatch(kDock, WireBytes().I32(600).I16(0).Str("").U64(0).U64(0).U8(0).U8(0).U8(0));
    harness_.Dispatch(kNewDockedSob, ShipPayload(502, {}));
    // The first ship reported in the dock was taken as the player's. These assertions establish
    // the state the next dispatch depends on: known to the player, but absent from the registry.
    ASSERT_EQ(playerShipId, 502);
    ASSERT_FALSE(sobs.contains(502));
    harness_.ClearCalls();
    harness_.Dispatch(kJuice, WireBytes().I32(502).F64(9.0).F64(1.0));
    // Such a ship is held in detachedSobs, and the juice message has to look there as well.
    EXPECT_EQ(dynamic_cast<Husk*>(detachedSobs.at(502))->m_energy, 9.0);
    harness_.Dispatch(kJuice, WireBytes().I32(600).F64(9.0).F64(1.0));
    // Two messages were sent but one refresh is expected: it belongs to the docked station 600,
    // while the ship's own juice changes no window.
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"ControlManager::RefreshJuice"});
}

TEST_F(StatusTest, CloakSoundsPlayOnlyWhenTheCloakTurnsOnOrOff)
{
    LogCapture log;
    // From uncloaked, 0.5 turns the cloak on, 0.7 only changes its strength, the first 0.0 turns
    // it off and the second changes nothing: four messages, two sounds.
    for (double level : {0.5, 0.7, 0.0, 0.0})
        harness_.Dispatch(kCloak, WireBytes().I32(501).F64(level).U64(9));
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"sound CloakOn.wav", "sound CloakOff.wav"}));
    EXPECT_EQ(ship_->m_cloak, 0.0);
    EXPECT_EQ(ship_->m_cloakValue2, 9u);
    // A planet is found but is not a ship, so it is warned about in other words than the missing
    // id 404, and no sound is played.
    harness_.Dispatch(kCloak, WireBytes().I32(650).F64(0.5).U64(9));
    harness_.Dispatch(kCloak, WireBytes().I32(404).F64(0.5).U64(9));
    EXPECT_EQ(log.Containing("SOB 650 not a ship in SCMcloak.").size(), 1u);
    EXPECT_EQ(log.Containing("SOB 404 not found in SCMcloak.").size(), 1u);
    EXPECT_EQ(harness_.CutsNotRefused(kCloak, WireBytes().I32(501).F64(0.5).U64(9)), std::vector<size_t>{});
}

TEST_F(StatusTest, MassAndAnimationModeFollowTheirRules)
{
    LogCapture log;
    harness_.Dispatch(kUpdateMass, WireBytes().I32(501).I32(-1));
    // A mass of -1 is not stored as sent but replaced by this very large one.
    EXPECT_EQ(ship_->m_mass, 2000000000);
    harness_.Dispatch(kUpdateMass, WireBytes().I32(650).I32(77));
    EXPECT_EQ(sobs.at(650)->m_mass, 77) << "any object takes a mass";
    // Id 0 is skipped without a warning, unlike 404, which is reported; the last check on this log
    // tells the two apart.
    harness_.Dispatch(kUpdateMass, WireBytes().I32(0).I32(5));
    harness_.Dispatch(kUpdateMass, WireBytes().I32(404).I32(5));
    EXPECT_EQ(log.Containing("SOB 404 not found in SCMupdatemass.").size(), 1u);
    EXPECT_TRUE(log.Containing("SOB 0 ").empty());

    harness_.Dispatch(kAnimMode, WireBytes().I32(501).U8(3));
    EXPECT_EQ(ship_->m_animMode, 3);
    harness_.Dispatch(kAnimMode, WireBytes().I32(650).U8(3));
    harness_.Dispatch(kAnimMode, WireBytes().I32(404).U8(3));
    EXPECT_EQ(log.Containing("SOB 404 not found in SCManimmode.").size(), 1u);
    // Counts every mention of the message in the log: the single one belongs to 404, so planet 650
    // left none.
    EXPECT_EQ(log.Containing("SCManimmode").size(), 1u) << "an object that is not a hull is left alone quietly";

    EXPECT_EQ(harness_.CutsNotRefused(kUpdateMass, WireBytes().I32(501).I32(1)), std::vector<size_t>{});
    EXPECT_EQ(harness_.CutsNotRefused(kAnimMode, WireBytes().I32(501).U8(1)), std::vector<size_t>{});
}

TEST_F(StatusTest, TargetDataSelectsItsSubjectUnlessAnotherShownSubjectIsStillInView)
{
    LogCapture log;
    // Needed to show that a target chosen by the server is not reported back to it.
    PacketCapture packets;
    // No subject yet: the ship reads its values and becomes the target, silently.
    harness_.Dispatch(kTargetData, WireBytes().I32(501).I32(5).I16(6).I16(1));
    EXPECT_EQ(TargetId, 501);
    EXPECT_EQ(TargetData.subjectId, 501);
    EXPECT_EQ(ship_->m_relation, 1);
    EXPECT_TRUE(packets.Payloads().empty());

    // Another subject while the shown one is in view: refused whole.
    harness_.Dispatch(kTargetData, WireBytes().I32(600).U8(1));
    EXPECT_EQ(log.Containing("SCMtargetdata subject is not client target.").size(), 1u);
    EXPECT_EQ(TargetId, 501);
    // The same subject without a select byte keeps the selection; with the feature bit another one is taken
    // when its select byte asks for it.
    ServerFeaturesLow = 0x10000;
    // The bit alone is not enough: this payload has no select byte, so 501 stays the target.
    harness_.Dispatch(kTargetData, WireBytes().I32(600));
    EXPECT_EQ(TargetId, 501);
    harness_.Dispatch(kTargetData, WireBytes().I32(600).U8(1));
    EXPECT_EQ(TargetId, 600);

    // The shown subject has left: the target goes and the new subject is taken.
    ServerFeaturesLow = 0;
    // Takes the shown subject out of view, which lifts the refusal seen above even though the
    // feature bit is off again.
    RemoveSob(600, true);
    // Planet 650 becomes the target although its select byte is 0, because no shown subject is
    // left to protect.
    harness_.Dispatch(kTargetData, WireBytes().I32(650).U8(0));
    EXPECT_EQ(TargetId, 650);
    // One byte more than is read for this subject, so the message is reported as too long.
    harness_.Dispatch(kTargetData, WireBytes().I32(650).U8(0).U8(0));
    EXPECT_EQ(log.Containing("SC_targetdata too long").size(), 1u);

    ServerFeaturesLow = 0x10000;
    // The count of "too long" entries below stays at the one from the previous message, so these
    // ten extra bytes were not complained about.
    harness_.Dispatch(kTargetData, WithRest(WireBytes().I32(404), 10));
    EXPECT_EQ(log.Containing("SOB 404 not found in SCMtargetdata.").size(), 1u);
    EXPECT_EQ(log.Containing("SC_targetdata too long").size(), 1u) << "the rest is passed over";

    TargetData = {};
    // The callback lets the harness clear the subject again, as an earlier attempt could otherwise
    // leave one shown and send the next down another path.
    EXPECT_EQ(harness_.CutsNotRefused(kTargetData, WireBytes().I32(501).I32(5).I16(6).I16(1), [] { TargetData = {}; }),
              std::vector<size_t>{});
}

TEST_F(StatusTest, PillboxesTakeOwnerAndFormationAndOtherIdsAreIgnoredQuietly)
{
    LogCapture log;
    auto* pillbox = dynamic_cast<Pillbox*>(sobs.at(660));
    ASSERT_NE(pillbox, nullptr);
    // The pillbox's id comes last in all three pillbox messages; the owner's id is in front.
    harness_.Dispatch(kPillboxOwner, WireBytes().I32(500).I32(660));
    EXPECT_EQ(pillbox->m_masterId, 500);
    // Only the low byte of each value is kept: 0x104 gives a size of 4 and 0x1FF an index of 0xFF.
    harness_.Dispatch(kPillboxUpdate, WireBytes().I32(0x104).I32(0x1FF).I32(660));
    EXPECT_EQ(pillbox->m_formationSize, 4);
    EXPECT_EQ(pillbox->m_formationIndex, 0xFF);
    harness_.Dispatch(kPillboxFormation, WireBytes().U8(2).U8(5).U8(1).I32(660));
    // Compares the objects by address, so it relies on Create returning the same formation for the
    // same number.
    EXPECT_EQ(pillbox->m_formation, DroneFormation::Create(2));
    EXPECT_EQ(pillbox->m_formationSize, 5);
    EXPECT_EQ(pillbox->m_formationIndex, 1);
    EXPECT_EQ(pillbox->m_formationState, 1);
    // There is no formation with number 9, so the earlier one is replaced by null and not left in
    // place.
    harness_.Dispatch(kPillboxFormation, WireBytes().U8(9).U8(5).U8(1).I32(660));
    EXPECT_EQ(pillbox->m_formation, nullptr);

    // One id that is not registered and one that belongs to a station; neither may cause a warning
    // or change pillbox 660.
    for (int32_t id : {404, 600})
    {
        harness_.Dispatch(kPillboxOwner, WireBytes().I32(1).I32(id));
        harness_.Dispatch(kPillboxUpdate, WireBytes().I32(1).I32(1).I32(id));
        harness_.Dispatch(kPillboxFormation, WireBytes().U8(1).U8(1).U8(1).I32(id));
    }
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_EQ(pillbox->m_masterId, 500);

    EXPECT_EQ(harness_.CutsNotRefused(kPillboxOwner, WireBytes().I32(1).I32(660)), std::vector<size_t>{});
    EXPECT_EQ(harness_.CutsNotRefused(kPillboxUpdate, WireBytes().I32(1).I32(1).I32(660)), std::vector<size_t>{});
    EXPECT_EQ(harness_.CutsNotRefused(kPillboxFormation, WireBytes().U8(1).U8(1).U8(1).I32(660)),
              std::vector<size_t>{});
}

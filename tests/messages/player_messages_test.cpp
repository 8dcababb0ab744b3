// SC_death, SC_playsound, SC_quickkey and SC_soulfood through the dispatcher.
#include "core/fast_random.h"
#include "core/sigslot.h"
#include "game/game_status.h"
#include "messages/message_numbers.h"
#include "messages/recording_message_seams.h"
#include "messages/sob_payloads.h"
#include "model/objects/effect.h"
#include "services/game_values.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// Drives the death, sound, quick key and soulfood messages through the dispatcher and checks the
// global tables they change, the calls they make and the log lines they leave. The helpers above
// the fixture build payloads, and the fixture installs recording seams so that sounds, music and
// hotkey signals end up in one ordered call list. Objects land in the global sobs table and
// hotkeys in QuickKeyTable, so a test's later steps build on what its earlier ones left there.
constexpr uint8_t kDeath = 20;
constexpr uint8_t kPlaySound = 32;
constexpr uint8_t kSoulfood = 48;
constexpr uint8_t kQuickKey = 49;
constexpr int32_t kPlayerShipId = 500;

// The final 0 byte is the position flag: no coordinates follow it.
std::vector<uint8_t> Sound(int16_t mode, const std::string& name, double volume)
{
    return WireBytes().I16(mode).Str(name).U64(0x1111).U64(0x2222).F64(volume).U8(0);
}

// Same fields as Sound, but the flag is 1 and so x and y must follow.
std::vector<uint8_t> PlacedSound(int16_t mode, const std::string& name, double volume, int32_t x, int32_t y)
{
    return WireBytes().I16(mode).Str(name).U64(0x1111).U64(0x2222).F64(volume).U8(1).I32(x).I32(y);
}

// An effect's record after the ignored type and id: the base block, its value, targetable flag, heading and
// turn rate.
std::vector<uint8_t> Soulfood()
{
    return BaseBlock(17, 99, {10, 20, ""}).I32(3).U8(0).F64(0.5).F64(0.0);
}

// The fixed 1 and 9 arrive as the slot's kind and type code. The optional mods block is left out;
// a test that wants it appends it after the name.
std::vector<uint8_t> QuickKey(int16_t hotkey, int32_t itemId, int32_t typeId, const std::string& name)
{
    return WireBytes().I16(hotkey).I32(itemId).I32(typeId).I32(1).I32(9).Str(name);
}

// Notes the signal in the harness's call list. The has_slots base disconnects it on destruction,
// so a watcher local to a test leaves no dangling slot behind.
struct HotkeyWatcher : sigslot::has_slots<>
{
    void Changed(int32_t hotkey) { MessageHarness::RecordCall("HotkeyChanged " + std::to_string(hotkey)); }
};

// The id the effect takes for a draw.
int32_t Candidate(int32_t draw)
{
    // The result is always negative: 5 gives -5, 0 gives -1 and -7 stays -7. Different draws can
    // share an id, as 0 and 1 both give -1.
    return draw > 0 ? -draw : (draw == 0 ? -1 : draw);
}

class PlayerMessageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallRecordingMessageSeams();
        // The table is global, so it is emptied before and after a test to keep slots from leaking
        // between tests.
        QuickKeyTable.clear();
    }
    void TearDown() override { QuickKeyTable.clear(); }

    // Creates the ship by message, then makes it the player's. Tests that count objects must
    // include it.
    void AddPlayerShip()
    {
        harness_.Dispatch(kNewSob, ShipPayload(kPlayerShipId, {}));
        SetPlayerShipId(kPlayerShipId);
    }

    MessageHarness harness_;
};
} // namespace

TEST_F(PlayerMessageTest, DeathLogsAndWithTheFlagEmptiesTheWorld)
{
    AddPlayerShip();
    harness_.Dispatch(kNewSob, ShipPayload(501, {}));
    LogCapture log;
    // Flag 0 only logs: both ships and the player's ship id stay.
    harness_.Dispatch(kDeath, {0});
    EXPECT_EQ(log.Containing("SCMdeath received.").size(), 1u);
    EXPECT_EQ(sobs.size(), 2u);
    EXPECT_EQ(playerShipId, kPlayerShipId);

    // Flag 1 also removes the objects and resets the player's ship id to 0.
    harness_.Dispatch(kDeath, {1});
    EXPECT_EQ(log.Containing("SCMdeath received.").size(), 2u);
    EXPECT_TRUE(sobs.empty());
    EXPECT_EQ(playerShipId, 0);

    EXPECT_EQ(harness_.CutsNotRefused(kDeath, {1}), std::vector<size_t>{});
    harness_.Dispatch(kDeath, {1, 0});
    EXPECT_EQ(log.Containing("SC_death too long").size(), 1u);
}

TEST_F(PlayerMessageTest, SoundsAndMusicPlayByMode)
{
    LogCapture log;
    // Volume 0.0 is played as 1, as the first expected call shows, while 0.25 below is kept.
    harness_.Dispatch(kPlaySound, Sound(0, "boom.wav", 0.0));
    harness_.Dispatch(kPlaySound, PlacedSound(0, "fx/boom.wav", 0.25, 100, -50));
    harness_.Dispatch(kPlaySound, Sound(1, "theme", 0.5));
    harness_.Dispatch(kPlaySound, Sound(2, "random", 0.5));
    harness_.Dispatch(kPlaySound, Sound(3, "boom.wav", 0.5));
    harness_.Dispatch(kPlaySound, Sound(-1, "boom.wav", 0.5));
    // Six messages give four calls: modes 3 and -1 play nothing.
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{
                                    "sound boom.wav 1",
                                    "sound fx/boom.wav 0.25 at 100 -50 0",
                                    "music theme",
                                    "select music random",
                                }));

    // A name that leaves the sound folder plays nothing, in any mode.
    harness_.ClearCalls();
    for (int16_t mode : {0, 1, 2})
        harness_.Dispatch(kPlaySound, Sound(mode, "../../etc/passwd", 1.0));
    harness_.Dispatch(kPlaySound, Sound(0, "/tmp/x.wav", 1.0));
    harness_.Dispatch(kPlaySound, Sound(0, "", 1.0));
    EXPECT_TRUE(harness_.Calls().empty());
    // Three modes with the climbing path, one absolute path and one empty name make 5 lines. The
    // log has been captured since the start, so this also shows that modes 3 and -1 logged no such
    // line.
    EXPECT_EQ(log.Containing("SCMplaysound").size(), 5u);

    // Without the flag x and y are not there: they make the message too long.
    harness_.Dispatch(kPlaySound, WireBytes().I16(0).Str("a.wav").U64(0).U64(0).F64(1.0).U8(0).I32(1).I32(2));
    EXPECT_EQ(log.Containing("SC_playsound too long").size(), 1u);
    // With the flag set, a payload that ends before y is complete is refused, even right after the
    // flag.
    EXPECT_EQ(harness_.CutsNotRefused(kPlaySound, PlacedSound(0, "a.wav", 1.0, 1, 2)), std::vector<size_t>{});
    EXPECT_TRUE(harness_.Calls().empty());
}

TEST_F(PlayerMessageTest, AQuickKeySetsOrClearsItsSlotWhileThePlayerHasAShip)
{
    HotkeyWatcher watcher;
    HotkeyChanged().connect(&watcher, &HotkeyWatcher::Changed);

    // Without a ship the slot is made and stays empty.
    harness_.Dispatch(kQuickKey, QuickKey(3, 77, 0x10005, "Blaster"));
    ASSERT_EQ(QuickKeyTable.count(3), 1u);
    // The item id 77 was sent but not stored, and no signal was given.
    EXPECT_EQ(QuickKeyTable[3].itemId, 0);
    EXPECT_TRUE(harness_.Calls().empty());

    AddPlayerShip();
    // Drops whatever adding the ship recorded, so the list checked later holds only hotkey
    // signals.
    harness_.ClearCalls();
    std::vector<uint8_t> withMods = QuickKey(3, 77, 0x10005, "Blaster");
    // The mods block is 8 + 8 + 2 = 18 bytes: mask, forged mod and forged level.
    const std::vector<uint8_t> mods = WireBytes().U64(0x5).I64(12).I16(4);
    withMods.insert(withMods.end(), mods.begin(), mods.end());
    harness_.Dispatch(kQuickKey, withMods);
    // A reference into the table, so the checks after the next message see the changed slot
    // without another lookup.
    const QuickKeyRecord& slot = QuickKeyTable[3];
    EXPECT_EQ(slot.itemId, 77);
    EXPECT_EQ(slot.itemTypeId, 5) << "the low 16 bits";
    EXPECT_EQ(slot.name, "Blaster");
    EXPECT_EQ(slot.kind, 1);
    EXPECT_EQ(slot.typeCode, 9);
    EXPECT_EQ(slot.mods.modMask, 0x5u);
    EXPECT_EQ(slot.mods.forgedMod, 12u);
    EXPECT_EQ(slot.mods.forgedLevel, 4);

    // Item id 0 clears the slot but keeps the mods, and still tells.
    harness_.Dispatch(kQuickKey, QuickKey(3, 0, 0x10005, "ignored"));
    EXPECT_EQ(slot.itemId, 0);
    EXPECT_EQ(slot.itemTypeId, 0);
    EXPECT_EQ(slot.name, "");
    EXPECT_EQ(slot.kind, -1);
    EXPECT_EQ(slot.typeCode, -1);
    EXPECT_EQ(slot.mods.modMask, 0x5u);
    // One signal for setting and one for clearing; the message sent without a ship gave none.
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"HotkeyChanged 3", "HotkeyChanged 3"}));

    harness_.ClearCalls();
    // The one accepted cut ends right after the name, where the mods block may be missing as a
    // whole. A partly sent block is refused.
    EXPECT_EQ(harness_.CutsNotRefused(kQuickKey, withMods),
              std::vector<size_t>{QuickKey(3, 77, 0x10005, "Blaster").size()});
}

TEST_F(PlayerMessageTest, ASoulfoodEffectTakesTheFirstFreeNegativeIdDrawn)
{
    // Learns the coming draws in advance, so the test can tell which ids the effects will try and
    // in what order.
    FastRandomInit();
    std::vector<int32_t> draws;
    for (int i = 0; i < 3; ++i)
        draws.push_back(FastRandomNext());
    // One pass over the table later the same draws come again.
    const auto rewind = [](int32_t taken)
    {
        for (int32_t i = taken; i < kFastRandomTableSize; ++i)
            FastRandomNext();
    };
    const int32_t first = Candidate(draws[0]);
    const int32_t second = Candidate(draws[1]);
    const int32_t third = Candidate(draws[2]);
    // With two equal ids the test could not tell a skipped id from a chosen one.
    if (std::set<int32_t>{first, second, third}.size() != 3)
        GTEST_SKIP() << "the table drew the same id twice";

    // A pending object's id is not free; then a registered one's is not either.
    rewind(3);
    // A null entry is enough, since it is the key that marks the id as taken. The message then
    // tries first, finds it pending and settles on second.
    detachedSobs[first] = nullptr;
    harness_.Dispatch(kSoulfood, Soulfood());
    detachedSobs.erase(first);
    ASSERT_EQ(sobs.count(second), 1u);
    // The last message drew twice, first and then second. With first erased from the pending
    // table, the next one takes it at once, which is why the rewind after it is 1.
    rewind(2);
    harness_.Dispatch(kSoulfood, Soulfood());
    ASSERT_EQ(sobs.count(first), 1u);
    rewind(1);
    // Now first and second are both registered, so the third draw is the one that fits.
    harness_.Dispatch(kSoulfood, Soulfood());
    ASSERT_EQ(sobs.count(third), 1u);

    const auto* effect = dynamic_cast<const Effect*>(sobs.at(third));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->m_id, third);
    EXPECT_EQ(effect->m_x, 10.0);
    EXPECT_EQ(sobs.size(), 3u);
}

TEST_F(PlayerMessageTest, ASoulfoodEffectWithoutAFreeIdOrWithABadPayloadIsNotAdded)
{
    // Every id a draw can give is taken.
    for (int32_t id = -1; id >= -kFastRandomMax; --id)
        sobs[id] = nullptr;
    LogCapture log;
    harness_.Dispatch(kSoulfood, Soulfood());
    // The size is unchanged, so no effect was added and the search ended instead of drawing
    // forever.
    EXPECT_EQ(sobs.size(), static_cast<size_t>(kFastRandomMax));
    EXPECT_EQ(log.Containing("No free id for the effect of SCMsoulfood").size(), 1u);
    // Frees the ids again, so that from here on only a bad payload can keep an effect out.
    sobs.clear();

    std::vector<uint8_t> tooLong = Soulfood();
    tooLong.push_back(0);
    harness_.Dispatch(kSoulfood, tooLong);
    EXPECT_EQ(log.Containing("SC_soulfood too long").size(), 1u);
    EXPECT_EQ(harness_.CutsNotRefused(kSoulfood, Soulfood()), std::vector<size_t>{});
    // Covers both the payload with a byte too many and the cut ones.
    EXPECT_TRUE(sobs.empty());
    EXPECT_TRUE(log.Containing("improperly").empty()) << "an effect that is not added goes quietly";
}

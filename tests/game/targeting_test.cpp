// Targeting over a small world: the player's ship at the origin heading along +x, objects around it within
// its radar (signature 2 is seen within 200), and the CSMtarget messages that selections send.
#include "core/process_values.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "support/packet_capture.h"
#include "support/registered_objects.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Lies between the low ids (300 to 302) and the high ones (600 and up) that the tests give to
// other objects, so walks in id order have to pass over the player's ship on their way.
constexpr int32_t kOwnShip = 500;

// Points at the running fixture's record. The sound hook is a lambda without captures, so it
// reaches the fixture through this pointer, which is null between tests.
std::vector<std::string>* sounds = nullptr;

class TargetingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GameClock = 10000;
        InstallGameStatusServices();
        sounds = &sounds_;
        // Four characters of the volume are kept: 0.95 is printed as 0.950000 and recorded as
        // "0.95".
        GetTargetingHooks().playSelectionSound = [](const std::string& file, float volume)
        { sounds->push_back(file + " " + std::to_string(volume).substr(0, 4)); };
        Ship(kOwnShip, 0, 0);
        SetPlayerShipId(kOwnShip);
    }
    void TearDown() override
    {
        // The hooks go before the pointer is nulled, because the sound hook dereferences it
        // unchecked.
        GetTargetingHooks() = {};
        sounds = nullptr;
        ResetGameStatus();
    }

    template <class Kind> Kind* Add(int32_t id, int32_t x, int32_t y, uint8_t relation = 0)
    {
        return AddRegistered<Kind>(id, x, y, relation);
    }
    Spaceship* Ship(int32_t id, int32_t x, int32_t y, uint8_t relation = 0)
    {
        return Add<Spaceship>(id, x, y, relation);
    }

    // The target ids that CSMtarget reported, in order.
    std::vector<int32_t> Reported() const
    {
        // A selection message is recognised by its seven bytes and a 23 in the third. The id
        // follows with the low byte first: 800 arrives as 0x20, 0x03, 0, 0, which is 32 + 3 * 256.
        std::vector<int32_t> ids;
        for (const std::vector<uint8_t>& packet : packets_.Packets())
            if (packet.size() == 7 && packet[2] == 23)
                ids.push_back(static_cast<int32_t>(packet[3] | packet[4] << 8 | packet[5] << 16 | packet[6] << 24));
        return ids;
    }

    PacketCapture packets_;
    std::vector<std::string> sounds_;
};
} // namespace

// The expected scores fit the distance along the heading plus twice the distance to the side, with
// 500 added when the object is not ahead. Lower is better.
TEST(TargetScore, PrefersObjectsAheadAndChargesThoseBehind)
{
    struct Case
    {
        Vec2d t;
        double score;
    };
    const Vec2d p{100, 100};
    const Vec2d f{1, 0};
    // From (100, 100) heading +x, (200, 130) gives 100 + 2 * 30 = 160, the same as its mirror
    // image (200, 70). (90, 100) gives 10 + 500, and (100, 120), level with the ship, 500 + 2 *
    // 20.
    for (const Case& c : std::vector<Case>{{{200, 100}, 100},
                                           {{200, 130}, 160},
                                           {{200, 70}, 160},
                                           {{90, 100}, 510},
                                           {{100, 100}, 500},
                                           {{100, 120}, 540}})
        EXPECT_DOUBLE_EQ(TargetScore(p, f, c.t), c.score) << c.t.x << "," << c.t.y;
}

TEST_F(TargetingTest, SelectingReportsPlaysAndKeepsTheKind)
{
    Spaceship* hostile = Ship(800, 100, 0, 1);
    Planet* planet = Add<Planet>(600, 50, 0);
    SelectTarget(hostile, false);
    EXPECT_EQ(TargetId, 800);
    EXPECT_EQ(TargetKindOfTarget, kShipTargetKind);
    EXPECT_EQ(TargetData.subjectId, 800);
    EXPECT_EQ(GetTargetSob(), hostile);
    // Again: reported and played again.
    SelectTarget(hostile, false);
    // With true as the second argument the message is held back but the sound still plays, hence
    // three sounds and two reported ids below.
    SelectTarget(planet, true);
    EXPECT_EQ(TargetKindOfTarget, 1);
    EXPECT_EQ(Reported(), (std::vector<int32_t>{800, 800}));
    EXPECT_EQ(sounds_, (std::vector<std::string>{"UI-select-enemy-target.wav 0.95", "UI-select-enemy-target.wav 0.95",
                                                 "UI-select-target.wav 0.90"}));

    // The own ship is ignored, yet the target data goes; none clears without a message.
    TargetData.value = 7;
    SelectTarget(sobs[kOwnShip], false);
    EXPECT_EQ(TargetId, 600);
    EXPECT_EQ(TargetData.value, 0);
    SelectTarget(nullptr, false);
    EXPECT_EQ(TargetId, 0);
    EXPECT_EQ(TargetKindOfTarget, 0);
    EXPECT_EQ(Reported().size(), 2u);
}

TEST_F(TargetingTest, AShipDockedInThePlayersBaseClearsTheTarget)
{
    Spaceship* guest = Ship(800, 10, 0);
    auto* base = Add<SpaceBase>(600, 0, 0);
    SelectTarget(guest, false);
    base->AddDockedShip(guest, true);
    dockedBaseId = 600;
    // The same call that selected the guest before it docked now clears the target, and sends no
    // second message.
    SelectTarget(guest, false);
    EXPECT_EQ(TargetId, 0);
    EXPECT_EQ(Reported(), (std::vector<int32_t>{800}));
}

TEST_F(TargetingTest, TheNearestOfAKindIsAheadTheLowerIdOnATieAndPassesTheFilter)
{
    Ship(801, 100, 30, 1);
    Ship(802, 100, -30, 2);
    Ship(803, -20, 0, 1);
    Ship(804, 5000, 0, 1);
    SelectNearestOfKind(kShipTargetKind, nullptr, 0);
    EXPECT_EQ(TargetId, 801) << "same score as 802, lower id; 803 behind costs 520; 804 unseen";
    // The second argument is left out of the choice: without 801, 802 at 160 beats 803 at 520.
    SelectNearestOfKind(kShipTargetKind, sobs[801], 0);
    EXPECT_EQ(TargetId, 802);
    SelectNearestOfKind(kShipTargetKind, nullptr, 2);
    EXPECT_EQ(TargetId, 802);
    // Filter 1 refuses 802 for its relation 2, and 801 is left out, so 803 wins although it is
    // behind. 804 would pass the filter but is out of sight.
    SelectNearestOfKind(kShipTargetKind, sobs[801], 1);
    EXPECT_EQ(TargetId, 803);
    SelectNearestOfKind(1, nullptr, 0);
    EXPECT_EQ(TargetId, 803) << "no planet: unchanged";
}

TEST_F(TargetingTest, TheShipCycleStartsAtTheNearestAndStepsByIdWithinThreeSeconds)
{
    Ship(801, 150, 0);
    Ship(802, 20, 0);
    Ship(803, 60, 0);
    Add<Planet>(600, 10, 0);
    CycleShipsForward();
    EXPECT_EQ(TargetId, 802);
    GameClock += 1000;
    CycleShipsForward();
    EXPECT_EQ(TargetId, 803);
    GameClock += 2000;
    CycleShipsForward();
    EXPECT_EQ(TargetId, 801) << "wraps past the planet to the lowest ship id";
    // A gap of 3001 ms ends the stepping by id. The scores are 150, 20 and 60, so 802 is nearest.
    // The backward presses that follow come without a pause and step by id again.
    GameClock += 3001;
    CycleShipsForward();
    EXPECT_EQ(TargetId, 802) << "restarts at the nearest other than the current one";
    CycleShipsBackward();
    EXPECT_EQ(TargetId, 801);
    CycleShipsBackward();
    EXPECT_EQ(TargetId, 803);
    EXPECT_EQ(Reported(), (std::vector<int32_t>{802, 803, 801, 802, 801, 803}));
}

TEST_F(TargetingTest, TheWalksVisitEveryCandidateOnceAndSkipTheOwnShip)
{
    // Nothing to choose: nothing changes, nothing sent.
    SelectNextTarget();
    SelectPreviousTarget();
    EXPECT_EQ(TargetId, 0);
    Spaceship* only = Ship(800, 10, 0);
    Ship(900, 9000, 0);
    // Starts from no target, from the sole candidate itself and from an id that no object has. The
    // target id is written directly, so no selection has prepared the walk.
    for (int32_t start : {0, 800, 12345})
    {
        TargetId = start;
        SelectPreviousTarget();
        EXPECT_EQ(TargetId, 800) << "from " << start;
    }
    only->m_shown = false;
    TargetId = 0;
    SelectNextTarget();
    EXPECT_EQ(TargetId, 0);
    only->m_shown = true;

    Add<Planet>(300, 10, 10);
    Add<Wormhole>(700, 10, -10);
    TargetId = 0;
    std::vector<int32_t> forward;
    for (int press = 0; press < 4; ++press)
    {
        SelectNextTarget();
        forward.push_back(TargetId);
    }
    // Ascending ids, whatever the positions: 500 is the own ship and is passed over, 900 is out of
    // sight, and after 800 the walk wraps to 300.
    EXPECT_EQ(forward, (std::vector<int32_t>{300, 700, 800, 300}));
    std::vector<int32_t> backward;
    for (int press = 0; press < 3; ++press)
    {
        SelectPreviousTarget();
        backward.push_back(TargetId);
    }
    EXPECT_EQ(backward, (std::vector<int32_t>{800, 700, 300}));
}

TEST_F(TargetingTest, NextOfKindFiltersShipsButNotPlanets)
{
    Add<Planet>(301, 10, 0, 1);
    Add<Planet>(302, 20, 0, 3);
    Ship(801, 30, 0, 3);
    Ship(802, 40, 0, 1);
    Ship(803, 50, 0, 2);
    Ship(804, 60, 0, 0);
    SelectTarget(sobs[301], false);
    // Relation 3 would fail filter 1 for a ship, as it does for 801 further down.
    SelectNextOfKind(1);
    EXPECT_EQ(TargetId, 302) << "planets ignore the filter";
    SelectTarget(sobs[802], false);
    // Filter 1 takes relations 0 and 1, so 803 with relation 2 is passed and 804 follows; the next
    // step wraps past 801 to 802. Filter 2 takes 2 and 3, which leaves 801 and 803.
    SelectNextOfKind(1);
    EXPECT_EQ(TargetId, 804);
    SelectNextOfKind(1);
    EXPECT_EQ(TargetId, 802);
    SelectPreviousOfKind(2);
    EXPECT_EQ(TargetId, 801);
    SelectPreviousOfKind(2);
    EXPECT_EQ(TargetId, 803) << "past the own ship, wrapping to the highest";

    // Without a target: the next falls back to the nearest of the kept kind; the previous does not.
    TargetId = 0;
    TargetKindOfTarget = kShipTargetKind;
    SelectPreviousOfKind(0);
    EXPECT_EQ(TargetId, 803) << "from below the highest id; the highest comes last";
    TargetId = 0;
    // Both 801 at 30 and 803 at 50 pass filter 2, and the nearer one wins.
    SelectNextOfKind(2);
    EXPECT_EQ(TargetId, 801);
}

TEST_F(TargetingTest, TheKindKeysStepThroughTheKindsInView)
{
    Add<Wormhole>(700, 10, 0);
    Add<Planet>(300, 20, 0);
    Ship(800, 30, 0);
    auto* station = Add<SpaceBase>(600, 40, 0);
    std::vector<int32_t> kinds;
    for (int press = 0; press < 5; ++press)
    {
        SelectNextTargetKind();
        kinds.push_back(TargetKindOfTarget);
    }
    // The order is that of the kind numbers, planet 1, wormhole 8, base 9, then ships, and not
    // that of creation, distance or id. The fifth press wraps to the start.
    EXPECT_EQ(kinds, (std::vector<int32_t>{1, 8, 9, kShipTargetKind, 1}));
    SelectPreviousTargetKind();
    EXPECT_EQ(TargetKindOfTarget, kShipTargetKind);

    EXPECT_EQ(FindVisibleTargetOfKind(9), station);
    station->m_stateFlags |= SpaceObject::kNotTargetable;
    EXPECT_EQ(FindVisibleTargetOfKind(9), station) << "targetable is the caller's question";
    station->m_shown = false;
    EXPECT_EQ(FindVisibleTargetOfKind(9), nullptr);
    // Unlike the target walks, this search does not pass over the own ship.
    EXPECT_EQ(FindVisibleTargetOfKind(kShipTargetKind), sobs[kOwnShip]);
}

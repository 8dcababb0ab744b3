/*
 * The husk's wire format and its rules for energy, shield, drag and detection are pinned down
 * here. The format tests set the server feature words first, because these decide which fields are
 * present and how wide they are, then read handmade bytes and check that none remain. The rule
 * tests set fields directly, move the clock or the frame time, and compare results worked out by
 * hand. Detection feeds both radar sight and targeting, and its cached base range is why a changed
 * signature or cloak needs NextFrame before it is asked for.
 */
#include "services/game_values.h"
#include "model/hull_fixture.h"
#include "support/thrown_text.h"

namespace
{
using TestHull = Removable<Husk>;

class HuskTest : public SobTest
{
protected:
    void SetUp() override
    {
        SobTest::SetUp();
        savedDelta_ = FrameDeltaMs;
    }
    void TearDown() override
    {
        FrameDeltaMs = savedDelta_;
        SobTest::TearDown();
    }
    // The base detection range is cached per frame and for 50 ms.
    static void NextFrame(int64_t ms = 50)
    {
        ++RenderFrameCounter;
        GameClock += ms;
    }

private:
    int64_t savedDelta_ = 0;
};
} // namespace

// Three doubles come first, then, if the feature is on, the cloak colour and pattern, then the
// team id. Team id 0 ends the team part; otherwise a name and a flag kind follow. Kinds below 0x80
// carry two numbers and a string, 0xFE carries a 16-bit index, and 0x90 carries nothing. Two mode
// bytes close the block.
TEST_F(HuskTest, ReadsItsBlockUnderTheFeatureWords)
{
    struct Case
    {
        const char* name;
        uint32_t feature2;
        std::vector<uint8_t> block;
        int32_t teamId;
        uint8_t flagKind;
        int16_t flagIndex;
        int64_t sinceTime;
    } cases[] = {
        {"no team", 0, WireBytes().F64(0.25).F64(0.5).F64(2.0).I32(0).U8(1).U8(1), 0, 0xFF, -1, 0},
        {"custom flag", 0,
         WireBytes().F64(0.25).F64(0.5).F64(2.0).I32(9).Str("Team").U8(3).I32(11).I32(12).Str("img").U8(1).U8(
             1),
         9, 3, -1, 0},
        {"predefined flag", 0,
         WireBytes().F64(0.25).F64(0.5).F64(2.0).I32(9).Str("Team").U8(0xFE).I16(4).U8(1).U8(1), 9, 0xFE, 4,
         0},
        {"no flag", 0, WireBytes().F64(0.25).F64(0.5).F64(2.0).I32(9).Str("Team").U8(0x90).U8(1).U8(1), 9,
         0x90, -1, 0},
        {"cloak look", Husk::kFeature2CloakLook,
         WireBytes().F64(0.25).F64(0.5).F64(2.0).I32(0xABCDEF).U8(2).I32(0).U8(1).U8(1), 0, 0xFF, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every block is read with and without the trailing time, which must not disturb the
        // fields before it.
        for (uint32_t since : {0u, Husk::kFeature2SinceTime})
        {
            ServerFeaturesLow = c.feature2 | since;
            WireBytes slots;
            for (int32_t i = 0; i < 16; ++i)
                slots.I32(i * 10);
            // The wire carries an age in milliseconds; the reader turns it into a point in time,
            // GameClock - 400.
            if (since)
                slots.I64(400);
            std::vector<uint8_t> payload = Concat(Concat(BaseBlock<Husk>(), c.block), slots);
            TestHull husk;
            // A leftover name shows that a block without a team clears it.
            husk.m_teamName = "Old";
            BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
            EXPECT_EQ(ThrownText([&] { husk.Unserialize(in); }), "") << in.Position();
            EXPECT_EQ(in.Remaining(), 0u);
            EXPECT_EQ(husk.m_fieldDampening, 0.25);
            EXPECT_EQ(husk.m_cloak, 0.5);
            EXPECT_EQ(husk.TargetVisibility(), 2.0);
            // Only the cloak row sets feature2, so a nonzero value here means that colour and
            // pattern were sent; the others get the defaults.
            EXPECT_EQ(husk.m_cloakColor, c.feature2 ? 0xABCDEF : 0x5289FF);
            EXPECT_EQ(husk.m_cloakPattern, c.feature2 ? 2 : 0);
            EXPECT_EQ(husk.m_teamId, c.teamId);
            EXPECT_EQ(husk.m_teamName, c.teamId ? "Team" : "");
            EXPECT_EQ(husk.m_flagKind, c.flagKind);
            EXPECT_EQ(husk.m_flagIndex, c.flagIndex);
            // Kind 3 counts by itself and 0xFE through its index 4, while 0x90 and 0xFF with index
            // -1 mean no flag.
            EXPECT_EQ(husk.HasTeamFlag(), c.flagKind < 0x80 || c.flagIndex >= 0);
            EXPECT_EQ(husk.m_driftMode, 1);
            EXPECT_EQ(husk.m_animMode, 1);
            EXPECT_EQ(husk.m_kindSlots[15], 150);
            EXPECT_EQ(husk.m_sinceTime, since ? GameClock - 400 : 0);

            // The bounds start behind the base block, so the cuts fall within the husk's own
            // fields.
            ExpectCutsFail<Husk>(payload, BaseBlock<Husk>().size(), payload.size());
        }
    }

    TestHull husk;
    husk.m_fieldDampening = 0.25;
    husk.m_cloak = 0.5;
    husk.m_statFactors[Husk::kTargetVisibility] = 2.0;
    husk.m_driftMode = 2;
    husk.m_teamId = 9;
    BufOut base, out;
    // The qualified call writes the base part alone, as a prefix to compare with. After it the
    // husk writes just four fields; the team id set above does not appear, so the output is
    // shorter than what the reader expects.
    husk.SpaceObject::Serialize(base);
    husk.Serialize(out);
    EXPECT_EQ(Written(out), Concat(Written(base), WireBytes().F64(0.25).F64(0.5).F64(2.0).U8(2)));
}

TEST_F(HuskTest, DetailRecord)
{
    // The features change the record in two places: the maximum shield is a double instead of a
    // 32-bit integer, or a count of exempt items is appended.
    struct Case
    {
        uint32_t feature2;
        std::vector<uint8_t> bytes;
        double maxShield;
        int32_t exempt;
    } cases[] = {
        {0, WireBytes().I32(300).I32(5000).I32(70).F64(1.5).F64(800.0), 5000.0, 0},
        {Husk::kFeature2RealDetail, WireBytes().I32(300).F64(5000.5).I32(70).F64(1.5).F64(800.0), 5000.5, 0},
        {Husk::kFeature2Exempt, WireBytes().I32(300).I32(5000).I32(70).F64(1.5).F64(800.0).I32(4), 5000.0, 4},
    };
    static int32_t refreshed;
    refreshed = 0;
    static TestHull* player;
    GetSobServices().playerShip = [] { return static_cast<SpaceObject*>(player); };
    GetSobServices().playerShipDetailsRead = [](int32_t id) { refreshed = id; };
    for (const Case& c : cases)
    {
        ServerFeaturesLow = c.feature2;
        TestHull husk;
        husk.m_id = 77;
        // The details callback is meant for the player's own ship, so the husk being read has to
        // be that ship.
        player = &husk;
        BufIn in(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        husk.ReadDetail(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(husk.m_cargoCapacity, 300);
        EXPECT_EQ(husk.m_maxShield, c.maxShield);
        EXPECT_EQ(husk.m_maxEnergy, 70);
        EXPECT_EQ(husk.m_radarRange, 1.5);
        EXPECT_EQ(husk.m_targetingRange, 800.0);
        EXPECT_EQ(husk.m_exemptItemCount, c.exempt);
        EXPECT_EQ(refreshed, 77);
    }
    // The husks of the loop are gone, and the service must not hand out a pointer to one of them.
    player = nullptr;

    TestHull husk;
    husk.m_cargoCapacity = 300;
    // Too large for a signed 32-bit field, so the writer caps it at 2000000000. The exempt count
    // is not written, although its feature is still set from the last row.
    husk.m_maxShield = 3e9;
    husk.m_maxEnergy = 70;
    husk.m_radarRange = 1.5;
    husk.m_targetingRange = 800;
    BufOut out;
    husk.WriteDetail(out);
    EXPECT_EQ(Written(out),
              std::vector<uint8_t>(WireBytes().I32(300).I32(2000000000).I32(70).F64(1.5).F64(800.0)));
}

TEST_F(HuskTest, RegenerationAndCorruptEnergy)
{
    TestHull husk;
    husk.m_maxEnergy = 100;
    husk.m_energy = -5;
    husk.m_maxShield = 200;
    husk.m_shield = 199;
    husk.m_energyRegen = 10;
    husk.m_shieldRegen = 20;
    husk.m_shieldFraction = 0.5;
    // Half a second at the rates per second gives 5 energy and 10 shield. The shield stops at 200
    // after gaining 1, but the shield fraction grows by the full 10 / 200, to 0.55.
    FrameDeltaMs = 500;
    husk.Update();
    EXPECT_DOUBLE_EQ(husk.m_energy, 1.0 + 5.0) << "a corrupt value is repaired, then regenerates";
    EXPECT_DOUBLE_EQ(husk.m_shield, 200.0) << "capped at the maximum";
    EXPECT_DOUBLE_EQ(husk.m_shieldFraction, 0.5 + 10.0 / 200);

    // Additions are held between 0 and the maximum: 200 - 500 ends at 0, and 100 + 5 stays at 100.
    husk.AddShield(-500, 0, 0);
    EXPECT_EQ(husk.m_shield, 0.0);
    husk.m_energy = 100;
    husk.AddEnergy(5, 0, 0);
    EXPECT_EQ(husk.m_energy, 100.0);
}

TEST_F(HuskTest, DragAndDetectionRange)
{
    TestHull husk;
    husk.m_mass = 0;
    struct
    {
        uint8_t mode;
        double drag;
    } drags[] = {{0, 0.0}, {1, 2e-10}, {2, 1e-10}, {3, 0.0}};
    for (auto c : drags)
    {
        husk.m_driftMode = c.mode;
        EXPECT_EQ(husk.Drag(), c.drag);
    }

    // A signature of 2 gives 200, and the cloak takes a quarter off: 200 * (1 - 0.25) = 150.
    husk.m_signature = 2.0;
    husk.m_cloak = 0.25;
    NextFrame();
    EXPECT_DOUBLE_EQ(husk.DetectionRange(), 150.0);
    // Illumination adds to the range and fades evenly: of 100, half is left after 500 of 1000 ms
    // and nothing at the end.
    husk.m_illuminationStart = GameClock;
    husk.m_illuminationDuration = 1000;
    husk.m_illuminationAmount = 100;
    NextFrame(500);
    EXPECT_DOUBLE_EQ(husk.DetectionRange(), 150.0 + 50.0);
    NextFrame(500);
    EXPECT_DOUBLE_EQ(husk.DetectionRange(), 150.0);
}

TEST_F(HuskTest, RadarTargetingAndDetectionFactor)
{
    TestHull observer, target;
    observer.m_id = 1;
    target.m_id = 2;
    observer.m_radarRange = 2.0;
    observer.m_targetingRange = 100;
    target.m_signature = 1.0; // detectable from 100 units times the radar range
    NextFrame();
    // The reach is 100 * 2 = 200, with the limit itself outside. The factor is 1 up to half the
    // reach, then falls in a straight line: at 150 it is (200 - 150) / 100 = 0.5.
    struct Case
    {
        double distance;
        bool seen;
        double factor;
    } cases[] = {{50, true, 1.0}, {100, true, 1.0}, {150, true, 0.5}, {199, true, 0.01}, {200, false, 0.0}};
    for (const Case& c : cases)
    {
        target.m_x = c.distance;
        EXPECT_EQ(observer.SeesOnRadar(&target), c.seen) << c.distance;
        EXPECT_NEAR(DetectionFactor(observer, target), c.factor, 1e-9) << c.distance;
    }
    EXPECT_EQ(DetectionFactor(observer, observer), 1.0);
    EXPECT_FALSE(observer.SeesOnRadar(nullptr));

    // Out of radar reach: the targeting range counts, shrunk by dampening and grown by visibility.
    target.m_x = 500;
    observer.m_targetingRange = 600;
    EXPECT_TRUE(observer.CanTarget(&target));
    // 600 * 0.5 = 300 no longer covers the distance of 500; doubling the visibility brings it back
    // to 600.
    target.m_fieldDampening = 0.5;
    EXPECT_FALSE(observer.CanTarget(&target));
    target.m_statFactors[Husk::kTargetVisibility] = 2.0;
    EXPECT_TRUE(observer.CanTarget(&target));

    // The illuminated-for observer may target at any distance while the illumination lasts.
    target.m_x = 1e9;
    // The value is the observer's id. Removal still outranks the illumination, as the last check
    // shows.
    target.m_illuminatedFor = 1;
    target.m_illuminationStart = GameClock;
    target.m_illuminationDuration = 1000;
    EXPECT_TRUE(observer.CanTarget(&target));
    target.m_removed = true;
    EXPECT_FALSE(observer.CanTarget(&target));
    target.m_removed = false;

    // A radar range of 0 from the wire sees nothing and divides by nothing.
    observer.m_radarRange = 0;
    target.m_x = 10;
    EXPECT_FALSE(observer.SeesOnRadar(&target));
    EXPECT_EQ(DetectionFactor(observer, target), 0.0);

    // The same owner always sees the husk.
    observer.m_ownerId = target.m_ownerId = 5;
    EXPECT_TRUE(observer.SeesOnRadar(&target));
    EXPECT_EQ(DetectionFactor(observer, target), 1.0);
}

TEST_F(HuskTest, UsedSpaceKeepsTheLastNonZeroValue)
{
    TestHull husk;
    EXPECT_EQ(husk.UsedSpace(), 0);
    auto item = std::make_unique<Item>();
    item->m_size = 3;
    item->m_quantity = 4;
    // The plain pointer is taken before the move, which leaves item empty; the husk owns the
    // object afterwards.
    Item* held = item.get();
    husk.AddItem(std::move(item));
    EXPECT_EQ(husk.UsedSpace(), 12);
    // The whole stack leaves and the true sum is 0, yet the earlier 3 * 4 = 12 is still reported.
    husk.TakeItem(4, held);
    EXPECT_EQ(husk.UsedSpace(), 12);
}

/*
 * Checks how a Spaceship is read from and written to bytes, and the values worked out from its
 * fields, such as speed limits, radii and detection range. A payload consists of the hull block,
 * the ship's own fixed fields and a tail whose shape depends on ServerFeaturesLow and its own
 * flags. Reading and writing are not mirror images: the writer puts out far less than the reader
 * takes in. Some checks depend on globals and service hooks, which are changed between
 * expectations, so the order of the statements matters.
 */
#include "services/game_values.h"
#include "model/hull_fixture.h"
#include "support/thrown_text.h"

namespace
{
using TestShip = Removable<Spaceship>;

WireBytes ShipFields(uint8_t firstFlags)
{
    // The part every row shares, from the heading of 1.5 to the two strings. Text that a feature
    // bit adds belongs directly behind them, before the row's tail, so the caller appends it.
    WireBytes bytes;
    bytes.F64(1.5).F64(40.0).F64(0.3).F64(0.002).F64(0.0001).U8(1).U8(255).F64(2.0).U8(firstFlags).I16(-3);
    return bytes.Str("Hauler").Str("Class");
}

using SpaceshipTest = SobTest;
} // namespace

TEST_F(SpaceshipTest, ReadsItsFieldsFlagsAndContext)
{
    // The role has two sources: with kFeature2Role a byte of its own gives 3 and the tail's 0x80
    // has no effect on it, while without the feature 0x80 alone means role 1. A final byte of -1
    // leaves the relation at 0. Of the values 7 to 11 in the optional row, 7, 9 and 11 are
    // checked.
    struct Case
    {
        const char* name;
        uint32_t feature2;
        std::vector<uint8_t> tail;
        int32_t role;
        uint8_t shipFlags;
        int16_t glory, star, pairC2;
        uint8_t relation;
        std::string alias;
    } cases[] = {
        {"plain", 0, WireBytes().U8(0).I8(-1), 0, 0x1, 0, 0, 0, 0, ""},
        {"role byte", Spaceship::kFeature2Role, WireBytes().U8(0x3).U8(0x80).I8(4), 3, 0x1, 0, 0, 0, 4, ""},
        {"flags byte role", 0, WireBytes().U8(0x80).I8(4), 1, 0x1, 0, 0, 0, 4, ""},
        {"optional values", 0,
         WireBytes()
             .U8(0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x40)
             .I16(7)
             .I16(8)
             .I16(9)
             .I16(10)
             .I16(11)
             .I8(1)
             .I16(0)
             .I16(0)
             .F64(0)
             .F64(0)
             .I8(2),
         0, 0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x40 | 0x80, 7, 9, 11, 2, ""},
        {"context", 0, WireBytes().U8(0).I8(-1).Str("Nick").F64(0.0355).U8(1).I32(1 | (2 << 2) | (1 << 4)), 0,
         0x1, 0, 0, 0, 0, "Nick"},
        {"extra text", Spaceship::kFeature2ExtraText, WireBytes().U8(0).I8(-1), 0, 0x1, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reader consults this word during Unserialize, so it has to match the payload built
        // below.
        ServerFeaturesLow = c.feature2;
        WireBytes fields = ShipFields(1);
        if (c.feature2 & Spaceship::kFeature2ExtraText)
            fields.Str("Extra");
        std::vector<uint8_t> payload = Concat(Concat(HullBlock<Spaceship>(), fields), c.tail);
        TestShip ship;
        BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
        // An empty text means that nothing was thrown.
        EXPECT_EQ(ThrownText([&] { ship.Unserialize(in); }), "");
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(ship.m_heading, 1.5);
        EXPECT_EQ(ship.m_targetHeading, 1.5);
        EXPECT_EQ(ship.m_shield, 40.0);
        EXPECT_EQ(ship.m_maxSpeed, 0.3);
        EXPECT_EQ(ship.m_thrustState, 1);
        EXPECT_EQ(ship.m_turnState, 255);
        EXPECT_EQ(ship.m_thrustSignatureMax, 2.0);
        EXPECT_EQ(ship.m_level, -3);
        EXPECT_EQ(ship.m_shipTypeName, "Hauler");
        EXPECT_EQ(ship.m_extraText, c.feature2 & Spaceship::kFeature2ExtraText ? "Extra" : "");
        EXPECT_EQ(ship.m_role, c.role);
        EXPECT_EQ(ship.TargetKind(), 34 + c.role);
        EXPECT_EQ(ship.m_shipFlags, c.shipFlags);
        EXPECT_EQ(ship.m_glory, c.glory);
        EXPECT_EQ(ship.m_starValue, c.star);
        EXPECT_EQ(ship.m_pairC2, c.pairC2);
        EXPECT_EQ(ship.m_relation, c.relation);
        EXPECT_EQ(ship.m_alias, c.alias);
        EXPECT_TRUE(ship.m_readComplete);
        if (!c.alias.empty())
        {
            EXPECT_EQ(ship.m_dockingSpeedLimit, 0.0355);
            EXPECT_TRUE(ship.IsAlwaysVisible());
            // The last word of the context block packs three values from bits 0, 2 and 4 upwards:
            // 1 + 2 x 4 + 1 x 16 = 25 gives small target mode 1, context mode 2 and flag 1.
            EXPECT_EQ(ship.m_smallTargetMode, 1);
            EXPECT_EQ(ship.m_contextMode, 2);
            EXPECT_EQ(ship.m_contextFlag, 1);
        }
        // Cuts inside the ship's own fields (a context block is read only when more than a byte is left).
        ExpectCutsFail<Spaceship>(payload, HullBlock<Spaceship>().size(), payload.size() - c.tail.size());
    }

    TestShip ship;
    ship.m_heading = 2.0;
    ship.m_shield = 5.0;
    BufOut husk, out;
    ship.Husk::Serialize(husk);
    ship.Serialize(out);
    // The ship adds only heading and shield to what its base class writes. Comparing with the Husk
    // output keeps this check independent of that layout.
    EXPECT_EQ(Written(out), Concat(Written(husk), WireBytes().F64(2.0).F64(5.0)));
}

TEST_F(SpaceshipTest, DetailRecordAndWeaponRanges)
{
    std::vector<uint8_t> detail = WireBytes()
                                      .I32(300)
                                      .I32(5000)
                                      .I32(70)
                                      .F64(1.5)
                                      .F64(800.0)
                                      .I16(12)
                                      .I32(-2)
                                      .F64(0.4)
                                      .F64(1.1)
                                      .F64(1.2)
                                      .F64(1.3)
                                      .F64(1.4)
                                      .U8(1);
    TestShip ship;
    BufIn in(detail.data(), static_cast<uint32_t>(detail.size()));
    ship.ReadDetail(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(ship.m_techLevel, 12);
    EXPECT_EQ(ship.m_detailValue, -2);
    EXPECT_EQ(ship.m_maxSpeed, 0.4);
    // The four factors at the end of the record go to scattered slots: the first, 1.1, to index 5
    // and the last, 1.4, to index 13.
    EXPECT_EQ(ship.m_statFactors[5], 1.1);
    EXPECT_EQ(ship.m_statFactors[13], 1.4);
    EXPECT_EQ(ship.m_inventoryViewable, 1);
    BufOut out;
    ship.WriteDetail(out);
    std::vector<uint8_t> written(detail);
    // The tech level sits behind three 32-bit numbers and two doubles: 3 x 4 + 2 x 8 = 28, so its
    // two bytes are 28 and 29.
    written[28] = written[29] = 0; // the writer puts the base value (0 for a ship) where the tech level was
    EXPECT_EQ(Written(out), written);

    // A count comes first, then pairs of an id and the bits of a float. Id 7 appears twice, with
    // 2.0 and then 1.0, and the first entry wins.
    std::vector<uint8_t> ranges = WireBytes().I32(2).I32(7).U32(0x40000000).I32(7).U32(0x3F800000);
    BufIn rangesIn(ranges.data(), static_cast<uint32_t>(ranges.size()));
    ship.ReadWeaponRanges(rangesIn);
    EXPECT_EQ(ship.m_weaponRanges, (std::map<int32_t, float>{{7, 2.0f}}));
    // A negative count acts like an empty list, and the ranges from the read before are dropped.
    std::vector<uint8_t> none = WireBytes().I32(-4);
    BufIn noneIn(none.data(), static_cast<uint32_t>(none.size()));
    ship.ReadWeaponRanges(noneIn);
    EXPECT_TRUE(ship.m_weaponRanges.empty());
    // The count promises over two billion entries but the data ends inside the first, so the read
    // has to stop at the missing bytes.
    std::vector<uint8_t> lying = WireBytes().I32(0x7FFFFFFF).I32(1);
    BufIn lyingIn(lying.data(), static_cast<uint32_t>(lying.size()));
    EXPECT_EQ(ThrownText([&] { ship.ReadWeaponRanges(lyingIn); }), "Message too short!");
}

TEST_F(SpaceshipTest, SpeedsAndRadii)
{
    TestShip ship, other;
    ship.m_maxSpeed = 0.6;
    // The limit is twice m_maxSpeed, capped at 1.01: 0.6 would give 1.2, while 0.3 gives 0.6.
    // Drift mode 2 replaces it with 0.01.
    EXPECT_EQ(ship.MaxSpeed(), 1.01);
    ship.m_maxSpeed = 0.3;
    EXPECT_EQ(ship.MaxSpeed(), 0.6);
    ship.m_driftMode = 2;
    EXPECT_EQ(ship.MaxSpeed(), 0.01);

    EXPECT_EQ(CollisionRadius(ship, other, false), 100.0);
    ship.m_size = ship.m_size2 = 300;
    other.m_size = other.m_size2 = 500;
    // Half the sum of the two sizes: (300 + 500) / 2. The jump radius of 360 is nine tenths of
    // that.
    EXPECT_EQ(CollisionRadius(ship, other, false), 400.0);
    EXPECT_EQ(CollisionRadius(ship, other, true), 500.0);
    EXPECT_EQ(JumpRadius(ship, other), 360.0);
    EXPECT_TRUE(ship.CanBePulled());
    EXPECT_STREQ(SpaceObject::SobTypeName(ship.SobType()), "SOB_SPACESHIP");
}

TEST_F(SpaceshipTest, ThrustDetectionAndTargetability)
{
    TestShip ship;
    ship.SetId(21);
    ship.m_maxSpeed = 1.0;
    // Heading 0 points along positive x, so the thrust adds straight to m_vx.
    ship.m_targetHeading = 0.0;
    ship.m_vx = 0.9;
    ship.m_speed = 0.9;
    ship.Thrust(0.05);
    EXPECT_NEAR(ship.m_speed, 0.95, 1e-9);
    // 0.95 + 0.1 = 1.05 is too fast, and the speed comes back to m_maxSpeed itself, not to twice
    // that value.
    ship.Thrust(0.1);
    EXPECT_NEAR(ship.m_speed, 1.0, 1e-9) << "past the maximum it falls back to it";
    EXPECT_NEAR(ship.m_vx, 1.0, 1e-9);
    EXPECT_EQ(ship.m_lastMotionChange, GameClock);

    ship.m_signature = 1.0;
    ship.m_thrustSignature = 0.5;
    // A new frame, so that the range is worked out from the signatures just set: 1.0 and 0.5, each
    // times 100.
    ++RenderFrameCounter;
    EXPECT_DOUBLE_EQ(ship.DetectionRange(), 100.0 + 50.0);

    EXPECT_TRUE(ship.IsTargetable());
    ShipActionIdSet.insert(21);
    EXPECT_FALSE(ship.IsTargetable());
    // The id leaves the global set again so that the next refusal can come only from m_suppressed.
    ShipActionIdSet.erase(21);
    ship.m_suppressed = true;
    EXPECT_FALSE(ship.IsTargetable());

    EXPECT_TRUE(ship.FeelsSignatureFields());
    GetSobServices().hasDockedBase = [] { return true; };
    EXPECT_FALSE(ship.FeelsSignatureFields()) << "not while the player is docked";
}

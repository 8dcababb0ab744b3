/*
 * Explosions, debris and flying credits are built here from handmade wire bytes and aged by moving
 * GameClock by hand. The reading tests join a base block with the type's own fields, read it, then
 * compare the fields, the sounds played or the bytes written back. The timed tests create an
 * object, add to the clock and call Update, in that order, because age counts from the clock at
 * creation. The recorded sounds and the world registry are shared by everything in a test, so what
 * an earlier object played stays in the list until it is cleared.
 */
#include "model/objects/explosion.h"
#include "model/projectile_fixture.h"
#include "support/thrown_text.h"
#include "support/wire_bytes.h"

namespace
{
using ExplosionTest = ProjectileTest;
} // namespace

// The damage type picks the sound, and in the rows for types 0 and 2 the weapon kind refines it.
// With the mark set, grade 2 turns the sound into the no-damage one, and so does 0xFF, which reads
// as -1; grade 3 does not.
TEST_F(ExplosionTest, ReaderPlaysTheSoundOfTheHit)
{
    struct Case
    {
        uint8_t damageType, grade, mark;
        int16_t hitClass;
        int weaponKind; // -1: no weapon byte on the wire
        const char* sound;
    } cases[] = {
        {2, 5, 0, 0, 3, "damage-laser.wav"},
        {2, 5, 0, 0, 9, "LaserDamage.wav"},
        {2, 5, 0, 0, 7, "LaserDamageLightning.wav"},
        {2, 5, 0, 0, 6, "LaserDamage.wav"},
        {0, 5, 0, 0, 1, "PhysicalDamage-plink.wav"},
        {0, 5, 0, 0, 0, "damage-physical.wav"},
        {1, 5, 0, 0, -1, "damage-energy.wav"},
        {6, 5, 0, 0, -1, "damage-radiation.wav"},
        {1, 3, 1, 0, -1, "damage-energy.wav"},       // grade 3 with a mark: not the no-damage rule
        {1, 3, 1, 8, -1, "no-damage-energy.wav"},    // but the class rule still applies
        {4, 2, 1, 0, -1, "no-damage-energy.wav"},
        {4, 0xFF, 1, 0, -1, "no-damage-energy.wav"}, // the grade counts as signed
        {7, 5, 0, 0, -1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.damageType) << "/" << c.weaponKind << "/" << c.hitClass);
        WireBytes fields;
        // Three single bytes, two 16-bit values and one 32-bit value make 11 bytes; a weapon kind
        // adds a twelfth.
        fields.U8(c.damageType).U8(c.grade).U8(c.mark).I16(c.hitClass).I16(-3).I32(123456);
        if (c.weaponKind >= 0)
            fields.U8(static_cast<uint8_t>(c.weaponKind));
        const std::vector<uint8_t> payload = Joined(BaseBlock(5, 6), fields);
        sounds.clear();
        Loose<Explosion> explosion;
        ReadAll(explosion, payload);
        EXPECT_EQ(sounds, c.sound != nullptr ? std::vector<std::string>{c.sound} : std::vector<std::string>{});
        EXPECT_EQ(explosion.m_hitValue, -3);
        EXPECT_EQ(explosion.m_hitAmount, 123456);
        EXPECT_EQ(WrittenState(explosion), payload);

        // A cut read fails before any sound.
        sounds.clear();
        Loose<Explosion> cut;
        // One byte short: the cut hits the weapon byte when there is one, otherwise the last byte
        // of the amount. The sound must therefore wait until the final field has been read.
        BufIn in(payload.data(), static_cast<uint32_t>(payload.size() - 1));
        EXPECT_EQ(ThrownText([&] { cut.Unserialize(in); }), "Message too short!");
        EXPECT_TRUE(sounds.empty());
    }
}

TEST_F(ExplosionTest, CompactHitClassIsOneSignedByte)
{
    // The smallest compact base block: 16-bit position, byte size, float signature, no mass, no flags.
    const std::vector<uint8_t> base = WireBytes().U8(0).I16(0).I16(0).U8(7).U32(0).U8(0);
    // This feature bit switches the reader to the compact layout, where the hit class takes one
    // byte instead of two. Reading that byte as unsigned would give 254 instead of -2.
    ServerFeaturesHigh = 0x80;
    Loose<Explosion> explosion;
    ReadAll(explosion, Joined(base, WireBytes().U8(3).U8(5).U8(0).I8(-2).I16(0).I32(0)));
    EXPECT_EQ(explosion.m_hitClass, -2);
    EXPECT_EQ(sounds, std::vector<std::string>{"damage-heat.wav"});
}

TEST_F(ExplosionTest, GrowsWithAgeAndGoesAfterItsLifetime)
{
    Loose<Explosion> explosion;
    EXPECT_GE(explosion.m_heading, -0.2);
    EXPECT_LE(explosion.m_heading, 0.2);
    // At 100 ms the explosion is alive with size 9; the next step brings its age to 301 ms, which
    // is past its lifetime.
    GameClock += 100;
    explosion.Update();
    EXPECT_EQ(explosion.m_size, 9);
    EXPECT_FALSE(explosion.m_removed);
    GameClock += 201;
    explosion.Update();
    EXPECT_TRUE(explosion.m_removed);

    // A sparkler of the same 301 ms survives, and its two updates play the sound once.
    Loose<Sparkler> sparkler;
    GameClock += 301;
    sparkler.Update();
    sparkler.Update();
    EXPECT_FALSE(sparkler.m_removed);
    EXPECT_EQ(sounds, std::vector<std::string>{"BiggerExplosion.wav"});
}

TEST_F(ExplosionTest, DebrisKindsReportTheirTypesAndSizes)
{
    Loose<DebrisAugmenter> augmenter;
    EXPECT_EQ(augmenter.SobType(), SOB_DEBRIS);
    EXPECT_EQ(augmenter.ClassName(), "Debris");
    EXPECT_EQ(augmenter.m_size, 41);
    Loose<DebrisCredits> credits;
    EXPECT_EQ(credits.m_size2, 20);
    EXPECT_EQ(credits.MinSpeed(), 0.5);
    // The minimum speed falls with age, from 0.5 when new to 0.025 after five seconds.
    GameClock += 5000;
    EXPECT_EQ(credits.MinSpeed(), 0.025);
    Loose<DebrisBlackbox> blackbox;
    EXPECT_FALSE(blackbox.CanBePulled());

    // Credits read their collector and write 0 in its place.
    const std::vector<uint8_t> base = BaseBlock(0, 0);
    ReadAll(credits, Joined(base, WireBytes().I32(55)));
    EXPECT_EQ(credits.m_collectorId, 55);
    EXPECT_EQ(WrittenState(credits), Joined(base, WireBytes().I32(0)));
}

TEST_F(ExplosionTest, CreditsFlyToANearCollectorOnly)
{
    Loose<TestSob> collector;
    collector.m_id = 55;
    FakeWorld::registry[55] = &collector;
    // A new object for every scenario, so that age, velocity and magnet state start afresh. The
    // collector is found through its registry id, 55.
    const auto credits = []
    {
        auto made = std::make_unique<Loose<DebrisCredits>>();
        made->m_collectorId = 55;
        made->SetPosition(0, 0, 0.0);
        return made;
    };

    collector.SetPosition(500, 0, 0.0);
    auto near = credits();
    GameClock += 100;
    near->Update();
    EXPECT_GT(near->m_vx, 0.0);
    EXPECT_EQ(near->m_vy, 0.0);

    // 2500 away: the magnet lets go for good and the velocity stays.
    collector.SetPosition(2500, 0, 0.0);
    auto far = credits();
    GameClock += 100;
    far->Update();
    EXPECT_EQ(far->m_magnetOn, 0);
    EXPECT_EQ(far->m_vx, 0.0);

    // Six seconds after it appeared it no longer follows.
    collector.SetPosition(100, 0, 0.0);
    // At distance 100 the collector is well within reach, so age alone stops the pull.
    auto old = credits();
    GameClock += 6000;
    old->Update();
    EXPECT_EQ(old->m_vx, 0.0);

    // With the steady rule the credits head for the collector at the speed of their age.
    ServerFeaturesLow = 0x200000;
    auto steady = credits();
    collector.SetPosition(900, 0, 0.0);
    GameClock += 100;
    steady->Update();
    // At an age of 100 ms this is about 0.0556 + 0.1 = 0.1556.
    EXPECT_NEAR(steady->m_vx, 100 * 0.0005555555555555556 + 0.1, 1e-9);
}

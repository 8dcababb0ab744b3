/*
 * Tests the projectile kinds in three areas: reading and writing on the wire, motion over time,
 * and the budget that decides which bolts get visuals. The field builders nest, each kind's bytes
 * following those it extends, and the wire tests append them to a base block. The motion tests
 * mostly set fields by hand, move GameClock forward and call Update or SteerToTarget. Registry,
 * service hooks, feature word and visual budget are shared globals, so a test sets those it needs
 * before the call that reads them.
 */
#include "model/projectile_fixture.h"
#include "support/thrown_text.h"
#include "support/wire_bytes.h"

#include <cmath>
#include <functional>

namespace
{
// The fields every projectile reads after the base block.
WireBytes ProjectileFields(int32_t targetId)
{
    // Speed, heading, target id, a 16-bit value, a double, then the sound kind: 32 bytes, read by
    // position.
    return WireBytes().F64(0.2).F64(1.25).I32(targetId).I16(7).F64(0.5).I16(3);
}

std::vector<uint8_t> PlasmaFields(int32_t targetId)
{
    return Joined(ProjectileFields(targetId), WireBytes().F64(0.001).F64(0.0002).F64(0.4));
}

std::vector<uint8_t> TorpedoFields(int32_t targetId)
{
    return Joined(PlasmaFields(targetId), WireBytes().I32(1000).I32(2000).I32(-9));
}

using ProjectileWireTest = ProjectileTest;
using ProjectileMotionTest = ProjectileTest;
using ProjectileBudgetTest = ProjectileTest;
} // namespace

TEST_F(ProjectileWireTest, EveryKindReadsItsFieldsAndWritesThemBack)
{
    Loose<TestSob> target;
    target.m_id = 77;
    // The read finds its target by looking up id 77, so the object has to be registered first.
    FakeWorld::registry[77] = &target;
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<Projectile>()> make;
        std::vector<uint8_t> fields;
        std::function<void(Projectile&)> check;
    } cases[] = {
        {"plasma", [] { return std::make_unique<Loose<Plasma>>(); }, PlasmaFields(77),
         [](Projectile& p)
         {
             auto& plasma = static_cast<Plasma&>(p);
             EXPECT_EQ(plasma.m_homingRate, 0.001);
             EXPECT_EQ(plasma.m_acceleration, 0.0002);
             EXPECT_EQ(plasma.m_maxSpeed, 0.4);
             // A plasma grows from the size of its base block.
             EXPECT_EQ(plasma.m_size0, plasma.m_size);
         }},
        {"antimatter", [] { return std::make_unique<Loose<Antimatter>>(); },
         Joined(PlasmaFields(77), WireBytes().I32(250)),
         [](Projectile& p) { EXPECT_EQ(static_cast<Antimatter&>(p).m_growthDivisor, 250); }},
        {"torpedo", [] { return std::make_unique<Loose<TorpedoPod>>(); }, TorpedoFields(77),
         [](Projectile& p)
         {
             auto& torpedo = static_cast<TorpedoPod&>(p);
             EXPECT_EQ(torpedo.m_ignitionDelay, 1000);
             EXPECT_EQ(torpedo.m_burnTime, 2000);
             EXPECT_EQ(torpedo.m_torpedoExtra, -9);
         }},
        {"jux", [] { return std::make_unique<Loose<JuxPod>>(); }, TorpedoFields(77),
         [](Projectile& p) { EXPECT_EQ(static_cast<JuxPod&>(p).m_burnTime, 2000); }},
        {"shockwave", [] { return std::make_unique<Loose<Shockwave>>(); },
         Joined(ProjectileFields(77),
                WireBytes().F64(100.0).F64(150.0).F64(0.5).I64(0).Str("ring").Str("").Str("dust")),
         [](Projectile& p)
         {
             auto& wave = static_cast<Shockwave&>(p);
             EXPECT_EQ(wave.m_expandSpeed, 100.0);
             EXPECT_EQ(wave.m_maxRadius, 150.0);
             EXPECT_EQ(wave.m_arcHalfWidth, 0.5);
             EXPECT_EQ(wave.m_system1, "ring");
             EXPECT_EQ(wave.m_system3, "dust");
             // The direction is a unit vector with y pointing down, hence the minus: heading 1.25
             // gives about (0.315, -0.949).
             EXPECT_NEAR(wave.m_direction[0], std::cos(1.25), 0.01);
             EXPECT_NEAR(wave.m_direction[1], -std::sin(1.25), 0.01);
         }},
    };
    const std::vector<uint8_t> base = BaseBlock(300, -400);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> payload = Joined(base, c.fields);
        std::unique_ptr<Projectile> projectile = c.make();
        projectile->SetRegistry(&FakeWorld::registry);
        ReadAll(*projectile, payload);
        EXPECT_EQ(projectile->m_speed, 0.2);
        EXPECT_EQ(projectile->m_heading, 1.25);
        EXPECT_EQ(projectile->Target(), &target);
        EXPECT_EQ(projectile->m_soundKind, 3);
        EXPECT_EQ(projectile->m_growthStart, GameClock);
        c.check(*projectile);
        // Writing back must yield the same bytes, which also covers fields without a check of
        // their own. The clock stands still in between, so the shockwave's age comes out as the 0
        // that went in.
        EXPECT_EQ(WrittenState(*projectile), payload);

        // Every cut inside the kind's own fields fails the read (a cut text has its own complaint).
        for (std::size_t length = base.size(); length < payload.size(); ++length)
        {
            // A new object per cut, so nothing left over from a failed read can hide the next
            // failure. The plasma has 32 + 24 = 56 such lengths, from no field at all to one byte
            // short.
            std::unique_ptr<Projectile> cut = c.make();
            BufIn in(payload.data(), static_cast<uint32_t>(length));
            const std::string thrown = ThrownText([&] { cut->Unserialize(in); });
            EXPECT_TRUE(thrown == "Message too short!" || thrown == "String not terminated!") << length;
        }
    }
}

TEST_F(ProjectileWireTest, UnknownTargetLeavesTheLinkAndACrazyHeadingIsReported)
{
    Loose<TestSob> target;
    target.m_id = 5;
    Loose<Plasma> plasma;
    plasma.SetRegistry(&FakeWorld::registry);
    // Linked before the read: id 404 belongs to no registered object, and such an id must leave
    // this link in place.
    plasma.LinkTarget(&target);
    std::vector<uint8_t> fields = WireBytes().F64(0.2).F64(20000.0).I32(404).I16(7).F64(0.0).I16(0);
    fields = Joined(fields, WireBytes().F64(0.0).F64(0.0).F64(0.3));
    plasma.m_name = "Bolt";
    testing::internal::CaptureStdout();
    ReadAll(plasma, Joined(BaseBlock(0, 0), fields));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Projectile::Unserialize Angle was set to some crazy ass value... sobname:Bolt\n");
    EXPECT_EQ(plasma.Target(), &target);
    EXPECT_EQ(plasma.m_heading, 20000.0);
}

TEST_F(ProjectileMotionTest, PlasmaFliesFromItsMotionBaseAlongItsHeading)
{
    Loose<Plasma> plasma;
    plasma.m_hasVisuals = 1;
    plasma.SetPosition(1000, 2000, 0.0);
    plasma.m_heading = 1.5707963267948966;
    plasma.m_speed = 0.1;
    // 1000 ms at 0.1 units per ms make 100 units; heading pi/2 points up, so y falls from 2000 to
    // 1900 and x stays.
    GameClock += 1000;
    plasma.Update();
    EXPECT_NEAR(plasma.m_y, 1900.0, 0.5);
    EXPECT_NEAR(plasma.m_x, 1000.0, 0.5);
    EXPECT_EQ(sounds, std::vector<std::string>{"fire-pulse.wav"});
    EXPECT_EQ(plasma.m_fullRateUntil, GameClock + 5000);

    // Without visuals a bolt stands still.
    Loose<Plasma> thin;
    thin.SetPosition(0, 0, 0.0);
    GameClock += 1000;
    thin.Update();
    EXPECT_EQ(thin.m_x, 0.0);
}

TEST_F(ProjectileMotionTest, BoltsWithNearHeadingsShareOneSine)
{
    const auto fly = [](double heading)
    {
        auto plasma = std::make_unique<Loose<Plasma>>();
        plasma->m_hasVisuals = 1;
        plasma->m_stateFlags = 0;
        plasma->SetPosition(0, 0, 0.0);
        plasma->m_heading = heading;
        plasma->m_speed = 1.0;
        return plasma;
    };
    // All three are made before the clock moves, so each flies the same 1000 ms at speed 1. Exact
    // sines of 1.0 and 1.05 would end about 26 units apart in y, so equal positions prove that one
    // value serves both.
    auto first = fly(1.0);
    auto near = fly(1.05);
    auto far = fly(1.1);
    GameClock += 1000;
    first->Update();
    near->Update();
    EXPECT_EQ(near->m_x, first->m_x);
    EXPECT_EQ(near->m_y, first->m_y);
    far->Update();
    EXPECT_NEAR(far->m_y, -1000.0 * std::sin(1.1), 10.0);
    EXPECT_NE(far->m_y, first->m_y);
}

TEST_F(ProjectileMotionTest, ShrinkingBoltStopsAtSizeOne)
{
    Loose<Plasma> plasma;
    plasma.m_hasVisuals = 1;
    plasma.m_size0 = 5;
    plasma.m_growthRate = -0.01;
    plasma.m_growthStart = GameClock;
    // 5 - 0.01 * 500 is 0, and after 5500 ms the sum would be -50; both are held at 1, as is the
    // second size.
    GameClock += 500;
    plasma.Update();
    EXPECT_EQ(plasma.m_size, 1);
    GameClock += 5000;
    plasma.Update();
    EXPECT_EQ(plasma.m_size, 1);
    EXPECT_EQ(plasma.m_size2, 1);
}

TEST_F(ProjectileMotionTest, BurningTorpedoIgnitesBurnsAndCoasts)
{
    ServerFeaturesHigh = 0x4000000;
    Loose<TorpedoPod> torpedo;
    torpedo.m_hasVisuals = 1;
    torpedo.m_ignitionDelay = 1000;
    torpedo.m_burnTime = 2000;
    torpedo.m_acceleration = 0.0001;
    torpedo.m_heading = 0.00001;
    torpedo.SetPosition(0, 0, 0.0);
    // The clock is set relative to this moment, when the torpedo was made: 500 lies before
    // ignition, 2000 halfway through the burn, 3100 just past its end.
    const int64_t start = GameClock;

    GameClock = start + 500;
    torpedo.Update();
    EXPECT_EQ(torpedo.m_speed, 0.0);
    EXPECT_EQ(torpedo.m_signature, 2.5);
    EXPECT_EQ(sounds, std::vector<std::string>{"fire-torpedo-launch.wav"});

    GameClock = start + 2000;
    torpedo.Update();
    EXPECT_EQ(torpedo.m_burnElapsed, 1000);
    EXPECT_DOUBLE_EQ(torpedo.m_speed, 1000 * 0.0001);
    EXPECT_EQ(torpedo.m_signature, 5.0);
    EXPECT_EQ(torpedo.m_ignited, 1);
    EXPECT_NEAR(torpedo.m_x, 0.5 * 0.0001 * 1000.0 * 1000.0, 0.5);

    GameClock = start + 3100;
    torpedo.Update();
    EXPECT_EQ(torpedo.m_burnElapsed, 2000);
    // The burn is over, so the motion base moves up to this frame.
    EXPECT_EQ(torpedo.m_baseTime, GameClock);
    // Burnt out at 3000 ms, it coasts for the 100 ms past that.
    EXPECT_NEAR(torpedo.m_x, 0.5 * 0.0001 * 2000.0 * 2000.0 + 0.2 * 100.0, 0.5);
    GameClock += 16;
    torpedo.Update();
    // Checked a frame after the burn ended. The sound list shows that four updates played the
    // launch and the ignition sound once each.
    EXPECT_EQ(torpedo.m_signature, 0.5);
    EXPECT_EQ(sounds, (std::vector<std::string>{"fire-torpedo-launch.wav", "fire-torpedo-accelerate.wav"}));
}

TEST_F(ProjectileMotionTest, ZeroDivisorsFromTheServerLeaveTheValuesFinite)
{
    // A torpedo at rest before ignition keeps its drift instead of dividing by its speed.
    ServerFeaturesHigh = 0x4000000;
    Loose<TorpedoPod> torpedo;
    torpedo.m_hasVisuals = 1;
    torpedo.m_ignitionDelay = 5000;
    torpedo.m_acceleration = 0.001;
    torpedo.m_turnRate = 0.01;
    GameClock += 200;
    torpedo.Update();
    EXPECT_EQ(torpedo.m_turnRate, 0.01);
    EXPECT_TRUE(std::isfinite(torpedo.m_heading));

    // An antimatter bolt whose growth divisor is 0 does not swell.
    Loose<Antimatter> antimatter;
    antimatter.m_hasVisuals = 1;
    antimatter.m_growthDivisor = 0;
    GameClock += 500;
    antimatter.Update();
    EXPECT_EQ(antimatter.m_swell, 1.0);
    EXPECT_EQ(antimatter.m_size, 20);

    // Homing that stands on its aim point keeps its climb.
    Loose<TestSob> target;
    target.SetPosition(0, 0, 0.0);
    Loose<Plasma> plasma;
    plasma.m_hasVisuals = 1;
    plasma.SetPosition(0, 0, 0.0);
    plasma.m_z = 10.0;
    plasma.m_vz = 0.5;
    plasma.m_speed = 0.0001;
    plasma.m_homingRate = 0.01;
    plasma.LinkTarget(&target);
    // Bolt and target share x and y, so the flat distance is 0. Dividing by it would turn the
    // climb into an infinity or NaN; 0.5 has to come through unchanged.
    plasma.SteerToTarget();
    EXPECT_EQ(plasma.m_vz, 0.5);
}

TEST_F(ProjectileMotionTest, HomingBoltTurnsTowardItsTargetWithinItsAllowance)
{
    Loose<TestSob> target;
    target.SetPosition(0, -1000, 0.0);
    Loose<Plasma> plasma;
    plasma.SetPosition(0, 0, 0.0);
    plasma.m_heading = 0.00001;
    plasma.m_homingRate = 0.001;
    plasma.LinkTarget(&target);
    GameClock += 100;
    // Called directly instead of through Update, so the bolt stays at the origin and its aim stays
    // straight up.
    plasma.SteerToTarget();
    // The target lies at heading pi/2; the allowance is 0.1 rad.
    EXPECT_NEAR(plasma.m_heading, 0.10001, 1e-9);
    EXPECT_EQ(plasma.m_targetHeading, plasma.m_heading);
    GameClock += 5000;
    plasma.SteerToTarget();
    // 5000 ms allow 5 rad, more than the 1.47 left, so the turn ends on the target's heading and
    // does not swing past it.
    EXPECT_NEAR(plasma.m_heading, 1.5707963267948966, 1e-9);
}

TEST_F(ProjectileMotionTest, JuxPodGrowsAfterIgnitionUpToItsCap)
{
    Loose<JuxPod> jux;
    jux.m_hasVisuals = 1;
    jux.m_magnitude = 10;
    jux.m_size = 20;
    jux.m_ignitionDelay = 100;
    GameClock += 4600;
    jux.Update();
    EXPECT_EQ(jux.m_magnitude, 15);
    for (int i = 0; i < 200; ++i)
    {
        GameClock += 100;
        jux.Update();
        // Asserted after each step, so a size that overshoots and comes back is caught as well.
        ASSERT_LE(jux.m_size, 75);
    }
    EXPECT_EQ(jux.m_size, 75);
}

TEST_F(ProjectileMotionTest, ShockwaveCountsTheAgeTheServerSent)
{
    Loose<Shockwave> wave;
    const std::vector<uint8_t> payload =
        Joined(Joined(BaseBlock(100, 100), ProjectileFields(0)),
               WireBytes().F64(100.0).F64(150.0).F64(0.5).I64(2000).Str("").Str("").Str(""));
    ReadAll(wave, payload);
    // The sent age of 2000 ms counts as time already spent: 100 units per second for 2 s give 200.
    // That is past the maximum of 150, so the first update removes the wave.
    EXPECT_DOUBLE_EQ(wave.Radius(), 200.0);
    EXPECT_FALSE(wave.IsClipped(false));
    wave.Update();
    EXPECT_TRUE(wave.m_removed);

    // Heading 1.25 +- 0.5 spans the upward direction (smaller y) but never points down.
    const Shockwave::Bounds bounds = wave.GetBounds();
    // The centre is (100, 100), the radius 200. The arc from 0.75 to 1.75 rad crosses pi/2, so it
    // has parts left, right and above, and those sides get the full radius. The box is coarse: the
    // arc itself reaches right to about x = 246.
    EXPECT_EQ(bounds.left, -100.0);
    EXPECT_EQ(bounds.right, 300.0);
    EXPECT_EQ(bounds.top, -100.0);
    EXPECT_EQ(bounds.bottom, 100.0);
}

TEST_F(ProjectileMotionTest, CopyLinksTheSameObjectsAndStartsWithoutVisuals)
{
    Loose<TestSob> owner;
    Loose<TestSob> target;
    owner.m_id = 1;
    target.m_id = 2;
    Loose<TorpedoPod> torpedo;
    torpedo.LinkOwner(&owner);
    torpedo.LinkTarget(&target);
    torpedo.m_hasVisuals = 1;
    torpedo.m_recedeCount = 7;
    torpedo.m_ignited = 1;
    torpedo.m_burnTime = 1234;
    {
        // A plain TorpedoPod without the Loose wrapper, so the removed flag is set by hand before
        // the destructor runs. Links and settings are copied; visuals and flight progress start
        // afresh.
        TorpedoPod made(torpedo);
        EXPECT_EQ(made.Owner(), &owner);
        EXPECT_EQ(made.Target(), &target);
        EXPECT_EQ(made.m_hasVisuals, 0);
        EXPECT_EQ(made.m_recedeCount, 0);
        EXPECT_EQ(made.m_ignited, 0);
        EXPECT_EQ(made.m_burnTime, 1234);
        made.m_properlyRemoved = true;
    }
    // The copy unlinked itself: the target's sink lists only the original.
    EXPECT_EQ(torpedo.Target(), &target);
}

TEST_F(ProjectileBudgetTest, DetailFactorDecidesWhoGetsVisuals)
{
    struct Case
    {
        float factor;
        int32_t level;
        int64_t live;
        bool visuals;
    } cases[] = {
        {1.5f, 3, 0, false},        // a factor between 1.01 and 2: no new visuals at all
        {2.5f, 0, 100000, true},    // above 2: every one
        {0.5f, 3, 396, true},       // 800 - 360 = 440: t2 = 396
        {0.5f, 3, 397, false},      // thinning starts above t2 (thinLevel rises first)
        {-1.0f, 0, 180, true},      // budget 200 without a factor: t2 = 180
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        // The budget is global; a reset per case keeps one case's thinning level out of the next.
        ProjectileBudget() = {};
        ProjectileBudget().liveVisuals = c.live;
        ProjectileBudget().cheapRun = -1;
        DetailSettings.factors[16] = c.factor;
        const int32_t level = c.level;
        // The hook's lambda captures nothing, so it reads the level from a static. A static's
        // initializer runs once, hence the separate assignment.
        static int32_t detailLevel = 0;
        detailLevel = level;
        GetSobServices().effectsDetailLevel = [] { return detailLevel; };
        Loose<Plasma> plasma;
        // Attaching succeeds with or without visuals; m_hasVisuals tells the two apart.
        EXPECT_TRUE(plasma.AttachVisage(false));
        EXPECT_EQ(plasma.m_hasVisuals == 1, c.visuals);
    }
}

TEST_F(ProjectileBudgetTest, ThinningGivesEveryThirdProjectileVisualsAtLevelTwo)
{
    static int32_t bareGraphs = 0;
    bareGraphs = 0;
    GetProjectileServices().makeBareGraph = [](SpaceObject&) { return ++bareGraphs; };
    ProjectileVisualBudget& budget = ProjectileBudget();
    budget.liveVisuals = 190;
    budget.thinLevel = 2;
    budget.lastLevelChange = GameClock;
    std::vector<bool> got;
    // The bolts are kept alive, because a destroyed one gives its place in the count back, as the
    // clear at the end shows.
    std::vector<std::unique_ptr<Loose<Plasma>>> bolts;
    for (int i = 0; i < 6; ++i)
    {
        bolts.push_back(std::make_unique<Loose<Plasma>>());
        bolts.back()->AttachVisage(false);
        got.push_back(bolts.back()->m_hasVisuals == 1);
    }
    // At level 2 two bolts go without and the third gets visuals: six bolts make two full ones
    // (190 + 2 = 192) and four bare graphs.
    EXPECT_EQ(got, (std::vector<bool>{false, false, true, false, false, true}));
    EXPECT_EQ(bareGraphs, 4);
    EXPECT_EQ(budget.liveVisuals, 192);
    bolts.clear();
    EXPECT_EQ(budget.liveVisuals, 190);
}

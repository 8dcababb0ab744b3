/*
 * Checks the effect kinds: reading and writing their fields, the force field that moves the
 * player's ship, and the effects that follow or join other objects. The wire tests put a kind's
 * own fields after its base block, and the server feature words decide which fields are expected,
 * so a test sets them before it reads. The effects tied to other objects find them by id through
 * FakeWorld::registry when Update runs, and GameClock is advanced by hand. Sounds and the packet
 * capture record what a step causes.
 */
#include "model/objects/effect.h"
#include "model/kind_wire.h"
#include "model/world_fixture.h"
#include "net/bufio.h"
#include "support/packet_capture.h"

#include <cmath>

namespace
{
// The effect block without the field: value, targetable, heading and turn rate.
std::vector<uint8_t> EffectBlock()
{
    return WireBytes().I32(1000).U8(0).F64(1.0).F64(0.0);
}

struct Sounds
{
    static inline std::vector<std::string> played;
};

class EffectTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Sounds::played.clear();
        GetSobServices().playSoundFile = [](const std::string& file) { Sounds::played.push_back(file); };
        // The "@1" marks a call of this service; the volume itself is not recorded.
        GetSobServices().playSoundFileAtVolume = [](const std::string& file, float)
        { Sounds::played.push_back(file + "@1"); };
        GetSobServices().playSoundAt = [](const std::string& name, int32_t, int32_t)
        { Sounds::played.push_back(name); };
        ship.m_id = 1;
        ship.m_maxSpeed = 0.5;
        ship.m_x = 100.0;
        FakeWorld::playerShip = &ship;
    }

    PacketCapture capture;
    Removable<Spaceship> ship;
};
} // namespace

TEST_F(EffectTest, EffectReaderWithAndWithoutTheField)
{
    struct Case
    {
        const char* name;
        uint32_t feature2;
        std::vector<uint8_t> field;
        double pull, inner;
        uint8_t reverse;
    };
    // With the feature, a block whose pull and drag are both 0 ends after those 16 bytes;
    // otherwise two radii and three bytes follow. The sense is 1 unless it is read, so the third
    // case expects 0.
    const Case cases[] = {
        {"no field feature", 0, {}, 0.0, 0.0, 1},
        {"field of nothing", Effect::kFeature2Field, WireBytes().F64(0).F64(0), 0.0, 0.0, 1},
        {"full field", Effect::kFeature2Field, WireBytes().F64(0.5).F64(0).F64(10).F64(20).U8(1).U8(0).U8(0),
         0.5, 10.0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServerFeaturesLow = c.feature2;
        const std::vector<uint8_t> fields = Concat(WireBytes().I32(-5).U8(1).F64(2.0).F64(0.25), c.field);
        const std::vector<uint8_t> payload = Concat(BaseBlock<Effect>(), fields);
        Removable<Effect> effect;
        ReadWhole(effect, payload);
        EXPECT_EQ(effect.m_effectValue, -5);
        EXPECT_TRUE(effect.IsTargetable());
        EXPECT_EQ(effect.m_turnRate, 0.25);
        EXPECT_EQ(effect.m_pull, c.pull);
        EXPECT_EQ(effect.m_innerRadius, c.inner);
        EXPECT_EQ(effect.m_reverseSense, c.reverse);
        ExpectCutsFail<Effect>(payload, BaseBlock<Effect>().size(), payload.size());
        // The writer never writes the field block.
        EXPECT_EQ(OwnFields(effect), std::vector<uint8_t>(WireBytes().I32(-5).U8(1).F64(2.0).F64(0.25)));
    }
}

TEST_F(EffectTest, EffectKindsReadAndWriteTheirFields)
{
    // An attached effect ends quietly at the first placement field missing.
    const std::vector<uint8_t> attached = WireBytes().I32(9).U8(1).F64(0.5).F64(30.0);
    // The cuts lie after the id (4), after the heading byte (5), inside the offset (9), after the
    // offset (13) and at the end (21). A half-read number at 9 must leave the offset as it was.
    for (size_t cut : {4u, 5u, 9u, 13u, 21u})
    {
        SCOPED_TRACE(cut);
        Removable<AttachedEffect> effect;
        // A start value other than 0 tells a field left alone from one read as 0.
        effect.m_headingOffset = -1.0;
        const std::vector<uint8_t> payload = Concat(Concat(BaseBlock<AttachedEffect>(), EffectBlock()),
                                                    {attached.begin(), attached.begin() + cut});
        BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
        effect.Unserialize(in);
        EXPECT_EQ(effect.m_hostId, 9);
        EXPECT_EQ(effect.m_relativeHeading, cut >= 5 ? 1 : 0);
        EXPECT_EQ(effect.m_headingOffset, cut >= 13 ? 0.5 : -1.0);
        EXPECT_EQ(effect.m_hostDistance, cut >= 21 ? 30.0 : 0.0);
    }
    Removable<AttachedEffect> shortHost;
    const std::vector<uint8_t> noHost =
        Concat(Concat(BaseBlock<AttachedEffect>(), EffectBlock()), WireBytes().U16(9));
    // Two bytes are less than the id, the one field of its own that an attached effect must have.
    BufIn noHostIn(noHost.data(), static_cast<uint32_t>(noHost.size()));
    EXPECT_EQ(ThrownText([&] { shortHost.Unserialize(noHostIn); }), "Message too short!");

    // The attached writer stops after the last field that is set.
    const struct
    {
        // Fields are told apart by position alone, so the ones before the last set field go out
        // even when 0: a distance of 3.0 is preceded by a heading byte 0 and an offset 0.
        uint8_t relative;
        double offset, distance;
        std::vector<uint8_t> tail;
    } writes[] = {
        {0, 0, 0, WireBytes().I32(9)},
        {1, 0, 0, WireBytes().I32(9).U8(1)},
        {0, 0.5, 0, WireBytes().I32(9).U8(0).F64(0.5)},
        {0, 0, 3.0, WireBytes().I32(9).U8(0).F64(0).F64(3.0)},
    };
    for (const auto& w : writes)
    {
        Removable<AttachedEffect> effect;
        // Makes the written effect block equal to EffectBlock, whose heading is 1.0.
        effect.m_heading = 1.0;
        effect.m_hostId = 9;
        effect.m_relativeHeading = w.relative;
        effect.m_headingOffset = w.offset;
        effect.m_hostDistance = w.distance;
        EXPECT_EQ(OwnFields(effect), Concat(EffectBlock(), w.tail));
    }

    const std::vector<uint8_t> background = WireBytes().F64(2).I32(3).F64(4).F64(5).F64(6).I32(7).I32(8);
    Removable<BackgroundEffect> back;
    ReadWhole(back, Concat(Concat(BaseBlock<BackgroundEffect>(), EffectBlock()), background));
    EXPECT_EQ(back.m_bgValue7, 8);
    EXPECT_EQ(OwnFields(back), Concat(EffectBlock(), background));

    // The traveller is optional and keeps its value when missing.
    Removable<DestinationEffect> destination;
    destination.m_travellerId = 44;
    ReadWhole(destination,
              Concat(Concat(BaseBlock<DestinationEffect>(), EffectBlock()), WireBytes().F64(1).F64(2)));
    EXPECT_EQ(destination.m_destY, 2.0);
    EXPECT_EQ(destination.m_travellerId, 44);
    // The writer adds the traveller even though the payload read had none, so the output is 4
    // bytes longer than the input.
    EXPECT_EQ(OwnFields(destination), Concat(EffectBlock(), WireBytes().F64(1).F64(2).I32(44)));
    EXPECT_FALSE(destination.IsClipped(false));
}

TEST_F(EffectTest, FieldSteps)
{
    struct Case
    {
        const char* name;
        // Brake and push both scale as drag x 0.002 x milliseconds: 0.00001 over 1000 ms takes
        // 0.00002 off the speed, and -0.0001 adds 0.0002. With a pull but no drag the default
        // 0.0005 applies and takes 0.001.
        double pull, drag, inner, outer;
        // Without directional, a push follows the ship's motion; with it, the line to the effect,
        // toward it for sense 1 and away for sense 0.
        uint8_t directional, reverse;
        double shipX, vx;
        // The pull is divided by detail + 1, so detail 1 turns 0.01024 into 0.00512 while the drag
        // share stays 0.001.
        int64_t detail;
        double expectedVx, expectedVy;
        const char* sound;
    };
    // The field acts between the radii, where an outer radius of 0 means no limit: a ship at 100
    // is untouched by inner 150 or by outer 50, and one at 1e6 is reached with outer 0. Pull 0.001
    // would take 10.24 off a speed of 0.1, so the ship stops at 0 instead of turning round,
    // silently but still with a report.
    const Case cases[] = {
        // Pull 1e-6 on a ship of size 32: k = 0.1 x 1e-6 x -0.1 x 1024 x 1000; then g = 0.0005 brakes 0.001.
        {"pull with the default drag", 1e-6, 0, 0, 0, 0, 1, 100, 0.1, 0, 0.1 - 0.01024 - 0.001, 0,
         "airbreaks_short.wav"},
        // A broken detail value divides by 1, as detail 0 does.
        {"detail -1", 1e-6, 0, 0, 0, 0, 1, 100, 0.1, -1, 0.1 - 0.01024 - 0.001, 0, "airbreaks_short.wav"},
        {"detail 1 halves the brake", 1e-6, 0, 0, 0, 0, 1, 100, 0.1, 1, 0.1 - 0.00512 - 0.001, 0,
         "airbreaks_short.wav"},
        {"a reversing brake stops the ship", 0.001, 0, 0, 0, 0, 1, 100, 0.1, 0, 0, 0, nullptr},
        {"drag only", 0, 0.00001, 0, 0, 0, 1, 100, 0.1, 0, 0.1 - 0.00002, 0, "airbreaks_short.wav"},
        {"no outer limit", 0, 0.00001, 50, 0, 0, 1, 1e6, 0.1, 0, 0.1 - 0.00002, 0, "airbreaks_short.wav"},
        {"inside the inner radius", 0, 0.00001, 150, 0, 0, 1, 100, 0.1, 0, 0.1, 0, nullptr},
        {"beyond the outer radius", 0, 0.00001, 0, 50, 0, 1, 100, 0.1, 0, 0.1, 0, nullptr},
        // Sense 1 acts on ships moving away; this one approaches.
        {"directional, approaching", 0, 0.00001, 0, 0, 1, 1, 100, -0.1, 0, -0.1, 0, nullptr},
        {"directional, leaving", 0, 0.00001, 0, 0, 1, 1, 100, 0.1, 0, 0.1 - 0.00002, 0,
         "airbreaks_short.wav"},
        {"push along the motion", 0, -0.0001, 0, 0, 0, 1, 100, 0.1, 0, 0.1 + 0.0002, 0,
         "thruster_short.wav@1"},
        {"push toward the effect", 0, -0.0001, 0, 0, 1, 1, 100, 0.1, 0, 0.1 - 0.0002, 0,
         "thruster_short.wav@1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sounds::played.clear();
        Removable<Effect> field;
        field.m_pull = c.pull;
        field.m_drag = c.drag;
        field.m_innerRadius = c.inner;
        field.m_outerRadius = c.outer;
        field.m_directional = c.directional;
        field.m_reverseSense = c.reverse;
        ship.m_x = c.shipX;
        ship.m_y = 0.0;
        ship.m_vx = c.vx;
        ship.m_vy = 0.0;
        ship.m_detailValue = c.detail;
        const size_t sent = capture.Packets().size();
        field.ApplyField(ship, 1000);
        EXPECT_NEAR(ship.m_vx, c.expectedVx, 1e-12);
        EXPECT_EQ(ship.m_vy, c.expectedVy);
        const bool changed = c.expectedVx != c.vx;
        EXPECT_EQ(capture.Packets().size(), sent + (changed ? 1 : 0)) << "a position report per change";
        EXPECT_EQ(Sounds::played, c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{});
    }
}

TEST_F(EffectTest, FieldTimingAndStillShips)
{
    Removable<Effect> field;
    ship.m_vx = 0.0;
    // Nothing to do without pull and drag, nor on a still ship for a braking field.
    field.m_lastFieldTime = GameClock - 2000;
    field.Update();
    EXPECT_EQ(field.m_lastFieldTime, GameClock - 2000);
    field.m_drag = 0.00001;
    field.Update();
    EXPECT_EQ(ship.m_vx, 0.0);

    // A pushing field moves a still ship: away from the effect with sense 0.
    field.m_drag = -0.0001;
    field.m_directional = 1;
    field.m_reverseSense = 0;
    // The last step is set 1500 ms back, but one step counts at most 1000 ms: 0.0001 x 0.002 x
    // 1000 = 0.0002.
    field.m_lastFieldTime = GameClock - 1500;
    field.Update();
    EXPECT_NEAR(ship.m_vx, 0.0001 * 0.002 * 1000, 1e-15) << "1500 ms count as 1000";
    EXPECT_EQ(field.m_lastFieldTime, GameClock);

    // At most every 500 ms.
    const double vx = ship.m_vx;
    // Exactly 500 ms is still too soon. One more makes 501, and the whole 501 ms then count, since
    // the skipped call left the time as it was.
    GameClock += 500;
    field.Update();
    EXPECT_EQ(ship.m_vx, vx);
    GameClock += 1;
    field.Update();
    EXPECT_NEAR(ship.m_vx, vx + 0.0001 * 0.002 * 501, 1e-15);
}

TEST_F(EffectTest, AttachedEffectFollowsItsHost)
{
    Removable<Spaceship> host;
    host.m_id = 9;
    host.m_x = 500.0;
    host.m_y = 600.0;
    host.m_ix = 500;
    host.m_iy = 600;
    host.m_z = 7.0;
    host.m_heading = 1.0;
    FakeWorld::registry[9] = &host;
    Removable<AttachedEffect> effect;
    effect.m_hostId = 9;
    effect.Update();
    EXPECT_EQ(effect.m_ix, 500);
    EXPECT_EQ(effect.m_z, 7.0);

    effect.m_relativeHeading = 1;
    effect.m_headingOffset = 0.5;
    effect.m_hostDistance = 100.0;
    effect.Update();
    EXPECT_DOUBLE_EQ(effect.m_heading, 1.5);
    EXPECT_NEAR(effect.m_x, 500.0 + std::cos(1.5) * 100.0, 1e-9);
    // The y axis points down, so the sine is subtracted: an angle of 1.5 puts the effect at a
    // smaller y.
    EXPECT_NEAR(effect.m_y, 600.0 - std::sin(1.5) * 100.0, 1e-9);

    // Without its host the effect stays where it was.
    FakeWorld::registry.erase(9);
    const double x = effect.m_x;
    effect.Update();
    EXPECT_EQ(effect.m_x, x);
}

TEST_F(EffectTest, TractorBeamReadsAndLinksItsEnds)
{
    // This feature makes the reader expect a pull mode after the two ids, the 4 at the end of the
    // fields.
    ServerFeaturesLow = TractorBeam::kFeature2PullMode;
    FakeWorld::registry[1] = &ship;
    const std::vector<uint8_t> beamFields =
        WireBytes().F64(0.5).F64(2.0).F64(800).F64(0.25).F64(100).I32(1).I32(2).I32(4);
    Removable<TractorBeam> beam;
    ReadWhole(beam, Concat(Concat(BaseBlock<TractorBeam>(), EffectBlock()), beamFields));
    EXPECT_EQ(beam.Mode(), 4);
    EXPECT_EQ(beam.BeamValue(), 2.0);
    EXPECT_EQ(beam.Range(), 800.0);
    EXPECT_EQ(beam.SourceMassFactor(), 0.25);
    EXPECT_EQ(beam.m_pendingSourceId, 1);
    EXPECT_EQ(beam.m_pendingTargetId, 2);

    // The visuals wait for both ends.
    beam.SobOnAdd();
    EXPECT_EQ(beam.m_addPending, 1);

    // The target is not known yet: the beam keeps trying.
    beam.Update();
    EXPECT_EQ(beam.PullSource(), &ship);
    EXPECT_EQ(beam.m_pendingTargetId, 2);
    EXPECT_FALSE(beam.m_removed);

    Removable<Spaceship> towed;
    towed.m_id = 2;
    // The towed ship is straight above the ship, 400 away. The beam therefore lies at the middle
    // (100, -100) with the length 400 as its size, takes the target's 40 as its second size, and
    // points at atan2(400, 0), a quarter turn, as y is counted downward.
    towed.m_x = 100.0;
    towed.m_y = -300.0;
    towed.m_ix = 100;
    towed.m_iy = -300;
    towed.m_size = 40;
    FakeWorld::registry[2] = &towed;
    ship.m_x = 100.0;
    ship.m_y = 100.0;
    ship.m_ix = 100;
    ship.m_iy = 100;
    beam.Update();
    EXPECT_EQ(beam.PullTarget(), &towed);
    EXPECT_EQ(beam.m_addPending, 0);
    EXPECT_EQ(beam.m_ix, 100);
    EXPECT_EQ(beam.m_iy, -100);
    EXPECT_EQ(beam.m_size, 400);
    EXPECT_EQ(beam.m_size2, 40);
    EXPECT_DOUBLE_EQ(beam.m_heading, std::atan2(400.0, 0.0));
    EXPECT_TRUE(towed.m_wantedOnScreen);
    ASSERT_EQ(towed.m_tractorSink.Faucets().size(), 1u);
    EXPECT_EQ(static_cast<const TractorPull*>(towed.m_tractorSink.Faucets()[0]->owner), &beam);

    // Angles point from each end toward the other; 0 for an object that is no end.
    EXPECT_DOUBLE_EQ(beam.PullAngle(towed), std::atan2(400.0, 0.0));
    EXPECT_DOUBLE_EQ(beam.PullAngle(ship), std::atan2(-400.0, 0.0));
    Removable<Spaceship> stranger;
    EXPECT_EQ(beam.PullAngle(stranger), 0.0);

    const std::vector<uint8_t> reals = WireBytes().F64(0.5).F64(2.0).F64(800).F64(0.25).F64(100);
    // 48 bytes are five reals of 8 and two ids of 4. A mode written after them would shift the
    // tail.
    EXPECT_EQ(WrittenTail(beam, 48), Concat(reals, WireBytes().I32(1).I32(2))) << "never the pull mode";

    // The towing ship is easier to see by the beam's value.
    const double towing = ship.DetectionRange();
    // The second reading belongs to a new frame; the beam's value goes from 2.0 to 3.0, so 1 of
    // value adds 100 to the range.
    ++RenderFrameCounter;
    beam.m_beamValue = 3.0;
    EXPECT_NEAR(ship.DetectionRange() - towing, 100.0, 1e-9);
    beam.m_beamValue = 2.0;

    // An end that goes removes the beam.
    towed.m_tractorSink.CleanFaucets();
    // Cleaning the sink cut the link as the target's destruction would, while the object itself
    // stays usable; this Update notices the missing end.
    beam.Update();
    EXPECT_TRUE(beam.m_removed);
    // The id comes from the live link, so the lost target is written as 0.
    EXPECT_EQ(WrittenTail(beam, 48), Concat(reals, WireBytes().I32(1).I32(0)));
}

TEST_F(EffectTest, LaserReaders)
{
    struct Case
    {
        const char* name;
        uint32_t feature1;
        std::vector<uint8_t> fields;
        int32_t endX, endY, endZ, endObject, endOffsetX, startOffsetY, lifetime;
    };
    // An object id of 0 carries no offsets in the full form: 0, 0, 250 are two absent objects and
    // the lifetime, while 88 and 77 are each followed by two offsets. The lifetime may be missing
    // there and is then 1000. In the compact form 60000 is above the range of a signed 16-bit
    // number and must come back positive.
    const Case cases[] = {
        {"compact F = 0", Laser::kFeature1Compact, WireBytes().U8(0).I16(-3).I16(4).I8(-1).I8(2).U16(60000),
         -3, 4, 0, 0, 0, 2, 60000},
        {"compact F = 2", Laser::kFeature1Compact, WireBytes().U8(2).I32(77).I8(-5).I8(6).I8(0).I8(0).U16(5),
         0, 0, 0, 77, -5, 0, 5},
        {"compact wide", Laser::kFeature1Compact,
         WireBytes().U8(0xFC).I32(70000).I32(-70000).I16(-9).I16(-300).I16(300).I32(100000), 70000, -70000,
         -9, 0, 0, 300, 100000},
        {"full", 0, WireBytes().I32(10).I32(20).I32(30).I32(0).I32(0).I32(250), 10, 20, 30, 0, 0, 0, 250},
        {"full without lifetime", 0, WireBytes().I32(10).I32(20).I32(30).I32(0).I32(0), 10, 20, 30, 0, 0, 0,
         1000},
        {"full with objects", 0,
         WireBytes().I32(1).I32(2).I32(3).I32(88).I32(4).I32(5).I32(77).I32(-6).I32(7).I32(9), 1, 2, 3, 77,
         -6, 5, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServerFeaturesHigh = c.feature1;
        // The compact feature also shortens the base block: 16-bit position, byte size, no mass.
        const std::vector<uint8_t> base =
            c.feature1 != 0 ? std::vector<uint8_t>(WireBytes().U8(0).I16(0).I16(0).U8(4).U32(0).U8(0))
                            : BaseBlock<Laser>();
        Removable<Laser> laser;
        ReadWhole(laser, Concat(base, c.fields));
        EXPECT_EQ(laser.m_endX, c.endX);
        EXPECT_EQ(laser.m_endY, c.endY);
        EXPECT_EQ(laser.m_endZ, c.endZ);
        EXPECT_EQ(laser.m_endObjectId, c.endObject);
        EXPECT_EQ(laser.m_endOffsetX, c.endOffsetX);
        EXPECT_EQ(laser.m_startOffsetY, c.startOffsetY);
        EXPECT_EQ(laser.m_lifetime, c.lifetime);
    }

    // The writer writes the full form, the far end less the laser's position.
    Removable<Laser> laser;
    // 15 - 5 and 26 - 6 give the 10 and 20 expected below. The start object is 0 and goes out
    // without offsets, the end object 3 with its -1 and 2.
    laser.m_ix = 5;
    laser.m_iy = 6;
    laser.m_endX = 15;
    laser.m_endY = 26;
    laser.m_endObjectId = 3;
    laser.m_endOffsetX = -1;
    laser.m_endOffsetY = 2;
    EXPECT_EQ(
        OwnFields(laser),
        std::vector<uint8_t>(WireBytes().I32(10).I32(20).I32(0).I32(0).I32(3).I32(-1).I32(2).I32(1000)));
}

TEST_F(EffectTest, LaserJoinsItsObjectsAndExpires)
{
    ServerFeaturesHigh = Laser::kFeature1TurnedOffsets;
    Removable<Spaceship> end;
    end.m_id = 2;
    end.m_x = 400.0;
    end.m_y = 50.0;
    end.m_z = 9.0;
    FakeWorld::registry[1] = &ship;
    FakeWorld::registry[2] = &end;
    ship.m_x = 100.0;
    ship.m_y = 0.0;
    ship.m_heading = 1.5707963267948966;

    Removable<Laser> laser;
    laser.m_spawnTime = GameClock;
    laser.m_lifetime = 300;
    laser.m_startObjectId = 1;
    laser.m_startOffsetX = 10;
    laser.m_endObjectId = 2;
    laser.m_endOffsetX = 5;
    // The pending mark makes the first Update play the firing sound; the second one below stays
    // silent.
    laser.m_stateFlags = SpaceObject::kLaunchSoundPending;
    laser.Update();
    // The offset (10, 0) turned by a quarter: (0, -10).
    EXPECT_EQ(laser.m_ix, 100);
    EXPECT_EQ(laser.m_iy, -10);
    // The far end holds its distance from the laser's new position: 400 + 5 - 100 = 305 and 50 -
    // (-10) = 60.
    EXPECT_EQ(laser.m_endX, 305);
    EXPECT_EQ(laser.m_endY, 60);
    EXPECT_EQ(laser.m_endZ, 9);
    EXPECT_EQ(Sounds::played, std::vector<std::string>{"fire-beam.wav"});
    EXPECT_FALSE(laser.m_removed);

    Sounds::played.clear();
    GameClock += 301;
    laser.Update();
    EXPECT_TRUE(Sounds::played.empty()) << "the firing sound plays once";
    EXPECT_TRUE(laser.m_removed);
}

TEST_F(EffectTest, BeamsLeavingTheViewAreClipped)
{
    // Any screen point maps to the upper left corner (-1000, -500); with the ship at the origin,
    // the opposite corner follows by symmetry.
    GetSobServices().screenToWorldPlane = [](int32_t, int32_t, double& x, double& y)
    {
        x = -1000.0;
        y = -500.0;
        return true;
    };
    ship.m_ix = 0;
    ship.m_iy = 0;
    ++RenderFrameCounter;
    // The view spans (-1000, -500) to (1000, 500) around the player's ship.
    const struct
    {
        // A beam is clipped when both ends lie beyond the same side: the last case crosses the
        // full height but stays right of 1000. From -2000 to 0 it enters the view and is kept. At
        // -1003 and -1002 it is outside by less than the margin.
        double x1, y1, x2, y2;
        bool clipped;
    } cases[] = {
        {-2000, 0, -1500, 0, true},    {-2000, 0, 0, 0, false},
        {0, 600, 0, 900, true},        {-1003, 0, -1002, 0, false}, // within the margin of the laser's size
        {1200, -900, 1300, 900, true},
    };
    for (const auto& c : cases)
    {
        Removable<Laser> laser;
        laser.m_x = c.x1;
        laser.m_y = c.y1;
        laser.m_endX = static_cast<int32_t>(c.x2);
        laser.m_endY = static_cast<int32_t>(c.y2);
        EXPECT_EQ(laser.IsClipped(false), c.clipped) << c.x1 << "," << c.y1;
    }
}

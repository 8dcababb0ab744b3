/*
 * Tests space bases and user bases: their wire fields, the docked-ship list, mission markers,
 * turning with a linked object, and drag under tow. The earlier tests use the plain object
 * fixture, with small lookup tables for the ships; the later ones use the fake world with its
 * registry, markers and player ship. Hooks and feature words are global, so a test sets them
 * before the call that uses them. Flags and links take effect in Update, which the behaviour tests
 * run after each change.
 */
#include "model/world_fixture.h"
#include "support/thrown_text.h"

namespace
{
using TestBase = Removable<SpaceBase>;
using TestUserBase = Removable<UserBase>;
using TestShip = Removable<Spaceship>;

// Stricter than a plain read: leftover bytes fail it too, which catches a reader that stops early
// without throwing.
template <typename Kind> void ReadAll(Kind& object, const std::vector<uint8_t>& payload)
{
    BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
    EXPECT_EQ(ThrownText([&] { object.Unserialize(in); }), "");
    EXPECT_EQ(in.Remaining(), 0u);
}

// These tables stand behind the two ship lookups, detached and in space. They live at file level
// because the hook lambdas capture nothing; a null slot is empty.
SpaceObject* docked[3];
SpaceObject* inSpace[3];
SpaceObject* FindIn(SpaceObject* (&objects)[3], int32_t id)
{
    for (SpaceObject* object : objects)
        if (object != nullptr && object->m_id == id)
            return object;
    return nullptr;
}

using SpaceBaseTest = SobTest;
} // namespace

TEST_F(SpaceBaseTest, ContextByteIsOptional)
{
    TestBase base;
    EXPECT_EQ(base.m_size, 96);
    EXPECT_EQ(base.BaseValue(), 10);
    base.m_baseFlags = SpaceBase::kMissionCompleted;
    // No byte follows the husk, so the flag set above stays; the second read carries one and
    // replaces it.
    ReadAll(base, HullBlock<SpaceBase>());
    EXPECT_EQ(base.m_baseFlags, SpaceBase::kMissionCompleted) << "a payload ending after the husk keeps them";
    ReadAll(base, Concat(HullBlock<SpaceBase>(), WireBytes().U8(SpaceBase::kMissionsAvailable)));
    EXPECT_EQ(base.m_baseFlags, SpaceBase::kMissionsAvailable);
    ++RenderFrameCounter;
    EXPECT_LT(base.DetectionRange(), 0) << "every observer sees a base";
}

TEST_F(SpaceBaseTest, UserBaseFieldsUnderTheFeatureWords)
{
    struct Case
    {
        const char* name;
        uint32_t feature1, feature2;
        // Nonzero means that no first text follows, even with its feature on.
        uint8_t textFlag;
        std::vector<uint8_t> tail;
        std::string text1, text2;
        uint8_t colony;
        double maxSpeed;
    } cases[] = {
        {"none", 0, 0, 0, {}, "", "", 0, 0.01},
        {"first text", UserBase::kFeature1UserText, 0, 0, WireBytes().Str("One"), "One", "", 0, 0.01},
        {"text flag set", UserBase::kFeature1UserText, 0, 1, {}, "", "", 0, 0.01},
        {"all", UserBase::kFeature1UserText,
         UserBase::kFeature2ColonyStatus | UserBase::kFeature2SecondText | UserBase::kFeature2MaxSpeed, 0,
         WireBytes().Str("One").U8(3).Str("Two").F64(0.25), "One", "Two", 3, 0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServerFeaturesHigh = c.feature1;
        ServerFeaturesLow = c.feature2;
        // The values 1 to 4 expose swapped fields, the negative ones show that signs survive, and
        // 0xFF sends all flag bits at once, of which one may stick.
        std::vector<uint8_t> own =
            WireBytes().U8(1).U8(2).U8(3).U8(4).U8(1).U8(1).I8(-7).I16(-300).U8(0xFF).U8(c.textFlag);
        std::vector<uint8_t> payload = Concat(Concat(HullBlock<UserBase>(), own), c.tail);
        TestUserBase base;
        ReadAll(base, payload);
        EXPECT_EQ(base.m_dockingPrivs, 1);
        EXPECT_EQ(base.m_managePrivs, 3);
        EXPECT_EQ(base.m_expanderCount, 4);
        EXPECT_EQ(base.m_hasColony, 1);
        EXPECT_EQ(base.BaseValue(), -7);
        EXPECT_EQ(base.m_userValue, -300);
        EXPECT_EQ(base.m_userFlags, UserBase::kInert) << "only the inert bit is taken";
        EXPECT_TRUE(base.IsAdrift());
        EXPECT_EQ(base.m_userText1, c.text1);
        EXPECT_EQ(base.m_userText2, c.text2);
        EXPECT_EQ(base.m_colonyStatus, c.colony);
        EXPECT_EQ(base.MaxSpeed(), c.maxSpeed);
        ExpectCutsFail<UserBase>(payload, HullBlock<UserBase>().size(), payload.size());
    }

    TestUserBase base;
    base.m_dockingPrivs = 1;
    base.m_constructPrivs = 2;
    base.m_managePrivs = 3;
    BufOut husk, out;
    // The qualified call writes the husk part alone, which gives the expected prefix for the three
    // privilege bytes.
    base.Husk::Serialize(husk);
    base.Serialize(out);
    EXPECT_EQ(Written(out), Concat(Written(husk), WireBytes().U8(1).U8(2).U8(3)));
}

TEST_F(SpaceBaseTest, UserBaseDetailRecord)
{
    std::vector<uint8_t> detail = WireBytes()
                                      .I32(300)
                                      .I32(5000)
                                      .I32(70)
                                      .F64(1.5)
                                      .F64(800.0)
                                      .I32(40)
                                      .I32(100)
                                      .F64(1.1)
                                      .F64(1.2)
                                      .F64(1.3)
                                      .F64(1.4)
                                      .I16(-2);
    TestUserBase base;
    BufIn in(detail.data(), static_cast<uint32_t>(detail.size()));
    base.ReadDetail(in);
    EXPECT_EQ(in.Remaining(), 0u);
    // A few values are spot-checked; writing the record back covers the rest, since a lost or
    // swapped field would change the bytes.
    EXPECT_EQ(base.m_workforceUsed, 40);
    EXPECT_EQ(base.Workforce(0), 100);
    EXPECT_EQ(base.m_statFactors[12], 1.2);
    EXPECT_EQ(base.m_userValue, -2);
    BufOut out;
    base.WriteDetail(out);
    EXPECT_EQ(Written(out), detail);
}

TEST_F(SpaceBaseTest, DockedShips)
{
    TestShip a, b, c;
    a.SetId(1);
    b.SetId(2);
    c.SetId(3);
    // Ship 1 is known to the detached lookup alone, ships 2 and 3 to the one in space, and id 9,
    // added below, to neither.
    docked[0] = &a;
    inSpace[0] = &b;
    inSpace[1] = &c;
    GetSobServices().findDetachedSob = [](int32_t id) { return FindIn(docked, id); };
    GetSobServices().findSob = [](int32_t id) { return FindIn(inSpace, id); };

    TestBase base;
    base.AddDockedShip(&a, false);
    // Docking the same ship again must not list it twice.
    base.AddDockedShip(&a, false);
    base.AddDockedShip(&b, false);
    // This id stays in the list, but DockedShips leaves it out because no ship answers to it.
    base.m_dockedShips.push_back(9);
    EXPECT_EQ(base.m_dockedShips, (std::list<int32_t>{1, 2, 9}));
    EXPECT_TRUE(a.m_suppressed);
    EXPECT_EQ(base.FindDockedShip(1), &a);
    EXPECT_EQ(base.FindDockedShip(2), &b);
    EXPECT_EQ(base.FindDockedShip(3), nullptr) << "in space but not docked here";
    EXPECT_EQ(base.DockedShips(), (std::vector<Spaceship*>{&a, &b}));
    EXPECT_EQ(base.RemoveDockedShip(1), &a);
    EXPECT_EQ(base.RemoveDockedShip(1), nullptr);
    EXPECT_FALSE(base.HasDockedShip(1));
    // The tables outlive this test, the ships do not.
    docked[0] = inSpace[0] = inSpace[1] = nullptr;
}

namespace
{
using BaseBehaviourTest = WorldTest;

void SetFlags(SpaceBase& base, uint8_t flags)
{
    base.m_baseFlags = flags;
    // Markers are brought in line with the flags during Update, so the helper runs one at once.
    base.Update();
}

std::vector<std::string> MarkerTextures()
{
    std::vector<std::string> textures;
    for (const auto& [handle, marker] : FakeWorld::markers)
        textures.push_back(marker.texture);
    return textures;
}
} // namespace

TEST_F(BaseBehaviourTest, MissionMarkersFollowTheFlagsWhileOnTheRadar)
{
    TestShip ship;
    ship.SetId(1);
    ship.m_radarRange = 1.0;
    FakeWorld::playerShip = &ship;
    TestBase base;
    base.SetId(2);
    static bool budget;
    budget = false;
    GetSobServices().visageBudget = [](int32_t, bool) { return budget; };

    SetFlags(base, SpaceBase::kMissionsAvailable | SpaceBase::kMissionCompleted);
    EXPECT_EQ(MarkerTextures(), std::vector<std::string>{"UI/Images/Station/missionAvail2.png"})
        << "the completed marker waits for the visage";
    budget = true;
    SetFlags(base, SpaceBase::kMissionsAvailable | SpaceBase::kMissionCompleted);
    EXPECT_EQ(MarkerTextures().size(), 2u);
    // Both earlier flags are gone, so their two markers are released and one for the new flag
    // takes their place.
    SetFlags(base, SpaceBase::kMissionInProgress);
    EXPECT_EQ(MarkerTextures(), std::vector<std::string>{"UI/Images/Station/missionInProgress2.png"});
    EXPECT_NE(base.MissionMarker(SpaceBase::kMissionInProgress), nullptr);

    base.SetHiddenState(1);
    EXPECT_FALSE(FakeWorld::markers.begin()->second.shown);
    base.SetHiddenState(0);
    EXPECT_TRUE(FakeWorld::markers.begin()->second.shown);
    // With its guards broken, the marker must be given up: the next call prints the message and
    // forgets it. The hidden state is 0 already, so that call reaches the marker even without a
    // change.
    FakeWorld::markers.begin()->second.guardsIntact = false;
    testing::internal::CaptureStdout();
    base.SetHiddenState(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " AHHHHHH we no valid\n");
    EXPECT_EQ(base.MissionMarker(SpaceBase::kMissionInProgress), nullptr) << "a broken marker is forgotten";

    // Empties the fake's table, so the count of one below comes from a newly made marker.
    FakeWorld::markers.clear();
    SetFlags(base, SpaceBase::kMissionsAvailable);
    EXPECT_EQ(MarkerTextures().size(), 1u);
    FakeWorld::playerShip = nullptr;
    SetFlags(base, SpaceBase::kMissionsAvailable);
    EXPECT_TRUE(FakeWorld::markers.empty()) << "released without a player's ship";

    FakeWorld::playerShip = &ship;
    SetFlags(base, SpaceBase::kMissionsAvailable);
    {
        // A scope of its own, so the destructor runs while the first base still has its marker: 1
        // + 1 falls back to 1.
        TestBase doomed;
        SetFlags(doomed, SpaceBase::kMissionInProgress);
        EXPECT_EQ(FakeWorld::markers.size(), 2u);
    }
    EXPECT_EQ(FakeWorld::markers.size(), 1u) << "the markers go with their base";
}

TEST_F(BaseBehaviourTest, LinkedBasesTurnWithWhatHoldsThem)
{
    TestBase anchor;
    anchor.SetId(5);
    anchor.m_heading = 1.0;
    FakeWorld::registry = {{5, &anchor}};
    TestBase station;
    TestUserBase userBase;
    for (SpaceObject* base : {static_cast<SpaceObject*>(&station), static_cast<SpaceObject*>(&userBase)})
    {
        base->m_link = std::make_unique<SobLink>();
        base->m_link->targetId = 5;
        // The two kinds use the link differently. The station ignores this offset and stands a
        // quarter turn from the anchor, 1 + pi/2 with pi/2 rounded to a float; the user base adds
        // it, 1 + 0.25.
        base->m_link->angleOffset = 0.25;
        base->Update();
    }
    EXPECT_NEAR(station.m_heading, 1.0 + 1.5707963705062866, 1e-12);
    EXPECT_NEAR(userBase.m_heading, 1.25, 1e-12);
    station.m_link->faucet.Unlink();
    userBase.m_link->faucet.Unlink();
}

TEST_F(BaseBehaviourTest, UserBaseFramesAndTowing)
{
    TestShip ship;
    ship.SetId(1);
    ship.m_ownerId = 7;
    FakeWorld::playerShip = &ship;
    TestUserBase base;
    base.SetId(2);
    base.m_ownerId = 7;
    base.SobOnAdd();
    base.Update();
    // One entry comes from being added and one from the update, since base and ship share owner 7.
    // With owner 8 the next update adds none.
    EXPECT_EQ(FakeWorld::smallTargets, (std::vector<int32_t>{2, 2})) << "the player's own base";
    base.m_ownerId = 8;
    base.Update();
    EXPECT_EQ(FakeWorld::smallTargets.size(), 2u);

    // Drifting, the base slows down unless something tows it.
    base.m_driftMode = 1;
    base.m_mass = 1000000000; // drag 0.2 per ms
    TestShip tug;
    FakeBeam beam;
    beam.source = &tug;
    beam.target = &base;
    ObjectLink link;
    // The base learns of a pull through its tractor sink, so the beam has to be attached there;
    // the cast picks the beam's TractorPull part.
    link.Attach(&base, base.m_id, static_cast<TractorPull*>(&beam), base.m_tractorSink);
    struct Case
    {
        const char* name;
        double strength;
        bool keepsSpeed;
    } cases[] = {{"towed", 0.001, true}, {"held without pull", 0.0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An attached beam of strength 0 does not count as a tow.
        beam.strength = c.strength;
        base.m_vx = base.m_speed = 0.005;
        // The motion base is marked after the speed is restored, so each case starts its 10 ms
        // from here. At 0.2 per ms the drag amounts to 2, far above the speed of 0.005, so an
        // untowed base plainly slows down.
        base.MarkMotionBase();
        GameClock += 10;
        base.ApplyDrag();
        EXPECT_EQ(base.m_vx == 0.005, c.keepsSpeed);
    }
    link.Unlink();
}

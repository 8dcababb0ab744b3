/*
 * Checks how space bases and user bases read and write their wire records, and how a base keeps
 * its list of docked ships. Payloads are a hull block followed by the kind's own fields, and
 * ReadAll demands that they are consumed to the last byte. Which fields a user base reads depends
 * on the two server feature words, which the cases set and the SobTest fixture restores. The
 * docking test replaces the two object lookups with searches of small static arrays.
 */
#include "model/hull_fixture.h"
#include "support/thrown_text.h"

namespace
{
using TestBase = Removable<SpaceBase>;
using TestUserBase = Removable<UserBase>;
using TestShip = Removable<Spaceship>;

template <typename Kind> void ReadAll(Kind& object, const std::vector<uint8_t>& payload)
{
    BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
    // An empty text means that nothing was thrown, so a failing read shows up as an expectation
    // with the exception's text.
    EXPECT_EQ(ThrownText([&] { object.Unserialize(in); }), "");
    EXPECT_EQ(in.Remaining(), 0u);
}

// At namespace scope so that the lookup lambdas of the docking test reach them without a capture.
// Empty slots are null, which FindIn skips.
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
    // Preset so that the first read, whose payload has no context byte, has something to preserve.
    // The second read carries the byte and replaces the whole value instead of adding bits to it.
    base.m_baseFlags = SpaceBase::kMissionCompleted;
    ReadAll(base, HullBlock<SpaceBase>());
    EXPECT_EQ(base.m_baseFlags, SpaceBase::kMissionCompleted) << "a payload ending after the husk keeps them";
    ReadAll(base, Concat(HullBlock<SpaceBase>(), WireBytes().U8(SpaceBase::kMissionsAvailable)));
    EXPECT_EQ(base.m_baseFlags, SpaceBase::kMissionsAvailable);
    ++RenderFrameCounter;
    EXPECT_LT(base.DetectionRange(), 0) << "every observer sees a base";
}

TEST_F(SpaceBaseTest, UserBaseFieldsUnderTheFeatureWords)
{
    // The tail holds the optional fields in wire order: first text, colony byte, second text,
    // speed. The first text is present only if its feature bit is on and the text flag is 0, so
    // the row with the flag at 1 has an empty tail. Without a speed field the expected maximum is
    // 0.01.
    struct Case
    {
        const char* name;
        uint32_t feature1, feature2;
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
        // Ten values in eleven bytes, as -300 takes two. The negative numbers check that the sign
        // survives, and 0xFF sets all flag bits to show that the reader masks them.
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
        // The lower bound is the length of the hull block, which aims the cuts at the user base's
        // own fields.
        ExpectCutsFail<UserBase>(payload, HullBlock<UserBase>().size(), payload.size());
    }

    TestUserBase base;
    base.m_dockingPrivs = 1;
    base.m_constructPrivs = 2;
    base.m_managePrivs = 3;
    BufOut husk, out;
    // The qualified call bypasses the override and gives the inherited bytes alone. Writing is not
    // the mirror of reading here: the writer adds three privilege bytes, while the reader takes at
    // least eleven.
    base.Husk::Serialize(husk);
    base.Serialize(out);
    EXPECT_EQ(Written(out), Concat(Written(husk), WireBytes().U8(1).U8(2).U8(3)));
}

TEST_F(SpaceBaseTest, UserBaseDetailRecord)
{
    // The record is 3 x 4 + 2 x 8 + 2 x 4 + 4 x 8 + 2 = 70 bytes. Writing it back must give the
    // same bytes, so the fields not checked one by one are covered too.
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
    EXPECT_EQ(base.m_workforceUsed, 40);
    EXPECT_EQ(base.Workforce(0), 100);
    // The four factors differ from one another, so finding 1.2 at index 12 shows where the second
    // one lands.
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
    docked[0] = &a;
    inSpace[0] = &b;
    inSpace[1] = &c;
    // Ship 1 is known only to the detached lookup, ships 2 and 3 only to the other one. Finding
    // both 1 and 2 therefore shows that a base consults both.
    GetSobServices().findDetachedSob = [](int32_t id) { return FindIn(docked, id); };
    GetSobServices().findSob = [](int32_t id) { return FindIn(inSpace, id); };

    TestBase base;
    base.AddDockedShip(&a, false);
    // A repeated add must leave a single entry in the list.
    base.AddDockedShip(&a, false);
    base.AddDockedShip(&b, false);
    // Neither lookup knows id 9. It stays in the list, but DockedShips leaves it out instead of
    // returning a null pointer.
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
    // The ships are locals, and the static arrays would otherwise carry dangling pointers into
    // later tests.
    docked[0] = inSpace[0] = inSpace[1] = nullptr;
}

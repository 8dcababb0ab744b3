/*
 * Sends volley messages, one master projectile plus a count of copies packed as offsets from it,
 * in both directions. Hand-built bytes go through ReadMultiSob, and the volley it returns is
 * emptied with Next, which gives the copies first and the master last. The writing direction
 * starts from live objects: getsobinfo makes an entry relative to the master, AddEntry stores it,
 * and Serialize produces bytes that the reader must accept. Plasma and torpedo volleys differ in
 * entry layout and in how they treat offsets too large for the wire, so both are exercised, along
 * with truncated, unknown and mismatched input.
 */
#include "model/objects/multi_sob.h"
#include "model/projectile_fixture.h"
#include "support/thrown_text.h"
#include "support/wire_bytes.h"

#include <functional>

namespace
{
// State of the master as it follows the kind byte and id. The position (1000, 2000) is the origin
// for the entry offsets, and the second double is the heading of 1.0 expected back from the
// master.
std::vector<uint8_t> MasterState(bool torpedo)
{
    std::vector<uint8_t> state = Joined(BaseBlock(1000, 2000), WireBytes()
                                                                   .F64(0.2)
                                                                   .F64(1.0)
                                                                   .I32(0)
                                                                   .I16(7)
                                                                   .F64(0.0)
                                                                   .I16(0)
                                                                   .F64(0.0)
                                                                   .F64(0.0)
                                                                   .F64(0.3));
    // A torpedo master carries three more integers. The first two come back as m_ignitionDelay 500
    // and m_burnTime 1500; without them the reader would take the count byte and entries for burn
    // data.
    if (torpedo)
        state = Joined(state, WireBytes().I32(500).I32(1500).I32(0));
    return state;
}

// Wire order: kind byte, master id 90, master state, count byte, entries. The count is passed
// separately and is not checked against the entries here, so the caller has to keep the two in
// step.
std::vector<uint8_t> PlasmaVolley(const std::vector<uint8_t>& entries, uint8_t count)
{
    return Joined(Joined(Joined(WireBytes().U8(SOB_PLASMA).I32(90), MasterState(false)), WireBytes().U8(count)),
                  entries);
}

// Every object the volley hands out, in order; the test owns them.
std::vector<std::unique_ptr<SpaceObject>> Drain(MultiSob& volley)
{
    std::vector<std::unique_ptr<SpaceObject>> out;
    // Next returns null after the master has been handed out, and that ends the loop.
    while (std::unique_ptr<SpaceObject> next = volley.Next())
        out.push_back(std::move(next));
    return out;
}

// Takes the vector by reference because the owning pointers cannot be copied. Call it only after
// the last look at the objects.
void DiscardAll(std::vector<std::unique_ptr<SpaceObject>>& objects)
{
    for (std::unique_ptr<SpaceObject>& object : objects)
        Discard(object);
}

using VolleyTest = ProjectileTest;
} // namespace

TEST_F(VolleyTest, PlasmaVolleyHandsOutTheCopiesInOrderThenTheMaster)
{
    // A plasma entry takes 16 bytes: the id, two signed 16-bit offsets and the copy's own heading.
    const std::vector<uint8_t> entries =
        WireBytes().I32(91).I16(10).I16(-5).F64(7.0).I32(92).I16(-300).I16(0).F64(2.0).I32(93).I16(0).I16(40).F64(
            3.0);
    const std::vector<uint8_t> payload = PlasmaVolley(entries, 3);
    BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
    std::unique_ptr<MultiSob> volley = ReadMultiSob(in, &FakeWorld::registry);
    ASSERT_NE(volley, nullptr);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(volley->m_kind, SOB_PLASMA);
    std::vector<std::unique_ptr<SpaceObject>> objects = Drain(*volley);
    ASSERT_EQ(objects.size(), 4u);
    // Offsets are added to the master's place: (1000 + 10, 2000 - 5) gives (1010, 1995), and -300
    // gives x 700. A heading of 7.0 exceeds a full turn, so 2 pi at float precision comes off and
    // leaves about 0.7168, while 2.0 and 3.0 pass unchanged.
    struct Expected
    {
        int32_t id, x, y;
        double heading;
    } expected[] = {{91, 1010, 1995, 7.0 - 6.2831854820251465}, {92, 700, 2000, 2.0}, {93, 1000, 2040, 3.0},
                    {90, 1000, 2000, 1.0}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        SpaceObject& object = *objects[i];
        EXPECT_EQ(object.SobType(), SOB_PLASMA);
        EXPECT_EQ(object.m_id, expected[i].id);
        EXPECT_EQ(object.m_ix, expected[i].x);
        EXPECT_EQ(object.m_iy, expected[i].y);
        EXPECT_DOUBLE_EQ(object.m_heading, expected[i].heading);
        EXPECT_EQ(object.m_registry, &FakeWorld::registry);
        // The shifted place of a copy must reach m_x, m_baseY and m_recvX as well as the integer
        // position. Copy 91 shows a field left at the master's value in both axes.
        if (i < 3)
        {
            EXPECT_EQ(object.m_x, expected[i].x);
            EXPECT_EQ(object.m_baseY, expected[i].y);
            EXPECT_EQ(object.m_recvX, expected[i].x);
            EXPECT_EQ(static_cast<Plasma&>(object).m_hasVisuals, 0);
        }
    }
    DiscardAll(objects);
}

TEST_F(VolleyTest, EmptyAndNegativeCountsGiveOnlyTheMaster)
{
    const std::vector<uint8_t> plasma = PlasmaVolley({}, 0);
    // A torpedo count of 0x80 is negative: the entry bytes after it stay unread.
    const std::vector<uint8_t> torpedo =
        Joined(Joined(WireBytes().U8(SOB_TORPEDO).I32(90), MasterState(true)),
               WireBytes().U8(0x80).I32(91).I16(0).I16(0).F64(1.0).F64(0.0).F64(0.0).F64(0.0));
    // The list keeps its own copies of both payloads alive for the whole loop, so the pointer
    // given to BufIn stays valid.
    for (const auto& [payload, unread] :
         {std::pair{plasma, 0u}, std::pair{torpedo, 40u}})
    {
        BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
        std::unique_ptr<MultiSob> volley = ReadMultiSob(in, &FakeWorld::registry);
        ASSERT_NE(volley, nullptr);
        // A torpedo entry is 4 bytes of id, 4 of offsets and 32 for four doubles, 40 in all. Read
        // as unsigned, 0x80 would ask for 128 entries and run off the end of the message.
        EXPECT_EQ(in.Remaining(), unread);
        std::vector<std::unique_ptr<SpaceObject>> objects = Drain(*volley);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]->m_id, 90);
        DiscardAll(objects);
    }
}

TEST_F(VolleyTest, TorpedoCopiesTakeTheBurnOfTheMasterAndTheirOwnDrift)
{
    // The entry holds an offset of (-1, 1), a heading and three drift values, but no burn data, so
    // the 500 and 1500 checked below can only come from the master.
    const std::vector<uint8_t> payload =
        Joined(Joined(WireBytes().U8(SOB_TORPEDO).I32(90), MasterState(true)),
               WireBytes().U8(1).I32(91).I16(-1).I16(1).F64(0.5).F64(0.01).F64(-0.02).F64(0.03));
    BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
    std::unique_ptr<MultiSob> volley = ReadMultiSob(in, &FakeWorld::registry);
    ASSERT_NE(volley, nullptr);
    std::vector<std::unique_ptr<SpaceObject>> objects = Drain(*volley);
    ASSERT_EQ(objects.size(), 2u);
    auto& copy = static_cast<TorpedoPod&>(*objects[0]);
    EXPECT_EQ(copy.m_ignitionDelay, 500);
    EXPECT_EQ(copy.m_burnTime, 1500);
    EXPECT_EQ(copy.m_vx, 0.01);
    EXPECT_EQ(copy.m_vy, -0.02);
    EXPECT_EQ(copy.m_vz, 0.03);
    EXPECT_EQ(copy.m_ix, 999);
    DiscardAll(objects);
}

TEST_F(VolleyTest, ShortPayloadFailsAndReleasesWhatItMade)
{
    // Run under the address sanitizer, a master or entry left behind shows as a leak.
    const std::vector<uint8_t> payload = PlasmaVolley(WireBytes().I32(91).I16(1).I16(1).F64(1.0), 1);
    // Cuts the message at each length up to one byte short of complete, so the end falls in turn
    // inside the master, before the count and inside the entry. The full length is left out
    // because it parses.
    for (std::size_t length = 1; length < payload.size(); ++length)
    {
        BufIn in(payload.data(), static_cast<uint32_t>(length));
        EXPECT_EQ(ThrownText([&] { ReadMultiSob(in, &FakeWorld::registry); }), "Message too short!") << length;
    }
}

TEST_F(VolleyTest, UnknownKindIsRefusedWithAConsoleLine)
{
    const std::vector<uint8_t> payload = WireBytes().U8(SOB_ANTIMATTER).I32(90);
    BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadMultiSob(in, &FakeWorld::registry), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SCMmultinewsob doesn't recognize this SOB type.\n");
    // The four id bytes are still there, so the kind is judged before anything behind it is read.
    // The caller gets null here, not the exception a short message gives.
    EXPECT_EQ(in.Remaining(), 4u);
}

TEST_F(VolleyTest, WriterMakesEntriesRelativeToTheMasterAndWritesThePayload)
{
    Loose<Plasma> master;
    master.m_id = 90;
    master.SetPosition(1000, 2000, 0.0);
    Loose<Plasma> far;
    far.SetPosition(41000, 2000 - 40000, 0.0);
    far.m_heading = 7.0;
    MultiPlasma plasmaVolley(&master);
    std::optional<MultiSobEntry> entry = plasmaVolley.getsobinfo(&far);
    ASSERT_TRUE(entry.has_value());
    // The true offset is (40000, -40000), which does not fit 16 signed bits. Plasma clamps each
    // axis to the nearest limit.
    EXPECT_EQ(entry->dx, 32767);
    EXPECT_EQ(entry->dy, -32768);
    // getsobinfo also changes the object it is given: the heading is wrapped in far itself, not
    // just in the entry.
    EXPECT_DOUBLE_EQ(far.m_heading, 7.0 - 6.2831854820251465);
    // far was given no id above, so the test supplies the one it looks for after the round trip.
    entry->id = 91;
    plasmaVolley.AddEntry(*entry);

    BufOut out;
    plasmaVolley.Serialize(out);
    const std::vector<uint8_t> written(out.Data(), out.Data() + out.Length());
    BufIn in(written.data(), static_cast<uint32_t>(written.size()));
    std::unique_ptr<MultiSob> read = ReadMultiSob(in, &FakeWorld::registry);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(in.Remaining(), 0u);
    ASSERT_EQ(read->Entries().size(), 1u);
    EXPECT_EQ(read->Entries()[0].id, 91);
    EXPECT_EQ(read->Entries()[0].dx, 32767);
    EXPECT_EQ(read->m_masterId, 90);

    Loose<TorpedoPod> torpedoMaster;
    Loose<TorpedoPod> torpedo;
    torpedo.SetPosition(40000, 0, 0.0);
    torpedo.m_vz = 0.5;
    MultiTorpedo torpedoVolley(&torpedoMaster);
    entry = torpedoVolley.getsobinfo(&torpedo);
    ASSERT_TRUE(entry.has_value());
    // Torpedo offsets wrap where plasma offsets clamp: 40000 becomes -25536. The two conversions
    // are not interchangeable.
    EXPECT_EQ(entry->dx, 40000 - 65536);
    EXPECT_EQ(entry->vz, 0.5);
}

TEST_F(VolleyTest, WrongKindsAreNamedOnTheConsole)
{
    Loose<Plasma> plasma;
    plasma.m_id = 4;
    plasma.m_name = "Bolt";
    Loose<TorpedoPod> torpedo;
    MultiTorpedo torpedoVolley(&torpedo);
    MultiPlasma orphan(nullptr);
    MultiPlasma misplaced(&torpedo);
    // Set after the volleys were built, yet the expected lines show 8, so the master is looked at
    // when the call is made.
    torpedo.m_id = 8;
    struct Case
    {
        std::function<bool()> call;
        std::string line;
    } cases[] = {
        {[&] { return torpedoVolley.getsobinfo(nullptr).has_value(); },
         "A non torpedo sob was given to multitorpedo getsobinfo.... nullsob"},
        {[&] { return torpedoVolley.getsobinfo(&plasma).has_value(); },
         "A non torpedo sob was given to multitorpedo getsobinfo.... sobid:4 sobtype:SOB_PLASMA sobname:Bolt"},
        {[&] { return orphan.getsobinfo(&plasma).has_value(); },
         "A non plasma mastersob was given to multiplasma getsobinfo.... null sob"},
        {[&] { return misplaced.getsobinfo(&plasma).has_value(); },
         "A non plasma mastersob was given to multiplasma getsobinfo.... sobid:8 sobtype:SOB_TORPEDO "
         "sobname:TorpedoPod"},
        {[&]
         {
             MultiSobEntry entry;
             return misplaced.ModifiedSob(entry) != nullptr;
         },
         "A non plasma mastersob was given to multiplasma ModifiedSob.... sobid:8 sobtype:SOB_TORPEDO "
         "sobname:TorpedoPod"},
        {[&]
         {
             MultiSobEntry entry;
             return orphan.ModifiedSob(entry) != nullptr;
         },
         "A non plasma mastersob was given to multiplasma ModifiedSob.... sobid:NULL"},
    };
    for (const Case& c : cases)
    {
        // Only one capture can be active at a time, so each case ends its own before the next
        // begins.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.call());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line + "\n");
    }
}

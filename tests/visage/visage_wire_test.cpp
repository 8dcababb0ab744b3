// Every visage kind's record both ways under each high feature word that changes it, then the same
// records cut short.
#include "net/bufio.h"
#include "net/server_globals.h"
#include "support/packet_capture.h"
#include "support/thrown_text.h"
#include "visage/kinds/composite_visages.h"
#include "visage/kinds/effect_kinds.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/kinds/node_kinds.h"
#include "visage/records/particle_records.h"
#include "visage/visage_cache.h"
#include "visage_payloads.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace visage_payloads;

namespace
{
// Checks that visage records survive a trip through the reader and writer byte for byte. The
// parameterised tests run once for each feature word below, because the global ServerFeaturesHigh
// changes the layout: a payload must be built, read and written under the same word. KindRecord
// and Base supply the expected bytes, ReadKind turns them into a visage and Written turns that
// back into bytes to compare. The plain tests at the end do not use the fixture, so they set and
// restore the global by hand.
constexpr uint32_t kFeatureWords[] = {0, 0x2, 0x800, 0x08000000};

// Holds one feature word in place for the length of a test. Anything that reads or writes a visage
// in these tests depends on that global, so a test takes its word from GetParam() when building
// payloads too.
class VisageWireTest : public testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override
    {
        saved_ = ServerFeaturesHigh.load();
        ServerFeaturesHigh = GetParam();
    }
    void TearDown() override
    {
        ServerFeaturesHigh = saved_;
        // The cache outlives a single test, so it is emptied here to keep entries made under one
        // feature word from reaching a test that runs under another.
        ClearVisageCache();
    }

    static Bytes Written(const Visage& visage)
    {
        BufOut out;
        visage.Serialize(out);
        EXPECT_FALSE(out.Overflowed());
        // The bytes are copied out because the buffer is local and ends with this call.
        return {out.Bytes().begin(), out.Bytes().end()};
    }

    // Reads the whole payload into a new visage of the kind.
    static VisageRef ReadKind(int type, const Bytes& payload)
    {
        VisageRef visage(Visage::CreateFromType(type));
        BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
        visage->Unserialize(in);
        // A record must be consumed exactly. Leftover bytes mean the reader skipped a field or
        // read one too narrow, even if the values it did read look right.
        EXPECT_EQ(in.Remaining(), 0u) << "kind " << type;
        return visage;
    }

    PacketCapture sent_;

private:
    uint32_t saved_ = 0;
};

// Casts to the concrete kind without ever returning a null reference. ASSERT macros need a void
// function, so a wrong kind is recorded with EXPECT and the caller gets a default-built object
// instead; its own checks then compare against defaults rather than crash. The fallback is static
// so that the reference stays valid after the return.
template <typename Kind> const Kind& As(const Visage& visage)
{
    const Kind* kind = dynamic_cast<const Kind*>(&visage);
    EXPECT_NE(kind, nullptr);
    static const Kind fallback;
    return kind != nullptr ? *kind : fallback;
}

// Expects the values that Base(feature) puts in front of each kind's own fields. The ASSERT on the
// track count leaves only this function, so the caller still goes on to the kind's own checks.
void CheckBase(const Visage& visage, uint32_t feature)
{
    EXPECT_EQ(visage.visageId, 7);
    EXPECT_EQ(visage.skinsAvailable, (feature & 0x2) != 0 ? 1 : 0);
    ASSERT_EQ(visage.animatrices.size(), 1u);
    const Visage::Animatrix& track = visage.animatrices[0];
    EXPECT_EQ(track.flags, 0x1FFFu);
    // 70000 does not fit in 16 bits (the unsigned limit is 65535) while 300 does, so the larger
    // value shows that the period is read at a greater width under 0x800.
    EXPECT_EQ(track.period, (feature & 0x800) != 0 ? 70000 : 300);
    EXPECT_EQ(track.mode, 2);
    EXPECT_EQ(track.rotationSpeed, (Vector3d{1.5, 2.5, 3.5}));
    EXPECT_EQ(track.scaleTo, 2.0);
    EXPECT_EQ(track.colourTo, 0x80405060u);
    EXPECT_EQ(track.positionTo, (Vector3d{4, 5, 6}));
    EXPECT_EQ(track.rotationOffset, (Vector3d{7, 8, 9}));
    EXPECT_EQ(track.textureScale, 0.25);
    EXPECT_EQ(track.textureScroll, (Vector2d{0.125, -0.5}));
    EXPECT_EQ(track.minimumLevel, 2);
    EXPECT_EQ(track.missionId, 5);
    EXPECT_EQ(track.missionState, 4);
    EXPECT_FALSE(visage.singleInstance) << "the track's grid spacing (0, 3)";
    // The extra data is three bytes with a zero at the end. Both strings are built with an
    // explicit extent, since a plain literal conversion would stop at the zero and compare two
    // characters.
    EXPECT_EQ(std::string(visage.ExtraData().Bytes().begin(), visage.ExtraData().Bytes().end()),
              std::string("ab\0", 3));
}

// What each kind's own fields read as (the base fields are checked for every kind).
const std::map<int, std::function<void(const Visage&)>>& OwnChecks()
{
    // Keyed by kind number and built once for the whole run. A kind with no entry still gets the
    // base checks and the byte comparison, so an entry is needed only where own fields should be
    // checked by value.
    static const std::map<int, std::function<void(const Visage&)>> checks = {
        {1, [](const Visage& v) { EXPECT_EQ(As<IndexedVisage>(v).index, 12); EXPECT_EQ(As<IndexedVisage>(v).sobTypeOverride, 3); }},
        {2, [](const Visage& v) { EXPECT_EQ(As<ShipVisage>(v).modColour, 0xFF00FF00u); EXPECT_EQ(As<ShipVisage>(v).noNameTag, 1); }},
        {4, [](const Visage& v)
         {
             const auto& laser = As<LaserVisage>(v);
             EXPECT_EQ(laser.width, 1.5);
             EXPECT_EQ(laser.laserKind, 9);
             EXPECT_EQ(laser.duration, 1500u);
             EXPECT_EQ(laser.colour2, 0xFFFF0000u);
         }},
        {6, [](const Visage& v)
         {
             const auto& composite = As<CompVisage>(v);
             // The indexing below needs this to be an ASSERT. It returns from the lambda alone,
             // and the test continues with the next step.
             ASSERT_EQ(composite.parts.size(), 3u);
             EXPECT_EQ(composite.parts[0].visage->VisageType(), 25);
             EXPECT_EQ(composite.parts[1].visage->VisageType(), 0);
             EXPECT_EQ(composite.parts[2].id, 500);
         }},
        {7, [](const Visage& v) { EXPECT_EQ(As<NamedVisage>(v).name, "ring"); EXPECT_EQ(As<NamedVisage>(v).namedValue, -4); }},
        {12, [](const Visage& v) { EXPECT_EQ(As<RatVisage>(v).index, 229); }},
        {13, [](const Visage& v)
         {
             const auto& plasma = As<PlasmaVisage>(v);
             EXPECT_EQ(plasma.plasmaKind, 8);
             EXPECT_EQ(plasma.plasmaVariant, 0x40);
             EXPECT_EQ(plasma.index, 8);
             EXPECT_EQ(plasma.emissionAngle, 180);
             EXPECT_EQ(plasma.trailPercent, 0.5);
             EXPECT_EQ(plasma.secondEmitterSet.relativeVelocity, 0.9);
             // The word is loaded when the check runs, not when the map is built, because the one
             // static map serves every parameter. Without 0x08000000 the names are not in the
             // record and stay empty.
             const bool named = (ServerFeaturesHigh.load() & 0x08000000) != 0;
             EXPECT_EQ(plasma.effectName1, named ? "Pulse Gun" : "");
             EXPECT_EQ(plasma.effectName3, named ? "sparks" : "");
         }},
        {14, [](const Visage& v) { EXPECT_EQ(As<ParticleVisage>(v).offsetX, -2); EXPECT_EQ(As<ParticleVisage>(v).offsetY, 5); }},
        {15, [](const Visage& v) { EXPECT_EQ(As<ShadowVisage>(v).firstShadowValue, 1234); EXPECT_EQ(As<ShadowVisage>(v).secondShadowValue, 0.75); }},
        {16, [](const Visage& v) { EXPECT_EQ(As<BannerVisage>(v).bannerText, "flag"); EXPECT_EQ(As<BannerVisage>(v).bannerBox[3], 4); }},
        {18, [](const Visage& v) { EXPECT_EQ(As<CompLockCheck>(v).lockFlag, 1); EXPECT_EQ(As<CompLockCheck>(v).parts.size(), 3u); }},
        {20, [](const Visage& v) { EXPECT_EQ(As<InkBombVisage>(v).inkColour, 0xFF123456u); }},
        {21, [](const Visage& v) { EXPECT_EQ(As<EnvelopmentVisage>(v).secondColour, 0xFF222222u); }},
        {22, [](const Visage& v)
         {
             const auto& mesh = As<MeshNodeVisage>(v);
             EXPECT_EQ(mesh.modelFile, "Effects/plate.obj");
             EXPECT_EQ(mesh.materialMode, -2);
             EXPECT_EQ(mesh.glowMode, 1);
             EXPECT_EQ(mesh.nodeParams.Kind(), 1);
         }},
        {33, [](const Visage& v)
         {
             EXPECT_EQ(As<UserbaseExtensionVisage>(v).angleStep, 15.0);
             EXPECT_NE(dynamic_cast<IrrAniMeshSceneNodeParams*>(v.nodeParams.Get()), nullptr) << "options bit 0x01";
         }},
        {25, [](const Visage& v)
         {
             const auto* sphere = dynamic_cast<IrrSphereSceneNodeParams*>(v.nodeParams.Get());
             ASSERT_NE(sphere, nullptr);
             EXPECT_EQ(sphere->polygonCount, 24);
             EXPECT_EQ(sphere->materialType, 3);
             ASSERT_EQ(sphere->textures.size(), 1u);
             EXPECT_EQ(sphere->textures[0].name, "Textures/a.png");
             EXPECT_EQ(v.extrasFlag, 2);
             ASSERT_EQ(v.animators.size(), 6u);
             EXPECT_EQ(v.animators[5].Kind(), 7);
             // A kind number can be held with no object behind it: Kind() still reports 7 while
             // Get() is null. Code that walks the animators has to allow for that null.
             EXPECT_EQ(v.animators[5].Get(), nullptr);
             const auto* texture = dynamic_cast<IrrTextureAnimator*>(v.animators[4].Get());
             ASSERT_NE(texture, nullptr);
             EXPECT_EQ(texture->textures, (std::vector<std::string>{"f1.png", "f2.png"}));
         }},
        {30, [](const Visage& v)
         {
             const auto* particles = dynamic_cast<IrrParticleSceneNodeParams*>(v.nodeParams.Get());
             ASSERT_NE(particles, nullptr);
             EXPECT_NE(dynamic_cast<IrrBoxEmitter*>(particles->emitter.Get()), nullptr);
             ASSERT_EQ(particles->affectors.size(), 5u);
             EXPECT_EQ(particles->affectors[4].Kind(), 9);
             // As with the animators, affector kind 9 keeps its number but has no object.
             EXPECT_EQ(particles->affectors[4].Get(), nullptr);
             EXPECT_EQ(particles->emitter.Get()->maxLifetime, 900);
         }},
        {31, [](const Visage& v)
         {
             const auto* skybox = dynamic_cast<IrrSkyboxSceneNodeParams*>(v.nodeParams.Get());
             ASSERT_NE(skybox, nullptr);
             EXPECT_EQ(skybox->faces[5], "bk.jpg");
         }},
        {40, [](const Visage& v) { EXPECT_EQ(As<WeaponSafetyVisage>(v).safetyOn, 1); }},
    };
    return checks;
}
} // namespace

TEST_P(VisageWireTest, EveryKindReadsItsGoldenBytesAndWritesThemAgain)
{
    const uint32_t feature = GetParam();
    for (const int type : AllKinds())
    {
        SCOPED_TRACE("kind " + std::to_string(type));
        const Bytes payload = KindRecord(type, feature);
        const VisageRef visage = ReadKind(type, payload);
        EXPECT_EQ(visage->VisageType(), type);
        CheckBase(*visage, feature);
        if (const auto check = OwnChecks().find(type); check != OwnChecks().end())
            check->second(*visage);
        // Comparing whole payloads also covers fields that have no value check above: one that is
        // read but not written back, or written in another order, changes the bytes.
        EXPECT_EQ(Written(*visage), payload);
    }
}

// Starts from a freshly created visage instead of prepared bytes, so it covers default values. The
// second write is compared with the first, which avoids needing an equality test for each kind.
TEST_P(VisageWireTest, EveryKindsDefaultsWriteWhatItsReaderTakesBack)
{
    for (const int type : AllKinds())
    {
        SCOPED_TRACE("kind " + std::to_string(type));
        const VisageRef fresh(Visage::CreateFromType(type));
        const Bytes written = Written(*fresh);
        const VisageRef again = ReadKind(type, written);
        EXPECT_EQ(Written(*again), written);
    }
}

// Every cut inside a kind's own fields fails with the reader's text, except the two kinds whose last
// fields are optional.
TEST_P(VisageWireTest, EveryKindCutInsideItsOwnFieldsIsRefused)
{
    const uint32_t feature = GetParam();
    for (const int type : AllKinds())
    {
        const Bytes payload = KindRecord(type, feature);
        // Own fields start where the base fields end, and the base must be measured under the same
        // feature word as the payload. Kind 18 starts one byte later, so the cut exactly at the
        // end of its base is not tried. A kind without own fields gives an empty loop.
        const size_t ownStart = Base(feature).size() + (type == 18 ? 1 : 0);
        for (size_t cut = ownStart; cut < payload.size(); ++cut)
        {
            SCOPED_TRACE("kind " + std::to_string(type) + " cut at " + std::to_string(cut));
            // Each cut gets a new visage, so fields filled before one failure cannot affect the
            // next attempt.
            const VisageRef visage(Visage::CreateFromType(type));
            BufIn in(payload.data(), static_cast<uint32_t>(cut));
            const std::string thrown = ThrownText([&] { visage->Unserialize(in); });
            const size_t missing = payload.size() - cut;
            // The last 4 bytes of kind 20 and the last 8 of kind 21 may be absent, wholly or in
            // part. For kind 20, a cut with 3 bytes missing reads without an error, while one with
            // 5 missing must throw.
            if ((type == 20 && missing <= 4) || (type == 21 && missing <= 8))
                EXPECT_EQ(thrown, "");
            else
                EXPECT_TRUE(thrown == kMessageTooShort || thrown == kStringNotTerminated) << thrown;
        }
    }
}

// Without this line the TEST_P bodies would not run. Three tests over four words give twelve runs.
INSTANTIATE_TEST_SUITE_P(FeatureWords, VisageWireTest, testing::ValuesIn(kFeatureWords));

// Cuts inside the base fields and the records, with what each does.
TEST(VisageTruncation, CutsInsideTheBaseFieldsAndRecords)
{
    const uint32_t saved = ServerFeaturesHigh.load();
    ServerFeaturesHigh = 0;
    const Bytes plain = Base(0);
    const Bytes sphere = KindRecord(25, 0);
    const Bytes mod = KindRecord(5, 0);
    const size_t textureName = plain.size() + 1 + 72 + 2 + 2 + 2; // inside "Textures/a.png"
    struct Cut
    {
        const char* what;
        int type;
        // Refers to one of the local payloads above, which must outlive the table.
        const Bytes& payload;
        size_t length;
        std::string thrown;
        // Compared only when no error is expected; the zeros in the failing rows are not checked.
        uint32_t remaining;
    };
    // Lengths count from the start of the record. With feature word 0 the id fills bytes 0 to 3
    // and the track count byte 4, so 5 + 13 ends 13 bytes into the first track. The base closes
    // with a four-byte length and three data bytes: size - 5 keeps half of that length, and size -
    // 1 keeps two of the three data bytes, which is why 2 remain.
    const Cut cuts[] = {
        {"inside the id", 0, plain, 2, kMessageTooShort, 0},
        {"before the track count", 0, plain, 4, kMessageTooShort, 0},
        {"inside the track", 0, plain, 5 + 13, kMessageTooShort, 0},
        {"inside the extra-data length", 0, plain, plain.size() - 5, kMessageTooShort, 0},
        // The length names more than is left: no extra data, the bytes stay.
        {"inside the extra data", 0, plain, plain.size() - 1, "", 2},
        {"inside a record's texture name", 25, sphere, textureName + 4, kStringNotTerminated, 0},
        {"before the record's kind fields", 25, sphere, plain.size() + 1 + RecordCommon().size(), kMessageTooShort, 0},
        {"a mod visage after its index fields", 5, mod, plain.size() + 4, kMessageTooShort, 0},
    };
    for (const Cut& cut : cuts)
    {
        SCOPED_TRACE(cut.what);
        const VisageRef visage(Visage::CreateFromType(cut.type));
        BufIn in(cut.payload.data(), static_cast<uint32_t>(cut.length));
        EXPECT_EQ(ThrownText([&] { visage->Unserialize(in); }), cut.thrown);
        if (cut.thrown.empty())
        {
            EXPECT_EQ(in.Remaining(), cut.remaining);
            EXPECT_EQ(visage->ExtraData().Length(), 0u);
        }
    }
    // The checks above use EXPECT, so a failed one still reaches this restore.
    ServerFeaturesHigh = saved;
}

TEST(VisageWriter, TrackPresenceBitsAreDerivedWhenFlagsAreZero)
{
    Visage::Animatrix exact;
    exact.positionFrom = {0, 0, 1e-9};
    EXPECT_EQ(exact.DerivedFlags(), 0x10u) << "positions: any non-zero component";
    Visage::Animatrix tolerant;
    // The same 1e-9 that sets the position bit above is ignored for a rotation. Scale is measured
    // from 1.0, its resting value, so 1e-7 away from it counts as unchanged.
    tolerant.rotationOffset = {0, 0, 1e-9};
    tolerant.scaleTo = 1.0 + 1e-7;
    EXPECT_EQ(tolerant.DerivedFlags(), 0u) << "rotations and scales: more than 1e-6 away";
    Visage::Animatrix some;
    some.minimumLevel = 2;
    some.missionId = 3;
    // Zero is a real change here, because the untouched colour is 0xFFFFFFFF, as the expected
    // bytes below show. The result 0x1804 is 0x1000 + 0x800 + 0x4, three bits for the three
    // changed fields.
    some.colourTo = 0;
    EXPECT_EQ(some.DerivedFlags(), 0x1804u);

    const uint32_t saved = ServerFeaturesHigh.load();
    ServerFeaturesHigh = 0;
    Visage visage;
    visage.visageId = 7;
    visage.animatrices.push_back(some);
    BufOut out;
    visage.Serialize(out);
    // The track's flags were left at zero, yet the derived 0x1804 goes on the wire. The optional
    // values that follow are only those the bits announce: the colour pair, level 2 and mission id
    // 3 with the byte after it. The closing zero is the length of the empty extra data.
    const Bytes expected = WireBytes().I32(7).I8(1).U32(0x1804).I32(0).I32(0).I16(0).U32(0xFFFFFFFF).U32(0)
                               .I32(2).I16(3).U8(255).I32(0);
    EXPECT_EQ(Bytes(out.Bytes().begin(), out.Bytes().end()), expected);
    ServerFeaturesHigh = saved;
}

TEST(VisageWriter, APlainRecordOfNineBytesAndTheMeshNodeOptionsFollowWhatIsWritten)
{
    const uint32_t saved = ServerFeaturesHigh.load();
    ServerFeaturesHigh = 0;
    // The shortest base record under feature word 0: four bytes of id, one for a track count of
    // zero and four for an extra-data length of zero.
    const Bytes plain = {0x07, 0, 0, 0, 0, 0, 0, 0, 0};
    Visage visage;
    BufIn in(plain.data(), static_cast<uint32_t>(plain.size()));
    visage.Unserialize(in);
    EXPECT_EQ(visage.visageId, 7);
    EXPECT_TRUE(visage.animatrices.empty());
    EXPECT_EQ(in.Remaining(), 0u);

    // A glow mode announces itself; the record's kind sets the animated bit.
    MeshNodeVisage mesh("Props/crate.obj", "Props/crate.png", "", "");
    mesh.glowMode = 3;
    // Deliberately disagrees with the rest of the object: the animated bit is set although the
    // node record is not of an animated kind, and the glow bit is missing although a glow mode is
    // set.
    mesh.options = MeshNodeVisage::kAnimatedMesh;
    BufOut out;
    mesh.Serialize(out);
    MeshNodeVisage again;
    BufIn reread(out.Bytes().data(), out.Length());
    again.Unserialize(reread);
    EXPECT_EQ(reread.Remaining(), 0u);
    // Exact equality proves both halves: the writer added the glow bit and dropped the animated
    // one.
    EXPECT_EQ(again.options, MeshNodeVisage::kHasGlowMode);
    EXPECT_EQ(again.glowMode, 3);
    EXPECT_EQ(again.materialMode, 1);
    EXPECT_EQ(again.nodeParams.Kind(), 1);
    ServerFeaturesHigh = saved;
}

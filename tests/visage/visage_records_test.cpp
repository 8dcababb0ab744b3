// The scene-node, animator, emitter and affector records: sizes, what a re-read keeps, holders without
// records, the clamps on values that size engine work and refused file names.
#include "net/bufio.h"
#include "net/server_globals.h"
#include "support/log_capture.h"
#include "support/thrown_text.h"
#include "support/wire_bytes.h"
#include "visage/kinds/node_kinds.h"
#include "visage/records/animator_records.h"
#include "visage/records/particle_records.h"
#include "visage_payloads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

using namespace visage_payloads;

namespace
{
// Records are counted, so the pointer gives back its share instead of deleting. A record that
// something else still holds then outlives the pointer.
struct ReleaseRecord
{
    void operator()(RefCounted* record) const { record->Release(); }
};
// Owns the one share that Create hands out; wrapping a borrowed pointer would release a share that
// was never taken.
template <typename T> using Held = std::unique_ptr<T, ReleaseRecord>;

Bytes Written(const IrrSceneNodeParams& record)
{
    BufOut out;
    record.Serialize(out);
    return {out.Bytes().begin(), out.Bytes().end()};
}

// Reads into the record as it stands rather than into a new one, so tests can call it twice on one
// record to see what the second read keeps.
void ReadAll(IrrSceneNodeParams& record, const Bytes& bytes)
{
    BufIn in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    record.Unserialize(in);
    EXPECT_EQ(in.Remaining(), 0u);
}

// The common part with empty lists (or negative counts).
Bytes CommonWith(int16_t materialType, int16_t textureCount, int16_t flagCount)
{
    // Nine doubles of value 1 are the transform. The two counts stand next to each other only
    // because no entries follow the first; a positive count would need its entries added between
    // them.
    WireBytes w;
    for (int i = 0; i < 9; ++i)
        w.F64(1);
    w.I16(materialType).I16(textureCount).I16(flagCount);
    return w;
}
// The common part with one texture of the name.
Bytes CommonWithTexture(const std::string& name)
{
    WireBytes w;
    for (int i = 0; i < 9; ++i)
        w.F64(1);
    // Material type -1, one texture, then the texture's own leading number 0 and its name. The
    // last 0 is the flag count, which comes after the texture entries.
    w.I16(-1).I16(1).I16(0).Str(name).I16(0);
    return w;
}
} // namespace

TEST(SceneNodeParams, AFreshRecordOfEveryKindRoundTripsAndKindZeroTakes78Bytes)
{
    for (int kind = 0; kind <= 11; ++kind)
    {
        SCOPED_TRACE(kind);
        Held<IrrSceneNodeParams> fresh(IrrSceneNodeParams::Create(kind));
        Held<IrrSceneNodeParams> again(IrrSceneNodeParams::Create(kind));
        // The second record is read from the first one's bytes and written again, so a field that
        // is written but not read back, or read in the wrong order, shows up as a difference.
        ReadAll(*again, Written(*fresh));
        EXPECT_EQ(Written(*again), Written(*fresh));
        // Writing takes no lasting share of the record.
        EXPECT_EQ(fresh->RefCount(), 1);
    }
    Held<IrrSceneNodeParams> plain(IrrSceneNodeParams::Create(0));
    // Nine doubles make 72 bytes; the material type and the two counts add 2 each, 78 in all.
    EXPECT_EQ(Written(*plain).size(), 72u + 2 + 2 + 2);
    // The factory answers an unknown kind with a plain record, never null. The holder tested below
    // differs: for the same kind 12 it keeps no record.
    Held<IrrSceneNodeParams> unknown(IrrSceneNodeParams::Create(12));
    EXPECT_TRUE(typeid(*unknown) == typeid(IrrSceneNodeParams));
}

TEST(SceneNodeParams, ANegativeMaterialTypeKeepsTheOneHeldAndCountsOfZeroOrLessEmptyTheLists)
{
    Held<IrrSceneNodeParams> record(IrrSceneNodeParams::Create(0));
    ReadAll(*record, RecordCommon());
    EXPECT_EQ(record->materialType, 3);
    ASSERT_EQ(record->textures.size(), 1u);
    // The same record is read again. The lists are replaced and the transform is overwritten,
    // scale 2 becoming 1, while the material type alone survives its -1.
    ReadAll(*record, CommonWith(-1, -3, 0));
    EXPECT_EQ(record->materialType, 3) << "-1 from a fresh writer never clears an earlier value";
    EXPECT_TRUE(record->textures.empty());
    EXPECT_TRUE(record->materialFlags.empty());
    EXPECT_EQ(record->scale, (Vector3d{1, 1, 1}));
}

TEST(SceneNodeParams, HolderKindsWithoutARecordWriteAndReadNothing)
{
    IrrSceneNodeParamDisposer holder;
    EXPECT_EQ(holder.Kind(), 0);
    ASSERT_NE(holder.Get(), nullptr);
    // A bare pointer without a share, good for comparing only while the holder still has the
    // record; SetKind(12) below lets go of it.
    IrrSceneNodeParams* kept = holder.Get();
    holder.SetKind(0);
    EXPECT_EQ(holder.Get(), kept) << "the same kind keeps its record";
    holder.SetKind(12);
    EXPECT_EQ(holder.Kind(), 12);
    EXPECT_EQ(holder.Get(), nullptr);
    BufOut out;
    holder.Write(out);
    // Not even the kind is written. Emitter and affector entries behave differently and keep their
    // kind on the wire.
    EXPECT_EQ(out.Length(), 0u);
    // A copy shares the record.
    IrrSceneNodeParamDisposer light(6);
    {
        const IrrSceneNodeParamDisposer copy = light;
        EXPECT_EQ(copy.Get(), light.Get());
        // Copying adds a share, so a change made through one holder is seen through the other. The
        // copy's end brings the count back to 1.
        EXPECT_EQ(light.Get()->RefCount(), 2);
    }
    EXPECT_EQ(light.Get()->RefCount(), 1);
}

TEST(SceneNodeParams, ParticleRecordsSkipEmittersAndAffectorsOfUnknownKinds)
{
    // One kind above the known ones and one negative, so both ends of the range check are covered.
    for (const int16_t emitterKind : {int16_t{7}, int16_t{-1}})
    {
        SCOPED_TRACE(emitterKind);
        IrrParticleSceneNodeParams record;
        // After the common part and the particle fields comes the emitter's kind alone, then two
        // affectors: kind 4 as a bare number and kind 1 with a colour and a time of 250. Entries
        // carry no length, so an unknown kind has to take exactly its two bytes or everything
        // after it shifts.
        const Bytes bytes = Join({CommonWith(-1, 0, 0), WireBytes().F64(5).F64(5).U8(1).U8(0).I16(emitterKind),
                                  WireBytes().I16(2).I16(4).I16(1).U32(0xFF000000).U32(250)});
        ReadAll(record, bytes);
        EXPECT_EQ(record.emitter.Get(), nullptr);
        // The unknown kind is remembered although there is no record; without it the bytes could
        // not be written back the same.
        EXPECT_EQ(record.emitter.Kind(), emitterKind);
        ASSERT_EQ(record.affectors.size(), 2u);
        // The unknown affector keeps its place in the list, so the count written later still
        // matches.
        EXPECT_EQ(record.affectors[0].Get(), nullptr);
        const auto* fade = dynamic_cast<IrrFadeOutAffector*>(record.affectors[1].Get());
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->fadeOutTime, 250u);
        EXPECT_EQ(Written(record), bytes);
    }
}

// Values that size the engine's work are kept in bounds by the readers.
TEST(SceneNodeParams, ValuesThatSizeEngineWorkAreClamped)
{
    IrrSkyDomeSceneNodeParams dome;
    // 32000 is cut to the upper bound and -5 raised to the lower one, each value on its own.
    ReadAll(dome, Join({CommonWith(-1, 0, 0), WireBytes().I16(32000).I16(-5).F64(1).F64(2)}));
    EXPECT_EQ(dome.horizontalResolution, IrrSkyDomeSceneNodeParams::kMaxResolution);
    EXPECT_EQ(dome.verticalResolution, IrrSkyDomeSceneNodeParams::kMinResolution);
    IrrSphereSceneNodeParams sphere;
    ReadAll(sphere, Join({CommonWith(-1, 0, 0), WireBytes().F64(5).I16(-1)}));
    EXPECT_EQ(sphere.polygonCount, IrrSphereSceneNodeParams::kMinPolygons);
    ReadAll(sphere, Join({CommonWith(-1, 0, 0), WireBytes().F64(5).I16(30000)}));
    EXPECT_EQ(sphere.polygonCount, IrrSphereSceneNodeParams::kMaxPolygons);

    // The values sent, then the values expected after reading.
    struct Rates
    {
        int16_t min, max;
        int32_t lifeMin, lifeMax;
        int16_t wantMin, wantMax;
        int32_t wantLifeMin, wantLifeMax;
    };
    // A negative rate becomes 0, and a maximum below its minimum is raised to it: 30 and 10 give
    // 30 and 30. Lifetimes are only kept from going below 0, so 5 and -1 give 5 and 0, with the
    // maximum left under the minimum. The third row is in range and passes unchanged.
    for (const Rates& rates : {Rates{-5, -1, -10, 20, 0, 0, 0, 20}, Rates{30, 10, 5, -1, 30, 30, 5, 0},
                               Rates{3, 9, 100, 200, 3, 9, 100, 200}})
    {
        IrrParticleEmitterDisposer emitter;
        const Bytes bytes = WireBytes()
                                .I16(0)
                                .F64(0).F64(1).F64(0)
                                .I16(rates.min).I16(rates.max).I32(rates.lifeMin).I32(rates.lifeMax)
                                .I16(0).U32(0).U32(0);
        BufIn in(bytes.data(), static_cast<uint32_t>(bytes.size()));
        emitter.Read(in);
        ASSERT_NE(emitter.Get(), nullptr);
        EXPECT_EQ(emitter.Get()->minParticlesPerSecond, rates.wantMin);
        EXPECT_EQ(emitter.Get()->maxParticlesPerSecond, rates.wantMax);
        EXPECT_EQ(emitter.Get()->minLifetime, rates.wantLifeMin);
        EXPECT_EQ(emitter.Get()->maxLifetime, rates.wantLifeMax);
    }

    IrrAnimatorDisposer fly;
    // Kind 1, two points of three doubles, a time of -2 and a flag. The time is read signed and
    // raised to 0.
    const Bytes flight = WireBytes().I16(1).F64(0).F64(0).F64(0).F64(1).F64(1).F64(1).I16(-2).U8(0);
    BufIn in(flight.data(), static_cast<uint32_t>(flight.size()));
    fly.Read(in);
    EXPECT_EQ(dynamic_cast<IrrFlyStraightAnimator*>(fly.Get())->timeForWay, 0);
}

TEST(SceneNodeParams, AnimatorEntriesOfUnknownKindsStayWithoutARecord)
{
    // Kind 7, then a rotation right after its kind.
    const Bytes bytes = WireBytes().I16(7).I16(3).F64(0).F64(90).F64(0);
    BufIn in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    IrrAnimatorDisposer first;
    IrrAnimatorDisposer second;
    // Both entries are read from one buffer in order; the second comes out right only if the first
    // stopped after its kind.
    first.Read(in);
    second.Read(in);
    EXPECT_EQ(first.Kind(), 7);
    EXPECT_EQ(first.Get(), nullptr);
    const auto* rotation = dynamic_cast<IrrRotationAnimator*>(second.Get());
    ASSERT_NE(rotation, nullptr);
    // 90 in y shows the reader was still in step after the entry without a record.
    EXPECT_EQ(rotation->rotationSpeed.y, 90.0);
    EXPECT_EQ(in.Remaining(), 0u);
}

// File names reach the engine's loaders only as names inside the data folder.
TEST(SceneNodeParams, FileNamesOutsideTheDataFolderAreRefusedWithOneWarningEach)
{
    struct Name
    {
        const char* name;
        bool kept;
    };
    // An absolute path, a drive prefix, a backslash and a path part that is exactly \"..\" are
    // refused. Two dots inside a longer name, as in a..b.png, are allowed, and an empty name
    // passes without a warning.
    const Name names[] = {{"Textures/ok.png", true},  {"", true},           {"/etc/passwd", false},
                          {"C:x.png", false},         {"a\\b.png", false},  {"Textures/../../x", false},
                          {"..", false},              {"a..b.png", true}};
    for (const Name& name : names)
    {
        SCOPED_TRACE(name.name);
        // A new capture for each name, so that warnings from earlier names are not counted again.
        LogCapture log;
        IrrMeshSceneNodeParams mesh;
        // The name is sent twice, as texture and as mesh file, hence two warnings for a refused
        // one.
        ReadAll(mesh, Join({CommonWithTexture(name.name), WireBytes().U8(0).U8(1).Str(name.name)}));
        EXPECT_EQ(mesh.textures.at(0).name, name.kept ? name.name : "");
        EXPECT_EQ(mesh.meshFile, name.kept ? name.name : "");
        EXPECT_EQ(log.Containing("refused the file name").size(), name.kept ? 0u : 2u);
    }
    // A skybox face and a flip-book frame go the same way.
    IrrSkyboxSceneNodeParams skybox;
    // All six faces are always on the wire, so unused ones are sent as empty names. The refused
    // one is the second, index 1.
    ReadAll(skybox, Join({CommonWith(-1, 0, 0), WireBytes().Str("up.jpg").Str("../dn.jpg").Str("").Str("").Str("").Str("")}));
    EXPECT_EQ(skybox.faces[1], "");
    IrrAnimatorDisposer flipBook;
    const Bytes frames = WireBytes().I16(4).I16(2).Str("f1.png").Str("/f2.png").I16(50).U8(1);
    BufIn in(frames.data(), static_cast<uint32_t>(frames.size()));
    flipBook.Read(in);
    // A refused frame stays in the list as an empty name, so the number of frames does not change.
    EXPECT_EQ(dynamic_cast<IrrTextureAnimator*>(flipBook.Get())->textures, (std::vector<std::string>{"f1.png", ""}));
}

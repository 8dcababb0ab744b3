// Loading meshes through the scene manager from several threads, the low-poly decider and jobs, and
// the welded copy that the OpenGL driver's simplification makes.

#include "support/engine_log.h"
#include "support/null_device.h"
#include "support/temp_folder.h"

#include <LowPolyThreadData.h>
#include <MeshWeld.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace irr;

namespace
{

// One square of two triangles whose shared corners are stored twice.
const char* SquareObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n";

// RecordingDecider is a free function with no test object to write to, so what it was asked and
// what it answers live in these two variables.
std::vector<std::string> Decided;
bool DeciderAnswer = false;

bool RecordingDecider(const io::path& fileName, scene::IAnimatedMesh* mesh)
{
    Decided.push_back(fileName.c_str());
    // EXPECT rather than ASSERT, because a failing ASSERT does a bare return, which cannot compile
    // in a function that returns bool.
    EXPECT_NE(mesh, nullptr);
    return DeciderAnswer;
}

struct MeshLoadingTest : testing::Test
{
    // Declared before scene, because members are initialised in this order and scene is read from
    // the device. The scene pointer is borrowed and ends with null.
    NullDevice null;
    scene::ISceneManager* scene = null.scene();
    TempFolder folder;

    // The two decider variables outlive a test, so they are put back here. With DeciderAnswer
    // false, loaded meshes get no low-poly mesh unless the test sets it to true first.
    void SetUp() override
    {
        Decided.clear();
        DeciderAnswer = false;
        scene->setLowPolyDecider(RecordingDecider);
    }

    std::string writeSquare(const std::string& name)
    {
        const std::string path = folder.File(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement. A
        // named stream could still hold unwritten text when the loader opens the path.
        std::ofstream(path) << SquareObj;
        return path;
    }
};

// A buffer of the vertex type V holding the square with its shared corners twice, plus one
// triangle that is flat after welding.
template <class V> scene::CMeshBuffer<V>* MakeSquareBuffer()
{
    // The new buffer starts with one reference, which passes to the caller, who has to drop it.
    auto* buffer = new scene::CMeshBuffer<V>;
    // Corners 0 and 3 are equal, and so are 2 and 4, so these six weld to four: 0, 1, 2 and 5.
    const f32 corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1.005f}};
    for (const auto& corner : corners)
    {
        V vertex;
        vertex.Pos.set(corner[0], corner[1], 0);
        vertex.Normal.set(0, 0, -1);
        vertex.Color = video::SColor(255, 10, 20, 30);
        vertex.TCoords.set(corner[0], corner[1]);
        buffer->Vertices.push_back(vertex);
    }
    buffer->Vertices.push_back(buffer->Vertices[5]); // the flat triangle's last corner
    // Triangles 0-1-2 and 3-4-5 form the square. In 3-5-6 the last two corners are equal, so
    // welding leaves it without area. Seven vertices and nine indices go in; four and six should
    // come out.
    for (u16 index : {0, 1, 2, 3, 4, 5, 3, 5, 6})
        buffer->Indices.push_back(index);
    return buffer;
}

} // namespace

TEST_F(MeshLoadingTest, ALoadedMeshIsCachedAndAskedAboutOnce)
{
    const std::string path = writeSquare("square.obj");
    scene::IAnimatedMesh* mesh = scene->getMesh(path.c_str());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(scene->getMesh(path.c_str()), mesh);
    // Two loads leave one entry, so the second was answered from the cache without asking the
    // decider again.
    EXPECT_EQ(Decided, std::vector<std::string>{path});
    EXPECT_EQ(mesh->getLowPolyMesh(), nullptr);
}

TEST_F(MeshLoadingTest, APickedMeshGetsALowPolyMeshEvenWhenTheDriverCannotSimplify)
{
    // The log has to exist before the load, since the error it counts is written while the mesh is
    // being loaded.
    EngineLog log(null.device);
    DeciderAnswer = true;
    const std::string path = writeSquare("picked.obj");

    scene::IAnimatedMesh* mesh = scene->getMesh(path.c_str());

    ASSERT_NE(mesh, nullptr);
    // the null driver simplifies nothing: the job gives up and leaves its target empty
    EXPECT_EQ(log.Count(ELL_ERROR, "Could create low poly mesh, see errors above:"), 1);
    // A failed job still leaves a target attached. Code that uses a low-poly mesh therefore has to
    // check for buffers as well as for null. These checks follow getMesh without a wait, so they
    // need the job to be over when it returns.
    ASSERT_NE(mesh->getLowPolyMesh(), nullptr);
    EXPECT_EQ(mesh->getLowPolyMesh()->getMeshBufferCount(), 0u);
    EXPECT_EQ(scene->getMeshCache()->getMeshByName(path.c_str()), mesh);
}

TEST_F(MeshLoadingTest, MissingAndNullFilesLoadNothing)
{
    EngineLog log(null.device);
    // The cast selects the overload that takes an open file. A null file is turned away without a
    // log line, unlike a path that cannot be opened.
    EXPECT_EQ(scene->getMesh(static_cast<io::IReadFile*>(nullptr)), nullptr);
    EXPECT_TRUE(log.lines.empty());

    EXPECT_EQ(scene->getMesh(folder.File("absent.obj").c_str()), nullptr);
    EXPECT_EQ(log.Count(ELL_ERROR, "Could not load mesh, because file could not be opened: "), 1);
    // The decider is asked about loaded meshes only; neither failed request reached it.
    EXPECT_TRUE(Decided.empty());
}

TEST_F(MeshLoadingTest, ThreadsLoadMeshesBesideEachOther)
{
    const int threadCount = 4, perThread = 8;
    std::vector<std::string> paths;
    for (int i = 0; i < threadCount * perThread; ++i)
        paths.push_back(writeSquare("square" + std::to_string(i) + ".obj"));
    // Taken before the threads start, so that meshes already in the cache do not upset the final
    // count.
    const u32 cached = scene->getMeshCache()->getMeshCount();

    // Sized in advance so that threads write to separate elements and the vector never
    // reallocates. Growing it from the threads would need a lock.
    std::vector<scene::IAnimatedMesh*> loaded(paths.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Thread t takes the eight paths from t * 8, so thread 3 loads 24 to 31 and no
                // path is loaded twice. The lambda copies t because the loop goes on changing it.
                for (int i = t * perThread; i < (t + 1) * perThread; ++i)
                    loaded[i] = scene->getMesh(paths[i].c_str());
            });
    for (std::thread& thread : threads)
        thread.join();

    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(scene->getMeshCache()->getMeshByName(paths[i].c_str()), loaded[i]) << paths[i];
    // All 32 paths differ, so the cache must grow by exactly 32; a lost or doubled insertion would
    // show here.
    EXPECT_EQ(scene->getMeshCache()->getMeshCount(), cached + paths.size());
}

TEST(LowPolyJob, AsksForTheFullCountUnlessToldToReduce)
{
    // The target count is worked out from numbers alone, so the job needs no driver or meshes
    // here.
    scene::LowPolyThreadData job(nullptr, nullptr, nullptr, "job");
    const struct
    {
        // When reducing, 500 vertices ask for a quarter at level 0 (125) and half at level 1
        // (250). A quarter of 101 would be 25, but the request does not go below 30, and even 20
        // vertices ask for 30. A mesh of 80 keeps its 80. With keepFullCount the number comes back
        // unchanged, even 20.
        u32 vertices;
        bool keepFullCount;
        s32 level;
        u32 asked;
    } cases[] = {
        {500, true, 0, 500},  {50, true, 0, 50},  {20, true, 0, 20},  {500, false, 0, 125},
        {500, false, 1, 250}, {80, false, 0, 80}, {20, false, 0, 30}, {101, false, 0, 30},
    };
    for (const auto& entry : cases)
    {
        job.KeepFullCount = entry.keepFullCount;
        job.Level = entry.level;
        EXPECT_EQ(job.getTargetVertexCount(entry.vertices), entry.asked)
            << entry.vertices << " " << entry.level;
    }
}

TEST(LowPolyJob, RunLetsGoOfWhatItHeld)
{
    NullDevice null;
    scene::SAnimatedMesh* source = new scene::SAnimatedMesh;
    scene::SMesh* mesh = new scene::SMesh;
    scene::IMeshBuffer* buffer = MakeSquareBuffer<video::S3DVertex>();
    mesh->addMeshBuffer(buffer);
    // The mesh took its own reference when the buffer was added, so the creator's is given up
    // here. The same happens with mesh below, which leaves source as the owner of the whole chain.
    buffer->drop();
    source->addMesh(mesh);
    mesh->drop();
    scene::SAnimatedMesh* target = new scene::SAnimatedMesh;

    auto* job = new scene::LowPolyThreadData(null.driver(), source, target, "ship.obj");
    // One reference is the test's and one the job's, so the source stays alive until the job has
    // run.
    EXPECT_EQ(source->getReferenceCount(), 2);
    job->run();
    // run clears the pointers itself and does not wait for the job's deletion. The job object
    // stays valid afterwards, and the test still has to drop it.
    EXPECT_EQ(job->Source, nullptr);
    EXPECT_EQ(job->Target, nullptr);
    EXPECT_EQ(job->Driver, nullptr);
    EXPECT_EQ(source->getReferenceCount(), 1);
    EXPECT_EQ(target->getReferenceCount(), 1);
    EXPECT_EQ(target->getMeshBufferCount(), 0u); // the null driver simplifies nothing
    job->drop();
    source->drop();
    target->drop();
}

TEST(MeshWeld, TheCopyKeepsTheVertexTypeAndEveryCoordinate)
{
    // Takes over both buffers and drops them at the end. Being generic, it reaches the typed
    // Vertices of each buffer type; extra then checks the fields that only this type has. A
    // failing ASSERT leaves just this lambda, so the later vertex types are still tested.
    auto check = [](auto* source, auto* destination, auto&& extra)
    {
        SCOPED_TRACE(int(source->getVertexType()));
        ASSERT_TRUE(scene::appendWeldedCopy(source, destination));
        // six corners welded to four, the flat triangle dropped
        ASSERT_EQ(destination->getVertexCount(), 4u);
        EXPECT_EQ(destination->getIndexCount(), 6u);
        // Indices must be renumbered for the shorter vertex list: the source uses values up to 6,
        // the copy only 0 to 3.
        for (u32 i = 0; i < destination->getIndexCount(); ++i)
            EXPECT_LT(destination->getIndices()[i], 4u);
        for (u32 i = 0; i < 4; ++i)
            extra(destination->Vertices[i]);
        source->drop();
        destination->drop();
    };

    auto* tangents = MakeSquareBuffer<video::S3DVertexTangents>();
    for (u32 i = 0; i < tangents->getVertexCount(); ++i)
        tangents->Vertices[i].Tangent.set(1, 0, 0), tangents->Vertices[i].Binormal.set(0, 1, 0);
    check(tangents, new scene::SMeshBufferTangents,
          [](const video::S3DVertexTangents& vertex)
          {
              EXPECT_EQ(vertex.Tangent, core::vector3df(1, 0, 0));
              EXPECT_EQ(vertex.Binormal, core::vector3df(0, 1, 0));
          });

    auto* lightMapped = MakeSquareBuffer<video::S3DVertex2TCoords>();
    // The second set is derived from the first, so equal corners stay equal and still weld. It
    // also lets the check work out the expected value from the vertex itself: corner (1, 1) must
    // carry (2, 2).
    for (u32 i = 0; i < lightMapped->getVertexCount(); ++i)
        lightMapped->Vertices[i].TCoords2 = lightMapped->Vertices[i].TCoords * 2.f;
    check(lightMapped, new scene::SMeshBufferLightMap,
          [](const video::S3DVertex2TCoords& vertex)
          {
              EXPECT_EQ(vertex.TCoords2, vertex.TCoords * 2.f);
              EXPECT_EQ(vertex.Color, video::SColor(255, 10, 20, 30));
          });

    check(MakeSquareBuffer<video::S3DVertex4TCoords>(), new scene::SMeshBuffer4TCoords,
          [](const video::S3DVertex4TCoords& vertex)
          { EXPECT_EQ(vertex.Normal, core::vector3df(0, 0, -1)); });
}

TEST(MeshWeld, RefusesADestinationOfAnotherVertexType)
{
    auto* source = MakeSquareBuffer<video::S3DVertexTangents>();
    auto* destination = new scene::SMeshBuffer;
    // The types are compared before anything is written, so a refused destination stays empty and
    // can be used for the next copy.
    EXPECT_FALSE(scene::appendWeldedCopy(source, destination));
    EXPECT_EQ(destination->getVertexCount(), 0u);

    // only the part to draw is copied
    auto* standard = MakeSquareBuffer<video::S3DVertex>();
    // Three indices cover just triangle 0-1-2. Its corners all differ, so three vertices are
    // copied out of the seven.
    standard->setIndexCountToDraw(3);
    EXPECT_TRUE(scene::appendWeldedCopy(standard, destination));
    EXPECT_EQ(destination->getVertexCount(), 3u);
    source->drop();
    destination->drop();
    standard->drop();
}

// The Direct3D 9 driver's mesh simplification: the D3DX steps (Wine's own where it has them; the
// simplification itself is recorded), the out-of-memory count, refused sources and the weld used
// without D3DX.
#include "direct3d9_test_device.h"

#include <D3D9DeviceChoices.h>
#include <D3DXEntryPoints.h>
#include <MeshWeld.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::D3DX;
using irr::video::D3DXEntryPoints;

//! 8 x 8 grid points, 98 triangles; the second triangle of each of the first quads uses copies of
//! its corners (vertices 64 to 99), which welding joins again: 100 vertices, 64 after the weld.
//! vertex(x, y) makes the vertex of a grid point.
template <typename Buffer, typename MakeVertex>
Buffer* GridWithCopiesOf(MakeVertex vertex)
{
    // The new buffer carries one reference, which passes to the caller, who has to drop it.
    auto* buffer = new Buffer();
    const int side = 8;
    const int copies = 36;
    for (int i = 0; i < side * side + copies; ++i)
    {
        // Vertices 64 to 99 wrap round to points 0 to 35: vertex 70 is point 6 again, at (6, 0).
        const int point = i % (side * side);
        buffer->Vertices.push_back(vertex(irr::f32(point % side), irr::f32(point / side), irr::f32(side)));
    }
    // Gives the index of a point's copy where there is one: 9 becomes 73, while 40 has no copy and
    // stays 40.
    auto copyOf = [&](int vertex) { return irr::u16(vertex < copies ? vertex + side * side : vertex); };
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
        {
            // The first quad gives the triangles (0, 8, 1) and (65, 72, 73). They share an edge in
            // space but no index, until the weld turns the second into (1, 8, 9).
            const int corner = y * side + x;
            for (int vertex : {corner, corner + side, corner + 1})
                buffer->Indices.push_back(irr::u16(vertex));
            for (int vertex : {corner + 1, corner + side, corner + side + 1})
                buffer->Indices.push_back(copyOf(vertex));
        }
    return buffer;
}

irr::scene::SMeshBuffer* GridWithCopies()
{
    // Every attribute follows from the grid point alone, so a copy equals its original in full and
    // the weld may join them.
    return GridWithCopiesOf<irr::scene::SMeshBuffer>([](irr::f32 x, irr::f32 y, irr::f32 side) {
        return irr::video::S3DVertex(x, y, 0, 0, 0, 1, irr::video::SColor(255, 255, 255, 255), x / side, y / side);
    });
}

//! What the recording simplification was asked.
struct SimplifyCall
{
    int calls = 0;
    DWORD meshVertices = 0;
    DWORD minimumVertices = 0;
    DWORD options = 0;
    // Set if either kind of weight was passed, per attribute or per vertex.
    bool weights = false;
};
// Global because a D3DX function has no parameter through which a test could hand in its own
// record. Reset it before a call whose count matters.
SimplifyCall Recorded;

//! Records the call and answers with the mesh it was given.
HRESULT WINAPI RecordingSimplifyMesh(ID3DXMesh* mesh, const DWORD*, const D3DXATTRIBUTEWEIGHTS* attributeWeights,
                                     const FLOAT* vertexWeights, DWORD minimum, DWORD options, ID3DXMesh** result)
{
    ++Recorded.calls;
    Recorded.meshVertices = mesh->GetNumVertices();
    Recorded.minimumVertices = minimum;
    Recorded.options = options;
    Recorded.weights = attributeWeights != nullptr || vertexWeights != nullptr;
    // The mesh goes out as a second result, so it needs a reference of its own; otherwise
    // releasing both input and result would release it once too often.
    mesh->AddRef();
    *result = mesh;
    return D3D_OK;
}

// Wine's D3DX answers E_NOTIMPL for some mesh functions: there, these stand in with what a clean,
// valid mesh gives (the mesh itself, its adjacency unchanged).
D3DXEntryPoints RealD3DX = {};

// Asks the real function first and steps in only for E_NOTIMPL, so any other success or failure
// reaches the driver unchanged.
HRESULT WINAPI CleanMeshWhereWineCannot(D3DXCLEANTYPE type, ID3DXMesh* mesh, const DWORD* adjacency, ID3DXMesh** cleaned,
                                        DWORD* adjacencyOut, ID3DXBuffer** errors)
{
    const HRESULT answer = RealD3DX.cleanMesh(type, mesh, adjacency, cleaned, adjacencyOut, errors);
    if (answer != E_NOTIMPL)
        return answer;
    mesh->AddRef();
    *cleaned = mesh;
    // Adjacency holds three entries per triangle, so the 98 triangles of the grid take 294.
    std::copy(adjacency, adjacency + mesh->GetNumFaces() * 3, adjacencyOut);
    return D3D_OK;
}

// Turns E_NOTIMPL alone into success; a mesh that the real check rejects stays rejected.
HRESULT WINAPI ValidMeshWhereWineCannot(ID3DXMesh* mesh, const DWORD* adjacency, ID3DXBuffer** errors)
{
    const HRESULT answer = RealD3DX.validMesh(mesh, adjacency, errors);
    return answer == E_NOTIMPL ? D3D_OK : answer;
}

// The flags of the latest optimizeMesh call, kept so that a test can check which ordering the
// driver asked for.
DWORD OptimiseFlags = 0;

HRESULT OptimizeWhereWineCannot(ID3DXMesh* mesh, DWORD flags, const DWORD* adjacency, ID3DXMesh** optimised)
{
    // Noted before the real call, so the flags are known whichever way it ends.
    OptimiseFlags = flags;
    const HRESULT answer = RealD3DX.optimizeMesh(mesh, flags, adjacency, optimised);
    if (answer != E_NOTIMPL)
        return answer;
    mesh->AddRef();
    *optimised = mesh;
    return D3D_OK;
}

// This and the next four functions each replace one D3DX entry point, so that a test can break a
// single step while the others go on working.
HRESULT WINAPI CleanFails(D3DXCLEANTYPE, ID3DXMesh*, const DWORD*, ID3DXMesh**, DWORD*, ID3DXBuffer**)
{
    return E_FAIL;
}

HRESULT WINAPI ValidFails(ID3DXMesh*, const DWORD*, ID3DXBuffer**)
{
    return E_FAIL;
}

HRESULT WINAPI WeldFails(ID3DXMesh*, DWORD, const D3DXWELDEPSILONS*, const DWORD*, DWORD*, DWORD*, ID3DXBuffer**)
{
    return E_FAIL;
}

HRESULT WINAPI SimplifyFails(ID3DXMesh*, const DWORD*, const D3DXATTRIBUTEWEIGHTS*, const FLOAT*, DWORD, DWORD,
                             ID3DXMesh**)
{
    return E_FAIL;
}

HRESULT OptimizeFails(ID3DXMesh*, DWORD, const DWORD*, ID3DXMesh**)
{
    return E_FAIL;
}

// Replaces createMeshFVF. The null result leaves the caller no mesh to release.
HRESULT WINAPI OutOfMemory(DWORD, DWORD, DWORD, DWORD, IDirect3DDevice9*, ID3DXMesh** mesh)
{
    *mesh = nullptr;
    return E_OUTOFMEMORY;
}

class MeshSimplification : public EngineDeviceTest
{
protected:
    void SetUp() override
    {
        EngineDeviceTest::SetUp();
        // Forgets what was logged while the device was set up, because several tests expect an
        // empty log.
        log_.lines.clear();
        saved_ = D3DX();
        RealD3DX = saved_;
        D3DX().cleanMesh = CleanMeshWhereWineCannot;
        D3DX().validMesh = ValidMeshWhereWineCannot;
        D3DX().optimizeMesh = OptimizeWhereWineCannot;
        OptimiseFlags = 0;
        D3DX().simplifyMesh = RecordingSimplifyMesh;
        Recorded = {};
    }
    void TearDown() override
    {
        D3DX() = saved_;
        if (source_)
            source_->drop();
        if (result_)
            result_->drop();
        EngineDeviceTest::TearDown();
    }
    // Makes the destination on first use and keeps it for later calls. A test that needs an empty
    // one drops result_ and sets it to null first. The returned buffer still belongs to the
    // fixture.
    irr::scene::SMeshBuffer* simplify(irr::u32 target)
    {
        if (!result_)
            result_ = new irr::scene::SMeshBuffer();
        driver_->simplifyMesh(source_, result_, target);
        return result_;
    }

    D3DXEntryPoints saved_ = {};
    irr::scene::SMeshBuffer* source_ = GridWithCopies();
    irr::scene::SMeshBuffer* result_ = nullptr;
};

// The source has 100 vertices. Targets from 98 up stop after the weld and the ordering, while 97
// also runs the simplification.
TEST_F(MeshSimplification, SimplifiesOnlyForARealReductionOfTheWeldedMesh)
{
    ASSERT_TRUE(saved_.hasMeshFunctions()) << "D3DX is not there";
    struct Case
    {
        irr::u32 target;
        bool simplified;
    };
    for (const Case& c : {Case{100, false}, Case{150, false}, Case{99, false}, Case{98, false}, Case{97, true}})
    {
        SCOPED_TRACE(c.target);
        Recorded = {};
        if (result_)
            result_->drop();
        result_ = nullptr;
        const irr::scene::SMeshBuffer* result = simplify(c.target);
        // Holds for the simplified case too, because the recorder returns the mesh it was given.
        EXPECT_EQ(Recorded.calls, c.simplified ? 1 : 0);
        // Cleaned, welded and ordered: every triangle kept, its corners joined again.
        EXPECT_EQ(result->getIndexCount(), source_->getIndexCount());
        EXPECT_EQ(result->getVertexCount(), 64u);
        EXPECT_EQ(OptimiseFlags, DWORD(D3DXMESHOPT_VERTEXCACHE));
        if (c.simplified)
        {
            EXPECT_EQ(Recorded.meshVertices, 64u);
            // The target's share of the source's 100 vertices is applied to the 64 welded ones: 64
            // * 0.97 = 62.08, cut to 62.
            EXPECT_EQ(Recorded.minimumVertices, DWORD(64 * (97.f / 100.f)));
            EXPECT_EQ(Recorded.options, DWORD(D3DXMESHSIMP_VERTEX));
            EXPECT_FALSE(Recorded.weights);
        }
    }
    // The message is evaluated only when the check fails, so front() isn't reached with an empty
    // list.
    EXPECT_TRUE(log_.lines.empty()) << log_.lines.front().text;
}

TEST_F(MeshSimplification, FourLayerVerticesKeepEveryLayerThroughTheD3DXMesh)
{
    using irr::video::S3DVertex4TCoords;
    // Each layer's coordinates tell the layer and the point.
    irr::scene::SMeshBuffer4TCoords* source =
        GridWithCopiesOf<irr::scene::SMeshBuffer4TCoords>([](irr::f32 x, irr::f32 y, irr::f32 side) {
            // Offsets of 10, 20 and 30 set the layers apart: point (3, 2) has (13, 2), (23, 2) and
            // (33, 2). A swapped or lost layer gives a vertex the source doesn't have.
            return S3DVertex4TCoords({x, y, 0}, {0, 0, 1}, irr::video::SColor(255, 255, 255, 255),
                                     {x / side, y / side}, {x + 10, y}, {x + 20, y}, {x + 30, y});
        });
    irr::scene::SMeshBuffer4TCoords result;
    driver_->simplifyMesh(source, &result, 100);
    EXPECT_EQ(result.getVertexCount(), 64u);
    EXPECT_EQ(result.getIndexCount(), source->getIndexCount());
    for (irr::u32 i = 0; i < result.getVertexCount(); ++i)
    {
        const S3DVertex4TCoords& vertex = result.Vertices[i];
        // The weld may reorder vertices, so each is searched for in the source rather than
        // compared by position; linear_search returns -1 if nothing matches.
        EXPECT_GE(source->Vertices.linear_search(vertex), 0)
            << "vertex " << i << " at " << vertex.Pos.X << ", " << vertex.Pos.Y << ", " << vertex.Pos.Z;
    }
    EXPECT_TRUE(log_.lines.empty()) << log_.lines.front().text;
    source->drop();
}

// Whichever step fails, the destination must hold the same mesh as appendWeldedCopy makes, index
// for index, and the log must name the step.
TEST_F(MeshSimplification, AFailedD3DXStepLeavesTheWeldedCopy)
{
    irr::scene::SMeshBuffer welded;
    ASSERT_TRUE(irr::scene::appendWeldedCopy(source_, &welded));
    struct Case
    {
        const char* step;
        // Patches one entry of the table; a lambda without captures converts to this plain
        // function pointer.
        void (*fail)(D3DXEntryPoints&);
        // Compared with the driver's log text, so the spelling here has to follow the driver's.
        const char* line;
    };
    const Case cases[] = {
        {"clean", [](D3DXEntryPoints& d3dx) { d3dx.cleanMesh = CleanFails; }, "Unable to clean the mesh."},
        {"check", [](D3DXEntryPoints& d3dx) { d3dx.validMesh = ValidFails; }, "Error validating the mesh."},
        {"weld", [](D3DXEntryPoints& d3dx) { d3dx.weldVertices = WeldFails; }, "Unable to gemerate weld the mesh."},
        {"simplify", [](D3DXEntryPoints& d3dx) { d3dx.simplifyMesh = SimplifyFails; },
         "Unable to gemerate the simplified mesh."},
        {"order", [](D3DXEntryPoints& d3dx) { d3dx.optimizeMesh = OptimizeFails; }, "Unable to optimised the mesh."},
    };
    const D3DXEntryPoints working = D3DX();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        D3DX() = working;
        c.fail(D3DX());
        log_.lines.clear();
        if (result_)
            result_->drop();
        result_ = nullptr;
        // A target of 40 is well below the welded 64, so the run gets as far as the simplify and
        // order steps.
        const irr::scene::SMeshBuffer* result = simplify(40);
        EXPECT_TRUE(log_.has(c.line));
        ASSERT_EQ(result->getVertexCount(), welded.getVertexCount());
        ASSERT_EQ(result->getIndexCount(), welded.getIndexCount());
        for (irr::u32 i = 0; i < welded.getIndexCount(); ++i)
            EXPECT_EQ(result->Indices[i], welded.Indices[i]);
    }
}

TEST_F(MeshSimplification, NothingToDrawAppendsNothingAndLogsNothing)
{
    source_->setIndexCountToDraw(0);
    EXPECT_EQ(simplify(40)->getVertexCount(), 0u);
    // Lifts the index limit again, so that in the second call the vertex count alone is zero.
    source_->setIndexCountToDraw(-1);
    source_->setVertexCountToDraw(0);
    EXPECT_EQ(simplify(40)->getVertexCount(), 0u);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(MeshSimplification, ThirtyTwoBitIndicesAreRefusedWithTheDestinationUnchanged)
{
    // The same 100 vertices would fit 16-bit indices, so the refusal comes from the index type and
    // not from the size.
    irr::scene::CDynamicMeshBuffer wide(irr::video::EVT_STANDARD, irr::video::EIT_32BIT);
    for (irr::u32 i = 0; i < source_->getVertexCount(); ++i)
        wide.getVertexBuffer().push_back(source_->Vertices[i]);
    for (irr::u32 i = 0; i < source_->getIndexCount(); ++i)
        wide.getIndexBuffer().push_back(source_->Indices[i]);
    irr::scene::CDynamicMeshBuffer result(irr::video::EVT_STANDARD, irr::video::EIT_16BIT);
    driver_->simplifyMesh(&wide, &result, 40);
    EXPECT_EQ(result.getVertexCount(), 0u);
    EXPECT_TRUE(log_.has("Cannot simplify a mesh buffer with 32-bit indices"));
}

TEST_F(MeshSimplification, TheFirstOutOfMemoryFailureOfEveryHundredAndOneMarksTheDeviceLost)
{
    // The count is global and outlives a test, so it is zeroed here and again at the end.
    irr::video::D3D9SimplifyOutOfMemoryFailures = 0;
    D3DX().createMeshFVF = OutOfMemory;
    simplify(40);
    EXPECT_TRUE(driver_->isDeviceLost());
    EXPECT_TRUE(log_.has("Low remaining Video memory"));
    EXPECT_TRUE(log_.has("drawMeshBuffer:"));
    // The next frame resets the device.
    ASSERT_TRUE(driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0)));
    ASSERT_TRUE(driver_->endScene());
    ASSERT_FALSE(driver_->isDeviceLost());
    // Failures 2 to 101 are a hundred calls that leave the device unmarked; the call after the
    // loop is number 102, the first of the next hundred and one.
    for (int failure = 2; failure <= 101; ++failure)
        simplify(40);
    EXPECT_FALSE(driver_->isDeviceLost());
    simplify(40);
    EXPECT_TRUE(driver_->isDeviceLost());
    // Unlike a failure in the later steps, running out of memory leaves no welded copy behind.
    EXPECT_EQ(result_->getVertexCount(), 0u);
    irr::video::D3D9SimplifyOutOfMemoryFailures = 0;
}

TEST_F(MeshSimplification, WithoutD3DXTheWeldMakesTheSameMesh)
{
    D3DX() = irr::video::loadD3DXEntryPoints("quorvane-no-such-module.dll");
    ASSERT_FALSE(D3DX().hasMeshFunctions());
    irr::scene::SMeshBuffer welded;
    ASSERT_TRUE(irr::scene::appendWeldedCopy(source_, &welded));
    const irr::scene::SMeshBuffer* result = simplify(40);
    ASSERT_EQ(result->getVertexCount(), welded.getVertexCount());
    EXPECT_EQ(result->getVertexCount(), 64u);
    ASSERT_EQ(result->getIndexCount(), welded.getIndexCount());
    for (irr::u32 i = 0; i < welded.getIndexCount(); ++i)
        EXPECT_EQ(result->Indices[i], welded.Indices[i]);
}

} // namespace
} // namespace qv::d3d9_tests

// Mesh and mesh-buffer additions: counts to draw, the link slot, the added vertex types, names
// and low-poly meshes.

#include "support/held.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

using namespace irr;

namespace
{

// Returns a new buffer whose one reference belongs to the caller. Vertex i lies at X = i, so a
// test can tell which vertex it reads. The vertex count must not be 0 when indices are asked for,
// since it is the divisor below.
scene::SMeshBuffer* MakeBuffer(u32 vertices, u32 indices)
{
    scene::SMeshBuffer* buffer = new scene::SMeshBuffer;
    for (u32 i = 0; i < vertices; ++i)
        buffer->Vertices.push_back(
            video::S3DVertex(f32(i), 0, 0, 0, 0, 1, video::SColor(255, 255, 255, 255), 0, 0));
    // Indices wrap round the vertices: 40 and 60 give 0 to 39, then 0 to 19, which makes 20
    // triangles.
    for (u32 i = 0; i < indices; ++i)
        buffer->Indices.push_back(u16(i % vertices));
    return buffer;
}

} // namespace

TEST(MeshBuffer, NewBuffersDrawEverythingFromTheirArrays)
{
    // Only the first buffer has content. The other two are empty, so their counts to draw must
    // come out as 0.
    Held<scene::IMeshBuffer> buffers[] = {
        Held<scene::IMeshBuffer>(MakeBuffer(40, 60)),
        Held<scene::IMeshBuffer>(new scene::SSkinMeshBuffer),
        Held<scene::IMeshBuffer>(new scene::CDynamicMeshBuffer(video::EVT_2TCOORDS, video::EIT_16BIT)),
    };
    for (const Held<scene::IMeshBuffer>& buffer : buffers)
    {
        EXPECT_EQ(buffer->getVertexCountToDraw(), buffer->getVertexCount());
        EXPECT_EQ(buffer->getIndexCountToDraw(), buffer->getIndexCount());
        EXPECT_EQ(buffer->getHardwareBufferLink(), nullptr);
        EXPECT_EQ(buffer->getHardwareMappingHint_Vertex(), scene::EHM_DYNAMIC);
        EXPECT_EQ(buffer->getHardwareMappingHint_Index(), scene::EHM_DYNAMIC);
    }
}

TEST(MeshBuffer, CountsToDrawAreClampedToTheArrays)
{
    Held<scene::SMeshBuffer> buffer(MakeBuffer(40, 60));
    // The change IDs are compared with these starting values, as filling the buffer may have moved
    // them already.
    const u32 vertexChanges = buffer->getChangedID_Vertex();
    const u32 indexChanges = buffer->getChangedID_Index();
    buffer->setVertexCountToDraw(12);
    buffer->setIndexCountToDraw(18);
    EXPECT_EQ(buffer->getVertexCountToDraw(), 12u);
    EXPECT_EQ(buffer->getIndexCountToDraw(), 18u);
    // A new count to draw is a change of its own array alone. Drivers compare these IDs to decide
    // whether a hardware buffer has to be filled again.
    EXPECT_EQ(buffer->getChangedID_Vertex(), vertexChanges + 1);
    EXPECT_EQ(buffer->getChangedID_Index(), indexChanges + 1);

    buffer->setVertexCountToDraw(12); // unchanged: no change of the vertex data
    EXPECT_EQ(buffer->getChangedID_Vertex(), vertexChanges + 1);
    buffer->setVertexCountToDraw(13);
    EXPECT_EQ(buffer->getChangedID_Vertex(), vertexChanges + 2);
    EXPECT_EQ(buffer->getChangedID_Index(), indexChanges + 1);

    // Beyond the array: dropped at the first reading, so the grown buffer draws everything.
    buffer->setVertexCountToDraw(50);
    EXPECT_EQ(buffer->getVertexCountToDraw(), 40u);
    for (int i = 0; i < 20; ++i)
        buffer->Vertices.push_back(video::S3DVertex());
    // 40 + 20 = 60. A result of 40 would mean that the clamped count had been stored, and 50 that
    // the request had survived the first reading.
    EXPECT_EQ(buffer->getVertexCountToDraw(), 60u);

    // A negative count means the whole array, while 0 below is a real count that draws nothing.
    buffer->setIndexCountToDraw(-7);
    EXPECT_EQ(buffer->getIndexCountToDraw(), 60u);
    buffer->setIndexCountToDraw(0);
    EXPECT_EQ(buffer->getIndexCountToDraw(), 0u);
}

TEST(MeshBuffer, AppendGoesAfterTheWholeArrayWhateverIsDrawn)
{
    Held<scene::SMeshBuffer> buffer(MakeBuffer(40, 60));
    buffer->setVertexCountToDraw(12);
    video::S3DVertex extra[4];
    const u16 indices[6] = {0, 1, 2, 2, 3, 0};
    // The new indices are shifted by the 40 vertices in the array, not by the 12 drawn: 0, 1, 2,
    // 2, 3, 0 become 40, 41, 42, 42, 43, 40. The first and the last of them are checked below.
    buffer->append(extra, 4, indices, 6);
    EXPECT_EQ(buffer->getVertexCount(), 44u);
    EXPECT_EQ(buffer->Vertices[39].Pos.X, 39.f);
    EXPECT_EQ(buffer->Indices[60], 40);
    EXPECT_EQ(buffer->Indices[65], 40);
    // Appending leaves the count to draw alone, so the added vertices stay undrawn until it is
    // raised.
    EXPECT_EQ(buffer->getVertexCountToDraw(), 12u);
}

TEST(MeshBuffer, VertexTypesKeepTheirValuesAndSizes)
{
    // Plain numbers on purpose of the check: comparing with the enumerators would not notice a
    // type inserted before them.
    EXPECT_EQ(Held<scene::IMeshBuffer>(new scene::SMeshBuffer3TCoords)->getVertexType(), 2);
    EXPECT_EQ(Held<scene::IMeshBuffer>(new scene::SMeshBuffer4TCoords)->getVertexType(), 3);
    EXPECT_EQ(Held<scene::IMeshBuffer>(new scene::SMeshBufferTangents)->getVertexType(), 4);
    // A plain vertex takes 36 bytes. Two more coordinate pairs of 8 bytes make 52, three make 60,
    // and so do the two 12-byte vectors of the tangent type.
    EXPECT_EQ(video::getVertexPitchFromType(video::EVT_3TCOORDS), 52u);
    EXPECT_EQ(video::getVertexPitchFromType(video::EVT_4TCOORDS), 60u);
    EXPECT_EQ(video::getVertexPitchFromType(video::EVT_TANGENTS), 60u);
    EXPECT_STREQ(video::sBuiltInVertexTypeNames[video::EVT_3TCOORDS], "3tcoords");
    EXPECT_STREQ(video::sBuiltInVertexTypeNames[video::EVT_TANGENTS], "tangents");

    scene::CDynamicMeshBuffer dynamic(video::EVT_4TCOORDS, video::EIT_16BIT);
    // The vertex list reads the vertex it is given as its own type: hand it a whole one.
    const video::S3DVertex4TCoords vertex;
    dynamic.getVertexBuffer().push_back(vertex);
    EXPECT_EQ(dynamic.getVertexType(), video::EVT_4TCOORDS);
    EXPECT_EQ(dynamic.getVertexBuffer().stride(), 60u);
}

// The null driver counts what it is handed to draw.
TEST(MeshBuffer, DriversDrawTheCountsToDraw)
{
    NullDevice null;
    video::IVideoDriver* driver = null.driver();
    Held<scene::SMeshBuffer> buffer(MakeBuffer(40, 60));
    buffer->setHardwareMappingHint(scene::EHM_ALWAYS);
    buffer->setVertexCountToDraw(12);
    buffer->setIndexCountToDraw(18);

    // The count of a frame is known once the frame ends.
    auto drawFrame = [&]
    {
        driver->beginScene();
        driver->drawMeshBuffer(buffer.get());
        driver->endScene();
        return driver->getPrimitiveCountDrawn();
    };
    // 18 indices are 6 triangles, where the whole array of 60 would give 20.
    EXPECT_EQ(drawFrame(), 6u);
    EXPECT_EQ(buffer->getHardwareBufferLink(), nullptr); // no driver makes link records
    // Zero must reach the driver as zero and not fall back to drawing everything.
    buffer->setVertexCountToDraw(0);
    buffer->setIndexCountToDraw(0);
    EXPECT_EQ(drawFrame(), 0u);
}

TEST(Mesh, LowPolyMeshesAndNames)
{
    Held<scene::SMesh> plain(new scene::SMesh);
    EXPECT_EQ(plain->getLowPolyMesh(), nullptr);
    EXPECT_TRUE(plain->Name.empty());

    Held<scene::SAnimatedMesh> animated(new scene::SAnimatedMesh(plain.get()));
    scene::SAnimatedMesh* lowPoly = new scene::SAnimatedMesh;
    animated->setLowPolyMesh(lowPoly);
    // One reference from new and one taken by the setter. Setting null gives the second back.
    EXPECT_EQ(lowPoly->getReferenceCount(), 2);
    EXPECT_EQ(animated->getLowPolyMesh(), lowPoly);
    animated->setLowPolyMesh(nullptr);
    EXPECT_EQ(animated->getLowPolyMesh(), nullptr);
    EXPECT_EQ(lowPoly->getReferenceCount(), 1);
    // Set once more so that the test can give up its own reference and leave the animated mesh as
    // the only owner.
    animated->setLowPolyMesh(lowPoly);
    lowPoly->drop(); // the animated mesh drops the last reference when it goes
    EXPECT_EQ(animated->getAnimatingNode(), nullptr);

    NullDevice null;
    scene::IMeshCache* cache = null.scene()->getMeshCache();
    // Adding a mesh to the cache also writes the cache name into its Name, but only when the cache
    // does not hold that name yet. The second call below therefore leaves "renamed" in place.
    cache->addMesh("ships/hull.irrmesh", animated.get());
    EXPECT_EQ(animated->Name, core::stringw(L"ships/hull.irrmesh"));
    animated->Name = L"renamed";
    cache->addMesh("ships/hull.irrmesh", animated.get()); // a name the cache holds already
    EXPECT_EQ(animated->Name, core::stringw(L"renamed"));
}

TEST(Mesh, SkinnedMeshRemembersItsAnimatingNode)
{
    NullDevice null;
    scene::ISkinnedMesh* skinned = null.scene()->createSkinnedMesh();
    scene::ISceneNode* node = null.scene()->addEmptySceneNode(null.scene()->getRootSceneNode());
    skinned->setAnimatingNode(node);
    // After this the node may be gone, so the address is only compared below and must not be read
    // through.
    node->remove();
    EXPECT_EQ(skinned->getAnimatingNode(), node); // kept, only ever compared with null
    skinned->drop();
}

// The engine's own readers of mesh buffers see the part that is drawn.
TEST(MeshBuffer, EngineReadersSeeTheCountsToDraw)
{
    NullDevice null;
    Held<scene::SMesh> mesh(new scene::SMesh);
    scene::SMeshBuffer* buffer = MakeBuffer(40, 60);
    mesh->addMeshBuffer(buffer);
    // The mesh took its own reference when the buffer was added, so the raw pointer stays usable
    // for as long as the mesh lives.
    buffer->drop();
    const scene::IMeshManipulator* manipulator = null.scene()->getMeshManipulator();
    EXPECT_EQ(manipulator->getPolyCount(mesh.get()), 20);
    // Set on the buffer alone: the manipulator reads the count at each call, so the result falls
    // from 60 / 3 = 20 to 18 / 3 = 6 without any update of the mesh.
    buffer->setIndexCountToDraw(18);
    EXPECT_EQ(manipulator->getPolyCount(mesh.get()), 6);
}

// An octree keeps the wider vertices with their first two coordinate pairs, and draws them.
TEST(MeshBuffer, OctreeNodesDrawTheWiderVertices)
{
    NullDevice null;
    scene::ISceneManager* scene = null.scene();
    scene::SMeshBuffer4TCoords* buffer = new scene::SMeshBuffer4TCoords;
    const f32 corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
    {
        video::S3DVertex4TCoords vertex;
        // The square lies at Z = 10, straight ahead of the camera placed at the origin below, so
        // it is not culled.
        vertex.Pos.set(corner[0], corner[1], 10.f);
        vertex.TCoords2.set(corner[0], corner[1]);
        buffer->Vertices.push_back(vertex);
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    for (u16 index : {0, 1, 2, 0, 2, 3})
        buffer->Indices.push_back(index);
    // The buffer's box has to be current before the mesh's, which is put together from the boxes
    // of its buffers.
    buffer->recalculateBoundingBox();
    Held<scene::SMesh> mesh(new scene::SMesh);
    mesh->addMeshBuffer(buffer);
    buffer->drop();
    mesh->recalculateBoundingBox();

    // The last argument is the smallest polygon count for an octree node. At 1, even a mesh of two
    // triangles may be divided.
    scene->addOctreeSceneNode(mesh.get(), scene->getRootSceneNode(), -1, 1);
    scene->addCameraSceneNode(scene->getRootSceneNode(), core::vector3df(0, 0, 0), core::vector3df(0, 0, 10));
    video::IVideoDriver* driver = null.driver();
    driver->beginScene();
    scene->drawAll();
    driver->endScene();
    // Read after endScene, when the frame's count is known. Both triangles of the square must
    // arrive, which shows that the octree accepted the four-coordinate vertex type and did not
    // skip the buffer.
    EXPECT_EQ(driver->getPrimitiveCountDrawn(), 2u);
}

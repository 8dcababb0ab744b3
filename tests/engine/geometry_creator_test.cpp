// The geometry creator's shared sphere meshes and geodesic spheres.

#include "support/null_device.h"

#include <gtest/gtest.h>

using namespace irr;

namespace
{

// The creator comes from the null device's scene manager, so the device has to be declared first:
// members are built in this order.
struct GeometryCreatorTest : testing::Test
{
    NullDevice null;
    const scene::IGeometryCreator* creator = null.scene()->getGeometryCreator();
};

// Reads the first buffer only and takes its indices as a triangle list, three to a triangle.
u32 TriangleCount(const scene::IMesh* mesh)
{
    return mesh->getMeshBuffer(0)->getIndexCount() / 3;
}

} // namespace

TEST_F(GeometryCreatorTest, EqualSpheresShareOneMeshForTheProcess)
{
    scene::IMesh* first = creator->createSphereMesh(3.25f, 12, 9);
    // Taken as a baseline because the cache holds a reference as well. The second call must add
    // exactly one, which its caller has to drop.
    const s32 count = first->getReferenceCount();
    scene::IMesh* second = creator->createSphereMesh(3.25f, 12, 9);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->getReferenceCount(), count + 1);
    EXPECT_EQ(first->getMeshBuffer(0)->getHardwareMappingHint_Vertex(), scene::EHM_STATIC);

    // The radius is part of what makes two spheres equal: the same 12 by 9 division with 3.5
    // instead of 3.25 gives another mesh.
    scene::IMesh* wider = creator->createSphereMesh(3.5f, 12, 9);
    EXPECT_NE(wider, first);
    // One drop for each create call, even though first and second are the same mesh.
    first->drop();
    second->drop();
    wider->drop();
    // The cache keeps its own reference: the mesh outlives every caller.
    EXPECT_GE(first->getReferenceCount(), 1);
    // This call takes a reference again, which the last drop gives back.
    EXPECT_EQ(creator->createSphereMesh(3.25f, 12, 9), first);
    first->drop();
}

TEST_F(GeometryCreatorTest, SphereNodesWithEqualSpheresShareTheirMaterial)
{
    scene::ISceneManager* scene = null.scene();
    scene::ISceneNode* a = scene->addSphereSceneNode(7.f, 10, scene->getRootSceneNode());
    scene::ISceneNode* b = scene->addSphereSceneNode(7.f, 10, scene->getRootSceneNode());
    // Writing through one node changes the material of the shared mesh, so the other node shows it
    // at once.
    a->getMaterial(0).Shininess = 42.f;
    EXPECT_EQ(b->getMaterial(0).Shininess, 42.f);
    // The cached mesh outlives this test, so the value is put back for later users of the same
    // sphere.
    a->getMaterial(0).Shininess = 0.f;
}

TEST_F(GeometryCreatorTest, CylindersAndArrowsAreNewEveryTime)
{
    scene::IMesh* cylinders[2] = {creator->createCylinderMesh(1.f, 2.f, 8),
                                  creator->createCylinderMesh(1.f, 2.f, 8)};
    scene::IMesh* arrows[2] = {creator->createArrowMesh(), creator->createArrowMesh()};
    EXPECT_NE(cylinders[0], cylinders[1]);
    EXPECT_NE(arrows[0], arrows[1]);
    // drop() returns true only when the last reference goes, so this also shows that no cache
    // keeps these meshes.
    for (scene::IMesh* mesh : {cylinders[0], cylinders[1], arrows[0], arrows[1]})
        EXPECT_TRUE(mesh->drop());
}

TEST_F(GeometryCreatorTest, GeodesicSphereWithoutSubdivisionIsTheIcosahedron)
{
    const f32 radius = 2.f;
    scene::IMesh* mesh = creator->createGeodesicSphereMesh(0, radius);
    const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(0);
    // The counts follow one pattern here and in the next test: 20 * 4^n triangles and five more
    // vertices than triangles, so n = 0 gives 20 and 25.
    EXPECT_EQ(buffer->getVertexCount(), 25u);
    EXPECT_EQ(TriangleCount(mesh), 20u);
    for (u32 i = 0; i < buffer->getVertexCount(); ++i)
    {
        // Without subdivision the corners lie at 2.54 times the radius asked for, here 5.08, while
        // the subdivided spheres of the next test lie at the radius itself. The normals keep unit
        // length either way.
        EXPECT_NEAR(buffer->getPosition(i).getLength(), 2.54f * radius, 1e-3f) << i;
        EXPECT_NEAR(buffer->getNormal(i).getLength(), 1.f, 1e-4f) << i;
    }
    // The first triangle's corners in the order emitted, the first vertex on the Z axis.
    EXPECT_EQ(buffer->getIndices()[3], 12);
    EXPECT_EQ(buffer->getPosition(0), core::vector3df(0.f, 0.f, 2.54f * radius));
    mesh->drop();
}

TEST_F(GeometryCreatorTest, GeodesicSubdivisionsPutEveryVertexOnTheSphere)
{
    const struct
    {
        // Five subdivisions give 20 * 4^5 = 20480 triangles and 20485 vertices.
        u32 subdivisions, vertices, triangles;
    } cases[] = {{1, 85, 80}, {2, 325, 320}, {5, 20485, 20480}};
    for (const auto& c : cases)
    {
        scene::IMesh* mesh = creator->createGeodesicSphereMesh(c.subdivisions, 1.5f);
        const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(0);
        EXPECT_EQ(buffer->getVertexCount(), c.vertices);
        EXPECT_EQ(TriangleCount(mesh), c.triangles);
        // Samples every seventh vertex, 2927 of the 20485 in the largest case.
        for (u32 i = 0; i < buffer->getVertexCount(); i += 7)
            EXPECT_NEAR(buffer->getPosition(i).getLength(), 1.5f, 1e-4f);
        // The tolerance is wider than for the vertices, as the box reaches the full radius only
        // where a vertex lies right on the Y axis.
        EXPECT_NEAR(buffer->getBoundingBox().MaxEdge.Y, 1.5f, 0.05f);
        const core::vector2df& t = buffer->getTCoords(buffer->getVertexCount() - 1);
        EXPECT_TRUE(t.X >= 0.f && t.X <= 1.f && t.Y >= 0.f && t.Y <= 1.f);
        mesh->drop();
    }
}

TEST_F(GeometryCreatorTest, GeodesicSpheresAreCachedAndCapped)
{
    scene::IMesh* one = creator->createGeodesicSphereMesh(1, 1.f);
    scene::IMesh* again = creator->createGeodesicSphereMesh(1, 1.f);
    scene::IMesh* wider = creator->createGeodesicSphereMesh(1, 1.5f);
    EXPECT_EQ(one, again);
    EXPECT_NE(one, wider);

    // Beyond what 16-bit indices reach: refused, the five-times subdivided sphere instead.
    scene::IMesh* capped = creator->createGeodesicSphereMesh(9, 1.f);
    // This call takes a second reference on the same mesh, which is why capped stands twice in the
    // list of drops. Six subdivisions would already need 81925 vertices, more than the 65536 a
    // 16-bit index can tell apart.
    EXPECT_EQ(capped, creator->createGeodesicSphereMesh(5, 1.f));
    EXPECT_EQ(capped->getMeshBuffer(0)->getVertexCount(), 20485u);
    for (scene::IMesh* mesh : {one, again, wider, capped, capped})
        mesh->drop();
}

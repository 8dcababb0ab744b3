// The animated mesh scene node: frame steps by the time it is given, the mesh it draws (a
// stand-in, the current frame or the skinned mesh, skinned once per step), registration by its
// materials and drawing per pass.

#include "support/mesh_scene.h"

using namespace irr;

namespace
{

// Triangle counts serve as identity here: each mesh a test may draw has its own count, so the
// number drawn tells which mesh, frame or set of buffers was chosen.
struct AnimatedNodeTest : MeshSceneTest
{
    // Ten frames; frame i draws i + 1 triangles.
    Held<scene::SAnimatedMesh> TenFrames()
    {
        Held<scene::SAnimatedMesh> mesh(new scene::SAnimatedMesh);
        // Counting from i + 1 keeps the first frame apart from drawing nothing. The mesh takes its
        // own reference to a frame, so the local holder may end with each turn of the loop.
        for (u32 i = 0; i < 10; ++i)
        {
            Held<scene::SMesh> frame = MakeMesh({{i + 1, Solid}});
            mesh->addMesh(frame.get());
        }
        mesh->recalculateBoundingBox();
        return mesh;
    }
    scene::IAnimatedMeshSceneNode* AddNode(scene::IAnimatedMesh* mesh)
    {
        // The parent owns the node, so the tests keep a plain pointer and do not drop it.
        return scene->addAnimatedMeshSceneNode(mesh, scene->getRootSceneNode());
    }
    u32 Drawn(scene::ISceneNode* node) const
    {
        return TrianglesDrawn([&] { node->render(); });
    }
};

struct EndCounter : scene::IAnimationEndCallBack
{
    void OnAnimationEnd(scene::IAnimatedMeshSceneNode*) override { ++Ends; }
    int Ends = 0;
};

} // namespace

TEST_F(AnimatedNodeTest, TheFrameAdvancesByTheTimeSinceTheLastStep)
{
    Held<scene::SAnimatedMesh> mesh = TenFrames();
    scene::IAnimatedMeshSceneNode* node = AddNode(mesh.get());
    node->setAnimationSpeed(1000.f); // one frame per millisecond

    // The wrap is by the last frame number, 9, not by the count of ten: at 5011 the frame would be
    // 3 + 8 = 11, and 11 - 9 = 2.
    struct Step
    {
        u32 timeMs;
        f32 frame;
    } steps[] = {
        {5000, 0.f}, // the first step starts the clock
        {5003, 3.f},
        {5003, 3.f}, // the same millisecond steps once
        {5011, 2.f}, // past the last frame the loop starts again
    };
    for (const Step& step : steps)
    {
        node->OnAnimate(step.timeMs);
        EXPECT_EQ(node->getFrameNr(), step.frame) << "at " << step.timeMs;
        EXPECT_EQ(Drawn(node), u32(step.frame) + 1);
    }
}

TEST_F(AnimatedNodeTest, WithoutLoopingTheAnimationStopsAtItsEndOnce)
{
    Held<scene::SAnimatedMesh> mesh = TenFrames();
    scene::IAnimatedMeshSceneNode* node = AddNode(mesh.get());
    EndCounter counter;
    node->setAnimationEndCallback(&counter);
    node->setLoopMode(false);
    node->setAnimationSpeed(1000.f);

    // This call only starts the clock. At 105 the frame is 5, short of the end; at 120 it would be
    // 20 and is held at 9, the last frame.
    node->OnAnimate(100);
    node->OnAnimate(105);
    EXPECT_EQ(counter.Ends, 0);
    node->OnAnimate(120);
    EXPECT_EQ(node->getFrameNr(), 9.f);
    EXPECT_EQ(counter.Ends, 1);
    // The counter is a local that ends before the scene does, so the node must let go of it here.
    node->setAnimationEndCallback(nullptr);
}

TEST_F(AnimatedNodeTest, AUsableReplacementOrAttachedLowPolyMeshIsDrawnInEveryFrame)
{
    Held<scene::SAnimatedMesh> mesh = TenFrames();
    Held<scene::SMesh> lowPolyFrame = MakeMesh({{16, Solid}});
    Held<scene::SAnimatedMesh> lowPoly(new scene::SAnimatedMesh(lowPolyFrame.get()));
    Held<scene::SMesh> replacement = MakeMesh({{32, Solid}}, L"", {0, 7, 0});
    Held<scene::SMesh> empty(new scene::SMesh);
    scene::IAnimatedMeshSceneNode* node = AddNode(mesh.get());
    node->setAnimationSpeed(1000.f);
    // The clock starts at 1, so at 4 the node stands at frame 3, which draws 4 triangles. The
    // counts 4, 16 and 32 below then show the precedence: frame, low-poly mesh, replacement.
    node->OnAnimate(1);
    node->OnAnimate(4);

    node->setReplacementMesh(empty.get()); // without buffers: as if absent
    EXPECT_EQ(Drawn(node), 4u);
    mesh->setLowPolyMesh(lowPoly.get());
    EXPECT_EQ(Drawn(node), 16u);
    node->setReplacementMesh(replacement.get());
    EXPECT_EQ(Drawn(node), 32u);
    // The bounds come from the mesh in use: the replacement is moved up by 7 and its triangles
    // reach one below that, hence 6.
    EXPECT_EQ(node->getBoundingBox().MinEdge.Y, 6.f);

    node->setReplacementMesh(nullptr);
    mesh->setLowPolyMesh(nullptr);
    EXPECT_EQ(Drawn(node), 4u);
    EXPECT_EQ(replacement->getReferenceCount(), 1);
}

TEST_F(AnimatedNodeTest, RegistersAndDrawsByTheTransparencyOfItsMaterials)
{
    Held<scene::SMesh> frame = MakeMesh({{1, Solid}, {2, Transparent}});
    Held<scene::SAnimatedMesh> mesh(new scene::SAnimatedMesh(frame.get()));
    scene::IAnimatedMeshSceneNode* node = AddNode(mesh.get());

    node->OnRegisterSceneNode();
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_SOLID), 1u);
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_TRANSPARENT), 1u);
    // drawAll registers the nodes itself, so entries left over from the call above would be drawn
    // a second time.
    scene->clearLists(0xFFFFFFFF);

    EXPECT_EQ(Drawn(node), 1u); // outside the passes: the solid buffers
    EXPECT_EQ(TrianglesDrawn([&] { scene->drawAll(); }), 3u);

    // The node's own material decides, not the mesh's. With buffer 0 transparent as well no solid
    // buffer is left, and the node stays out of the solid pass.
    node->getMaterial(0).MaterialType = Transparent;
    node->OnRegisterSceneNode();
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_SOLID), 0u);
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_TRANSPARENT), 1u);
}

TEST_F(AnimatedNodeTest, FilteredDrawingOffersCopiesAndANullFilterStillBoundsTheNode)
{
    Held<scene::SMesh> frame = MakeMesh({{1, Solid}, {2, Transparent}, {4, Solid}});
    Held<scene::SAnimatedMesh> mesh(new scene::SAnimatedMesh(frame.get()));
    Held<scene::SMesh> replacement = MakeMesh({{1, Solid}, {2, Transparent}, {4, Solid}}, L"", {0, 0, 9});
    scene::IAnimatedMeshSceneNode* node = AddNode(mesh.get());
    node->getMaterial(2).Wireframe = true;

    // The flag is read before it is set, so the change cannot sway the answer; it is there to show
    // that the filter writes to a copy and not to the node's material.
    const auto skipWireframe = [](video::SMaterial& copy)
    {
        const bool draw = !copy.Wireframe;
        copy.Wireframe = true;
        return draw;
    };
    // One triangle is left of seven: the filter refuses the wireframe buffer of 4, and the
    // transparent buffer of 2 is not drawn outside its pass.
    EXPECT_EQ(TrianglesDrawn([&] { node->renderFiltered(skipWireframe); }), 1u);
    EXPECT_FALSE(node->getMaterial(0).Wireframe);

    node->setReplacementMesh(replacement.get());
    // Nothing is drawn without a filter, yet the call still takes over the bounds of the
    // replacement: moved by 9, it starts at 8.
    EXPECT_EQ(TrianglesDrawn([&] { node->renderFiltered(nullptr); }), 0u);
    EXPECT_EQ(node->getBoundingBox().MinEdge.Z, 8.f);
}

TEST_F(AnimatedNodeTest, ACloneStartsWithoutStandInsAndTheNodeReleasesThem)
{
    Held<scene::SAnimatedMesh> mesh = TenFrames();
    Held<scene::SMesh> replacement = MakeMesh({{32, Solid}});
    scene::IAnimatedMeshSceneNode* node = AddNode(mesh.get());
    node->setReplacementMesh(replacement.get());
    node->setLowPolyLevelMesh(replacement.get(), 0);
    // One reference is the test's own, one is the replacement's and one the low-poly level's.
    EXPECT_EQ(replacement->getReferenceCount(), 3);

    scene::ISceneNode* clone = node->clone();
    EXPECT_EQ(Drawn(clone), 1u); // the first frame, not the replacement
    node->remove();
    // The clone is still alive here, so a count of 1 also shows that it took no reference of its
    // own.
    EXPECT_EQ(replacement->getReferenceCount(), 1);
}

TEST_F(AnimatedNodeTest, ANodeSkinsASharedSkinnedMeshOncePerAnimationStep)
{
    Held<scene::ISkinnedMesh> mesh = SlidingTriangle(scene);
    scene::IAnimatedMeshSceneNode* first = AddNode(mesh.get());
    scene::IAnimatedMeshSceneNode* second = AddNode(mesh.get());
    // Speed 0 keeps the frames where they are set, 5 and 2, while OnAnimate still counts as a
    // step. The first vertex's X equals the frame number, so reading it from the shared mesh tells
    // which node skinned last.
    first->setAnimationSpeed(0.f);
    second->setAnimationSpeed(0.f);
    first->setCurrentFrame(5.f);
    second->setCurrentFrame(2.f);
    const auto slidingVertexX = [&] { return mesh->getMeshBuffer(0)->getPosition(0).X; };

    for (scene::IAnimatedMeshSceneNode* node : {first, second})
    {
        node->OnAnimate(1000); // starts the clock
        node->OnAnimate(1010);
        EXPECT_FLOAT_EQ(slidingVertexX(), node->getFrameNr());
    }

    // Each node skins once more for the step it has just taken, then not again until its next step:
    // the mesh keeps the pose of the node that skinned it last.
    first->render();
    EXPECT_FLOAT_EQ(slidingVertexX(), 5.f);
    second->render();
    EXPECT_FLOAT_EQ(slidingVertexX(), 2.f);
    first->render();
    EXPECT_FLOAT_EQ(slidingVertexX(), 2.f);
    first->OnAnimate(1020);
    first->render();
    EXPECT_FLOAT_EQ(slidingVertexX(), 5.f);
}

// Object scene graphs on the engine's null driver: handles and generations, the type tables, role nodes,
// fits, walks, release and the deferred deletion queue.
#include "rendering/object_scene_graph.h"

#include "rendering/object_scene_graph.h"
#include "support/log_capture.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using irr::core::aabbox3df;
using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

// A node that counts its deletions and answers a fixed box.
class CountedNode : public ISceneNode
{
public:
    // The node keeps a pointer to the caller's counter and the destructor writes through it, so
    // the counter has to be there as long as the node. The id handed to the base is -1, not a
    // graph handle.
    CountedNode(ISceneNode* parent, irr::scene::ISceneManager* scene, int* deletions,
                const aabbox3df& box = aabbox3df(-1, -1, -1, 1, 1, 1))
        : ISceneNode(parent, scene, -1), deletions_(deletions), box_(box)
    {
    }
    ~CountedNode() override { ++*deletions_; }
    void render() override {}
    const aabbox3df& getBoundingBox() const override { return box_; }
    // Breaks and mends one of the node's guard words.
    void SetGuard(bool live) { irr::writeGuardWord(GuardB, live ? irr::EGW_LIVE : 0u); }
    // A type with geometry: the fit counts its box.
    irr::scene::ESCENE_NODE_TYPE getType() const override { return irr::scene::ESNT_CUBE; }

private:
    int* deletions_;
    aabbox3df box_;
};

// Each test gets fresh pools from SetUp and collects the graphs it makes in one list. TearDown
// works in two steps because a release puts nodes in the deletion queue and the drain is what
// destroys them, and both have to happen while the device member still exists.
class ObjectSceneGraphTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpSceneGraphs(); }
    void TearDown() override
    {
        for (uint32_t handle : graphs)
            ReleaseObjectSceneGraph(handle);
        // Must come after the releases above, or the nodes they have just queued would wait in the
        // queue into the next test.
        DrainDeletedNodes();
    }

    irr::scene::ISceneManager* scene() const { return device.scene(); }
    ISceneNode* sceneRoot() const { return scene()->getRootSceneNode(); }

    // A null parent here means the scene's root, so a graph that really has no parent cannot be
    // made through this helper. The handle goes into the list before it is returned, which lets a
    // test end early on a failed assertion and still have its graphs released.
    uint32_t NewGraph(int type, uint16_t flags = kVisageGraphFlags, ISceneNode* parent = nullptr)
    {
        graphs.push_back(
            CreateObjectSceneGraph(scene(), parent != nullptr ? parent : sceneRoot(), type, flags));
        return graphs.back();
    }

    // A node of the scene's root that counts its deletions.
    CountedNode* Counted(const aabbox3df& box = aabbox3df(-1, -1, -1, 1, 1, 1))
    {
        // A new node starts with one reference and its parent takes a second. Dropping the first
        // leaves the parent as the sole owner, which is why a counted node put into a graph ends
        // with two references, the graph's and its new parent's.
        auto* node = new CountedNode(sceneRoot(), scene(), &deletions, box);
        node->drop();
        return node;
    }

    NullDevice device;
    int deletions = 0;
    // Every graph a test made, released at its end (stale handles are ignored).
    std::vector<uint32_t> graphs;
};

// Marks a role, parent or column entry that a type does not have; the tables under test use -1 for
// it as well.
constexpr int8_t N = -1;

// The expected contents of one type's tables, written out by hand so that a changed table shows up
// here. Slots are positions in a record, whereas parents and both columns hold role numbers, so an
// index has to go through the role to reach a slot.
struct TypeRow
{
    int type;
    int nodeSlots;
    // Data slots follow the node slots, so the difference is the number of data kinds a type can
    // hold: 16 - 14 = 2 for type 1, 2 - 2 = 0 for type 0.
    int totalSlots;
    int8_t slots[kGraphRoleCount + 2]; // roles, then data kinds 0 and 1
    int8_t parents[kGraphRoleCount];
    // Maps a caller's index to a role. For type 1, index 3 gives role 4 and index 4 gives role 3,
    // so an index must not be taken for a role number.
    int8_t columnA[kColumnASize];
    int8_t columnB[kColumnBSize];
};

// Slots stay dense when a role is absent. Type 1 lacks role 9, so role 10 takes slot 9 and the
// data kinds land on 14 and 15; type 2 lacks role 3, so role 4 takes slot 3 and its data kinds
// land on 9 and 10.
const TypeRow kTypeRows[] = {
    {0,
     2,
     2,
     {0, N, N, N, N, N, N, N, 1, N, N, N, N, N, N, N, N},
     {N, N, N, N, N, N, N, N, 0, N, N, N, N, N, N},
     {0, 0, 0, 0, 0, 0},
     {N, N, 8, N, N, N, N, N}},
    {1,
     14,
     16,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, N, 9, 10, 11, 12, 13, 14, 15},
     {N, 0, 1, 2, 2, 3, 0, 0, 0, N, 3, 3, 3, 3, 0},
     {0, 1, 2, 4, 3, 5},
     {6, 7, 8, 10, 11, 12, 13, 14}},
    {2,
     9,
     11,
     {0, 1, 2, N, 3, 4, 5, 6, 7, 8, N, N, N, N, N, 9, 10},
     {N, 0, 1, N, 2, 3, 0, 0, 0, 2, N, N, N, N, N},
     {0, 1, 2, 4, 9, 5},
     {6, 7, 8, N, N, N, N, N}},
};

} // namespace

TEST_F(ObjectSceneGraphTest, EachTypeHasItsSlotsParentsAndColumns)
{
    // The rows carry exactly two data entries after the roles. With a different count the
    // comparisons below would read the wrong entries, so the test stops here.
    ASSERT_EQ(GraphDataKindCount(), 2);
    for (const TypeRow& row : kTypeRows)
    {
        SCOPED_TRACE(row.type);
        const GraphTypeInfo& info = GetGraphTypeInfo(row.type);
        EXPECT_EQ(info.index, row.type);
        EXPECT_EQ(info.nodeSlots, row.nodeSlots);
        EXPECT_EQ(info.totalSlots, row.totalSlots);
        for (int entry = 0; entry < kGraphRoleCount + 2; ++entry)
            EXPECT_EQ(info.roleToSlot[entry], row.slots[entry]) << "entry " << entry;
        // The map is longer than the roles and data kinds in use, and the rest has to read as
        // absent rather than as slot 0, which is the root.
        for (int entry = kGraphRoleCount + 2; entry < kGraphMapSize; ++entry)
            EXPECT_EQ(info.roleToSlot[entry], -1) << "entry " << entry;
        for (int role = 0; role < kGraphRoleCount; ++role)
            EXPECT_EQ(info.parentRole[role], row.parents[role]) << "role " << role;
        for (int index = 0; index < kColumnASize; ++index)
            EXPECT_EQ(info.columnA[index], row.columnA[index]) << "column A " << index;
        for (int index = 0; index < kColumnBSize; ++index)
            EXPECT_EQ(info.columnB[index], row.columnB[index]) << "column B " << index;
        EXPECT_EQ(info.layoutSize, row.type == 0 ? 0u : 36u);
        // A block holds whole records, so the division rounds down and the bytes left at its end
        // belong to no record.
        EXPECT_EQ(GraphRecordsPerBlock(row.type), kGraphBlockSize / GraphRecordSize(row.type));
    }
    // The name table reaches past the roles that the types use: index 20 has a name although there
    // are 15 roles.
    EXPECT_STREQ(kGraphRoleNames[9], "child_container");
    EXPECT_STREQ(kGraphRoleNames[20], "user_7");
}

// A handle is a byte offset within a block, with the block number from bit 16 and the generation
// from bit 26. Freeing a record makes its handle stale, and every accessor then answers with its
// neutral value instead of touching the record.
TEST_F(ObjectSceneGraphTest, AFreedHandleGoesStaleAndItsRecordComesBackWithTheNextGeneration)
{
    const uint32_t first = NewGraph(kGraphTypeObject);
    const uint32_t second = NewGraph(kGraphTypeObject);
    // Zero is a valid handle, the first record of the first block, so code must compare with
    // kNoGraph and not test for zero.
    EXPECT_EQ(first, 0u);
    // The second record follows directly after the first, so its handle is the size of one record.
    EXPECT_EQ(second, GraphRecordSize(kGraphTypeObject));
    EXPECT_EQ(GraphRecordsInUse(kGraphTypeObject), 2);

    ReleaseObjectSceneGraph(first);
    EXPECT_EQ(FindGraphRecord(first), nullptr);
    EXPECT_EQ(GetGraphRootNode(first), nullptr);
    EXPECT_FALSE(SetGraphScaleFactor(first, 2.0f));
    // The neutral scale is 1, not 0, so a caller that multiplies by the factor of a graph that is
    // gone changes nothing.
    EXPECT_EQ(GetGraphScaleFactor(first), 1.0f);
    EXPECT_EQ(GetGraphSize(first), vector3df(0, 0, 0));
    EXPECT_FALSE(TestGraphFlags(first, 0xFFFF));
    EXPECT_EQ(GraphRecordsInUse(kGraphTypeObject), 1);

    // The record freed above is taken before an unused one. 0x04000000 is bit 26, so the handle
    // differs from the first by one generation and keeps the same offset.
    const uint32_t reused = NewGraph(kGraphTypeObject);
    EXPECT_EQ(reused, first + 0x04000000u);
    // The root carries its graph's handle as its id, which is how a walk over scene nodes gets
    // back to the graph.
    EXPECT_EQ(GetGraphRootNode(reused)->getID(), static_cast<int>(reused));

    // The generation has five bits: the 32nd reuse of a record gives its first handle again.
    uint32_t handle = reused;
    // The handle enters the loop with generation 1, so 31 more rounds make 32, which wraps to 0 in
    // five bits. Each round frees the handle it has just made, so the same record is taken again.
    for (int i = 0; i < 31; ++i)
    {
        ReleaseObjectSceneGraph(handle);
        handle = NewGraph(kGraphTypeObject);
    }
    EXPECT_EQ(handle, first);
    // The generation ends at bit 30, so the top bit stays clear and the handle remains
    // non-negative as a node id.
    EXPECT_EQ(handle & 0x80000000u, 0u);
}

TEST_F(ObjectSceneGraphTest, OnlyTheHandlesOfLiveGraphRecordsResolve)
{
    const uint32_t graph = NewGraph(kGraphTypeObject);
    // Creating the data record here makes its pool take a block, so the list below can try a
    // handle that points into existing memory of the wrong kind.
    ASSERT_NE(GetOrCreateGraphData(graph, 0, true), nullptr);
    // The data record sits in a block of its own pool: its handle is no graph's.
    const uint32_t dataBlockHandle = 1u << 16;
    // Apart from kNoGraph these fail in different ways: graph + 4 points inside a record instead
    // of at its start, 5u << 16 names a block that this test has not filled, and the last one has
    // the top bit set, which no handle has.
    for (uint32_t handle : {kNoGraph, 3872u, graph + 4, dataBlockHandle, 5u << 16, graph | 0x80000000u})
        EXPECT_EQ(FindGraphRecord(handle), nullptr) << std::hex << handle;
    EXPECT_NE(FindGraphRecord(graph), nullptr);
}

TEST_F(ObjectSceneGraphTest, ANewGraphChainsItsStructuralNodesUnderTheParent)
{
    ISceneNode* parent = scene()->addEmptySceneNode(sceneRoot());
    const uint32_t handle = NewGraph(kGraphTypeObject, kVisageGraphFlags, parent);
    GraphRecord* graph = FindGraphRecord(handle);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->type, kGraphTypeObject);
    EXPECT_EQ(graph->flags, kVisageGraphFlags);
    EXPECT_EQ(graph->owner, nullptr);

    ISceneNode* root = GetRoleNode(graph, kRoleRoot);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), parent);
    // Roles with the role they hang from, parents first. The model frame and the unit box are
    // siblings under the animated scale, so the box does not take on the model frame's
    // transformation.
    const std::pair<int, int> chain[] = {{kRoleOrientation, kRoleRoot},
                                         {kRoleAnimatedScale, kRoleOrientation},
                                         {kRoleModelOrientation, kRoleAnimatedScale},
                                         {kRoleUnitBox, kRoleAnimatedScale}};
    for (auto [role, parentRole] : chain)
    {
        ISceneNode* node = GetRoleNode(graph, role);
        ASSERT_NE(node, nullptr) << role;
        EXPECT_EQ(node->getParent(), GetRoleNode(graph, parentRole)) << role;
        // Not just the root but each structural node carries the handle as its id.
        EXPECT_EQ(node->getID(), static_cast<int>(handle));
        EXPECT_EQ(node->getReleasedMark(), 0);
        // The graph's reference and the parent's.
        EXPECT_EQ(node->getReferenceCount(), 2);
        EXPECT_FALSE(node->holdsSelfReference());
    }
    // These roles have slots in the object type, except the child container, but creation leaves
    // them empty; they are filled by a later replacement or on first use.
    for (int role : {kRoleModel, kRoleIndicators, kRoleBuffs, kRoleIcon, kRoleChildContainer})
        EXPECT_EQ(GetRoleNode(graph, role), nullptr) << role;

    // In a composite the child container hangs where an object graph has its model frame, under
    // the animated scale. Asking an object graph for it gives null, as that type has no slot for
    // the role.
    GraphRecord* composite = FindGraphRecord(NewGraph(kGraphTypeComposite));
    EXPECT_EQ(GetRoleNode(composite, kRoleChildContainer)->getParent(),
              GetRoleNode(composite, kRoleAnimatedScale));
    EXPECT_EQ(GetGraphRole9Node(composite->handle), GetRoleNode(composite, kRoleChildContainer));
    EXPECT_EQ(GetGraphRole9Node(handle), nullptr);

    // A graph without a parent holds its root alone.
    GraphRecord* bare = FindGraphRecord(CreateObjectSceneGraph(scene(), nullptr, kGraphTypeBasic, 0));
    ISceneNode* bareRoot = GetRoleNode(bare, kRoleRoot);
    EXPECT_EQ(bareRoot->getParent(), nullptr);
    // Without a parent the graph's own reference is the one that keeps the root alive.
    EXPECT_EQ(bareRoot->getReferenceCount(), 1);
    ReleaseObjectSceneGraph(bare->handle);
}

// What callers keep about a graph's nodes is good while the count stands: every change of a node slot moves
// it on, putting a slot's own node back does not.
TEST_F(ObjectSceneGraphTest, NodesGenerationMovesOnWithEverySlotChange)
{
    const uint32_t source = NewGraph(kGraphTypeObject);
    const uint32_t dest = NewGraph(kGraphTypeObject);
    // The source needs a node in this slot first, or the move below would have nothing to carry
    // over.
    ASSERT_TRUE(ReplaceChecked(source, 3, scene()->addEmptySceneNode(nullptr)));
    // The steps run in this order and build on each other: the move fills the slot of dest that
    // the next step empties, and the release takes the graph that the first step added to the end
    // of the list.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"new graph", [&] { NewGraph(kGraphTypeObject); }},
        {"new model", [&] { SetGraphRole5Node(dest, scene()->addEmptySceneNode(nullptr)); }},
        {"node moved", [&] { CopyRoleNode(source, dest, 3); }},
        {"slot emptied", [&] { ReplaceChecked(dest, 3, nullptr); }},
        {"graph released",
         [&]
         {
             ReleaseObjectSceneGraph(graphs.back());
             graphs.pop_back();
         }},
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        const uint32_t before = GraphNodesGeneration();
        change();
        EXPECT_NE(GraphNodesGeneration(), before);
    }
    GraphRecord* graph = FindGraphRecord(dest);
    uint32_t before = GraphNodesGeneration();
    // Putting the slot's own node back succeeds without counting as a change, so callers need not
    // look their nodes up again.
    ASSERT_TRUE(Replace(graph, kRoleOrientation, GetRoleNode(graph, kRoleOrientation), true));
    EXPECT_EQ(GraphNodesGeneration(), before);
    // Pools made again reuse the handles.
    for (uint32_t handle : graphs)
        ReleaseObjectSceneGraph(handle);
    // The list is emptied before the pools are made anew, so TearDown does not work through
    // handles that belonged to the old pools.
    graphs.clear();
    DrainDeletedNodes();
    before = GraphNodesGeneration();
    SetUpSceneGraphs();
    // A handle from before may name a new graph in the fresh pools. The counter must move on here
    // as well, or a node remembered under that handle would still look current.
    EXPECT_NE(GraphNodesGeneration(), before);
}

TEST_F(ObjectSceneGraphTest, ReplaceKeepsTheSameNodeRefusesMissingRolesAndQueuesTheOldNode)
{
    GraphRecord* graph = FindGraphRecord(NewGraph(kGraphTypeObject));
    ISceneNode* orientation = GetRoleNode(graph, kRoleOrientation);
    // Replacing a node with itself must stop before the old node is let go; otherwise the node
    // would be queued for deletion while it is still in the slot. The unchanged count of 2 and the
    // empty queue show that it does.
    EXPECT_TRUE(Replace(graph, kRoleOrientation, orientation, true));
    EXPECT_EQ(orientation->getReferenceCount(), 2);
    EXPECT_EQ(DeletionQueueLength(), 0);
    // Refusal depends on the type's table, not on the node: object graphs have no slot for the
    // child container and composites none for the model frame.
    EXPECT_FALSE(Replace(graph, kRoleChildContainer, nullptr, true));
    GraphRecord* composite = FindGraphRecord(NewGraph(kGraphTypeComposite));
    EXPECT_FALSE(Replace(composite, kRoleModelOrientation, nullptr, true));

    // A new model hangs under the model frame; the one it replaces leaves the scene for the queue.
    ISceneNode* first = scene()->addEmptySceneNode(nullptr);
    ASSERT_TRUE(Replace(graph, kRoleModel, first, true));
    EXPECT_EQ(first->getParent(), GetRoleNode(graph, kRoleModelOrientation));
    EXPECT_EQ(first->getReferenceCount(), 2);
    ISceneNode* second = Counted();
    ASSERT_TRUE(SetGraphRole5Node(graph->handle, second));
    EXPECT_EQ(GetGraphMainNode(graph->handle), second);
    // The replaced node is taken out of the scene and hidden at once, but it is destroyed by a
    // later flush. That is why the test may still read it here.
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(DeletionQueueLength(), 1);

    // A composite has no model frame: its model ends without a parent, even one outside the graph.
    ISceneNode* outside = scene()->addEmptySceneNode(sceneRoot());
    ISceneNode* model = scene()->addEmptySceneNode(outside);
    ASSERT_TRUE(Replace(composite, kRoleModel, model, true));
    // The type table names the model frame as the model's parent, and a composite lacks it. The
    // node is therefore detached from its old parent, which leaves the graph's reference alone.
    EXPECT_EQ(model->getParent(), nullptr);
    EXPECT_EQ(model->getReferenceCount(), 1);

    // A parent inside the graph is kept.
    ISceneNode* lamp = scene()->addEmptySceneNode(GetRoleNode(graph, kRoleRoot));
    ASSERT_TRUE(Replace(graph, kRoleLamp, lamp, true));
    EXPECT_EQ(lamp->getParent(), GetRoleNode(graph, kRoleRoot));
}

// Column index 2 is role 8 in all three types and role 8 hangs from the root, so one loop can
// cover every type.
TEST_F(ObjectSceneGraphTest, ReplaceCheckedAndCopyRoleNodeWorkOnTheAttachmentColumn)
{
    const uint32_t handles[] = {NewGraph(kGraphTypeBasic), NewGraph(kGraphTypeObject),
                                NewGraph(kGraphTypeComposite)};
    for (uint32_t handle : handles)
    {
        ISceneNode* icon = scene()->addEmptySceneNode(nullptr);
        ASSERT_TRUE(ReplaceChecked(handle, 2, icon));
        EXPECT_EQ(GetGraphNodeByRoleColumnB(handle, 2), icon);
        EXPECT_EQ(icon->getParent(), GetGraphRootNode(handle));
    }
    // Composites have no role behind index 3 and basic graphs none behind index 0, so both refuse.
    // The object graph has role 10 behind index 3, and emptying a slot that is already empty
    // counts as success.
    EXPECT_FALSE(ReplaceChecked(handles[2], 3, nullptr));
    EXPECT_FALSE(ReplaceChecked(handles[0], 0, nullptr));
    EXPECT_TRUE(ReplaceChecked(handles[1], 3, nullptr));
    EXPECT_FALSE(ReplaceChecked(kNoGraph, 2, nullptr));

    // The icon moves from the object graph to the basic one: no copy, nothing queued.
    ISceneNode* icon = GetGraphNodeByRoleColumnB(handles[1], 2);
    const int queued = DeletionQueueLength();
    // The source slot is emptied and the node is put under the other graph's root with that
    // graph's handle as its id. An id left unchanged would lead a walk back to the wrong graph.
    ASSERT_TRUE(CopyRoleNode(handles[1], handles[0], 2));
    EXPECT_EQ(GetGraphNodeByRoleColumnB(handles[0], 2), icon);
    EXPECT_EQ(GetGraphNodeByRoleColumnB(handles[1], 2), nullptr);
    EXPECT_EQ(icon->getParent(), GetGraphRootNode(handles[0]));
    EXPECT_EQ(icon->getID(), static_cast<int>(handles[0]));
    // The references have changed hands but not number: one for the graph that now holds the node
    // and one for its new parent.
    EXPECT_EQ(icon->getReferenceCount(), 2);
    // The basic graph's own icon was replaced and queued.
    EXPECT_EQ(DeletionQueueLength(), queued + 1);
    EXPECT_FALSE(CopyRoleNode(handles[1], kNoGraph, 2));
    // The source is a composite, which has no role behind index 3.
    EXPECT_FALSE(CopyRoleNode(handles[2], handles[1], 3));
}

TEST_F(ObjectSceneGraphTest, IndicatorsAreMadeUnderTheRootOnFirstUseAndOtherRolesAreNot)
{
    const uint32_t handle = NewGraph(kGraphTypeObject);
    // Index 0 of column B is role 6 in an object graph. The lookup creates this node when the slot
    // is empty, and a second lookup returns the same node.
    ISceneNode* indicators = GetGraphNodeByRoleColumnB(handle, 0);
    ASSERT_NE(indicators, nullptr);
    EXPECT_EQ(indicators->getParent(), GetGraphRootNode(handle));
    EXPECT_EQ(GetGraphNodeByRoleColumnB(handle, 0), indicators);
    // Index 1 leads to role 7, which has a slot but is not made on demand, so the lookup answers
    // null.
    EXPECT_EQ(GetGraphNodeByRoleColumnB(handle, 1), nullptr);
    EXPECT_EQ(GetOrCreateRoleNode(FindGraphRecord(handle), kRoleModel), nullptr);
    EXPECT_EQ(GetGraphNodeByRoleColumnA(handle, 4),
              GetRoleNode(FindGraphRecord(handle), kRoleModelOrientation));
    const uint32_t basic = NewGraph(kGraphTypeBasic);
    // Each entry of a basic graph's column A is the root's role, so callers get a usable node
    // whichever index they ask for.
    EXPECT_EQ(GetGraphNodeByRoleColumnA(basic, 5), GetGraphRootNode(basic));
    EXPECT_EQ(GetGraphNodeByRoleColumnB(basic, 0), nullptr);
}

// The scale is the wanted size over the model's extents, and the flags choose how the axes
// combine. The cases share one path: set the model, write the layout, apply it, then read the
// scale.
TEST_F(ObjectSceneGraphTest, TheModelIsFittedToTheGraphSize)
{
    struct Case
    {
        const char* name;
        uint16_t flags;
        vector3df size;
        aabbox3df box; // the model's own box; empty: an empty node
        bool emptyModel;
        vector3df scale;
    };
    const aabbox3df hull(-2, -1, -0.5f, 2, 1, 0.5f); // extents 4, 2, 1
    // With extents 4 and 2, size 20 by 40 gives 20/4 = 5 and 40/2 = 20, and the uniform fit takes
    // 5; size 40 by 4 gives 10 and 2, so 2. The largest-extent fit takes 40/4 = 10. The per-axis
    // fit keeps 5 and 20 and leaves z at 1. A flat or missing box counts as extent 2, hence 20/2 =
    // 10 and 40/2 = 20.
    const Case cases[] = {
        {"uniform, x tighter", 0, {20, 40, 20}, hull, false, {5, 5, 5}},
        {"uniform, y tighter", 0, {40, 4, 4}, hull, false, {2, 2, 2}},
        {"largest extent", kGraphFitLargestExtent, {20, 40, 20}, hull, false, {10, 10, 10}},
        {"per axis", kGraphFitPerAxis, {20, 40, 20}, hull, false, {5, 20, 1}},
        {"multiplier", kGraphFitMultiplierSet, {20, 40, 20}, hull, false, {10, 10, 10}},
        {"only empty nodes: the default box", 0, {20, 40, 20}, {}, true, {10, 10, 10}},
        {"flat on one axis, per axis",
         kGraphFitPerAxis,
         {20, 40, 20},
         {-2, 0, -0.5f, 2, 0, 0.5f},
         false,
         {5, 20, 1}},
        {"flat everywhere, uniform", 0, {20, 40, 20}, {0, 0, 0, 0, 0, 0}, false, {10, 10, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t handle = NewGraph(kGraphTypeObject, kGraphFitModel | kGraphSizeSet | c.flags);
        GraphRecord* graph = FindGraphRecord(handle);
        // A counted node reports a cube type, so its box enters the fit. An empty node with a
        // light below it has no geometry, which leads to the default box.
        ISceneNode* model = c.emptyModel ? scene()->addEmptySceneNode(nullptr) : Counted(c.box);
        if (c.emptyModel)
            scene()->addLightSceneNode(model);
        ASSERT_TRUE(SetGraphRole5Node(handle, model));
        graph->Layout()->size = c.size;
        // Set in every case, yet it takes effect just where the flag is given: 5 * 2 = 10 there,
        // while the first case stays at 5.
        graph->Layout()->fitMultiplier = 2.0f;
        // The layout was written straight into the record, which moves no node. This call carries
        // it over to the model and the unit box.
        ApplyGraphLayout(graph, *graph->Layout());
        EXPECT_TRUE(model->getScale().equals(c.scale))
            << model->getScale().X << " " << model->getScale().Y << " " << model->getScale().Z;
        // Half the size, because a box from -1 to 1 has extent 2: a scale of 10, 20, 10 spans 20,
        // 40, 20.
        EXPECT_EQ(GetRoleNode(graph, kRoleUnitBox)->getScale(), c.size * 0.5f);
    }

    // The model offset places the model at its scale times the offset.
    const uint32_t handle = NewGraph(kGraphTypeObject, kGraphFitModel | kGraphSizeSet);
    ISceneNode* model = Counted(hull);
    SetGraphRole5Node(handle, model);
    FindGraphRecord(handle)->Layout()->size = vector3df(20, 40, 20);
    // The layout has not been applied since the size was written, so this call also does the fit.
    // The scale becomes 20/4 = 5 and the offset 1, 2, 3 turns into the position 5, 10, 15.
    ASSERT_TRUE(SetGraphModelOffset(handle, vector3df(1, 2, 3)));
    EXPECT_TRUE(TestGraphFlags(handle, kGraphModelOffsetSet));
    EXPECT_EQ(model->getPosition(), vector3df(5, 10, 15));
    EXPECT_FALSE(SetGraphModelOffset(NewGraph(kGraphTypeComposite), vector3df(1, 2, 3)));
}

// The child spans 4 to 5 on x in the parent's space and the parent's scale of 2 makes that 8 to
// 10. The parent's own box becomes -2 to 2, so the union runs from -2 to 10 on x and from -2 to 2
// on the other axes.
TEST_F(ObjectSceneGraphTest, SubtreeBoxesAddTheChildrenInTheParentsSpace)
{
    CountedNode* node = Counted(aabbox3df(-1, -1, -1, 1, 1, 1));
    auto* child = new CountedNode(node, scene(), &deletions, aabbox3df(0, 0, 0, 1, 1, 1));
    child->drop();
    child->setPosition(vector3df(4, 0, 0));
    child->updateAbsolutePosition();
    node->setScale(vector3df(2, 2, 2));
    aabbox3df box(-1, -1, -1, 1, 1, 1);
    ASSERT_TRUE(ComputeSubtreeBoundingBox(box, node));
    EXPECT_EQ(box.MinEdge, vector3df(-2, -2, -2));
    EXPECT_EQ(box.MaxEdge, vector3df(10, 2, 2));

    aabbox3df untouched(-1, -1, -1, 1, 1, 1);
    // An empty node has no geometry to add, and the false result tells the caller that there is no
    // box to fit to.
    EXPECT_FALSE(ComputeSubtreeBoundingBox(untouched, scene()->addEmptySceneNode(sceneRoot())));
}

TEST_F(ObjectSceneGraphTest, CollectGraphNodesWalksNestedCompositesDepthFirst)
{
    const uint32_t single = NewGraph(kGraphTypeObject);
    // The function gets no length for the buffer, so callers provide room for the largest result.
    uint32_t out[kMaxCollectedGraphs];
    // A graph that is no composite is its own single result.
    ASSERT_EQ(CollectGraphNodes(single, out), 1);
    EXPECT_EQ(out[0], single);

    const uint32_t composite = NewGraph(kGraphTypeComposite);
    ISceneNode* container = GetGraphRole9Node(composite);
    std::vector<uint32_t> parts;
    for (int i = 0; i < 3; ++i)
        parts.push_back(NewGraph(kGraphTypeObject, kVisageGraphFlags, container));
    ASSERT_EQ(CollectGraphNodes(composite, out), 3);
    // The walk takes the container's children from last to first, and the composite's own handle
    // is not in the list.
    EXPECT_EQ(std::vector<uint32_t>(out, out + 3), (std::vector<uint32_t>{parts[2], parts[1], parts[0]}));

    // A composite inside a composite, and a node in the container that is no graph's.
    const uint32_t outer = NewGraph(kGraphTypeComposite);
    ISceneNode* outerContainer = GetGraphRole9Node(outer);
    const uint32_t before = NewGraph(kGraphTypeObject, kVisageGraphFlags, outerContainer);
    // The composite's root now follows the earlier graph in the outer container. Walking
    // backwards, its three parts come out first and the earlier graph last; the empty node's id
    // resolves to no graph, so it is passed over.
    GetGraphRootNode(composite)->setParent(outerContainer);
    scene()->addEmptySceneNode(outerContainer, 3872);
    ASSERT_EQ(CollectGraphNodes(outer, out), 4);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4),
              (std::vector<uint32_t>{parts[2], parts[1], parts[0], before}));
    EXPECT_EQ(CollectGraphNodes(kNoGraph, out), 0);
}

TEST_F(ObjectSceneGraphTest, ReleasingACompositeReleasesItsPartsAndTheFlushDestroysTheirNodes)
{
    const uint32_t composite = NewGraph(kGraphTypeComposite);
    const uint32_t part = NewGraph(kGraphTypeObject, kVisageGraphFlags, GetGraphRole9Node(composite));
    CountedNode* model = Counted();
    ASSERT_TRUE(SetGraphRole5Node(part, model));
    ASSERT_NE(GetOrCreateGraphData(part, 1, true), nullptr);
    ASSERT_NE(GetOrCreateGraphData(composite, 0, true), nullptr);
    // The model has already moved from the scene's root to the part, so the composite's root is
    // the one child this release takes away.
    const uint32_t children = sceneRoot()->getChildren().size();

    // The composite's handle is enough: the release goes through the child container and frees the
    // part's record too, so both handles are stale afterwards.
    ReleaseObjectSceneGraph(composite);
    EXPECT_EQ(FindGraphRecord(composite), nullptr);
    EXPECT_EQ(FindGraphRecord(part), nullptr);
    EXPECT_EQ(GraphRecordsInUse(kGraphTypeObject), 0);
    EXPECT_EQ(GraphRecordsInUse(kGraphTypeComposite), 0);
    // Everything hidden waits in the queue: 6 nodes of the part, 5 of the composite.
    EXPECT_EQ(DeletionQueueLength(), 11);
    EXPECT_FALSE(model->isVisible());
    EXPECT_EQ(deletions, 0);

    DrainDeletedNodes();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(sceneRoot()->getChildren().size(), children - 1);

    // The records come back with fresh data.
    const uint32_t again = NewGraph(kGraphTypeObject);
    // The record freed by the part had data of kind 1. Asking without creation must give null, or
    // the new graph would inherit its predecessor's data; creating it then gives zeroed bytes.
    EXPECT_EQ(GetOrCreateGraphData(again, 1, false), nullptr);
    const auto* bytes = static_cast<const unsigned char*>(GetOrCreateGraphData(again, 1, true));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 16), std::vector<unsigned char>(16, 0));
    // Basic graphs have no data slots, so even a request to create fails.
    EXPECT_EQ(GetOrCreateGraphData(NewGraph(kGraphTypeBasic), 0, true), nullptr);
}

TEST_F(ObjectSceneGraphTest, TheFlushReleasesARateLimitedShare)
{
    ASSERT_EQ(DeletionQueueCarry(), 0);
    // Queue length before a flush, nodes the flush releases, the carry afterwards.
    struct Row
    {
        int queued;
        int released;
        int carry;
    };
    // One or two nodes go one per flush (a third of them would be none).
    const Row rows[] = {{1, 1, 0},   {2, 1, 0},      {3, 1, 0},    {9, 3, 0},
                        {100, 2, 0}, {1000, 20, 10}, {980, 28, 19}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.queued);
        while (DeletionQueueLength() < row.queued)
            QueueNodeForDeletion(Counted());
        ASSERT_EQ(DeletionQueueLength(), row.queued);
        FlushDeletedNodes();
        EXPECT_EQ(DeletionQueueLength(), row.queued - row.released);
        EXPECT_EQ(DeletionQueueCarry(), row.carry);
        // The long queue is left alone so that its rest and its carry reach the next row. Draining
        // it would reset the carry to 0.
        if (row.queued < 900)
            DrainDeletedNodes();
    }
    DrainDeletedNodes();
    EXPECT_EQ(DeletionQueueCarry(), 0);
}

TEST_F(ObjectSceneGraphTest, TheFlushDropsOnlyWhatItOwnsAndLeavesANodeOthersHold)
{
    const uint32_t handle = NewGraph(kGraphTypeObject);
    CountedNode* held = Counted();
    ASSERT_TRUE(SetGraphRole5Node(handle, held));
    EXPECT_EQ(held->getReleasedMark(), 0);
    // The test's own reference, beside those of the graph and the parent. It stands for a holder
    // that the flush knows nothing about.
    held->grab();
    CountedNode* replaced = Counted();
    ASSERT_TRUE(SetGraphRole5Node(handle, replaced));
    // The third model pushes the second one out, so the queue now holds the held and the replaced
    // node while the newest stays in the graph.
    ASSERT_TRUE(SetGraphRole5Node(handle, Counted()));

    LogCapture log;
    DrainDeletedNodes();
    // The replaced node was the graph's and the queue's alone.
    EXPECT_EQ(deletions, 1);
    // The held one is out of the scene, marked released and still there for its holder.
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(held->getReleasedMark(), 1);
    EXPECT_EQ(held->getReferenceCount(), 1);
    // The single error is for the held node. The replaced one had no foreign reference and goes
    // without a message.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Too many references left"), std::string::npos);
    EXPECT_EQ(log.Errors()[0].find("direct deleting"), std::string::npos);
    held->drop();
    EXPECT_EQ(deletions, 2);

    // A node with the keep mark stays where it is when its graph goes.
    CountedNode* kept = Counted();
    ASSERT_TRUE(SetGraphRole5Node(handle, kept));
    // The mark has to be set before the release, which consults it when deciding what to queue.
    kept->setKeepMark(true);
    ISceneNode* frame = kept->getParent();
    kept->grab();
    const int queued = DeletionQueueLength();
    ReleaseObjectSceneGraph(handle);
    // The five structural nodes are queued, the kept model is not (its frame's hiding reaches it).
    EXPECT_EQ(DeletionQueueLength(), queued + 5);
    EXPECT_EQ(kept->getParent(), frame);
    // The graph has given up its reference, which leaves the frame's and the test's. Draining
    // destroys the frame and its reference with it, so one remains for the test to drop.
    EXPECT_EQ(kept->getReferenceCount(), 2);
    DrainDeletedNodes();
    EXPECT_EQ(deletions, 3); // the last replaced model
    EXPECT_EQ(kept->getReferenceCount(), 1);
    kept->drop();
}

// The guard word is checked before a node is used. Lookups then answer null, and the queue refuses
// the node without even hiding it.
TEST_F(ObjectSceneGraphTest, ANodeWithABrokenGuardWordCountsAsAbsent)
{
    const uint32_t handle = NewGraph(kGraphTypeObject);
    CountedNode* model = Counted();
    ASSERT_TRUE(SetGraphRole5Node(handle, model));
    model->SetGuard(false);
    EXPECT_EQ(GetGraphMainNode(handle), nullptr);
    const int queued = DeletionQueueLength();
    QueueNodeForDeletion(model);
    EXPECT_EQ(DeletionQueueLength(), queued);
    EXPECT_TRUE(model->isVisible());
    // The node is still in its slot, so mending the word brings it back and lets the fixture
    // release it in the normal way.
    model->SetGuard(true);
    EXPECT_EQ(GetGraphMainNode(handle), model);
}

TEST_F(ObjectSceneGraphTest, TheFlagWordAndTheScaleFactor)
{
    const uint32_t handle = NewGraph(kGraphTypeObject, 0);
    SetGraphFlags(handle, kGraphRadiusSet | kGraphFollowsPosition, true);
    EXPECT_TRUE(TestGraphFlags(handle, kGraphRadiusSet));
    // Clearing takes away just the given bits; the other flag set in the same call before must
    // survive.
    SetGraphFlags(handle, kGraphRadiusSet, false);
    EXPECT_FALSE(TestGraphFlags(handle, kGraphRadiusSet));
    EXPECT_TRUE(TestGraphFlags(handle, kGraphFollowsPosition));
    EXPECT_EQ(GetGraphScaleFactor(handle), 1.0f);
    ASSERT_TRUE(SetGraphScaleFactor(handle, 2.5f));
    EXPECT_EQ(GetGraphScaleFactor(handle), 2.5f);
    EXPECT_FALSE(SetGraphScaleFactor(NewGraph(kGraphTypeBasic), 2.5f));
    EXPECT_EQ(GetGraphSize(handle), vector3df(0, 0, 0));
}

// A plain TEST without the fixture, since the pools are set up inside the statement that dies. The
// exhausted pools exist in the child process alone and do not reach other tests.
TEST(ObjectSceneGraphDeathTest, TheBlockAfterTheLastEndsTheProgram)
{
    // This style starts the test program again for the child instead of continuing from a fork,
    // which suits a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The loop has no exit of its own: the assertion about the block count has to end it, and its
    // text must appear in the child's error output.
    EXPECT_DEATH(
        {
            SetUpSceneGraphs();
            for (;;)
                AllocateGraphRecord(kGraphTypeBasic);
        },
        "allocated_blocks < kMaxBlocks");
}

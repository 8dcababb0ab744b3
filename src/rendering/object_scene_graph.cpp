/*
 * Stores the scene graphs of space objects as fixed-size records in pooled memory blocks, named by
 * 32-bit handles that stop matching once a record is freed. Per-type tables map roles to node
 * slots: creating a graph fills the structural roles and links them, Replace swaps the node of a
 * slot, and release frees the record. Nodes taken out go hidden into a queue that
 * FlushDeletedNodes empties a few at a time. SetUpSceneGraphs must run first, since record sizes
 * come from the tables. Tables, pools and slots are shared without a lock; only the deletion queue
 * has a mutex.
 */
#include "rendering/object_scene_graph.h"
#include "rendering/flat_plane_node.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

using irr::core::aabbox3df;
using irr::core::matrix4;
using irr::core::vector3df;
using irr::scene::ISceneManager;
using irr::scene::ISceneNode;

// Indexed by role number, so the order must match the rows of kRoles in InitSceneGraphTypes.
const char* const kGraphRoleNames[21] = {
    "root",     "orientation",     "animated_scale", "model_orientation",
    "unit_box", "model",           "indicators",     "buffs",
    "icon",     "child_container", "effect_clone",   "thruster",
    "lamp",     "user_0",          "user_1",         "user_2",
    "user_3",   "user_4",          "user_5",         "user_6",
    "user_7",
};

namespace
{

// One step of the generation, which fills bits 26 to 30 of a handle. Below it lie the block
// number, from bit 16 up, and the byte offset in the block, in the low 16 bits.
constexpr uint32_t kGenerationStep = 0x04000000;
// Has the top bit set, which no issued handle has, so the end of a list cannot be mistaken for a
// record.
constexpr uint32_t kFreeListEnd = 0xFFFFFFFFu;
// Pools: one per graph type, then one per data kind.
constexpr int kDataPoolBase = kGraphTypeCount;
constexpr int kPoolCount = kGraphTypeCount + kMaxGraphDataKinds;
// Roles ReplaceChecked and CopyRoleNode may touch: 5, 6, 7, 8, 10, 11, 12, 13, 14.
constexpr uint32_t kReplaceableRoles = 0x7DE0;
// The structural roles a new graph gets nodes for, in this order.
constexpr int kStructuralRoles[] = {0, 1, 2, 3, 4, 9};
constexpr int kCollectStack = 512;

// The free list runs through the records themselves: the first word of a free record is the handle
// of the next free one, the first word of a record in use is its own handle.
struct Pool
{
    uint32_t freeHead = kFreeListEnd;
    int32_t inUse = 0;
    uint32_t recordSize = 0;
    uint32_t perBlock = 0;
};

// A block stays with the pool it was allocated for. The owner entry leads from a block number back
// to that pool, so a handle need not carry its type.
struct Blocks
{
    std::unique_ptr<unsigned char[]> memory[kMaxBlocks];
    int8_t owner[kMaxBlocks] = {};
};

GraphTypeInfo graph_types[kGraphTypeCount];
uint32_t data_kind_sizes[kMaxGraphDataKinds];
int data_kind_count = 0;
Pool pools[kPoolCount];
Blocks blocks;
int allocated_blocks = 0;
// Advances whenever a node slot of any graph changes (see GraphNodesGeneration).
uint32_t nodes_generation = 0;

struct QueuedNode
{
    ISceneNode* node;
    // References the queue holds for this entry: its own, and the graph's when the graph handed its slot
    // over without dropping.
    int owned;
};

struct DeletionQueue
{
    std::mutex mutex;
    std::deque<QueuedNode> nodes;
    // Extra nodes per flush, built up while the queue is long and worked off when it is short; see
    // FlushDeletedNodes.
    int carry = 0;
};

DeletionQueue& GetDeletionQueue()
{
    static DeletionQueue queue;
    return queue;
}

// Does no checks: the handle must come from a free list or have passed the block and offset tests
// of ResolveInPools.
unsigned char* RecordAddress(uint32_t handle)
{
    return blocks.memory[GraphHandleBlock(handle)].get() + GraphHandleOffset(handle);
}

// The record of a handle in a pool's block, checked against the handle's block, offset and generation.
unsigned char* ResolveInPools(uint32_t handle, int firstPool, int lastPool)
{
    // Callers pass node IDs here too; a negative one has the top bit set and ends here.
    if ((handle & 0x80000000u) != 0)
        return nullptr;
    const uint32_t block = GraphHandleBlock(handle);
    if (block >= static_cast<uint32_t>(allocated_blocks))
        return nullptr;
    const int owner = blocks.owner[block];
    // The range of pools keeps the handle of a data record from being read as a graph.
    if (owner < firstPool || owner > lastPool)
        return nullptr;
    const Pool& pool = pools[owner];
    const uint32_t offset = GraphHandleOffset(handle);
    // Node IDs are looked up as handles too: only the start of a record counts.
    if (offset % pool.recordSize != 0 || offset / pool.recordSize >= pool.perBlock)
        return nullptr;
    unsigned char* record = RecordAddress(handle);
    uint32_t first;
    std::memcpy(&first, record, sizeof first);
    // A freed record holds the next free handle, and a reused one holds a handle of a later
    // generation, so a stale handle fails this comparison.
    return first == handle ? record : nullptr;
}

// Takes the head of the pool's free list, adding a block when the list is empty. Only the first
// word of the returned record is set; the rest may be left from an earlier use, so the caller must
// initialise it.
unsigned char* AllocateFromPool(int poolIndex)
{
    Pool& pool = pools[poolIndex];
    if (pool.freeHead == kFreeListEnd)
    {
        CHECK(allocated_blocks < kMaxBlocks);
        const int number = allocated_blocks;
        blocks.memory[number] = std::make_unique<unsigned char[]>(kGraphBlockSize);
        blocks.owner[number] = static_cast<int8_t>(poolIndex);
        unsigned char* memory = blocks.memory[number].get();
        for (uint32_t k = 0; k < pool.perBlock; ++k)
        {
            // Chains the new records in address order, with generation 0. With 20-byte records in
            // block 2, record 3 starts at byte 60 and has the handle 0x0002003C. The last one ends
            // the list, which was empty before.
            const uint32_t next = k + 1 < pool.perBlock
                                      ? (static_cast<uint32_t>(number) << 16) | ((k + 1) * pool.recordSize)
                                      : kFreeListEnd;
            std::memcpy(memory + k * pool.recordSize, &next, sizeof next);
        }
        pool.freeHead = static_cast<uint32_t>(number) << 16;
        ++allocated_blocks;
    }
    const uint32_t handle = pool.freeHead;
    unsigned char* record = RecordAddress(handle);
    // The next head must be read before the record's own handle overwrites it in the same word.
    std::memcpy(&pool.freeHead, record, sizeof pool.freeHead);
    std::memcpy(record, &handle, sizeof handle);
    ++pool.inUse;
    return record;
}

void FreeToPool(unsigned char* record, uint32_t handle)
{
    uint32_t first;
    std::memcpy(&first, record, sizeof first);
    // A record that no longer carries this handle is already free or reused; freeing it again
    // would put it in the list twice.
    if (first != handle)
        return;
    Pool& pool = pools[blocks.owner[GraphHandleBlock(handle)]];
    // The freed record becomes the new head, so it is the next one handed out. Handle 0x0002003C
    // comes back as 0x0402003C, and 0x7C02003C wraps to 0x0002003C because the mask clears the top
    // bit.
    std::memcpy(record, &pool.freeHead, sizeof pool.freeHead);
    --pool.inUse;
    // The record's next handle has the next generation (5 bits, wrapping): old handles stop matching.
    pool.freeHead = (handle + kGenerationStep) & 0x7FFFFFFFu;
}

// Accepts a null graph and roles out of range, which lets GetRoleNode be called straight on the
// result of FindGraphRecord.
int SlotOf(const GraphRecord* graph, int role)
{
    if (graph == nullptr || role < 0 || role >= kGraphRoleCount)
        return -1;
    return graph_types[graph->type].roleToSlot[role];
}

// A node with broken guard words reads as null here, although the slot still holds its pointer.
ISceneNode* SlotNode(GraphRecord* graph, int slot)
{
    auto* node = static_cast<ISceneNode*>(graph->Slots()[slot]);
    return IsLiveNode(node) ? node : nullptr;
}

// The node of the parent role of a role, or null.
ISceneNode* ParentRoleNode(GraphRecord* graph, int role)
{
    const int parent = graph_types[graph->type].parentRole[role];
    return parent < 0 ? nullptr : GetRoleNode(graph, parent);
}

bool IsGraphNode(GraphRecord* graph, const ISceneNode* node)
{
    const GraphTypeInfo& info = graph_types[graph->type];
    for (int slot = 0; slot < info.nodeSlots; ++slot)
        if (graph->Slots()[slot] == node)
            return true;
    return false;
}

// Hides the node and its children and queues it with the references the queue takes over.
void QueueOwned(ISceneNode* node, int graphReferences)
{
    DeletionQueue& queue = GetDeletionQueue();
    // The mutex is not recursive: nothing called while it is held, here or in FlushDeletedNodes,
    // may queue another node.
    std::lock_guard lock(queue.mutex);
    if (!IsLiveNode(node))
        return;
    // The queue's own reference keeps the node alive until its turn, even after the caller or the
    // parent lets go.
    node->grab();
    queue.nodes.push_back({node, 1 + graphReferences});
    node->setVisible(false);
    node->getChildren().forEach([](ISceneNode* child) { child->setVisible(false); });
}

// The role of column B at an attachment index when the type may replace it there, else -1.
int ReplaceableRole(const GraphRecord* graph, int attachmentIndex)
{
    if (attachmentIndex < 0 || attachmentIndex >= kColumnBSize)
        return -1;
    const int role = graph_types[graph->type].columnB[attachmentIndex];
    // The sign test must come first, since column B has -1 for attachment points a type lacks and
    // a shift by a negative number is undefined.
    if (role < 0 || (kReplaceableRoles & (1u << role)) == 0)
        return -1;
    return role;
}

bool HasLayout(const GraphRecord* graph)
{
    return graph->type == kGraphTypeObject || graph->type == kGraphTypeComposite;
}

} // namespace

// The layout lies behind the slots, node and data alike, so its place depends on the type being
// set and on the data kinds being registered already.
GraphLayout* GraphRecord::Layout()
{
    if (!HasLayout(this))
        return nullptr;
    return reinterpret_cast<GraphLayout*>(Slots() + graph_types[type].totalSlots);
}

uint32_t GraphNodesGeneration()
{
    return nodes_generation;
}

bool IsLiveNode(const ISceneNode* node)
{
    return node != nullptr && node->hasLiveGuardWords();
}

void InitSceneGraphTypes()
{
    struct RoleRow
    {
        int8_t parent[kGraphTypeCount];
        bool has[kGraphTypeCount];
    };
    // Parent role of each role per type (-1 none) and whether the type has the role.
    static constexpr RoleRow kRoles[kGraphRoleCount] = {
        {{-1, -1, -1}, {true, true, true}},  // root
        {{-1, 0, 0}, {false, true, true}},   // orientation
        {{-1, 1, 1}, {false, true, true}},   // animated_scale
        {{-1, 2, 2}, {false, true, false}},  // model_orientation
        {{-1, 2, 2}, {false, true, true}},   // unit_box
        {{-1, 3, 3}, {false, true, true}},   // model
        {{-1, 0, 0}, {false, true, true}},   // indicators
        {{-1, 0, 0}, {false, true, true}},   // buffs
        {{0, 0, 0}, {true, true, true}},     // icon
        {{-1, -1, 2}, {false, false, true}}, // child_container
        {{-1, 3, 3}, {false, true, false}},  // effect_clone
        {{-1, 3, 3}, {false, true, false}},  // thruster
        {{-1, 3, 3}, {false, true, false}},  // lamp
        {{-1, 3, 3}, {false, true, false}},  // user_0
        {{-1, 0, 0}, {false, true, false}},  // user_1
    };
    static constexpr int8_t kColumnA[kGraphTypeCount][kColumnASize] = {
        {0, 0, 0, 0, 0, 0}, {0, 1, 2, 4, 3, 5}, {0, 1, 2, 4, 9, 5}};
    static constexpr int8_t kColumnB[kGraphTypeCount][kColumnBSize] = {
        {-1, -1, 8, -1, -1, -1, -1, -1}, {6, 7, 8, 10, 11, 12, 13, 14}, {6, 7, 8, -1, -1, -1, -1, -1}};
    for (int type = 0; type < kGraphTypeCount; ++type)
    {
        GraphTypeInfo& info = graph_types[type];
        info = GraphTypeInfo{};
        std::fill(std::begin(info.roleToSlot), std::end(info.roleToSlot), int8_t{-1});
        std::fill(std::begin(info.parentRole), std::end(info.parentRole), int8_t{-1});
        info.index = static_cast<uint8_t>(type);
        int slot = 0;
        // Slots are packed in role order, without gaps for roles the type lacks. The first type
        // has only root and icon, so icon is role 8 but gets slot 1. Rows not listed in kRoles are
        // zero, so their roles keep slot -1.
        for (int role = 0; role < kGraphRoleCount; ++role)
        {
            if (!kRoles[role].has[type])
                continue;
            info.roleToSlot[role] = static_cast<int8_t>(slot++);
            info.parentRole[role] = kRoles[role].parent[type];
        }
        info.nodeSlots = static_cast<uint8_t>(slot);
        info.totalSlots = static_cast<uint8_t>(slot);
        std::copy(std::begin(kColumnA[type]), std::end(kColumnA[type]), info.columnA);
        std::copy(std::begin(kColumnB[type]), std::end(kColumnB[type]), info.columnB);
        info.layoutSize = type == kGraphTypeBasic ? 0 : sizeof(GraphLayout);
    }
    // Lets the kinds be registered again from 0, in step with the slot tables just cleared.
    data_kind_count = 0;
}

// Gives the kind a pool and a slot behind the node slots of the two types with a layout. Only
// totalSlots grows, so loops over nodeSlots never take a data pointer for a node. Must run before
// InitSceneGraphPools, which computes the record sizes from totalSlots.
int RegisterGraphDataKind(uint32_t size)
{
    CHECK(data_kind_count < kMaxGraphDataKinds);
    const int kind = data_kind_count++;
    data_kind_sizes[kind] = size;
    Pool& pool = pools[kDataPoolBase + kind];
    pool = Pool{};
    // The four extra bytes hold the record's handle, in front of the data.
    pool.recordSize = size + 4;
    pool.perBlock = kGraphBlockSize / pool.recordSize;
    for (int type : {kGraphTypeObject, kGraphTypeComposite})
    {
        GraphTypeInfo& info = graph_types[type];
        info.roleToSlot[kGraphRoleCount + kind] = static_cast<int8_t>(info.totalSlots++);
    }
    return kind;
}

// Resets only the graph pools; those of the data kinds are reset by their registration. Starting
// over therefore takes the whole of SetUpSceneGraphs, or the data pools would keep free lists into
// blocks that are handed out anew.
void InitSceneGraphPools()
{
    for (int type = 0; type < kGraphTypeCount; ++type)
    {
        const GraphTypeInfo& info = graph_types[type];
        Pool& pool = pools[type];
        pool = Pool{};
        // The slots are pointers: the record size keeps the next record's slots aligned.
        const uint32_t bytes = sizeof(GraphRecord) + info.totalSlots * sizeof(void*) + info.layoutSize;
        pool.recordSize = (bytes + alignof(void*) - 1) / alignof(void*) * alignof(void*);
        pool.perBlock = kGraphBlockSize / pool.recordSize;
    }
    // Handles given out before now fail the block test. The old memory is replaced when its block
    // number is allocated again.
    allocated_blocks = 0;
    ++nodes_generation;
}

// The order is fixed: the types clear the tables, the kinds add their slots, and the pools measure
// the result. Kinds are numbered by registration, so the 56-byte one is 0 and the 16-byte one is
// 1.
void SetUpSceneGraphs()
{
    InitSceneGraphTypes();
    RegisterGraphDataKind(56);
    RegisterGraphDataKind(16);
    InitSceneGraphPools();
}

const GraphTypeInfo& GetGraphTypeInfo(int type)
{
    return graph_types[type];
}

int GraphDataKindCount()
{
    return data_kind_count;
}

uint32_t GraphRecordSize(int type)
{
    return pools[type].recordSize;
}

uint32_t GraphRecordsPerBlock(int type)
{
    return pools[type].perBlock;
}

int AllocatedGraphBlocks()
{
    return allocated_blocks;
}

int GraphRecordsInUse(int type)
{
    return pools[type].inUse;
}

GraphRecord* FindGraphRecord(uint32_t handle)
{
    return reinterpret_cast<GraphRecord*>(ResolveInPools(handle, 0, kGraphTypeCount - 1));
}

GraphRecord* AllocateGraphRecord(int type)
{
    return reinterpret_cast<GraphRecord*>(AllocateFromPool(type));
}

uint32_t CreateObjectSceneGraph(ISceneManager* sceneManager, ISceneNode* parentNode, int type, uint16_t flags)
{
    GraphRecord* record = AllocateGraphRecord(type);
    InitObjectSceneGraph(sceneManager, parentNode, record, type, flags);
    return record->handle;
}

// Expects a record from AllocateGraphRecord, whose handle is already in place and is copied into
// the IDs of the nodes. The type must be written before Layout is called, which reads it.
void InitObjectSceneGraph(ISceneManager* sceneManager, ISceneNode* parentNode, GraphRecord* record, int type,
                          uint16_t flags)
{
    record->type = static_cast<uint16_t>(type);
    record->flags = flags;
    record->owner = nullptr;
    const GraphTypeInfo& info = graph_types[type];
    // A reused record still holds old pointers; Replace would take them for nodes to remove and
    // queue.
    std::fill(record->Slots(), record->Slots() + info.totalSlots, nullptr);
    ++nodes_generation;
    if (GraphLayout* layout = record->Layout())
        *layout = GraphLayout{};
    for (int role : kStructuralRoles)
        if (info.roleToSlot[role] >= 0)
            Replace(record, role, CreateGraphEmptyNode(sceneManager, record), false);
    // A second pass links the nodes to the nodes of their parent roles, once the whole set exists.
    // The root has no parent role and is hung last, under the caller's node.
    for (int role : kStructuralRoles)
    {
        ISceneNode* node = GetRoleNode(record, role);
        if (node != nullptr && info.parentRole[role] >= 0)
            node->setParent(ParentRoleNode(record, role));
    }
    // Told it has no parent, the root lets its own reference go: the graph's is then its only one.
    if (ISceneNode* root = GetRoleNode(record, kRoleRoot))
        root->setParent(parentNode);
}

// Releases nested graphs first, then lets go of the nodes, then the data records, and last the
// record itself, because the steps before read their slots from it. An unknown or stale handle
// does nothing.
void ReleaseObjectSceneGraph(uint32_t handle)
{
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr)
        return;
    if (ISceneNode* container = GetRoleNode(graph, kRoleChildContainer))
    {
        // Each child's graph goes first; its release takes the child out of the container's list.
        const irr::scene::ISceneNodeList& children = container->getChildren();
        for (auto it = children.begin(); it != children.end();)
        {
            ISceneNode* child = *it;
            ++it;
            // The root of a nested graph has that graph's handle as its ID, set by Replace. An ID
            // that resolves to no record makes the call return at once.
            ReleaseObjectSceneGraph(static_cast<uint32_t>(child->getID()));
        }
    }
    const GraphTypeInfo& info = graph_types[graph->type];
    for (int slot = 0; slot < info.nodeSlots; ++slot)
    {
        ISceneNode* node = SlotNode(graph, slot);
        if (node == nullptr)
            continue;
        if (node->getKeepMark())
        {
            // A kept node stays where it is; only the graph's reference goes.
            graph->Slots()[slot] = nullptr;
            node->drop();
            continue;
        }
        // The queue takes a reference of its own, so dropping the graph's below does not delete
        // the node before the flush.
        QueueNodeForDeletion(node);
        if (!IsLiveNode(node))
            break;
        graph->Slots()[slot] = nullptr;
        node->drop();
    }
    ++nodes_generation;
    for (int kind = 0; kind < data_kind_count; ++kind)
    {
        void*& slot = graph->Slots()[info.roleToSlot[kGraphRoleCount + kind]];
        if (slot == nullptr)
            continue;
        // The slot points at the start of the data record, where its handle is, not at the data
        // that GetOrCreateGraphData returns.
        auto* record = static_cast<unsigned char*>(slot);
        uint32_t dataHandle;
        std::memcpy(&dataHandle, record, sizeof dataHandle);
        FreeToPool(record, dataHandle);
        slot = nullptr;
    }
    FreeToPool(reinterpret_cast<unsigned char*>(graph), handle);
}

// Puts a node, or null, into the slot of a role; the graph takes one reference and the old node
// goes to the deletion queue. Returns false when the type lacks the role, and then takes no
// reference.
bool Replace(GraphRecord* graph, int role, ISceneNode* node, bool takeParent)
{
    if (IsLiveNode(node))
        node->setReleasedMark(0);
    const int slot = SlotOf(graph, role);
    if (slot < 0)
        return false;
    ISceneNode* old = GetRoleNode(graph, role);
    // Putting the same node in again must change nothing, or it would be queued for deletion while
    // still in use.
    if (old == node)
        return true;
    if (old != nullptr)
    {
        // Detaching may cost the node its parent's reference; the graph's still holds it until it
        // is queued.
        old->remove();
        // The graph's reference goes with the queued node; the flush drops it.
        QueueOwned(old, 1);
    }
    // The graph's reference comes first: a new parentless node told it has no parent lets its own go.
    if (node != nullptr)
        node->grab();
    if (node != nullptr && takeParent)
    {
        // A node that already hangs under a node of this graph keeps its place; otherwise it moves
        // under the node of the role's parent.
        ISceneNode* parent = node->getParent();
        if (!IsLiveNode(parent) || !IsGraphNode(graph, parent))
            node->setParent(ParentRoleNode(graph, role));
    }
    graph->Slots()[slot] = node;
    ++nodes_generation;
    // The ID leads from a node back to its graph; releasing and collecting nested graphs depend on
    // it.
    if (node != nullptr)
        node->setID(static_cast<irr::s32>(graph->handle));
    return true;
}

// Replaces by attachment point and only for the roles in kReplaceableRoles, so the structural
// nodes cannot be swapped this way.
bool ReplaceChecked(uint32_t handle, int attachmentIndex, ISceneNode* node)
{
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr)
        return false;
    const int role = ReplaceableRole(graph, attachmentIndex);
    if (role < 0)
        return false;
    CHECK(Replace(graph, role, node, true));
    return true;
}

// Moves the node rather than copying it: afterwards the source slot is empty. An empty source slot
// empties the destination as well.
bool CopyRoleNode(uint32_t sourceHandle, uint32_t destHandle, int attachmentIndex)
{
    GraphRecord* source_graph = FindGraphRecord(sourceHandle);
    GraphRecord* dest_graph = FindGraphRecord(destHandle);
    if (source_graph == nullptr || dest_graph == nullptr)
        return false;
    // The role is looked up in the source's type only. The destination's type must have it too,
    // otherwise Replace returns false and the CHECK below stops the program.
    const int role = ReplaceableRole(source_graph, attachmentIndex);
    if (role < 0)
        return false;
    ISceneNode* source_node = GetRoleNode(source_graph, role);
    CHECK(Replace(dest_graph, role, source_node, true));
    if (source_node != nullptr)
    {
        source_graph->Slots()[SlotOf(source_graph, role)] = nullptr;
        ++nodes_generation;
        // Only now may the source's reference go: Replace has already taken one for the
        // destination, so the node survives.
        source_node->drop();
    }
    return true;
}

bool SetGraphRole5Node(uint32_t handle, ISceneNode* node)
{
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr || node == nullptr || node->getSceneManager() == nullptr)
        return false;
    return Replace(graph, kRoleModel, node, true);
}

ISceneNode* GetRoleNode(GraphRecord* graph, int role)
{
    const int slot = SlotOf(graph, role);
    return slot < 0 ? nullptr : SlotNode(graph, slot);
}

// Only the indicators node is made on demand, as InitObjectSceneGraph does not create it; any
// other empty role gives null. The root supplies the scene manager, so a graph without a live root
// gives null too.
ISceneNode* GetOrCreateRoleNode(GraphRecord* graph, int role)
{
    if (ISceneNode* node = GetRoleNode(graph, role))
        return node;
    if (role != kRoleIndicators || SlotOf(graph, role) < 0)
        return nullptr;
    ISceneNode* root = GetRoleNode(graph, kRoleRoot);
    if (root == nullptr)
        return nullptr;
    ISceneNode* node = CreateGraphEmptyNode(root->getSceneManager(), graph);
    Replace(graph, kRoleIndicators, node, true);
    return node;
}

ISceneNode* GetGraphNodeByRoleColumnA(uint32_t handle, int frameIndex)
{
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr || frameIndex < 0 || frameIndex >= kColumnASize)
        return nullptr;
    return GetOrCreateRoleNode(graph, graph_types[graph->type].columnA[frameIndex]);
}

ISceneNode* GetGraphNodeByRoleColumnB(uint32_t handle, int attachmentIndex)
{
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr || attachmentIndex < 0 || attachmentIndex >= kColumnBSize)
        return nullptr;
    return GetOrCreateRoleNode(graph, graph_types[graph->type].columnB[attachmentIndex]);
}

ISceneNode* GetGraphMainNode(uint32_t handle)
{
    return GetRoleNode(FindGraphRecord(handle), kRoleModel);
}

ISceneNode* GetGraphRootNode(uint32_t handle)
{
    return GetRoleNode(FindGraphRecord(handle), kRoleRoot);
}

ISceneNode* GetGraphRole9Node(uint32_t handle)
{
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr || graph->type != kGraphTypeComposite)
        return nullptr;
    return GetRoleNode(graph, kRoleChildContainer);
}

ISceneNode* CreateGraphEmptyNode(ISceneManager* sceneManager, GraphRecord* graph)
{
    return sceneManager->addEmptySceneNode(nullptr, static_cast<irr::s32>(graph->handle));
}

bool TestGraphFlags(uint32_t handle, uint16_t bits)
{
    const GraphRecord* graph = FindGraphRecord(handle);
    return graph != nullptr && (graph->flags & bits) != 0;
}

void SetGraphFlags(uint32_t handle, uint16_t bits, bool on)
{
    if (GraphRecord* graph = FindGraphRecord(handle))
        graph->flags = static_cast<uint16_t>(on ? graph->flags | bits : graph->flags & ~bits);
}

vector3df GetGraphSize(uint32_t handle)
{
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr || !HasLayout(graph) || (graph->flags & kGraphSizeSet) == 0)
        return vector3df(0, 0, 0);
    return graph->Layout()->size;
}

float GetGraphScaleFactor(uint32_t handle)
{
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr || !HasLayout(graph) || (graph->flags & kGraphScaleFactorSet) == 0)
        return 1.0f;
    return graph->Layout()->scaleFactor;
}

bool SetGraphScaleFactor(uint32_t handle, float value)
{
    return SetGraphScaleFactor(FindGraphRecord(handle), value);
}

// Only stores the value and marks it as set; no node is changed here.
bool SetGraphScaleFactor(GraphRecord* graph, float value)
{
    if (graph == nullptr || !HasLayout(graph))
        return false;
    graph->Layout()->scaleFactor = value;
    graph->flags |= kGraphScaleFactorSet;
    return true;
}

// Stores the offset and applies the layout at once. The model moves only if kGraphFitModel is set
// as well.
bool SetGraphModelOffset(uint32_t handle, const vector3df& offset)
{
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr || graph->type != kGraphTypeObject)
        return false;
    graph->Layout()->modelOffset = offset;
    graph->flags |= kGraphModelOffsetSet;
    ApplyGraphLayout(graph, *graph->Layout());
    return true;
}

// Fits and places the model, or the child container when there is no model, then scales the unit
// box. With kGraphFitModel set and neither node present it returns early, leaving the unit box as
// it was. The fit reads the graph's stored layout; only the offset and the unit box use the
// argument.
void ApplyGraphLayout(GraphRecord* graph, const GraphLayout& layout)
{
    if ((graph->flags & kGraphFitModel) != 0)
    {
        ISceneNode* model = GetRoleNode(graph, kRoleModel);
        if (model == nullptr)
            model = GetRoleNode(graph, kRoleChildContainer);
        if (model == nullptr)
            return;
        if ((graph->flags & kGraphSizeSet) != 0)
        {
            ISceneNode* frame = GetOrCreateRoleNode(graph, graph_types[graph->type].columnA[4]);
            const matrix4 frameMatrix = frame != nullptr ? frame->getRelativeTransformation() : matrix4();
            FitNodeToGraphSize(graph, model, frameMatrix, (graph->flags & kGraphFitPerAxis) != 0);
        }
        // Must follow the fit, since the offset is multiplied by the scale the fit has just set.
        if ((graph->flags & kGraphModelOffsetSet) != 0)
            PlaceNodeAtScaledOffset(model, layout.modelOffset);
    }
    // With half the size as scale, content spanning -1 to 1 fills the size: 10 gives scale 5.
    if ((graph->flags & kGraphSizeSet) != 0)
        if (ISceneNode* unitBox = GetRoleNode(graph, kRoleUnitBox))
            unitBox->setScale(layout.size * 0.5f);
}

// Multiplies the node's scale so that its subtree, seen through the frame matrix, fits the graph's
// size. The measured box already includes the current scale, so a uniformly fitted subtree with
// geometry gets a factor of about 1 on the next call.
void FitNodeToGraphSize(GraphRecord* graph, ISceneNode* node, const matrix4& frameMatrix, bool perAxis)
{
    const GraphLayout* layout = graph->Layout();
    if (layout == nullptr || node == nullptr)
        return;
    const vector3df& size = layout->size;
    // Stays as the measured box when the subtree has no geometry. Its extent of 2 then gives half
    // the size, before the frame matrix, in line with the rule for a zero extent.
    aabbox3df box(-1, -1, -1, 1, 1, 1);
    ComputeSubtreeBoundingBox(box, node);
    frameMatrix.transformBoxEx(box);
    const vector3df extent = box.MaxEdge - box.MinEdge;
    // A zero extent cannot be fitted by division: the object then gets half its size.
    const auto fit = [](float s, float e) { return std::fabs(e) > 1e-6f ? s / e : s * 0.5f; };
    vector3df scale;
    if ((graph->flags & kGraphFitLargestExtent) != 0)
    {
        // One factor from the larger of width and height over the largest of the three extents:
        // size 6 by 4 with extents 2, 3 and 12 gives 6 / 12 = 0.5.
        const float k = fit(std::max(size.X, size.Y), std::max({extent.X, extent.Y, extent.Z}));
        scale.set(k, k, k);
    }
    else if (perAxis)
    {
        scale.set(fit(size.X, extent.X), fit(size.Y, extent.Y), 1.0f);
    }
    else
    {
        // Compares extent to size on both axes, cross-multiplied to avoid dividing by zero. Size
        // 10 by 10 with extents 4 and 2 compares 20 > 40, so X decides: the factor is 2.5 and the
        // result is 10 by 5, inside the size on both axes.
        const bool yTighter = extent.Y * size.X > size.Y * extent.X;
        const float k = yTighter ? fit(size.Y, extent.Y) : fit(size.X, extent.X);
        scale.set(k, k, k);
    }
    if ((graph->flags & kGraphFitMultiplierSet) != 0)
        scale *= layout->fitMultiplier;
    node->setScale(node->getScale() * scale);
}

void PlaceNodeAtScaledOffset(ISceneNode* node, const vector3df& offset)
{
    if (node != nullptr)
        node->setPosition(node->getScale() * offset);
}

bool ComputeSubtreeBoundingBox(aabbox3df& box, ISceneNode* node)
{
    // Node types whose own box is no geometry: empty, unknown, prototype, billboards, texts, lights, volume
    // lights.
    static constexpr irr::u32 kBoxless[] = {MAKE_IRR_ID('e', 'm', 't', 'y'), MAKE_IRR_ID('u', 'n', 'k', 'n'),
                                            MAKE_IRR_ID('p', 'r', 'o', 't'), MAKE_IRR_ID('b', 'i', 'l', 'l'),
                                            MAKE_IRR_ID('x', 'b', 'l', 'b'), MAKE_IRR_ID('x', 't', 'x', 't'),
                                            MAKE_IRR_ID('l', 'g', 'h', 't'), MAKE_IRR_ID('v', 'o', 'l', 'l')};
    // Stays false until some geometry is met. Until then the box must not be merged into, as it
    // still has the caller's starting value.
    bool found = false;
    const irr::u32 type = node->getType();
    // A flat plane keeps the prevent-rotations type, yet its box is the square it draws.
    const bool flatPlane = dynamic_cast<const irr::scene::CFlatPlaneSceneNode*>(node) != nullptr;
    if (flatPlane || std::find(std::begin(kBoxless), std::end(kBoxless), type) == std::end(kBoxless))
    {
        box = node->getBoundingBox();
        found = true;
    }
    node->getChildren().forEach(
        [&](ISceneNode* child)
        {
            // The child's result is already in this node's space, because each call ends by
            // applying its own node's relative transformation.
            aabbox3df childBox(-1, -1, -1, 1, 1, 1);
            if (!ComputeSubtreeBoundingBox(childBox, child))
                return;
            if (found)
                box.addInternalBox(childBox);
            else
                box = childBox;
            found = true;
        });
    // With no geometry the box is left as the caller set it, which FitNodeToGraphSize relies on.
    if (found)
        node->getRelativeTransformation().transformBoxEx(box);
    return found;
}

void* GetOrCreateGraphData(uint32_t handle, int kind, bool create)
{
    return GetOrCreateGraphData(FindGraphRecord(handle), kind, create);
}

// Returns the data behind the record's 4-byte handle, or null when the type has no slot for the
// kind or nothing exists and create is false. The data starts 4 bytes into the record, so a kind
// should not need more than 4-byte alignment.
void* GetOrCreateGraphData(GraphRecord* graph, int kind, bool create)
{
    if (graph == nullptr || kind < 0 || kind >= data_kind_count)
        return nullptr;
    const int slot = graph_types[graph->type].roleToSlot[kGraphRoleCount + kind];
    if (slot < 0)
        return nullptr;
    void*& entry = graph->Slots()[slot];
    if (entry == nullptr)
    {
        if (!create)
            return nullptr;
        unsigned char* record = AllocateFromPool(kDataPoolBase + kind);
        // A reused record still has old contents; only the handle in front must stay.
        std::memset(record + 4, 0, data_kind_sizes[kind]);
        entry = record;
    }
    return static_cast<unsigned char*>(entry) + 4;
}

int CollectGraphNodes(uint32_t handle, uint32_t* out)
{
    return CollectGraphNodes(FindGraphRecord(handle), out);
}

// Lists the handles of the object graphs in a tree of nested graphs, without the composites
// themselves. The array needs room for kMaxCollectedGraphs entries. A stack replaces recursion and
// the last child pushed is taken first, so children A and B come out as B, A.
int CollectGraphNodes(GraphRecord* first, uint32_t* out)
{
    if (first == nullptr)
        return 0;
    // A graph without nested graphs is its own list.
    if (first->type != kGraphTypeComposite)
    {
        if (first->type != kGraphTypeObject)
            return 0;
        out[0] = first->handle;
        return 1;
    }
    GraphRecord* stack[kCollectStack];
    int depth = 0;
    stack[depth++] = first;
    int count = 0;
    while (count < kMaxCollectedGraphs && depth > 0)
    {
        GraphRecord* graph = stack[--depth];
        if (graph->type == kGraphTypeComposite)
        {
            if (ISceneNode* container = GetRoleNode(graph, kRoleChildContainer))
            {
                const irr::scene::ISceneNodeList& children = container->getChildren();
                // Checked before pushing, so the children cannot run past the stack; if they do
                // not fit, the list collected so far is returned.
                if (kCollectStack - depth < static_cast<int>(children.size()))
                    break;
                children.forEach(
                    [&](ISceneNode* child)
                    {
                        if (GraphRecord* nested = FindGraphRecord(static_cast<uint32_t>(child->getID())))
                            stack[depth++] = nested;
                    });
            }
        }
        if (depth >= kCollectStack)
            break;
        if (graph->type == kGraphTypeObject)
            out[count++] = graph->handle;
    }
    return count;
}

// The caller's reference is not taken over: a caller that holds one must still drop it.
void QueueNodeForDeletion(ISceneNode* node)
{
    QueueOwned(node, 0);
}

// Deletes part of the queue per call, which spreads the cost of large releases. Nodes whose guard
// words are broken by then are skipped without being touched.
void FlushDeletedNodes()
{
    DeletionQueue& queue = GetDeletionQueue();
    std::lock_guard lock(queue.mutex);
    const int n = static_cast<int>(queue.nodes.size());
    if (n == 0)
        return;
    // With 150 nodes and no carry, 2 go. With 1000, b is 10 and the carry rises to 10, so 20 go;
    // the next call has 980 and takes 9 + 19 = 28. Below 900 the carry shrinks again. A third of
    // the queue is the limit: 9 nodes give 3.
    int b = n <= 9 ? n : n <= 200 ? 2 : n / 100;
    queue.carry += n < 900 ? -b : b;
    queue.carry = std::max(queue.carry, 0);
    b += queue.carry;
    // A queue of one or two nodes would never drain by thirds: it gives one node per flush.
    int count = b > n ? n : b > n / 3 ? n / 3 : b;
    count = std::max(count, 1);
    for (int i = 0; i < count; ++i)
    {
        const QueuedNode entry = queue.nodes.front();
        queue.nodes.pop_front();
        ISceneNode* node = entry.node;
        if (!IsLiveNode(node))
            continue;
        // Held while it is detached, so that a parent's reference cannot take the node away under us.
        node->grab();
        node->remove();
        node->setReleasedMark(1);
        bool deleted = false;
        // One drop for the grab above and one for each owned reference: a node queued by Replace
        // has two, so up to three drops. The loop must stop at the drop that deletes the node,
        // since the pointer is dead after it.
        for (int drop = 0; drop <= entry.owned && !deleted; ++drop)
            deleted = node->drop();
        if (!deleted)
        {
            // Others still hold the node: it stays theirs.
            LOG(ERROR) << (entry.owned - 1 + node->getReferenceCount()) << " Too many references left";
        }
    }
}

// Ends because each flush takes at least one entry off the queue. The length is read under its own
// lock, released before FlushDeletedNodes locks again.
void DrainDeletedNodes()
{
    while (DeletionQueueLength() > 0)
        FlushDeletedNodes();
}

int DeletionQueueLength()
{
    DeletionQueue& queue = GetDeletionQueue();
    std::lock_guard lock(queue.mutex);
    return static_cast<int>(queue.nodes.size());
}

int DeletionQueueCarry()
{
    DeletionQueue& queue = GetDeletionQueue();
    std::lock_guard lock(queue.mutex);
    return queue.carry;
}

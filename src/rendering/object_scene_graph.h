// Object scene graphs: small fixed-shape records, addressed by 32-bit handles, that bind engine scene nodes
// to named roles (root, orientation, model, icon, ...), chain the object's transforms through empty nodes,
// fit the model to a size and give nodes back through a deferred, rate-limited deletion queue.
//
// A handle holds the record's byte offset in its block (bits 0-15), the block (bits 16-25) and a generation
// (bits 26-30) that advances when the record is freed, so a stale handle resolves to nothing. Every node a
// graph holds carries the graph's handle as its engine ID. Everything but the deletion queue is used from
// the main thread only.
#pragma once

#include <cstdint>

#include <aabbox3d.h>
#include <matrix4.h>
#include <vector3d.h>

namespace irr::scene
{
class ISceneManager;
class ISceneNode;
} // namespace irr::scene

class Visage;

constexpr uint32_t kNoGraph = 0xFFFFFFFFu;
constexpr int kMaxBlocks = 1024;
constexpr uint32_t kGraphBlockSize = 65536;
// A graph handle names the block of the pools that holds its record and the record's byte offset there.
constexpr uint32_t GraphHandleBlock(uint32_t handle) { return (handle >> 16) & 0x3FF; }
constexpr uint32_t GraphHandleOffset(uint32_t handle) { return handle & 0xFFFF; }
constexpr int kMaxGraphDataKinds = 8;
// Room CollectGraphNodes needs in its output.
constexpr int kMaxCollectedGraphs = 128;

enum GraphType : uint16_t
{
    kGraphTypeBasic = 0,
    kGraphTypeObject = 1,
    kGraphTypeComposite = 2,
};
constexpr int kGraphTypeCount = 3;

enum GraphRole : int
{
    kRoleRoot = 0,
    kRoleOrientation = 1,
    kRoleAnimatedScale = 2,
    kRoleModelOrientation = 3,
    kRoleUnitBox = 4,
    kRoleModel = 5,
    kRoleIndicators = 6,
    kRoleBuffs = 7,
    kRoleIcon = 8,
    kRoleChildContainer = 9,
    kRoleEffectClone = 10,
    kRoleThruster = 11,
    kRoleLamp = 12,
    kRoleUser0 = 13,
    kRoleUser1 = 14,
};
constexpr int kGraphRoleCount = 15;
// Roles and data kinds share the per-type maps: entries 0-14 roles, 15-22 data kinds.
constexpr int kGraphMapSize = kGraphRoleCount + kMaxGraphDataKinds;
constexpr int kColumnASize = 6;
constexpr int kColumnBSize = 8;

// The role names in role order; 15 to 20 are "user_2" to "user_7", which no graph type has.
extern const char* const kGraphRoleNames[21];

// Flag word bits.
enum GraphFlag : uint16_t
{
    kGraphSizeSet = 0x0001,
    kGraphScaleFactorSet = 0x0002,
    kGraphFitMultiplierSet = 0x0004,
    kGraphModelOffsetSet = 0x0008,
    kGraphRadiusSet = 0x0010,
    kGraphFitModel = 0x0020,
    kGraphFitLargestExtent = 0x0040,
    kGraphFollowsPosition = 0x0100,
    kGraphFollowsOrientation = 0x0200,
    kGraphAnimated = 0x0400,
    kGraphEffectsFlag = 0x0800,
    kGraphFitPerAxis = 0x1000,
    // The visage transform has put the root where its object is (set by the object's first step).
    kGraphPlaced = 0x2000,
};
// The flag word of the graphs that visage builders make.
constexpr uint16_t kVisageGraphFlags = 0x0F20;

struct GraphTypeInfo
{
    uint8_t index = 0;
    uint8_t nodeSlots = 0;
    uint8_t totalSlots = 0;
    int8_t roleToSlot[kGraphMapSize];
    int8_t parentRole[kGraphMapSize];
    int8_t columnA[kColumnASize];
    int8_t columnB[kColumnBSize];
    uint32_t layoutSize = 0;
};

struct GraphLayout
{
    irr::core::vector3df size;
    irr::core::vector3df modelOffset;
    float scaleFactor;
    float radius;
    float fitMultiplier;
};
static_assert(sizeof(GraphLayout) == 36);

// The fixed head of a graph record; the slots (one pointer each) and, for types 1 and 2, the layout follow.
struct GraphRecord
{
    uint32_t handle;
    uint16_t type;
    uint16_t flags;
    Visage* owner;

    void** Slots() { return reinterpret_cast<void**>(this + 1); }
    GraphLayout* Layout();
};

// Start-up, in this order, before anything uses graphs.
void InitSceneGraphTypes();
int RegisterGraphDataKind(uint32_t size);
void InitSceneGraphPools();
// The three steps with the two data kinds of the client: the animatrix state (56 bytes) and the graph
// state record (16 bytes).
void SetUpSceneGraphs();

const GraphTypeInfo& GetGraphTypeInfo(int type);
int GraphDataKindCount();
// The record size of a graph type's pool and its records per block.
uint32_t GraphRecordSize(int type);
uint32_t GraphRecordsPerBlock(int type);
int AllocatedGraphBlocks();
// Records in use in a graph type's pool.
int GraphRecordsInUse(int type);

// The record of a live handle, or null.
GraphRecord* FindGraphRecord(uint32_t handle);

GraphRecord* AllocateGraphRecord(int type);
uint32_t CreateObjectSceneGraph(irr::scene::ISceneManager* sceneManager, irr::scene::ISceneNode* parentNode,
                                int type, uint16_t flags);
void InitObjectSceneGraph(irr::scene::ISceneManager* sceneManager, irr::scene::ISceneNode* parentNode,
                          GraphRecord* record, int type, uint16_t flags);
void ReleaseObjectSceneGraph(uint32_t handle);

bool Replace(GraphRecord* graph, int role, irr::scene::ISceneNode* node, bool takeParent);
bool ReplaceChecked(uint32_t handle, int attachmentIndex, irr::scene::ISceneNode* node);
bool CopyRoleNode(uint32_t sourceHandle, uint32_t destHandle, int attachmentIndex);
bool SetGraphRole5Node(uint32_t handle, irr::scene::ISceneNode* node);

irr::scene::ISceneNode* GetRoleNode(GraphRecord* graph, int role);
irr::scene::ISceneNode* GetOrCreateRoleNode(GraphRecord* graph, int role);
irr::scene::ISceneNode* GetGraphNodeByRoleColumnA(uint32_t handle, int frameIndex);
irr::scene::ISceneNode* GetGraphNodeByRoleColumnB(uint32_t handle, int attachmentIndex);
irr::scene::ISceneNode* GetGraphMainNode(uint32_t handle);
irr::scene::ISceneNode* GetGraphRootNode(uint32_t handle);
irr::scene::ISceneNode* GetGraphRole9Node(uint32_t handle);
irr::scene::ISceneNode* CreateGraphEmptyNode(irr::scene::ISceneManager* sceneManager, GraphRecord* graph);

bool TestGraphFlags(uint32_t handle, uint16_t bits);
void SetGraphFlags(uint32_t handle, uint16_t bits, bool on);
irr::core::vector3df GetGraphSize(uint32_t handle);
float GetGraphScaleFactor(uint32_t handle);
bool SetGraphScaleFactor(uint32_t handle, float value);
bool SetGraphScaleFactor(GraphRecord* graph, float value);
bool SetGraphModelOffset(uint32_t handle, const irr::core::vector3df& offset);
void ApplyGraphLayout(GraphRecord* graph, const GraphLayout& layout);
void FitNodeToGraphSize(GraphRecord* graph, irr::scene::ISceneNode* node,
                        const irr::core::matrix4& frameMatrix, bool perAxis);
void PlaceNodeAtScaledOffset(irr::scene::ISceneNode* node, const irr::core::vector3df& offset);
bool ComputeSubtreeBoundingBox(irr::core::aabbox3df& box, irr::scene::ISceneNode* node);

void* GetOrCreateGraphData(uint32_t handle, int kind, bool create);
// The same for a graph already looked up (per-frame callers look a handle up once).
void* GetOrCreateGraphData(GraphRecord* graph, int kind, bool create);
int CollectGraphNodes(uint32_t handle, uint32_t* out);
int CollectGraphNodes(GraphRecord* graph, uint32_t* out);

void QueueNodeForDeletion(irr::scene::ISceneNode* node);
void FlushDeletedNodes();
// Runs the queue dry, as the flushes would over the following frames: at shutdown, while the scene is still
// there, so that every released graph's nodes are freed (the queue itself does not outlive the process's end).
void DrainDeletedNodes();
// The queue's length and carry (the rate limit's state).
int DeletionQueueLength();
int DeletionQueueCarry();

// A count that moves on whenever any graph's node slot is filled, emptied or changed, and when the pools
// start over: what a caller keeps about the nodes a graph held stays right while the count stays the same.
uint32_t GraphNodesGeneration();

// Whether a node is there: not null and its three guard words live.
bool IsLiveNode(const irr::scene::ISceneNode* node);

/*
 * Draws many camera-facing quads in few calls: nodes with the same render pass, sort bias and
 * material share a group, which holds their quads in one mesh buffer. A node takes a slot when it
 * attaches, passes its changes on to that slot and renews the slot's drawn flag whenever the scene
 * registers it. The group's render rebuilds indices and corners, draws the buffer once and clears
 * the flags. In the single object view a node draws its own quad. The registry of groups is an
 * unlocked static, so calls must not overlap between threads.
 */
#include "rendering/billboard_group.h"

#include "rendering/extended_billboard_node.h"
#include "rendering/game_view.h"
#include "rendering/single_object_view.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>

namespace rendering
{
namespace
{

using irr::core::vector3df;
using irr::video::S3DVertex;

// The slot belongs to a node; a slot without this flag may be given out again.
constexpr uint32_t kInUse = 0x1;
// The slot is to be shown in the next render, which clears the flag afterwards.
constexpr uint32_t kDrawn = 0x2;
constexpr uint32_t kBigBatch = 2000;
constexpr int kMostBigBatchWarnings = 50;

// The first three fields are the key and are compared exactly. The pointer is raw: whoever adds or
// erases an entry must take care of the registry's reference.
struct RegistryEntry
{
    int32_t pass;
    float sortBias;
    irr::video::SMaterial material;
    ExtBillboardGroup* group;
};

// One group per (render pass, sort bias, material); the registry holds one reference on each.
std::vector<RegistryEntry>& Registry()
{
    static std::vector<RegistryEntry> registry;
    return registry;
}

// Both counters are shared by all groups, so each kind of warning stops after 50 in the whole
// process.
int addWarnings = 0;
int removeWarnings = 0;

// Checks the node's guard words before its members are used. The kind and code together tell which
// check failed, as both classes use 1031 and 1039.
bool Live(const irr::scene::ISceneNode* node, const char* kind, int code)
{
    if (node->hasLiveGuardWords())
        return true;
    LOG(ERROR) << "Invalid " << kind << " " << code;
    return false;
}

// Removes the entry only; the caller still has to drop the reference that the registry held.
void EraseFromRegistry(ExtBillboardGroup* group)
{
    std::vector<RegistryEntry>& registry = Registry();
    const auto found =
        std::find_if(registry.begin(), registry.end(), [group](const RegistryEntry& e) { return e.group == group; });
    if (found != registry.end())
        registry.erase(found);
}

} // namespace

// The caller receives a reference of its own in both cases and must drop it when it leaves the
// group.
ExtBillboardGroup* ExtBillboardGroup::GetOrCreate(irr::scene::ISceneManager* manager, int32_t pass, float sortBias,
                                                  const irr::video::SMaterial& material)
{
    for (const RegistryEntry& entry : Registry())
        if (entry.pass == pass && entry.sortBias == sortBias && entry.material == material)
        {
            entry.group->grab();
            return entry.group;
        }
    auto* group = new ExtBillboardGroup(manager, pass, sortBias, material);
    Registry().push_back({pass, sortBias, material, group});
    // The reference from new becomes the registry's, and this one is the caller's. The root node
    // holds another as the parent.
    group->grab();
    return group;
}

ExtBillboardGroup::ExtBillboardGroup(irr::scene::ISceneManager* manager, int32_t pass, float sortBias,
                                     const irr::video::SMaterial& material)
    : ISceneNode(manager->getRootSceneNode(), manager, -1), driver_(manager->getVideoDriver()), pass_(pass),
      sortBias_(sortBias), material_(material), buffer_(new irr::scene::SMeshBuffer())
{
    if (driver_ != nullptr)
        driver_->grab();
    // The members' quads may lie anywhere in the scene, so the group is not culled as one object.
    setAutomaticCulling(irr::scene::EAC_OFF);
    // The contents are rebuilt at each render, so a hardware copy would not pay off.
    buffer_->setHardwareMappingHint(irr::scene::EHM_NEVER, irr::scene::EBT_VERTEX_AND_INDEX);
    // The placeholder quad that free and hidden slots point at: tiny and transparent.
    for (int k = 0; k < 4; ++k)
        buffer_->Vertices.push_back(S3DVertex(kQuadCorners[k] * 0.001f, vector3df(0, 0, -1), irr::video::SColor(0),
                                              irr::core::vector2df(0, 0)));
}

ExtBillboardGroup::~ExtBillboardGroup()
{
    buffer_->drop();
    if (driver_ != nullptr)
        driver_->drop();
}

// Called before the count changes: with a limit of 2000, a group that already holds 2001
// billboards is the first to warn.
void ExtBillboardGroup::WarnIfBig(int& warnings)
{
    if (warnings < kMostBigBatchWarnings && numBillboards_ > kBigBatch)
    {
        ++warnings;
        LOG(WARNING) << "Thats a big billboard pack....";
    }
}

// Guards the slot methods, so a node without a slot may pass -1 and nothing happens.
bool ExtBillboardGroup::SlotInUse(int32_t slot) const
{
    return slot >= 0 && static_cast<std::size_t>(slot) < flags_.size() && (flags_[slot] & kInUse) != 0;
}

// Returns the slot, which stays valid until removeBillboard. Corner positions are left for render
// to fill in; only colours and texture coordinates are taken from the vertices.
int32_t ExtBillboardGroup::addBillboard(const vector3df& position, const vector3df& size, const S3DVertex* vertices)
{
    WarnIfBig(addWarnings);
    int32_t slot = 0;
    // As many slots as billboards means there is no hole to reuse, so a new slot is appended.
    if (flags_.size() == numBillboards_)
    {
        slot = static_cast<int32_t>(numBillboards_);
        flags_.push_back(kInUse | kDrawn);
        positions_.push_back(position);
        sizes_.push_back(size);
        for (int k = 0; k < 4; ++k)
            buffer_->Vertices.push_back(
                S3DVertex(vector3df(0, 0, 0), vector3df(0, 0, -1), vertices[k].Color, vertices[k].TCoords));
        for (irr::u16 index : kQuadIndices)
            buffer_->Indices.push_back(static_cast<irr::u16>(index + 4 * numBillboards_ + 4));
    }
    else
    {
        // Ends inside the array, because fewer slots are in use than exist.
        while ((flags_[slot] & kInUse) != 0)
            ++slot;
        flags_[slot] |= kInUse | kDrawn;
        positions_[slot] = position;
        sizes_[slot] = size;
        for (int k = 0; k < 4; ++k)
        {
            S3DVertex& vertex = buffer_->Vertices[4 + 4 * slot + k];
            vertex.Color = vertices[k].Color;
            vertex.TCoords = vertices[k].TCoords;
            vertex.Normal = vector3df(0, 0, -1);
        }
    }
    ++numBillboards_;
    return slot;
}

void ExtBillboardGroup::removeBillboard(int32_t slot)
{
    if (!SlotInUse(slot))
        return;
    if (numBillboards_ == 0)
    {
        LOG(ERROR) << "ExtBillboardGroup::removeBillboard numBillboards is 0";
        return;
    }
    WarnIfBig(removeWarnings);
    // The slot stays as a hole, since moving later slots would invalidate the numbers their nodes
    // hold.
    flags_[slot] &= ~(kInUse | kDrawn);
    if (--numBillboards_ > 0)
        return;
    // With the last billboard gone everything is reset except the four placeholder vertices, which
    // later slots still rely on.
    flags_.clear();
    positions_.clear();
    sizes_.clear();
    buffer_->Indices.set_used(0);
    buffer_->Vertices.set_used(4);
    buffer_->setDirty(irr::scene::EBT_VERTEX_AND_INDEX);
    if (driver_ != nullptr)
        driver_->removeHardwareBuffer(buffer_);
}

void ExtBillboardGroup::setBillboardVisible(int32_t slot, bool visible)
{
    if (!SlotInUse(slot) || ((flags_[slot] & kDrawn) != 0) == visible)
        return;
    // The test above let only a real change through, so toggling gives the wanted state.
    flags_[slot] ^= kDrawn;
}

void ExtBillboardGroup::setBillboardColors(int32_t slot, const S3DVertex* vertices)
{
    if (!SlotInUse(slot))
        return;
    // Colours go straight into the buffer, whereas positions and sizes are stored and worked into
    // the corners by render.
    for (int k = 0; k < 4; ++k)
        buffer_->Vertices[4 + 4 * slot + k].Color = vertices[k].Color;
}

void ExtBillboardGroup::setBillboardPosition(int32_t slot, const vector3df& position)
{
    if (SlotInUse(slot))
        positions_[slot] = position;
}

void ExtBillboardGroup::setBillboardSize(int32_t slot, const vector3df& size)
{
    if (SlotInUse(slot))
        sizes_[slot] = size;
}

void ExtBillboardGroup::setBillboardTexCoords(int32_t slot, const S3DVertex* vertices)
{
    if (!SlotInUse(slot))
        return;
    for (int k = 0; k < 4; ++k)
        buffer_->Vertices[4 + 4 * slot + k].TCoords = vertices[k].TCoords;
}

void ExtBillboardGroup::OnRegisterSceneNode()
{
    if (!Live(this, "ExtBillboardGroup", 1039))
        return;
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(pass_),
                                               sortBias_);
    ISceneNode::OnRegisterSceneNode();
}

// Works in a fixed order: rewrite all slots, trim free ones at the end, draw, then clear the drawn
// flags. Nodes must therefore have registered before this runs.
void ExtBillboardGroup::render()
{
    if (!Live(this, "ExtBillboardGroup", 1031) || numBillboards_ == 0 || SceneManager == nullptr ||
        driver_ == nullptr)
        return;
    // Degrees to radians.
    const float pitch = GameCamera.currentPitch * 0.017453292f;
    // The quads turn as every facing quad does for the game camera, which looks at its target from
    // (0, -sin, cos) of its pitch with its screen's up along (0, -cos, -sin).
    const float s = std::sin(pitch);
    const float c = std::cos(pitch);
    const irr::core::matrix4 facing = BuildFacingMatrix(vector3df(0, -s, c), vector3df(), vector3df(0, -c, -s), vector3df());
    buffer_->setDirty(irr::scene::EBT_VERTEX_AND_INDEX);
    driver_->removeHardwareBuffer(buffer_);
    for (std::size_t i = 0; i < flags_.size(); ++i)
    {
        const bool drawn = (flags_[i] & (kInUse | kDrawn)) == (kInUse | kDrawn);
        irr::u16* indices = &buffer_->Indices[static_cast<irr::u32>(6 * i)];
        // Each slot keeps its six indices. A hidden or free slot points them at vertices 0 to 3,
        // the placeholder, so the buffer needs no compacting.
        for (int j = 0; j < 6; ++j)
            indices[j] = static_cast<irr::u16>(kQuadIndices[j] + (drawn ? 4 * i + 4 : 0));
        if (!drawn)
            continue;
        for (int k = 0; k < 4; ++k)
        {
            // Size scales the corner first, then it is turned and moved to its world position;
            // another order would distort or misplace the quad.
            vector3df corner = kQuadCorners[k] * sizes_[i];
            facing.rotateVect(corner);
            buffer_->Vertices[static_cast<irr::u32>(4 + 4 * i + k)].Pos = corner + positions_[i];
        }
    }
    std::size_t n = flags_.size();
    // Only free slots at the end can go without renumbering: with slots 0 and 2 in use out of
    // five, n becomes 3 and the hole at 1 remains.
    while (n > 0 && (flags_[n - 1] & kInUse) == 0)
        --n;
    if (n != flags_.size())
    {
        flags_.resize(n);
        positions_.resize(n);
        sizes_.resize(n);
        buffer_->Indices.set_used(static_cast<irr::u32>(6 * n));
        buffer_->Vertices.set_used(static_cast<irr::u32>(4 * n + 4));
    }
    // The corners are already in world coordinates.
    driver_->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    driver_->setMaterial(material_);
    driver_->drawMeshBuffer(buffer_);
    // A node that is not registered for the next frame, for example below a hidden parent, thus
    // disappears without telling the group.
    for (uint32_t& flag : flags_)
        flag &= ~kDrawn;
}

ExtBillboardSceneNode::ExtBillboardSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager,
                                             const irr::video::SMaterial& material, irr::video::SColor top,
                                             irr::video::SColor bottom, int32_t pass, float sortBias)
    : ISceneNode(parent, manager, -1), driver_(manager->getVideoDriver()), pass_(pass), sortBias_(sortBias),
      material_(material)
{
    if (driver_ != nullptr)
        driver_->grab();
    setAutomaticCulling(irr::scene::EAC_OFF);
    for (int k = 0; k < 4; ++k)
        vertices_[k] = S3DVertex(vector3df(), vector3df(0, 0, -1), CornerColour(k, top, bottom), kQuadTexCoords[k]);
    // Comes last because attaching reads the vertices and the material.
    attachToGroup();
}

ExtBillboardSceneNode::~ExtBillboardSceneNode()
{
    detachFromGroup();
    if (driver_ != nullptr)
        driver_->drop();
}

// Finds the group by the current pass, bias and material, so it must run again whenever one of
// them changes. The slot number may differ afterwards.
void ExtBillboardSceneNode::attachToGroup()
{
    detachFromGroup();
    group_ = ExtBillboardGroup::GetOrCreate(SceneManager, pass_, sortBias_, material_);
    slot_ = group_->addBillboard(getAbsolutePosition(), vector3df(width_, height_, 0), vertices_);
    // addBillboard marks the slot as drawn; this corrects it for a node that is hidden itself or
    // through an ancestor.
    if (slot_ != -1)
        group_->setBillboardVisible(slot_, isTrulyVisible());
}

void ExtBillboardSceneNode::detachFromGroup()
{
    if (group_ == nullptr)
        return;
    // The slot is freed while this node's reference still keeps the group alive.
    if (slot_ != -1)
        group_->removeBillboard(slot_);
    slot_ = -1;
    ExtBillboardGroup* group = group_;
    group_ = nullptr;
    // The last member: the registry's reference (and the parent's) are all that is left.
    const irr::s32 others = group->getParent() != nullptr ? 2 : 1;
    if (!group->drop() && group->getReferenceCount() == others)
    {
        // Unlisted first, so that no lookup can find a group about to be deleted; then the
        // parent's reference goes, then the registry's.
        EraseFromRegistry(group);
        group->remove();
        group->drop();
    }
}

void ExtBillboardSceneNode::OnRegisterSceneNode()
{
    if (!Live(this, "ExtBillboardSceneNode", 1039))
        return;
    // Outside the single object view the member draws nothing: the pass takes its registration but lists it
    // nowhere, so it is neither sorted nor visited (its group draws it).
    IsDrawable = SceneManager->getRenderContext() == kSingleObjectMode;
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(pass_),
                                               sortBias_);
    if (group_ != nullptr && slot_ != -1)
        group_->setBillboardVisible(slot_, IsVisible);
    ISceneNode::OnRegisterSceneNode();
}

// Draws only in the single object view, where the quad faces the active camera rather than the
// game camera's pitch. The vertices stay local and the facing matrix places them in the world.
void ExtBillboardSceneNode::render()
{
    if (!Live(this, "ExtBillboardSceneNode", 1036) || !IsVisible || SceneManager == nullptr || driver_ == nullptr ||
        SceneManager->getRenderContext() != kSingleObjectMode)
        return;
    irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (camera == nullptr)
        return;
    for (int k = 0; k < 4; ++k)
        vertices_[k].Pos = vector3df(width_ * kQuadCorners[k].X, height_ * kQuadCorners[k].Y, 0);
    const irr::core::matrix4 facing = BuildFacingMatrix(camera->getAbsolutePosition(), camera->getTarget(),
                                                        camera->getUpVector(), getAbsolutePosition());
    if (!Live(this, "ExtBillboardSceneNode", 1037))
        return;
    driver_->setTransform(irr::video::ETS_WORLD, facing);
    driver_->setMaterial(material_);
    if (!Live(this, "ExtBillboardSceneNode", 1038))
        return;
    driver_->drawVertexPrimitiveList(vertices_, 4, kQuadIndices, 2, irr::video::EVT_STANDARD,
                                     irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
}

void ExtBillboardSceneNode::setVisible(bool visible)
{
    if (Live(this, "ExtBillboardSceneNode", 1033))
        IsVisible = visible;
}

void ExtBillboardSceneNode::updateAbsolutePosition()
{
    if (!Live(this, "ExtBillboardSceneNode", 1031))
        return;
    // The base class must compute the new absolute position before it is handed to the group.
    ISceneNode::updateAbsolutePosition();
    if (group_ != nullptr)
        group_->setBillboardPosition(slot_, getAbsolutePosition());
}

// The size is kept here as well, for the node's own drawing and for the next attach.
void ExtBillboardSceneNode::setSize(const irr::core::dimension2df& size)
{
    width_ = size.Width;
    height_ = size.Height;
    if (group_ != nullptr)
        group_->setBillboardSize(slot_, vector3df(width_, height_, 0));
}

void ExtBillboardSceneNode::setColor(const irr::video::SColor& top, const irr::video::SColor& bottom)
{
    for (int k = 0; k < 4; ++k)
        vertices_[k].Color = CornerColour(k, top, bottom);
    if (group_ != nullptr)
        group_->setBillboardColors(slot_, vertices_);
}

void ExtBillboardSceneNode::setColor(const irr::video::SColor& colour)
{
    setColor(colour, colour);
}

void ExtBillboardSceneNode::setTextureCoords(const irr::core::vector2df coords[4])
{
    for (int k = 0; k < 4; ++k)
        vertices_[k].TCoords = coords[k];
    if (group_ != nullptr)
        group_->setBillboardTexCoords(slot_, vertices_);
}

// The material is part of the group's key, so the node leaves its group before the change and then
// joins the one that matches. A layer out of range changes nothing, but the node still detaches
// and attaches again.
void ExtBillboardSceneNode::setTexture(irr::u32 layer, irr::video::ITexture* texture)
{
    detachFromGroup();
    if (layer < irr::video::MATERIAL_MAX_TEXTURES)
        material_.setTexture(layer, texture);
    attachToGroup();
}

void DestroyBillboardGroups()
{
    std::vector<RegistryEntry>& registry = Registry();
    for (RegistryEntry& entry : registry)
    {
        // remove gives up the parent's reference and drop the registry's. The entries are cleared
        // only after the loop, as erasing inside it would upset the iteration.
        entry.group->remove();
        entry.group->drop();
    }
    registry.clear();
    registry.shrink_to_fit();
}

// Counts the listed groups, one for each combination of pass, sort bias and material.
std::size_t BillboardGroupCount()
{
    return Registry().size();
}

} // namespace rendering

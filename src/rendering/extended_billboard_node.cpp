/*
 * Draws a textured quad that turns to face the active camera. On registration a node compares its
 * clip threshold with the lag killer's value and queues itself with its pass and sort bias; render
 * then takes the camera's facing rows, scales them by the size, turns them by the roll and draws
 * the mesh buffer with the result as world matrix. Size, roll and material belong to the node,
 * while corner colours and texture coordinates live in the buffer, so nodes sharing one buffer
 * share those too.
 */
#include "rendering/extended_billboard_node.h"

#include "core/profiler.h"
#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"

#include <string>

namespace rendering
{
namespace
{

using irr::core::vector3df;
using irr::video::SColor;

constexpr float kDegenerate = 1e-8f;
constexpr double kRadiansToNegativeDegrees = -57.29577791868205;
constexpr float kDegreesToRadians = 0.017453292f;
const int32_t kBillboardReduction = LagKillerTypeIndex("billboard");

// A vector shorter than 0.0001 comes back as it is. With the camera on its target, or its up
// vector along the line of sight, the facing rows are then near zero and the quad collapses.
vector3df Normalised(vector3df v)
{
    const float lengthSq = v.getLengthSQ();
    if (lengthSq < -kDegenerate || lengthSq > kDegenerate)
        v.normalize();
    return v;
}

// Profiler marks of one drawing, with the driver flushed before each side.
class BillboardMarks
{
public:
    // The profiler's state is read once and kept in on_, so the destructor closes what was opened
    // even if the profiler is switched while the node draws.
    BillboardMarks(irr::video::IVideoDriver* driver, const irr::video::SMaterial& material, float sortBias)
        : driver_(driver), on_(profiler::IsEnabled())
    {
        if (!on_)
            return;
        const irr::video::ITexture* texture = material.TextureLayer[0].Texture;
        label_ = "ExtBillBoard->" + (texture != nullptr ? std::string(texture->getName().getPath().c_str())
                                                        : "Unknown...depth:" + std::to_string(sortBias));
        // Commands queued by earlier nodes are flushed first, so that their time is not counted
        // under this label; the destructor flushes again to keep this node's own drawing inside
        // it.
        driver_->flushCommands();
        profiler::Mark(label_, true);
        profiler::Mark("ExtBillBoard->1", true);
        profiler::Mark("ExtBillBoard->1.1", true);
    }
    ~BillboardMarks()
    {
        if (!on_)
            return;
        driver_->flushCommands();
        profiler::Mark("ExtBillBoard->1.1", false);
        profiler::Mark(label_, false);
        profiler::Mark("ExtBillBoard->1", false);
    }
    BillboardMarks(const BillboardMarks&) = delete;
    BillboardMarks& operator=(const BillboardMarks&) = delete;

private:
    irr::video::IVideoDriver* driver_;
    bool on_;
    std::string label_;
};

} // namespace

const vector3df kQuadCorners[4] = {{0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}};
// u falls as x grows because +x shows on the left: corner 0 at (0.5, 0.5) is the top left of the
// picture and takes (0, 0).
const irr::core::vector2df kQuadTexCoords[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const irr::u16 kQuadIndices[6] = {0, 2, 1, 0, 3, 2};

namespace
{
// The facing rows depend on the camera alone: the billboards of a frame, drawn one after another with the
// same camera, share the last camera's rows instead of normalising them again.
struct FacingRows
{
    vector3df cameraPosition, cameraTarget, cameraUp;
    vector3df r, u, f;
    bool known = false;
};

bool Same(const vector3df& a, const vector3df& b)
{
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

// The reference points into a record of the calling thread that the next call with another camera
// overwrites, so use the rows before asking for others.
const FacingRows& FacingRowsFor(const vector3df& cameraPosition, const vector3df& cameraTarget,
                                const vector3df& cameraUp)
{
    thread_local FacingRows rows;
    if (rows.known && Same(rows.cameraPosition, cameraPosition) && Same(rows.cameraTarget, cameraTarget) &&
        Same(rows.cameraUp, cameraUp))
        return rows;
    rows.cameraPosition = cameraPosition;
    rows.cameraTarget = cameraTarget;
    rows.cameraUp = cameraUp;
    // The order matters, as each row is made from the ones before. For a camera at (0, 0, 10)
    // looking at the origin with up (0, 1, 0), f is (0, 0, 1), r is (1, 0, 0) and u is (0, 1, 0).
    rows.f = Normalised(cameraPosition - cameraTarget);
    rows.r = Normalised(cameraUp.crossProduct(rows.f));
    rows.u = rows.f.crossProduct(rows.r);
    rows.known = true;
    return rows;
}

// Irrlicht keeps the translation in elements 12 to 14, so w is where the quad's centre goes.
irr::core::matrix4 MatrixOfRows(const vector3df& x, const vector3df& y, const vector3df& z, const vector3df& w)
{
    irr::core::matrix4 m;
    const float values[16] = {x.X, x.Y, x.Z, 0, y.X, y.Y, y.Z, 0, z.X, z.Y, z.Z, 0, w.X, w.Y, w.Z, 1};
    m.setM(values);
    return m;
}
} // namespace

irr::core::matrix4 BuildFacingMatrix(const vector3df& cameraPosition, const vector3df& cameraTarget,
                                     const vector3df& cameraUp, const vector3df& position)
{
    // The engine's matrices act on row vectors: r, u and f are the rows, so q lands on q.x r + q.y u + q.z f.
    const FacingRows& rows = FacingRowsFor(cameraPosition, cameraTarget, cameraUp);
    return MatrixOfRows(rows.r, rows.u, rows.f, position);
}

ExtendedBillboardSceneNode::ExtendedBillboardSceneNode(irr::scene::ISceneNode* parent,
                                                       irr::scene::ISceneManager* manager, irr::s32 id,
                                                       const vector3df& position, const irr::core::dimension2df& size,
                                                       SColor top, SColor bottom, int32_t pass)
    : IBillboardSceneNode(parent, manager, id, position), driver_(manager != nullptr ? manager->getVideoDriver() : nullptr),
      pass_(pass), buffer_(new irr::scene::SMeshBuffer())
{
    if (driver_ != nullptr)
        driver_->grab();
    irr::video::S3DVertex vertices[4];
    for (int k = 0; k < 4; ++k)
        vertices[k] = irr::video::S3DVertex(kQuadCorners[k], vector3df(0, 0, -1), CornerColour(k, top, bottom),
                                            kQuadTexCoords[k]);
    buffer_->append(vertices, 4, kQuadIndices, 6);
    setSize(size);
}

ExtendedBillboardSceneNode::ExtendedBillboardSceneNode(irr::scene::ISceneNode* parent,
                                                       irr::scene::ISceneManager* manager, irr::s32 id,
                                                       const vector3df& position, const irr::core::dimension2df& size,
                                                       irr::scene::SMeshBuffer* sharedBuffer, int32_t pass)
    : IBillboardSceneNode(parent, manager, id, position), driver_(manager != nullptr ? manager->getVideoDriver() : nullptr),
      pass_(pass), buffer_(sharedBuffer)
{
    if (driver_ != nullptr)
        driver_->grab();
    // The caller keeps its own reference and this node adds one. The pointer must not be null.
    buffer_->grab();
    ShareBuffer();
    setSize(size);
}

ExtendedBillboardSceneNode::~ExtendedBillboardSceneNode()
{
    buffer_->drop();
    if (driver_ != nullptr)
        driver_->drop();
}

void ExtendedBillboardSceneNode::OnRegisterSceneNode()
{
    // The texture may arrive after construction, so the name is made at the first registration
    // that finds one, and a name already given is kept.
    if (Name.empty() && material_.TextureLayer[0].Texture != nullptr)
        Name = (irr::core::stringc("ExtendedBillboardSceneNode:") +
                material_.TextureLayer[0].Texture->getName().getPath());
    const float detail = LagKillerReduction(kBillboardReduction);
    // The comparison is strict: with a threshold of 50 the node is queued at a reduction of 49.9
    // and skipped at 50.
    if (IsVisible && clipThreshold > detail)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(pass_),
                                               sortBias_);
    // Outside the test above, so children are still registered when this node is skipped for
    // detail.
    ISceneNode::OnRegisterSceneNode();
}

void ExtendedBillboardSceneNode::render()
{
    irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (driver_ == nullptr || camera == nullptr)
        return;
    BillboardMarks marks(driver_, material_, sortBias_);
    const FacingRows& rows =
        FacingRowsFor(camera->getAbsolutePosition(), camera->getTarget(), camera->getUpVector());
    // A bound node takes its roll from the object on each draw, overriding setRoll; when the
    // object is not found, the last roll stays.
    if (bindingId_ > 0)
        if (const auto find = GetSobServices().findSob; find != nullptr)
            if (const SpaceObject* object = find(bindingId_))
                roll_ = static_cast<float>(object->m_heading * kRadiansToNegativeDegrees);
    // The facing matrix times the size's scale times the roll, written out: the quad's x and y axes are the
    // facing rows r and u scaled by the size and turned by the roll in their plane.
    vector3df x = rows.r * size_.Width;
    vector3df y = rows.u * size_.Height;
    if (roll_ != 0.0f)
    {
        irr::core::matrix4 rollMatrix;
        rollMatrix.setRotationRadians(vector3df(0, 0, roll_ * kDegreesToRadians));
        const irr::f32* turn = rollMatrix.pointer();
        // For a roll of 90 degrees the elements are about 0, 1, -1 and 0, so x becomes y and y
        // becomes minus x. The axes are already scaled, so a quad 2 wide and 1 high still covers 2
        // by 1 while its picture turns. turnedX is kept apart because the next line needs the old
        // x.
        const vector3df turnedX = x * turn[0] + y * turn[1];
        y = x * turn[4] + y * turn[5];
        x = turnedX;
    }
    driver_->setTransform(irr::video::ETS_WORLD, MatrixOfRows(x, y, rows.f, getAbsolutePosition()));
    driver_->setMaterial(material_);
    driver_->drawMeshBuffer(buffer_);
}

irr::scene::ISceneNode* ExtendedBillboardSceneNode::clone(ISceneNode* newParent, irr::scene::ISceneManager* newManager)
{
    ISceneNode* parent = newParent != nullptr ? newParent : Parent;
    irr::scene::ISceneManager* manager = newManager != nullptr ? newManager : SceneManager;
    SColor top;
    SColor bottom;
    getColor(top, bottom);
    // The copy builds a quad of its own from the two colours, so recolouring it leaves this node's
    // buffer alone.
    auto* node = new ExtendedBillboardSceneNode(parent, manager, ID, RelativeTranslation, size_, top, bottom, pass_);
    node->sortBias_ = sortBias_;
    node->cloneMembers(this, manager);
    node->material_ = material_;
    // With a new parent given, that parent's reference keeps the copy alive and the one from new
    // is dropped; otherwise the caller receives that reference and must drop it.
    if (newParent != nullptr)
        node->drop();
    return node;
}

void ExtendedBillboardSceneNode::serializeAttributes(irr::io::IAttributes* out,
                                                     irr::io::SAttributeReadWriteOptions* options) const
{
    IBillboardSceneNode::serializeAttributes(out, options);
    SColor top;
    SColor bottom;
    getColor(top, bottom);
    out->addFloat("Width", size_.Width);
    out->addFloat("Height", size_.Height);
    out->addColor("Shade_Top", top);
    out->addColor("Shade_Down", bottom);
}

void ExtendedBillboardSceneNode::deserializeAttributes(irr::io::IAttributes* in,
                                                       irr::io::SAttributeReadWriteOptions* options)
{
    IBillboardSceneNode::deserializeAttributes(in, options);
    const float width = in->getAttributeAsFloat("Width");
    const float height = in->getAttributeAsFloat("Height");
    irr::video::S3DVertex* vertices = getVertices();
    vertices[kTopCorner].Color = in->getAttributeAsColor("Shade_Top");
    vertices[kBottomCorner].Color = in->getAttributeAsColor("Shade_Down");
    setSize(irr::core::dimension2df(width, height));
}

void ExtendedBillboardSceneNode::setSize(const irr::core::dimension2df& size)
{
    size_ = size;
    if (size_.Width == 0.0f)
        size_.Width = 1.0f;
    if (size_.Height == 0.0f)
        size_.Height = 1.0f;
    // A cube, because the quad may face any way. For a size of 6 by 12 half is 3; for 0 by 0 the
    // stored size is 1 by 1 but the box shrinks to a point.
    const float half = (size.Width + size.Height) / 6.0f;
    box_ = irr::core::aabbox3df(-half, -half, -half, half, half, half);
}

void ExtendedBillboardSceneNode::setSize(irr::f32 height, irr::f32 bottomEdgeWidth, irr::f32)
{
    setSize(irr::core::dimension2df(bottomEdgeWidth, height));
}

void ExtendedBillboardSceneNode::getSize(irr::f32& height, irr::f32& bottomEdgeWidth, irr::f32& topEdgeWidth) const
{
    height = size_.Height;
    bottomEdgeWidth = size_.Width;
    topEdgeWidth = size_.Width;
}

void ExtendedBillboardSceneNode::setColor(const SColor& overall)
{
    irr::video::S3DVertex* vertices = getVertices();
    for (int k = 0; k < 4; ++k)
        vertices[k].Color = overall;
}

void ExtendedBillboardSceneNode::setColor(const SColor& top, const SColor& bottom)
{
    irr::video::S3DVertex* vertices = getVertices();
    for (int k = 0; k < 4; ++k)
        vertices[k].Color = CornerColour(k, top, bottom);
}

void ExtendedBillboardSceneNode::getColor(SColor& top, SColor& bottom) const
{
    // Corners 0 and 1 stand for their pairs 3 and 2, which CornerColour gives the same colours.
    const auto* vertices = static_cast<const irr::video::S3DVertex*>(buffer_->getVertices());
    top = vertices[kTopCorner].Color;
    bottom = vertices[kBottomCorner].Color;
}

void ExtendedBillboardSceneNode::setMeshBuffer(irr::scene::SMeshBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Taken before the old buffer is dropped: if both are the same buffer, dropping first could
    // free it.
    buffer->grab();
    buffer_->drop();
    buffer_ = buffer;
    ShareBuffer();
}

void ExtendedBillboardSceneNode::ShareBuffer()
{
    buffer_->setHardwareMappingHint(irr::scene::EHM_ALWAYS, irr::scene::EBT_VERTEX_AND_INDEX);
}

irr::video::S3DVertex* ExtendedBillboardSceneNode::getVertices()
{
    return static_cast<irr::video::S3DVertex*>(buffer_->getVertices());
}

void ExtendedBillboardSceneNode::setVertexTCoords(irr::u32 corner, const irr::core::vector2df& coords)
{
    if (corner < 4)
        getVertices()[corner].TCoords = coords;
}

} // namespace rendering

/*
 * Turns a string into textured quads and keeps them turned to the camera. setText fills one mesh
 * buffer per font texture with colours, texture coordinates and indices but leaves the positions
 * at zero; OnRegisterSceneNode writes the positions in world space from the active camera, and
 * render draws the buffers as they stand. symbols_ links these steps: it records in which buffer
 * and at which vertex each character starts, and how wide it is. Without a bitmap font there is no
 * mesh, and the methods that need one return early.
 */
#include "rendering/billboard_text_node.h"

#include <glog/logging.h>

namespace rendering
{
namespace
{

using irr::core::vector3df;
using irr::video::SColor;

// The constructor fills the mesh with SMeshBuffer objects, which makes this downcast valid. The
// index must be below the mesh's buffer count.
irr::scene::SMeshBuffer& Buffer(irr::scene::SMesh* mesh, irr::u32 i)
{
    return *static_cast<irr::scene::SMeshBuffer*>(mesh->getMeshBuffer(i));
}

// Replaces a side of exactly 0 and no other value: 0 x 0.5 becomes 1 x 0.5. A zero width would
// leave the layout without a vertical direction, because that is a cross product with the half
// width as a factor.
irr::core::dimension2df AtLeastOne(irr::core::dimension2df size)
{
    if (size.Width == 0.0f)
        size.Width = 1.0f;
    if (size.Height == 0.0f)
        size.Height = 1.0f;
    return size;
}

} // namespace

ExtendedBillboardTextSceneNode::ExtendedBillboardTextSceneNode(irr::scene::ISceneNode* parent,
                                                               irr::scene::ISceneManager* manager,
                                                               irr::gui::IGUIFont* font, const vector3df& position,
                                                               const irr::core::dimension2df& size, SColor top,
                                                               SColor bottom)
    : IBillboardTextSceneNode(parent, manager, -1, position), top_(top), bottom_(bottom)
{
    material_.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    material_.MaterialTypeParam = 1.0f / 255.0f;
    material_.ZBuffer = irr::video::ECFN_LESSEQUAL;
    material_.Lighting = false;
    // The depth test stays on, so nearer solid objects hide the text, but the quads write no depth
    // and cannot block transparent things drawn after them.
    material_.ZWriteEnable = false;
    material_.BackfaceCulling = false;
    if (font != nullptr && font->getType() != irr::gui::EGFT_BITMAP)
        LOG(WARNING) << "Non-bitmap font used with ExtendedBillboardTextSceneNode. Default font will be used.";
    else if (font != nullptr)
    {
        // The type check above makes this downcast valid. The reference taken here is released in
        // the destructor.
        font_ = static_cast<irr::gui::IGUIFontBitmap*>(font);
        font_->grab();
        mesh_ = new irr::scene::SMesh();
        // The layout rewrites the vertices in every registration, so they are kept out of hardware
        // buffers.
        mesh_->setHardwareMappingHint(irr::scene::EHM_NEVER, irr::scene::EBT_VERTEX_AND_INDEX);
        irr::gui::IGUISpriteBank* bank = font_->getSpriteBank();
        for (irr::u32 i = 0; bank != nullptr && i < bank->getTextureCount(); ++i)
        {
            auto* buffer = new irr::scene::SMeshBuffer();
            // Each buffer has its own copy of the material, so a later change must go through
            // getMaterial(i) to reach what is drawn.
            buffer->Material = material_;
            buffer->Material.setTexture(0, bank->getTexture(i));
            buffer->setHardwareMappingHint(irr::scene::EHM_NEVER, irr::scene::EBT_VERTEX_AND_INDEX);
            mesh_->addMeshBuffer(buffer);
            // The mesh holds its own reference by now, so the buffer lives exactly as long as the
            // mesh needs it.
            buffer->drop();
        }
    }
    setText(L"");
    size_ = AtLeastOne(size);
    setAutomaticCulling(irr::scene::EAC_BOX);
}

ExtendedBillboardTextSceneNode::~ExtendedBillboardTextSceneNode()
{
    if (mesh_ != nullptr)
        mesh_->drop();
    if (font_ != nullptr)
        font_->drop();
}

// Rebuilds all quads from the string. Positions and normals stay zero until the next
// OnRegisterSceneNode, so new text must be registered before it is drawn. Without a mesh the
// string is not stored either, and getText() stays empty.
void ExtendedBillboardTextSceneNode::setText(const wchar_t* text)
{
    if (mesh_ == nullptr)
        return;
    text_ = text;
    symbols_.clear();
    for (irr::u32 i = 0; i < mesh_->getMeshBufferCount(); ++i)
    {
        Buffer(mesh_, i).Vertices.set_used(0);
        Buffer(mesh_, i).Indices.set_used(0);
    }
    if (font_ == nullptr)
        return;
    irr::gui::IGUISpriteBank* bank = font_->getSpriteBank();
    for (irr::u32 i = 0; i < text_.size(); ++i)
    {
        const irr::u32 sprite = font_->getSpriteNoFromChar(&text_[i]);
        // A character without a usable sprite frame gets no quad and no entry in symbols_, so it
        // takes no room in the line.
        if (bank == nullptr || sprite >= bank->getSprites().size() || bank->getSprites()[sprite].Frames.empty())
            continue;
        const irr::gui::SGUISpriteFrame& frame = bank->getSprites()[sprite].Frames[0];
        const irr::u32 t = frame.textureNumber;
        if (t >= mesh_->getMeshBufferCount() || frame.rectNumber >= bank->getPositions().size())
            continue;
        const irr::core::dimension2du texture = bank->getTexture(t)->getOriginalSize();
        const auto w = static_cast<float>(texture.Width);
        const auto h = static_cast<float>(texture.Height);
        const irr::core::recti& r = bank->getPositions()[frame.rectNumber];
        irr::scene::SMeshBuffer& buffer = Buffer(mesh_, t);
        const irr::u32 firstIndex = buffer.Indices.size();
        const irr::u32 firstVertex = buffer.Vertices.size();
        // The rectangle is widened by half a texel on each side. In a texture 64 wide, a glyph
        // from X 4 to 10 gets u from 3.5/64 to 10.5/64.
        const float uRight = (static_cast<float>(r.LowerRightCorner.X) + 0.5f) / w;
        const float vBottom = (static_cast<float>(r.LowerRightCorner.Y) + 0.5f) / h;
        const float vTop = (static_cast<float>(r.UpperLeftCorner.Y) - 0.5f) / h;
        const float uLeft = (static_cast<float>(r.UpperLeftCorner.X) - 0.5f) / w;
        // Corner order: 0 bottom right, 1 top right, 2 top left, 3 bottom left. The layout and
        // setColor address the vertices by these numbers.
        const irr::core::vector2df uv[4] = {{uRight, vBottom}, {uRight, vTop}, {uLeft, vTop}, {uLeft, vBottom}};
        for (int k = 0; k < 4; ++k)
            buffer.Vertices.push_back(
                irr::video::S3DVertex(vector3df(), vector3df(), k == 1 || k == 2 ? top_ : bottom_, uv[k]));
        // Indices have 16 bits and count from the start of the buffer, so one texture can serve at
        // most 16384 characters (4 vertices each).
        for (irr::u16 index : {0, 2, 1, 0, 3, 2})
            buffer.Indices.push_back(static_cast<irr::u16>(firstVertex + index));
        const irr::s32 kerning = font_->getKerningWidth(&text_[i], i > 0 ? &text_[i - 1] : nullptr);
        symbols_.push_back({t, static_cast<float>(r.getWidth()), static_cast<float>(kerning), firstIndex, firstVertex});
    }
}

// Lays the line out along the camera's horizontal axis, then refreshes the bounding box and
// registers the node. An early return also skips the base call, so the children are not registered
// either.
void ExtendedBillboardTextSceneNode::OnRegisterSceneNode()
{
    irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!IsVisible || font_ == nullptr || mesh_ == nullptr || camera == nullptr)
        return;
    float length = 0.0f;
    for (const SymbolInfo& symbol : symbols_)
        length += symbol.width + symbol.kerning;
    if (length < 0.0f)
        length = 1.0f;
    const vector3df position = getAbsolutePosition();
    const vector3df view = (camera->getTarget() - camera->getAbsolutePosition()).normalize();
    const vector3df up = camera->getUpVector();
    vector3df horizontal = up.crossProduct(view);
    // The cross product vanishes when the camera looks along its up vector. Swapping X and Y gives
    // a substitute axis: up (0, 1, 0) becomes (1, 0, 0).
    if (horizontal.getLength() == 0.0f)
        horizontal = vector3df(up.Y, up.X, up.Z);
    const vector3df s = horizontal.normalize();
    // This vector points down the screen, so adding it below gives the bottom corners and
    // subtracting it the top ones.
    const vector3df vertical = (s * (size_.Width / 2)).crossProduct(view).normalize() * (size_.Height / 2);
    // A text of no width is not laid out: its quads would divide by zero.
    if (length > 0.0f)
    {
        // The pen moves from the left edge by half a quad, places the quad around itself, then
        // moves by the other half plus the kerning. With width 8 and symbols of 10 and 20 pixels,
        // the second with kerning 10, length is 40: the quads span -4 to -2 and -2 to 2, and the
        // pen ends at 4.
        vector3df pen = position - s * (size_.Width / 2);
        for (const SymbolInfo& symbol : symbols_)
        {
            const float w = size_.Width * (symbol.width / length) / 2;
            pen += s * w;
            irr::video::S3DVertex* v = &Buffer(mesh_, symbol.buffer).Vertices[symbol.firstVertex];
            v[0].Pos = pen + s * w + vertical;
            v[1].Pos = pen + s * w - vertical;
            v[2].Pos = pen - s * w - vertical;
            v[3].Pos = pen - s * w + vertical;
            for (int k = 0; k < 4; ++k)
                v[k].Normal = -view;
            pen += s * (size_.Width * symbol.kerning / length + w);
        }
    }
    for (irr::u32 i = 0; i < mesh_->getMeshBufferCount(); ++i)
        Buffer(mesh_, i).recalculateBoundingBox();
    mesh_->recalculateBoundingBox();
    irr::core::matrix4 inverse(irr::core::matrix4::EM4CONST_NOTHING);
    if (!AbsoluteTransformation.getInverse(inverse))
    {
        // A transformation without an inverse, such as a scale of zero, leaves the matrix unset.
        // The zero matrix shrinks the box to the node's origin instead.
        const irr::f32 zero[16] = {};
        inverse.setM(zero);
    }
    // The vertices are in world space but getBoundingBox() must answer in node space, hence the
    // inverse. This has to precede the registration, as culling tests the box.
    box_ = mesh_->getBoundingBox();
    inverse.transformBoxEx(box_);
    SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(pass_), sortBias_);
    ISceneNode::OnRegisterSceneNode();
}

void ExtendedBillboardTextSceneNode::render()
{
    if (mesh_ == nullptr)
        return;
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    // The positions already contain the node's transformation; applying it again would move the
    // text twice. The debug box is in node space and does need it.
    driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    for (irr::u32 i = 0; i < mesh_->getMeshBufferCount(); ++i)
    {
        driver->setMaterial(Buffer(mesh_, i).Material);
        driver->drawMeshBuffer(mesh_->getMeshBuffer(i));
    }
    if ((DebugDataVisible & irr::scene::EDS_BBOX) != 0)
    {
        driver->setTransform(irr::video::ETS_WORLD, AbsoluteTransformation);
        irr::video::SMaterial plain;
        plain.Lighting = false;
        driver->setMaterial(plain);
        driver->draw3DBox(box_, SColor(0, 208, 195, 152));
    }
}

// An index outside the mesh yields the template material, which no buffer draws with.
irr::video::SMaterial& ExtendedBillboardTextSceneNode::getMaterial(irr::u32 i)
{
    if (mesh_ != nullptr && i < mesh_->getMeshBufferCount())
        return Buffer(mesh_, i).Material;
    return material_;
}

irr::u32 ExtendedBillboardTextSceneNode::getMaterialCount() const
{
    return mesh_ != nullptr ? mesh_->getMeshBufferCount() : 0;
}

// Takes effect at the next registration, when the quads are laid out again.
void ExtendedBillboardTextSceneNode::setSize(const irr::core::dimension2df& size)
{
    size_ = AtLeastOne(size);
}

// The quads are rectangular, so the top edge width is ignored and getSize reports the bottom width
// for both edges.
void ExtendedBillboardTextSceneNode::setSize(irr::f32 height, irr::f32 bottomEdgeWidth, irr::f32)
{
    setSize(irr::core::dimension2df(bottomEdgeWidth, height));
}

void ExtendedBillboardTextSceneNode::getSize(irr::f32& height, irr::f32& bottomEdgeWidth, irr::f32& topEdgeWidth) const
{
    height = size_.Height;
    bottomEdgeWidth = topEdgeWidth = size_.Width;
}

void ExtendedBillboardTextSceneNode::setColor(const SColor& overall)
{
    setColor(overall, overall);
}

// Recolours the existing vertices in place, so no new layout is needed, and stores the colours for
// the next setText. Without a mesh the stored colours stay as they were.
void ExtendedBillboardTextSceneNode::setColor(const SColor& top, const SColor& bottom)
{
    if (mesh_ == nullptr)
        return;
    top_ = top;
    bottom_ = bottom;
    for (const SymbolInfo& symbol : symbols_)
    {
        irr::scene::SMeshBuffer& buffer = Buffer(mesh_, symbol.buffer);
        buffer.setHardwareMappingHint(irr::scene::EHM_NEVER, irr::scene::EBT_VERTEX_AND_INDEX);
        irr::video::S3DVertex* v = &buffer.Vertices[symbol.firstVertex];
        v[0].Color = v[3].Color = bottom;
        v[1].Color = v[2].Color = top;
    }
}

void ExtendedBillboardTextSceneNode::getColor(SColor& top, SColor& bottom) const
{
    top = top_;
    bottom = bottom_;
}

// The pointer covers the characters of the first font texture and may become invalid when setText
// makes the array grow.
irr::video::S3DVertex* ExtendedBillboardTextSceneNode::getFirstBufferVertices()
{
    if (mesh_ == nullptr || mesh_->getMeshBufferCount() == 0)
        return nullptr;
    return Buffer(mesh_, 0).Vertices.pointer();
}

} // namespace rendering

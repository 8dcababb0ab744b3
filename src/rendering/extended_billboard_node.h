// A camera-facing textured quad that draws itself with its own mesh buffer, render pass and sort bias, a
// roll that can follow a space object's heading, and a clip threshold against the lag killer's "billboard"
// detail value; and the quad geometry and facing matrix every billboard-like node shares.
#pragma once

#include <irrlicht.h>

#include <cstdint>

namespace rendering
{

// The quad's corner offsets and texture coordinates and its two triangles.
extern const irr::core::vector3df kQuadCorners[4];
extern const irr::core::vector2df kQuadTexCoords[4];
extern const irr::u16 kQuadIndices[6];

// Corners 0 and 3 (+y, texture v = 0) show at the top of the facing quad and carry the top colour; corners
// 1 and 2 the bottom one.
inline constexpr int kTopCorner = 0;
inline constexpr int kBottomCorner = 1;
inline irr::video::SColor CornerColour(int corner, irr::video::SColor top, irr::video::SColor bottom)
{
    return corner == 0 || corner == 3 ? top : bottom;
}

// Takes a quad point q to position + q.x r + q.y u + q.z f, with f pointing at the camera, r = up x f and
// u = f x r: the quad's +x shows on the screen's left and its +y upwards, as the corner table expects.
irr::core::matrix4 BuildFacingMatrix(const irr::core::vector3df& cameraPosition,
                                     const irr::core::vector3df& cameraTarget, const irr::core::vector3df& cameraUp,
                                     const irr::core::vector3df& position);

inline constexpr irr::u32 kExtendedBillboardType = 0x626C6278;

class ExtendedBillboardSceneNode : public irr::scene::IBillboardSceneNode
{
public:
    ExtendedBillboardSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager, irr::s32 id,
                               const irr::core::vector3df& position, const irr::core::dimension2df& size,
                               irr::video::SColor top, irr::video::SColor bottom, int32_t pass);
    // A node drawing with a quad buffer another node made (its colours included), as setMeshBuffer gives it,
    // without building a quad of its own first.
    ExtendedBillboardSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager, irr::s32 id,
                               const irr::core::vector3df& position, const irr::core::dimension2df& size,
                               irr::scene::SMeshBuffer* sharedBuffer, int32_t pass);
    ~ExtendedBillboardSceneNode() override;

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }
    irr::u32 getMaterialCount() const override { return 1; }
    irr::scene::ESCENE_NODE_TYPE getType() const override
    {
        return static_cast<irr::scene::ESCENE_NODE_TYPE>(kExtendedBillboardType);
    }
    ISceneNode* clone(ISceneNode* newParent = nullptr, irr::scene::ISceneManager* newManager = nullptr) override;
    void serializeAttributes(irr::io::IAttributes* out, irr::io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options) override;

    // A zero width or height is stored as 1; the box is ±(width + height) / 6 of the values given.
    void setSize(const irr::core::dimension2df& size) override;
    void setSize(irr::f32 height, irr::f32 bottomEdgeWidth, irr::f32 topEdgeWidth) override;
    const irr::core::dimension2df& getSize() const override { return size_; }
    void getSize(irr::f32& height, irr::f32& bottomEdgeWidth, irr::f32& topEdgeWidth) const override;
    void setColor(const irr::video::SColor& overall) override;
    void setColor(const irr::video::SColor& top, const irr::video::SColor& bottom) override;
    void getColor(irr::video::SColor& top, irr::video::SColor& bottom) const override;

    virtual irr::scene::SMeshBuffer* getMeshBuffer() { return buffer_; }
    virtual void setMeshBuffer(irr::scene::SMeshBuffer* buffer);
    virtual irr::video::S3DVertex* getVertices();
    virtual void setVertexTCoords(irr::u32 corner, const irr::core::vector2df& coords);
    virtual int32_t getBillboardPass() const { return pass_; }
    virtual void setBillboardPass(int32_t pass) { pass_ = pass; }
    virtual float getSortBias() const { return sortBias_; }
    virtual void setSortBias(float bias) { sortBias_ = bias; }
    virtual float getRoll() const { return roll_; }
    virtual void setRoll(float degrees) { roll_ = degrees; }
    virtual void setBindingId(int32_t id) { bindingId_ = id; }

    // Above the lag killer's "billboard" value the node is not registered.
    float clipThreshold = 10000.0f;

private:
    // A buffer that several nodes draw stays on the card.
    void ShareBuffer();

    irr::video::IVideoDriver* driver_;
    irr::core::dimension2df size_;
    irr::core::aabbox3df box_;
    irr::video::SMaterial material_;
    int32_t pass_;
    float sortBias_ = 0.0f;
    float roll_ = 0.0f;
    int32_t bindingId_ = 0;
    irr::scene::SMeshBuffer* buffer_;
};

} // namespace rendering

// Many small camera-facing quads of one material drawn as one batch: each ExtBillboardSceneNode lends its
// position, size, colours and texture coordinates to the ExtBillboardGroup of its (render pass, sort bias,
// material), which draws all its members from one mesh buffer in one call, turned by the game camera's
// pitch. Main thread only.
#pragma once

#include <irrlicht.h>

#include <cstdint>
#include <vector>

namespace rendering
{

class ExtBillboardGroup : public irr::scene::ISceneNode
{
public:
    // The group of the key (made under the scene root when there is none), with one reference for the caller.
    static ExtBillboardGroup* GetOrCreate(irr::scene::ISceneManager* manager, int32_t pass, float sortBias,
                                          const irr::video::SMaterial& material);
    ~ExtBillboardGroup() override;

    // The slot the quad got (the lowest free one, or a new one).
    int32_t addBillboard(const irr::core::vector3df& position, const irr::core::vector3df& size,
                         const irr::video::S3DVertex* vertices);
    void removeBillboard(int32_t slot);
    void setBillboardVisible(int32_t slot, bool visible);
    void setBillboardColors(int32_t slot, const irr::video::S3DVertex* vertices);
    void setBillboardPosition(int32_t slot, const irr::core::vector3df& position);
    void setBillboardSize(int32_t slot, const irr::core::vector3df& size);
    void setBillboardTexCoords(int32_t slot, const irr::video::S3DVertex* vertices);
    bool SlotInUse(int32_t slot) const;

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }
    irr::u32 getMaterialCount() const override { return 1; }

    uint32_t BillboardCount() const { return numBillboards_; }
    uint32_t SlotCount() const { return static_cast<uint32_t>(flags_.size()); }
    irr::scene::SMeshBuffer* MeshBuffer() const { return buffer_; }

private:
    ExtBillboardGroup(irr::scene::ISceneManager* manager, int32_t pass, float sortBias,
                      const irr::video::SMaterial& material);
    void WarnIfBig(int& warnings);

    irr::video::IVideoDriver* driver_;
    int32_t pass_;
    float sortBias_;
    irr::video::SMaterial material_;
    uint32_t numBillboards_ = 0;
    std::vector<uint32_t> flags_;
    std::vector<irr::core::vector3df> positions_;
    std::vector<irr::core::vector3df> sizes_;
    irr::scene::SMeshBuffer* buffer_;
    irr::core::aabbox3df box_{-1, -1, -1, -1, -1, -1};

    friend class ExtBillboardSceneNode;
};

class ExtBillboardSceneNode : public irr::scene::ISceneNode
{
public:
    ExtBillboardSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager,
                          const irr::video::SMaterial& material, irr::video::SColor top, irr::video::SColor bottom,
                          int32_t pass, float sortBias);
    ~ExtBillboardSceneNode() override;

    void OnRegisterSceneNode() override;
    // Draws the quad alone, only while the single object view draws (render mode 2).
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    void setVisible(bool visible) override;
    void updateAbsolutePosition() override;

    virtual void setSize(const irr::core::dimension2df& size);
    virtual void setColor(const irr::video::SColor& top, const irr::video::SColor& bottom);
    virtual void setColor(const irr::video::SColor& colour);
    virtual void setTextureCoords(const irr::core::vector2df coords[4]);
    // Moves the node to the group of its new material; a layer of 8 or more changes no texture.
    virtual void setTexture(irr::u32 layer, irr::video::ITexture* texture);

    void attachToGroup();
    void detachFromGroup();
    ExtBillboardGroup* Group() const { return group_; }
    int32_t Slot() const { return slot_; }

private:
    irr::video::IVideoDriver* driver_;
    ExtBillboardGroup* group_ = nullptr;
    int32_t pass_;
    float sortBias_;
    irr::video::SMaterial material_;
    irr::core::aabbox3df box_{-1, -1, -1, -1, -1, -1};
    float width_ = 1.0f;
    float height_ = 1.0f;
    irr::video::S3DVertex vertices_[4];
    int32_t slot_ = -1;
};

// At program exit: every group leaves the scene and the registry.
void DestroyBillboardGroups();
std::size_t BillboardGroupCount();

} // namespace rendering

// One line of text in the 3D scene: a row of camera-facing quads, one per character, cut from the
// textures of a bitmap font's sprite bank (one mesh buffer per texture). The quads are laid out again in
// every registration, centred on the node. Main thread only.
#pragma once

#include <irrlicht.h>

#include <cstdint>
#include <vector>

namespace rendering
{

inline constexpr irr::u32 kBillboardTextType = 0x74787478;

class ExtendedBillboardTextSceneNode : public irr::scene::IBillboardTextSceneNode
{
public:
    // A font that is not a bitmap font is refused (logged): the node then shows nothing.
    ExtendedBillboardTextSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager,
                                   irr::gui::IGUIFont* font, const irr::core::vector3df& position,
                                   const irr::core::dimension2df& size, irr::video::SColor top,
                                   irr::video::SColor bottom);
    ~ExtendedBillboardTextSceneNode() override;

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    irr::video::SMaterial& getMaterial(irr::u32 i) override;
    irr::u32 getMaterialCount() const override;
    irr::scene::ESCENE_NODE_TYPE getType() const override
    {
        return static_cast<irr::scene::ESCENE_NODE_TYPE>(kBillboardTextType);
    }

    void setSize(const irr::core::dimension2df& size) override;
    const irr::core::dimension2df& getSize() const override { return size_; }
    void setSize(irr::f32 height, irr::f32 bottomEdgeWidth, irr::f32 topEdgeWidth) override;
    void getSize(irr::f32& height, irr::f32& bottomEdgeWidth, irr::f32& topEdgeWidth) const override;
    void setColor(const irr::video::SColor& overall) override;
    void setColor(const irr::video::SColor& top, const irr::video::SColor& bottom) override;
    void getColor(irr::video::SColor& top, irr::video::SColor& bottom) const override;
    void setText(const wchar_t* text) override;
    void setTextColor(irr::video::SColor colour) override { setColor(colour); }
    const irr::core::stringw& getText() const { return text_; }

    virtual irr::video::S3DVertex* getFirstBufferVertices();
    virtual int32_t getTextPass() const { return pass_; }
    virtual void setTextPass(int32_t pass) { pass_ = pass; }
    // Added to the node's squared camera distance in its pass's sort (0 unless set).
    void setSortBias(float bias) { sortBias_ = bias; }

    irr::scene::SMesh* Mesh() const { return mesh_; }

private:
    struct SymbolInfo
    {
        irr::u32 buffer;
        float width;
        float kerning;
        irr::u32 firstIndex;
        irr::u32 firstVertex;
    };

    irr::core::stringw text_;
    irr::gui::IGUIFontBitmap* font_ = nullptr;
    irr::core::dimension2df size_;
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    irr::video::SMaterial material_;
    irr::video::SColor top_;
    irr::video::SColor bottom_;
    std::vector<SymbolInfo> symbols_;
    irr::scene::SMesh* mesh_ = nullptr;
    int32_t pass_ = irr::scene::ESNRP_TRANSPARENT_OVERLAY;
    float sortBias_ = 0.0f;
};

} // namespace rendering

// A picture: a texture, or a sprite of one of the toolkit's sprite banks chosen by bank and sprite name or
// index, drawn at natural size, stretched or centred, multiplied by a colour and the element tint, and
// partly hidden by its clip percentages. Without a picture it fills its rectangle with a dark skin
// colour, so a missing picture stays visible.
#pragma once

#include "gui/toolkit/qvgui_element.h"

namespace qvgui
{

class QVGUIEnvironment;
class QVGUISpriteBank;

constexpr s32 kImageType = 109;

class IQVGUIImage : public QVGUIElement
{
public:
    IQVGUIImage(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                const irr::core::recti& rectangle)
        : QVGUIElement(kImageType, environment, parent, id, rectangle)
    {
    }

    virtual void setImage(irr::video::ITexture* image) = 0;
    virtual void setSpriteBank(const stringc& name) = 0;
    virtual void setSpriteName(const stringc& name) = 0;
    virtual void setSpriteIndex(s32 index) = 0;
    using QVGUIElement::setColor;
    virtual void setColor(irr::video::SColor color) = 0;
    virtual void setScaleImage(bool scale) = 0;
    virtual void setUseAlphaChannel(bool use) = 0;
    virtual bool isImageScaled() const = 0;
    virtual bool isAlphaChannelUsed() const = 0;
    virtual void setSourceRect(const irr::core::recti& source) = 0;
    virtual void setClipPercentages(f32 left, f32 top, f32 right, f32 bottom) = 0;
    virtual void setStoredFactor(f32 factor) = 0;
    virtual void clearImage() = 0;
    // A path inside the data folder; a path that is refused or loads nothing changes nothing.
    virtual void loadImage(const stringw& path) = 0;
};

class QVGUIImage : public IQVGUIImage
{
public:
    QVGUIImage(QVGUIEnvironment* environment, IGUIElement* parent, s32 id, const irr::core::recti& rectangle);
    ~QVGUIImage() override;

    void setImage(irr::video::ITexture* image) override;
    void setSpriteBank(const stringc& name) override;
    void setSpriteName(const stringc& name) override;
    void setSpriteIndex(s32 index) override { SpriteIndex = index; }
    void setColor(irr::video::SColor color) override { Color = color; }
    // A hexadecimal ARGB number.
    void setColor(const stringw& color) override;
    void setScaleImage(bool scale) override { ScaleImage = scale; }
    void setUseAlphaChannel(bool use) override { UseAlphaChannel = use; }
    bool isImageScaled() const override { return ScaleImage; }
    bool isAlphaChannelUsed() const override { return UseAlphaChannel; }
    void setSourceRect(const irr::core::recti& source) override { SourceRect = source; }
    void setClipPercentages(f32 left, f32 top, f32 right, f32 bottom) override;
    void setStoredFactor(f32 factor) override { StoredFactor = factor; }
    void clearImage() override { setImage(nullptr); }
    void loadImage(const stringw& path) override;
    void setCenterImage(bool center) { CenterImage = center; }

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    irr::video::ITexture* getImage() const { return Texture; }
    irr::video::SColor getColor() const { return Color; }
    const irr::core::recti& getSourceRect() const { return SourceRect; }
    bool isImageCentred() const { return CenterImage; }
    s32 getSpriteIndex() const { return SpriteIndex; }
    f32 getStoredFactor() const { return StoredFactor; }
    // The element's clipping rectangle with the clip percentages applied.
    irr::core::recti clipRect() const;
    // Where the texture is drawn: the part of it and the screen rectangle (at natural size unless
    // stretched), or nothing without a texture.
    struct TexturePlacement
    {
        irr::core::recti source;
        irr::core::recti destination;
        bool stretched = false;
    };
    TexturePlacement texturePlacement() const;

private:
    void drawTexture(irr::video::SColor color);
    // False when there is no bank or sprite to draw.
    bool drawSprite(irr::video::SColor color);

    QVGUIEnvironment* Environment;
    irr::core::recti SourceRect{0, 0, 0, 0};
    irr::video::SColor Color{255, 255, 255, 255};
    irr::video::ITexture* Texture = nullptr;
    bool UseAlphaChannel = false;
    bool ScaleImage = false;
    bool CenterImage = false;
    f32 ClipLeftPercent = 0.f;
    f32 ClipTopPercent = 0.f;
    f32 ClipRightPercent = 0.f;
    f32 ClipBottomPercent = 0.f;
    f32 StoredFactor = 0.f;
    stringc SpriteBankName;
    stringc SpriteName;
    QVGUISpriteBank* SpriteBank = nullptr;
    s32 SpriteIndex = -1;
};

// The image's named slots, registered by the environment.
QVGUI_SLOT_CONNECTOR(loadImage, IQVGUIImage, &IQVGUIImage::loadImage, const stringw&)
QVGUI_SLOT_CONNECTOR(clearImage, IQVGUIImage, &IQVGUIImage::clearImage)

} // namespace qvgui

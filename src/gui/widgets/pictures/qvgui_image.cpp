/*
 * Draws one picture in its rectangle, choosing on each draw between a texture, a sprite and a
 * plain dark rectangle, in that order. A texture goes through texturePlacement, which decides what
 * part is drawn where, and clipRect, which applies the clip percentages; drawSprite clips with the
 * plain clipping rectangle. The setters for bank and sprite only store names, which drawSprite
 * resolves when it needs them and then keeps. The texture and the bank are counted references that
 * the destructor drops.
 */
#include "gui/widgets/pictures/qvgui_image.h"

#include "gui/skin/qvgui_skin.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_data_texture.h"
#include "gui/widgets/qvgui_tint.h"

#include <IAttributes.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <utility>

namespace qvgui
{

using irr::core::recti;
using irr::video::SColor;


QVGUIImage::QVGUIImage(QVGUIEnvironment* environment, IGUIElement* parent, s32 id, const recti& rectangle)
    : IQVGUIImage(environment, parent, id, rectangle), Environment(environment)
{
}

QVGUIImage::~QVGUIImage()
{
    if (Texture)
        Texture->drop();
    if (SpriteBank)
        SpriteBank->drop();
}

void QVGUIImage::setImage(irr::video::ITexture* image)
{
    if (image != Texture)
        replaceHeld(Texture, image);
}

// Lets go of the old bank at once; drawSprite finds the new one by name when it next runs.
void QVGUIImage::setSpriteBank(const stringc& name)
{
    replaceHeld(SpriteBank, static_cast<QVGUISpriteBank*>(nullptr));
    SpriteBankName = name;
}

void QVGUIImage::setSpriteName(const stringc& name)
{
    SpriteName = name;
    // -1 marks the name as not yet looked up.
    SpriteIndex = -1;
}

void QVGUIImage::setColor(const stringw& color)
{
    // Eight digits give alpha, red, green and blue, the order of SColor's 32-bit value: 80FF0000
    // is a half-transparent red.
    setColor(SColor(readHexNumber(color)));
}

void QVGUIImage::setClipPercentages(f32 left, f32 top, f32 right, f32 bottom)
{
    ClipLeftPercent = left;
    ClipTopPercent = top;
    ClipRightPercent = right;
    ClipBottomPercent = bottom;
}

void QVGUIImage::loadImage(const stringw& path)
{
    // No path: no picture.
    if (path.empty())
    {
        setImage(nullptr);
        return;
    }
    // A failed load leaves the current picture in place.
    if (irr::video::ITexture* texture = loadDataTexture(Services, path, "QVGUIImage::loadImage"))
        setImage(texture);
}

bool QVGUIImage::OnEvent(const irr::SEvent& event)
{
    // The image never takes the keyboard focus.
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUSED &&
        event.GUIEvent.Caller == this)
        return true;
    return QVGUIElement::OnEvent(event);
}

recti QVGUIImage::clipRect() const
{
    recti clip = AbsoluteClippingRect;
    // Both sizes are taken before an edge moves, so each share is measured on the untouched
    // rectangle.
    const f32 width = static_cast<f32>(clip.getWidth());
    const f32 height = static_cast<f32>(clip.getHeight());
    auto share = [](f32 percent, f32 size) { return static_cast<s32>(percent * 0.01f * size); };
    if (ClipLeftPercent > 0.f)
        clip.UpperLeftCorner.X -= share(ClipLeftPercent, width);
    if (ClipTopPercent > 0.f)
        clip.UpperLeftCorner.Y -= share(ClipTopPercent, height);
    // At a width of 200, 25 percent takes 25 x 0.01 x 200 = 50 pixels off the right; zero or less
    // leaves the edge alone.
    if (ClipRightPercent > 0.f)
        clip.LowerRightCorner.X -= share(ClipRightPercent, width);
    if (ClipBottomPercent > 0.f)
        clip.LowerRightCorner.Y -= share(ClipBottomPercent, height);
    // A right share above 100 percent carries the right edge past the left: with edges at 0 and
    // 200, 150 percent moves it to -100. Swapping puts the edges back in order, here -100 and 0.
    if (clip.LowerRightCorner.X < clip.UpperLeftCorner.X)
        std::swap(clip.LowerRightCorner.X, clip.UpperLeftCorner.X);
    if (clip.LowerRightCorner.Y < clip.UpperLeftCorner.Y)
        std::swap(clip.LowerRightCorner.Y, clip.UpperLeftCorner.Y);
    return clip;
}

void QVGUIImage::draw()
{
    if (!IsVisible)
        return;
    const SColor color = applyTint(Color, getTint());
    if (Texture)
    {
        drawTexture(color);
        return;
    }
    if (drawSprite(color))
        return;
    if (auto* skin = Services->getToolkitSkinOfType(kImageSkinType))
        skin->draw2DRectangle(this, skin->getColor(irr::gui::EGDC_3D_DARK_SHADOW), AbsoluteRect,
                              &AbsoluteClippingRect, getTint());
}

QVGUIImage::TexturePlacement QVGUIImage::texturePlacement() const
{
    TexturePlacement placement;
    if (!Texture)
        return placement;
    placement.source = SourceRect;
    // Equal left and right edges, as in a default rectangle, stand for the whole texture; the
    // height is not tested.
    if (SourceRect.UpperLeftCorner.X == SourceRect.LowerRightCorner.X)
    {
        const irr::core::dimension2du size = Texture->getOriginalSize();
        placement.source = recti(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
    }
    const s32 width = placement.source.getWidth();
    const s32 height = placement.source.getHeight();
    // Centring works from the midpoint: between x 100 and 200, a picture 40 wide starts at 150 -
    // 20 = 130. With neither flag set, the picture keeps its size and sits in the upper left
    // corner.
    placement.stretched = ScaleImage && !CenterImage;
    if (placement.stretched)
        placement.destination = AbsoluteRect;
    else if (CenterImage)
    {
        // Centring wins over stretching: the picture keeps its size.
        const s32 left = (AbsoluteRect.UpperLeftCorner.X + AbsoluteRect.LowerRightCorner.X) / 2 - width / 2;
        const s32 top = (AbsoluteRect.UpperLeftCorner.Y + AbsoluteRect.LowerRightCorner.Y) / 2 - height / 2;
        placement.destination = recti(left, top, left + width, top + height);
    }
    else
        placement.destination = recti(AbsoluteRect.UpperLeftCorner, irr::core::dimension2di(width, height));
    return placement;
}

void QVGUIImage::drawTexture(SColor color)
{
    irr::video::IVideoDriver* driver = Environment->getVideoDriver();
    if (!driver)
        return;
    const TexturePlacement placement = texturePlacement();
    const recti clip = clipRect();
    // This overload takes a position instead of a target rectangle, so the picture is drawn at the
    // source's size.
    if (!ScaleImage && !CenterImage)
    {
        driver->draw2DImage(Texture, placement.destination.UpperLeftCorner, placement.source, &clip, color,
                            UseAlphaChannel);
        return;
    }
    // The overload with a target rectangle wants one colour per corner; four equal ones colour the
    // picture evenly.
    const SColor corners[4] = {color, color, color, color};
    driver->draw2DImage(Texture, placement.destination, placement.source, &clip, corners, UseAlphaChannel);
}

bool QVGUIImage::drawSprite(SColor color)
{
    // A bank that is not found leaves SpriteBank null, so the lookup is repeated on the next draw
    // and picks up a bank added later.
    if (!SpriteBank && !SpriteBankName.empty())
        replaceHeld(SpriteBank, Environment->getToolkitSpriteBank(SpriteBankName.c_str()));
    if (!SpriteBank)
        return false;
    if (SpriteIndex < 0 && !SpriteName.empty())
        SpriteIndex = SpriteBank->getSpriteIndex(SpriteName.c_str());
    // False sends draw on to its plain rectangle.
    if (SpriteIndex < 0)
        return false;
    const u32 index = static_cast<u32>(SpriteIndex);
    if (ScaleImage)
        SpriteBank->draw2DSpriteInRect(index, AbsoluteRect, &AbsoluteClippingRect, tintColor(getTint()), 0, 0,
                                       false, CenterImage);
    else
        SpriteBank->draw2DSprite(index, AbsoluteRect.UpperLeftCorner, &AbsoluteClippingRect, color, 0, 0,
                                 false, CenterImage);
    return true;
}

void QVGUIImage::serializeAttributes(irr::io::IAttributes* out,
                                     irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addTexture("Texture", Texture);
    out->addBool("UseAlphaChannel", UseAlphaChannel);
    out->addColor("Color", Color);
    out->addBool("ScaleImage", ScaleImage);
    out->addBool("CenterImage", CenterImage);
    out->addRect("ImageRect", SourceRect);
    if (!SpriteBankName.empty())
        out->addString("SpriteBank", SpriteBankName.c_str());
    if (!SpriteName.empty())
        out->addString("SpriteName", SpriteName.c_str());
    // With a name set, the index is only the result of drawSprite's lookup, so it is written just
    // for a sprite chosen by number.
    if (SpriteName.empty() && SpriteIndex >= 0)
        out->addInt("SpriteIndex", SpriteIndex);
}

void QVGUIImage::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    // The texture must come before the source rectangle, because the fallback for a missing or
    // unusable ImageRect reads the texture's size.
    setImage(in->getAttributeAsTexture("Texture"));
    setUseAlphaChannel(in->getAttributeAsBool("UseAlphaChannel"));
    setColor(in->getAttributeAsColor("Color"));
    setScaleImage(in->getAttributeAsBool("ScaleImage"));
    setCenterImage(in->getAttributeAsBool("CenterImage"));
    const recti source = in->existsAttribute("ImageRect") ? in->getAttributeAsRect("ImageRect") : recti();
    // The order tests are needed beside the area: from 10, 10 to 0, 0 both sides are -10, and
    // their product, 100, is positive. Without a texture, a rejected rectangle leaves SourceRect
    // as it was.
    if (in->existsAttribute("ImageRect") && source.LowerRightCorner.X >= source.UpperLeftCorner.X &&
        source.LowerRightCorner.Y >= source.UpperLeftCorner.Y && source.getArea() > 0)
        SourceRect = source;
    else if (Texture)
    {
        const irr::core::dimension2du size = Texture->getSize();
        SourceRect = recti(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
    }
    // serializeAttributes leaves out unset sprite values, so each is tested first and a missing
    // one keeps the present value.
    if (in->existsAttribute("SpriteBank"))
        SpriteBankName = in->getAttributeAsString("SpriteBank");
    if (in->existsAttribute("SpriteName"))
        SpriteName = in->getAttributeAsString("SpriteName");
    if (in->existsAttribute("SpriteIndex"))
        SpriteIndex = in->getAttributeAsInt("SpriteIndex");
}

} // namespace qvgui

/*
 * Sizes and draws the tutorial box. PointAt picks a placement picture by mode and screen position,
 * stores it in Current and calls Layout when the picture changed. Layout measures the text, lets
 * LayOutTutorial compute the rectangles and applies them to the background, the text and the box
 * itself; new text, new guide sprites and a loaded border size go through it too. draw then adds
 * the guide sprite at the position Layout stored.
 */
#include "hud/tutorial_widget.h"

#include "core/process_values.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/pictures/qvgui_image.h"
#include "gui/widgets/qvgui_static_text.h"

#include <IAttributes.h>
#include <IGUISpriteBank.h>
#include <ITexture.h>

#include <algorithm>

namespace qvgui
{

namespace
{

QVGUITutorial* gRegistered = nullptr;
constexpr s32 kPointedWidth = 250;
constexpr u32 kBlinkOnMs = 501;
constexpr s32 kBlinkSprite = 4;

} // namespace

// Without a picture the height stays and the scale is 1. Example with one: border 6, sprite 40 by
// 64, text 110 high, image 82 high, offset 15, width 250. The content is max(125, 64) + 15 = 140
// high, the scale 140 / 70 = 2 and the box 140 + 12 + 20 = 172. The offset becomes 30, so the
// sprite sits at (3, 36) and the text fills (46, 44) to (244, 164).
TutorialLayout LayOutTutorial(s32 width, s32 border, irr::core::dimension2di sprite, s32 textHeight, bool pictured,
                              s32 imageHeight, s32 imageOffsetY, s32 currentHeight)
{
    TutorialLayout layout;
    s32 height = currentHeight;
    float scale = 1.0f;
    if (pictured)
    {
        height = std::max(static_cast<s32>(static_cast<float>(textHeight) * 1.14f), sprite.Height) + imageOffsetY;
        const s32 inner = imageHeight - 2 * border;
        scale = inner != 0 ? static_cast<float>(height) / static_cast<float>(inner) : 1.0f;
        height += 2 * border + 20;
    }
    layout.background = irr::core::recti(0, 0, width, height);
    const auto scaledOffset = static_cast<s32>(static_cast<float>(imageOffsetY) * scale);
    layout.sprite = irr::core::position2di(static_cast<s32>(static_cast<float>(border) * 0.5f), border + scaledOffset);
    layout.text = irr::core::recti(sprite.Width + border, border + scaledOffset + 8, border + (width - 2 * border),
                                   border + scaledOffset + textHeight + 18);
    layout.height = height;
    return layout;
}

QVGUITutorial::QVGUITutorial(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle)
    : QVGUIElement(kTutorialType, environment, parent, -1, rectangle)
{
    // With another kind of environment both children stay null, which is why the other methods
    // check them.
    if (auto* gui = dynamic_cast<QVGUIEnvironment*>(environment))
    {
        Background = gui->addCustomImage(irr::core::recti(0, 0, rectangle.getWidth(), rectangle.getHeight()), this);
        Background->setSubElement(true);
        Background->setScaleImage(true);
        Background->setUseAlphaChannel(true);
        Background->setColor(irr::video::SColor(0xD9FFFFFF));
        Text = gui->addCustomStaticText(L"dummy tutorial text", irr::core::recti(), true, true, this);
        Text->setSubElement(true);
    }
    gRegistered = this;
    Layout();
}

QVGUITutorial::~QVGUITutorial()
{
    // A newer box may have registered since; it must stay registered when this one goes.
    if (gRegistered == this)
        gRegistered = nullptr;
    for (Placement& picture : Pictures)
        if (picture.image != nullptr)
            picture.image->drop();
    if (Current.image != nullptr)
        Current.image->drop();
}

QVGUITutorial* QVGUITutorial::Registered()
{
    return gRegistered;
}

irr::core::dimension2di QVGUITutorial::spriteSize() const
{
    // The size comes from the first frame of the bank's sprite 0, whatever SpriteBase is. A
    // missing or empty bank gives 0 by 0, so the text then starts right after the border.
    if (Sprites == nullptr || Sprites->getSprites().empty() || Sprites->getSprites()[0].Frames.empty())
        return {0, 0};
    const u32 rectangle = Sprites->getSprites()[0].Frames[0].rectNumber;
    if (rectangle >= Sprites->getPositions().size())
        return {0, 0};
    const irr::core::recti& area = Sprites->getPositions()[rectangle];
    return {area.getWidth(), area.getHeight()};
}

void QVGUITutorial::Layout()
{
    const s32 width = RelativeRect.getWidth();
    const irr::core::dimension2di sprite = spriteSize();
    s32 textHeight = 1000;
    if (Text != nullptr)
    {
        // The text wraps by width, so it gets its final width before its height is read; the
        // height of 1 is replaced below. With width 250, border 6 and a sprite 40 wide that is
        // 198, the same as 244 - 46 in the final rectangle.
        Text->setRelativePosition(irr::core::recti(0, 0, width - 2 * BorderSize - sprite.Width, 1));
        textHeight = Text->getTextHeight();
    }
    const s32 imageHeight =
        Current.image != nullptr ? static_cast<s32>(Current.image->getOriginalSize().Height) : 0;
    const TutorialLayout layout = LayOutTutorial(width, BorderSize, sprite, textHeight, Current.image != nullptr, imageHeight,
                                                 Current.offset.Y, RelativeRect.getHeight());
    if (Background != nullptr)
        Background->setRelativePosition(layout.background);
    SpritePosition = layout.sprite;
    if (Text != nullptr)
        Text->setRelativePosition(layout.text);
    irr::core::recti box = RelativeRect;
    box.LowerRightCorner.Y = box.UpperLeftCorner.Y + layout.height;
    setRelativePosition(box);
}

void QVGUITutorial::setText(const stringw& text)
{
    if (Text != nullptr)
        Text->setText(text);
    Layout();
    IGUIElement::setText(text.c_str());
}

void QVGUITutorial::setFont(s32 font)
{
    if (Text != nullptr)
        Text->setFont(font);
}

void QVGUITutorial::setPlacement(Side side, irr::video::ITexture* image, irr::core::position2di offset)
{
    Placement& picture = Pictures[side];
    // The new picture is grabbed before the old one is dropped, so setting the same texture again
    // cannot free it. Current holds its own reference, so a picture on show outlives its
    // replacement here.
    if (image != nullptr)
        image->grab();
    if (picture.image != nullptr)
        picture.image->drop();
    picture = {image, offset};
}

void QVGUITutorial::setGuideSprites(irr::gui::IGUISpriteBank* bank, s32 baseIndex)
{
    // The bank is kept without a reference, so it must stay alive as long as the box draws with
    // it.
    Sprites = bank;
    SpriteBase = baseIndex;
    Layout();
}

void QVGUITutorial::PointAt(int32_t x, int32_t y)
{
    Current.offset = irr::core::position2di(0, 0);
    IGUIElement* root = Services->getRootGUIElement();
    const s32 w = root != nullptr ? root->getAbsolutePosition().getWidth() : 0;
    const s32 h = root != nullptr ? root->getAbsolutePosition().getHeight() : 0;
    irr::video::ITexture* chosen = nullptr;
    auto show = [&](const Placement& picture)
    {
        if (Background != nullptr && picture.image != nullptr)
            Background->setImage(picture.image);
        Current.offset = picture.offset;
        chosen = picture.image;
    };
    if (Mode == 0)
    {
        // A point off the screen selects the default entry even when it has no picture, which
        // takes its offset and clears the current picture.
        if (Pictures[kDefault].image != nullptr || x < 0 || x >= w || y < 0 || y >= h)
            show(Pictures[kDefault]);
    }
    else if (Mode == 1)
    {
        const bool left = x < w / 2;
        const Placement& picture = Pictures[left ? kLeftHalf : kRightHalf];
        if (picture.image != nullptr)
        {
            show(picture);
            // The box opens toward the other half of the screen: on a screen 800 wide, x = 300
            // gives 300 to 550, and x = 600 gives 350 to 600.
            setRelativePosition(left ? irr::core::recti(x, y, x + kPointedWidth, y + 1)
                                     : irr::core::recti(x - kPointedWidth, y, x, y + 1));
        }
    }
    if (chosen == Current.image)
        return;
    if (chosen != nullptr)
        chosen->grab();
    if (Current.image != nullptr)
        Current.image->drop();
    Current.image = chosen;
    Layout();
}

void QVGUITutorial::BringToFront()
{
    // Raising the box within its own parent alone would leave it behind whatever covers that
    // parent, so each ancestor is raised in turn up to the root.
    for (IGUIElement* element = this; element->getParent() != nullptr; element = element->getParent())
        element->getParent()->bringToFront(element);
}

void QVGUITutorial::draw()
{
    if (!IsVisible)
        return;
    QVGUIElement::draw();
    if (Sprites == nullptr)
        return;
    // In each second of the game clock the sprite at SpriteBase + 4 shows for the first 501 ms and
    // the one at SpriteBase for the remaining 499.
    const bool blink = static_cast<u32>(GameClock % 1000) < kBlinkOnMs;
    Sprites->draw2DSprite(static_cast<u32>(SpriteBase + (blink ? kBlinkSprite : 0)),
                          AbsoluteRect.UpperLeftCorner + SpritePosition, &AbsoluteClippingRect, Tint.toSColor());
}

void QVGUITutorial::serializeAttributes(irr::io::IAttributes* out, irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addInt("BorderSize", BorderSize);
}

void QVGUITutorial::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    // The border has to be read before Layout, which uses it for every rectangle.
    BorderSize = in->getAttributeAsInt("BorderSize");
    Layout();
}

} // namespace qvgui

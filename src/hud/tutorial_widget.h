// The tutorial box: a background picture, a word-wrapped text and a blinking guide sprite, laid out around
// the text and, for hints that point at something on screen, placed beside the spot with a pointer picture
// (type 128, "tutorial"). The one box of the process registers itself as the tutorial's widget.
#pragma once

#include "game/tutorial/tutorial.h"
#include "gui/toolkit/qvgui_element.h"

#include <cstdint>

namespace irr::gui
{
class IGUISpriteBank;
}

namespace qvgui
{

class QVGUIImage;
class QVGUIStaticText;

constexpr s32 kTutorialType = 128;

// The box's layout for a width: the background's height, the guide sprite's offset, the text's rectangle
// and the box's new height (all relative to the box).
struct TutorialLayout
{
    irr::core::recti background;
    irr::core::position2di sprite;
    irr::core::recti text;
    s32 height = 0;
};
// width, border e, the guide sprite's size (d, c), the text's height h, and the placement picture when one
// is set (its height and vertical offset); without a picture the box keeps currentHeight.
TutorialLayout LayOutTutorial(s32 width, s32 border, irr::core::dimension2di sprite, s32 textHeight, bool pictured,
                              s32 imageHeight, s32 imageOffsetY, s32 currentHeight);

class QVGUITutorial : public QVGUIElement, public TutorialWidget
{
public:
    // A placement picture and where its content starts.
    struct Placement
    {
        irr::video::ITexture* image = nullptr;
        irr::core::position2di offset;
    };
    enum Side
    {
        kDefault = 0,
        kLeftHalf = 1,
        kRightHalf = 2,
    };

    QVGUITutorial(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle);
    ~QVGUITutorial() override;

    const c8* getTypeName() const override { return "tutorial"; }
    void draw() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;
    using QVGUIElement::setText;
    void setText(const stringw& text) override;
    void setText(const wchar_t* text) override { setText(stringw(text)); }
    void setFont(s32 font) override;

    // TutorialWidget.
    void PointAt(int32_t x, int32_t y) override;
    void Layout() override;
    void SetVisible(bool visible) override { setVisible(visible); }
    void BringToFront() override;

    // What the hint window's manager sets: the mode (0: the default picture, 1: by screen half), the three
    // pictures (the box holds a reference on each) and the guide sprites.
    void setPlacementMode(s32 mode) { Mode = mode; }
    void setPlacement(Side side, irr::video::ITexture* image, irr::core::position2di offset);
    void setGuideSprites(irr::gui::IGUISpriteBank* bank, s32 baseIndex);
    s32 getBorderSize() const { return BorderSize; }
    irr::video::ITexture* currentPlacement() const { return Current.image; }
    QVGUIStaticText* textElement() const { return Text; }
    QVGUIImage* backgroundElement() const { return Background; }

    // The box that registered last (null when it went).
    static QVGUITutorial* Registered();

private:
    irr::core::dimension2di spriteSize() const;

    QVGUIImage* Background = nullptr;
    QVGUIStaticText* Text = nullptr;
    irr::gui::IGUISpriteBank* Sprites = nullptr;
    s32 SpriteBase = 0;
    irr::core::position2di SpritePosition;
    Placement Current;
    Placement Pictures[3];
    s32 Mode = 0;
    s32 BorderSize = 6;
};

} // namespace qvgui

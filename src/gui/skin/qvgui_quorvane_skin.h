// The product skin: the interface's colours, floating-text colours, sizes, texts, icons and fonts, and the
// flat, bevelled panes drawn in code. The image skin falls back to it. Main thread only.
#pragma once

#include "gui/skin/qvgui_skin.h"
#include "gui/skin/qvgui_skin_painter.h"

#include <irrString.h>

#include <memory>

namespace irr::video
{
// Keeps fixed-size tables of colours, sizes, texts, icons and fonts behind the engine's skin
// getters and setters, and declares the drawing calls that use a tint. The base class turns an
// untinted drawing call into a tinted one, so both kinds arrive at the overrides declared here.
// Private helpers split up the work the panes have in common, such as edges, face gradients and
// tinted colour lookup. Painting goes through a painter object that the skin owns and that can be
// replaced, while fonts, sprite bank and driver are held as plain pointers.
class IVideoDriver;
}

namespace qvgui
{

// Only the tinted drawing overloads are overridden here. The untinted ones stay in IQVGUISkin, so
// a change to how a pane looks is made once and reaches both kinds of caller.
class QVGUIQuorvaneSkin : public IQVGUISkin
{
public:
    // These counts are the bounds of the member arrays below, so a valid index runs from 0 to
    // count - 1; for colours that is 0 to 25. An index has to be checked against its own table's
    // count, because the tables differ in length.
    static constexpr irr::u32 kColorCount = 26;
    static constexpr irr::u32 kFloatingColorCount = 10;
    static constexpr irr::u32 kSizeCount = 17;
    static constexpr irr::u32 kTextCount = 8;
    static constexpr irr::u32 kIconCount = 38;
    static constexpr irr::u32 kFontCount = 21;
    // The first colour past the engine's table as the product numbers it.
    static constexpr irr::u32 kFocusedEditBoxColor = 21;

    // A null driver draws nothing.
    explicit QVGUIQuorvaneSkin(irr::video::IVideoDriver* driver);
    ~QVGUIQuorvaneSkin() override;
    // A memberwise copy would leave two skins holding the same raw font, sprite bank and driver
    // pointers, and the painter has a single owner, so copying is ruled out.
    QVGUIQuorvaneSkin(const QVGUIQuorvaneSkin&) = delete;
    QVGUIQuorvaneSkin& operator=(const QVGUIQuorvaneSkin&) = delete;

    irr::video::SColor getColor(irr::gui::EGUI_DEFAULT_COLOR color) const override;
    void setColor(irr::gui::EGUI_DEFAULT_COLOR which, irr::video::SColor newColor) override;
    irr::s32 getSize(irr::gui::EGUI_DEFAULT_SIZE size) const override;
    const wchar_t* getDefaultText(irr::gui::EGUI_DEFAULT_TEXT text) const override;
    void setDefaultText(irr::gui::EGUI_DEFAULT_TEXT which, const wchar_t* newText) override;
    void setSize(irr::gui::EGUI_DEFAULT_SIZE which, irr::s32 size) override;
    // A default argument is taken from the static type of the caller's pointer, not from the
    // override that runs. Keep this default equal to the base class's, or the same call could pick
    // different fonts through different pointer types.
    irr::gui::IGUIFont* getFont(irr::gui::EGUI_DEFAULT_FONT which = irr::gui::EGDF_DEFAULT) const override;
    void setFont(irr::gui::IGUIFont* font,
                 irr::gui::EGUI_DEFAULT_FONT which = irr::gui::EGDF_DEFAULT) override;
    irr::gui::IGUISpriteBank* getSpriteBank() const override;
    void setSpriteBank(irr::gui::IGUISpriteBank* bank) override;
    irr::u32 getIcon(irr::gui::EGUI_DEFAULT_ICON icon) const override;
    void setIcon(irr::gui::EGUI_DEFAULT_ICON icon, irr::u32 index) override;

    using IQVGUISkin::draw2DRectangle;
    using IQVGUISkin::draw3DButtonPanePressed;
    using IQVGUISkin::draw3DButtonPaneStandard;
    using IQVGUISkin::draw3DMenuPane;
    using IQVGUISkin::draw3DSunkenPane;
    using IQVGUISkin::draw3DTabBody;
    using IQVGUISkin::draw3DTabButton;
    using IQVGUISkin::draw3DToolBar;
    using IQVGUISkin::draw3DWindowBackground;
    using IQVGUISkin::drawIcon;
    irr::gui::EGUI_SKIN_TYPE getType() const override;

    irr::core::position2di getCenterOffset() const { return CenterOffset; }
    // Colour of a floating-text kind, 0 to 9; transparent past the table.
    irr::video::SColor getFloatingTextColor(irr::u32 index) const;

    // Declaring this name here would hide the base's untinted overload of the same name. The
    // using-declarations above bring it back, so a new drawing override needs a matching using
    // line if callers are to reach both forms through this class.
    void draw3DButtonPaneStandard(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                                  const irr::core::recti* clip, const irr::video::SColorf& tint) override;
    void draw3DButtonPanePressed(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                                 const irr::core::recti* clip, const irr::video::SColorf& tint) override;
    void draw3DSunkenPane(irr::gui::IGUIElement* element, irr::video::SColor background, bool flat,
                          bool fillBackground, const irr::core::recti& rect, const irr::core::recti* clip,
                          const irr::video::SColorf& tint) override;
    // The background colour is a pointer because it is optional: the untinted overload passes
    // null, so an implementation must test it before reading it.
    irr::core::recti draw3DWindowBackground(irr::gui::IGUIElement* element, bool drawTitleBar,
                                            irr::video::SColor titleBarColor, const irr::core::recti& rect,
                                            const irr::core::recti* clip,
                                            const irr::video::SColor* background,
                                            const irr::video::SColorf& tint) override;
    void draw3DMenuPane(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                        const irr::core::recti* clip, const irr::video::SColorf& tint) override;
    void draw3DToolBar(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                       const irr::core::recti* clip, const irr::video::SColorf& tint) override;
    void draw3DTabButton(irr::gui::IGUIElement* element, bool active, const irr::core::recti& rect,
                         const irr::core::recti* clip, irr::gui::EGUI_ALIGNMENT alignment,
                         const irr::video::SColorf& tint) override;
    void draw3DTabBody(irr::gui::IGUIElement* element, bool border, bool background,
                       const irr::core::recti& rect, const irr::core::recti* clip, irr::s32 tabHeight,
                       irr::gui::EGUI_ALIGNMENT alignment, const irr::video::SColorf& tint) override;
    void drawIcon(irr::gui::IGUIElement* element, irr::gui::EGUI_DEFAULT_ICON icon,
                  const irr::core::position2di position, irr::u32 startTime, irr::u32 currentTime, bool loop,
                  const irr::core::recti* clip, const irr::video::SColorf& tint) override;
    void draw2DRectangle(irr::gui::IGUIElement* element, const irr::video::SColor& color,
                         const irr::core::recti& rect, const irr::core::recti* clip,
                         const irr::video::SColorf& tint) override;

    // The options default to null here and in deserializeAttributes, so neither may rely on
    // receiving them.
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    // Replaces what the panes are painted with; for tests.
    void setPainter(std::unique_ptr<ISkinPainter> painter) { Painter = std::move(painter); }

private:
    // A skin colour through the tint.
    irr::video::SColor tinted(irr::u32 color, const irr::video::SColorf& tint) const;
    // The face of buttons, menus, tool bars and tab bodies: a gradient from 3DFace down to bottom.
    void faceFill(const irr::core::recti& rect, irr::video::SColor bottom, const irr::core::recti* clip,
                  const irr::video::SColorf& tint);
    // The bevelled pane of a button: outer and inner edge colours, then the face.
    void buttonPane(const irr::core::recti& rect, irr::u32 outer, irr::u32 inner,
                    const irr::core::recti& face, const irr::core::recti* clip,
                    const irr::video::SColorf& tint);
    // One-pixel lines along the four edges.
    void frameLines(const irr::core::recti& rect, irr::video::SColor color, const irr::core::recti* clip);
    // 3DFace interpolated toward 3DDarkShadow: the bottom of button faces.
    irr::video::SColor buttonFaceBottom(const irr::video::SColorf& tint) const;
    void drawWindowGlow(const irr::core::recti& around, const irr::core::recti* clip,
                        const irr::video::SColorf& tint);

    // Holds more entries than the engine's own colours need: with kFocusedEditBoxColor at 21,
    // slots 21 to 25 are the product's. That is why tinted takes a plain number instead of the
    // engine's enum.
    irr::video::SColor Colors[kColorCount];
    irr::video::SColor FloatingColors[kFloatingColorCount];
    // Sizes and Icons have no initializer, so their entries are indeterminate until written.
    // Construction has to fill each one before a getter can read it, and raising a count means
    // adding a value too.
    irr::s32 Sizes[kSizeCount];
    irr::u32 Icons[kIconCount];
    // The empty braces set each slot to null, so a font that was never set can be told apart from
    // one that was.
    irr::gui::IGUIFont* Fonts[kFontCount] = {};
    irr::gui::IGUISpriteBank* SpriteBank = nullptr;
    // Each stringw owns its characters, so text assigned from a wchar_t pointer is copied and the
    // caller's buffer may go away afterwards.
    irr::core::stringw Texts[kTextCount];
    // May be null, as the constructor allows, so it must be tested before use.
    irr::video::IVideoDriver* Driver;
    irr::core::position2di CenterOffset{0, 0};
    // Fixed once the skin is constructed; switching gradients at run time would mean dropping the
    // const.
    const bool useGradient = true;
    // Declared after Driver, so it is initialised later and can be built from it in the
    // constructor's initializer list. Being last, it is also the first member destroyed. Replacing
    // it through setPainter deletes the previous painter at once, so no pointer to the old one may
    // be kept.
    std::unique_ptr<ISkinPainter> Painter;
};

} // namespace qvgui

/*
 * Draws the widgets from flat and gradient rectangles, coloured from a table of named colours, and
 * keeps the sizes, texts, icons and fonts that widgets ask for. The draw methods look up their
 * colours through tinted, build the shapes with the shared helpers buttonPane, faceFill and
 * frameLines, and send the rectangles to Painter. Without a painter they draw nothing; the helpers
 * faceFill, frameLines and drawWindowGlow do not check for it, so their callers must. Icons take
 * another path, through the sprite bank. The attribute methods save and load the tables by the
 * names listed first.
 */
#include "gui/skin/qvgui_quorvane_skin.h"

#include "gui/text/glyph_fallback_font.h"
#include "gui/widgets/qvgui_tint.h"

#include <IAttributes.h>
#include <IGUIElement.h>
#include <IGUIFont.h>
#include <IGUISpriteBank.h>

namespace qvgui
{

using irr::s32;
using irr::u32;
using irr::core::recti;
using irr::video::SColor;
using irr::video::SColorf;
namespace gui = irr::gui;

namespace
{

// The position is the index into Colors, so this list and the constructor's table have to keep the
// same order. The first 21 names are the engine's; focusedEditBox, at index 21, is the first of
// the product's own. The names are also the keys of saved attributes, so renaming one loses the
// value stored under the old name.
constexpr const char* kColorNames[QVGUIQuorvaneSkin::kColorCount] = {"3DDarkShadow",
                                                                     "3DShadow",
                                                                     "3DFace",
                                                                     "3DHighlight",
                                                                     "3DLight",
                                                                     "ActiveBorder",
                                                                     "ActiveCaption",
                                                                     "AppWorkspace",
                                                                     "ButtonText",
                                                                     "GrayText",
                                                                     "Highlight",
                                                                     "HighlightText",
                                                                     "InactiveBorder",
                                                                     "InactiveCaption",
                                                                     "ToolTip",
                                                                     "ToolTipBackground",
                                                                     "ScrollBar",
                                                                     "Window",
                                                                     "WindowSymbol",
                                                                     "Icon",
                                                                     "IconHighlight",
                                                                     "focusedEditBox",
                                                                     "chatFrame",
                                                                     "chatUnpinnedTab",
                                                                     "chatFocusHighlight",
                                                                     "chatActivityHighlight"};

// In the order of FloatingColors, which getFloatingTextColor indexes: floatingPain is number 5 and
// starts as (255, 255, 60, 60).
constexpr const char* kFloatingColorNames[QVGUIQuorvaneSkin::kFloatingColorCount] = {
    "floatingNormal", "floatingDeltacreds", "floatingScooping", "floatingTrade",   "floatingDamage",
    "floatingPain",   "floatingHealing",    "floatingError",    "floatingMission", "floatingGalaxy"};

// The order follows the engine's size numbering, because the code also reads Sizes with the
// engine's constants: WindowButtonWidth is number 2 and starts at 15, ButtonHeight is number 7 and
// starts at 30.
constexpr const char* kSizeNames[QVGUIQuorvaneSkin::kSizeCount] = {"ScrollBarSize",
                                                                   "MenuHeight",
                                                                   "WindowButtonWidth",
                                                                   "CheckBoxWidth",
                                                                   "MessageBoxWidth",
                                                                   "MessageBoxHeight",
                                                                   "ButtonWidth",
                                                                   "ButtonHeight",
                                                                   "TextDistanceX",
                                                                   "TextDistanceY",
                                                                   "TitleBarTextX",
                                                                   "TitleBarTextY",
                                                                   "MessageBoxGapSpace",
                                                                   "MessageBoxMinTextWidth",
                                                                   "MessageBoxMaxTextWidth",
                                                                   "MessageBoxMinTextHeight",
                                                                   "MessageBoxMaxTextHeight"};

constexpr const char* kTextNames[QVGUIQuorvaneSkin::kTextCount] = {
    "MessageBoxOkay",    "MessageBoxCancel",     "MessageBoxYes",        "MessageBoxNo",
    "WindowButtonClose", "WindowButtonMaximize", "WindowButtonMinimize", "WindowButtonRestore"};

// The four arrow names stand here twice, at 5 to 8 and again at 25 to 28. When attributes are
// read, both places look up the same name and so end up with the same sprite.
constexpr const char* kIconNames[QVGUIQuorvaneSkin::kIconCount] = {
    "windowMaximize",     "windowRestore",
    "windowClose",        "windowMinimize",
    "windowResize",       "cursorUp",
    "cursorDown",         "cursorLeft",
    "cursorRight",        "menuMore",
    "checkBoxChecked",    "dropDown",
    "smallCursorUp",      "smallCursorDown",
    "radioButtonChecked", "moreLeft",
    "moreRight",          "moreUp",
    "moreDown",           "expand",
    "collapse",           "file",
    "directory",          "sortedAscending",
    "sortedDescending",   "cursorUp",
    "cursorDown",         "cursorLeft",
    "cursorRight",        "cursorUpPressed",
    "cursorDownPressed",  "cursorLeftPressed",
    "cursorRightPressed", "dropDownPressed",
    "tabArrowLeft",       "tabArrowLeftPressed",
    "tabArrowRight",      "tabArrowRightPressed"};

// The engine's icons come first; the rest are the product's additions.
constexpr u32 kEngineIconCount = 23;
// The engine's colours before the product's own numbering takes over.
constexpr u32 kEngineColorCount = 21;

// The engine's sizes past the product's table (pressed image and text offsets), for engine widgets.
constexpr s32 kEngineExtraSizes[] = {1, 1, 0, 2};

// Serves both as the thickness of the glow around a window and as the amount its clip is widened
// by, so the two stay equal.
constexpr s32 kGlowWidth = 8;

} // namespace

// The colours are alpha, red, green, blue, and the tables follow the order of the name lists
// above. Many pane colours start with an alpha of 101, so the layers painted below them show
// through. No reference is taken on the driver, so it has to outlive the skin.
QVGUIQuorvaneSkin::QVGUIQuorvaneSkin(irr::video::IVideoDriver* driver)
    : Colors{{101, 50, 50, 50},    {101, 130, 130, 130}, {255, 0, 0, 0},       {101, 255, 255, 255},
             {101, 210, 210, 210}, {101, 16, 14, 115},   {200, 255, 255, 255}, {101, 100, 100, 100},
             {255, 183, 249, 255}, {240, 130, 130, 130}, {101, 8, 36, 107},    {240, 255, 255, 255},
             {101, 165, 165, 165}, {101, 210, 210, 210}, {200, 0, 0, 0},       {200, 255, 255, 225},
             {101, 230, 230, 230}, {101, 255, 255, 255}, {200, 10, 10, 10},    {200, 255, 255, 255},
             {200, 8, 36, 107},    {255, 64, 118, 134},  {255, 50, 137, 156},  {255, 19, 67, 80},
             {255, 255, 255, 255}, {255, 218, 87, 0}},
      // Floating texts over the space view: readable on black, one hue per kind.
      FloatingColors{{255, 255, 255, 255}, {255, 255, 214, 64}, {255, 110, 210, 255}, {255, 140, 230, 120},
                     {255, 255, 140, 40},  {255, 255, 60, 60},  {255, 80, 255, 140},  {255, 255, 90, 200},
                     {255, 255, 240, 130}, {255, 190, 160, 255}},
      Sizes{14, 30, 15, 18, 500, 200, 80, 30, 2, 0, 2, 0, 15, 0, 500, 0, 99999},
      // Icons 5 to 8 have no starting sprite of their own; they share the arrows of 25 to 28.
      Icons{225, 226, 227, 228, 242, 229, 230, 231, 232, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241,
            243, 244, 245, 246, 229, 236, 229, 230, 231, 232, 229, 230, 231, 232, 234, 231, 231, 232, 232},
      Texts{L"OK", L"Cancel", L"Yes", L"No", L"Close", L"Maximize", L"Minimize", L"Restore"}, Driver(driver),
      Painter(driver ? std::make_unique<DriverSkinPainter>(driver) : nullptr)
{
}

// Lets go of what setFont and setSpriteBank hold. Font slots that were not set are null and are
// skipped; the driver is not dropped because it was not grabbed.
QVGUIQuorvaneSkin::~QVGUIQuorvaneSkin()
{
    for (gui::IGUIFont* font : Fonts)
        if (font)
            font->drop();
    if (SpriteBank)
        SpriteBank->drop();
}

// An index beyond the table gives a zero colour, which is fully transparent. The cast to unsigned
// turns a negative value into a large one, so the single comparison covers both ends; the other
// table accessors use the same check.
SColor QVGUIQuorvaneSkin::getColor(gui::EGUI_DEFAULT_COLOR color) const
{
    const u32 index = static_cast<u32>(color);
    return index < kColorCount ? Colors[index] : SColor(0);
}

void QVGUIQuorvaneSkin::setColor(gui::EGUI_DEFAULT_COLOR which, SColor newColor)
{
    const u32 index = static_cast<u32>(which);
    if (index < kColorCount)
        Colors[index] = newColor;
}

s32 QVGUIQuorvaneSkin::getSize(gui::EGUI_DEFAULT_SIZE size) const
{
    const u32 index = static_cast<u32>(size);
    if (index < kSizeCount)
        return Sizes[index];
    // The table ends at index 16. Index 17 to 20 give 1, 1, 0 and 2 from the fixed extras, and
    // anything higher gives 0. The subtraction cannot wrap, since smaller indices have already
    // returned. setSize does not reach the extras.
    if (index - kSizeCount < sizeof(kEngineExtraSizes) / sizeof(kEngineExtraSizes[0]))
        return kEngineExtraSizes[index - kSizeCount];
    return 0;
}

// The pointer belongs to the stored text, so it goes stale when setDefaultText or
// deserializeAttributes replaces that text. Callers that need it longer have to copy it.
const wchar_t* QVGUIQuorvaneSkin::getDefaultText(gui::EGUI_DEFAULT_TEXT text) const
{
    const u32 index = static_cast<u32>(text);
    return index < kTextCount ? Texts[index].c_str() : L"";
}

void QVGUIQuorvaneSkin::setDefaultText(gui::EGUI_DEFAULT_TEXT which, const wchar_t* newText)
{
    const u32 index = static_cast<u32>(which);
    if (index < kTextCount)
        Texts[index] = newText ? newText : L"";
}

void QVGUIQuorvaneSkin::setSize(gui::EGUI_DEFAULT_SIZE which, s32 size)
{
    const u32 index = static_cast<u32>(which);
    if (index < kSizeCount)
        Sizes[index] = size;
}

// A slot that is unset or out of range falls back to slot 0, so setting the default font is enough
// to serve the others. Null comes back while slot 0 is empty too.
gui::IGUIFont* QVGUIQuorvaneSkin::getFont(gui::EGUI_DEFAULT_FONT which) const
{
    const u32 index = static_cast<u32>(which);
    if (index < kFontCount && Fonts[index])
        return Fonts[index];
    return Fonts[0];
}

// The slot ends up owning one reference whichever way Wrap answers: when it returns the font
// itself the skin grabs it, and when it returns a new wrapper that one already carries the
// reference. getFont then hands out the wrapper, which need not be the pointer passed in here.
void QVGUIQuorvaneSkin::setFont(gui::IGUIFont* font, gui::EGUI_DEFAULT_FONT which)
{
    const u32 index = static_cast<u32>(which);
    if (index >= kFontCount)
        return;
    // Every widget draws through these: the wrapper shows the typographic quotes and dashes the fonts lack.
    gui::IGUIFont* shown = GlyphFallbackFont::Wrap(font);
    if (shown == font && font)
        font->grab(); // a new wrapper comes with the skin's reference
    // The old font goes after the new one is held, so setting the font that is already in the slot
    // does not destroy it in between.
    if (Fonts[index])
        Fonts[index]->drop();
    Fonts[index] = shown;
}

gui::IGUISpriteBank* QVGUIQuorvaneSkin::getSpriteBank() const
{
    return SpriteBank;
}

void QVGUIQuorvaneSkin::setSpriteBank(gui::IGUISpriteBank* bank)
{
    // Grabbing before dropping keeps the bank alive when the same one is set again and the skin
    // holds its last reference.
    if (bank)
        bank->grab();
    if (SpriteBank)
        SpriteBank->drop();
    SpriteBank = bank;
}

u32 QVGUIQuorvaneSkin::getIcon(gui::EGUI_DEFAULT_ICON icon) const
{
    const u32 index = static_cast<u32>(icon);
    return index < kIconCount ? Icons[index] : 0;
}

void QVGUIQuorvaneSkin::setIcon(gui::EGUI_DEFAULT_ICON icon, u32 index)
{
    if (static_cast<u32>(icon) < kIconCount)
        Icons[static_cast<u32>(icon)] = index;
}

gui::EGUI_SKIN_TYPE QVGUIQuorvaneSkin::getType() const
{
    return static_cast<gui::EGUI_SKIN_TYPE>(kQuorvaneSkinType);
}

SColor QVGUIQuorvaneSkin::getFloatingTextColor(u32 index) const
{
    return index < kFloatingColorCount ? FloatingColors[index] : SColor(0);
}

// The index is not checked here, unlike in getColor. Callers pass the engine's colour constants,
// which lie within the table; a new caller has to keep to that.
SColor QVGUIQuorvaneSkin::tinted(u32 color, const SColorf& tint) const
{
    return applyTint(Colors[color], tint);
}

// getInterpolated weighs its own colour by the factor and the other by the rest, so 0.4 means 40
// percent face and 60 percent dark shadow. With the starting colours (255, 0, 0, 0) and (101, 50,
// 50, 50) that is about (163, 30, 30, 30).
SColor QVGUIQuorvaneSkin::buttonFaceBottom(const SColorf& tint) const
{
    return tinted(gui::EGDC_3D_FACE, tint).getInterpolated(tinted(gui::EGDC_3D_DARK_SHADOW, tint), 0.4f);
}

// Runs from the face colour at the top to the given colour at the bottom. With useGradient off the
// bottom colour is ignored and the whole area gets the face colour.
void QVGUIQuorvaneSkin::faceFill(const recti& rect, SColor bottom, const recti* clip, const SColorf& tint)
{
    const SColor face = tinted(gui::EGDC_3D_FACE, tint);
    if (useGradient)
        Painter->gradient(rect, face, face, bottom, bottom, clip);
    else
        Painter->fill(rect, face, clip);
}

// Builds the edges by painting ever smaller rectangles over one another, so the order matters. For
// (0, 0, 20, 10) the outer colour stays uncovered at column 19 and row 9, and the inner one at
// column 0 and row 0. The shadow layer stays uncovered in the line that the face leaves free, and
// which side that is depends on the face rectangle passed in.
void QVGUIQuorvaneSkin::buttonPane(const recti& r, u32 outer, u32 inner, const recti& face, const recti* clip,
                                   const SColorf& tint)
{
    if (!Painter)
        return;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    Painter->fill(r, tinted(outer, tint), clip);
    Painter->fill(recti(x1, y1, x2 - 1, y2 - 1), tinted(inner, tint), clip);
    Painter->fill(recti(x1 + 1, y1 + 1, x2 - 1, y2 - 1), tinted(gui::EGDC_3D_SHADOW, tint), clip);
    faceFill(face, buttonFaceBottom(tint), clip, tint);
}

// Four strips one pixel thick, laid inside the rectangle. The lower right corner is exclusive, so
// the last column starts at x2 - 1 and the last row at y2 - 1.
void QVGUIQuorvaneSkin::frameLines(const recti& r, SColor color, const recti* clip)
{
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    Painter->fill(recti(x1, y1, x2, y1 + 1), color, clip);
    Painter->fill(recti(x1, y1, x1 + 1, y2), color, clip);
    Painter->fill(recti(x2 - 1, y1, x2, y2), color, clip);
    Painter->fill(recti(x1, y2 - 1, x2, y2), color, clip);
}

void QVGUIQuorvaneSkin::draw3DButtonPaneStandard(gui::IGUIElement*, const recti& r, const recti* clip,
                                                 const SColorf& tint)
{
    // The face leaves one pixel free at the top and left and two at the bottom and right, so the
    // shadow line shows at the lower right and the button looks raised.
    const recti face(r.UpperLeftCorner.X + 1, r.UpperLeftCorner.Y + 1, r.LowerRightCorner.X - 2,
                     r.LowerRightCorner.Y - 2);
    buttonPane(r, gui::EGDC_3D_DARK_SHADOW, gui::EGDC_3D_HIGH_LIGHT, face, clip, tint);
}

void QVGUIQuorvaneSkin::draw3DButtonPanePressed(gui::IGUIElement*, const recti& r, const recti* clip,
                                                const SColorf& tint)
{
    // The same face size as the standard pane, moved one pixel down and right, with the outer and
    // inner colours exchanged. The light edge is now at the lower right and the shadow line at the
    // upper left, which makes the button look pushed in.
    const recti face(r.UpperLeftCorner.X + 2, r.UpperLeftCorner.Y + 2, r.LowerRightCorner.X - 1,
                     r.LowerRightCorner.Y - 1);
    buttonPane(r, gui::EGDC_3D_HIGH_LIGHT, gui::EGDC_3D_DARK_SHADOW, face, clip, tint);
}

// A flat pane is an optional fill with a one-pixel frame. Otherwise nested rectangles give a
// two-pixel sunken edge, and there fillBackground governs the highlight layer while the background
// is painted in both cases.
void QVGUIQuorvaneSkin::draw3DSunkenPane(gui::IGUIElement*, SColor background, bool flat, bool fillBackground,
                                         const recti& r, const recti* clip, const SColorf& tint)
{
    if (!Painter)
        return;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    const SColor backgroundTinted = applyTint(background, tint);
    const SColor highlight = tinted(gui::EGDC_3D_HIGH_LIGHT, tint);
    if (flat)
    {
        if (fillBackground)
            Painter->fill(r, backgroundTinted, clip);
        frameLines(r, highlight, clip);
        return;
    }
    if (fillBackground)
        Painter->fill(r, highlight, clip);
    // For (0, 0, 20, 10) these layers leave highlight at column 19 and row 9, shadow at column 0
    // and row 0, light at column 18 and row 8, and dark shadow at column 1 and row 1. The
    // background gets (2, 2, 18, 8). Each layer covers part of the one before, so they cannot be
    // reordered.
    Painter->fill(recti(x1, y1, x2 - 1, y2 - 1), tinted(gui::EGDC_3D_SHADOW, tint), clip);
    Painter->fill(recti(x1 + 1, y1 + 1, x2 - 1, y2 - 1), tinted(gui::EGDC_3D_LIGHT, tint), clip);
    Painter->fill(recti(x1 + 1, y1 + 1, x2 - 2, y2 - 2), tinted(gui::EGDC_3D_DARK_SHADOW, tint), clip);
    Painter->fill(recti(x1 + 2, y1 + 2, x2 - 2, y2 - 2), backgroundTinted, clip);
}

// Paints border, fill, glow and title bar in that order and returns the title bar's rectangle,
// even when no title bar is drawn. Without a painter it returns the whole rectangle unchanged.
recti QVGUIQuorvaneSkin::draw3DWindowBackground(gui::IGUIElement* element, bool drawTitleBar,
                                                SColor titleBarColor, const recti& r, const recti* clip,
                                                const SColor* background, const SColorf& tint)
{
    if (!Painter)
        return r;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    const s32 buttonWidth = Sizes[gui::EGDS_WINDOW_BUTTON_WIDTH];

    bool border = true;
    bool glow = false;
    bool fill = true;
    constexpr s32 kToolkitWindowType = 122;
    // The type number is compared before the cast, so dynamic_cast runs just for elements of that
    // type. A null element or another type leaves the frame null and keeps the defaults: a border,
    // a fill and no glow.
    const auto* frame = element && static_cast<s32>(element->getType()) == kToolkitWindowType
                            ? dynamic_cast<const IQVGUIWindowFrame*>(element)
                            : nullptr;
    if (frame)
    {
        const s32 style = frame->getBorderStyle();
        // Style 0 has neither border nor glow, style 2 has the glow instead of the border, and
        // other styles have the border.
        border = style != 0 && style != 2;
        glow = style == 2;
        fill = frame->getDrawBackground();
    }

    recti inner = r;
    if (border)
    {
        frameLines(r, tinted(gui::EGDC_3D_HIGH_LIGHT, tint), clip);
        inner = recti(x1 + 1, y1 + 1, x2 - 2, y2 - 2);
    }
    if (fill && background)
    {
        // The caller's colour is painted as it comes, without applying the tint here; the gradient
        // used when there is none does apply it.
        Painter->fill(inner, *background, clip);
    }
    else if (fill)
    {
        const SColor shadow = tinted(gui::EGDC_3D_SHADOW, tint);
        const SColor face = tinted(gui::EGDC_3D_FACE, tint);
        Painter->gradient(inner, shadow, shadow, face, face, clip);
    }
    if (glow)
    {
        // The glow surrounds the area below the title bar. With the starting button width of 15
        // its top moves down by 17. The fill above has already used the unshifted rectangle, so it
        // still reaches under the title bar.
        if (drawTitleBar)
            inner.UpperLeftCorner.Y += buttonWidth + 2;
        drawWindowGlow(inner, clip, tint);
    }

    // For a window at (100, 50, 400, 300) and a button width of 15 this is (102, 52, 398, 69), a
    // band 17 high.
    const recti titleBar(x1 + 2, y1 + 2, x2 - 2, y1 + 4 + buttonWidth);
    if (drawTitleBar)
    {
        const SColor left = applyTint(titleBarColor, tint);
        // The factor 0.2 keeps a fifth of the title colour and takes the rest from black, so (255,
        // 100, 100, 100) ends at (255, 20, 20, 20). Equal colours above and below make the
        // gradient run from left to right.
        const SColor right = applyTint(titleBarColor.getInterpolated(SColor(255, 0, 0, 0), 0.2f), tint);
        Painter->gradient(titleBar, left, right, left, right, clip);
    }
    return titleBar;
}

// Surrounds the rectangle with four bands and four corner squares that fade from a
// half-transparent colour to nothing. They meet without overlapping, so the blending does not show
// seams of double strength.
void QVGUIQuorvaneSkin::drawWindowGlow(const recti& around, const recti* clip, const SColorf& tint)
{
    const SColor inside = applyTint(SColor(153, 112, 209, 210), tint);
    const SColor outside = applyTint(SColor(0, 0, 145, 146), tint);
    recti grownClip;
    const recti* glowClip = nullptr;
    if (clip)
    {
        // The glow lies outside the window, so the window's own clip would cut it away. A clip of
        // (0, 0, 100, 50) becomes (-8, -8, 108, 58).
        grownClip = recti(clip->UpperLeftCorner.X - kGlowWidth, clip->UpperLeftCorner.Y - kGlowWidth,
                          clip->LowerRightCorner.X + kGlowWidth, clip->LowerRightCorner.Y + kGlowWidth);
        glowClip = &grownClip;
    }
    const s32 X1 = around.UpperLeftCorner.X, Y1 = around.UpperLeftCorner.Y;
    const s32 X2 = around.LowerRightCorner.X, Y2 = around.LowerRightCorner.Y;
    const s32 w = kGlowWidth;
    // The gradient takes its colours as upper left, upper right, lower left, lower right. In each
    // band the two corners on the window's side get the inside colour: the lower two here, the
    // left two in the band on the right.
    Painter->gradient(recti(X1, Y1 - w, X2, Y1), outside, outside, inside, inside, glowClip);
    Painter->gradient(recti(X2, Y1, X2 + w, Y2), inside, outside, inside, outside, glowClip);
    Painter->gradient(recti(X1 - w, Y1, X1, Y2), outside, inside, outside, inside, glowClip);
    Painter->gradient(recti(X1, Y2, X2, Y2 + w), inside, inside, outside, outside, glowClip);
    // Corners: only the corner touching the window glows.
    Painter->gradient(recti(X1 - w, Y1 - w, X1, Y1), outside, outside, outside, inside, glowClip);
    Painter->gradient(recti(X2, Y1 - w, X2 + w, Y1), outside, outside, inside, outside, glowClip);
    Painter->gradient(recti(X2, Y2, X2 + w, Y2 + w), inside, outside, outside, outside, glowClip);
    Painter->gradient(recti(X1 - w, Y2, X1, Y2 + w), outside, inside, outside, outside, glowClip);
}

// The highlight runs along the top and left, with dark shadow on the outermost line at the right
// and bottom and shadow on the line within it. The face fills what these lines leave free.
void QVGUIQuorvaneSkin::draw3DMenuPane(gui::IGUIElement*, const recti& r, const recti* clip,
                                       const SColorf& tint)
{
    if (!Painter)
        return;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    const SColor highlight = tinted(gui::EGDC_3D_HIGH_LIGHT, tint);
    const SColor darkShadow = tinted(gui::EGDC_3D_DARK_SHADOW, tint);
    const SColor shadow = tinted(gui::EGDC_3D_SHADOW, tint);
    Painter->fill(recti(x1, y1, x2, y1 + 1), highlight, clip);
    Painter->fill(recti(x1, y1, x1 + 1, y2), highlight, clip);
    Painter->fill(recti(x2 - 1, y1, x2, y2), darkShadow, clip);
    Painter->fill(recti(x2 - 2, y1 + 1, x2 - 1, y2 - 1), shadow, clip);
    Painter->fill(recti(x1, y2 - 1, x2, y2), darkShadow, clip);
    Painter->fill(recti(x1 + 1, y2 - 2, x2 - 1, y2 - 1), shadow, clip);
    // A menu covers what lies below it: its face ends in the shadow as it looks over the face, opaque.
    SColor bottom = shadow.getInterpolated(tinted(gui::EGDC_3D_FACE, tint), shadow.getAlpha() / 255.f);
    // With the starting colours the shadow's alpha of 101 weighs its 130 at about 0.4 against the
    // black face, which gives about 51 per channel. The blended alpha would be about 194 and let
    // the widgets below shine through, so it is set to full: (255, 51, 51, 51).
    bottom.setAlpha(255);
    faceFill(recti(x1 + 1, y1 + 1, x2 - 2, y2 - 2), bottom, clip, tint);
}

// The last row is a line in the shadow colour and the face ends one row above it. The two do not
// overlap, so a translucent shadow is not blended twice there.
void QVGUIQuorvaneSkin::draw3DToolBar(gui::IGUIElement*, const recti& r, const recti* clip,
                                      const SColorf& tint)
{
    if (!Painter)
        return;
    const SColor shadow = tinted(gui::EGDC_3D_SHADOW, tint);
    Painter->fill(
        recti(r.UpperLeftCorner.X, r.LowerRightCorner.Y - 1, r.LowerRightCorner.X, r.LowerRightCorner.Y),
        shadow, clip);
    faceFill(recti(r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y - 1),
             shadow, clip, tint);
}

// The active tab looks like a raised button. The others get a face with highlight lines on three
// sides, and the side towards the tab body stays open: the bottom for tabs at the upper left, the
// top for other alignments.
void QVGUIQuorvaneSkin::draw3DTabButton(gui::IGUIElement* element, bool active, const recti& r,
                                        const recti* clip, gui::EGUI_ALIGNMENT alignment, const SColorf& tint)
{
    if (!Painter)
        return;
    if (active)
    {
        draw3DButtonPaneStandard(element, r, clip, tint);
        return;
    }
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    const SColor highlight = tinted(gui::EGDC_3D_HIGH_LIGHT, tint);
    const SColor face = tinted(gui::EGDC_3D_FACE, tint);
    if (alignment == gui::EGUIA_UPPERLEFT)
    {
        // For (0, 0, 40, 20) the top line covers columns 1 to 37, the left line column 0 and the
        // right line column 38. Column 39 stays unpainted and leaves a gap to the next tab, and
        // the corners are left out, which makes them look rounded.
        Painter->fill(recti(x1 + 1, y1, x2 - 2, y1 + 1), highlight, clip);
        Painter->fill(recti(x1, y1 + 1, x1 + 1, y2), highlight, clip);
        Painter->fill(recti(x1 + 1, y1 + 1, x2 - 2, y2), face, clip);
        Painter->fill(recti(x2 - 2, y1 + 1, x2 - 1, y2), highlight, clip);
    }
    else
    {
        Painter->fill(recti(x1 + 1, y2 - 1, x2 - 2, y2), highlight, clip);
        Painter->fill(recti(x1, y1, x1 + 1, y2 - 1), highlight, clip);
        Painter->fill(recti(x1 + 1, y1, x2 - 2, y2 - 1), face, clip);
        Painter->fill(recti(x2 - 2, y1, x2 - 1, y2 - 1), highlight, clip);
    }
}

void QVGUIQuorvaneSkin::draw3DTabBody(gui::IGUIElement*, bool border, bool background, const recti& r,
                                      const recti* clip, s32 tabHeight, gui::EGUI_ALIGNMENT alignment,
                                      const SColorf& tint)
{
    if (!Painter)
        return;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // A height of -1 asks for the skin's button height, 30 at the start. Two more pixels are left
    // between the tabs and the body.
    const s32 h = tabHeight == -1 ? Sizes[gui::EGDS_BUTTON_HEIGHT] : tabHeight;
    const SColor highlight = tinted(gui::EGDC_3D_HIGH_LIGHT, tint);
    const SColor shadow = tinted(gui::EGDC_3D_SHADOW, tint);
    const bool tabsAbove = alignment == gui::EGUIA_UPPERLEFT;
    if (border && tabsAbove)
    {
        Painter->fill(recti(x1, y1 + h + 2, x1 + 1, y2), highlight, clip);
        Painter->fill(recti(x2 - 1, y1 + h + 2, x2, y2), shadow, clip);
        Painter->fill(recti(x1, y2 - 1, x2, y2), shadow, clip);
    }
    else if (border)
    {
        Painter->fill(recti(x1, y1, x1 + 1, y2 - h - 2), highlight, clip);
        Painter->fill(recti(x2 - 1, y1, x2, y2 - h - 2), highlight, clip);
        Painter->fill(recti(x1, y1, x2, y1 + 1), highlight, clip);
    }
    // For (0, 0, 200, 100) and a tab height of 30 the face covers (1, 32, 199, 99) with the tabs
    // above, and (1, 1, 199, 68) with them below.
    if (background)
        faceFill(tabsAbove ? recti(x1 + 1, y1 + h + 2, x2 - 1, y2 - 1)
                           : recti(x1 + 1, y1 + 1, x2 - 1, y2 - h - 2),
                 shadow, clip, tint);
}

void QVGUIQuorvaneSkin::drawIcon(gui::IGUIElement*, gui::EGUI_DEFAULT_ICON icon,
                                 const irr::core::position2di position, u32 startTime, u32 currentTime,
                                 bool loop, const recti* clip, const SColorf& tint)
{
    if (!SpriteBank || !Driver)
        return;
    // The icon number is turned into a sprite index by getIcon, which gives 0 for one out of
    // range. The tint serves as the sprite's colour, so a neutral tint is opaque white. The last
    // argument centres the sprite on the position, so that is not its upper left corner.
    SpriteBank->draw2DSprite(getIcon(icon), position, clip, tint.toSColor(), startTime, currentTime, loop,
                             true);
}

void QVGUIQuorvaneSkin::draw2DRectangle(gui::IGUIElement*, const SColor& color, const recti& r,
                                        const recti* clip, const SColorf& tint)
{
    if (Painter)
        Painter->fill(r, applyTint(color, tint), clip);
}

// Writes the tables under the names that deserializeAttributes looks up, so a name list serves
// both directions and has to cover its whole table.
void QVGUIQuorvaneSkin::serializeAttributes(irr::io::IAttributes* out,
                                            irr::io::SAttributeReadWriteOptions*) const
{
    for (u32 i = 0; i < kFloatingColorCount; ++i)
        out->addColor(kFloatingColorNames[i], FloatingColors[i]);
    for (u32 i = 0; i < kColorCount; ++i)
        out->addColor(kColorNames[i], Colors[i]);
    for (u32 i = 0; i < kSizeCount; ++i)
        out->addInt(kSizeNames[i], Sizes[i]);
    for (u32 i = 0; i < kTextCount; ++i)
        out->addString(kTextNames[i], Texts[i].c_str());
    for (u32 i = 0; i < kIconCount; ++i)
        out->addInt(kIconNames[i], static_cast<s32>(Icons[i]));
}

// Replaces the tables with the values found under their names. The pointers handed out by
// getDefaultText before this call must not be used after it, since the texts are assigned anew.
void QVGUIQuorvaneSkin::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions*)
{
    for (u32 i = 0; i < kFloatingColorCount; ++i)
        FloatingColors[i] = in->getAttributeAsColor(kFloatingColorNames[i]);
    for (u32 i = 0; i < kColorCount; ++i)
        if (i < kEngineColorCount || in->existsAttribute(kColorNames[i]))
            Colors[i] = in->getAttributeAsColor(kColorNames[i]);
    for (u32 i = 0; i < kSizeCount; ++i)
        Sizes[i] = in->getAttributeAsInt(kSizeNames[i]);
    for (u32 i = 0; i < kTextCount; ++i)
        Texts[i] = in->getAttributeAsStringW(kTextNames[i]);
    for (u32 i = 0; i < kEngineIconCount; ++i)
        Icons[i] = static_cast<u32>(in->getAttributeAsInt(kIconNames[i]));
    CenterOffset = irr::core::position2di(0, 0);
    CenterOffset.X = in->getAttributeAsInt("centerOffsetX");
    CenterOffset.Y = in->getAttributeAsInt("centerOffsetY");
    // The product's additions, from sortedAscending at index 23 on. They are read without asking
    // whether the name exists, so a starting sprite from the constructor does not survive this
    // call on its own.
    for (u32 i = kEngineIconCount; i < kIconCount; ++i)
        Icons[i] = static_cast<u32>(in->getAttributeAsInt(kIconNames[i]));
}

} // namespace qvgui

/*
 * Draws buttons, panes, windows and progress bars by stretching nine pieces of a bitmap over a
 * rectangle. loadImageSkinConfig reads the borders, textures and colours of the parts, and the
 * skin keeps its own copy of them. A draw call picks a part and hands it to drawPart, which takes
 * the layout for that size from piecesFor, moves it into place and clips it. Where a part has no
 * texture, the call goes to the fallback skin, which also holds the colours, sizes, fonts, texts
 * and icons. Texture references are counted by ImageSkinPart, so copying a config is enough to
 * keep its textures alive.
 */
#include "gui/skin/qvgui_image_skin.h"

#include "gui/text/key_value_config.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/widgets/qvgui_tint.h"

#include <IFileSystem.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cstdio>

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

// Reads "a , b , c , d"; numbers that cannot be read keep their value.
void ReadFour(const std::string& text, s32& a, s32& b, s32& c, s32& d)
{
    // sscanf stops at the first number it cannot read, so "5 , x , 7 , 8" sets a to 5 and leaves
    // the other three as they were. An empty text changes nothing. The blanks in the format match
    // no blanks as well, so "1,2,3,4" reads the same as "1 , 2 , 3 , 4".
    std::sscanf(text.c_str(), "%d , %d , %d , %d", &a, &b, &c, &d);
}

// The order in the text is top, left, bottom, right: "1 , 2 , 3 , 4" gives a left edge of 2 and a
// right edge of 4.
void ReadEdges(const std::string& text, ImageSkinEdges& edges)
{
    ReadFour(text, edges.top, edges.left, edges.bottom, edges.right);
}

// Fills one part from the keys that start with its name, such as "Button.SrcBorder". Numbers the
// text does not give stay at what the part held before. Without a driver or a texture name the
// part ends up with no texture, which is how the draw methods recognise that the fallback has to
// take over.
void LoadSkinPart(ImageSkinPart& part, const std::string& name, const irr::io::path& folder,
                  irr::video::IVideoDriver* driver, const KeyValueConfig& values)
{
    ReadEdges(values.get(name + ".SrcBorder"), part.srcBorder);
    ReadEdges(values.get(name + ".DstBorder"), part.dstBorder);
    ReadEdges(values.get(name + ".PaddingBorder"), part.outset);
    ReadFour(values.get(name + ".SizeMod"), part.sizeMod[0], part.sizeMod[1], part.sizeMod[2],
             part.sizeMod[3]);
    part.setTexture(nullptr);
    const std::string textureName = values.get(name + ".Texture");
    if (driver && !textureName.empty())
        part.setTexture(driver->getTexture(folder + textureName.c_str()));
    const std::string color = values.get(name + ".Color");
    if (!color.empty())
    {
        // The present channels are the starting values, so a text with fewer than four numbers
        // changes just the leading ones. The order is alpha, red, green, blue.
        s32 alpha = part.color.getAlpha(), red = part.color.getRed();
        s32 green = part.color.getGreen(), blue = part.color.getBlue();
        ReadFour(color, alpha, red, green, blue);
        // The mask keeps the low eight bits and does not clamp: 256 becomes 0 and -1 becomes 255.
        part.color = SColor(static_cast<u32>(alpha) & 0xff, static_cast<u32>(red) & 0xff,
                            static_cast<u32>(green) & 0xff, static_cast<u32>(blue) & 0xff);
    }
}

// Moves each side outwards by its own edge; a negative edge moves it inwards. The rectangle (10,
// 10, 50, 30) with top 2, left 3, bottom 4 and right 5 becomes (7, 8, 55, 34).
recti Grown(const recti& rect, const ImageSkinEdges& by)
{
    return recti(rect.UpperLeftCorner.X - by.left, rect.UpperLeftCorner.Y - by.top,
                 rect.LowerRightCorner.X + by.right, rect.LowerRightCorner.Y + by.bottom);
}

} // namespace

// The texture is left out of the initialiser list so that it starts as null from its default.
// setTexture can then take a reference for this copy without dropping one that it does not own.
ImageSkinPart::ImageSkinPart(const ImageSkinPart& other)
    : srcBorder(other.srcBorder), dstBorder(other.dstBorder), outset(other.outset), color(other.color)
{
    std::copy(std::begin(other.sizeMod), std::end(other.sizeMod), sizeMod);
    setTexture(other.texture);
}

ImageSkinPart& ImageSkinPart::operator=(const ImageSkinPart& other)
{
    srcBorder = other.srcBorder;
    dstBorder = other.dstBorder;
    outset = other.outset;
    std::copy(std::begin(other.sizeMod), std::end(other.sizeMod), sizeMod);
    color = other.color;
    setTexture(other.texture);
    return *this;
}

ImageSkinPart::~ImageSkinPart()
{
    setTexture(nullptr);
}

// The new texture is grabbed before the old one is dropped. When both are the same and this part
// holds the last reference, the opposite order would destroy the texture before it was taken
// again. Null lets go of the held texture.
void ImageSkinPart::setTexture(irr::video::ITexture* newTexture)
{
    if (newTexture)
        newTexture->grab();
    if (texture)
        texture->drop();
    texture = newTexture;
}

ImageSkinConfig loadImageSkinConfig(irr::io::IFileSystem* files, irr::video::IVideoDriver* driver,
                                    const irr::io::path& path)
{
    ImageSkinConfig config;
    const std::optional<KeyValueConfig> values = KeyValueConfig::load(files, path);
    if (!values)
        return config;
    const s32 slash = path.findLast('/');
    // Texture names are relative to the folder of the skin file, and the slash stays on the
    // folder: "UI/Images/Skin/skin.cfg" gives "UI/Images/Skin/". A path without a slash gives an
    // empty folder.
    const irr::io::path folder = slash < 0 ? irr::io::path() : path.subString(0, slash + 1);
    LoadSkinPart(config.Button, "Button", folder, driver, *values);
    LoadSkinPart(config.ButtonPressed, "ButtonPressed", folder, driver, *values);
    LoadSkinPart(config.SunkenPane, "SunkenPane", folder, driver, *values);
    LoadSkinPart(config.Window, "Window", folder, driver, *values);
    LoadSkinPart(config.WindowPlain, "WindowPlain", folder, driver, *values);
    LoadSkinPart(config.ProgressBar, "ProgressBar", folder, driver, *values);
    LoadSkinPart(config.ProgressBarFilled, "ProgressBarFilled", folder, driver, *values);
    return config;
}

// Both rectangles are changed in place, even when the result is false, so callers pass copies. A
// source cut is scaled by the ratio of the two extents: with a destination 100 wide, a source 50
// wide and 20 cut from the left, the source's left side moves by 10.
bool clipPieceToRect(recti& destination, recti& source, const recti& clip)
{
    auto& d = destination;
    auto& s = source;
    // An empty destination ends here, which also keeps the extents that sourceCut divides by above
    // zero.
    if (d.getWidth() <= 0 || d.getHeight() <= 0)
        return false;
    // The source side moves by the share of the destination that was cut.
    const auto sourceCut = [](s32 cut, s32 destinationExtent, s32 sourceExtent)
    {
        return static_cast<s32>(static_cast<float>(cut) / static_cast<float>(destinationExtent) *
                                static_cast<float>(sourceExtent));
    };
    if (d.UpperLeftCorner.X < clip.UpperLeftCorner.X)
    {
        // The source has to move first, because the share is measured against the destination's
        // width before the cut.
        s.UpperLeftCorner.X +=
            sourceCut(clip.UpperLeftCorner.X - d.UpperLeftCorner.X, d.getWidth(), s.getWidth());
        d.UpperLeftCorner.X = clip.UpperLeftCorner.X;
    }
    if (d.UpperLeftCorner.Y < clip.UpperLeftCorner.Y)
    {
        s.UpperLeftCorner.Y +=
            sourceCut(clip.UpperLeftCorner.Y - d.UpperLeftCorner.Y, d.getHeight(), s.getHeight());
        d.UpperLeftCorner.Y = clip.UpperLeftCorner.Y;
    }
    // The left cut may have used up the width, and then there is nothing left to divide by.
    // Otherwise both extents are the ones left after that cut, which keeps the ratio: 80 of 100 on
    // screen goes with 40 of 50 in the texture, so cutting 20 more takes 10 from the source.
    if (d.getWidth() > 0 && d.LowerRightCorner.X > clip.LowerRightCorner.X)
    {
        s.LowerRightCorner.X -=
            sourceCut(d.LowerRightCorner.X - clip.LowerRightCorner.X, d.getWidth(), s.getWidth());
        d.LowerRightCorner.X = clip.LowerRightCorner.X;
    }
    if (d.getHeight() > 0 && d.LowerRightCorner.Y > clip.LowerRightCorner.Y)
    {
        s.LowerRightCorner.Y -=
            sourceCut(d.LowerRightCorner.Y - clip.LowerRightCorner.Y, d.getHeight(), s.getHeight());
        d.LowerRightCorner.Y = clip.LowerRightCorner.Y;
    }
    return d.getWidth() > 0 && d.getHeight() > 0;
}

// The config is copied, and each part in the copy takes its own texture reference. The layouts in
// Laid are found by the addresses of these copied parts, so the parts have to stay where they are
// as long as the skin lives. Without a driver there is no painter and drawPart does nothing until
// setPainter supplies one.
CImageGUISkin::CImageGUISkin(irr::video::IVideoDriver* driver, QVGUIQuorvaneSkin* fallback,
                             const ImageSkinConfig& config)
    : Driver(driver), Fallback(fallback), Config(config),
      Painter(driver ? std::make_unique<DriverSkinPainter>(driver) : nullptr)
{
    if (Fallback)
        Fallback->grab();
}

CImageGUISkin::~CImageGUISkin()
{
    if (Fallback)
        Fallback->drop();
}

// Colours, sizes, texts, fonts, sprites and icons live in the fallback alone, so a change made
// through this skin also shows wherever the fallback is used directly. Without a fallback the
// getters answer with zero, null or an empty text and the setters do nothing.
SColor CImageGUISkin::getColor(gui::EGUI_DEFAULT_COLOR color) const
{
    return Fallback ? Fallback->getColor(color) : SColor(0);
}

void CImageGUISkin::setColor(gui::EGUI_DEFAULT_COLOR which, SColor newColor)
{
    if (Fallback)
        Fallback->setColor(which, newColor);
}

s32 CImageGUISkin::getSize(gui::EGUI_DEFAULT_SIZE size) const
{
    return Fallback ? Fallback->getSize(size) : 0;
}

const wchar_t* CImageGUISkin::getDefaultText(gui::EGUI_DEFAULT_TEXT text) const
{
    return Fallback ? Fallback->getDefaultText(text) : L"";
}

void CImageGUISkin::setDefaultText(gui::EGUI_DEFAULT_TEXT which, const wchar_t* newText)
{
    if (Fallback)
        Fallback->setDefaultText(which, newText);
}

void CImageGUISkin::setSize(gui::EGUI_DEFAULT_SIZE which, s32 size)
{
    if (Fallback)
        Fallback->setSize(which, size);
}

gui::IGUIFont* CImageGUISkin::getFont(gui::EGUI_DEFAULT_FONT which) const
{
    return Fallback ? Fallback->getFont(which) : nullptr;
}

void CImageGUISkin::setFont(gui::IGUIFont* font, gui::EGUI_DEFAULT_FONT which)
{
    if (Fallback)
        Fallback->setFont(font, which);
}

gui::IGUISpriteBank* CImageGUISkin::getSpriteBank() const
{
    return Fallback ? Fallback->getSpriteBank() : nullptr;
}

void CImageGUISkin::setSpriteBank(gui::IGUISpriteBank* bank)
{
    if (Fallback)
        Fallback->setSpriteBank(bank);
}

u32 CImageGUISkin::getIcon(gui::EGUI_DEFAULT_ICON icon) const
{
    return Fallback ? Fallback->getIcon(icon) : 0;
}

void CImageGUISkin::setIcon(gui::EGUI_DEFAULT_ICON icon, u32 index)
{
    if (Fallback)
        Fallback->setIcon(icon, index);
}

gui::EGUI_SKIN_TYPE CImageGUISkin::getType() const
{
    return static_cast<gui::EGUI_SKIN_TYPE>(kImageSkinType);
}

// Mixes the same five fields that LaidKey compares, so equal keys get equal hashes. The
// multiplication comes before the exclusive or, which makes the order of the values count: 100 by
// 50 and 50 by 100 do not simply cancel to the same result.
std::size_t CImageGUISkin::LaidKeyHash::operator()(const LaidKey& key) const
{
    std::size_t hash = std::hash<const void*>()(key.part);
    for (const irr::s32 value : {key.width, key.height, key.texW, key.texH})
        hash = hash * 1000003u ^ static_cast<std::size_t>(static_cast<irr::u32>(value));
    return hash;
}

// Gives the layout of a part for one size, with the destination at the origin so that panes of the
// same size share it wherever they stand. The reference stays good until a later call empties the
// map; inserting further entries does not move it.
const CImageGUISkin::NinePieces& CImageGUISkin::piecesFor(const ImageSkinPart& part, s32 texW, s32 texH,
                                                          s32 width, s32 height)
{
    const LaidKey key{&part, width, height, texW, texH};
    if (const auto found = Laid.find(key); found != Laid.end())
        return found->second;
    // Emptying comes before the new entry is added, so the layout returned below is not thrown
    // away with the rest.
    if (Laid.size() >= kMostLaid)
        Laid.clear();
    NinePieces& laid = Laid[key];
    laid = NinePieces{};
    laid.part = &part;
    laid.width = width;
    laid.height = height;
    laid.texW = texW;
    laid.texH = texH;

    // Borders wider than the rectangle shrink together so that they still fit.
    s32 dT = part.dstBorder.top, dL = part.dstBorder.left, dB = part.dstBorder.bottom,
        dR = part.dstBorder.right;
    // One factor for both directions keeps the borders in proportion. With a width of 10 and side
    // borders of 7 and 8 it is 10 / 15; the borders are cut down to 4 and 5, and the middle gets
    // the remaining 1. The source borders keep their size, so the whole corner of the bitmap is
    // squeezed into the smaller space.
    float fit = 1.f;
    if (width < dL + dR)
        fit = static_cast<float>(width) / static_cast<float>(dL + dR);
    if (height < dT + dB)
        fit = std::min(fit, static_cast<float>(height) / static_cast<float>(dT + dB));
    if (fit < 1.f)
    {
        dT = static_cast<s32>(dT * fit);
        dL = static_cast<s32>(dL * fit);
        dB = static_cast<s32>(dB * fit);
        dR = static_cast<s32>(dR * fit);
    }
    const s32 sT = part.srcBorder.top, sL = part.srcBorder.left, sB = part.srcBorder.bottom,
              sR = part.srcBorder.right;
    // Each pair below is source, then destination. The rows run upper left, upper right, top,
    // left, right, centre, lower left, lower right, bottom. With a 32 by 32 texture, borders of 8
    // and a size of 100 by 40, the top piece goes from (8, 0, 24, 8) to (8, 0, 92, 8): corners
    // keep their size and the edges stretch.
    const s32 X2 = width, Y2 = height;
    const recti pieces[9][2] = {
        {{0, 0, sL, sT}, {0, 0, dL, dT}},
        {{texW - sR, 0, texW, sT}, {X2 - dR, 0, X2, dT}},
        {{sL, 0, texW - sR, sT}, {dL, 0, X2 - dR, dT}},
        {{0, sT, sL, texH - sB}, {0, dT, dL, Y2 - dB}},
        {{texW - sR, sT, texW, texH - sB}, {X2 - dR, dT, X2, Y2 - dB}},
        {{sL, sT, texW - sR, texH - sB}, {dL, dT, X2 - dR, Y2 - dB}},
        {{0, texH - sB, sL, texH}, {0, Y2 - dB, dL, Y2}},
        {{texW - sR, texH - sB, texW, texH}, {X2 - dR, Y2 - dB, X2, Y2}},
        {{sL, texH - sB, texW - sR, texH}, {dL, Y2 - dB, X2 - dR, Y2}},
    };
    bool any = false;
    for (u32 i = 0; i < 9; ++i)
    {
        laid.source[i] = pieces[i][0];
        laid.destination[i] = pieces[i][1];
        const recti& d = pieces[i][1];
        laid.drawn[i] = d.getWidth() > 0 && d.getHeight() > 0;
        if (!laid.drawn[i])
            continue;
        // Pieces with an area are also packed together without gaps, so that drawPart can pass
        // them on as one run of drawnCount entries.
        laid.drawnSource[laid.drawnCount] = pieces[i][0];
        laid.drawnDestination[laid.drawnCount] = d;
        ++laid.drawnCount;
        // The box starts from the first piece that has an area. Growing it from its default would
        // pull the origin in even if nothing were drawn there.
        if (!any)
            laid.reach = d;
        laid.reach.addInternalPoint(d.UpperLeftCorner);
        laid.reach.addInternalPoint(d.LowerRightCorner);
        any = true;
    }
    laid.anyDrawn = any;
    return laid;
}

// Paints one part over the rectangle widened by its outset. The clip is widened by the same
// outset; otherwise a pane that fills its clip exactly would lose the rim that reaches beyond it.
// With an outset of 4, a rectangle and clip of (0, 0, 100, 20) both become (-4, -4, 104, 24). An
// override colour replaces the part's own, and the tint is applied to whichever is used.
void CImageGUISkin::drawPart(const ImageSkinPart& part, const recti& rect, const recti* clip,
                             const SColor* colorOverride, const SColorf& tint)
{
    if (!Painter || !part.texture)
        return;
    const irr::core::dimension2du size = part.texture->getSize();
    // The adjusted size is what the right and bottom pieces are measured from: a texture 64 wide
    // with -1 here is cut as if it were 63 wide.
    const s32 texW = static_cast<s32>(size.Width) + part.sizeMod[3];
    const s32 texH = static_cast<s32>(size.Height) + part.sizeMod[2];
    const SColor color = applyTint(colorOverride ? *colorOverride : part.color, tint);

    const recti outer = Grown(rect, part.outset);
    recti grownClip;
    if (clip)
        grownClip = Grown(*clip, part.outset);
    // The pieces are laid out once per size and moved to the rectangle.
    const NinePieces& laid = piecesFor(part, texW, texH, outer.getWidth(), outer.getHeight());
    const irr::core::position2di at = outer.UpperLeftCorner;
    if (!clip)
    {
        Painter->images(part.texture, laid.destination, laid.source, 9, at, nullptr, color);
        return;
    }
    // Within the clip, clipping would keep every drawn piece whole and skip only the empty ones.
    const recti reach = laid.reach + at;
    // Sides that touch the clip still count as inside, since nothing would be cut from them. A
    // layout without a drawn piece has no meaningful box and takes the loop below, which skips its
    // pieces.
    const bool inside = laid.anyDrawn && reach.UpperLeftCorner.X >= grownClip.UpperLeftCorner.X &&
                        reach.UpperLeftCorner.Y >= grownClip.UpperLeftCorner.Y &&
                        reach.LowerRightCorner.X <= grownClip.LowerRightCorner.X &&
                        reach.LowerRightCorner.Y <= grownClip.LowerRightCorner.Y;
    if (inside)
    {
        Painter->images(part.texture, laid.drawnDestination, laid.drawnSource, laid.drawnCount, at, &grownClip,
                        color);
        return;
    }
    for (u32 i = 0; i < 9; ++i)
    {
        if (!laid.drawn[i])
            continue;
        // These are copies: the layout is shared by later draws of this size and has to stay
        // unclipped and at the origin.
        recti source = laid.source[i];
        recti destination = laid.destination[i] + at;
        if (!clipPieceToRect(destination, source, grownClip))
            continue;
        Painter->image(part.texture, destination, source, &grownClip, color);
    }
}

void CImageGUISkin::draw3DButtonPaneStandard(gui::IGUIElement* element, const recti& rect, const recti* clip,
                                             const SColorf& tint)
{
    if (Config.Button.texture)
        drawPart(Config.Button, rect, clip, nullptr, tint);
    else if (Fallback)
        Fallback->draw3DButtonPaneStandard(element, rect, clip);
}

void CImageGUISkin::draw3DButtonPanePressed(gui::IGUIElement* element, const recti& rect, const recti* clip,
                                            const SColorf& tint)
{
    if (Config.ButtonPressed.texture)
        drawPart(Config.ButtonPressed, rect, clip, nullptr, tint);
    else if (Fallback)
        Fallback->draw3DButtonPanePressed(element, rect, clip);
}

void CImageGUISkin::draw3DSunkenPane(gui::IGUIElement* element, SColor background, bool flat,
                                     bool fillBackground, const recti& rect, const recti* clip,
                                     const SColorf& tint)
{
    // A background of zero, which is fully transparent black, stands for no override and leaves
    // the part its own colour. The flat and fillBackground flags matter to the fallback alone,
    // since the bitmap brings its own look.
    if (Config.SunkenPane.texture)
        drawPart(Config.SunkenPane, rect, clip, background.color == 0 ? nullptr : &background, tint);
    else if (Fallback)
        Fallback->draw3DSunkenPane(element, background, flat, fillBackground, rect, clip);
}

// Returns the band for the title bar, taken from the on-screen borders. For a window at (100, 50,
// 400, 300) with borders of left 10, right 10 and top 24 that is (110, 50, 390, 74); the plain
// part gives the same band with no height. Without bitmaps and fallback the whole rectangle comes
// back.
recti CImageGUISkin::draw3DWindowBackground(gui::IGUIElement* element, bool drawTitleBar,
                                            SColor titleBarColor, const recti& rect, const recti* clip,
                                            const SColor* background, const SColorf& tint)
{
    if (!drawTitleBar && Config.WindowPlain.texture)
    {
        const ImageSkinPart& plain = Config.WindowPlain;
        drawPart(plain, rect, clip, nullptr, tint);
        // No title bar: an empty band at the top.
        return recti(rect.UpperLeftCorner.X + plain.dstBorder.left, rect.UpperLeftCorner.Y,
                     rect.LowerRightCorner.X - plain.dstBorder.right, rect.UpperLeftCorner.Y);
    }
    const ImageSkinPart& window = Config.Window;
    if (window.texture)
    {
        drawPart(window, rect, clip, nullptr, tint);
        return recti(rect.UpperLeftCorner.X + window.dstBorder.left, rect.UpperLeftCorner.Y,
                     rect.LowerRightCorner.X - window.dstBorder.right,
                     rect.UpperLeftCorner.Y + window.dstBorder.top);
    }
    // The fallback draws untinted; the window's colour comes tinted already.
    return Fallback ? Fallback->draw3DWindowBackground(element, drawTitleBar, titleBarColor, rect, clip,
                                                       background, kNeutralTint)
                    : rect;
}

void CImageGUISkin::draw3DMenuPane(gui::IGUIElement* element, const recti& rect, const recti* clip,
                                   const SColorf& tint)
{
    if (Fallback)
        Fallback->draw3DMenuPane(element, rect, clip, tint);
}

void CImageGUISkin::draw3DToolBar(gui::IGUIElement* element, const recti& rect, const recti* clip,
                                  const SColorf& tint)
{
    if (Fallback)
        Fallback->draw3DToolBar(element, rect, clip, tint);
}

void CImageGUISkin::draw3DTabButton(gui::IGUIElement* element, bool active, const recti& rect,
                                    const recti* clip, gui::EGUI_ALIGNMENT alignment, const SColorf& tint)
{
    if (Fallback)
        Fallback->draw3DTabButton(element, active, rect, clip, alignment, tint);
}

void CImageGUISkin::draw3DTabBody(gui::IGUIElement* element, bool border, bool background, const recti& rect,
                                  const recti* clip, s32 tabHeight, gui::EGUI_ALIGNMENT alignment,
                                  const SColorf&)
{
    if (Fallback)
        Fallback->draw3DTabBody(element, border, background, rect, clip, tabHeight, alignment);
}

void CImageGUISkin::drawIcon(gui::IGUIElement* element, gui::EGUI_DEFAULT_ICON icon,
                             const irr::core::position2di position, u32 startTime, u32 currentTime, bool loop,
                             const recti* clip, const SColorf&)
{
    if (Fallback)
        Fallback->drawIcon(element, icon, position, startTime, currentTime, loop, clip);
}

void CImageGUISkin::draw2DRectangle(gui::IGUIElement* element, const SColor& color, const recti& rect,
                                    const recti* clip, const SColorf&)
{
    if (Fallback)
        Fallback->draw2DRectangle(element, color, rect, clip);
}

// Draws the background part over the whole bar and the filled part on top of it. Both textures are
// checked first, so a bar is not left half drawn.
void CImageGUISkin::drawProgressBar(gui::IGUIElement*, const recti& rect, const recti* clip,
                                    irr::f32 progress, SColor fillColor, SColor backgroundColor)
{
    if (!Config.ProgressBar.texture || !Config.ProgressBarFilled.texture)
        return;
    drawPart(Config.ProgressBar, rect, clip, &backgroundColor, kNeutralTint);
    if (progress < 0.f)
        return;
    const irr::f32 shown = std::min(progress, 1.f);
    // Written as a negated comparison so that a progress that is not a number also ends here, with
    // just the background drawn.
    if (!(shown > 0.f))
        return;
    // A bar 160 wide and 20 high at 0.5 gets a fill 80 wide. At 0.0625 the width is 10, less than
    // the height, so the fill is laid out 20 wide and clipped 10 from the left side, before
    // drawPart widens that clip by the part's outset.
    s32 width = static_cast<s32>(static_cast<irr::f32>(rect.getWidth()) * shown);
    const s32 height = rect.getHeight();
    recti fillClip = clip ? *clip : rect;
    // A short fill keeps a square's width so its end pieces stay whole; the clip cuts it at the true width.
    if (width < height)
    {
        fillClip.LowerRightCorner.X = std::min(fillClip.LowerRightCorner.X, rect.UpperLeftCorner.X + width);
        width = height;
    }
    drawPart(Config.ProgressBarFilled,
             recti(rect.UpperLeftCorner.X, rect.UpperLeftCorner.Y, rect.UpperLeftCorner.X + width,
                   rect.LowerRightCorner.Y),
             &fillClip, &fillColor, kNeutralTint);
}

void CImageGUISkin::serializeAttributes(irr::io::IAttributes*, irr::io::SAttributeReadWriteOptions*) const {}

// The bitmap parts come from the config given at construction, so attributes reach the fallback's
// tables and leave the parts as they are.
void CImageGUISkin::deserializeAttributes(irr::io::IAttributes* in,
                                          irr::io::SAttributeReadWriteOptions* options)
{
    if (Fallback)
        Fallback->deserializeAttributes(in, options);
}

} // namespace qvgui

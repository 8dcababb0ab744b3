/*
 * Arranges its children on every draw, in rows from the left, rows from the right or columns, and
 * hides those without room. draw first applies the scrolling earned by hold times from earlier
 * frames, then lets layoutChildren place what fits from FirstVisibleIndex on, and shows the
 * forward arrow when something was left over. Resting the pointer on an arrow is enough to scroll;
 * no click is handled. With StretchToFit the grid opens to MaxSize for the layout and is resized
 * to its content afterwards.
 */
#include "gui/widgets/panes/qvgui_element_grid.h"

#include "gui/toolkit/held_reference.h"
#include "services/game_values.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <algorithm>

namespace qvgui
{

using irr::core::position2di;
using irr::core::recti;

namespace
{

constexpr s32 kArrowInset = 6;

// Two opposite corners are enough for upright rectangles. isPointInside counts the edges, so a
// child may fill the clip exactly.
bool inside(const recti& inner, const recti& outer)
{
    return outer.isPointInside(inner.UpperLeftCorner) && outer.isPointInside(inner.LowerRightCorner);
}

} // namespace

QVGUIElementGrid::QVGUIElementGrid(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                                   const recti& rectangle)
    : QVGUIElementGrid(kType, environment, parent, id, rectangle)
{
}

QVGUIElementGrid::QVGUIElementGrid(s32 type, IElementEnvironment* environment, IGUIElement* parent, s32 id,
                                   const recti& rectangle)
    : QVGUIElement(type, environment, parent, id, rectangle)
{
}

QVGUIElementGrid::~QVGUIElementGrid()
{
    replaceHeld(ArrowLeftImage, static_cast<irr::video::ITexture*>(nullptr));
    replaceHeld(ArrowRightImage, static_cast<irr::video::ITexture*>(nullptr));
}

bool QVGUIElementGrid::layoutChildren(const recti& clip)
{
    const recti& a = AbsoluteRect;
    // A moved or resized grid starts from its first child again. With StretchToFit the rectangle
    // compared here is the one stretched to MaxSize, so the resizing at the end of draw does not
    // reset the scrolling.
    if (a != LastAbsoluteRect)
    {
        FirstVisibleIndex = 0;
        LastAbsoluteRect = a;
    }
    // AlignRight wins over AlignVertical: with both set, the children run in rows from the right.
    const bool columns = AlignVertical && !AlignRight;
    const s32 lineStartX = AlignRight ? clip.LowerRightCorner.X : clip.UpperLeftCorner.X;
    position2di cursor(lineStartX, clip.UpperLeftCorner.Y);
    // The height of the current row, or the width of the current column.
    s32 lineSize = 0;
    bool failed = false;
    const auto candidateAt = [&](const position2di& at, s32 w, s32 h)
    { return AlignRight ? recti(at.X - w, at.Y, at.X, at.Y + h) : recti(at.X, at.Y, at.X + w, at.Y + h); };

    for (u32 i = 0; i < Children.size(); ++i)
    {
        IGUIElement* child = Children[i];
        const s32 position = static_cast<s32>(i);
        if (failed || position < FirstVisibleIndex)
        {
            child->setVisible(false);
            continue;
        }
        const s32 w = child->getRelativePosition().getWidth();
        const s32 h = child->getRelativePosition().getHeight();
        recti candidate = candidateAt(cursor, w, h);
        // A child that does not fit gets one more try on the next line. In a clip 100 wide and 50
        // high with padding 2, children of 40 by 20 sit at X 0 and 42; the third would end at 124,
        // so it wraps to Y 22. The fifth would wrap to Y 44 and end at 64, so it and all after it
        // are hidden.
        if (!inside(candidate, clip))
        {
            cursor = columns ? position2di(cursor.X + lineSize + GridPadding, clip.UpperLeftCorner.Y)
                             : position2di(lineStartX, cursor.Y + lineSize + GridPadding);
            lineSize = 0;
            candidate = candidateAt(cursor, w, h);
            if (!inside(candidate, clip))
            {
                child->setVisible(false);
                failed = true;
                const recti rejected = candidate - a.UpperLeftCorner;
                ContentExtentY = rejected.LowerRightCorner.Y;
                ContentExtentX = AlignRight ? rejected.UpperLeftCorner.X : rejected.LowerRightCorner.X;
                continue;
            }
        }
        // Shown only once it has room: a child without room stays hidden with no show and hide between.
        child->setVisible(true);
        recti placed = candidate - a.UpperLeftCorner;
        // The child keeps its own right edge while its left edge follows the cursor, so its width
        // can change; the cursor and line size below use the placed width.
        if (FixedHorizontalEnd)
            placed.LowerRightCorner.X = child->getRelativePosition().LowerRightCorner.X;
        // Placing a child lays out its whole subtree again: only when it moves.
        if (child->getRelativePosition() != placed)
            child->setRelativePosition(placed);
        if (columns)
        {
            cursor.Y += placed.getHeight() + GridPadding;
            lineSize = std::max(lineSize, placed.getWidth());
        }
        else
        {
            cursor.X += (AlignRight ? -1 : 1) * (placed.getWidth() + GridPadding);
            lineSize = std::max(lineSize, placed.getHeight());
        }
        ContentExtentY = placed.LowerRightCorner.Y;
        ContentExtentX = AlignRight ? placed.UpperLeftCorner.X : placed.LowerRightCorner.X;
    }
    return !failed;
}

bool QVGUIElementGrid::drawArrow(bool back, irr::video::ITexture* image)
{
    const recti& a = AbsoluteRect;
    const position2di mouse = Services->getMousePosition();
    // The zone that counts as resting on the arrow is ArrowWidth wide, set 6 in from the grid's
    // edge, and covers the full height, whatever the size of the image.
    const s32 nearX = back ? a.UpperLeftCorner.X + kArrowInset : a.LowerRightCorner.X - ArrowWidth - kArrowInset;
    const bool rests = mouse.X >= nearX && mouse.X <= nearX + ArrowWidth && mouse.Y >= a.UpperLeftCorner.Y &&
                       mouse.Y <= a.LowerRightCorner.Y;
    irr::video::SColorf color = ArrowTint;
    // Lightens the tint while the pointer rests: opaque black becomes 0.4, 0.4, 0.36 with alpha
    // still 1.
    if (rests)
        color = irr::video::SColorf(0.6f * ArrowTint.r + 0.4f, 0.6f * ArrowTint.g + 0.4f,
                                    0.6f * ArrowTint.b + 0.36f, 0.6f * ArrowTint.a + 0.4f);
    irr::gui::IGUIEnvironment* engine = Services->getEngineEnvironment();
    irr::video::IVideoDriver* driver = engine ? engine->getVideoDriver() : nullptr;
    if (!driver)
        return rests;
    const irr::video::SColor drawn = color.toSColor();
    if (image)
    {
        const irr::core::dimension2du size = image->getOriginalSize();
        const s32 x = back ? a.UpperLeftCorner.X : a.LowerRightCorner.X - static_cast<s32>(size.Width);
        const s32 y = a.UpperLeftCorner.Y + (a.getHeight() - static_cast<s32>(size.Height)) / 2;
        driver->draw2DImage(image, position2di(x, y), recti(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height)),
                            nullptr, drawn, true);
        return rests;
    }
    // Two strokes meeting at the tip on the grid's edge.
    const s32 edge = back ? a.UpperLeftCorner.X : a.LowerRightCorner.X;
    const s32 tail = back ? a.UpperLeftCorner.X + ArrowWidth - kArrowInset : a.LowerRightCorner.X - ArrowWidth + kArrowInset;
    // The tip lies midway between the two stroke starts: in a grid from Y 0 to 46 they start at 0
    // and 40, and the tip is at 20.
    const position2di tip(edge, (a.UpperLeftCorner.Y + a.LowerRightCorner.Y - kArrowInset) / 2);
    driver->draw2DLine(position2di(tail, a.UpperLeftCorner.Y), tip, drawn);
    driver->draw2DLine(position2di(tail, a.LowerRightCorner.Y - kArrowInset), tip, drawn);
    return rests;
}

void QVGUIElementGrid::draw()
{
    // Each step sets its timer back to zero, so the pointer must rest for more than another
    // kHoldStep before the next one. The index stays between 0 and the last child, and at 0 when
    // there are none.
    if (BackHoldTime > kHoldStep)
    {
        FirstVisibleIndex = std::max(FirstVisibleIndex - 1, 0);
        BackHoldTime = 0.f;
    }
    if (ForwardHoldTime > kHoldStep)
    {
        FirstVisibleIndex = std::min(FirstVisibleIndex + 1, std::max(static_cast<s32>(Children.size()) - 1, 0));
        ForwardHoldTime = 0.f;
    }
    if (StretchToFit)
        setRelativePosition(MaxSize);

    const f32 frameSeconds = static_cast<f32>(FrameDeltaMs) * 0.001f;
    recti clip = AbsoluteRect;
    if (FirstVisibleIndex > 0)
    {
        clip.UpperLeftCorner.X += ArrowWidth;
        if (drawArrow(true, ArrowLeftImage))
            BackHoldTime += frameSeconds;
        else
            BackHoldTime = 0.f;
    }
    ForwardArrowShown = !layoutChildren(clip);
    // Leaving the arrow, or having room for all remaining children, clears the hold time, so only
    // an unbroken rest scrolls.
    if (ForwardArrowShown && drawArrow(false, ArrowRightImage))
        ForwardHoldTime += frameSeconds;
    else
        ForwardHoldTime = 0.f;

    // With neither alignment flag the top left corner stays: extents 82 and 42 turn a grid of 300
    // by 200 at 0, 0 into one of 82 by 42. With AlignVertical alone the bottom edge stays instead,
    // giving Y 158 to 200. The next draw starts from MaxSize again, so the grid can grow back.
    if (StretchToFit)
    {
        recti shrunk = DesiredRect;
        if (AlignRight)
            shrunk.UpperLeftCorner.X = shrunk.LowerRightCorner.X - ContentExtentX;
        else if (AlignVertical)
            shrunk.UpperLeftCorner.Y = shrunk.LowerRightCorner.Y - ContentExtentY;
        else
            shrunk.LowerRightCorner.X = shrunk.UpperLeftCorner.X + ContentExtentX;
        shrunk.LowerRightCorner.Y = shrunk.UpperLeftCorner.Y + ContentExtentY;
        DesiredRect = shrunk;
        updateAbsolutePosition();
    }
}

void QVGUIElementGrid::serializeAttributes(irr::io::IAttributes* out,
                                           irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addInt("GridPadding", GridPadding);
    out->addBool("AlignVertical", AlignVertical);
    out->addBool("AlignRight", AlignRight);
    out->addColorf("ArrowTint", ArrowTint);
    out->addTexture("ArrowLeftImage", ArrowLeftImage);
    out->addTexture("ArrowRightImage", ArrowRightImage);
    out->addBool("StretchToFit", StretchToFit);
    out->addBool("FixedHorizontalEnd", FixedHorizontalEnd);
    out->addRect("MaxSize", MaxSize);
}

void QVGUIElementGrid::deserializeAttributes(irr::io::IAttributes* in,
                                             irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    GridPadding = in->getAttributeAsInt("GridPadding");
    AlignVertical = in->getAttributeAsBool("AlignVertical");
    AlignRight = in->getAttributeAsBool("AlignRight");
    ArrowTint = in->existsAttribute("ArrowTint") ? in->getAttributeAsColorf("ArrowTint")
                                                 : irr::video::SColorf(0.f, 0.f, 0.f, 1.f);
    replaceHeld(ArrowLeftImage, in->getAttributeAsTexture("ArrowLeftImage"));
    replaceHeld(ArrowRightImage, in->getAttributeAsTexture("ArrowRightImage"));
    // This flag and the next keep their present values when the attribute is missing, while the
    // padding and alignment flags above are overwritten in any case.
    if (in->existsAttribute("StretchToFit"))
        StretchToFit = in->getAttributeAsBool("StretchToFit");
    if (in->existsAttribute("FixedHorizontalEnd"))
        FixedHorizontalEnd = in->getAttributeAsBool("FixedHorizontalEnd");
    MaxSize = in->getAttributeAsRect("MaxSize");
    // A rectangle with no width and no height counts as no maximum given, and the element's own
    // rectangle takes its place. That is why the base class has to load its attributes first.
    if (MaxSize.UpperLeftCorner.X == MaxSize.LowerRightCorner.X &&
        MaxSize.UpperLeftCorner.Y == MaxSize.LowerRightCorner.Y)
        MaxSize = DesiredRect;
    updateAbsolutePosition();
}

} // namespace qvgui

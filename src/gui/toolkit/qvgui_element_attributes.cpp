// The element's attribute exchange: what a layout file holds of every toolkit element.
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/toolkit/qvgui_element.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace qvgui
{

// A font number is a position in this list: serializeAttributes writes the name found at Font, and
// reading turns the name back into its position, so "smallFont" is 6. Inserting or reordering
// names changes which font a stored number means. The closing null is what ends the loops in
// indexOf and listSize, so it has to stay last.
const c8* const kFontNames[] = {
    "defaultFont",  "buttonFont",    "windowFont",    "menuFont",       "tooltipFont", "boldFont",
    "smallFont",    "smallBoldFont", "mediumFont",    "mediumBoldFont", "largeFont",   "largeBoldFont",
    "headingsFont", "outlineSmall",  "outlineMedium", "outlineLarge",   "microSmall",  "microMedium",
    "microLarge",   "suiGenSmall",   "suiGenLarge",   nullptr};

// Works like the font list: Cursor holds the position, from 0 for "arrow" to 12 for "stop".
// Layouts store the name, so renaming an entry makes existing layouts fall back to the cursor the
// element already had.
const c8* const kCursorNames[] = {"arrow",     "arrow_highlighted", "arrow_help", "arrow_busy", "busy",
                                  "caret",     "crosshair",         "move",       "size_ns",    "size_ew",
                                  "size_nesw", "size_nwse",         "stop",       nullptr};

namespace
{

// Names elements that have none, across every layout of the process.
std::atomic<std::uint64_t> NameCounter{1};

// The index of the name in a null-terminated list (exact match), or -1.
s32 indexOf(const c8* const* names, const stringc& name)
{
    // The null entry stops the loop, so no size is passed in. No list here holds an empty name, so
    // an empty string gives -1.
    for (s32 i = 0; names[i]; ++i)
        if (name == names[i])
            return i;
    return -1;
}

// Counts the names without the closing null, so the cursor list gives 13 and a valid index is
// below the result.
s32 listSize(const c8* const* names)
{
    s32 size = 0;
    while (names[size])
        ++size;
    return size;
}

} // namespace

void QVGUIElement::serializeAttributes(irr::io::IAttributes* out,
                                       irr::io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    // Only the toolkit's own attribute set takes the fields below. With any other set the engine's
    // base attributes are already written by now, and the method ends there.
    auto* set = dynamic_cast<QVGUIAttributes*>(out);
    if (!set)
        return;
    set->addString("IdName", IdName.c_str());
    set->addString("TextID", getTextID().c_str());
    set->addBool("FixedOrder", FixedOrder);
    set->addString("AnimatorTag", AnimatorTag.c_str());
    set->addRect("ClippingRectPadding", ClippingPadding);
    set->addRectf("PercRect", PercRect);
    set->addBool("InheritTint", InheritTint);
    set->addBool("ClickThrough", ClickThrough);
    set->addBool("AbsorbClicks", AbsorbClicks);
    set->addBool("KeepOnScreen", KeepOnScreen);
    set->addColorf("Tint", BaseTint);
    set->addEnum("Font", Font, kFontNames);
    set->addString("ToolTip", getToolTipText().c_str());
    set->addString("ToolTipID", ToolTipID.c_str());
    set->addString("ToolTipBody", ToolTipBody.c_str());
    set->addPosition2d("ToolTipPosition", ToolTipPosition);
    set->addString("ToolTipBodyID", ToolTipBodyID.c_str());
    set->addTexture("ToolTipImage", ToolTipImage);
    set->addRect("ToolTipRect", ToolTipRect);
    // A cursor number outside the list is written as an empty string rather than read past the
    // array. On loading, that string matches no name and leaves the cursor unchanged.
    set->addString("Cursor", Cursor >= 0 && Cursor < listSize(kCursorNames) ? kCursorNames[Cursor] : "");
    set->addString("SoundShow", SoundShow.c_str());
    set->addString("SoundHide", SoundHide.c_str());
}

void QVGUIElement::deserializeAttributes(irr::io::IAttributes* in,
                                         irr::io::SAttributeReadWriteOptions* options)
{
    // The base class reads its part first, so a set of another kind still loads the engine's
    // attributes before the cast below turns it away.
    IGUIElement::deserializeAttributes(in, options);
    auto* set = dynamic_cast<QVGUIAttributes*>(in);
    if (!set)
        return;
    // Two kinds of read follow. Those guarded by this test keep the element's current value when
    // the layout leaves the attribute out; the unguarded ones overwrite the field with whatever
    // the set returns for a missing name.
    auto present = [set](const c8* name) { return set->existsAttribute(name); };

    IdName = set->getAttributeAsString("IdName");
    if (IdName.empty())
    {
        // The first unnamed element becomes "__UNDEFINED__1", the next "__UNDEFINED__2". The
        // counter is atomic, so two threads loading layouts never draw the same number, and
        // reading again without an IdName draws a new one.
        IdName = "__UNDEFINED__";
        IdName += std::to_string(NameCounter++).c_str();
    }
    setTextID(set->getAttributeAsStringW("TextID"));
    if (present("Tint"))
        setTint(set->getAttributeAsColorf("Tint"));
    InheritTint = set->getAttributeAsBool("InheritTint");
    ClickThrough = set->getAttributeAsBool("ClickThrough");
    AbsorbClicks = set->getAttributeAsBool("AbsorbClicks");
    KeepOnScreen = set->getAttributeAsBool("KeepOnScreen");
    AnimatorTag = set->getAttributeAsString("AnimatorTag");
    PercRect = set->getAttributeAsRectf("PercRect");
    // Comes after PercRect is assigned, so that the position is worked out with the new value and
    // not the previous one.
    updateAbsolutePosition();
    FixedOrder = set->getAttributeAsBool("FixedOrder");
    if (present("ClippingRectPadding"))
    {
        ClippingPadding = set->getAttributeAsRect("ClippingRectPadding");
        // The update above ran with the old padding, so a layout that brings its own padding needs
        // a second one.
        updateAbsolutePosition();
    }
    if (present("Font"))
        setFont(indexOf(kFontNames, set->getAttributeAsString("Font")));
    if (present("Colors"))
        setColor(set->getAttributeAsStringW("Colors"));
    if (present("TrackMouseOverChildren"))
        setTrackMouseOverChildren(set->getAttributeAsBool("TrackMouseOverChildren"));
    if (present("MousePauseTime"))
        setMousePauseTime(static_cast<u32>(set->getAttributeAsInt("MousePauseTime")));
    if (present("MousePauseSize"))
        setMousePauseSize(set->getAttributeAsInt("MousePauseSize"));
    if (present("Draggable"))
        setDraggable(set->getAttributeAsBool("Draggable"));
    if (present("DraggableUsingChild"))
        setDraggableUsingChild(set->getAttributeAsBool("DraggableUsingChild"));
    if (present("AcceptsDrop"))
        setAcceptsDrop(set->getAttributeAsBool("AcceptsDrop"));
    if (present("AcceptsDropOverChild"))
        setAcceptsDropOverChild(set->getAttributeAsBool("AcceptsDropOverChild"));
    if (present("ToolTip"))
        setToolTipText(set->getAttributeAsStringW("ToolTip").c_str());
    if (present("ToolTipID"))
        setToolTipID(set->getAttributeAsStringW("ToolTipID"));
    if (present("ToolTipBody"))
        setToolTipBodyText(set->getAttributeAsStringW("ToolTipBody").c_str());
    if (present("ToolTipPosition"))
    {
        // This field is assigned directly while the other tooltip values go through setters, hence
        // the explicit refresh.
        ToolTipPosition = set->getAttributeAsPosition2d("ToolTipPosition");
        refreshToolTip();
    }
    if (present("ToolTipBodyID"))
        setToolTipBodyID(set->getAttributeAsStringW("ToolTipBodyID").c_str());
    if (present("ToolTipImage"))
        setToolTipImage(set->getAttributeAsTexture("ToolTipImage"));
    if (present("ToolTipRect"))
        setToolTipRect(set->getAttributeAsRect("ToolTipRect"));
    if (present("Cursor"))
    {
        const s32 cursor = indexOf(kCursorNames, set->getAttributeAsString("Cursor"));
        // A misspelt or empty name gives -1 and is dropped, so Cursor never takes a number from
        // here that is outside the list; "busy" sets 4.
        if (cursor >= 0)
            Cursor = cursor;
    }
    SoundShow = set->getAttributeAsString("SoundShow");
    SoundHide = set->getAttributeAsString("SoundHide");
}

} // namespace qvgui

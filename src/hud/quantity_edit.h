// How the player changes a quantity entry's number: one thousands group at a time, selected, typed into
// (up to three digits with a caret), stepped, inserted or removed, always kept within the entry's limits.
// The state and its keys live here, apart from the widget's layout and drawing, so that keystroke scripts
// run without a window. Main thread only.
#pragma once

#include "hud/quantity_value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qvgui::quantentry
{

// The largest maximum an entry takes.
inline constexpr int64_t kLargestMaximum = 1'000'000'000'000'000;

// Where the pointer is over the digits (the hit test's answer).
enum HoverKind : int32_t
{
    kHoverNone = 0,
    kHoverGroupText = 1,
    kHoverCommaGap = 2,
    kHoverLeftOfText = 3,
    kHoverRightOfText = 4,
    kHoverLeftOfGroups = 5,
    kHoverRightOfGroups = 6,
    kHoverWheelZone = 7,
};

enum Result : int32_t
{
    kOpen = 0,
    kConfirmed = 1,
    kCancelled = 2,
};

enum RangeState : int32_t
{
    kInRange = 0,
    kBelowMinimum = 1,
    kAboveMaximum = 2,
};

class QuantityEdit
{
public:
    // A negative limit means none; the maximum is lowered to kLargestMaximum.
    QuantityEdit(int64_t initial, int64_t minimum, int64_t maximum);

    // A key press (engine key code, the character it carries or 0, the modifiers); true when taken.
    bool keyPressed(int32_t key, wchar_t character, bool shift, bool control);
    // A left press at the last hover result.
    void leftPressed();
    // The wheel over the last hover result; false when the hover kind does not take it.
    bool wheel(float steps);
    // The Min and Max buttons.
    void setToLimit(bool maximum);
    // Closes with kConfirmed or kCancelled; the first call only tells the closer.
    void close(Result result);
    void setCloser(std::function<void(Result)> closer) { Closer = std::move(closer); }

    // The draw's range enforcement: a value outside the limits moves to the nearest.
    void enforceRange();
    // The groups to draw now: the value's, the current one's and the forced ones.
    int32_t groupsToShow() const;
    // The draw's first step: while dirty, the shown groups become groupsToShow().
    void refreshShownGroups();
    // The text group g shows: the edit buffer while it is edited, else its digits.
    std::wstring groupText(int32_t g) const;
    // Where a click would put a new 000 group; -1 when none fits.
    int32_t insertionGroup() const;
    void setHover(int32_t kind, int32_t group, int32_t character);

    int64_t value() const { return Value.value(); }
    const QuantityValue& quantity() const { return Value; }
    int64_t minimum() const { return Minimum; }
    int64_t maximum() const { return Maximum; }
    bool hasMinimum() const { return Minimum >= 0; }
    bool hasMaximum() const { return Maximum >= 0; }
    int32_t result() const { return ResultValue; }
    int32_t currentGroup() const { return CurrentGroup; }
    int32_t shownGroups() const { return ShownGroups; }
    int32_t groupSlots() const { return GroupSlots; }
    int32_t caret() const { return Caret; }
    bool editing() const { return Caret >= 0; }
    const std::wstring& buffer() const { return Buffer; }
    int32_t rangeState() const { return Range; }
    int32_t hoverKind() const { return HoverKindValue; }
    int32_t hoverGroup() const { return HoverGroupValue; }
    bool dirty() const { return Dirty; }
    void setDirty(bool dirty) { Dirty = dirty; }

private:
    int32_t computeRange(int64_t value) const;
    void updateState();
    void recountGroups(bool collapse);
    bool selectGroup(int32_t group, bool clamp);
    void startEdit(int32_t caret, bool fresh);
    bool commitEdit(int32_t group);
    void loadEditBuffer();
    void finishEdit();
    void removeCurrentGroup();
    bool moveLeft();
    bool moveRight();
    void stepGroup(int32_t group, int64_t steps);
    void setValue(int64_t value);
    void multiplyToGroup(int32_t group);
    bool typeCharacter(wchar_t character);
    void stepKey(int32_t key, bool shift, bool control);

    QuantityValue Value;
    int64_t Minimum;
    int64_t Maximum;
    int32_t ResultValue = kOpen;
    int32_t ShownGroups = 1;
    int32_t ForcedGroups = 0;
    int32_t GroupSlots = kMaxGroups;
    bool Started = false;
    int32_t CurrentGroup = 0;
    int32_t PreviousGroup = 0;
    bool Dirty = true;
    int32_t Caret = -1;
    std::wstring Buffer;
    int32_t Range = kInRange;
    int32_t HoverKindValue = kHoverNone;
    int32_t HoverGroupValue = 0;
    int32_t HoverCharacter = 0;
    std::function<void(Result)> Closer;
};

} // namespace qvgui::quantentry

/*
 * Holds a number as groups of three decimal digits and changes it by key, character, click and
 * wheel, with group 0 the lowest. While the caret is 0 or more, the current group's digits live in
 * an edit buffer and reach the stored value only when they are committed. Each change ends by
 * recomputing the range state and marking the state dirty, so that the next draw can recount the
 * groups it shows. Clicks and wheel steps act on the last hover result, which has to be set before
 * them.
 */
#include "hud/quantity_edit.h"

#include <Keycodes.h>

#include <algorithm>
#include <cwctype>

namespace qvgui::quantentry
{

namespace
{

// The keys that step the current group (Page Up/Down, Up/Down, numpad plus/minus, plus/minus).
constexpr int32_t kPlusKey = 187;
constexpr int32_t kMinusKey = 189;

bool IsDigit(wchar_t character)
{
    return character >= L'0' && character <= L'9';
}

// The value of one unit in a group: 1 for group 0, 1,000 for group 1, 1,000,000 for group 2.
int64_t ThousandPower(int32_t group)
{
    return PowerOfTen(3 * group);
}

} // namespace

// The initial value is not clamped here: Range only reports that it lies outside, and
// enforceRange() moves it.
QuantityEdit::QuantityEdit(int64_t initial, int64_t minimum, int64_t maximum)
    : Value(initial), Minimum(minimum < 0 ? -1 : minimum),
      Maximum(maximum < 0 ? -1 : std::min(maximum, kLargestMaximum))
{
    if (hasMaximum())
    {
        // Groups 0 to 5 at most: a seventh would reach past the powers of ten.
        const int32_t digits = QuantityValue(Maximum).digits();
        // One slot more than the maximum's own groups, so that a group can still be put in: a
        // maximum of 5,000 has 4 digits, giving 3 / 3 + 2 = 3 slots.
        GroupSlots = std::min((digits - 1) / 3 + 2, kMaxGroups);
    }
    Range = computeRange(Value.value());
}

int32_t QuantityEdit::computeRange(int64_t value) const
{
    if (hasMinimum() && value < Minimum)
        return kBelowMinimum;
    if (hasMaximum() && value > Maximum)
        return kAboveMaximum;
    return kInRange;
}

// Ends a change of Value. During an edit the buffer is reloaded from Value, so typed digits that
// must survive have to be committed before the change.
void QuantityEdit::updateState()
{
    if (editing())
        loadEditBuffer();
    Range = computeRange(Value.value());
    Dirty = true;
}

// Brings ShownGroups in line with the value. Collapsing also gives up groups that only a forced
// count or the selection kept open: with two groups in the value and group 3 selected, the
// selection falls back to group 1.
void QuantityEdit::recountGroups(bool collapse)
{
    const int32_t count = Value.groupCount();
    if (count < std::max(ForcedGroups, CurrentGroup + 1))
    {
        if (collapse)
        {
            ForcedGroups = 0;
            if (CurrentGroup >= count)
                CurrentGroup = count - 1;
            ShownGroups = count;
        }
        else
            ShownGroups = std::max(ForcedGroups, CurrentGroup + 1);
    }
    else
        ShownGroups = count;
}

// Returns true when the group is selected, even if it already was, in which case a running edit
// goes on. It returns false when clamping leads back to the current group, which is how a move
// past the end is noticed.
bool QuantityEdit::selectGroup(int32_t group, bool clamp)
{
    if (group == CurrentGroup)
        return true;
    if (clamp)
    {
        const int32_t largest = std::max({GroupSlots, ShownGroups, ForcedGroups});
        group = std::clamp(group, 0, largest - 1);
        if (group == CurrentGroup)
            return false;
    }
    if (editing())
        finishEdit();
    // Assigned after finishEdit(), whose recount may itself move CurrentGroup.
    CurrentGroup = std::clamp(group, 0, kMaxGroups - 1);
    Dirty = true;
    return true;
}

void QuantityEdit::loadEditBuffer()
{
    Buffer = Value.formatGroup(CurrentGroup, QuantityValue::kPadAllButHighest).substr(0, 3);
}

// Opens the buffer on the current group. A caret that is negative or past the text goes to its
// end. A fresh edit comes from typing and may change Value first; any other keeps the number as it
// is.
void QuantityEdit::startEdit(int32_t caret, bool fresh)
{
    if (!fresh)
        loadEditBuffer();
    else if (!Started)
    {
        // The first typed digit replaces the initial value.
        Value.set(0);
        Buffer.clear();
    }
    else if (PreviousGroup != 0)
        loadEditBuffer();
    else
    {
        // Continuing past a full lowest group: its digits shift so that typing goes on after them.
        Value.set(Value.value() / 100);
        loadEditBuffer();
        caret = 2;
    }
    const auto length = static_cast<int32_t>(Buffer.size());
    Caret = caret < 0 || caret > length ? length : caret;
    Dirty = true;
    Started = true;
}

// Writes the buffer into the group; an empty buffer removes the group. A buffer with anything but
// digits leaves Value untouched and returns false. The buffer holds at most three characters, so
// the conversion cannot overflow.
bool QuantityEdit::commitEdit(int32_t group)
{
    if (Buffer.empty())
        Value.removeGroup(group);
    else
    {
        if (!std::all_of(Buffer.begin(), Buffer.end(), IsDigit))
            return false;
        Value.setGroup(group, std::stoll(Buffer));
    }
    if (editing())
        loadEditBuffer();
    Range = computeRange(Value.value());
    Dirty = true;
    return true;
}

// Commits before recounting, because the typed digits decide how many groups the value has. The
// recount can move CurrentGroup.
void QuantityEdit::finishEdit()
{
    commitEdit(CurrentGroup);
    recountGroups(true);
    Caret = -1;
    Dirty = true;
}

// CurrentGroup is pulled back into the remaining groups before updateState(), which reloads the
// buffer from that group during an edit.
void QuantityEdit::removeCurrentGroup()
{
    Value.removeGroup(CurrentGroup);
    ShownGroups = Value.groupCount();
    if (ShownGroups < std::max(ForcedGroups, CurrentGroup + 1))
    {
        ForcedGroups = 0;
        if (CurrentGroup >= ShownGroups)
            CurrentGroup = ShownGroups - 1;
    }
    updateState();
}

bool QuantityEdit::moveLeft()
{
    PreviousGroup = CurrentGroup;
    if (editing())
        finishEdit();
    // Past the highest shown group the move still works while a slot is free; the empty group then
    // shows because it is selected.
    if (CurrentGroup < ShownGroups - 1 || ShownGroups < GroupSlots)
        return selectGroup(CurrentGroup + 1, true);
    return false;
}

bool QuantityEdit::moveRight()
{
    // Recorded before the move, so that startEdit() can tell a step into an existing lower group
    // from a shift at group 0.
    PreviousGroup = CurrentGroup;
    if (CurrentGroup > 0)
    {
        const bool moved = selectGroup(CurrentGroup - 1, true);
        if (moved)
            recountGroups(true);
        return moved;
    }
    if (ShownGroups >= GroupSlots)
        return false;
    ForcedGroups = std::max(ForcedGroups, ShownGroups + 1);
    if (editing())
        finishEdit();
    // A 000 group comes in at the right.
    Value.set(SaturatingMultiply(Value.value(), 1000));
    updateState();
    return true;
}

// Typed digits are committed first, so the step starts from the number on display. Adding 10 steps
// in group 1 to 5,000 gives 15,000, which a maximum of 12,000 cuts to 12,000.
void QuantityEdit::stepGroup(int32_t group, int64_t steps)
{
    if (editing())
        commitEdit(CurrentGroup);
    int64_t stepped = SaturatingAdd(Value.value(), SaturatingMultiply(steps, ThousandPower(group)));
    if (hasMinimum() && stepped < Minimum)
        stepped = Minimum;
    else if (hasMaximum() && stepped > Maximum)
        stepped = Maximum;
    Value.set(stepped);
    updateState();
}

void QuantityEdit::setValue(int64_t value)
{
    Value.set(value);
    updateState();
}

// Typing 5 and then m selects group 2, which commits the 5, and makes 5,000,000. A value already
// at or above the factor is not multiplied, so 2,000 stays 2,000 on k.
void QuantityEdit::multiplyToGroup(int32_t group)
{
    selectGroup(group, true);
    const int64_t factor = ThousandPower(group);
    if (Value.value() < factor)
    {
        // Held at the largest maximum, so that no letter overflows.
        const int64_t product = SaturatingMultiply(Value.value(), factor);
        Value.set(std::clamp(product, -kLargestMaximum, kLargestMaximum));
    }
    updateState();
}

// The amount counts units of the current group: Shift with Page Down in group 1 takes away 100 *
// 1,000 = 100,000.
void QuantityEdit::stepKey(int32_t key, bool shift, bool control)
{
    const bool page = key == irr::KEY_PRIOR || key == irr::KEY_NEXT;
    int64_t amount = 1;
    if (control)
        amount = 100;
    else if (shift)
        amount = page ? 100 : 10;
    else if (page)
        amount = 10;
    const bool down = key == irr::KEY_NEXT || key == irr::KEY_DOWN || key == irr::KEY_SUBTRACT || key == kMinusKey;
    stepGroup(CurrentGroup, down ? -amount : amount);
}

bool QuantityEdit::typeCharacter(wchar_t character)
{
    character = static_cast<wchar_t>(std::towlower(character));
    switch (character)
    {
    case L',':
    case L'.':
        if (moveRight())
            startEdit(0, true);
        return true;
    case L'u':
        selectGroup(0, true);
        return true;
    case L'k':
        multiplyToGroup(1);
        return true;
    case L'm':
        multiplyToGroup(2);
        return true;
    case L'b':
        multiplyToGroup(3);
        return true;
    case L't':
        multiplyToGroup(4);
        return true;
    default:
        break;
    }
    if (!editing() && !IsDigit(character))
        return false;
    if (!editing())
        startEdit(0, true);
    else if (Caret >= 3)
    {
        // With no slot left the digit is dropped, but the key still counts as taken.
        if (!moveRight())
            return true;
        startEdit(0, true);
    }
    // A group with room takes the character at the caret; a full one has the character there
    // overwritten, so 9 typed at caret 1 of "123" gives "193".
    if (Buffer.size() < 3)
        Buffer.insert(static_cast<size_t>(Caret), 1, character);
    else if (Caret < 3)
        Buffer[static_cast<size_t>(Caret)] = character;
    else
        return true;
    ++Caret;
    Dirty = true;
    return true;
}

bool QuantityEdit::keyPressed(int32_t key, wchar_t character, bool shift, bool control)
{
    switch (key)
    {
    case irr::KEY_BACK:
        // Outside an edit, one press both opens the group with the caret at its end and deletes
        // its last digit.
        if (!editing())
            startEdit(-1, false);
        if (!Buffer.empty())
        {
            // At the start of the group there is nothing to the left to delete.
            if (Caret > 0)
            {
                --Caret;
                Buffer.erase(static_cast<size_t>(Caret), 1);
            }
        }
        else if (ShownGroups <= 1)
            finishEdit();
        else
        {
            removeCurrentGroup();
            startEdit(-1, false);
        }
        Dirty = true;
        return true;
    case irr::KEY_TAB:
        if (editing())
            finishEdit();
        moveRight();
        return true;
    case irr::KEY_RETURN:
        if (editing())
            finishEdit();
        // Shift+Enter commits the edit but leaves the entry open.
        if (!shift)
            close(kConfirmed);
        return true;
    case irr::KEY_ESCAPE:
        // The first Escape during an edit only drops the buffer without committing it; the next
        // one cancels the entry.
        if (!editing())
            close(kCancelled);
        else
        {
            recountGroups(true);
            Caret = -1;
            Dirty = true;
        }
        return true;
    case irr::KEY_PRIOR:
    case irr::KEY_NEXT:
    case irr::KEY_UP:
    case irr::KEY_DOWN:
    case irr::KEY_ADD:
    case irr::KEY_SUBTRACT:
    case kPlusKey:
    case kMinusKey:
        stepKey(key, shift, control);
        return true;
    case irr::KEY_END:
        if (hasMaximum())
            setValue(Maximum);
        return true;
    case irr::KEY_HOME:
        if (hasMinimum())
            setValue(Minimum);
        return true;
    case irr::KEY_LEFT:
        if (editing() && Caret > 0)
            --Caret;
        else
            moveLeft();
        Dirty = true;
        return true;
    case irr::KEY_RIGHT:
        if (!editing())
            moveRight();
        else if (Caret >= static_cast<int32_t>(Buffer.size()))
        {
            // Moving on ends the edit, so it is reopened here at the start of the new group. When
            // no move is possible, the edit stays as it was.
            if (moveRight())
            {
                loadEditBuffer();
                Started = true;
                Caret = 0;
            }
        }
        else
            ++Caret;
        Dirty = true;
        return true;
    case irr::KEY_DELETE:
        if (!editing() || Buffer.empty())
        {
            // Kept because selectGroup() ends the edit, which is then resumed in the next lower
            // group.
            const bool wasEditing = editing();
            if (ShownGroups < 2)
            {
                if (wasEditing)
                    finishEdit();
            }
            else
            {
                removeCurrentGroup();
                PreviousGroup = CurrentGroup;
                if (CurrentGroup > 0 && selectGroup(CurrentGroup - 1, true) && wasEditing)
                    startEdit(0, false);
            }
        }
        else if (Caret < static_cast<int32_t>(Buffer.size()))
            Buffer.erase(static_cast<size_t>(Caret), 1);
        Dirty = true;
        return true;
    default:
        break;
    }
    return character != 0 && typeCharacter(character);
}

void QuantityEdit::leftPressed()
{
    switch (HoverKindValue)
    {
    case kHoverGroupText:
        selectGroup(HoverGroupValue, true);
        startEdit(HoverCharacter, false);
        return;
    case kHoverCommaGap:
    case kHoverLeftOfText:
    case kHoverRightOfText:
    case kHoverLeftOfGroups:
    case kHoverRightOfGroups:
    {
        const int32_t group = insertionGroup();
        if (group < 0)
            return;
        if (editing())
            finishEdit();
        ForcedGroups = std::max(ForcedGroups, ShownGroups) + 1;
        const int64_t value = Value.value();
        const int64_t power = ThousandPower(group);
        // Moves the groups from the insertion point up by one and keeps those below. For 1,234,567
        // and group 1: 1,234,567,000 - 567 * 999 = 1,234,000,567. Above the highest group the
        // value stays the same, and only ForcedGroups makes the new group show.
        Value.set(SaturatingAdd(SaturatingMultiply(value, 1000), -(value % power) * 999));
        updateState();
        CurrentGroup = group;
        // The new group starts empty for typing: a fresh edit's shift of the lowest digits does not apply
        // to a group put in by a click.
        Buffer.clear();
        Caret = 0;
        Started = true;
        Dirty = true;
        return;
    }
    default:
        if (editing())
            finishEdit();
        return;
    }
}

bool QuantityEdit::wheel(float steps)
{
    switch (HoverKindValue)
    {
    case kHoverGroupText:
    case kHoverLeftOfText:
    case kHoverRightOfText:
    case kHoverWheelZone:
        // Steps the group under the pointer, not the selected one. The fraction is cut off, so
        // half a step changes nothing yet is taken.
        stepGroup(HoverGroupValue, static_cast<int64_t>(steps));
        return true;
    default:
        return false;
    }
}

void QuantityEdit::setToLimit(bool maximum)
{
    if (maximum ? !hasMaximum() : !hasMinimum())
        return;
    setValue(maximum ? Maximum : Minimum);
    recountGroups(true);
}

// Only a confirmed close commits the open edit; a cancelled one drops its digits.
void QuantityEdit::close(Result result)
{
    if (editing())
    {
        if (result == kConfirmed)
            commitEdit(CurrentGroup);
        Caret = -1;
        recountGroups(true);
        Dirty = true;
    }
    if (ResultValue != kOpen)
        return;
    ResultValue = result;
    // The closer may destroy the entry that holds this state: it runs from a copy, and nothing follows it.
    if (const auto closer = Closer)
        closer(result);
}

// Checks the stored value only, so digits still in the buffer are not limited until committed. The
// minimum comes last and wins if it lies above the maximum.
void QuantityEdit::enforceRange()
{
    if (hasMaximum() && Value.value() > Maximum)
    {
        setValue(Maximum);
        recountGroups(true);
    }
    if (hasMinimum() && Value.value() < Minimum)
    {
        setValue(Minimum);
        recountGroups(true);
    }
    Range = computeRange(Value.value());
}

int32_t QuantityEdit::groupsToShow() const
{
    return std::min(std::max({Value.groupCount(), CurrentGroup + 1, ForcedGroups}), kMaxGroups);
}

void QuantityEdit::refreshShownGroups()
{
    if (Dirty)
        ShownGroups = groupsToShow();
}

std::wstring QuantityEdit::groupText(int32_t g) const
{
    if (editing() && g == CurrentGroup)
        return Buffer;
    // When more groups show than the value has, its highest group is no longer the leftmost one
    // and needs its leading zeros too.
    return Value.formatGroup(g, Value.groupCount() < ShownGroups ? QuantityValue::kPadAll
                                                                 : QuantityValue::kPadAllButHighest);
}

// The result is the index the new group takes; groups from that index up move one place left.
// Right of group 1's text gives 1, left of it gives 2.
int32_t QuantityEdit::insertionGroup() const
{
    if (ShownGroups >= GroupSlots)
        return -1;
    switch (HoverKindValue)
    {
    case kHoverCommaGap:
    case kHoverRightOfText:
        return HoverGroupValue;
    case kHoverLeftOfText:
        return HoverGroupValue + 1;
    case kHoverLeftOfGroups:
        return ShownGroups;
    default:
        return 0;
    }
}

void QuantityEdit::setHover(int32_t kind, int32_t group, int32_t character)
{
    HoverKindValue = kind;
    HoverGroupValue = group;
    HoverCharacter = character;
}

} // namespace qvgui::quantentry

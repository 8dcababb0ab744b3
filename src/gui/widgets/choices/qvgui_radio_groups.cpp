/*
 * Keeps a list of buttons or check boxes of which at most one is selected, and tells the parent
 * when the selection changes. The shared template owns the list and the Selected pointer; the two
 * groups supply the member-specific parts, adopt and markSelected, and pass their members' toggle
 * events to onMemberToggled. User clicks and automatic activation both go through selectMember,
 * which redoes the marks before it sends the event. The button group can also arrange its members
 * in balanced lines, again after each position update.
 */
#include "gui/widgets/choices/qvgui_radio_groups.h"

#include "gui/skin/qvgui_skin.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/choices/qvgui_check_box.h"
#include "gui/widgets/qvgui_tint.h"

#include <IAttributes.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>

#include <algorithm>

namespace qvgui
{

using irr::core::recti;
using irr::video::SColor;

namespace
{

// The position of a name is the number stored in Layout, and the closing null ends the list for
// the attribute functions.
const c8* const kLayoutNames[] = {"manual", "multiline_fulltext", nullptr};
const SColor kSelectedTextColour(255, 255, 255, 255);

} // namespace

// --- the shared part -----------------------------------------------------------------------------------

template <class Member>
QVGUIRadioGroupBase<Member>::QVGUIRadioGroupBase(s32 type, irr::gui::EGUI_EVENT_TYPE changedEvent,
                                                 IElementEnvironment* environment, IGUIElement* parent)
    : QVGUIElement(type, environment, parent, -1, recti(0, 0, 100, 100)), ChangedEvent(changedEvent)
{
    if (irr::gui::IGUISkin* skin = environment->getSkinOfType(kImageSkinType))
        BGColor = skin->getColor(irr::gui::EGDC_3D_FACE);
}

template <class Member> QVGUIRadioGroupBase<Member>::~QVGUIRadioGroupBase()
{
    clearMembers();
}

template <class Member> s32 QVGUIRadioGroupBase<Member>::indexOfMember(const IGUIElement* member) const
{
    for (std::size_t i = 0; i < Members.size(); ++i)
        if (Members[i] == member)
            return static_cast<s32>(i);
    return -1;
}

// Takes a reference to the member and returns the index it was given. An index outside the list
// appends: with three members, both -1 and 7 give 3. A null member gives -1.
template <class Member> s32 QVGUIRadioGroupBase<Member>::insertMember(s32 index, Member* member)
{
    if (!member)
        return -1;
    adopt(member);
    addChild(member);
    member->setSubElement(true);
    // This is the group's own reference, apart from the child list's; removeMember and
    // clearMembers drop it.
    member->grab();
    s32 used = index;
    if (index >= 0 && index < static_cast<s32>(Members.size()))
        Members.insert(Members.begin() + index, member);
    else
    {
        Members.push_back(member);
        used = static_cast<s32>(Members.size()) - 1;
        // An empty list always takes the appending branch, so this is the one place where a first
        // member can be activated.
        if (AutoActivate && Members.size() == 1)
            selectMember(0, true, true);
    }
    membersChanged();
    return used;
}

template <class Member> bool QVGUIRadioGroupBase<Member>::removeMember(u32 index)
{
    if (index >= Members.size())
        return false;
    Member* member = Members[index];
    // The selection moves to a neighbour while the member is still listed, so the parent hears of
    // the new choice before the old one goes. Removing selected member 2 selects 1; removing
    // selected member 0 selects 1, which then becomes 0.
    if (AutoActivate && member == Selected)
    {
        if (index > 0)
            selectMember(static_cast<s32>(index) - 1, true, true);
        else if (Members.size() > 1)
            selectMember(1, true, true);
    }
    // Reached with the member still selected when it was the last one or AutoActivate is off; the
    // group is then left without a selection and no event is sent.
    if (member == Selected)
        Selected = nullptr;
    Members.erase(Members.begin() + index);
    removeChild(member);
    // Dropped last, since this may be the final reference to the member.
    member->drop();
    membersChanged();
    return true;
}

template <class Member> void QVGUIRadioGroupBase<Member>::clearMembers()
{
    // The selection and the list are emptied before any child is removed, so code called during
    // the removal finds no half-released members. Unlike removeAllMembers, this does not call
    // membersChanged.
    Selected = nullptr;
    std::vector<Member*> members;
    members.swap(Members);
    for (Member* member : members)
    {
        removeChild(member);
        member->drop();
    }
}

template <class Member> void QVGUIRadioGroupBase<Member>::removeAllMembers()
{
    clearMembers();
    membersChanged();
}

// Marks the member at index and unmarks the rest; an index outside the list leaves the selection
// alone. With notify off, neither the event nor IsAutoActivateEvent is touched.
template <class Member> void QVGUIRadioGroupBase<Member>::selectMember(s32 index, bool notify, bool automatic)
{
    if (index < 0 || index >= static_cast<s32>(Members.size()))
        return;
    Member* previous = Selected;
    Selected = nullptr;
    for (std::size_t i = 0; i < Members.size(); ++i)
        markSelected(Members[i], static_cast<s32>(i) == index);
    Selected = Members[static_cast<std::size_t>(index)];
    if (!notify)
        return;
    // Set before the event goes out, so that the parent's handler can tell an automatic selection
    // from a user's. Selected already holds the new member by then.
    IsAutoActivateEvent = automatic;
    if (Selected != previous && Parent)
    {
        irr::SEvent event;
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = this;
        event.GUIEvent.Element = Selected;
        event.GUIEvent.EventType = ChangedEvent;
        Parent->OnEvent(event);
    }
}

// Returns true when the toggle is to go no further: a click on the selected member has switched it
// off, so it is marked again and the selection stays. Another member becomes the selection and its
// event carries on to the base class.
template <class Member> bool QVGUIRadioGroupBase<Member>::onMemberToggled(IGUIElement* caller)
{
    if (caller == Selected)
    {
        markSelected(Selected, true);
        return true;
    }
    const s32 index = indexOfMember(caller);
    if (index >= 0)
        selectMember(index, true, false);
    return false;
}

template <class Member> void QVGUIRadioGroupBase<Member>::draw()
{
    if (!IsVisible || !Background)
        return;
    irr::gui::IGUIEnvironment* engine = Services->getEngineEnvironment();
    if (irr::video::IVideoDriver* driver = engine ? engine->getVideoDriver() : nullptr)
        driver->draw2DRectangle(applyTint(BGColor, getTint()), AbsoluteRect, &AbsoluteClippingRect);
}

// The template's bodies are in this source file, so other sources can link only against the member
// types instantiated here; a further type needs its own line.
template class QVGUIRadioGroupBase<IQVGUIButton>;
template class QVGUIRadioGroupBase<IQVGUICheckBox>;

// --- the radio button group ----------------------------------------------------------------------------

QVGUIRadioButtonGroup::QVGUIRadioButtonGroup(QVGUIEnvironment* environment, IGUIElement* parent)
    : QVGUIRadioGroupBase(kRadioButtonGroupType, EGET_RADIO_BUTTON_GROUP_CHANGED, environment, parent),
      Environment(environment)
{
    Background = environment->getSkin() != nullptr;
}

IQVGUIButton* QVGUIRadioButtonGroup::addMember(const stringw& text, s32 id)
{
    // The current size is one past the last index, which makes insertMember append.
    return insertMember(static_cast<s32>(Members.size()), text, id);
}

IQVGUIButton* QVGUIRadioButtonGroup::insertMember(s32 index, const stringw& text, s32 id)
{
    // The rectangle is a placeholder; with the multi-line layout, updateLayout gives the button
    // its real place.
    IQVGUIButton* button = Environment->addCustomButton(recti(0, 0, 1, 1), this, id, text.c_str(), L"");
    if (!button)
        return nullptr;
    // Inserting can select the button and run the parent's handler, so the button is held until
    // the insertion is over.
    HeldReference hold(button);
    if (insertMember(index, button) < 0)
    {
        button->remove();
        return nullptr;
    }
    return button;
}

void QVGUIRadioButtonGroup::adopt(IQVGUIButton* member)
{
    // A push button stays down after a click, which is how the selected member is shown.
    member->setIsPushButton(true);
}

void QVGUIRadioButtonGroup::markSelected(IQVGUIButton* member, bool selected)
{
    member->setPressed(selected);
    // Turning the override off gives an unselected button its ordinary text colour back.
    member->enableOverrideTextColor(selected);
    if (selected)
        member->setOverrideTextColor(kSelectedTextColour);
}

bool QVGUIRadioButtonGroup::OnEvent(const irr::SEvent& event)
{
    if (isEnabled() && event.EventType == irr::EET_GUI_EVENT &&
        event.GUIEvent.EventType == EGET_BUTTON_TOGGLED && onMemberToggled(event.GUIEvent.Caller))
        return true;
    return QVGUIElement::OnEvent(event);
}

void QVGUIRadioButtonGroup::updateAbsolutePosition()
{
    // The base class goes first because it may resize the group, and updateLayout reads the
    // resulting size.
    QVGUIElement::updateAbsolutePosition();
    updateLayout();
}

// Measures the captions, fills lines from left to right, evens out neighbouring lines and then
// stretches the buttons to fill the group. Any layout other than MultilineFullText leaves the
// members where they are.
void QVGUIRadioButtonGroup::updateLayout()
{
    if (Layout != MultilineFullText || Members.empty())
        return;
    const s32 width = RelativeRect.getWidth();
    const s32 height = RelativeRect.getHeight();

    // Members without a font have no caption to measure: they keep their places.
    std::vector<u32> measured;
    std::vector<s32> widths;
    s32 captionHeight = 0;
    for (u32 i = 0; i < Members.size(); ++i)
    {
        irr::gui::IGUIFont* font = Members[i]->getActiveFont();
        if (!font)
            continue;
        const irr::core::dimension2du size = font->getDimension(Members[i]->getText());
        measured.push_back(i);
        // A caption 60 wide with a padding of 5 needs a button of 70.
        widths.push_back(static_cast<s32>(size.Width) + 2 * MinTextPadding);
        captionHeight = std::max(captionHeight, static_cast<s32>(size.Height));
    }
    if (measured.empty())
        return;

    struct ButtonLine
    {
        s32 width;
        std::vector<std::size_t> buttons; // positions in measured
    };
    // A line's width starts with one gap and each button adds its width and another gap, so both
    // ends are counted: buttons of 70 and 50 with a gap of 4 make 132.
    std::vector<ButtonLine> lines{{ButtonGap, {}}};
    for (std::size_t k = 0; k < measured.size(); ++k)
    {
        const s32 step = widths[k] + ButtonGap;
        // An empty line accepts a button of any width, so one wider than the group gets a line to
        // itself.
        if (!lines.back().buttons.empty() && lines.back().width + step > width)
            lines.push_back({ButtonGap, {}});
        lines.back().buttons.push_back(k);
        lines.back().width += step;
    }
    // Extra lines start empty; the balancing below moves buttons down into them.
    while (static_cast<s32>(lines.size()) < std::max(MinNumberOfLines, 0))
        lines.push_back({ButtonGap, {}});

    // Passes repeat until no button moves. The last button of a line goes to the front of the
    // next, which keeps the reading order, and only if the lower line stays narrower than the
    // upper one was. Four buttons with a step of 50 on lines of 204 and 4 end at 104 and 104.
    for (bool moved = true; moved;)
    {
        moved = false;
        for (std::size_t r = 0; r + 1 < lines.size(); ++r)
        {
            ButtonLine& upper = lines[r];
            ButtonLine& lower = lines[r + 1];
            if (upper.buttons.size() <= 1 || upper.width <= lower.width)
                continue;
            const std::size_t last = upper.buttons.back();
            const s32 step = widths[last] + ButtonGap;
            if (lower.width + step < upper.width)
            {
                upper.buttons.pop_back();
                lower.buttons.insert(lower.buttons.begin(), last);
                upper.width -= step;
                lower.width += step;
                moved = true;
            }
        }
    }

    const s32 count = static_cast<s32>(lines.size());
    // Shares the height left over among the lines. With a height of 100, captions of 16, a gap of
    // 4 and two lines, 44 are needed, so each row gains 28 and becomes 44 high. If the group is
    // too low, rows keep the caption height and run past its bottom.
    const s32 extra = (height - ((captionHeight + ButtonGap) * count + ButtonGap)) / count;
    const s32 rowHeight = extra > 0 ? captionHeight + extra : captionHeight;
    s32 y = ButtonGap;
    for (const ButtonLine& line : lines)
    {
        if (!line.buttons.empty())
        {
            const s32 members = static_cast<s32>(line.buttons.size());
            const s32 space = std::max(width - line.width, 0);
            const s32 per = space / members;
            // The width that does not divide evenly is split between the two ends: 11 spare pixels
            // for three buttons widen each by 3 and shift the first by 1.
            s32 x = ButtonGap + (space % members) / 2;
            for (std::size_t k : line.buttons)
            {
                const recti place(x, y, x + widths[k] + per, y + rowHeight);
                // The positions in the lines refer to measured, which skips members without a
                // font, so they are mapped back to Members here.
                Members[measured[k]]->setRelativePosition(place);
                x = place.LowerRightCorner.X + ButtonGap;
            }
        }
        // A line left without buttons still takes up its row.
        y += rowHeight + ButtonGap;
    }
}

void QVGUIRadioButtonGroup::serializeAttributes(irr::io::IAttributes* out,
                                                irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addInt("MinTextPadding", MinTextPadding);
    out->addInt("ButtonGap", ButtonGap);
    out->addBool("Background", Background);
    out->addColor("BGColor", BGColor);
    out->addInt("MinNumberOfLines", MinNumberOfLines);
    out->addEnum("Layout", Layout, kLayoutNames);
    out->addBool("AutoActivate", AutoActivate);
    out->addBool("IsAutoActivateEvent", IsAutoActivateEvent);
}

void QVGUIRadioButtonGroup::deserializeAttributes(irr::io::IAttributes* in,
                                                  irr::io::SAttributeReadWriteOptions* options)
{
    // The members go first, so a layout run by the base class during loading finds an empty list
    // and returns at once. The list has to be filled again afterwards.
    clearMembers();
    QVGUIElement::deserializeAttributes(in, options);
    MinTextPadding = in->getAttributeAsInt("MinTextPadding");
    ButtonGap = in->getAttributeAsInt("ButtonGap");
    Background = in->getAttributeAsBool("Background");
    BGColor = in->getAttributeAsColor("BGColor");
    MinNumberOfLines = in->getAttributeAsInt("MinNumberOfLines");
    // A missing attribute gives -1, which stands for none of the named layouts.
    Layout = in->existsAttribute("Layout") ? in->getAttributeAsEnumeration("Layout", kLayoutNames) : -1;
    AutoActivate = in->getAttributeAsBool("AutoActivate");
    IsAutoActivateEvent = in->getAttributeAsBool("IsAutoActivateEvent");
}

// --- the radio check-box group -------------------------------------------------------------------------

QVGUIRadioCheckBoxGroup::QVGUIRadioCheckBoxGroup(IElementEnvironment* environment, IGUIElement* parent)
    : QVGUIRadioGroupBase(kRadioCheckBoxGroupType, EGET_RADIO_CHECKBOX_GROUP_CHANGED, environment, parent)
{
}

void QVGUIRadioCheckBoxGroup::markSelected(IQVGUICheckBox* member, bool selected)
{
    // QVGUICheckBox::setChecked is silent, so marking a box does not come back here as another
    // toggle event.
    member->setChecked(selected);
}

bool QVGUIRadioCheckBoxGroup::OnEvent(const irr::SEvent& event)
{
    // The box sends this event from inside its own toggle, so a mark restored here is the state it
    // then reports through its signals.
    if (isEnabled() && event.EventType == irr::EET_GUI_EVENT &&
        event.GUIEvent.EventType == irr::gui::EGET_CHECKBOX_CHANGED && onMemberToggled(event.GUIEvent.Caller))
        return true;
    return QVGUIElement::OnEvent(event);
}

void QVGUIRadioCheckBoxGroup::serializeAttributes(irr::io::IAttributes* out,
                                                  irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addBool("Background", Background);
    out->addColor("BGColor", BGColor);
    out->addBool("AutoActivate", AutoActivate);
    out->addBool("IsAutoActivateEvent", IsAutoActivateEvent);
}

void QVGUIRadioCheckBoxGroup::deserializeAttributes(irr::io::IAttributes* in,
                                                    irr::io::SAttributeReadWriteOptions* options)
{
    // As in the button group, the old members are released and loading leaves the list empty.
    clearMembers();
    QVGUIElement::deserializeAttributes(in, options);
    Background = in->getAttributeAsBool("Background");
    BGColor = in->getAttributeAsColor("BGColor");
    AutoActivate = in->getAttributeAsBool("AutoActivate");
    IsAutoActivateEvent = in->getAttributeAsBool("IsAutoActivateEvent");
}

} // namespace qvgui

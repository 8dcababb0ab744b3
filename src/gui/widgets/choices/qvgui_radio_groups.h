// Two containers that keep exactly one of their members selected: the radio button group (push buttons,
// the selected one pressed with a white caption, in justified rows that fill the group in its automatic
// layout) and the radio check-box group (check boxes, exactly one checked, members keep their places).
// Both can fill their rectangle, select their first member by themselves and tell their parent when the
// user changes the selection. Only the operations below make members: elements a layout places inside a
// group are its children, not its members.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <SColor.h>

#include <vector>

namespace qvgui
{

class IQVGUIButton;
class IQVGUICheckBox;
class QVGUIEnvironment;

constexpr s32 kRadioButtonGroupType = 125;
constexpr s32 kRadioCheckBoxGroupType = 126;
// The GUI events a group sends its parent when the user changed its selection; the element is the new
// member.
constexpr irr::gui::EGUI_EVENT_TYPE EGET_RADIO_BUTTON_GROUP_CHANGED =
    static_cast<irr::gui::EGUI_EVENT_TYPE>(37);
constexpr irr::gui::EGUI_EVENT_TYPE EGET_RADIO_CHECKBOX_GROUP_CHANGED =
    static_cast<irr::gui::EGUI_EVENT_TYPE>(38);

// What both groups share: the member list with one reference each, the selection and its notification,
// and the background.
template <class Member> class QVGUIRadioGroupBase : public QVGUIElement
{
public:
    s32 addMember(Member* member) { return insertMember(static_cast<s32>(Members.size()), member); }
    // -1 for no member; else the index used (beyond the end: appended).
    s32 insertMember(s32 index, Member* member);
    Member* getMember(u32 index) const { return index < Members.size() ? Members[index] : nullptr; }
    s32 indexOfMember(const IGUIElement* member) const;
    bool removeMember(u32 index);
    void removeAllMembers();
    u32 getMemberCount() const { return static_cast<u32>(Members.size()); }
    s32 getSelectedIndex() const { return Selected ? indexOfMember(Selected) : -1; }
    void setSelectedIndex(s32 index) { selectMember(index, false, false); }
    void disableAutoActivate() { AutoActivate = false; }
    bool isAutoActivateEvent() const { return IsAutoActivateEvent; }
    void setBackgroundColor(irr::video::SColor color, bool draw)
    {
        BGColor = color;
        Background = draw;
    }
    void setDrawBackground(bool draw) { Background = draw; }
    // Selects the member at the index and deselects the others; an index out of range changes nothing.
    // With notify, a change of the selected member is sent to the parent.
    void selectMember(s32 index, bool notify, bool automatic);

    ~QVGUIRadioGroupBase() override;
    void draw() override;

    bool getDrawBackground() const { return Background; }
    irr::video::SColor getBackgroundColor() const { return BGColor; }
    bool getAutoActivate() const { return AutoActivate; }

protected:
    QVGUIRadioGroupBase(s32 type, irr::gui::EGUI_EVENT_TYPE changedEvent, IElementEnvironment* environment,
                        IGUIElement* parent);
    // The member takes its part (a radio button becomes a push button).
    virtual void adopt(Member* /*member*/) {}
    virtual void markSelected(Member* member, bool selected) = 0;
    // After the member list changed.
    virtual void membersChanged() {}
    // The member that toggled: the selected one is selected again and the event taken (true); another
    // member becomes the selection and the event goes on (false).
    bool onMemberToggled(IGUIElement* caller);
    void clearMembers();

    bool Background = false;
    irr::video::SColor BGColor{0};
    Member* Selected = nullptr;
    bool AutoActivate = true;
    bool IsAutoActivateEvent = false;
    std::vector<Member*> Members;

private:
    irr::gui::EGUI_EVENT_TYPE ChangedEvent;
};

extern template class QVGUIRadioGroupBase<IQVGUIButton>;
extern template class QVGUIRadioGroupBase<IQVGUICheckBox>;

class QVGUIRadioButtonGroup : public QVGUIRadioGroupBase<IQVGUIButton>
{
public:
    enum ELayout
    {
        Manual = 0,
        MultilineFullText = 1
    };

    QVGUIRadioButtonGroup(QVGUIEnvironment* environment, IGUIElement* parent);

    using QVGUIRadioGroupBase::addMember;
    using QVGUIRadioGroupBase::insertMember;
    // A new button with the caption; none when it could not be made.
    IQVGUIButton* addMember(const stringw& text, s32 id);
    IQVGUIButton* insertMember(s32 index, const stringw& text, s32 id);
    // The automatic layout, when Layout is MultilineFullText.
    void updateLayout();
    void setLayout(s32 layout) { Layout = layout; }
    s32 getLayout() const { return Layout; }
    void setMinNumberOfLines(s32 lines) { MinNumberOfLines = lines; }
    void setMinTextPadding(s32 padding) { MinTextPadding = padding; }
    void setButtonGap(s32 gap) { ButtonGap = gap; }

    bool OnEvent(const irr::SEvent& event) override;
    void updateAbsolutePosition() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

protected:
    void adopt(IQVGUIButton* member) override;
    void markSelected(IQVGUIButton* member, bool selected) override;
    void membersChanged() override { updateLayout(); }

private:
    QVGUIEnvironment* Environment;
    s32 MinTextPadding = 5;
    s32 ButtonGap = 4;
    s32 MinNumberOfLines = 0;
    s32 Layout = MultilineFullText;
};

class QVGUIRadioCheckBoxGroup : public QVGUIRadioGroupBase<IQVGUICheckBox>
{
public:
    QVGUIRadioCheckBoxGroup(IElementEnvironment* environment, IGUIElement* parent);

    bool OnEvent(const irr::SEvent& event) override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

protected:
    void markSelected(IQVGUICheckBox* member, bool selected) override;
};

} // namespace qvgui

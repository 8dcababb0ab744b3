// The two-state control: a box drawn by the skin or as one of two sprites, with a caption to its right,
// toggled by a click or by Return or Space. A user toggle goes to the parent as the engine's
// check-box-changed event, then as "value_changed" ("true" or "false"), then as "checkbox_checked" or
// "checkbox_unchecked"; setters and layouts change the state silently.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "gui/widgets/qvgui_widget_signals.h"

namespace irr::gui
{
class IGUISpriteBank;
}

namespace qvgui
{

constexpr s32 kCheckBoxType = 101;

class IQVGUICheckBox : public QVGUIElement
{
public:
    IQVGUICheckBox(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                   const irr::core::recti& rectangle)
        : QVGUIElement(kCheckBoxType, environment, parent, id, rectangle)
    {
    }

    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() const = 0;
    // The engine sprite bank registered under the name; none for an empty name or an unknown one.
    virtual void setSpriteBank(const stringc& name) = 0;
    virtual void setIconChecked(s32 index) = 0;
    virtual void setIconUnchecked(s32 index) = 0;
};

class QVGUICheckBox : public IQVGUICheckBox
{
public:
    QVGUICheckBox(bool checked, IElementEnvironment* environment, IGUIElement* parent, s32 id,
                  const irr::core::recti& rectangle);
    ~QVGUICheckBox() override;

    void setChecked(bool checked) override { Checked = checked; }
    bool isChecked() const override { return Checked; }
    void setSpriteBank(const stringc& name) override;
    void setIconChecked(s32 index) override { IconChecked = index; }
    void setIconUnchecked(s32 index) override { IconUnchecked = index; }

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    // "true" in any letter case checks the box, anything else unchecks it; silent.
    void setValue(const stringw& value) override;
    void registerSignals() override;
    void unregisterSignals() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    bool isPressed() const { return Pressed; }
    s32 getIconChecked() const { return IconChecked; }
    s32 getIconUnchecked() const { return IconUnchecked; }
    irr::gui::IGUISpriteBank* getSpriteBank() const { return SpriteBank; }

    sigslot::signal0 checkbox_checked;
    sigslot::signal0 checkbox_unchecked;

private:
    NamedSignals ownSignals()
    {
        return {{"checkbox_checked", &checkbox_checked}, {"checkbox_unchecked", &checkbox_unchecked}};
    }
    // Flips the state, tells the parent (which may change it back) and emits the signals of the final state.
    void toggle();
    bool onMouse(const irr::SEvent::SMouseInput& mouse);
    bool onKey(const irr::SEvent::SKeyInput& key);

    bool Pressed = false;
    bool Checked;
    irr::u64 CheckTime = 0;
    s32 IconChecked = -1;
    s32 IconUnchecked = -1;
    stringc IconBankName;
    irr::gui::IGUISpriteBank* SpriteBank = nullptr;
};

} // namespace qvgui

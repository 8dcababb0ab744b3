// A thumb dragged along a groove picks a whole value from 0 to a maximum; a click beside the thumb jumps
// to the value under the pointer or moves by a big step, and the arrow and paging keys move it too. The
// player's changes go to the parent (slider changed) and then out as "value_changed" with the value.
#pragma once

#include "gui/toolkit/qvgui_element.h"

namespace qvgui
{

class QVGUISlider : public QVGUIElement
{
public:
    static constexpr s32 kType = 127;
    static constexpr s32 kDefaultMax = 100;
    static constexpr s32 kDefaultSmallStep = 1;
    // What a step that is not positive becomes.
    static constexpr s32 kFallbackSmallStep = 10;
    static constexpr f32 kDefaultThumbFactor = 0.666f;

    QVGUISlider(IElementEnvironment* environment, IGUIElement* parent);

    s32 getMax() const { return Max; }
    void setMax(s32 max);
    s32 getSmallStep() const { return SmallStep; }
    void setSmallStep(s32 step);
    s32 getBigStep() const { return BigStep; }
    void setBigStep(s32 step) { BigStep = step; }
    s32 getValue() const { return Value; }
    // Clamped to 0 ... max; a change is reported only with notify on and a parent.
    void setValue(s32 value, bool notify);
    bool isHorizontal() const { return Horizontal; }
    void setHorizontal(bool on);
    void setDrawBackground(bool on) { DrawBackground = on; }
    f32 getThumbFactor() const { return ThumbFactor; }
    const irr::core::recti& getThumbRect() const { return ThumbRect; }
    bool isDragging() const { return Dragging; }
    // The value whose thumb is centred on the point.
    s32 valueAt(irr::core::position2di point) const;

    bool OnEvent(const irr::SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    using QVGUIElement::setText;
    // The leading number of the text, without a report.
    void setText(const stringw& text) override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    s32 thumbLength() const;
    f32 unitSize() const;
    void updateThumb();
    bool onGuiInput(const irr::SEvent::SGUIEvent& gui) override;
    bool onMouseInput(const irr::SEvent::SMouseInput& mouse) override;
    bool onKeyInput(const irr::SEvent::SKeyInput& key) override;

    bool Dragging = false;
    s32 GrabValue = 0;
    irr::core::recti ThumbRect;
    bool DrawBackground = false;
    bool Horizontal = true;
    s32 Value = 0;
    s32 Max = kDefaultMax;
    s32 SmallStep = kDefaultSmallStep;
    s32 BigStep = -1;
    f32 ThumbFactor = kDefaultThumbFactor;
};

} // namespace qvgui

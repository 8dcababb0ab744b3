// The toolkit's range control: a track with a thumb whose length follows the page size, scrolled by step,
// page, wheel, keys and drag. User changes reach the parent as EGET_SCROLL_BAR_CHANGED and then the
// "value_changed" signal; setters and layout loading are silent.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <SColor.h>

namespace qvgui
{

class QVGUIButton;
class QVGUIEnvironment;

class IQVGUIScrollBar : public QVGUIElement
{
public:
    using QVGUIElement::QVGUIElement;

    virtual s32 getMax() const = 0;
    virtual void setMax(s32 max) = 0;
    virtual s32 getSmallStep() const = 0;
    virtual void setSmallStep(s32 step) = 0;
    virtual s32 getLargeStep() const = 0;
    virtual void setLargeStep(s32 step) = 0;
    virtual s32 getPos() const = 0;
    virtual void setPos(s32 pos) = 0;
    virtual void setBackgroundOverrideColor(const irr::video::SColor& color) = 0;
    virtual void clearBackgroundOverrideColor() = 0;
    virtual void setPageSize(s32 size) = 0;
    virtual s32 getPageSize() const = 0;
    virtual bool isDragging() const = 0;
};

class QVGUIScrollBar : public IQVGUIScrollBar
{
public:
    static constexpr s32 kType = 114;
    static constexpr s32 kDefaultSmallStep = 10;
    static constexpr s32 kDefaultLargeStep = 50;
    static constexpr s32 kDefaultMinThumbSize = 10;
    static constexpr s32 kDefaultPageSize = 100;
    // Holding the mouse on the track steps at most this often.
    static constexpr u32 kTrackRepeatMs = 200;

    QVGUIScrollBar(bool horizontal, QVGUIEnvironment* environment, IGUIElement* parent, s32 id, bool noClip,
                   const irr::core::recti& rectangle);
    ~QVGUIScrollBar() override;

    s32 getMax() const override { return Max; }
    void setMax(s32 max) override;
    s32 getSmallStep() const override { return SmallStep; }
    void setSmallStep(s32 step) override;
    s32 getLargeStep() const override { return LargeStep; }
    void setLargeStep(s32 step) override;
    s32 getPos() const override { return Pos; }
    void setPos(s32 pos) override;
    void setBackgroundOverrideColor(const irr::video::SColor& color) override;
    void clearBackgroundOverrideColor() override { UseBackgroundOverrideColor = false; }
    void setPageSize(s32 size) override;
    s32 getPageSize() const override { return PageSize; }
    bool isDragging() const override { return Dragging; }

    bool OnEvent(const irr::SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    bool isHorizontal() const { return Horizontal; }
    s32 getMinThumbSize() const { return MinThumbSize; }
    void setMinThumbSize(s32 size);
    // Along the axis, from the element's near edge.
    s32 getThumbCenter() const { return ThumbCenter; }
    s32 getThumbSize() const { return ThumbSize; }
    // Absolute, as last drawn.
    const irr::core::recti& getThumbRect() const { return ThumbRect; }
    QVGUIButton* getUpButton() const { return UpButton; }
    QVGUIButton* getDownButton() const { return DownButton; }

protected:
    // The engine timer's real time in milliseconds; the track auto-repeat runs on it.
    virtual u32 realTimeMs() const;

private:
    // Button size across the axis and the element's extent along it.
    s32 buttonSize() const;
    s32 extent() const;
    void refreshThumb();
    void placeArrowButtons();
    s32 positionAt(s32 x, s32 y) const;
    void startDrag();
    void endDrag();
    // The parent's event and then the signal; the bar stays alive across both.
    void reportChange();
    bool onMouse(const irr::SEvent::SMouseInput& mouse);
    bool onKey(const irr::SEvent::SKeyInput& key);

    QVGUIEnvironment* Environment;
    QVGUIButton* UpButton = nullptr;
    QVGUIButton* DownButton = nullptr;
    irr::core::recti ThumbRect{0, 0, 0, 0};
    bool Dragging = false;
    bool Horizontal;
    bool DraggedByThumb = false;
    bool TrackClick = false;
    s32 Pos = 0;
    s32 Max = 100;
    s32 SmallStep = kDefaultSmallStep;
    s32 LargeStep = kDefaultLargeStep;
    s32 DesiredPos = 0;
    u32 LastChange = 0;
    s32 DragOffset = 0;
    s32 ThumbCenter = 0;
    s32 ThumbSize = 0;
    s32 MinThumbSize = kDefaultMinThumbSize;
    s32 PageSize = kDefaultPageSize;
    bool UseBackgroundOverrideColor = false;
    irr::video::SColor BackgroundOverrideColor{0};
};

} // namespace qvgui

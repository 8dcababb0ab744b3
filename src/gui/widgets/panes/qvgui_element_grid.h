// A container that flows its children into rows (or columns) inside its rectangle with a fixed gap, from
// the left or the right, optionally shrinking itself to what it holds. It owns its children's visibility:
// each frame it shows those it can place and hides the rest. While the first children are scrolled away a
// back arrow shows at the left, and while a child found no room a forward arrow shows at the right;
// resting the mouse on an arrow scrolls by one child every 0.2 s.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <SColor.h>

namespace irr::video
{
class ITexture;
}

namespace qvgui
{

class QVGUIElementGrid : public QVGUIElement
{
public:
    static constexpr s32 kType = 136;
    static constexpr s32 kDefaultPadding = 8;
    static constexpr s32 kArrowWidth = 12;
    // Seconds the mouse rests on an arrow per step.
    static constexpr f32 kHoldStep = 0.2f;

    QVGUIElementGrid(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                     const irr::core::recti& rectangle);
    ~QVGUIElementGrid() override;

    void draw() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    // Places the children inside the clipping rectangle (absolute); true when every child from the first
    // visible one on found room.
    bool layoutChildren(const irr::core::recti& clip);

    s32 getFirstVisibleIndex() const { return FirstVisibleIndex; }
    s32 getContentExtentX() const { return ContentExtentX; }
    s32 getContentExtentY() const { return ContentExtentY; }
    s32 getGridPadding() const { return GridPadding; }
    void setGridPadding(s32 padding) { GridPadding = padding; }
    void setAlignRight(bool on) { AlignRight = on; }
    void setAlignVertical(bool on) { AlignVertical = on; }
    void setStretchToFit(bool on) { StretchToFit = on; }
    void setFixedHorizontalEnd(bool on) { FixedHorizontalEnd = on; }
    void setMaxSize(const irr::core::recti& size) { MaxSize = size; }
    const irr::video::SColorf& getArrowTint() const { return ArrowTint; }
    bool isForwardArrowShown() const { return ForwardArrowShown; }

protected:
    // For a grid of its own type number (the action button grid).
    QVGUIElementGrid(s32 type, IElementEnvironment* environment, IGUIElement* parent, s32 id,
                     const irr::core::recti& rectangle);

private:
    // Draws an arrow at the left (back) or right edge; answers whether the mouse rests on it.
    bool drawArrow(bool back, irr::video::ITexture* image);

    irr::video::ITexture* ArrowLeftImage = nullptr;
    irr::video::ITexture* ArrowRightImage = nullptr;
    f32 BackHoldTime = 0.f;
    f32 ForwardHoldTime = 0.f;
    s32 GridPadding = kDefaultPadding;
    s32 ArrowWidth = kArrowWidth;
    s32 FirstVisibleIndex = 0;
    irr::video::SColorf ArrowTint{1.f, 1.f, 1.f, 1.f};
    irr::core::recti LastAbsoluteRect;
    s32 ContentExtentX = 0;
    s32 ContentExtentY = 0;
    bool AlignRight = false;
    bool AlignVertical = false;
    bool StretchToFit = false;
    bool FixedHorizontalEnd = false;
    irr::core::recti MaxSize;
    // The last layout left a child without room.
    bool ForwardArrowShown = false;
};

} // namespace qvgui

// A rectangle filled with a four-corner colour gradient. Its colours are its own: the element tint does
// not apply. Only the environment's addRectangle builds it.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <SColor.h>

namespace qvgui
{

constexpr s32 kRectangleType = 130;

class IQVGUIRectangle : public QVGUIElement
{
public:
    IQVGUIRectangle(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                    const irr::core::recti& rectangle)
        : QVGUIElement(kRectangleType, environment, parent, id, rectangle)
    {
    }

    virtual void setColors(irr::video::SColor leftUp, irr::video::SColor rightUp, irr::video::SColor leftDown,
                           irr::video::SColor rightDown) = 0;
};

class QVGUIRectangle : public IQVGUIRectangle
{
public:
    using IQVGUIRectangle::IQVGUIRectangle;

    void setColors(irr::video::SColor leftUp, irr::video::SColor rightUp, irr::video::SColor leftDown,
                   irr::video::SColor rightDown) override;
    void draw() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    // Upper left, upper right, lower left, lower right.
    const irr::video::SColor* getColors() const { return Colors; }

private:
    irr::video::SColor Colors[4] = {
        irr::video::SColor(255, 255, 255, 255), irr::video::SColor(255, 255, 255, 255),
        irr::video::SColor(255, 255, 255, 255), irr::video::SColor(255, 255, 255, 255)};
};

} // namespace qvgui

// A strip across the full width of its parent, stacked below the full-width strips already at the parent's
// top, carrying buttons placed from left to right. Presses on its empty parts reach nothing beneath.
#pragma once

#include "gui/toolkit/qvgui_element.h"

namespace qvgui
{

class IQVGUIButton;
class QVGUIButton;

constexpr s32 kToolBarType = 120;

class IQVGUIToolBar : public QVGUIElement
{
public:
    IQVGUIToolBar(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                  const irr::core::recti& rectangle)
        : QVGUIElement(kToolBarType, environment, parent, id, rectangle)
    {
    }

    virtual QVGUIButton* addButton(s32 id, const stringw& text, const stringw& tooltip,
                                   irr::video::ITexture* image = nullptr,
                                   irr::video::ITexture* pressedImage = nullptr, bool isPushButton = false,
                                   bool useAlphaChannel = false) = 0;
};

class QVGUIToolBar : public IQVGUIToolBar
{
public:
    QVGUIToolBar(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                 const irr::core::recti& rectangle);

    QVGUIButton* addButton(s32 id, const stringw& text, const stringw& tooltip,
                           irr::video::ITexture* image = nullptr,
                           irr::video::ITexture* pressedImage = nullptr, bool isPushButton = false,
                           bool useAlphaChannel = false) override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void updateAbsolutePosition() override;

    s32 getButtonX() const { return ButtonX; }

private:
    s32 ButtonX = 5;
};

} // namespace qvgui

// The pane the tooltip and the news viewer draw: the skin's standard button pane over the element and,
// with a picture, a sunken frame with the whole picture drawn into its place, all tinted with the element
// and clipped to it. The frame and the place are relative to the element.
#pragma once

#include "gui/toolkit/qvgui_element.h"

namespace irr::video
{
class ITexture;
class IVideoDriver;
}

namespace qvgui
{

class IQVGUISkin;

void drawPicturePane(QVGUIElement& element, IQVGUISkin& skin, irr::video::IVideoDriver* driver,
                     irr::video::ITexture* picture, const irr::core::recti& frame, const irr::core::recti& place);

} // namespace qvgui

// Records what a skin paints instead of drawing it.
#pragma once

#include "gui/qvgui_skin_painter.h"

#include <vector>

struct PaintedRect
{
    irr::core::recti rect;
    // Upper left, upper right, lower left, lower right; all four alike for a fill.
    irr::video::SColor corners[4];
    bool gradient = false;
    bool clipped = false;
    irr::core::recti clip;
};

class SkinPainterRecorder : public qvgui::ISkinPainter
{
public:
    explicit SkinPainterRecorder(std::vector<PaintedRect>& painted) : Painted(painted) {}

    void fill(const irr::core::recti& rect, irr::video::SColor color, const irr::core::recti* clip) override
    {
        Painted.push_back({rect, {color, color, color, color}, false, clip != nullptr, clip ? *clip : rect});
    }
    void gradient(const irr::core::recti& rect, irr::video::SColor upperLeft, irr::video::SColor upperRight,
                  irr::video::SColor lowerLeft, irr::video::SColor lowerRight,
                  const irr::core::recti* clip) override
    {
        Painted.push_back({rect,
                           {upperLeft, upperRight, lowerLeft, lowerRight},
                           true,
                           clip != nullptr,
                           clip ? *clip : rect});
    }

private:
    std::vector<PaintedRect>& Painted;
};

// Records what a skin paints instead of drawing it.
#pragma once

#include "gui/skin/qvgui_skin_painter.h"

#include <vector>

struct PaintedRect
{
    irr::core::recti rect;
    // Upper left, upper right, lower left, lower right; all four alike for a fill or a texture piece.
    irr::video::SColor corners[4];
    bool gradient = false;
    // For a texture piece: the texture and its source rectangle.
    irr::video::ITexture* texture = nullptr;
    irr::core::recti source;
    // Tells a clip equal to the rectangle from no clip at all, since clip holds the rectangle
    // itself when none was given.
    bool clipped = false;
    irr::core::recti clip;
};

class SkinPainterRecorder : public qvgui::ISkinPainter
{
public:
    // Records go to the caller's list, which must outlive the recorder and can still be read when
    // the painter is gone.
    explicit SkinPainterRecorder(std::vector<PaintedRect>& painted) : Painted(painted) {}

    void fill(const irr::core::recti& rect, irr::video::SColor color, const irr::core::recti* clip) override
    {
        Record(rect, {color, color, color, color}, clip).gradient = false;
    }
    void gradient(const irr::core::recti& rect, irr::video::SColor upperLeft, irr::video::SColor upperRight,
                  irr::video::SColor lowerLeft, irr::video::SColor lowerRight,
                  const irr::core::recti* clip) override
    {
        Record(rect, {upperLeft, upperRight, lowerLeft, lowerRight}, clip).gradient = true;
    }
    void image(irr::video::ITexture* texture, const irr::core::recti& destination,
               const irr::core::recti& source, const irr::core::recti* clip,
               irr::video::SColor color) override
    {
        // The reference points into the list and holds only until the next record is added, so the
        // piece is completed right here.
        PaintedRect& piece = Record(destination, {color, color, color, color}, clip);
        piece.texture = texture;
        piece.source = source;
    }

private:
    // Each caller passes four corners, in the order of PaintedRect::corners; a fifth would be
    // written past the array.
    PaintedRect& Record(const irr::core::recti& rect, std::initializer_list<irr::video::SColor> corners,
                        const irr::core::recti* clip)
    {
        PaintedRect painted;
        painted.rect = rect;
        int corner = 0;
        for (irr::video::SColor color : corners)
            painted.corners[corner++] = color;
        painted.clipped = clip != nullptr;
        // The clip is copied, so the record stays good after the caller's rectangle is gone.
        painted.clip = clip ? *clip : rect;
        Painted.push_back(painted);
        return Painted.back();
    }

    std::vector<PaintedRect>& Painted;
};

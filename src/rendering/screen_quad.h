// A quad over the whole render target, drawn with a shader material that its user sets: the vertex shader
// takes the positions as clip-space coordinates. The post processor and the screen effects draw their
// full-screen passes with it.
#pragma once

#include <irrlicht.h>

class CScreenQuad
{
public:
    CScreenQuad();
    virtual ~CScreenQuad() = default;

    // Draws the quad with its material and an identity world transformation, keeping the driver's view
    // and projection. Profiled under "(screenquad)->1".
    virtual void render(irr::video::IVideoDriver* driver);
    virtual irr::video::SMaterial& getMaterial() { return material_; }
    // The colour of all four corners.
    virtual void setColour(irr::video::SColor colour);

    const irr::video::S3DVertex* vertices() const { return vertices_; }

private:
    irr::video::S3DVertex vertices_[4];
    irr::video::SMaterial material_;
};

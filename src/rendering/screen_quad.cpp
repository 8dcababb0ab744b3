/*
 * Draws two triangles over the target and times the stages of the drawing. The constructor fixes
 * the corners in the -1 to 1 range and the material flags; render then sets material and
 * transform, picks the vertices by driver type and puts view and projection back. The stages sit
 * in scopes of their own, because a StepMark closes its mark when destroyed.
 */
#include "rendering/screen_quad.h"

#include "core/profiler.h"

#include <string>

using irr::video::S3DVertex;

namespace
{

// Both triangles run clockwise with Y up: bottom left, top left, bottom right, then bottom right,
// top left, top right.
constexpr irr::u16 kIndices[6] = {0, 2, 1, 1, 2, 3};

// One step of the quad's drawing under its label while profiling is on; the driver completes the step's
// drawing before the mark closes, so the time is the step's own.
class StepMark
{
public:
    // The profiler state is read once, so an opened mark is closed even when profiling is switched
    // off before the step ends.
    StepMark(irr::video::IVideoDriver* driver, const char* step) : driver_(driver), on_(profiler::IsEnabled())
    {
        if (on_)
        {
            label_ = std::string("(screenquad)->") + step;
            profiler::Mark(label_, true);
        }
    }
    ~StepMark()
    {
        if (!on_)
            return;
        if (driver_)
            driver_->flushCommands();
        profiler::Mark(label_, false);
    }
    StepMark(const StepMark&) = delete;
    StepMark& operator=(const StepMark&) = delete;

private:
    irr::video::IVideoDriver* driver_;
    bool on_;
    std::string label_;
};

} // namespace

CScreenQuad::CScreenQuad()
{
    const irr::video::SColor white(0xFFFFFFFF);
    // V runs against Y: the bottom corners take V 1 and the top ones V 0.
    vertices_[0] = S3DVertex(-1, -1, 0, 0, 0, 1, white, 0, 1);
    vertices_[1] = S3DVertex(1, -1, 0, 0, 0, 1, white, 1, 1);
    vertices_[2] = S3DVertex(-1, 1, 0, 0, 0, 1, white, 0, 0);
    vertices_[3] = S3DVertex(1, 1, 0, 0, 0, 1, white, 1, 0);
    material_.Wireframe = false;
    material_.Lighting = false;
    material_.ZWriteEnable = false;
}

void CScreenQuad::setColour(irr::video::SColor colour)
{
    for (S3DVertex& vertex : vertices_)
        vertex.Color = colour;
}

void CScreenQuad::render(irr::video::IVideoDriver* driver)
{
    StepMark whole(driver, "1");
    {
        StepMark step(driver, "1.1");
        if (!driver)
            return;
    }
    irr::core::matrix4 view;
    irr::core::matrix4 projection;
    {
        StepMark step(driver, "1.2");
        view = driver->getTransform(irr::video::ETS_VIEW);
        projection = driver->getTransform(irr::video::ETS_PROJECTION);
    }
    {
        StepMark step(driver, "1.3");
        driver->setMaterial(material_);
        driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    }
    const irr::video::E_DRIVER_TYPE type = driver->getDriverType();
    if (type == irr::video::EDT_DIRECT3D8 || type == irr::video::EDT_DIRECT3D9)
    {
        // Direct3D 9 samples texel centres half a pixel off the pixel grid.
        S3DVertex aligned[4];
        {
            StepMark step(driver, "1.4");
            const irr::core::dimension2du size = driver->getCurrentRenderTargetSize();
            // Clip space is 2 units wide, so half a pixel is 1 / width: 800 pixels give a shift of
            // -0.00125. A zero size gives no shift instead of a division by zero.
            const float dx = size.Width ? -1.f / float(size.Width) : 0.f;
            const float dy = size.Height ? 1.f / float(size.Height) : 0.f;
            for (int i = 0; i < 4; ++i)
            {
                // The shift goes into a copy; added to vertices_ it would build up with each call.
                aligned[i] = vertices_[i];
                aligned[i].Pos.X += dx;
                aligned[i].Pos.Y += dy;
            }
        }
        StepMark step(driver, "1.5");
        driver->drawVertexPrimitiveList(aligned, 4, kIndices, 2, irr::video::EVT_STANDARD,
                                        irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
    }
    else
    {
        StepMark step(driver, "1.6");
        driver->drawVertexPrimitiveList(vertices_, 4, kIndices, 2, irr::video::EVT_STANDARD,
                                        irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
    }
    StepMark step(driver, "1.7");
    driver->setTransform(irr::video::ETS_VIEW, view);
    driver->setTransform(irr::video::ETS_PROJECTION, projection);
}

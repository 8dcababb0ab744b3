// The two rectangle primitives the skins draw with. The default paints through the video driver; tests
// put a recorder in its place to see what a skin drew.
#pragma once

#include <SColor.h>
#include <rect.h>

namespace irr::video
{
class IVideoDriver;
}

namespace qvgui
{

class ISkinPainter
{
public:
    virtual ~ISkinPainter() = default;
    virtual void fill(const irr::core::recti& rect, irr::video::SColor color,
                      const irr::core::recti* clip) = 0;
    // Four corners: upper left, upper right, lower left, lower right.
    virtual void gradient(const irr::core::recti& rect, irr::video::SColor upperLeft,
                          irr::video::SColor upperRight, irr::video::SColor lowerLeft,
                          irr::video::SColor lowerRight, const irr::core::recti* clip) = 0;
};

class DriverSkinPainter : public ISkinPainter
{
public:
    explicit DriverSkinPainter(irr::video::IVideoDriver* driver) : Driver(driver) {}
    void fill(const irr::core::recti& rect, irr::video::SColor color, const irr::core::recti* clip) override;
    void gradient(const irr::core::recti& rect, irr::video::SColor upperLeft, irr::video::SColor upperRight,
                  irr::video::SColor lowerLeft, irr::video::SColor lowerRight,
                  const irr::core::recti* clip) override;

private:
    irr::video::IVideoDriver* Driver;
};

} // namespace qvgui

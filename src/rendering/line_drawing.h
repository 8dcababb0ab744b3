// Immediate 3D drawing for the 3D galaxy map: links as ribbons that face the eye and fade out towards both
// edges, and rectangles that face along a viewing direction. Both hand their vertices straight to the
// driver and keep no scene nodes. Main thread only.
#pragma once

#include <irrlicht.h>

namespace rendering
{

// A ribbon four band widths across, centred on the line from start to end and turned to face the eye:
// transparent outer edges, the band colour between and the centre colour on the line. Sets its own
// material (additive colour) but not the world transformation.
void DrawGlowLine3D(irr::video::IVideoDriver* driver, const irr::core::vector3df& start,
                    const irr::core::vector3df& end, const irr::core::vector3df& eye, irr::f32 bandWidth,
                    irr::video::SColor bandColour, irr::video::SColor centreColour);

// A rectangle of the given half-size centred on centre, facing along the view from origin to target with
// its width level and its texture upright; colours of the lower-left, lower-right, upper-left and
// upper-right corners as the viewer sees them. The caller sets material and world transformation first.
void DrawFacingQuad3D(irr::video::IVideoDriver* driver, const irr::video::SColor colours[4],
                      const irr::core::vector3df& centre, const irr::core::vector3df& viewOrigin,
                      const irr::core::vector3df& viewTarget, irr::f32 halfWidth, irr::f32 halfHeight);

} // namespace rendering

/*
 * Basic plane vector arithmetic; rotation takes both its sine and cosine from FastSin.
 */
#include "model/math/vec2d.h"

#include "core/geometry.h"

#include <cmath>

double Vec2d::Length() const
{
    return std::sqrt(x * x + y * y);
}

Vec2d Vec2d::normalized() const
{
    const double length = Length();
    if (length == 0.0)
        return {1.0, 0.0};
    return {x / length, y / length};
}

Vec2d Vec2d::Scaled(double s) const
{
    const double inverse = 1.0 / s;
    return {x * inverse, y * inverse};
}

Vec2d Vec2d::RotatedBy(double angle) const
{
    // cos(a) equals sin(pi/2 - a). A quarter turn takes (1, 0) to about (0, -1).
    const double c = FastSin(1.5707963267948966 - angle);
    const double s = FastSin(angle);
    return {x * c + y * s, y * c - x * s};
}

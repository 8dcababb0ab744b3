// Two doubles in the plane of space, for the geometry of space objects.
#pragma once

struct Vec2d
{
    double x = 0.0;
    double y = 0.0;

    double Length() const;
    // The unit vector; (1, 0) for the zero vector.
    Vec2d normalized() const;
    // Divided by s.
    Vec2d Scaled(double s) const;
    // Turned by -angle, with the table's sine.
    Vec2d RotatedBy(double angle) const;
};

inline double LengthSq(const Vec2d& v)
{
    return v.x * v.x + v.y * v.y;
}

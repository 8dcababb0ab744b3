// Angle constants of the space-object code. The "F" forms are the values rounded to float precision and
// widened again, as the headings on the wire and the pull and height curves use them.
#pragma once

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPiF = 3.1415927410125732;
inline constexpr double kHalfPiF = 1.5707963705062866;
inline constexpr double kTwoPiF = 6.2831854820251465;

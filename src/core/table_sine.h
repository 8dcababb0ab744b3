// A sine read from a table of 32768 64-bit entries over one turn, the turn taken as 2 pi in 32-bit float.
// The engine's own table (irr::core::tableSine) keeps 32-bit entries of the exact turn and takes a 32-bit
// angle; the client's rotation readings need these entries and this index rule, so both exist.
#pragma once

// The sine of the angle (radians); a negative angle gives the negated sine of its opposite, and angles of
// a turn and more wrap around the table.
double TableSine(double angle);

// Sine and cosine from a table of 32768 entries over one turn: what the engine's rotation
// matrices use, trading about 2e-4 radians of resolution for a table read.

#ifndef __QV_TABLE_SINE_H_INCLUDED__
#define __QV_TABLE_SINE_H_INCLUDED__

#include "irrTypes.h"

namespace irr
{
namespace core
{

//! The sine of x (radians) read from the table; x below 0 gives the negated sine of -x.
f32 tableSine(f32 x);

//! The cosine of x (radians): the table sine of x + pi/2.
f32 tableCosine(f32 x);

} // end namespace core
} // end namespace irr

#endif

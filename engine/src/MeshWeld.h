// The portable mesh simplification: a copy of a mesh buffer with nearly equal vertices welded, its
// degenerate triangles dropped and its vertices in the order the triangles first use them. It never
// reduces the vertex count beyond the weld, which is what the low-poly jobs ask for.

#ifndef __QV_MESH_WELD_H_INCLUDED__
#define __QV_MESH_WELD_H_INCLUDED__

#include "irrTypes.h"

namespace irr
{
namespace scene
{

class IMeshBuffer;

//! Vertices whose every coordinate differs by at most this much are welded.
const f32 WELD_EPSILON = 0.01f;

//! Whether source can be simplified into destination: both of one vertex type that the
//! simplification knows and with 16-bit indices. Logs why not when it cannot.
bool canSimplifyInto(const IMeshBuffer* source, const IMeshBuffer* destination);

//! Appends the welded copy of the source's part to draw to the destination.
/** The destination must have the source's vertex type and both 16-bit indices; otherwise the
destination is left as it was and false returned. An empty source appends nothing. */
bool appendWeldedCopy(const IMeshBuffer* source, IMeshBuffer* destination);

} // end namespace scene
} // end namespace irr

#endif

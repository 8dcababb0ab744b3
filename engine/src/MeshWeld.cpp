/*
 * Copies the drawn part of a mesh buffer while merging vertices that are nearly equal in all their
 * attributes. The public entry point first checks that both buffers have the same known vertex
 * type and 16-bit indices, then picks the template instance for that type; the raw casts inside
 * the template depend on those checks. The template walks the triangles, maps each source vertex
 * to a merged one through a hash grid over positions, and collects the result in local vectors.
 * The destination is touched only at the end, by a single append.
 */
#include "MeshWeld.h"
#include "IMeshBuffer.h"
#include "os.h"

#include <cmath>
#include <unordered_map>
#include <vector>

namespace irr
{
namespace scene
{

namespace
{

// The limit itself still counts as near. A NaN on either side compares false, so such a vertex
// never merges with another.
bool near(f32 a, f32 b)
{
	return std::fabs(a - b) <= WELD_EPSILON;
}

bool near(const core::vector3df& a, const core::vector3df& b)
{
	return near(a.X, b.X) && near(a.Y, b.Y) && near(a.Z, b.Z);
}

bool near(const core::vector2df& a, const core::vector2df& b)
{
	return near(a.X, b.X) && near(a.Y, b.Y);
}

bool weldable(const video::S3DVertex& a, const video::S3DVertex& b)
{
	return near(a.Pos, b.Pos) && near(a.Normal, b.Normal) && a.Color == b.Color && near(a.TCoords, b.TCoords);
}

// The casts to the base vertex type select the overload for the shared members; without them the
// call would choose this same function and recurse without end.
bool weldable(const video::S3DVertex2TCoords& a, const video::S3DVertex2TCoords& b)
{
	return weldable((const video::S3DVertex&)a, (const video::S3DVertex&)b) && near(a.TCoords2, b.TCoords2);
}

bool weldable(const video::S3DVertex3TCoords& a, const video::S3DVertex3TCoords& b)
{
	return weldable((const video::S3DVertex2TCoords&)a, (const video::S3DVertex2TCoords&)b)
		&& near(a.TCoords3, b.TCoords3);
}

// Goes through the two-coordinate base, so the third set has to be compared here as well as the
// fourth.
bool weldable(const video::S3DVertex4TCoords& a, const video::S3DVertex4TCoords& b)
{
	return weldable((const video::S3DVertex2TCoords&)a, (const video::S3DVertex2TCoords&)b)
		&& near(a.TCoords3, b.TCoords3) && near(a.TCoords4, b.TCoords4);
}

bool weldable(const video::S3DVertexTangents& a, const video::S3DVertexTangents& b)
{
	return weldable((const video::S3DVertex&)a, (const video::S3DVertex&)b) && near(a.Tangent, b.Tangent)
		&& near(a.Binormal, b.Binormal);
}

//! The grid cell of a position: candidates for a weld are looked for in the same cell only, so
//! a pair straddling a cell border stays apart, which costs a vertex and nothing else.
u64 cellOf(const core::vector3df& position)
{
	const f64 size = WELD_EPSILON * 2.0;
	// The detour through s64 is needed because converting a negative floating value straight to an
	// unsigned type is undefined. With cells 0.02 wide, X = 0.05 falls in cell 2 and X = -0.01 in
	// cell -1, which the mask turns into 0x1FFFFF. Each axis keeps 21 bits, so the three fit in
	// 63. Positions 2097152 cells apart share a key, which is harmless because weldable still
	// compares the real coordinates.
	const u64 x = (u64)(s64)std::floor(position.X / size) & 0x1FFFFF;
	const u64 y = (u64)(s64)std::floor(position.Y / size) & 0x1FFFFF;
	const u64 z = (u64)(s64)std::floor(position.Z / size) & 0x1FFFFF;
	return (x << 42) | (y << 21) | z;
}

template <class V>
void appendWelded(const IMeshBuffer* source, IMeshBuffer* destination)
{
	const V* vertices = static_cast<const V*>(source->getVertices());
	const u16* indices = source->getIndices();
	const u32 vertexCount = source->getVertexCountToDraw();
	// Rounds down to whole triangles: 8 indices give 6, so the loop below can read three at a
	// time.
	const u32 indexCount = source->getIndexCountToDraw() / 3 * 3;

	std::vector<V> welded;
	std::vector<u16> weldedIndices;
	std::vector<s32> slotOf(vertexCount, -1); // source vertex -> welded vertex
	std::unordered_multimap<u64, u16> cells;
	welded.reserve(vertexCount);
	weldedIndices.reserve(indexCount);

	// vertices enter in the order the triangles first use them, which suits the vertex cache
	auto weldedIndex = [&](u16 index) -> u16 {
		// Each source vertex is resolved once; later uses take the stored slot, so shared vertices
		// stay shared.
		if (slotOf[index] >= 0)
			return (u16)slotOf[index];
		const V& vertex = vertices[index];
		const u64 cell = cellOf(vertex.Pos);
		auto range = cells.equal_range(cell);
		for (auto it = range.first; it != range.second; ++it)
		{
			// Candidates are compared with the vertex that opened the slot, not with those merged
			// into it later, so merging does not creep along a chain. For X values 0.000, 0.008
			// and 0.016, met in that order and otherwise equal, the second joins the first and the
			// third gets a slot of its own.
			if (weldable(welded[it->second], vertex))
				return (u16)(slotOf[index] = it->second);
		}
		// This fits 16 bits: each source vertex adds at most one slot, and a u16 index can name no
		// more than 65536 of them.
		const u16 added = (u16)welded.size();
		welded.push_back(vertex);
		cells.emplace(cell, added);
		slotOf[index] = added;
		return added;
	};

	for (u32 i = 0; i < indexCount; i += 3)
	{
		// Must come before the lookups, since slotOf and the drawn vertices have only vertexCount
		// elements.
		if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
			continue; // a triangle reaching past the part to draw is not part of it
		const u16 a = weldedIndex(indices[i]);
		const u16 b = weldedIndex(indices[i + 1]);
		const u16 c = weldedIndex(indices[i + 2]);
		if (a == b || b == c || a == c)
			continue; // welded flat: draws nothing
		weldedIndices.push_back(a);
		weldedIndices.push_back(b);
		weldedIndices.push_back(c);
	}

	if (!welded.empty())
		destination->append(welded.data(), (u32)welded.size(), weldedIndices.data(), (u32)weldedIndices.size());
}

} // end anonymous namespace


bool canSimplifyInto(const IMeshBuffer* source, const IMeshBuffer* destination)
{
	if (source->getVertexType() != destination->getVertexType())
	{
		os::Printer::log("Cannot simplify a mesh buffer into one of another vertex type", ELL_ERROR);
		return false;
	}
	if (source->getIndexType() != video::EIT_16BIT || destination->getIndexType() != video::EIT_16BIT)
	{
		os::Printer::log("Cannot simplify a mesh buffer with 32-bit indices", ELL_ERROR);
		return false;
	}
	// The types were found equal above, so testing the source covers the destination too.
	switch (source->getVertexType())
	{
	case video::EVT_STANDARD:
	case video::EVT_2TCOORDS:
	case video::EVT_3TCOORDS:
	case video::EVT_4TCOORDS:
	case video::EVT_TANGENTS:
		return true;
	default:
		os::Printer::log("Cannot simplify a mesh buffer of this vertex type", ELL_ERROR);
		return false;
	}
}


bool appendWeldedCopy(const IMeshBuffer* source, IMeshBuffer* destination)
{
	if (!canSimplifyInto(source, destination))
		return false;
	// Nothing to draw counts as success, unlike a refused pair of buffers.
	if (source->getVertexCountToDraw() == 0 || source->getIndexCountToDraw() == 0)
		return true;

	switch (source->getVertexType())
	{
	case video::EVT_STANDARD: appendWelded<video::S3DVertex>(source, destination); break;
	case video::EVT_2TCOORDS: appendWelded<video::S3DVertex2TCoords>(source, destination); break;
	case video::EVT_3TCOORDS: appendWelded<video::S3DVertex3TCoords>(source, destination); break;
	case video::EVT_4TCOORDS: appendWelded<video::S3DVertex4TCoords>(source, destination); break;
	case video::EVT_TANGENTS: appendWelded<video::S3DVertexTangents>(source, destination); break;
	default: break; // refused above
	}
	return true;
}

} // end namespace scene
} // end namespace irr

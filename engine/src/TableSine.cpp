#include "TableSine.h"

#include <cmath>

namespace irr
{
namespace core
{
namespace
{
const u32 TABLE_SIZE = 32768;
const u32 TABLE_MASK = TABLE_SIZE - 1;
// Table entries per radian: 32768 / 2pi.
const f32 ENTRIES_PER_RADIAN = 5215.189f;

struct SineTable
{
	f32 Values[TABLE_SIZE];

	SineTable()
	{
		for (u32 i = 0; i < TABLE_SIZE; ++i)
			Values[i] = (f32)std::sin(i * 2.0 * 3.14159265358979323846 / TABLE_SIZE);
	}
};

const SineTable& table()
{
	// Filled on first use; never destroyed, so rotations during static destruction still work.
	static const SineTable* const Table = new SineTable;
	return *Table;
}
} // end namespace

f32 tableSine(f32 x)
{
	if (x < 0.f)
		return -tableSine(-x);
	const f32 scaled = x * ENTRIES_PER_RADIAN;
	// Beyond what a 64-bit integer holds (or not a number) there is no meaningful angle left.
	if (!(scaled < 9.0e18f))
		return 0.f;
	// Through a 64-bit integer: a 32-bit conversion of large angles would overflow before the mask.
	const s64 index = (s64)scaled;
	return table().Values[index & TABLE_MASK];
}

f32 tableCosine(f32 x)
{
	return tableSine(x + 1.5707963267948966f);
}

} // end namespace core
} // end namespace irr

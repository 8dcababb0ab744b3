/*
 * Gives each name its position in an append-only list as its id, found again by linear search.
 */
#include "ShaderConstantNames.h"

#include "os.h"

namespace irr
{
namespace video
{

u8 ShaderConstantNames::idOf(const c8* name, u8 noId)
{
	if (!name)
		return noId;
	for (u32 i = 0; i < Names.size(); ++i)
		if (Names[i] == name)
			return (u8)i;
	// noId is also the limit: with 255, ids run from 0 to 254.
	if (Names.size() >= noId)
	{
		os::Printer::log("No shader constant id left for", name, ELL_ERROR);
		return noId;
	}
	Names.push_back(name);
	return (u8)(Names.size() - 1);
}


const c8* ShaderConstantNames::nameOf(u8 id) const
{
	return id < Names.size() ? Names[id].c_str() : 0;
}

} // end namespace video
} // end namespace irr

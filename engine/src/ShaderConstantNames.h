// The shader-constant names of a driver: each name gets an 8-bit id at its first request, kept for
// the driver's life, so that constants are set by id without comparing texts per call.

#ifndef __QV_SHADER_CONSTANT_NAMES_H_INCLUDED__
#define __QV_SHADER_CONSTANT_NAMES_H_INCLUDED__

#include "irrArray.h"
#include "irrString.h"

namespace irr
{
namespace video
{

class ShaderConstantNames
{
public:
	//! The id of name (exact, case-sensitive), made at the first request; noId for a null name
	//! or, with a log line, when every id is taken.
	u8 idOf(const c8* name, u8 noId);
	//! The name of an id, or 0 for an id that names nothing.
	const c8* nameOf(u8 id) const;

private:
	core::array<core::stringc> Names;
};

} // end namespace video
} // end namespace irr

#endif

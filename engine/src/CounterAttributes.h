// Attributes some of which are counters kept in plain members: code that counts writes the member,
// and whoever reads or writes the attribute by name reaches the same member. Counting in a frame
// thus looks nothing up by name.

#ifndef __QV_COUNTER_ATTRIBUTES_H_INCLUDED__
#define __QV_COUNTER_ATTRIBUTES_H_INCLUDED__

#include "CAttributes.h"

namespace irr
{
namespace io
{

class CCounterAttributes : public CAttributes
{
public:
	//! Adds an int attribute that reads and writes the counter; the counter outlives the attribute.
	void bindCounter(const c8* name, s32& counter);
};

} // end namespace io
} // end namespace irr

#endif

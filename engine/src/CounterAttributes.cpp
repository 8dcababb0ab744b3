/*
 * Provides int attributes whose getters and setters go straight to a bound s32, so that a count
 * changed in plain code and a lookup by name agree.
 */
#include "CounterAttributes.h"
#include "CAttributeImpl.h"

namespace irr
{
namespace io
{

namespace
{

class CCounterAttribute : public CIntAttribute
{
public:
	CCounterAttribute(const c8* name, s32& counter) : CIntAttribute(name, counter), Counter(counter) {}

	virtual s32 getInt() { return Counter; }
	virtual f32 getFloat() { return (f32)Counter; }
	virtual bool getBool() { return Counter != 0; }
	virtual core::stringw getStringW() { return core::stringw(Counter); }
	virtual void setInt(s32 value) { Counter = value; }
	// Truncates towards zero: 2.9 stores 2.
	virtual void setFloat(f32 value) { Counter = (s32)value; }
	using CIntAttribute::setString;
	// Text without a leading number stores 0.
	virtual void setString(const char* text) { Counter = atoi(text); }

private:
	s32& Counter;
};

} // end anonymous namespace


void CCounterAttributes::bindCounter(const c8* name, s32& counter)
{
	// The list owns the attribute, not the counter.
	Attributes.push_back(new CCounterAttribute(name, counter));
}

} // end namespace io
} // end namespace irr

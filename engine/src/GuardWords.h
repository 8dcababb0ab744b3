// Guard words: 32-bit marks that tell a live engine object from a destroyed one. They read
// EGW_LIVE from construction until the destructor writes EGW_DESTROYED. Both the write and the
// read go through a volatile access: the compiler would otherwise drop the stores of a destructor
// as dead, and fold the reads of a live object.

#ifndef __QV_GUARD_WORDS_H_INCLUDED__
#define __QV_GUARD_WORDS_H_INCLUDED__

#include "irrTypes.h"

namespace irr
{

const u32 EGW_LIVE = 0x55555555u;
const u32 EGW_DESTROYED = 0xAAAAAAAAu;

inline void writeGuardWord(u32& word, u32 value)
{
	*static_cast<volatile u32*>(&word) = value;
}

inline bool isGuardWordLive(const u32& word)
{
	return *static_cast<const volatile u32*>(&word) == EGW_LIVE;
}

} // end namespace irr

#endif

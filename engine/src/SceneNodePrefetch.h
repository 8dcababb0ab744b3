// The walks of a frame over many scene nodes ask the processor for the memory of the nodes a few
// steps ahead. Nodes lie apart in memory, a walk reads a few lines of each and does little with
// them: without the hint every node's first read waits for memory, one node after another, and on
// a machine whose memory is slow to answer (a virtual machine with a shared cache) that wait is
// most of the frame. The processor follows only so many reads at a time, so each walk asks for the
// lines it reads and no others (ISceneNode's prefetch functions).

#ifndef __QV_SCENE_NODE_PREFETCH_H_INCLUDED__
#define __QV_SCENE_NODE_PREFETCH_H_INCLUDED__

#include "irrTypes.h"

#include <stdint.h>

namespace irr
{
namespace scene
{

//! How many nodes ahead a walk asks for a node's own lines.
const u32 NODE_LINES_AHEAD = 8;

//! How many nodes ahead a walk that registers or draws asks a node for what it reads apart from
//! its own lines (ISceneNode::prefetchFrameData): by then the lines that say where it is are there.
const u32 FRAME_DATA_AHEAD = 4;

//! The bytes of a derived class's own fields, which follow the base node's, that registration and
//! drawing ask for: the mesh nodes keep the fields their frame reads first.
const u32 DERIVED_FRAME_BYTES = 128;

//! Asks for the line that holds the address. An asm statement on x86, which GCC keeps: with
//! __builtin_prefetch, a function that does nothing else counts as one without effects, and GCC
//! drops the calls of it that it does not inline.
inline void prefetchLine(const void* address)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
	asm volatile("prefetcht0 %0" : : "m"(*(const char*)address));
#else
	__builtin_prefetch(address);
#endif
}

//! Asks for every line that holds one of the bytes from the address on. A prefetch never faults:
//! the memory need not belong to a live object, nor the bytes to one object. A step of a line from
//! the first byte, and the last byte: a count the compiler knows for the walks' constant spans, so
//! the loop unrolls (a line asked for twice costs nothing more).
inline void prefetchBytes(const void* from, u32 bytes)
{
	const uintptr_t first = (uintptr_t)from;
	for (u32 offset = 0; offset < bytes; offset += 64)
		prefetchLine((const void*)(first + offset));
	if (bytes > 0)
		prefetchLine((const void*)(first + bytes - 1));
}

//! Asks for every line that holds a byte of [from, to).
inline void prefetchSpan(const void* from, const void* to)
{
	prefetchBytes(from, (u32)((const char*)to - (const char*)from));
}

//! A walk's prefetch for the nodes it does not ask anything of.
struct PrefetchNothing
{
	template <class Node>
	void operator()(const Node*) const {}
};

} // end namespace scene
} // end namespace irr

#endif

// The children of a scene node: an array of slots in which a removed child leaves an empty slot.
// Walks read the array by index, so children may be added and removed while a walk is under way:
// an emptied slot is skipped, a child added into an earlier free slot is not visited, and one added
// beyond the current slot is.

#ifndef __QV_SCENE_NODE_SLOT_LIST_H_INCLUDED__
#define __QV_SCENE_NODE_SLOT_LIST_H_INCLUDED__

#include "SceneNodePrefetch.h"
#include "irrTypes.h"

#include <map>
#include <vector>

namespace irr
{
namespace scene
{

class ISceneNode;

class SceneNodeSlotList
{
public:
	//! A walk over the children in slot order.
	class ConstIterator
	{
	public:
		ConstIterator() : List(0), Index(0) {}
		ConstIterator(const SceneNodeSlotList* list, u32 index) : List(list), Index(index) {}

		ConstIterator& operator++() { Index = List->nextUsed(Index); return *this; }
		ConstIterator operator++(s32) { ConstIterator old(*this); ++*this; return old; }
		ISceneNode* operator*() const { return List->Slots[Index]; }

		//! Any two walks past the last slot are equal, however the array grew meanwhile.
		bool operator==(const ConstIterator& other) const
		{
			const bool atEnd = Index >= List->Slots.size();
			const bool otherAtEnd = other.Index >= other.List->Slots.size();
			return atEnd || otherAtEnd ? atEnd == otherAtEnd : Index == other.Index;
		}
		bool operator!=(const ConstIterator& other) const { return !(*this == other); }

		//! The slot the walk stands on.
		u32 getIndex() const { return Index; }

	private:
		const SceneNodeSlotList* List;
		u32 Index;
	};
	typedef ConstIterator Iterator;

	SceneNodeSlotList() : Slots(1, (ISceneNode*)0), UsedCount(0), FreeHint(0), FirstUsedHint(0) {}

	//! Puts the child into the lowest free slot at or after FreeHint.
	void add(ISceneNode* child);
	//! Empties the child's slot; false when it is not held here.
	bool remove(ISceneNode* child);
	//! Back to one empty slot.
	void clear();
	bool contains(ISceneNode* child) const { return SlotOf.find(child) != SlotOf.end(); }

	u32 getSize() const { return UsedCount; }
	u32 size() const { return UsedCount; }
	bool empty() const { return UsedCount == 0; }

	ConstIterator begin() const { return ConstIterator(this, firstUsed()); }
	ConstIterator end() const { return ConstIterator(this, (u32)Slots.size()); }

	//! Calls visit with each child in slot order: the walk of the iterators, for the walks that the
	//! scene takes every frame over every node. It reads the array by index with its size of the
	//! moment; once UsedCount is 0 every slot is empty, so nothing more is visited. A node without
	//! children (most) reads only its count, which lies beside the array's own pointers. While it
	//! visits a child, farAhead is called with the child NODE_LINES_AHEAD slots further and
	//! nearAhead with the one FRAME_DATA_AHEAD slots further, to ask for what the walk will read of
	//! them (SceneNodePrefetch.h).
	template <class Visit, class FarAhead = PrefetchNothing, class NearAhead = PrefetchNothing>
	void forEach(Visit visit, FarAhead farAhead = FarAhead(), NearAhead nearAhead = NearAhead()) const
	{
		if (UsedCount == 0)
			return;
		for (u32 index = FirstUsedHint; index < Slots.size(); ++index)
		{
			askAhead(index + NODE_LINES_AHEAD, farAhead);
			askAhead(index + FRAME_DATA_AHEAD, nearAhead);
			if (ISceneNode* child = Slots[index])
				visit(child);
		}
	}

	// Inline: every walk of the scene tree steps through these for each node, most with no child.

	//! The first non-empty slot at or after FirstUsedHint; the slot count when there is none.
	u32 firstUsed() const { return UsedCount == 0 ? (u32)Slots.size() : skipEmpty(FirstUsedHint); }
	//! The next non-empty slot after index; the slot count when there is none.
	u32 nextUsed(u32 index) const { return UsedCount == 0 ? (u32)Slots.size() : skipEmpty(index + 1); }

	//! Child pointers; a removed child leaves a null slot.
	std::vector<ISceneNode*> Slots;
	//! The number of non-empty slots.
	u32 UsedCount;
	//! At or below the lowest empty slot: where the search for a free slot starts.
	u32 FreeHint;
	//! At or below the lowest non-empty slot: where walks start.
	u32 FirstUsedHint;
	//! Each child's slot.
	std::map<ISceneNode*, u32> SlotOf;

private:
	template <class Ask>
	void askAhead(u32 index, Ask ask) const
	{
		if (index < Slots.size() && Slots[index])
			ask(Slots[index]);
	}

	u32 skipEmpty(u32 index) const
	{
		while (index < Slots.size() && !Slots[index])
			++index;
		return index < Slots.size() ? index : (u32)Slots.size();
	}
};

} // end namespace scene
} // end namespace irr

#endif

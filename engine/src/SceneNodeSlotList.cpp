/*
 * Adding fills the lowest free slot and records it in a map, through which removal finds the slot
 * without scanning the array.
 */
#include "SceneNodeSlotList.h"

namespace irr
{
namespace scene
{

void SceneNodeSlotList::add(ISceneNode* child)
{
	++UsedCount;
	if (FreeHint > Slots.size())
		FreeHint = UsedCount;
	while (FreeHint < Slots.size() && Slots[FreeHint])
		++FreeHint;
	// One full slot grows to 1 + 5 = 6, six full ones to 16.
	if (FreeHint >= Slots.size())
		Slots.resize(FreeHint + (Slots.size() < 5 ? 5 : 10), (ISceneNode*)0);

	Slots[FreeHint] = child;
	if (FreeHint <= FirstUsedHint)
		FirstUsedHint = FreeHint;
	SlotOf[child] = FreeHint;

	while (FreeHint < Slots.size() && Slots[FreeHint])
		++FreeHint;
}

bool SceneNodeSlotList::remove(ISceneNode* child)
{
	std::map<ISceneNode*, u32>::iterator found = SlotOf.find(child);
	if (found == SlotOf.end())
		return false;
	const u32 index = found->second;
	Slots[index] = 0;
	// Otherwise add would miss this slot. FirstUsedHint can stay too low, since walks skip empty
	// slots.
	if (index < FreeHint)
		FreeHint = index;
	SlotOf.erase(found);
	--UsedCount;
	return true;
}

void SceneNodeSlotList::clear()
{
	Slots.assign(1, (ISceneNode*)0);
	UsedCount = 0;
	FreeHint = 0;
	FirstUsedHint = 0;
	SlotOf.clear();
}

} // end namespace scene
} // end namespace irr

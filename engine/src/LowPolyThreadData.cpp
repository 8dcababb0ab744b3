/*
 * A job takes references on its driver, source and target when it is made, so they outlive the
 * caller's own until the work is done. Running it builds one reduced buffer for each source
 * buffer, collects them in a new mesh and adds that mesh to the target only when every buffer
 * succeeded. The references are then given back, so a second run finds nothing to work on and adds
 * nothing.
 */
#include "LowPolyThreadData.h"
#include "CMeshBuffer.h"
#include "IAnimatedMesh.h"
#include "IVideoDriver.h"
#include "SAnimatedMesh.h"
#include "SMesh.h"
#include "os.h"

namespace irr
{
namespace scene
{

namespace
{

//! Buffers this small are never reduced, and no reduction goes below the floor.
const u32 ReducedAbove = 100;
const u32 ReductionFloor = 30;

template <class T>
void grabIfSet(T* object)
{
	if (object)
		object->grab();
}

// Clearing the pointer makes a repeated call harmless: run releases everything, and the destructor
// releases again for a job that never ran.
template <class T>
void dropAndForget(T*& object)
{
	if (object)
		object->drop();
	object = 0;
}

} // end anonymous namespace


IMeshBuffer* createMeshBuffer(video::E_VERTEX_TYPE type)
{
	switch (type)
	{
	case video::EVT_STANDARD: return new SMeshBuffer();
	case video::EVT_2TCOORDS: return new SMeshBufferLightMap();
	case video::EVT_3TCOORDS: return new SMeshBuffer3TCoords();
	case video::EVT_4TCOORDS: return new SMeshBuffer4TCoords();
	case video::EVT_TANGENTS: return new SMeshBufferTangents();
	default: return 0;
	}
}


LowPolyThreadData::LowPolyThreadData(video::IVideoDriver* driver, IAnimatedMesh* source,
	SAnimatedMesh* target, const core::stringc& name, LowPolyScheduler scheduler)
	: Scheduler(scheduler), Driver(driver), Source(source), Target(target), Name(name), Level(0),
	  KeepFullCount(true)
{
	grabIfSet(Driver);
	grabIfSet(Source);
	grabIfSet(Target);
}


LowPolyThreadData::~LowPolyThreadData()
{
	release();
}


void LowPolyThreadData::run()
{
	build();
	release();
}


// With KeepFullCount cleared and Level 0, 200 vertices give 50, while 101 give 25, which the floor
// raises to 30. While KeepFullCount is set, as the constructor leaves it, Level has no effect.
u32 LowPolyThreadData::getTargetVertexCount(u32 n) const
{
	if (KeepFullCount)
		return n;
	u32 target = n > ReducedAbove ? (u32)(Level + 1) * n / 4 : n;
	return core::max_(target, ReductionFloor);
}


void LowPolyThreadData::build()
{
	if (!Driver || !Source || !Target)
		return;

	SMesh* mesh = new SMesh();
	for (u32 i = 0; i < Source->getMeshBufferCount(); ++i)
	{
		const IMeshBuffer* source = Source->getMeshBuffer(i);
		// The driver appends vertices of the source's own type: a destination of another type
		// would take them with the wrong stride.
		IMeshBuffer* reduced = createMeshBuffer(source->getVertexType());
		if (reduced)
		{
			reduced->getMaterial() = source->getMaterial();
			Driver->simplifyMesh(source, reduced, getTargetVertexCount(source->getVertexCountToDraw()));
		}
		// A source buffer with nothing to draw may stay empty and is still added, so buffer i of
		// the new mesh matches buffer i of the source. One failure abandons the whole mesh and
		// leaves the target untouched.
		if (!reduced || (source->getVertexCountToDraw() != 0 && reduced->getVertexCountToDraw() == 0))
		{
			os::Printer::log("Could create low poly mesh, see errors above:", Name.c_str(), ELL_ERROR);
			if (reduced)
				reduced->drop();
			mesh->drop();
			return;
		}
		reduced->recalculateBoundingBox();
		mesh->addMeshBuffer(reduced);
		// The mesh holds its own reference now; this gives up the one from creation.
		reduced->drop();
	}

	mesh->recalculateBoundingBox();
	mesh->Name = core::stringw(Name.c_str());
	Target->addMesh(mesh);
	Target->recalculateBoundingBox();
	Target->Name = core::stringw(Name.c_str());
	mesh->drop();
}


void LowPolyThreadData::release()
{
	dropAndForget(Target);
	dropAndForget(Source);
	dropAndForget(Driver);
}

} // end namespace scene
} // end namespace irr

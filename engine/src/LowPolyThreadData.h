// Low-poly mesh jobs: a freshly loaded mesh that the game picks gets a second mesh, built from each
// of its buffers by the driver's simplifyMesh, that scene nodes may draw instead of it.

#ifndef __QV_LOW_POLY_THREAD_DATA_H_INCLUDED__
#define __QV_LOW_POLY_THREAD_DATA_H_INCLUDED__

#include "IReferenceCounted.h"
#include "S3DVertex.h"
#include "irrString.h"
#include "path.h"

namespace irr
{
namespace video
{
class IVideoDriver;
}
namespace scene
{

class IAnimatedMesh;
class IMeshBuffer;
struct SAnimatedMesh;

class ILowPolyThreadData : public virtual IReferenceCounted
{
public:
	//! Builds the low-poly mesh into the target, then lets go of what the job holds.
	virtual void run() = 0;
};

//! Whether a freshly loaded mesh gets a low-poly version.
typedef bool (*LowPolyDecider)(const io::path& fileName, IAnimatedMesh* mesh);
//! Takes a low-poly job to run elsewhere; the scene manager only stores it.
typedef int (*LowPolyScheduler)(ILowPolyThreadData* job);

class LowPolyThreadData : public ILowPolyThreadData
{
public:
	//! Grabs the driver, the source and the target; level 0, keeping the full vertex count.
	LowPolyThreadData(video::IVideoDriver* driver, IAnimatedMesh* source, SAnimatedMesh* target,
		const core::stringc& name, LowPolyScheduler scheduler = 0);
	virtual ~LowPolyThreadData();

	virtual void run();

	//! The vertex count the driver is asked for, for a buffer of n vertices to draw.
	u32 getTargetVertexCount(u32 n) const;

	LowPolyScheduler Scheduler;
	video::IVideoDriver* Driver;
	IAnimatedMesh* Source;
	SAnimatedMesh* Target;
	core::stringc Name;
	//! How strongly to reduce: each level keeps another quarter of the vertices.
	s32 Level;
	//! When set the vertex count is not reduced.
	bool KeepFullCount;

private:
	void build();
	void release();
};

//! A new empty mesh buffer of the vertex type given; null for a type without a buffer class.
IMeshBuffer* createMeshBuffer(video::E_VERTEX_TYPE type);

} // end namespace scene
} // end namespace irr

#endif

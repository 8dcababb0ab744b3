#include "MeshLock.h"

namespace irr
{
namespace scene
{

std::recursive_mutex& getMeshLock()
{
	// made on first use, so that code running during static start-up may already load meshes
	static std::recursive_mutex lock;
	return lock;
}

} // end namespace scene
} // end namespace irr

// The process-wide lock of mesh loading: the scene manager's getMesh holds it for its whole work,
// the mesh cache for each operation that reads or changes its entries. Recursive, because getMesh
// calls the cache.

#ifndef __QV_MESH_LOCK_H_INCLUDED__
#define __QV_MESH_LOCK_H_INCLUDED__

#include <mutex>

namespace irr
{
namespace scene
{

std::recursive_mutex& getMeshLock();

} // end namespace scene
} // end namespace irr

#endif

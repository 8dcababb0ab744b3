// The Direct3D 9 driver's mesh simplification: a mesh buffer copied into a D3DX mesh, cleaned,
// checked, welded, simplified when that is a real reduction, ordered for the vertex cache and
// appended to the destination. Without D3DX, or when one of its steps fails, the portable weld does
// the work.

#include "IrrCompileConfig.h"

#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

#include "CD3D9Driver.h"
#include "D3DXEntryPoints.h"
#include "IMeshBuffer.h"
#include "MeshWeld.h"
#include "os.h"

#include <cstring>
#include <memory>
#include <vector>

namespace irr
{
namespace video
{

u32 D3D9SimplifyOutOfMemoryFailures = 0;

namespace
{

const DWORD MESH_OPTIONS = D3DXMESH_MANAGED | D3DXMESH_POINTS; // 16-bit indices
const f32 ADJACENCY_EPSILON = 2.5e-5f;
// A target this close to the source is no reduction.
const f32 NO_REDUCTION_RATIO = 0.98f;
const f32 SIMPLIFY_BELOW_RATIO = 0.99f;
// The out-of-memory count starts again after this many; its first failure marks the device lost.
const u32 OUT_OF_MEMORY_WRAP = 100;

struct ReleaseInterface
{
	void operator()(IUnknown* object) const { object->Release(); }
};
using MeshPointer = std::unique_ptr<ID3DXMesh, ReleaseInterface>;
using BufferPointer = std::unique_ptr<ID3DXBuffer, ReleaseInterface>;

//! Three entries a face; false when the mesh cannot give them.
bool generateAdjacency(ID3DXMesh* mesh, f32 epsilon, std::vector<DWORD>& adjacency)
{
	adjacency.assign(mesh->GetNumFaces() * 3, 0);
	if (SUCCEEDED(mesh->GenerateAdjacency(epsilon, adjacency.data())))
		return true;
	os::Printer::log("Unable to generate the adjency.", ELL_ERROR);
	return false;
}

//! Zeroes bytes bytes of a locked buffer and copies the source's into them; a failed lock copies nothing.
template <typename Lock, typename Unlock>
void copyInto(Lock lock, Unlock unlock, const void* source, u32 bytes)
{
	void* data = 0;
	if (FAILED(lock(&data)))
		return;
	memset(data, 0, bytes);
	memcpy(data, source, bytes);
	unlock();
}

//! The format of a D3DX mesh holding vertices of the type: the drawing format, except for the
//! four-layer vertex, whose drawing format declares seven sets (84 bytes) for its 60 bytes.
DWORD meshFormat(E_VERTEX_TYPE type)
{
	if (type == EVT_4TCOORDS)
		return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX4;
	return CD3D9Driver::vertexFormat(type);
}

} // end anonymous namespace


DWORD CD3D9Driver::vertexFormat(E_VERTEX_TYPE type)
{
	switch (type)
	{
	case EVT_STANDARD: return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
	case EVT_2TCOORDS: return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;
	case EVT_3TCOORDS: return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3;
	// Seven sets declared: the format the game's four-layer vertices were made with.
	case EVT_4TCOORDS: return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX7;
	// The second and third sets carry the tangent and the binormal.
	case EVT_TANGENTS: return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3 |
			D3DFVF_TEXCOORDSIZE2(0) | D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE3(2);
	default: return 0;
	}
}


void CD3D9Driver::simplifyMesh(const scene::IMeshBuffer* source, scene::IMeshBuffer* target, u32 targetVertexCount)
{
	if (!source || !target || !scene::canSimplifyInto(source, target))
		return;
	const u32 vertexCount = source->getVertexCountToDraw();
	const u32 indexCount = source->getIndexCountToDraw();
	if (vertexCount == 0 || indexCount == 0)
		return;
	const D3DXEntryPoints& d3dx = D3DX();
	IDirect3DDevice9* device = DeviceManager ? DeviceManager->getDevice() : 0;
	if (!d3dx.hasMeshFunctions() || !device)
	{
		scene::appendWeldedCopy(source, target);
		return;
	}

	const u32 stride = getVertexPitchFromType(source->getVertexType());
	ID3DXMesh* created = 0;
	HRESULT hr = d3dx.createMeshFVF(indexCount / 3, vertexCount, MESH_OPTIONS,
			meshFormat(source->getVertexType()), device, &created);
	if (FAILED(hr))
	{
		if (hr == E_OUTOFMEMORY)
		{
			enterLowVideoMemoryMode();
			if (D3D9SimplifyOutOfMemoryFailures == 0)
				DeviceLost = true;
			if (++D3D9SimplifyOutOfMemoryFailures > OUT_OF_MEMORY_WRAP)
				D3D9SimplifyOutOfMemoryFailures = 0;
		}
		logHResult(hr, "drawMeshBuffer:");
		return;
	}
	MeshPointer mesh(created);

	copyInto([&](void** data) { return mesh->LockVertexBuffer(0, data); },
			[&] { mesh->UnlockVertexBuffer(); }, source->getVertices(), stride * vertexCount);
	copyInto([&](void** data) { return mesh->LockIndexBuffer(0, data); },
			[&] { mesh->UnlockIndexBuffer(); }, source->getIndices(), indexCount * sizeof(u16));
	DWORD* attributes = 0;
	if (SUCCEEDED(mesh->LockAttributeBuffer(0, &attributes)))
	{
		memset(attributes, 0, mesh->GetNumFaces() * sizeof(DWORD));
		mesh->UnlockAttributeBuffer();
	}

	// The steps on the D3DX mesh; when one fails (its reason logged), the portable weld gives the
	// destination its mesh, as it does without D3DX.
	const auto reduce = [&]() -> bool
	{
		f32 ratio = (f32)targetVertexCount / (f32)mesh->GetNumVertices();
		if (ratio >= NO_REDUCTION_RATIO)
			ratio = 1.f;

		// Clean.
		std::vector<DWORD> adjacency, adjacencyOut;
		if (!generateAdjacency(mesh.get(), ADJACENCY_EPSILON, adjacency) ||
			!generateAdjacency(mesh.get(), ADJACENCY_EPSILON, adjacencyOut))
			return false;
		ID3DXMesh* cleaned = 0;
		ID3DXBuffer* errors = 0;
		hr = d3dx.cleanMesh(D3DXCLEAN_SIMPLIFICATION, mesh.get(), adjacency.data(), &cleaned,
				adjacencyOut.data(), &errors);
		BufferPointer cleanErrors(errors);
		if (FAILED(hr))
		{
			if (!generateAdjacency(mesh.get(), ADJACENCY_EPSILON, adjacency))
				return false;
			errors = 0;
			const HRESULT valid = d3dx.validMesh(mesh.get(), adjacency.data(), &errors);
			BufferPointer validErrors(errors);
			if (FAILED(valid))
				logHResult(valid, "Error validating the mesh.");
			else
				logHResult(hr, "Unable to clean the mesh.");
			return false;
		}
		mesh.reset(cleaned);

		// Check.
		if (!generateAdjacency(mesh.get(), ADJACENCY_EPSILON, adjacency))
			return false;
		errors = 0;
		hr = d3dx.validMesh(mesh.get(), adjacency.data(), &errors);
		BufferPointer validErrors(errors);
		if (FAILED(hr))
		{
			logHResult(hr, "Error validating the mesh.");
			if (errors)
				os::Printer::log(core::stringc((const c8*)errors->GetBufferPointer(),
						errors->GetBufferSize()).c_str(), ELL_ERROR);
			return false;
		}

		// Weld.
		if (!generateAdjacency(mesh.get(), scene::WELD_EPSILON, adjacency) ||
			!generateAdjacency(mesh.get(), scene::WELD_EPSILON, adjacencyOut))
			return false;
		D3DXWELDEPSILONS epsilons;
		f32* epsilon = reinterpret_cast<f32*>(&epsilons);
		for (u32 i = 0; i < sizeof(epsilons) / sizeof(f32); ++i)
			epsilon[i] = scene::WELD_EPSILON;
		hr = d3dx.weldVertices(mesh.get(), D3DXWELDEPSILONS_WELDPARTIALMATCHES, &epsilons,
				adjacency.data(), adjacencyOut.data(), 0, 0);
		if (FAILED(hr))
		{
			logHResult(hr, "Unable to gemerate weld the mesh.");
			return false;
		}

		// Simplify, when that is a real reduction.
		if (targetVertexCount < vertexCount && ratio < SIMPLIFY_BELOW_RATIO)
		{
			if (!generateAdjacency(mesh.get(), ADJACENCY_EPSILON, adjacency))
				return false;
			ID3DXMesh* simplified = 0;
			const DWORD minimumVertices = (DWORD)((f32)mesh->GetNumVertices() * ratio);
			hr = d3dx.simplifyMesh(mesh.get(), adjacency.data(), 0, 0, minimumVertices, D3DXMESHSIMP_VERTEX,
					&simplified);
			if (FAILED(hr))
			{
				logHResult(hr, "Unable to gemerate the simplified mesh.");
				return false;
			}
			mesh.reset(simplified);
		}

		// Order for the vertex cache.
		if (!generateAdjacency(mesh.get(), ADJACENCY_EPSILON, adjacency))
			return false;
		ID3DXMesh* optimised = 0;
		hr = d3dx.optimizeMesh(mesh.get(), D3DXMESHOPT_VERTEXCACHE, adjacency.data(), &optimised);
		if (FAILED(hr))
		{
			logHResult(hr, "Unable to optimised the mesh.");
			return false;
		}
		mesh.reset(optimised);

		void* indices = 0;
		if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices)))
		{
			os::Printer::log("Unable to lock the indexbufferoptimised.", ELL_ERROR);
			return false;
		}
		void* vertices = 0;
		if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices)))
		{
			mesh->UnlockIndexBuffer();
			os::Printer::log("Unable to lock the vertexbufferoptimised.", ELL_ERROR);
			return false;
		}
		target->append(vertices, mesh->GetNumVertices(), static_cast<const u16*>(indices), mesh->GetNumFaces() * 3);
		mesh->UnlockVertexBuffer();
		mesh->UnlockIndexBuffer();
		return true;
	};
	if (!reduce())
		scene::appendWeldedCopy(source, target);
}

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_

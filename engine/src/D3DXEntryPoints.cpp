/*
 * Loads the D3DX module and fills a table with its functions, looked up by name. An export that is
 * not found leaves a null entry, which callers must test for. The table is built on the first D3DX
 * call and handed out by reference, so a replaced entry holds for later callers.
 */
#include "D3DXEntryPoints.h"

#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

namespace irr
{
namespace video
{

const char* const D3DX_MODULE = "d3dx9_43.dll";

namespace
{

template <typename Function>
void lookUp(HMODULE module, const char* name, Function& entry)
{
	entry = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

HRESULT optimizeThroughTheMesh(ID3DXMesh* mesh, DWORD flags, const DWORD* adjacency, ID3DXMesh** optimised)
{
	return mesh->Optimize(flags, adjacency, 0, 0, 0, optimised);
}

} // end anonymous namespace


D3DXEntryPoints loadD3DXEntryPoints(const char* module)
{
	D3DXEntryPoints entries = {};
	entries.optimizeMesh = optimizeThroughTheMesh;
	// Kept loaded for the life of the process: the driver may call it until the end.
	const HMODULE library = LoadLibraryA(module);
	if (!library)
	{
		// This entry is a local function, not an export, so it must be cleared by hand for the
		// table to be all null.
		entries.optimizeMesh = 0;
		return entries;
	}
	lookUp(library, "D3DXCreateMeshFVF", entries.createMeshFVF);
	lookUp(library, "D3DXCleanMesh", entries.cleanMesh);
	lookUp(library, "D3DXValidMesh", entries.validMesh);
	lookUp(library, "D3DXWeldVertices", entries.weldVertices);
	lookUp(library, "D3DXSimplifyMesh", entries.simplifyMesh);
	lookUp(library, "D3DXFilterTexture", entries.filterTexture);
	lookUp(library, "D3DXAssembleShader", entries.assembleShader);
	lookUp(library, "D3DXCompileShader", entries.compileShader);
	return entries;
}


D3DXEntryPoints& D3DX()
{
	// Initialised once: a failed load is not tried again.
	static D3DXEntryPoints entries = loadD3DXEntryPoints(D3DX_MODULE);
	return entries;
}

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_

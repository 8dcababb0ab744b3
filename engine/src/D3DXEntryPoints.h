// The D3DX functions the Direct3D 9 driver calls, looked up by name in D3DX 9 (version 43) when first
// needed, so that the driver runs on machines without it. One table: tests replace single entries
// (a function the platform lacks) or the whole table (the module missing) and put it back.

#ifndef __QV_D3DX_ENTRY_POINTS_H_INCLUDED__
#define __QV_D3DX_ENTRY_POINTS_H_INCLUDED__

#include "IrrCompileConfig.h"
#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

#include <windows.h>
#include <d3dx9mesh.h>
#include <d3dx9shader.h>
#include <d3dx9tex.h>

namespace irr
{
namespace video
{

struct D3DXEntryPoints
{
	decltype(&D3DXCreateMeshFVF) createMeshFVF;
	decltype(&D3DXCleanMesh) cleanMesh;
	decltype(&D3DXValidMesh) validMesh;
	decltype(&D3DXWeldVertices) weldVertices;
	decltype(&D3DXSimplifyMesh) simplifyMesh;
	decltype(&D3DXFilterTexture) filterTexture;
	//! The mesh's own Optimize, with no remap outputs (a method, kept here so that it can be replaced too).
	HRESULT (*optimizeMesh)(ID3DXMesh* mesh, DWORD flags, const DWORD* adjacency, ID3DXMesh** optimised);
	decltype(&D3DXAssembleShader) assembleShader;
	decltype(&D3DXCompileShader) compileShader;
	//! Whether the shader materials have logged that the assembler or the compiler is missing:
	//! once for each table.
	bool assemblerMissingReported;
	bool compilerMissingReported;

	//! Whether every mesh function is there.
	bool hasMeshFunctions() const
	{
		return createMeshFVF && cleanMesh && validMesh && weldVertices && simplifyMesh && optimizeMesh;
	}
};

//! The module the driver takes its D3DX functions from.
extern const char* const D3DX_MODULE;

//! The entries of the named module; all null when it cannot be loaded.
D3DXEntryPoints loadD3DXEntryPoints(const char* module);

//! The table the driver calls through: D3DX_MODULE's entries, looked up on first use.
D3DXEntryPoints& D3DX();

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_
#endif

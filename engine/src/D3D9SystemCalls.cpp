/*
 * Wraps three system calls as plain functions and gathers them in two tables: a constant one, and
 * a writable one that starts as its copy. Replacing an entry in the writable table leaves the
 * constant one intact to restore from.
 */
#include "D3D9SystemCalls.h"

#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

namespace irr
{
namespace video
{

namespace
{

FARPROC systemLoadedModuleExport(const char* module, const char* name)
{
	// GetModuleHandleA adds no reference to the module, so there is nothing to free.
	const HMODULE handle = GetModuleHandleA(module);
	return handle ? GetProcAddress(handle, name) : 0;
}

HRESULT systemAdapterIdentifier(IDirect3D9* direct3d, UINT adapter, DWORD flags,
		D3DADAPTER_IDENTIFIER9* identifier)
{
	return direct3d->GetAdapterIdentifier(adapter, flags, identifier);
}

HRESULT systemCreateDevice(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND window,
		DWORD flags, D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
	return direct3d->CreateDevice(adapter, type, window, flags, parameters, device);
}

} // end anonymous namespace

const D3D9SystemCalls D3D9DefaultCalls = {systemLoadedModuleExport, systemAdapterIdentifier, systemCreateDevice};
D3D9SystemCalls D3D9Calls = D3D9DefaultCalls;

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_

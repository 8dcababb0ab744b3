// The few system calls through which the Direct3D 9 driver learns what it runs on and makes its
// device: whether a module that is already loaded exports a function (Wine's version export), the
// adapter's identifier, and the device creation. Each is a replaceable function, so that the
// driver's choices for other machines (an Intel adapter, no Wine, failing creation attempts) can
// be seen in tests; the defaults call the system.

#ifndef __QV_D3D9_SYSTEM_CALLS_H_INCLUDED__
#define __QV_D3D9_SYSTEM_CALLS_H_INCLUDED__

#include "IrrCompileConfig.h"
#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

#include <windows.h>
#include <d3d9.h>

namespace irr
{
namespace video
{

struct D3D9SystemCalls
{
	//! The address of the export name of the module called module when that module is already
	//! loaded in the process (it is not loaded for the question); null otherwise.
	FARPROC (*loadedModuleExport)(const char* module, const char* name);
	HRESULT (*adapterIdentifier)(IDirect3D9* direct3d, UINT adapter, DWORD flags,
			D3DADAPTER_IDENTIFIER9* identifier);
	HRESULT (*createDevice)(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND window,
			DWORD flags, D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device);
};

//! The calls the driver makes; tests replace single entries and put the defaults back.
extern D3D9SystemCalls D3D9Calls;
//! The system's own calls.
extern const D3D9SystemCalls D3D9DefaultCalls;

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_
#endif

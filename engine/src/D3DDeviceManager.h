// The Direct3D 9 driver's hold on its device. Every device call of the driver, its material
// renderers and its textures goes through this wrapper: render states and texture-stage states
// through two caches that keep repeated values away from the device, a few calls forwarded as they
// are, and any other call on the device that getDevice hands out.

#ifndef __QV_D3D_DEVICE_MANAGER_H_INCLUDED__
#define __QV_D3D_DEVICE_MANAGER_H_INCLUDED__

#include "IrrCompileConfig.h"
#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

#include <d3d9.h>

#include "irrTypes.h"

namespace irr
{
namespace video
{

//! The wrapper's operations, in the order of its virtual table (no virtual destructor: the
//! driver that made the wrapper deletes it as what it is).
class ID3DDeviceManager
{
public:
	//! The device member itself: callers may also store a device into it (CreateDevice does).
	virtual IDirect3DDevice9*& getDevice() = 0;
	//! Gives the wrapper's reference back; the count left, or 0 without a device.
	virtual ULONG releaseDevice() = 0;
	virtual HRESULT SetFVF(DWORD fvf) = 0;
	virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
	virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
	virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
	virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
	//! Forgets both caches, then resets the device.
	virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
	virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
	virtual void SetCursorPosition(int x, int y, DWORD flags) = 0;
	virtual HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* surface) = 0;
	virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
	virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
			UINT vertexCount, UINT startIndex, UINT primitiveCount) = 0;
	virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount,
			const void* vertices, UINT stride) = 0;
	virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
			UINT primitiveCount, const void* indices, D3DFORMAT indexFormat, const void* vertices,
			UINT stride) = 0;
};

class D3DDeviceManager : public ID3DDeviceManager
{
public:
	//! Texture stages and state types the stage cache holds (Direct3D 9 uses 8 stages).
	static const u32 STAGE_ROWS = 10;
	static const u32 STAGE_STATES = 64;
	//! Render-state types the render-state cache holds.
	static const u32 RENDER_STATES = 256;

	//! One cached state: the value last sent (or about to be sent) to the device, when valid.
	struct CacheEntry
	{
		u32 Value = 0;
		bool Valid = false;
	};

	IDirect3DDevice9*& getDevice() override { return Device; }
	ULONG releaseDevice() override;
	HRESULT SetFVF(DWORD fvf) override;
	HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
	HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
	HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
	HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
	HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
	HRESULT SetClipPlane(DWORD index, const float* plane) override;
	void SetCursorPosition(int x, int y, DWORD flags) override;
	HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* surface) override;
	HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
	HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
			UINT vertexCount, UINT startIndex, UINT primitiveCount) override;
	HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount,
			const void* vertices, UINT stride) override;
	HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
			UINT primitiveCount, const void* indices, D3DFORMAT indexFormat, const void* vertices,
			UINT stride) override;

	//! The cache entries, for the driver's state readers and the tests.
	const CacheEntry& stageStateEntry(u32 stage, u32 type) const { return StageStateCache[stage][type]; }
	const CacheEntry& renderStateEntry(u32 state) const { return RenderStateCache[state]; }

private:
	IDirect3DDevice9* Device = 0;
	CacheEntry StageStateCache[STAGE_ROWS][STAGE_STATES];
	CacheEntry RenderStateCache[RENDER_STATES];
};

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_
#endif

#include "D3DDeviceManager.h"

#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

#include <atomic>

namespace irr
{
namespace video
{

namespace
{

//! The cached set: a value equal to a valid entry's stays away from the device. The value is
//! stored before the call, so a value the device refused is filtered out the next time too.
template <typename Call>
HRESULT cachedSet(D3DDeviceManager::CacheEntry& entry, u32 value, Call call)
{
	if (entry.Valid && entry.Value == value)
		return D3D_OK;
	entry.Valid = true;
	entry.Value = value;
	return call();
}

} // end anonymous namespace

ULONG D3DDeviceManager::releaseDevice()
{
	return Device ? Device->Release() : 0;
}

HRESULT D3DDeviceManager::SetFVF(DWORD fvf)
{
	return Device->SetFVF(fvf);
}

HRESULT D3DDeviceManager::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
	return cachedSet(StageStateCache[stage][type], value,
			[&] { return Device->SetTextureStageState(stage, type, value); });
}

HRESULT D3DDeviceManager::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
	return cachedSet(RenderStateCache[state], value, [&] { return Device->SetRenderState(state, value); });
}

HRESULT D3DDeviceManager::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
	return Device->SetTransform(state, matrix);
}

HRESULT D3DDeviceManager::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
	// Whatever was written into the texture before it is bound is seen by the device's thread.
	std::atomic_thread_fence(std::memory_order_seq_cst);
	return Device->SetTexture(stage, texture);
}

HRESULT D3DDeviceManager::Reset(D3DPRESENT_PARAMETERS* parameters)
{
	for (auto& row : StageStateCache)
		for (CacheEntry& entry : row)
			entry.Valid = false;
	for (CacheEntry& entry : RenderStateCache)
		entry.Valid = false;
	return Device->Reset(parameters);
}

HRESULT D3DDeviceManager::SetClipPlane(DWORD index, const float* plane)
{
	return Device->SetClipPlane(index, plane);
}

void D3DDeviceManager::SetCursorPosition(int x, int y, DWORD flags)
{
	Device->SetCursorPosition(x, y, flags);
}

HRESULT D3DDeviceManager::SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* surface)
{
	return Device->SetCursorProperties(hotSpotX, hotSpotY, surface);
}

HRESULT D3DDeviceManager::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
	return Device->DrawPrimitive(type, startVertex, primitiveCount);
}

HRESULT D3DDeviceManager::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
		UINT vertexCount, UINT startIndex, UINT primitiveCount)
{
	return Device->DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
}

HRESULT D3DDeviceManager::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount,
		const void* vertices, UINT stride)
{
	return Device->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
}

HRESULT D3DDeviceManager::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
		UINT primitiveCount, const void* indices, D3DFORMAT indexFormat, const void* vertices, UINT stride)
{
	return Device->DrawIndexedPrimitiveUP(type, minIndex, vertexCount, primitiveCount, indices,
			indexFormat, vertices, stride);
}

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_

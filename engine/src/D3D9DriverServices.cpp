// The Direct3D 9 driver's special parameters (switches for which the engine's interface has no
// operation of its own), its hardware cursor and its shader constants named by id.

#include "IrrCompileConfig.h"

#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

#include "CD3D9Driver.h"
#include "CD3D9HLSLMaterialRenderer.h"
#include "CD3D9ShaderMaterialRenderer.h"
#include "CD3D9Texture.h"
#include "os.h"

#include <cmath>
#include <string>

namespace irr
{
namespace video
{

bool CD3D9Driver::setSpecialParam(s32 code, f32 value)
{
	// Only the low 16 bits of the code count.
	const s16 shortCode = (s16)(code & 0xFFFF);
	switch (shortCode)
	{
	case ESP_PREMULTIPLIED_ALPHA:
		PremultipliedAlpha = value != 0.f;
		// The next 2D draw sets its blending again.
		if (CurrentRenderMode == ERM_2D)
			CurrentRenderMode = ERM_NONE;
		return true;
	case ESP_SKIP_3D_STATES:
		Skip3DStates = value != 0.f;
		return true;
	case ESP_RENDER_SCALE:
	{
		// A scale that is not a positive number draws at the window's size.
		const f32 scale = std::isfinite(value) && value > 0.f ? value : 1.f;
		const f32 old = D3D9RenderScale;
		D3D9RenderScale = scale;
		// Small changes wait for the next resize: no device reset for them.
		if (std::fabs(scale - old) > 0.05f)
		{
			// Below full size the back buffer is 16-bit.
			present.BackBufferFormat = scale > 0.95f ? D3D9BackBufferFormat : D3DFMT_R5G6B5;
			OnResize(ScreenSize);
		}
		return true;
	}
	default:
		os::Printer::log("CD3D9Driver::setSpecialParam() unsuported code.", std::to_string(shortCode).c_str(),
				ELL_ERROR);
		return false;
	}
}

bool CD3D9Driver::setHardwareCursor(ITexture* texture, u32 hotspotX, u32 hotspotY)
{
	IDirect3DSurface9* surface = 0;
	if (texture && texture->getDriverType() == EDT_DIRECT3D9)
	{
		// An unloaded texture makes its device texture again.
		texture->load(0);
		IDirect3DBaseTexture9* base = static_cast<CD3D9Texture*>(texture)->getDX9Texture();
		if (base && base->GetType() == D3DRTYPE_TEXTURE)
			static_cast<IDirect3DTexture9*>(base)->GetSurfaceLevel(0, &surface);
	}
	HRESULT hr = E_FAIL;
	if (surface)
	{
		hr = DeviceManager->SetCursorProperties(hotspotX, hotspotY, surface);
		surface->Release();
	}
	if (FAILED(hr))
	{
		// A failed attempt leaves no hardware cursor.
		clearHardwareCursor();
		return false;
	}
	if (texture != CursorTexture)
	{
		if (CursorTexture)
			removeTexture(CursorTexture);
		CursorTexture = texture;
	}
	CursorHotspot.set(hotspotX, hotspotY);
	DeviceManager->getDevice()->ShowCursor(TRUE);
	return true;
}


void CD3D9Driver::clearHardwareCursor()
{
	if (!CursorTexture)
		return;
	// The cursor's texture belongs to the registry: giving the cursor up removes it there.
	ITexture* texture = CursorTexture;
	CursorTexture = 0;
	removeTexture(texture);
}


void CD3D9Driver::showHardwareCursor(bool show)
{
	if (CursorTexture)
		DeviceManager->getDevice()->ShowCursor(show ? TRUE : FALSE);
}


void CD3D9Driver::setHardwareCursorPosition(s32 x, s32 y)
{
	if (CursorTexture)
		DeviceManager->SetCursorPosition(x, y, D3DCURSOR_IMMEDIATE_UPDATE);
}

u8 CD3D9Driver::getShaderConstantId(const c8* name)
{
	return ShaderConstants.idOf(name, NoShaderConstantId);
}


const c8* CD3D9Driver::getShaderConstantName(u8 id) const
{
	return ShaderConstants.nameOf(id);
}


bool CD3D9Driver::setShaderConstantById(bool vertex, u8 id, const f32* floats, int count)
{
	if ((u32)Material.MaterialType >= MaterialRenderers.size())
		return false;
	IMaterialRenderer* renderer = MaterialRenderers[Material.MaterialType].Renderer;
	if (!dynamic_cast<CD3D9ShaderMaterialRenderer*>(renderer))
	{
		os::Printer::log("Invalid material to set variable in.", ELL_INFORMATION);
		return false;
	}
	// Only the HLSL renderers have named constants; the assembly ones answer false.
	CD3D9HLSLMaterialRenderer* hlsl = dynamic_cast<CD3D9HLSLMaterialRenderer*>(renderer);
	return hlsl && hlsl->setVariable(vertex, id, floats, count);
}


bool CD3D9Driver::setVertexShaderConstant(u8 id, const f32* floats, int count)
{
	return setShaderConstantById(true, id, floats, count);
}


bool CD3D9Driver::setPixelShaderConstant(u8 id, const f32* floats, int count)
{
	return setShaderConstantById(false, id, floats, count);
}

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_

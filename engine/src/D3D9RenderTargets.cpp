// The Direct3D 9 driver's render-target services: a default render target, copies between
// targets, the size a target was asked for, and a scissor rectangle that stays in force across 2D
// drawing.

#include "IrrCompileConfig.h"

#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

#include "CD3D9Driver.h"
#include "CD3D9Texture.h"

namespace irr
{
namespace video
{

namespace
{

RECT toRect(const core::rect<s32>& rect)
{
	RECT result = { rect.UpperLeftCorner.X, rect.UpperLeftCorner.Y, rect.LowerRightCorner.X, rect.LowerRightCorner.Y };
	return result;
}

//! The rectangle's part that lies within a target of the given size.
core::rect<s32> clippedToTarget(const core::rect<s32>& rect, const core::dimension2du& size)
{
	core::rect<s32> clipped(rect);
	clipped.UpperLeftCorner.X = core::max_(clipped.UpperLeftCorner.X, 0);
	clipped.UpperLeftCorner.Y = core::max_(clipped.UpperLeftCorner.Y, 0);
	clipped.LowerRightCorner.X = core::min_(clipped.LowerRightCorner.X, (s32)size.Width);
	clipped.LowerRightCorner.Y = core::min_(clipped.LowerRightCorner.Y, (s32)size.Height);
	return clipped;
}

} // end anonymous namespace


bool CD3D9Driver::setRenderTargetDefault(ITexture* texture)
{
	DefaultRenderTarget = texture;
	return true;
}


bool CD3D9Driver::copyRenderTarget(ITexture* source, ITexture* target, bool withDepth)
{
	if (!target || target->getDriverType() != EDT_DIRECT3D9)
		return false;
	if (source && source->getDriverType() != EDT_DIRECT3D9)
		return false;
	IDirect3DDevice9* device = DeviceManager->getDevice();
	CD3D9Texture* from = static_cast<CD3D9Texture*>(source);
	CD3D9Texture* to = static_cast<CD3D9Texture*>(target);

	// Surfaces taken from the device are released at the end; the textures' are theirs.
	IDirect3DSurface9* backBuffer = 0;
	IDirect3DSurface9* deviceDepth = 0;
	IDirect3DSurface9* fromColour = from ? from->getRenderTargetSurface() : 0;
	if (!from && FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
		return false;
	if (!from)
		fromColour = backBuffer;
	IDirect3DSurface9* fromDepth = 0;
	if (withDepth)
	{
		if (from)
			fromDepth = from->DepthSurface ? from->DepthSurface->Surface : 0;
		else if (FAILED(device->GetDepthStencilSurface(&deviceDepth)))
		{
			if (backBuffer)
				backBuffer->Release();
			return false;
		}
		else
			fromDepth = deviceDepth;
	}
	IDirect3DSurface9* toColour = to->getRenderTargetSurface();
	IDirect3DSurface9* toDepth = withDepth && to->DepthSurface ? to->DepthSurface->Surface : 0;

	// Without a colour surface on either side nothing is copied.
	bool copied = fromColour && toColour &&
		SUCCEEDED(device->StretchRect(fromColour, NULL, toColour, NULL, D3DTEXF_NONE));
	// A target that shares the source's depth buffer has its depth already.
	if (copied && fromDepth && toDepth && fromDepth != toDepth)
		copied = SUCCEEDED(device->StretchRect(fromDepth, NULL, toDepth, NULL, D3DTEXF_NONE));

	if (backBuffer)
		backBuffer->Release();
	if (deviceDepth)
		deviceDepth->Release();
	return copied;
}


core::dimension2du CD3D9Driver::getCurrentRenderTargetOriginalSize() const
{
	return CurrentRendertargetSize.Width == 0 ? ScreenSize : RequestedRenderTargetSize;
}


void CD3D9Driver::setScissorRect(const core::rect<s32>& rect)
{
	ScissorRect = clippedToTarget(rect, getCurrentRenderTargetSize());
	if (ScissorEnabled)
	{
		const RECT scissor = toRect(ScissorRect);
		DeviceManager->getDevice()->SetScissorRect(&scissor);
	}
}


void CD3D9Driver::enableScissorTest(bool enable)
{
	if (enable == ScissorEnabled)
		return;
	DeviceManager->SetRenderState(D3DRS_SCISSORTESTENABLE, enable ? TRUE : FALSE);
	ScissorEnabled = enable;
}


bool CD3D9Driver::beginClippedDraw(const core::rect<s32>* clipRect)
{
	if (!clipRect)
		return true;
	core::rect<s32> clip = clippedToTarget(*clipRect, getCurrentRenderTargetSize());
	if (ScissorEnabled)
		clip.clipAgainst(ScissorRect);
	// A clip rectangle with nothing inside lets nothing through.
	if (clip.UpperLeftCorner.X >= clip.LowerRightCorner.X || clip.UpperLeftCorner.Y >= clip.LowerRightCorner.Y)
		return false;
	DeviceManager->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
	const RECT scissor = toRect(clip);
	DeviceManager->getDevice()->SetScissorRect(&scissor);
	return true;
}


void CD3D9Driver::endClippedDraw(const core::rect<s32>* clipRect)
{
	if (!clipRect)
		return;
	if (ScissorEnabled)
	{
		const RECT scissor = toRect(ScissorRect);
		DeviceManager->getDevice()->SetScissorRect(&scissor);
	}
	DeviceManager->SetRenderState(D3DRS_SCISSORTESTENABLE, ScissorEnabled ? TRUE : FALSE);
}

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_

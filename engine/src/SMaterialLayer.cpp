#include "SMaterialLayer.h"
#include "ITexture.h"
#include "os.h"

namespace irr
{
namespace video
{

void SLayerTexture::set(ITexture* texture)
{
	if (texture == Texture)
		return;
	release();
	if (!texture)
		return;
	if (!texture->hasLiveGuardWords())
	{
		os::Printer::log("Material layer refused a destroyed texture.", ELL_ERROR);
		return;
	}
	// A render target belongs to the driver and is drawn into while materials show it.
	Owned = !texture->isRenderTarget();
	if (Owned)
		texture->grab();
	Texture = texture;
}

void SLayerTexture::release()
{
	// Whether the reference was taken is remembered: an unowned render target may be gone by now.
	if (Texture && Owned)
		Texture->drop();
	Texture = 0;
	Owned = false;
}

} // end namespace video
} // end namespace irr

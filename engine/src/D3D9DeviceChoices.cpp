/*
 * Holds starting values of the driver's process-wide state and two plain functions that need no
 * device, one naming a vendor, one choosing a multisample quality.
 */
#include "D3D9DeviceChoices.h"

#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

namespace irr
{
namespace video
{

f32 D3D9RenderScale = 1.f;
D3DFORMAT D3D9BackBufferFormat = D3DFMT_UNKNOWN;
FARPROC D3D9WineVersionExport = 0;
std::atomic<s64> D3D9FrameTime(0);
u32 D3D9EventQueryRetries = 0;

core::stringc adapterVendorName(u32 vendorId)
{
	switch (vendorId)
	{
	case 0x1002: return "ATI Technologies Inc.";
	case 0x102B: return "Matrox Electronic Systems Ltd.";
	case 0x10DE: return "NVIDIA Corporation";
	case 0x121A: return "3dfx Interactive Inc";
	case 0x5333: return "S3 Graphics Co., Ltd.";
	case 0x8086: return "Intel Corporation";
	default:
	{
		core::stringc name = "Unknown VendorId: ";
		name += vendorId;
		return name;
	}
	}
}

DWORD multisampleQuality(u32 samples, u32 mode, DWORD levels)
{
	// Stops levels - 1 from wrapping round.
	if (levels == 0)
		return 0;
	DWORD quality = levels - 1;
	if (mode != 0)
	{
		if (samples == 4)
			quality = mode == 1 ? 2 : 4;
		else if (samples == 8 || samples == 16)
			quality = mode == 1 ? 0 : 2;
	}
	// Caps the choice at the highest level: 4 samples in mode 2 ask for 4, but with 3 levels get
	// 2.
	return quality < levels ? quality : levels - 1;
}

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_

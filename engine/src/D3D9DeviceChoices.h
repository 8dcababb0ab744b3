// What the Direct3D 9 driver decides from what the adapter reports, as plain functions, and the
// process-wide values the driver keeps.

#ifndef __QV_D3D9_DEVICE_CHOICES_H_INCLUDED__
#define __QV_D3D9_DEVICE_CHOICES_H_INCLUDED__

#include "IrrCompileConfig.h"
#ifdef _IRR_COMPILE_WITH_DIRECT3D_9_

#include <windows.h>
#include <d3d9.h>

#include "irrString.h"

#include <atomic>

namespace irr
{
namespace video
{

//! Indices of the driver's option bytes (DriverOptions::Option).
enum E_D3D9_DRIVER_OPTION
{
	ED3DO_PRESENT_THREAD = 0,
	ED3DO_MULTITHREADED = 1,
	ED3DO_MULTITHREADED_ADAPTER = 2,
	ED3DO_GAME_RENDERER = 3,
	ED3DO_KEEP_SCENE = 4,
	ED3DO_TEXTURES_PRELOADED = 5,
	ED3DO_WINE_OR_STEAM_DECK = 6
};

//! The vendor's name for an adapter's vendor id ("Unknown VendorId: " and the id for others).
core::stringc adapterVendorName(u32 vendorId);

//! The multisample quality for a sample count the adapter accepted with the given number of quality
//! levels, by the quality mode of the anti-alias byte (its bits 5 to 7); always below levels.
DWORD multisampleQuality(u32 samples, u32 mode, DWORD levels);

//! The process-wide values of the driver: the fraction of the window size the back buffer is
//! drawn at (1 at start), the back-buffer format chosen at creation, and Wine's version export
//! when the driver found one.
extern f32 D3D9RenderScale;
extern D3DFORMAT D3D9BackBufferFormat;
extern FARPROC D3D9WineVersionExport;

//! The frame time stamp: seconds of time() when the driver was made or a frame last began or ended.
//! Written from the present thread too, read when textures are bound: atomic against torn reads.
extern std::atomic<s64> D3D9FrameTime;
//! Frames begun without a GPU event query since creation was last tried.
extern u32 D3D9EventQueryRetries;
//! Out-of-memory failures of mesh simplification's mesh creation, counted from 0 to 100 and round
//! again; the first of each round marks the device lost.
extern u32 D3D9SimplifyOutOfMemoryFailures;

} // end namespace video
} // end namespace irr

#endif // _IRR_COMPILE_WITH_DIRECT3D_9_
#endif

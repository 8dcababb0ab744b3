/*
 * Makes the devices the tests run on and reads back what was drawn on them. RawDevice goes
 * straight to Direct3D 9, while CreateEngineDevice goes through the engine, whose driver publishes
 * a wrapper that DeviceOf opens to reach the device itself. The two pixel readers differ only in
 * the surface they fetch and share one read-back through system memory.
 */
#include "direct3d9_test_device.h"

namespace qv::d3d9_tests
{

RawDevice::RawDevice()
{
    direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3d_ == nullptr)
        return;
    present_.Windowed = TRUE;
    present_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // In a window, the unknown format stands for the display's current one, and the size left at
    // zero for the window's client area; CreateDevice writes the values it chose back into
    // present_.
    present_.BackBufferFormat = D3DFMT_UNKNOWN;
    present_.hDeviceWindow = window_.handle();
    if (FAILED(direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_.handle(),
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present_, &device_)))
        device_ = nullptr;
}

// The device goes before the object that made it; window_ is destroyed after this body, so the
// window outlives the device.
RawDevice::~RawDevice()
{
    if (device_ != nullptr)
        device_->Release();
    if (direct3d_ != nullptr)
        direct3d_->Release();
}

irr::IrrlichtDevice* CreateEngineDevice(irr::IEventReceiver* receiver, irr::u8 antiAlias)
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_DIRECT3D9;
    parameters.WindowSize = {64, 48};
    parameters.EventReceiver = receiver;
    parameters.AntiAlias = antiAlias;
    return irr::createDeviceEx(parameters);
}

} // namespace qv::d3d9_tests

#include <D3DDeviceManager.h>

namespace qv::d3d9_tests
{

IDirect3DDevice9* DeviceOf(irr::video::IVideoDriver* driver)
{
    return reinterpret_cast<irr::video::ID3DDeviceManager*>(driver->getExposedVideoData().D3D9.D3DDev9)->getDevice();
}

namespace
{

// GetRenderTargetData needs a system-memory surface of the same size and format, hence the
// description is read first. The pixel is taken as 32 bits, so the surface must have a format of
// that width.
D3DCOLOR SurfacePixel(IDirect3DDevice9* device, IDirect3DSurface9* surface, int x, int y)
{
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    D3DCOLOR pixel = 0;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)))
    {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(device->GetRenderTargetData(surface, copy)) &&
            SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            // Pitch counts bytes and may exceed the width of a row: with a pitch of 256, pixel (3,
            // 2) lies at byte 2 * 256 + 3 * 4 = 524.
            const auto* row = static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch;
            // Forcing the alpha also keeps a black pixel, 0xff000000, apart from the 0 that means
            // failure.
            pixel = reinterpret_cast<const D3DCOLOR*>(row)[x] | 0xff000000u;
            copy->UnlockRect();
        }
        copy->Release();
    }
    return pixel;
}

} // namespace

D3DCOLOR BackBufferPixel(IDirect3DDevice9* device, int x, int y)
{
    IDirect3DSurface9* back = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return 0;
    const D3DCOLOR pixel = SurfacePixel(device, back, x, y);
    // GetBackBuffer added a reference; if it were kept, a later reset of the device would fail.
    back->Release();
    return pixel;
}

D3DCOLOR RenderTargetPixel(IDirect3DDevice9* device, int x, int y)
{
    IDirect3DSurface9* target = nullptr;
    if (FAILED(device->GetRenderTarget(0, &target)))
        return 0;
    const D3DCOLOR pixel = SurfacePixel(device, target, x, y);
    target->Release();
    return pixel;
}

} // namespace qv::d3d9_tests

namespace qv::d3d9_tests
{

// The parameters stay all zero when the swap chain cannot be had.
D3DPRESENT_PARAMETERS PresentParametersOf(irr::video::IVideoDriver* driver)
{
    D3DPRESENT_PARAMETERS parameters = {};
    IDirect3DSwapChain9* chain = nullptr;
    if (SUCCEEDED(DeviceOf(driver)->GetSwapChain(0, &chain)))
    {
        chain->GetPresentParameters(&parameters);
        chain->Release();
    }
    return parameters;
}

bool LogRecorder::OnEvent(const irr::SEvent& event)
{
    if (event.EventType != irr::EET_LOG_TEXT_EVENT)
        return false;
    lines.push_back({event.LogEvent.Level, event.LogEvent.Text});
    return true;
}

bool LogRecorder::has(const std::string& start) const
{
    for (const LogLine& line : lines)
        if (line.text.rfind(start, 0) == 0)
            return true;
    return false;
}

} // namespace qv::d3d9_tests

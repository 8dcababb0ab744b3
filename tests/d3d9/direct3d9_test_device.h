// Direct3D 9 objects for the tests: a small window, a device made on it without the engine, and the
// engine's own device with its Direct3D 9 driver.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>
#include <vector>

namespace qv::d3d9_tests
{

//! A small top-level window, destroyed with the object.
class TestWindow
{
public:
    TestWindow() : handle_(CreateWindowA("STATIC", "quorvane-d3d9-tests", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48,
                                         nullptr, nullptr, GetModuleHandleA(nullptr), nullptr))
    {
    }
    ~TestWindow()
    {
        if (handle_ != nullptr)
            DestroyWindow(handle_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND handle() const { return handle_; }

private:
    HWND handle_;
};

//! A windowed device with software vertex processing, made straight through Direct3D 9; each
//! member is released with the object. valid() is false when any step failed.
class RawDevice
{
public:
    RawDevice();
    ~RawDevice();
    RawDevice(const RawDevice&) = delete;
    RawDevice& operator=(const RawDevice&) = delete;

    bool valid() const { return device_ != nullptr; }
    IDirect3DDevice9* device() const { return device_; }
    //! The parameters the device was made with (what a reset of it takes).
    D3DPRESENT_PARAMETERS& presentParameters() { return present_; }

private:
    TestWindow window_;
    IDirect3D9* direct3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    D3DPRESENT_PARAMETERS present_ = {};
};

//! The engine's device with the Direct3D 9 driver on a small window (null when it failed). The
//! receiver, when given, hears the engine's log lines; antiAlias is the creation parameter.
irr::IrrlichtDevice* CreateEngineDevice(irr::IEventReceiver* receiver = nullptr, irr::u8 antiAlias = 0);

} // namespace qv::d3d9_tests

namespace qv::d3d9_tests
{

//! The device behind the wrapper that the engine's Direct3D 9 driver publishes.
IDirect3DDevice9* DeviceOf(irr::video::IVideoDriver* driver);

//! The parameters the device behind the driver's wrapper presents with, as its swap chain reports them.
D3DPRESENT_PARAMETERS PresentParametersOf(irr::video::IVideoDriver* driver);

struct LogLine
{
    irr::ELOG_LEVEL level;
    std::string text;
};

//! Hears the engine's log lines and keeps them from the console.
class LogRecorder : public irr::IEventReceiver
{
public:
    bool OnEvent(const irr::SEvent& event) override;
    //! Whether a line starts with start.
    bool has(const std::string& start) const;

    std::vector<LogLine> lines;
};

//! The back buffer's pixel at (x, y) as A8R8G8B8 (alpha forced to 0xff), read back through a
//! system-memory copy; 0 when it could not be read.
D3DCOLOR BackBufferPixel(IDirect3DDevice9* device, int x, int y);
//! The same of the device's current render target 0.
D3DCOLOR RenderTargetPixel(IDirect3DDevice9* device, int x, int y);

} // namespace qv::d3d9_tests

namespace qv::d3d9_tests
{

//! A test on the engine's device with the Direct3D 9 driver, whose log lines it hears. With
//! inScene, each test runs inside a frame.
class EngineDeviceTest : public testing::Test
{
protected:
    explicit EngineDeviceTest(bool inScene = false) : inScene_(inScene) {}
    void SetUp() override
    {
        device_ = CreateEngineDevice(&log_);
        ASSERT_NE(device_, nullptr);
        driver_ = device_->getVideoDriver();
        if (inScene_)
        {
            ASSERT_TRUE(driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0)));
        }
    }
    void TearDown() override
    {
        if (device_ == nullptr)
            return;
        if (inScene_)
            driver_->endScene();
        device_->drop();
    }

    LogRecorder log_;
    irr::IrrlichtDevice* device_ = nullptr;
    irr::video::IVideoDriver* driver_ = nullptr;

private:
    bool inScene_;
};

} // namespace qv::d3d9_tests

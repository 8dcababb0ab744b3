// The Direct3D 9 driver's option bytes, its logged creation steps, its device-creation fallback and its
// reset, on Wine's Direct3D 9. The machine-telling calls (Wine's export, the adapter's identifier, the
// device creation) are replaced where a test plays another machine.
#include "direct3d9_test_device.h"

#include <D3D9DeviceChoices.h>
#include <D3D9SystemCalls.h>
#include <D3DDeviceManager.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::D3D9Calls;
using irr::video::D3D9DefaultCalls;
using irr::video::DriverOptions;

//! Runs a test in a folder of its own (for "synclogic.txt") with the driver's system calls as they were
//! given back afterwards.
class DriverOptionsTest : public testing::Test
{
protected:
    // Brings everything that tests share back to a known start: the table of system calls is
    // copied before a test replaces entries, and the static records are emptied, since they
    // outlive each fixture object.
    void SetUp() override
    {
        saved_ = D3D9Calls;
        previous_ = std::filesystem::current_path();
        folder_ = previous_ / ("options-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left, such as a synclogic.txt that would change
        // the options of this test.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        createdFlags().clear();
        failuresLeft() = 0;
    }
    void TearDown() override
    {
        D3D9Calls = saved_;
        // The scale is a global that the resize test changes; without this, later devices would
        // get scaled back buffers.
        irr::video::D3D9RenderScale = 1.f;
        // The folder must stop being the current one before it is removed, since Windows does not
        // delete a process's current directory.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    // Static like the functions below, because the call table holds plain function pointers and
    // the replacements have no fixture object to write to.
    static std::vector<DWORD>& createdFlags()
    {
        static std::vector<DWORD> flags;
        return flags;
    }
    static int& failuresLeft()
    {
        static int left = 0;
        return left;
    }
    //! Records the creation flags; fails while failuresLeft() says so, then creates the device.
    static HRESULT RecordingCreateDevice(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags,
                                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
    {
        // Recorded before the outcome is decided, so failed attempts are listed too.
        createdFlags().push_back(flags);
        if (failuresLeft() > 0)
        {
            --failuresLeft();
            return D3DERR_NOTAVAILABLE;
        }
        // Goes to the default table, as D3D9Calls.createDevice is this very function while a test
        // has it installed and would call itself without end.
        return D3D9DefaultCalls.createDevice(direct3d, adapter, type, window, flags, parameters, device);
    }
    // Finds no export whatever it is asked for, which the driver takes as not running under Wine.
    static FARPROC NoWine(const char*, const char*) { return nullptr; }
    // Lets the real call fill in the identifier and then changes only the vendor, so the rest
    // still describes the actual adapter.
    static HRESULT IntelAdapter(IDirect3D9* direct3d, UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier)
    {
        const HRESULT result = D3D9DefaultCalls.adapterIdentifier(direct3d, adapter, flags, identifier);
        identifier->VendorId = 0x8086;
        return result;
    }

    // Widened to int so that a failed comparison prints numbers. Without options the list is empty
    // and matches none of the expected seven values.
    static std::vector<int> OptionBytes(irr::video::IVideoDriver* driver)
    {
        const DriverOptions* options = driver->getDriverOptions();
        if (options == nullptr)
            return {};
        return std::vector<int>(options->Option, options->Option + DriverOptions::EDO_COUNT);
    }
    LogRecorder log_;

private:
    irr::video::D3D9SystemCalls saved_;
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

TEST_F(DriverOptionsTest, UnderWineThereIsNoPresentThreadButTheDeviceIsMultithreaded)
{
    D3D9Calls.createDevice = RecordingCreateDevice;
    irr::IrrlichtDevice* device = CreateEngineDevice(&log_);
    ASSERT_NE(device, nullptr);
    // The export lookup is not replaced here, so the test has to run under Wine itself. Compared
    // with the next test, the first two bytes drop to 0 and the last one rises to 1.
    EXPECT_EQ(OptionBytes(device->getVideoDriver()), (std::vector<int>{0, 0, 1, 1, 0, 0, 1}));
    // A single entry means that the first attempt succeeded and no fallback was tried.
    ASSERT_EQ(createdFlags().size(), 1u);
    EXPECT_EQ(createdFlags()[0], DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | D3DCREATE_MULTITHREADED));
    EXPECT_EQ(PresentParametersOf(device->getVideoDriver()).BackBufferCount, 2u);
    device->drop();
}

TEST_F(DriverOptionsTest, ElsewhereFramesArePresentedOnTheirOwnThreadWithOneBackBuffer)
{
    D3D9Calls.loadedModuleExport = NoWine;
    irr::IrrlichtDevice* device = CreateEngineDevice(&log_);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(OptionBytes(device->getVideoDriver()), (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
    // One back buffer goes with the first two bytes being 1; the tests where they are 0 expect
    // two.
    EXPECT_EQ(PresentParametersOf(device->getVideoDriver()).BackBufferCount, 1u);
    device->drop();
}

TEST_F(DriverOptionsTest, SyncLogicFileAsksForOneThreadOfPresentingButKeepsTheMultithreadedDevice)
{
    D3D9Calls.loadedModuleExport = NoWine;
    D3D9Calls.createDevice = RecordingCreateDevice;
    // Has to exist before the device is made. The path is relative, so the file lands in this
    // test's own folder and disappears with it.
    std::ofstream("synclogic.txt") << "\n";
    irr::IrrlichtDevice* device = CreateEngineDevice(&log_);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(OptionBytes(device->getVideoDriver()), (std::vector<int>{0, 0, 1, 1, 0, 0, 0}));
    ASSERT_FALSE(createdFlags().empty());
    EXPECT_NE(createdFlags()[0] & D3DCREATE_MULTITHREADED, 0u);
    EXPECT_EQ(PresentParametersOf(device->getVideoDriver()).BackBufferCount, 2u);
    device->drop();
}

TEST_F(DriverOptionsTest, AnIntelAdapterGetsOneThreadAndNoMultithreadedDevice)
{
    D3D9Calls.loadedModuleExport = NoWine;
    D3D9Calls.adapterIdentifier = IntelAdapter;
    D3D9Calls.createDevice = RecordingCreateDevice;
    irr::IrrlichtDevice* device = CreateEngineDevice(&log_);
    ASSERT_NE(device, nullptr);
    // Here the third and fourth bytes are 0 as well, unlike with the file above, and the
    // multithreaded flag goes with them.
    EXPECT_EQ(OptionBytes(device->getVideoDriver()), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
    ASSERT_FALSE(createdFlags().empty());
    EXPECT_EQ(createdFlags()[0] & D3DCREATE_MULTITHREADED, 0u);
    EXPECT_EQ(PresentParametersOf(device->getVideoDriver()).BackBufferCount, 2u);
    bool listed = false;
    // The line is checked at both ends, since the adapter's own text in between depends on the
    // machine. 17 is the length of "Intel Corporation", and the size check keeps the start of
    // substr from wrapping below zero.
    for (const LogLine& line : log_.lines)
        listed = listed || (line.text.rfind("adapter:0  ", 0) == 0 &&
                            line.text.size() > 17 && line.text.substr(line.text.size() - 17) == "Intel Corporation");
    EXPECT_TRUE(listed);
    device->drop();
}

TEST_F(DriverOptionsTest, InitDriverLogsItsStepsInOrder)
{
    irr::IrrlichtDevice* device = CreateEngineDevice(&log_);
    ASSERT_NE(device, nullptr);
    const std::vector<std::string> steps = {
        "Adaptors List", "adapter:0  ", "Device Information", "Adapter Display Mode", "Zeroout present",
        "backbuffer configs", "antiAlias configs", "MultisampleQuality configs", "StencilBuffer configs",
        "Create device", "Create device done", "Device Capacities", "render states", "fog config",
        "material renderers", "check device format", "render state 3d", "depth buffer", "color format",
        "created fine"};
    // Walks the log once and moves on only when a line starts with the awaited step, so other
    // lines may stand between. A missing step stops the walk there, and the message below names
    // it.
    std::size_t next = 0;
    for (const LogLine& line : log_.lines)
        if (next < steps.size() && line.level == irr::ELL_ERROR && line.text.rfind(steps[next], 0) == 0)
            ++next;
    EXPECT_EQ(next, steps.size()) << "missing or out of order: " << (next < steps.size() ? steps[next] : "");
    device->drop();
}

TEST_F(DriverOptionsTest, DeviceCreationFallsBackStepByStepAndLogsEachFailure)
{
    const DWORD threads = D3DCREATE_MULTITHREADED;
    // The order in which the driver has to try the flags: hardware, then mixed, each first as a
    // pure device, and software last. The message at the same index in failures belongs to the
    // failure of that attempt.
    const std::vector<DWORD> attempts = {
        D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | threads,
        D3DCREATE_HARDWARE_VERTEXPROCESSING | threads,
        D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | threads,
        D3DCREATE_MIXED_VERTEXPROCESSING | threads,
        D3DCREATE_SOFTWARE_VERTEXPROCESSING | threads};
    const std::vector<std::string> failures = {
        "Was not able to create pure hardware Direct3D9 device, creating regular hardware accelerated device.",
        "Was not able to create hardware Direct3D9 device, creating pure mixed.",
        "Was not able to create pure mixed Direct3D9 device, creating mixed.",
        "Was not able to create hardware Direct3D9 device, creating software.",
        "Was not able to create Direct3D9 device."};
    D3D9Calls.createDevice = RecordingCreateDevice;
    // From no failure up to all five attempts failing, which is the one case that leaves no
    // device.
    for (int failing = 0; failing <= 5; ++failing)
    {
        SCOPED_TRACE("failing attempts: " + std::to_string(failing));
        createdFlags().clear();
        log_.lines.clear();
        failuresLeft() = failing;
        irr::IrrlichtDevice* device = CreateEngineDevice(&log_);
        // Each failure leads to one more attempt until the list ends: two failures make three
        // attempts, while four and five both make five.
        const std::size_t tried = std::min(failing + 1, 5);
        EXPECT_EQ(createdFlags(), std::vector<DWORD>(attempts.begin(), attempts.begin() + tried));
        // With two failures, messages 0 and 1 must be there and 2 to 4 must not; the error's name
        // follows the text directly.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(log_.has(failures[i] + "D3DERR_NOTAVAILABLE  .. "), i < failing) << failures[i];
        // Differs from the last of the failures only in its capitals, and the prefix test minds
        // case, so the two lines are told apart.
        EXPECT_EQ(log_.has("Was not able to create DIRECT3D9 device."), failing == 5);
        EXPECT_EQ(device != nullptr, failing < 5);
        if (device != nullptr)
            device->drop();
    }
}

TEST_F(DriverOptionsTest, ResizeResetsTheDeviceWithTheBackBufferScaled)
{
    irr::IrrlichtDevice* device = CreateEngineDevice(&log_);
    ASSERT_NE(device, nullptr);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    // Set after the device was made, so only the reset uses it: 192 x 108 becomes 96 x 54.
    irr::video::D3D9RenderScale = 0.5f;
    // Drops the lines of the creation, so those found below come from the resize.
    log_.lines.clear();
    driver->OnResize({192, 108});
    const D3DPRESENT_PARAMETERS parameters = PresentParametersOf(driver);
    EXPECT_EQ(parameters.BackBufferWidth, 96u);
    EXPECT_EQ(parameters.BackBufferHeight, 54u);
    EXPECT_TRUE(log_.has("Resetting D3D9 device."));
    EXPECT_TRUE(log_.has("Resetting succeeded."));
    // The device draws after the reset.
    EXPECT_TRUE(driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0)));
    EXPECT_TRUE(driver->endScene());
    device->drop();
}

TEST_F(DriverOptionsTest, AntiAliasByteAsksForItsSampleCount)
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_DIRECT3D9;
    parameters.WindowSize = {64, 48};
    parameters.EventReceiver = &log_;
    // The low five bits hold the sample count and the top three the mode: 0x44 & 0x1f = 4 samples,
    // 0x44 >> 5 = mode 2.
    parameters.AntiAlias = 0x44;
    irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
    ASSERT_NE(device, nullptr);
    const D3DPRESENT_PARAMETERS present = PresentParametersOf(device->getVideoDriver());
    EXPECT_EQ(present.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_FALSE(log_.has("Anti aliasing disabled"));
    device->drop();
}

TEST(Direct3D9DeviceChoices, MultisampleQualityByModeSamplesAndLevels)
{
    struct Case
    {
        unsigned antiAliasByte;
        DWORD levels;
        DWORD quality;
    };
    // Direct3D takes qualities from 0 to levels - 1, which is the cap seen here: 0x44 asks for 4,
    // but with 4 levels gets 3, and 0x50 asks for 2, but with 2 levels gets 1.
    const Case cases[] = {
        {0x44, 8, 4}, {0x44, 4, 3}, // 4 samples, mode 2: quality 4 while the levels allow it
        {0x24, 8, 2},               // 4 samples, mode 1
        {0x68, 8, 2}, {0x28, 8, 0}, // 8 samples, modes 3 and 1
        {0x50, 4, 2}, {0x50, 2, 1}, // 16 samples, mode 2
        {0x02, 5, 4}, {0x62, 5, 4}, // mode 0, or a count the modes do not name: levels - 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(irr::video::multisampleQuality(c.antiAliasByte & 0x1f, c.antiAliasByte >> 5, c.levels), c.quality)
            << std::hex << c.antiAliasByte << " with " << std::dec << c.levels << " levels";
}

TEST(Direct3D9DeviceChoices, VendorNames)
{
    EXPECT_STREQ(irr::video::adapterVendorName(0x10DE).c_str(), "NVIDIA Corporation");
    EXPECT_STREQ(irr::video::adapterVendorName(0x8086).c_str(), "Intel Corporation");
    EXPECT_STREQ(irr::video::adapterVendorName(0x1002).c_str(), "ATI Technologies Inc.");
    // An unlisted vendor is shown by its number in decimal: 0x1234 is 4660.
    EXPECT_STREQ(irr::video::adapterVendorName(0x1234).c_str(), "Unknown VendorId: 4660");
}

} // namespace
} // namespace qv::d3d9_tests

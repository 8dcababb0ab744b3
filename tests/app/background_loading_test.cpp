#include "app/background_loading.h"

#include "support/null_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// Stores a name (with its terminating zero) at offset, as the loader would.
void Store(std::size_t offset, const std::string& name)
{
    std::memcpy(BackgroundLoadingSection().data() + offset, name.c_str(), name.size() + 1);
}

TEST(BackgroundLoading, TheSectionIsMappedOnceZeroFilled)
{
    OpenBackgroundLoadingMapping();
    const std::span<std::byte> section = BackgroundLoadingSection();
    ASSERT_EQ(section.size(), kBackgroundLoadingSectionSize);
    OpenBackgroundLoadingMapping();
    EXPECT_EQ(BackgroundLoadingSection().data(), section.data()) << "kept, not mapped again";
    EXPECT_TRUE(std::all_of(section.begin(), section.end(), [](std::byte b) { return b == std::byte{0}; }));
}

TEST(BackgroundLoading, OnlyNamesInsideTheDataFolderAreValid)
{
    const std::string longest(kMaxBackgroundLoadingNameLength, 'a');
    struct Case
    {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"textures/ships/hull.png", true},
        {"Textures\\Ships\\hull.dds", true},
        {"hull..png", true},
        {"./textures/..hidden/a.png", true},
        {longest, true},
        {longest + "a", false},
        {"", false},
        {"/etc/passwd", false},
        {"\\\\server\\share\\a.png", false},
        {"C:\\Windows\\a.png", false},
        {"textures/../../secret.png", false},
        {"..", false},
        {"textures\\..\\..\\a.png", false},
        {"textures/..", false},
        {"tex\ntures/a.png", false},
        {std::string("tex\x7Ftures.png"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidBackgroundLoadingName(c.name), c.valid) << '"' << c.name << '"';
}

TEST(BackgroundLoading, NamesAreReadOnlyWhenTerminatedInsideTheSectionAndValid)
{
    OpenBackgroundLoadingMapping();
    Store(0, "textures/hull.png");
    Store(100, "../outside.png");
    EXPECT_EQ(ReadBackgroundLoadingName(0), "textures/hull.png");
    EXPECT_EQ(ReadBackgroundLoadingName(100), std::nullopt);

    // No terminator within the longest name, and none before the section ends.
    std::memset(BackgroundLoadingSection().data() + 1000, 'a', kMaxBackgroundLoadingNameLength + 1);
    EXPECT_EQ(ReadBackgroundLoadingName(1000), std::nullopt);
    const std::size_t tail = kBackgroundLoadingSectionSize - 4;
    std::memset(BackgroundLoadingSection().data() + tail, 'a', 4);
    EXPECT_EQ(ReadBackgroundLoadingName(tail), std::nullopt);
    EXPECT_EQ(ReadBackgroundLoadingName(kBackgroundLoadingSectionSize), std::nullopt);

    std::memset(BackgroundLoadingSection().data(), 0, kBackgroundLoadingSectionSize);
}

TEST(BackgroundLoading, TexturesAreRequestedByValidNamesOnly)
{
    OpenBackgroundLoadingMapping();
    NullDevice device;
    irr::video::IVideoDriver* driver = device.driver();
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(2, 2));
    driver->addTexture("textures/known.png", image);
    image->drop();

    Store(0, "textures/known.png");
    Store(64, "textures/../known.png");
    ASSERT_NE(RequestBackgroundTexture(driver, 0), nullptr);
    EXPECT_EQ(RequestBackgroundTexture(driver, 0)->getName().getPath(), "textures/known.png");
    EXPECT_EQ(RequestBackgroundTexture(driver, 64), nullptr);
    EXPECT_EQ(RequestBackgroundTexture(nullptr, 0), nullptr);

    std::memset(BackgroundLoadingSection().data(), 0, kBackgroundLoadingSectionSize);
}

} // namespace

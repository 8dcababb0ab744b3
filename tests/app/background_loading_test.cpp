/*
 * Checks the request section down to its bytes. It starts with two 32-bit counters, requests
 * written and requests taken, and further on holds a ring of equal slots with one zero-terminated
 * name each. Some tests use only the write, take and count functions, while others plant counters
 * or names directly to see how reading copes with content the writer would have refused. The
 * section must be mapped before its bytes are touched, and it is shared by the whole process, so
 * tests that change it zero it again.
 */
#include "visage/background_loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Stores a name (with its terminating zero) at offset, as the loader would.
void Store(std::size_t offset, const std::string& name)
{
    // Nothing here checks the bounds: the offset must leave room for the name and its terminator.
    std::memcpy(BackgroundLoadingSection().data() + offset, name.c_str(), name.size() + 1);
}

TEST(BackgroundLoading, TheSectionIsMappedOnceZeroFilled)
{
    OpenBackgroundLoadingMapping();
    const std::span<std::byte> section = BackgroundLoadingSection();
    ASSERT_EQ(section.size(), kBackgroundLoadingSectionSize);
    OpenBackgroundLoadingMapping();
    EXPECT_EQ(BackgroundLoadingSection().data(), section.data()) << "kept, not mapped again";
    // This holds in a shared process only because the other tests zero the section when they are
    // done.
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
    // A ".." is refused only as a whole path component, behind either kind of slash, so
    // "hull..png" and "..hidden" pass. "textures/.." is refused although it would not leave the
    // folder. Control characters are refused too, and the longest length does not count the
    // terminator.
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
    // Only four bytes are left before the end, all of them filled, so the search for a terminator
    // has to stop at the section's end and not at the longest name.
    const std::size_t tail = kBackgroundLoadingSectionSize - 4;
    std::memset(BackgroundLoadingSection().data() + tail, 'a', 4);
    EXPECT_EQ(ReadBackgroundLoadingName(tail), std::nullopt);
    EXPECT_EQ(ReadBackgroundLoadingName(kBackgroundLoadingSectionSize), std::nullopt);

    // The name stored at offset 0 lay over the ring's counters. Left there, it would give the ring
    // tests that count on zero counters a false start.
    std::memset(BackgroundLoadingSection().data(), 0, kBackgroundLoadingSectionSize);
}

// The ring's counters, as the section holds them.
std::uint32_t* Written()
{
    return reinterpret_cast<std::uint32_t*>(BackgroundLoadingSection().data());
}
std::uint32_t* Taken()
{
    return Written() + 1;
}

std::size_t SlotOffset(std::uint32_t request)
{
    // The counters are never reduced to the slot count; only the slot is. Request 0 and request
    // kBackgroundLoadingSlotCount share the first slot. Slots follow on across the counter's wrap
    // only if the slot count divides 2^32.
    return kBackgroundLoadingRingOffset + (request % kBackgroundLoadingSlotCount) * kBackgroundLoadingSlotSize;
}

class BackgroundLoadingRing : public testing::Test
{
protected:
    void SetUp() override { OpenBackgroundLoadingMapping(); }
    void TearDown() override { std::memset(BackgroundLoadingSection().data(), 0, kBackgroundLoadingSectionSize); }
};

TEST_F(BackgroundLoadingRing, RequestsComeOutInOrderAcrossTheCountersWrap)
{
    // From 0xFFFFFFFE the three requests are numbered 0xFFFFFFFE, 0xFFFFFFFF and 0, and the
    // written counter ends at 1. Unsigned subtraction still gives 1 - 0xFFFFFFFE = 3 waiting.
    for (const std::uint32_t start : {0u, 0xFFFFFFFEu})
    {
        SCOPED_TRACE(start);
        *Written() = *Taken() = start;
        EXPECT_EQ(WaitingBackgroundLoadingRequests(), 0u);
        EXPECT_EQ(TakeBackgroundLoadingRequest(), std::nullopt);
        const std::string names[] = {"Textures/a.png", "Meshes/ship.obj", std::string(kMaxBackgroundLoadingNameLength, 'n')};
        for (const std::string& name : names)
            ASSERT_TRUE(WriteBackgroundLoadingRequest(name));
        EXPECT_EQ(WaitingBackgroundLoadingRequests(), 3u);
        for (const std::string& name : names)
            EXPECT_EQ(TakeBackgroundLoadingRequest(), name);
        EXPECT_EQ(TakeBackgroundLoadingRequest(), std::nullopt);
        EXPECT_EQ(*Written(), start + 3);
    }
}

TEST_F(BackgroundLoadingRing, AFullRingRefusesAndOverwritesNothing)
{
    for (std::uint32_t i = 0; i < kBackgroundLoadingSlotCount; ++i)
        ASSERT_TRUE(WriteBackgroundLoadingRequest("Textures/" + std::to_string(i) + ".png"));
    EXPECT_FALSE(WriteBackgroundLoadingRequest("Textures/one-too-many.png"));
    EXPECT_EQ(WaitingBackgroundLoadingRequests(), kBackgroundLoadingSlotCount);
    EXPECT_EQ(TakeBackgroundLoadingRequest(), "Textures/0.png");
    // Taking request 0 freed the first slot, which this request now uses. It must still come out
    // last, after the older ones in the slots behind it.
    EXPECT_TRUE(WriteBackgroundLoadingRequest("Textures/next.png"));
    for (std::uint32_t i = 1; i < kBackgroundLoadingSlotCount; ++i)
        ASSERT_EQ(TakeBackgroundLoadingRequest(), "Textures/" + std::to_string(i) + ".png");
    EXPECT_EQ(TakeBackgroundLoadingRequest(), "Textures/next.png");
}

TEST_F(BackgroundLoadingRing, BadNamesAreRefusedWhenWrittenAndSkippedWhenPlanted)
{
    for (const std::string& bad : std::vector<std::string>{"", "../outside.png", "/etc/passwd", "tex\ntures.png",
                                  std::string(kMaxBackgroundLoadingNameLength + 1, 'a')})
        EXPECT_FALSE(WriteBackgroundLoadingRequest(bad)) << bad;
    EXPECT_EQ(*Written(), 0u);

    // Names written straight into the section: one leaving the data folder, one without its terminator.
    Store(SlotOffset(0), "../../secret.png");
    // The whole slot is filled, so no terminator lies inside it, and the next slot's name follows
    // directly. Reading must not run on into that one.
    std::memset(BackgroundLoadingSection().data() + SlotOffset(1), 'a', kBackgroundLoadingSlotSize);
    Store(SlotOffset(2), "Textures/good.png");
    *Written() = 3;
    // One call passes over both bad slots and returns the third name, leaving the taken counter
    // level with the written one.
    EXPECT_EQ(TakeBackgroundLoadingRequest(), "Textures/good.png");
    EXPECT_EQ(WaitingBackgroundLoadingRequests(), 0u);
}

TEST_F(BackgroundLoadingRing, CorruptCountersDropWhatTheySayWaits)
{
    // The first pair claims one request more than there are slots. In the second, taken is ahead
    // of written, and 5 - 9 wraps to 0xFFFFFFFC, also far more than the ring can hold.
    for (const auto& [written, taken] : {std::pair{kBackgroundLoadingSlotCount + 1, 0u}, std::pair{5u, 9u}})
    {
        *Written() = written;
        *Taken() = taken;
        EXPECT_EQ(WaitingBackgroundLoadingRequests(), 0u);
        EXPECT_FALSE(WriteBackgroundLoadingRequest("Textures/a.png")) << "refused while the counters are corrupt";
        // Writing refuses and leaves the counters as they are; it is taking that repairs them, so
        // this call must come before the next write.
        EXPECT_EQ(TakeBackgroundLoadingRequest(), std::nullopt);
        // Taking set them right: the ring works again.
        ASSERT_TRUE(WriteBackgroundLoadingRequest("Textures/a.png"));
        EXPECT_EQ(TakeBackgroundLoadingRequest(), "Textures/a.png");
    }
}

} // namespace

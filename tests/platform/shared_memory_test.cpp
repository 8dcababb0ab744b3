/*
 * Runs platform::SharedMemory against real shared memory objects of the system. Open reports
 * failure through its result and leaves the reason in the error string, which the assertions
 * print. Contents survive while another user still has the section open, and start from zero once
 * nobody has. Raw shm_open calls stand in for other programs: they prepare objects that Open must
 * refuse or grow, and look up afterwards what exists under a name.
 */
#include "platform/shared_memory.h"

#include "support/scratch_shared_memory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{

using SharedMemoryTest = ScratchSharedMemoryTest;

// Creates the object as another program might have, bypassing the checks of SharedMemory::Open.
int CreateRaw(const std::string& name)
{
    // O_EXCL makes this fail when the name is already taken, so a leftover object is not mistaken
    // for a new one. The caller closes the descriptor; the object itself stays until it is
    // unlinked.
    return shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
}

TEST_F(SharedMemoryTest, TwoOpenersShareOneZeroFilledSection)
{
    std::string error;
    platform::SharedMemory first, second;
    ASSERT_TRUE(first.Open(name, 8, error)) << error;
    // Starts at 1 so that the zero expected below can only have come from the section.
    uint64_t value = 1;
    std::memcpy(&value, first.Data(), sizeof value);
    EXPECT_EQ(value, 0u);

    value = 0x0123456789ABCDEFull;
    std::memcpy(first.Data(), &value, sizeof value);
    // The first opener still holds the section, so this Open must keep the value just written.
    ASSERT_TRUE(second.Open(name, 8, error)) << error;
    uint64_t seen = 0;
    std::memcpy(&seen, second.Data(), sizeof seen);
    EXPECT_EQ(seen, value);

    struct stat status;
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fstat(fd, &status), 0);
    close(fd);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(SharedMemoryTest, ASectionNobodyHasOpenStartsZeroFilledAgain)
{
    std::string error;
    const uint64_t written = 0x0123456789ABCDEFull;
    {
        platform::SharedMemory earlier;
        ASSERT_TRUE(earlier.Open(name, 8, error)) << error;
        std::memcpy(earlier.Data(), &written, sizeof written);
    }
    // The earlier user has gone (a previous session, ended or crashed): its value is not read.
    platform::SharedMemory alone;
    ASSERT_TRUE(alone.Open(name, 8, error)) << error;
    uint64_t seen = 1;
    std::memcpy(&seen, alone.Data(), sizeof seen);
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(alone.Size(), 8u);
}

TEST_F(SharedMemoryTest, RefusesASectionOthersMayOpen)
{
    const int fd = CreateRaw(name);
    ASSERT_GE(fd, 0);
    // The umask can take bits away from the mode given to shm_open, but not from the one given to
    // fchmod.
    ASSERT_EQ(fchmod(fd, 0666), 0);
    close(fd);

    std::string error;
    platform::SharedMemory memory;
    EXPECT_FALSE(memory.Open(name, 8, error));
    EXPECT_FALSE(memory.IsMapped());
    EXPECT_NE(error.find("open to others"), std::string::npos) << error;
}

TEST_F(SharedMemoryTest, GrowsAShortSectionAndNamesAreKeptPerUser)
{
    const int fd = CreateRaw(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 3), 0);
    close(fd);

    std::string error;
    platform::SharedMemory memory;
    ASSERT_TRUE(memory.Open(name, 8, error)) << error;
    EXPECT_EQ(memory.Size(), 8u);
    // Byte 7 lies beyond the original 3 bytes; volatile keeps the otherwise unused store from
    // being optimised away.
    static_cast<volatile char*>(memory.Data())[7] = 1;

    // For user 1000 the name is /QV_INTERPROC.1000.
    EXPECT_EQ(platform::PerUserSharedMemoryName("QV_INTERPROC"),
              "/QV_INTERPROC." + std::to_string(geteuid()));
}

TEST_F(SharedMemoryTest, APrivateSectionIsZeroFilledAndReachableUnderNoName)
{
    std::string error;
    platform::SharedMemory first, second;
    ASSERT_TRUE(first.OpenPrivate(name, 4096, error)) << error;
    ASSERT_TRUE(second.OpenPrivate(name, 4096, error)) << error;
    const auto* bytes = static_cast<const unsigned char*>(first.Data());
    EXPECT_EQ(std::count(bytes, bytes + 4096, 0), 4096);

    static_cast<unsigned char*>(first.Data())[0] = 7;
    EXPECT_EQ(static_cast<unsigned char*>(second.Data())[0], 0) << "two sections, not one shared";
    EXPECT_LT(shm_open(name.c_str(), O_RDONLY, 0), 0) << "no shared object was created";
}

} // namespace

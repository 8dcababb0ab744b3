// A shared memory name that belongs to one test in one run, removed when the test ends.
#pragma once

#include "platform/shared_memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

class ScratchSharedMemoryTest : public ::testing::Test
{
protected:
    void TearDown() override { platform::SharedMemory::Remove(name); }

    const std::string name =
        platform::PerUserSharedMemoryName("QV_TEST_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

/*
 * Keeps one 64-bit file time in a named shared memory section, in little-endian order whatever the
 * host's own. Open has to succeed before reads and writes reach the section. Loads and stores go
 * through atomic_ref, so a reader does not see a half-written value.
 */
#include "core/user_activity_stamp.h"

#include "platform/system_time.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <iostream>

namespace
{

constexpr std::size_t kStampSize = 8;

// The stored form has its low 32 bits first.
uint64_t LittleEndian(uint64_t value)
{
    if constexpr (std::endian::native == std::endian::little)
        return value;
    // Reverses the eight bytes: 0x0102030405060708 becomes 0x0807060504030201. The same step
    // converts in both directions.
    uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, value >>= 8)
        swapped = (swapped << 8) | (value & 0xFF);
    return swapped;
}

} // namespace

std::string UserActivityStamp::DefaultName()
{
    return platform::PerUserSharedMemoryName("QV_INTERPROC");
}

bool UserActivityStamp::Open(const std::string& name)
{
    std::string error;
    if (memory_.Open(name, kStampSize, error))
        return true;
    std::cerr << "Could not map shared memory." << std::endl;
    return false;
}

uint64_t UserActivityStamp::Read() const
{
    if (!IsMapped())
        return 0;
    std::atomic_ref<uint64_t> stored(*static_cast<uint64_t*>(memory_.Data()));
    // The value is brought to host order before it is compared with the clock; a zero-filled
    // section stays 0.
    return std::min(LittleEndian(stored.load()), platform::SystemFileTimeNow());
}

void UserActivityStamp::Write(uint64_t fileTime)
{
    if (!IsMapped())
        return;
    std::atomic_ref<uint64_t> stored(*static_cast<uint64_t*>(memory_.Data()));
    stored.store(LittleEndian(fileTime));
}

void UserActivityStamp::WriteNow()
{
    Write(platform::SystemFileTimeNow());
}

UserActivityStamp& TheUserActivityStamp()
{
    // Never destroyed: the stamp stays mapped until the process ends.
    static UserActivityStamp* stamp = new UserActivityStamp;
    return *stamp;
}

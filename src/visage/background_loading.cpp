/*
 * Passes file names from many writing threads to one taking thread through a ring of fixed-size
 * slots in a memory section. Two counters in the section, requests written and requests taken, say
 * which slots are in use, and their difference is the number waiting. A writer fills a slot and
 * then raises the first counter; the taker copies the name out and then raises the second, which
 * frees the slot. OpenBackgroundLoadingMapping has to run first: while the section is empty,
 * writes are refused and nothing is waiting. Names are checked both when written and when taken.
 */
#include "visage/background_loading.h"

#include "core/relative_path.h"
#include "platform/shared_memory.h"

#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <mutex>

namespace
{

// The counters run on and aren't reduced to slot indexes, so a full ring and an empty one can be
// told apart. With 7 written and 5 taken, requests 5 and 6 are waiting.
constexpr std::size_t kWrittenOffset = 0;
constexpr std::size_t kTakenOffset = 4;

platform::SharedMemory& Section()
{
    // Never destroyed: the loader may use the section until the process ends.
    static platform::SharedMemory* section = new platform::SharedMemory;
    return *section;
}

// The counters are shared by the writers and the taker, on different threads.
std::atomic_ref<std::uint32_t> Counter(std::span<std::byte> section, std::size_t offset)
{
    // An atomic_ref needs its object properly aligned, so the offsets have to stay multiples of
    // four.
    return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(section.data() + offset));
}

std::size_t SlotOffset(std::uint32_t request)
{
    // Requests a whole ring apart share a slot, which is why a writer must not get further ahead
    // of the taker than the slot count.
    return kBackgroundLoadingRingOffset + (request % kBackgroundLoadingSlotCount) * kBackgroundLoadingSlotSize;
}

// Writers take turns, so that two never fill one slot.
std::mutex writers;

} // namespace

void OpenBackgroundLoadingMapping()
{
    platform::SharedMemory& section = Section();
    // A repeated call keeps the existing mapping, and with it the requests already waiting.
    if (section.IsMapped())
        return;
    // Private: only this process loads through it, so no other process may read or plant names in it.
    std::string error;
    if (!section.OpenPrivate("QV_BGLOADMEMMAP", kBackgroundLoadingSectionSize, error))
        std::cerr << "Could not map the background-loading section: " << error << std::endl;
}

std::span<std::byte> BackgroundLoadingSection()
{
    const platform::SharedMemory& section = Section();
    return {static_cast<std::byte*>(section.Data()), section.Size()};
}

bool IsValidBackgroundLoadingName(std::string_view name)
{
    if (name.size() > kMaxBackgroundLoadingNameLength)
        return false;
    // Control characters belong in no file name.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    return IsPathInsideFolder(name);
}

std::optional<std::string> ReadBackgroundLoadingName(std::size_t offset)
{
    const std::span<const std::byte> section = BackgroundLoadingSection();
    // Also keeps the subtraction below from wrapping.
    if (offset >= section.size())
        return std::nullopt;
    const char* start = reinterpret_cast<const char*>(section.data()) + offset;
    // One byte more than the longest name, so that a name of full length still finds its
    // terminator. The search never leaves the section, even when the slot holds no terminator.
    const std::size_t searched = std::min(section.size() - offset, kMaxBackgroundLoadingNameLength + 1);
    const void* terminator = std::memchr(start, '\0', searched);
    if (terminator == nullptr)
        return std::nullopt;
    // The name is copied first and the copy is checked, so what was checked is exactly what is
    // returned.
    std::string name(start, static_cast<const char*>(terminator));
    if (!IsValidBackgroundLoadingName(name))
        return std::nullopt;
    return name;
}

bool WriteBackgroundLoadingRequest(std::string_view name)
{
    if (!IsValidBackgroundLoadingName(name))
    {
        LOG(WARNING) << "Refused the background-loading request \"" << name << "\": not a name in the data folder";
        return false;
    }
    const std::span<std::byte> section = BackgroundLoadingSection();
    if (section.empty())
        return false;
    std::lock_guard<std::mutex> lock(writers);
    // Relaxed is enough: this counter is stored only by writers, and they hold the mutex.
    const std::uint32_t written = Counter(section, kWrittenOffset).load(std::memory_order_relaxed);
    // Acquire: the taker is done with the slots it has counted as taken.
    const std::uint32_t taken = Counter(section, kTakenOffset).load(std::memory_order_acquire);
    // Unsigned subtraction stays right when the counter wraps: 2 written and 4294967295 taken
    // gives 3 waiting. A full ring refuses the request and neither waits nor overwrites.
    if (written - taken >= kBackgroundLoadingSlotCount)
        return false;
    std::byte* slot = section.data() + SlotOffset(written);
    std::memcpy(slot, name.data(), name.size());
    // The view need not end in a zero, and the slot may still hold a longer, older name, so the
    // terminator is written explicitly.
    slot[name.size()] = std::byte{0};
    // Release: the name is in its slot before the taker can see the request.
    Counter(section, kWrittenOffset).store(written + 1, std::memory_order_release);
    return true;
}

// For one taking thread at a time: reading the taken counter and raising it are separate steps, so
// two callers at once could get the same name.
std::optional<std::string> TakeBackgroundLoadingRequest()
{
    const std::span<std::byte> section = BackgroundLoadingSection();
    if (section.empty())
        return std::nullopt;
    std::atomic_ref<std::uint32_t> takenCounter = Counter(section, kTakenOffset);
    // Goes on past refused names, so one bad slot doesn't hide the good requests behind it.
    for (;;)
    {
        const std::uint32_t written = Counter(section, kWrittenOffset).load(std::memory_order_acquire);
        const std::uint32_t taken = takenCounter.load(std::memory_order_relaxed);
        const std::uint32_t waiting = written - taken;
        if (waiting == 0)
            return std::nullopt;
        // A writer never lets more than a full ring wait, so a larger difference can't be real.
        // Setting taken equal to written empties the ring, and writers can use it again.
        if (waiting > kBackgroundLoadingSlotCount)
        {
            LOG(WARNING) << "The background-loading ring's counters are corrupt (" << written << " written, " << taken
                         << " taken); dropped what they said was waiting";
            takenCounter.store(written, std::memory_order_release);
            return std::nullopt;
        }
        std::optional<std::string> name = ReadBackgroundLoadingName(SlotOffset(taken));
        // Raised only after the name was copied out, since a writer may refill the slot from this
        // moment. It is raised for a refused name too, or the loop would meet the same slot
        // forever.
        takenCounter.store(taken + 1, std::memory_order_release);
        if (name)
            return name;
        LOG(WARNING) << "Refused the background-loading request in slot " << taken % kBackgroundLoadingSlotCount
                     << ": not a name in the data folder";
    }
}

std::uint32_t WaitingBackgroundLoadingRequests()
{
    const std::span<std::byte> section = BackgroundLoadingSection();
    if (section.empty())
        return 0;
    const std::uint32_t waiting = Counter(section, kWrittenOffset).load(std::memory_order_acquire) -
                                  Counter(section, kTakenOffset).load(std::memory_order_acquire);
    // The two counters aren't read in one step, and they may be corrupt, so a difference larger
    // than the ring counts as nothing waiting.
    return waiting <= kBackgroundLoadingSlotCount ? waiting : 0;
}

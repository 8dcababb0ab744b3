// The background loader's memory section "QV_BGLOADMEMMAP": 2 MiB, zero-filled when created, private to the
// process. It carries the requests of textures and meshes to the background-loading thread as a ring of name
// slots:
//
//   offset 0    uint32  written: requests written so far
//   offset 4    uint32  taken: requests taken so far
//   offset 256  kBackgroundLoadingSlotCount slots of kBackgroundLoadingSlotSize bytes; request n is in slot
//               n mod the slot count: a zero-terminated name relative to the data folder
//
// Both counters wrap at 2^32; written - taken requests wait, never more than the slot count, so a full ring
// refuses a request and never overwrites one. The rest of the section is unused. Every name is checked when
// it is taken as when it was written, so a corrupted or planted name cannot reach a file outside the data
// folder, and counters that say more are waiting than the ring holds drop what waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::size_t kBackgroundLoadingSectionSize = 2 * 1024 * 1024;
// Longest name the section may give, without its terminating zero.
inline constexpr std::size_t kMaxBackgroundLoadingNameLength = 255;
inline constexpr std::size_t kBackgroundLoadingSlotSize = kMaxBackgroundLoadingNameLength + 1;
inline constexpr std::size_t kBackgroundLoadingRingOffset = 256;
inline constexpr std::uint32_t kBackgroundLoadingSlotCount = 4096;
static_assert(kBackgroundLoadingRingOffset + kBackgroundLoadingSlotCount * kBackgroundLoadingSlotSize <=
              kBackgroundLoadingSectionSize);
static_assert((kBackgroundLoadingSlotCount & (kBackgroundLoadingSlotCount - 1)) == 0,
              "slots follow the counters across their wrap");

// Maps the section once; later calls keep the mapping. On failure writes why to the standard error stream
// and leaves the section unmapped.
void OpenBackgroundLoadingMapping();

// The mapped section, empty when it is not mapped.
std::span<std::byte> BackgroundLoadingSection();

// A name relative to the data folder: not empty, at most kMaxBackgroundLoadingNameLength bytes, no
// absolute path or drive, no ".." part, no control characters.
bool IsValidBackgroundLoadingName(std::string_view name);

// The zero-terminated name stored at offset in the section, when it is terminated within the section and
// valid; nothing otherwise.
std::optional<std::string> ReadBackgroundLoadingName(std::size_t offset);

// Writes a request at the ring's end (any thread). False, writing nothing, when the name is not valid
// (logged), the ring is full or its counters are corrupt, or the section is not mapped.
bool WriteBackgroundLoadingRequest(std::string_view name);

// The next valid request, taken out of the ring; nothing when none waits. Invalid names are skipped and
// logged; corrupt counters are logged and what they said was waiting is dropped. One taker at a time.
std::optional<std::string> TakeBackgroundLoadingRequest();

// How many requests wait; none when the counters are corrupt or the section is not mapped.
std::uint32_t WaitingBackgroundLoadingRequests();

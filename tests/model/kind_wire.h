// Reading and writing a kind's own fields in tests: the payload read to its end, and what the writer puts
// after the base block or at its end.
#pragma once

#include "model/hull_fixture.h"
#include "net/bufio.h"

#include <gtest/gtest.h>

// Reads the payload and checks that exactly all of it was taken.
template <typename Kind> void ReadWhole(Kind& object, const std::vector<uint8_t>& payload)
{
    BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
    object.Unserialize(in);
    EXPECT_EQ(in.Remaining(), 0u);
}

// What the kind's writer puts after the type byte, the id and the base block of a default object.
template <typename Kind> std::vector<uint8_t> OwnFields(Kind& object)
{
    BufOut out;
    object.Serialize(out);
    const size_t skip = 5 + BaseBlock<Kind>().size();
    return {out.Bytes().begin() + static_cast<long>(skip), out.Bytes().end()};
}

// The last bytes the writer writes (for objects whose base block differs from a default one's).
template <typename Kind> std::vector<uint8_t> WrittenTail(Kind& object, size_t count)
{
    BufOut out;
    object.Serialize(out);
    return {out.Bytes().end() - static_cast<long>(count), out.Bytes().end()};
}

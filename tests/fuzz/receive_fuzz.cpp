// The receive path: bytes as they come off the socket, in reads of varying size, framed and dispatched
// (fragments, listeners and every registered message reader included).
#include "net/dispatcher.h"
#include "net/fragments.h"
#include "net/framing.h"

#include <glog/logging.h>

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = []
    {
        FLAGS_minloglevel = 3;
        return true;
    }();
    (void)quiet;
    // One framer for the whole run: a new one would zero its 128 KiB buffer for every input.
    static PacketFramer framer;
    framer.Clear();
    GetFragmentList().Clear();
    size_t at = 0;
    while (at < size)
    {
        // The first byte of each step says how many bytes the next read brings.
        const size_t read = std::min<size_t>(size - at - 1, data[at] * 16 + 1);
        ++at;
        framer.Compact();
        const size_t count = std::min(read, framer.FreeSpace().size());
        std::memcpy(framer.FreeSpace().data(), data + at, count);
        framer.Commit(count);
        at += count;
        Packet packet;
        while (framer.Next(packet))
            DispatchPacket(packet.type, packet.payload);
    }
    return 0;
}

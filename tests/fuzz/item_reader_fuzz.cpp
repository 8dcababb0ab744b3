// The item record and the mod table over an arbitrary payload, with the three feature words taken from its
// first bytes, then the values the windows derive from an item (names, size, weight, search), which must
// neither crash nor throw whatever the table and the item hold.
#include "model/items/item.h"
#include "net/bufio.h"

#include <glog/logging.h>

#include <cstring>
#include <iostream>

namespace
{
const bool quiet = []
{
    FLAGS_minloglevel = google::GLOG_FATAL;
    std::cerr.setstate(std::ios::failbit);
    return true;
}();
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12)
        return 0;
    uint32_t words[3];
    std::memcpy(words, data, sizeof words);
    const ServerFeatureWords features{words[0], words[1], words[2]};
    BufIn in(data + 12, static_cast<uint32_t>(size - 12));
    Item item;
    try
    {
        ModContainer::Instance().Read(in);
    }
    catch (const std::string&)
    {
    }
    try
    {
        // Twice over the same item, as a known item is read again.
        item.Unserialize(in, features);
        item.Unserialize(in, features);
    }
    catch (const std::string&)
    {
    }
    item.GetDisplayName();
    item.GetModdedSize();
    item.GetModdedWeight();
    item.MatchesSearch("A&*&CARGO");
    item.m_mods.Description();
    for (int64_t mod : item.ModList())
    {
        std::ostream discard(nullptr);
        ModContainer::Instance().ModDescription(item.m_kind, 10, mod, discard, item.m_mods.ForgeLevel());
    }
    return 0;
}

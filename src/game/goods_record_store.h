// The goods record the server sends for the docked station's goods record tab: per good its name and its
// records by key. Emptied with the game status. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct GoodsRecord
{
    int32_t value = 0;
    int16_t first = 0;
    int16_t second = 0;
    int64_t stamp = 0;
};

struct GoodsRecordEntry
{
    std::string name;
    std::map<int32_t, GoodsRecord> records;
};

class GoodsRecordStore
{
public:
    static GoodsRecordStore& Instance();

    // The good's entry, made empty when missing.
    GoodsRecordEntry& Entry(int16_t goodKey) { return entries_[goodKey]; }
    const std::map<int16_t, GoodsRecordEntry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }

private:
    std::map<int16_t, GoodsRecordEntry> entries_;
};

// The goods records of the station the player is docked at, as SC_sendgoodsrecord sends them one at a time;
// the station's goods record window reads them. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct GoodsRecord
{
    int32_t value = 0;
    int16_t first = 0;
    int16_t second = 0;
    int64_t extra = 0;
};

struct GoodsRecordEntry
{
    std::string name;
    std::map<int32_t, GoodsRecord> records;
};

// Good key to its entry; emptied with the game status.
extern std::map<int16_t, GoodsRecordEntry> GoodsRecordStore;

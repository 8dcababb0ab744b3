#include "messages/station/vendible_records.h"

#include "net/bufio.h"

#include <glog/logging.h>

namespace
{
// Bytes of the third price, and what must remain after a first record's second price for more records.
constexpr uint32_t kPriceSize = 8;
constexpr uint32_t kPlainRecordTail = 16;
} // namespace

std::vector<managers::VendibleRecord> ReadVendibleRecords(BufIn& in)
{
    std::vector<managers::VendibleRecord> records;
    bool tagged = false;
    for (bool first = true;; first = false)
    {
        managers::VendibleRecord record;
        try
        {
            const uint8_t tag = first ? 1 : in.ReadUInt8();
            record.id = in.ReadInt16();
            record.name = in.ReadString();
            record.kind = in.ReadUInt8();
            record.price1 = in.ReadInt64();
            record.price2 = in.ReadInt64();
            if (first)
                tagged = in.Remaining() > kPlainRecordTail;
            record.price3 = tag == 1 ? in.ReadInt64() : 0;
        }
        catch (const std::string& error)
        {
            // A record cut by the payload's end holds no good: nothing of it is kept.
            LOG(WARNING) << "SCMvenditem: a record cut short (" << error << ") is dropped.";
            break;
        }
        records.push_back(std::move(record));
        if (!tagged || in.Remaining() < kPriceSize)
            break;
    }
    return records;
}

#include "messages/galaxies/galaxy_record_fields.h"

#include "model/objects/feature_words.h"
#include "net/bufio.h"

namespace
{
constexpr int32_t kHiddenLink = -1;
constexpr int32_t kQualityFlag = 0x100;
} // namespace

void ReadGalaxyLinks(BufIn& in, GalaxyRecord& record)
{
    record.links.clear();
    record.hiddenLinkCount = 0;
    record.countedWormholes.clear();
    const int16_t count = in.ReadInt16();
    for (int16_t entry = 0; entry < count; ++entry)
    {
        const int32_t link = in.ReadInt32();
        if (link == kHiddenLink)
            ++record.hiddenLinkCount;
        else
            record.links.insert(link);
    }
}

bool ReadGalaxyRecordEnd(BufIn& in, GalaxyRecord& record)
{
    const bool pointOfInterestSent = in.Remaining() >= 1;
    record.pointOfInterest = pointOfInterestSent ? in.ReadUInt8() : 0;
    if (Feature1(kGalaxyPopulationFeature))
    {
        record.hasPopulation = in.ReadUInt8();
        if (record.hasPopulation != 0)
            record.population = in.ReadInt64();
    }
    if (Feature2(kGalaxyQualityFeature))
    {
        const int32_t quality = in.ReadInt32();
        record.qualityTier = static_cast<uint8_t>(quality & 0xFF);
        record.pvp = (quality & kQualityFlag) != 0 ? 1 : 0;
    }
    return pointOfInterestSent;
}

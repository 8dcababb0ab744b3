#include "messages/station/influence_rankings.h"

#include "net/bufio.h"
#include "net/server_globals.h"

#include <algorithm>

namespace
{
// The smallest entry: an empty name and two values.
constexpr uint32_t kMinimumEntrySize = 1 + 4 + 4;
} // namespace

SCMInfluenceRankings::SCMInfluenceRankings(BufIn& in)
    : byKind((ServerFeaturesLow.load(std::memory_order_relaxed) & kByKindFeature) != 0)
{
    if (byKind)
    {
        kind = in.ReadUInt8();
        title = in.ReadString();
    }
    else
    {
        title = in.ReadString();
        kind = in.ReadUInt8();
    }
    const uint64_t count = in.ReadUInt64();
    // The count sizes nothing: no more room than the payload left can fill.
    rankings.reserve(static_cast<size_t>(std::min<uint64_t>(count, in.Remaining() / kMinimumEntrySize)));
    for (uint64_t entry = 0; entry < count; ++entry)
    {
        // A count beyond the payload ends as a payload that ends early.
        if (in.Remaining() < kMinimumEntrySize)
            throw std::string(kMessageTooShort);
        InfluenceRanking ranking;
        ranking.name = in.ReadString();
        ranking.influence = in.ReadInt32();
        ranking.rank = in.ReadInt32();
        rankings.push_back(std::move(ranking));
    }
}

void SCMInfluenceRankings::Action()
{
    managers::GeneralPropManager* general = managers::GeneralPropManager::Find();
    if (general == nullptr)
        return;
    if (byKind)
        general->SetInfluenceRankingsText(kind, title, rankings);
    else
        general->SetInfluenceRankings(title, kind != 0, rankings);
}

// "SC_influence": the influence rankings of the imperial palace, shown in the station's general tab.
// Payload with feature word low bit 0x80000: picture number (u8), text (string); without it: the palace's
// holder (string), held (u8). Then the entry count (u64) and per entry: name (string), influence (i32),
// rank (i32).
#pragma once

#include "managers/general_prop_manager.h"
#include "net/sc_message.h"

#include <cstdint>
#include <string>
#include <vector>

class SCMInfluenceRankings : public SCmessage
{
public:
    static constexpr uint32_t kByKindFeature = 0x80000;

    explicit SCMInfluenceRankings(BufIn& in);
    // Hands the rankings to the general tab, when it is registered.
    void Action() override;

    bool byKind = false;
    // The picture number, or whether the palace is held (non-zero).
    uint8_t kind = 0;
    // The text, or the palace's holder.
    std::string title;
    std::vector<InfluenceRanking> rankings;
};

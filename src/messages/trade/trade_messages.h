// Trade between two players: each side's offer, its confirmation and the end of the trade.
#pragma once

#include "model/items/item.h"
#include "net/sc_message.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// "SC_trade" (118). Payload: partner name (string); side (u8: 0 the partner's, otherwise the player's
// own); credits (i64); item count (i32; negative: the side's items stay as they are); item records. A
// record the item reader refuses is skipped.
class SCMtrade : public SCmessage
{
public:
    explicit SCMtrade(BufIn& in);
    void Action() override;

    std::string partner;
    bool ownSide = false;
    int64_t credits = 0;
    int32_t count = 0;
    std::map<int32_t, std::unique_ptr<Item>> items;
};

// "SC_closetrade" (119). Payload: text (string, possibly empty), written to the "Event" chat channel.
class SCMclosetrade : public SCmessage
{
public:
    static constexpr uint32_t kChatColour = 0xFFCBFF70;

    explicit SCMclosetrade(BufIn& in) : text(in.ReadString()) {}
    void Action() override;

    std::string text;
};

// "SC_confirmtrade" (120). Payload: side (u8, as in 118); state (u8: 0 withdrawn, otherwise confirmed).
class SCMconfirmtrade : public SCmessage
{
public:
    explicit SCMconfirmtrade(BufIn& in) : ownSide(in.ReadUInt8() != 0), confirmed(in.ReadUInt8() != 0) {}
    void Action() override;

    bool ownSide;
    bool confirmed;
};

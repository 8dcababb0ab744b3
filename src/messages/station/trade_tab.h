// Type 156: the docked station's window opens its trade page on the goods tab of a vendor.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

// Payload: vendor id (i32).
class SCMOpenTradeTab : public SCmessage
{
public:
    explicit SCMOpenTradeTab(BufIn& in) : vendorId(in.ReadInt32()) {}
    void Action() override;

    // The vendor the trade tab lists for a goods tab (its goods category).
    int32_t vendorId;
};

// Opens the station window's trade page on every goods tab of the category in turn (the last stays shown):
// the number of such tabs, or -1 when the station window, the trade page or a tab row is missing.
int32_t OpenTradeGoodsTab(int32_t category);

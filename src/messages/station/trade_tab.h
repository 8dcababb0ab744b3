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

// The station's full service: "SC_space_points_status" (type 147: the player's space points) and
// "SC_full_service_status" (type 148: the full-service state), for the general tab.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

class SCMSpacePointsStatus : public SCmessage
{
public:
    explicit SCMSpacePointsStatus(BufIn& in) : spacePoints(in.ReadInt64()) {}
    // The tab keeps the points; with no charges left its buy offer is shown again.
    void Action() override;

    int64_t spacePoints = 0;
};

class SCMFullServiceStatus : public SCmessage
{
public:
    // Whether full service can be used here (non-zero: yes), then the charges the player holds.
    explicit SCMFullServiceStatus(BufIn& in) : available(in.ReadUInt8()), charges(in.ReadInt32()) {}
    // The tab shows the charges' button, or the buy offer when none are left; a negative count is none.
    void Action() override;

    uint8_t available = 0;
    int32_t charges = 0;
};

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
    // The state flag, then a 32-bit value the client does not use.
    explicit SCMFullServiceStatus(BufIn& in) : state(in.ReadUInt8()) { in.ReadInt32(); }
    void Action() override;

    uint8_t state = 0;
};

// "SC_selectitems" (type 104): the items of the player's ship that the server selects.
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <set>

// Owner id (i32), count (i32), count item ids (i32 each).
class SCMselectitems : public SCmessage
{
public:
    explicit SCMselectitems(BufIn& in);
    // The player's ship takes the set when it is the owner (and the owner is not the station docked at).
    void Action() override;

    int32_t ownerId = 0;
    std::set<int32_t> itemIds;
};

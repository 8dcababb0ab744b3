// The transwarp window's destinations: type 149 opens it with the list, the jump number and the reach;
// type 171 replaces the list only.
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <vector>

// Count (i32; 0 or less: none), then count destination galaxy ids (i32).
std::vector<int32_t> ReadTranswarpDestinations(BufIn& in);

class SCMTranswarp : public SCmessage
{
public:
    explicit SCMTranswarp(BufIn& in);
    // The window takes the list, the jump number and the reach, rebuilds its table and is shown.
    void Action() override;

    std::vector<int32_t> destinations;
    int32_t jumpNumber = 0;
    int32_t reach = 0;
};

class SCMTranswarpUpdate : public SCmessage
{
public:
    explicit SCMTranswarpUpdate(BufIn& in) : destinations(ReadTranswarpDestinations(in)) {}
    // The window's list is replaced; its table and visibility stay.
    void Action() override;

    std::vector<int32_t> destinations;
};

// Shield, juice and illumination values of a hull (ship or station) the client holds.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

// "SC_shieldreadout" (72). Payload: object id (i32); readout (f64, a fraction of the maximum shields).
class SCMshieldreadout : public SCmessage
{
public:
    explicit SCMshieldreadout(BufIn& in);
};

// "SC_shieldsdetails" (112). Payload: object id (i32); maximum shields and shields (f64 each with low
// feature bit 0x400000, else i32 each); shield rate (f64).
class SCMshieldsdetails : public SCmessage
{
public:
    static constexpr uint32_t kRealShieldsFeature = 0x400000;

    explicit SCMshieldsdetails(BufIn& in);
    // The docked station's control tab shows them.
    void Action() override;

    int32_t id = 0;
    double maxShields = 0.0;
    double shields = 0.0;
    double rate = 0.0;
};

// "SC_juicedetails" (117). Payload: object id (i32); maximum juice (i32); juice (i32); juice rate (f64).
class SCMjuicedetails : public SCmessage
{
public:
    explicit SCMjuicedetails(BufIn& in)
        : id(in.ReadInt32()), maxJuice(in.ReadInt32()), juice(in.ReadInt32()), rate(in.ReadDouble())
    {
    }
    void Action() override;

    int32_t id;
    int32_t maxJuice;
    double juice;
    double rate;
};

// "SC_fireilluminate" (75). Payload with low feature bit 0x4000000: object id (i32); amount (f32); duration
// (i32, ms); illuminated-for id (i32). Without: object id (i32); amount (f64); duration (i64, ms).
class SCMfireilluminate : public SCmessage
{
public:
    static constexpr uint32_t kCompactFeature = 0x4000000;

    explicit SCMfireilluminate(BufIn& in);
};

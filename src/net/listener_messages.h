// Server messages whose whole payload belongs to the window that asked for them: the dispatcher only
// offers them to the listeners.
#pragma once

#include "net/sc_message.h"

template <uint8_t ServerType> class SCMListenerOnly : public SCmessage
{
public:
    static constexpr uint8_t kType = ServerType;
    explicit SCMListenerOnly(BufIn& in)
    {
        NotifyListeners(in);
        // Unclaimed, or read in part by its listener: the rest is nobody's.
        in.Skip(in.Remaining());
    }
};

using SCMvendlist = SCMListenerOnly<28>;
using SCMtopplayers = SCMListenerOnly<44>;
using SCMtopteams = SCMListenerOnly<50>;

// "SC_updateclient": the server wants a newer client. Started through Steam, the player is told to let Steam
// update it; otherwise the updater is started from the program's folder. Either way the client then leaves
// in order and ends with code 0; when no updater starts, the player is told where to get an installer and the
// client keeps running. All done in the reader.
#pragma once

#include "net/sc_message.h"

#include <array>

// The updater's file names, tried in this order; each is started with "-autostart".
inline constexpr std::array<const char*, 3> kUpdaterNames = {"refitter.exe", "refitter_dev_edition.exe",
                                                             "tidemarch.exe"};

// Payload: none.
class SCMupdateclient : public SCmessage
{
public:
    explicit SCMupdateclient(BufIn& in);
};

// The player's missions: "SC_missionlist", "SC_missiondetails" and "SC_missionaction", all done in their
// readers. SC_missionaction 2 asks for the player's missions again (CSMmymissions).
#pragma once

#include "net/sc_message.h"

// Payload: count (i16). Above 0 the station's list follows, which the general tab reads itself. 0 or less:
// the player's list of minus count entries, each mission id (i16), status (u8), title (string), a second
// text (string, dropped), type (u8), flags (u8) and, with high bit 0x1000000, a last byte. A list that ends
// early is handed over as far as it goes. Without the window that reads the list nothing after the count is
// read (the message is then too long).
class SCMmissionlist : public SCmessage
{
public:
    explicit SCMmissionlist(BufIn& in);
};

// Payload: mission id (i16); status (u8); text mask (i16); giver and completion portraits (i16 each); one
// text (string) per mask bit 0x01 to 0x20 in that order, kept under the bit's value; optionally an extra
// value (i16) and flags (u8). Text 16 is a sound the details play. Status 5 or mask bit 0x80 shows the
// mission in the mission-giver dialog, anything else in the missions window (both windows must exist).
class SCMmissiondetails : public SCmessage
{
public:
    explicit SCMmissiondetails(BufIn& in);
};

// Payload: mission id (i16); action (u8: 1 accepted, 2 the list changed, 3 completed); for 3, while the
// mission-giver dialog exists, the completion text (string).
class SCMmissionaction : public SCmessage
{
public:
    explicit SCMmissionaction(BufIn& in);
};

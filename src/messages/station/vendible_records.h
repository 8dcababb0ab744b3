// Type 92 (SC_venditem, offered only to the listeners): the goods a player base may vend, as the control
// page reads them.
#pragma once

#include "managers/control_manager.h"

#include <vector>

class BufIn;

// Payload: a plain first record (good id i16, name, kind u8, three prices i64); with more than one further
// price after its second price, further records follow, each with a tag u8 in front and its third price only
// when the tag is 1 (else 0), while eight bytes or more remain. A record cut by the payload's end is left
// out, with a warning. The records carry the wire's fields only.
std::vector<managers::VendibleRecord> ReadVendibleRecords(BufIn& in);

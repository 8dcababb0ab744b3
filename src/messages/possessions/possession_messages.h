// The player's possessions, a slave ship's orders, and messages whose payload belongs to their listeners.
#pragma once

#include "net/listener_messages.h"
#include "net/sc_message.h"

// "SC_propertyreport" (54). Payload: kind (u8); id (i32); name (string); then key and value (strings)
// pairs until the payload ends. Appends one record to the property list (a later pair replaces an
// earlier value of its key).
class SCMpropertyreport : public SCmessage
{
public:
    explicit SCMpropertyreport(BufIn& in);
};

// "SC_propertyreportfini" (55). Empty: the property list is complete and the possessions window rebuilds.
class SCMpropertyreportfini : public SCmessage
{
public:
    explicit SCMpropertyreportfini(BufIn& in);
};

// "SC_orders" (52). Payload: value A (i32); value B (i16); entry count (i16) and entries of key (i16) and
// text (string); order count (i16) and orders of kind (u8), target (i32), extra (i16). Read only for the
// slave order window: without it the payload stays unread.
class SCMorders : public SCmessage
{
public:
    explicit SCMorders(BufIn& in);
};

// "SC_addchatuser" (51). Payload: a name, which nothing uses.
class SCMaddchatuser : public SCmessage
{
public:
    explicit SCMaddchatuser(BufIn& in) { in.ReadString(); }
};

// Replies a station window waits for: the control tab's vendible item, the bulletin board's squads.
using SCMvenditem = SCMListenerOnly<92>;
using SCMtopdgsquads = SCMListenerOnly<177>;

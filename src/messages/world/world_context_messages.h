// Small messages that change the world or pass a notice on, all done in their readers:
// "SC_contextsob" (an object's context: a ship's alias, docking limit and modes, a base's flags),
// "SC_event" (a tutorial event) and "SC_greetrequest" (read and dropped).
#pragma once

#include "net/sc_message.h"

// Payload: object id (i32), then the context the object reads. An object that is not in view, or one that
// takes no context, leaves the context unread, so the message fails as too long and changes nothing.
class SCMcontextsob : public SCmessage
{
public:
    explicit SCMcontextsob(BufIn& in);
};

// Payload: event id (i16), value A (i32), value B (i32), text.
class SCMevent : public SCmessage
{
public:
    explicit SCMevent(BufIn& in);
};

// Payload: one byte, not used.
class SCMgreetrequest : public SCmessage
{
public:
    explicit SCMgreetrequest(BufIn& in) { in.ReadUInt8(); }
};

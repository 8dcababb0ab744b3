// The character area's lists without type names: the content guides (type 182) and the player's lockouts
// (type 167), both done in their readers. Without the window that shows a list nothing is read (the message
// is then too long).
#pragma once

#include "net/sc_message.h"

// Payload: count (i16; 0 or less: the window keeps its guides); per guide three texts (string), lowest and
// highest level (i32 each, kept as their low 16 bits), two texts (string) and a last value (i16).
class SCMguideList : public SCmessage
{
public:
    explicit SCMguideList(BufIn& in);
};

// Payload: seconds to the daily and to the weekly reset (i64 each); then until the payload ends, per
// lockout: name (string), seconds remaining (i32), kind (u8: 0 a galaxy, else a mission). A name sent twice
// keeps one entry with the later time.
class SCMlockoutlist : public SCmessage
{
public:
    explicit SCMlockoutlist(BufIn& in);
};

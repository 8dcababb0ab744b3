// Lists and small records for the social and station windows. Most are replies a window waits for: the
// reader takes its fields, then offers the message with the rest of the payload to the reply listeners,
// whose manager claims it and reads the rest (bytes nobody reads fail the message as too long). The
// listeners read the fields below from the message they claim.
#pragma once

#include "net/listener_messages.h"
#include "net/sc_message.h"

#include <cstdint>
#include <string>
#include <vector>

// Payload: squad id (i32; 0 = not in a squad), second value (i32), third value (u8), then an optional
// fourth value (u8).
class SCMgroup : public SCmessage
{
public:
    explicit SCMgroup(BufIn& in);

    int32_t squadId = 0;
    int32_t secondValue = 0;
    uint8_t thirdValue = 0;
    uint8_t fourthValue = 0;
    bool hasFourthValue = false;
};

// Payload: member id (i32), name (string; empty: the member left the squad).
class SCMgroupmember : public SCmessage
{
public:
    explicit SCMgroupmember(BufIn& in);

    int32_t memberId = 0;
    std::string name;
};

// Payload: kind (u8), text (string). Kind 0 is the player's team's announcement, shown the next time the
// team page is rebuilt.
class SCMannouncementmsg : public SCmessage
{
public:
    explicit SCMannouncementmsg(BufIn& in);
};

// No fields of their own: the towing tab and the moderation window read the whole payload.
class SCMtowableships : public SCmessage
{
public:
    explicit SCMtowableships(BufIn& in) { NotifyListeners(in); }
};
class SCMmoderatorplayerlist : public SCmessage
{
public:
    explicit SCMmoderatorplayerlist(BufIn& in) { NotifyListeners(in); }
};

// Payload: value (i32); above 0 also a text (string) and a 64-bit value. Read and left alone.
class SCMundostatus : public SCmessage
{
public:
    explicit SCMundostatus(BufIn& in);
};

struct FriendEntry
{
    std::string name;
    uint8_t online = 0;
    std::string status;
};

// Payload: kind (u8), count (i32), then count entries of name (string), online (u8), status (string).
class SCMfriends : public SCmessage
{
public:
    explicit SCMfriends(BufIn& in);

    uint8_t kind = 0;
    std::vector<FriendEntry> friends;
};

// Payload: kind (u8), count (i32), then count entries of two texts (string) and a value (i32). Read and
// left alone.
class SCMwars : public SCmessage
{
public:
    explicit SCMwars(BufIn& in);
};

// A vendor's single item (the station's control tab reads it) and the squads' top list (the bulletin
// board reads it): the listeners' only, as types 28, 44 and 50.
using SCMvenditem = SCMListenerOnly<92>;
using SCMtopdgsquads = SCMListenerOnly<177>;

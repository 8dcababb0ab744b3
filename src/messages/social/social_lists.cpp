/*
 * Each constructor decodes its payload in wire order, so the order of the reads is the format. The
 * group, member and friends messages fill their own fields first and call NotifyListeners last,
 * because a listener that claims the message looks at those fields. The announcement goes straight
 * to the team manager, while the undo status and wars readers move past their bytes and keep
 * nothing.
 */
#include "messages/social/social_lists.h"

#include "managers/team_manager.h"

SCMgroup::SCMgroup(BufIn& in)
{
    squadId = in.ReadInt32();
    secondValue = in.ReadInt32();
    thirdValue = in.ReadUInt8();
    // The flag tells a fourth value of 0 apart from a payload that ends after the third.
    hasFourthValue = in.Remaining() > 0;
    if (hasFourthValue)
        fourthValue = in.ReadUInt8();
    NotifyListeners(in);
}

SCMgroupmember::SCMgroupmember(BufIn& in)
{
    memberId = in.ReadInt32();
    name = in.ReadString();
    NotifyListeners(in);
}

SCMannouncementmsg::SCMannouncementmsg(BufIn& in)
{
    const uint8_t kind = in.ReadUInt8();
    std::string text = in.ReadString();
    // The text has been read by now, so a message of another kind is consumed before it is
    // dropped.
    if (kind != 0)
        return;
    if (managers::TeamManager* team = managers::TeamManager::Find())
        team->announcementText = std::move(text);
}

SCMundostatus::SCMundostatus(BufIn& in)
{
    if (in.ReadInt32() > 0)
    {
        in.ReadString();
        in.ReadInt64();
    }
}

SCMfriends::SCMfriends(BufIn& in)
{
    kind = in.ReadUInt8();
    const int32_t count = in.ReadInt32();
    // Entries are read one by one: a count says nothing of the size until the bytes are there.
    for (int32_t entry = 0; entry < count; ++entry)
    {
        FriendEntry read;
        read.name = in.ReadString();
        read.online = in.ReadUInt8();
        read.status = in.ReadString();
        friends.push_back(std::move(read));
    }
    NotifyListeners(in);
}

SCMwars::SCMwars(BufIn& in)
{
    in.ReadUInt8();
    const int32_t count = in.ReadInt32();
    for (int32_t entry = 0; entry < count; ++entry)
    {
        in.ReadString();
        in.ReadString();
        in.ReadInt32();
    }
}

// The social lists and listener replies through the dispatcher: what each reader takes, what it offers the
// reply listeners, and the payloads that no listener reads.
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/social/social_lists.h"
#include "net/listener_registry.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Runs the social list messages through the dispatcher and checks what is offered to reply
// listeners, what reaches the team window and what is merely read. A RecordingListener registers
// itself, turns a message it wants into a line of text and consumes the bytes the reader left. The
// Describe functions decide by message type what it claims, and an empty string means the message
// is not wanted. Where no listener is involved, the log shows whether a payload was read exactly,
// too short or too long.
constexpr uint8_t kGroup = 82;
constexpr uint8_t kGroupMember = 83;
constexpr uint8_t kAnnouncement = 86;
constexpr uint8_t kTowableShips = 88;
constexpr uint8_t kModeratorList = 89;
constexpr uint8_t kUndoStatus = 93;
constexpr uint8_t kFriends = 105;
constexpr uint8_t kWars = 106;

using Calls = std::vector<std::string>;
using Cuts = std::vector<size_t>;

// A reply listener: describe turns a message it wants into its call line (empty: not claimed); a claimed
// message's rest is read to its end, as the windows that take whole payloads do.
class RecordingListener : public MsgNotifyReq
{
public:
    using Describe = std::function<std::string(SCmessage&, BufIn&)>;
    // describe_ is set before Register runs, so the listener can already answer when it is entered
    // in the registry.
    explicit RecordingListener(Describe describe) : describe_(std::move(describe)) { Register(); }

    bool OnMessage(SCmessage& message, BufIn& in) override
    {
        const std::string call = describe_(message, in);
        // Declining leaves the input untouched, so the bytes are still there for whoever does want
        // the message.
        if (call.empty())
            return false;
        // The number after the plus sign is what the message's own reader left unread. It has to
        // be taken before the skip, which brings it to 0.
        MessageHarness::RecordCall(call + " +" + std::to_string(in.Remaining()));
        // Without this the leftover bytes would make a claimed message fail as too long.
        in.Skip(in.Remaining());
        return true;
    }

private:
    Describe describe_;
};

std::string DescribeSquad(SCmessage& message, BufIn&)
{
    // The cast gives null for another message type, so one listener can serve both squad records
    // and fall through to the empty answer for the rest.
    if (auto* group = dynamic_cast<SCMgroup*>(&message))
        return "group " + std::to_string(group->squadId) + " " + std::to_string(group->secondValue) + " " +
               std::to_string(group->thirdValue) + " " +
               (group->hasFourthValue ? std::to_string(group->fourthValue) : std::string("absent"));
    if (auto* member = dynamic_cast<SCMgroupmember*>(&message))
        return "member " + std::to_string(member->memberId) + " '" + member->name + "'";
    return {};
}

std::string DescribeFriends(SCmessage& message, BufIn&)
{
    auto* friends = dynamic_cast<SCMfriends*>(&message);
    if (friends == nullptr)
        return {};
    // The line starts with a fixed word, so a list without friends is still claimed.
    std::string call = "friends " + std::to_string(friends->kind);
    for (const FriendEntry& entry : friends->friends)
        call += " " + entry.name + ":" + std::to_string(entry.online) + ":" + entry.status;
    return call;
}

template <class Message> RecordingListener::Describe Claims(const std::string& name)
{
    // The name is captured by value because the returned function outlives this call. It must not
    // be empty, as that would read as a refusal.
    return [name](SCmessage& message, BufIn&) { return dynamic_cast<Message*>(&message) ? name : std::string(); };
}

} // namespace

TEST(SocialLists, SquadRecordsReachTheSquadListenerWithTheFourthValueOnlyWhenSent)
{
    MessageHarness harness;
    RecordingListener squad(DescribeSquad);
    harness.Dispatch(kGroup, WireBytes().I32(12).I32(-3).U8(7));
    // Same record with a fourth value of 0, which must show as 0 and not as absent.
    harness.Dispatch(kGroup, WireBytes().I32(12).I32(-3).U8(7).U8(0));
    harness.Dispatch(kGroupMember, WireBytes().I32(40).Str("Vega"));
    harness.Dispatch(kGroupMember, WireBytes().I32(40).Str(""));
    EXPECT_EQ(harness.Calls(), (Calls{"group 12 -3 7 absent +0", "group 12 -3 7 0 +0", "member 40 'Vega' +0",
                                      "member 40 '' +0"}));
    // Uses the form without the fourth value on purpose: cutting the last byte off the longer form
    // leaves a complete, valid record.
    EXPECT_EQ(harness.CutsNotRefused(kGroup, WireBytes().I32(12).I32(-3).U8(7)), Cuts{});
    EXPECT_EQ(harness.CutsNotRefused(kGroupMember, WireBytes().I32(40).Str("Vega")), Cuts{});
}

TEST(SocialLists, FriendsReachTheirListenerEvenWhenEmpty)
{
    MessageHarness harness;
    RecordingListener friends(DescribeFriends);
    harness.Dispatch(kFriends, WireBytes().U8(1).I32(2).Str("Ash").U8(1).Str("flying").Str("Birch").U8(0).Str(""));
    harness.Dispatch(kFriends, WireBytes().U8(1).I32(0));
    // A negative count is read as an empty list, and the listener is still told.
    harness.Dispatch(kFriends, WireBytes().U8(2).I32(-4));
    EXPECT_EQ(harness.Calls(), (Calls{"friends 1 Ash:1:flying Birch:0: +0", "friends 1 +0", "friends 2 +0"}));
    EXPECT_EQ(harness.CutsNotRefused(kFriends, WireBytes().U8(1).I32(1).Str("Ash").U8(1).Str("flying")), Cuts{});
    harness.ClearCalls();
    LogCapture log;
    // The count promises 2147483647 friends and one follows, so reading fails at the second.
    // Entries are taken one at a time, without reserving room for the count.
    harness.Dispatch(kFriends, WireBytes().U8(1).I32(0x7FFFFFFF).Str("Ash").U8(1).Str(""));
    EXPECT_EQ(log.Containing(" dropped at byte ").size(), 1u) << "a count sizes nothing";
    EXPECT_EQ(harness.Calls(), Calls{}) << "a refused list is not offered";
}

// The towing tab and the moderation window read the whole payload; bytes that no listener reads fail the
// message as too long. Types 92 and 177 belong to their listeners alone: unclaimed, nothing happens.
TEST(SocialLists, WholePayloadRepliesNeedTheirListener)
{
    MessageHarness harness;
    const std::vector<uint8_t> payload = WireBytes().I32(3).Str("Tug");
    {
        // This capture ends with the block, so its warnings stay apart from those counted after
        // the listeners exist.
        LogCapture log;
        harness.Dispatch(kTowableShips, payload);
        harness.Dispatch(kModeratorList, payload);
        EXPECT_EQ(log.Containing("SC_towableships too long").size(), 1u);
        EXPECT_EQ(log.Containing("SC_moderatorplayerlist too long").size(), 1u);
        harness.Dispatch(kTowableShips, {});
        harness.Dispatch(kVendItem, payload);
        harness.Dispatch(kTopSquads, payload);
        // Still the two warnings from above: the three later messages added none.
        EXPECT_EQ(log.Containing(" too long").size(), 2u) << "an empty reply and the listeners' only types pass";
    }
    RecordingListener towing(Claims<SCMtowableships>("towing"));
    RecordingListener moderator(Claims<SCMmoderatorplayerlist>("moderator"));
    RecordingListener vendor(Claims<SCMvenditem>("vendor"));
    RecordingListener board(Claims<SCMtopdgsquads>("board"));
    LogCapture log;
    // Each type has one claimant among the four listeners, and the others must decline it for the
    // calls to come out once each.
    for (const uint8_t type : {kTowableShips, kModeratorList, kVendItem, kTopSquads})
        harness.Dispatch(type, payload);
    // Eight bytes is the whole payload, so these readers take nothing themselves and leave
    // everything to the listener.
    EXPECT_EQ(harness.Calls(), (Calls{"towing +8", "moderator +8", "vendor +8", "board +8"}));
    EXPECT_EQ(log.Containing(" too long").size(), 0u);
}

TEST(SocialLists, OnlyAnAnnouncementOfKindZeroReachesTheTeam)
{
    MessageHarness harness;
    harness.Dispatch(kAnnouncement, WireBytes().U8(0).Str("Ignored without a window"));
    auto& team = harness.AddManager<RecordingTeamManager>(managers::TeamManager::kName);
    harness.Dispatch(kAnnouncement, WireBytes().U8(0).Str("Muster at dawn"));
    // Sent after the kind 0 text, so an announcement wrongly taken for the team would overwrite it
    // and show.
    harness.Dispatch(kAnnouncement, WireBytes().U8(1).Str("Not for the team"));
    EXPECT_EQ(team.announcementText, "Muster at dawn");
    EXPECT_EQ(harness.Calls(), Calls{}) << "the page shows it when it is next rebuilt";
    EXPECT_EQ(harness.CutsNotRefused(kAnnouncement, WireBytes().U8(0).Str("Muster")), Cuts{});
}

// Read and left alone: the undo status's text and value only follow a value above 0; the wars list.
TEST(SocialLists, UndoStatusAndWarsAreReadToTheirEnd)
{
    MessageHarness harness;
    LogCapture log;
    // A value of 0 or less ends the message after four bytes; a text or number demanded here would
    // make it too short.
    harness.Dispatch(kUndoStatus, WireBytes().I32(0));
    harness.Dispatch(kUndoStatus, WireBytes().I32(-2));
    harness.Dispatch(kUndoStatus, WireBytes().I32(3).Str("Undo jump").I64(99));
    harness.Dispatch(kWars, WireBytes().U8(1).I32(0));
    // A war is two names and a number, repeated as often as the count says.
    harness.Dispatch(kWars, WireBytes().U8(1).I32(2).Str("A").Str("B").I32(1).Str("C").Str("D").I32(2));
    EXPECT_EQ(log.Containing(" dropped at byte ").size(), 0u);
    // Neither too short nor too long: together the two checks show that the readers stop exactly
    // at the end.
    EXPECT_EQ(log.Containing(" too long").size(), 0u);
    // One of these cuts is the bare value 3, which must be refused although a bare 0 is complete.
    EXPECT_EQ(harness.CutsNotRefused(kUndoStatus, WireBytes().I32(3).Str("Undo jump").I64(99)), (Cuts{}));
    EXPECT_EQ(harness.CutsNotRefused(kWars, WireBytes().U8(1).I32(1).Str("A").Str("B").I32(1)), Cuts{});
}

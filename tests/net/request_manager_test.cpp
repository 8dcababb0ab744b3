/*
 * Sends requests that expect a reply and feeds the replies in through the dispatcher. A reply
 * finds its callback by the request ID at the start of its payload, and a reply that was read
 * whole uses that callback up. The manager is shared by the process, while PacketCapture keeps
 * what was sent for the test to inspect.
 */
#include "net/request_manager.h"

#include "net/dispatcher.h"

#include "support/log_capture.h"
#include "support/packet_capture.h"

#include <gtest/gtest.h>

namespace
{
// The smallest request: its payload is just the ID, so the captured bytes show which ID was sent.
class BulkRequest : public CSRequestMessage
{
public:
    uint8_t Type() const override { return 200; }
    void WritePayload(BufOut& out) const override { out.WriteInt32(requestId); }
};

// Builds a reply with two entries under the same key, 7; the later name, "New", is the one that
// must remain in the map.
std::vector<uint8_t> NamesReply(int32_t id)
{
    BufOut out;
    out.WriteInt32(id);
    out.WriteInt32(2);
    out.WriteInt32(7);
    out.WriteString("Old");
    out.WriteInt32(7);
    out.WriteString("New");
    return {out.Bytes().begin(), out.Bytes().end()};
}
} // namespace

TEST(NetworkRequestManager, ReplyRunsItsCallbackOnceThenIsUnexpected)
{
    PacketCapture capture;
    NetworkRequestManager& manager = NetworkRequestManager::Instance();
    BulkRequest request;
    std::map<int32_t, std::string> names;
    int calls = 0;
    manager.SendWithReply(request,
                          [&](SCMResponseMessage& reply)
                          {
                              ++calls;
                              names = dynamic_cast<SCMResponseStationNamesBulk&>(reply).Names();
                          });
    ASSERT_EQ(capture.Payloads().size(), 1u);
    // The ID in the request object after sending is the one already written to the wire, so
    // replies can be built from it.
    EXPECT_EQ(BufIn(capture.Payloads()[0]).ReadInt32(), request.requestId);

    LogCapture log;
    DispatchPacket(176, NamesReply(request.requestId));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(names, (std::map<int32_t, std::string>{{7, "New"}}));
    EXPECT_TRUE(log.Errors().empty());

    // The same bytes again: the callback is gone, so it doesn't run a second time and the reply is
    // logged as an error.
    DispatchPacket(176, NamesReply(request.requestId));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Received a SCMResponseMessage with ID " + std::to_string(request.requestId) +
                                   " of type 176 but no response was expected.");
}

TEST(NetworkRequestManager, ShortReplyLeavesTheRequestPending)
{
    PacketCapture capture;
    NetworkRequestManager& manager = NetworkRequestManager::Instance();
    BulkRequest request;
    int calls = 0;
    manager.SendWithReply(request, [&](SCMResponseMessage&) { ++calls; });
    // Compared with itself later instead of with 1, since the shared manager may hold requests
    // from elsewhere.
    const size_t pending = manager.PendingCount();
    BufOut out;
    out.WriteInt32(request.requestId);
    out.WriteInt32(3);
    // The reply promises three values and holds one, so reading it fails before the callback is
    // reached.
    out.WriteUInt8(1);
    DispatchPacket(175, out.Bytes());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(manager.PendingCount(), pending);
    BufOut whole;
    whole.WriteInt32(request.requestId);
    whole.WriteInt32(2);
    whole.WriteUInt8(4);
    whole.WriteUInt8(5);
    // The complete reply to the same ID still finds its callback, which shows that the short one
    // didn't consume it.
    DispatchPacket(175, whole.Bytes());
    EXPECT_EQ(calls, 1);
}

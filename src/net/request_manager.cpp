/*
 * Matches replies to requests by id: SendWithReply stores a callback under a fresh id and sends,
 * and OnMessage takes the callback out again when a reply with that id is announced. The reply
 * classes parse their payload in the constructor and announce themselves at its end. The mutex
 * guards the counter and the pending map, but is held neither while sending nor while a callback
 * runs.
 */
#include "net/request_manager.h"

#include <glog/logging.h>

NetworkRequestManager& NetworkRequestManager::Instance()
{
    static NetworkRequestManager manager;
    return manager;
}

NetworkRequestManager::NetworkRequestManager()
{
    Register();
}

void NetworkRequestManager::SendWithReply(CSRequestMessage& request, ReplyCallback callback)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Ids start at 1, since the counter is raised first; 0 is what a request holds before it
        // is sent.
        request.requestId = ++counter_;
        // Stored before the send, because a reply may be dispatched on another thread before Send
        // returns.
        pending_[request.requestId] = std::move(callback);
    }
    request.Send();
}

bool NetworkRequestManager::OnMessage(SCmessage& message, BufIn&)
{
    // The listener is also offered messages that are no replies; the cast sorts those out.
    auto* reply = dynamic_cast<SCMResponseMessage*>(&message);
    if (reply == nullptr)
        return false;
    ReplyCallback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = pending_.find(reply->requestId);
        if (found == pending_.end())
        {
            LOG(ERROR) << "Received a SCMResponseMessage with ID " << reply->requestId << " of type "
                       << int(reply->MessageType()) << " but no response was expected.";
            return false;
        }
        // Moved out and erased before the call, so a callback runs at most once and a second reply
        // with the same id ends in the error above.
        callback = std::move(found->second);
        pending_.erase(found);
    }
    // Called outside the lock: a callback may send the next request.
    if (callback)
        callback(*reply);
    return false;
}

size_t NetworkRequestManager::PendingCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

SCMResponseItemRaritiesBulk::SCMResponseItemRaritiesBulk(BufIn& in)
{
    requestId = in.ReadInt32();
    const int32_t count = in.ReadInt32();
    for (int32_t i = 0; i < count; ++i)
        rarities_.push_back(in.ReadUInt8());
    // Comes last, since the callback reads rarities_ while this constructor is still running.
    NotifyListeners(in);
}

SCMResponseStationNamesBulk::SCMResponseStationNamesBulk(BufIn& in)
{
    requestId = in.ReadInt32();
    const int32_t count = in.ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        // Read in its own statement to keep the wire order, id before name. When an id occurs
        // twice, the later name replaces the earlier one.
        const int32_t id = in.ReadInt32();
        names_[id] = in.ReadString();
    }
    NotifyListeners(in);
}

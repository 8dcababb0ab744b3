// Requests that expect a reply carry a request id; the reply (an SCMResponseMessage) is matched to the
// callback stored under that id.
#pragma once

#include "net/cs_message.h"
#include "net/listener_registry.h"
#include "net/sc_message.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

// Base of client messages that the server answers with an SCMResponseMessage of the same id.
class CSRequestMessage : public CSmessage
{
public:
    int32_t requestId = 0;
};

class NetworkRequestManager : public MsgNotifyReq
{
public:
    using ReplyCallback = std::function<void(SCMResponseMessage& reply)>;

    // The process's manager, registered as a listener when first asked for.
    static NetworkRequestManager& Instance();

    NetworkRequestManager();

    // Gives the request the next id, keeps the callback under it and sends the request at once.
    void SendWithReply(CSRequestMessage& request, ReplyCallback callback);
    // Calls and forgets the callback of a reply's id; never claims the message.
    bool OnMessage(SCmessage& message, BufIn& in) override;
    size_t PendingCount() const;

private:
    mutable std::mutex mutex_;
    int32_t counter_ = 0;
    std::map<int32_t, ReplyCallback> pending_;
};

// Type 175: the rarity byte of each item a bulk request named.
class SCMResponseItemRaritiesBulk : public SCMResponseMessage
{
public:
    explicit SCMResponseItemRaritiesBulk(BufIn& in);
    uint8_t MessageType() const override { return 175; }
    const std::vector<uint8_t>& Rarities() const { return rarities_; }

private:
    std::vector<uint8_t> rarities_;
};

// Type 176: station names by station id.
class SCMResponseStationNamesBulk : public SCMResponseMessage
{
public:
    explicit SCMResponseStationNamesBulk(BufIn& in);
    uint8_t MessageType() const override { return 176; }
    const std::map<int32_t, std::string>& Names() const { return names_; }

private:
    std::map<int32_t, std::string> names_;
};

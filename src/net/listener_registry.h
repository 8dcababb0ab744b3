// The registry of objects that want to see server messages while they are read (windows waiting for a
// list, the request manager). Listeners are asked in registration order; the first that claims a
// message ends the pass. The links carry guard words that a pass checks: a damaged registry is emptied,
// so listeners lose their registration rather than the client following a broken pointer.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class BufIn;
class SCmessage;

inline constexpr uint32_t kGuardValid = 0x55555555;
inline constexpr uint32_t kGuardDestroyed = 0xAAAAAAAA;

// Told when a sink drops the link it watches.
class LinkCallback
{
public:
    virtual ~LinkCallback() = default;
    virtual void OnLinkDropped(void* owner) = 0;
    bool IsValid() const { return guardA == kGuardValid && guardB == kGuardValid; }

    uint32_t guardA = kGuardValid;
    uint32_t guardB = kGuardValid;
};

class LinkSinkBase;

// The link record inside a linked object.
struct LinkFaucet
{
    bool IsValid() const
    {
        return guardA == kGuardValid && guardB == kGuardValid && guardC == kGuardValid &&
               guardD == kGuardValid;
    }

    uint32_t guardA = kGuardValid;
    int32_t key = 0;
    void* owner = nullptr;
    LinkSinkBase* sink = nullptr;
    uint32_t guardB = kGuardValid;
    LinkCallback* callback = nullptr;
    uint32_t guardC = kGuardValid;
    uint32_t guardD = kGuardValid;
};

class LinkSinkValidation
{
public:
    // Called around every change of a sink; its answer is not used.
    virtual bool Validate() { return true; }
    virtual ~LinkSinkValidation() = default;
};

// A growable array of links in the order they were added.
class LinkSinkBase : public LinkSinkValidation
{
public:
    LinkSinkBase();
    ~LinkSinkBase() override;
    LinkSinkBase(const LinkSinkBase&) = delete;
    LinkSinkBase& operator=(const LinkSinkBase&) = delete;

    void Add(LinkFaucet* faucet);
    // Takes the faucet out (the first equal entry) and clears its link fields.
    void Remove(LinkFaucet* faucet);
    // Detaches every link (telling each callback) and empties the array.
    void CleanFaucets();

    bool IsValid() const { return guardA_ == kGuardValid && guardB_ == kGuardValid; }
    const std::vector<LinkFaucet*>& Faucets() const { return faucets_; }
    uint32_t AddedCount() const { return added_; }
    uint32_t RemovedCount() const { return removed_; }

private:
    uint32_t added_ = 0;
    uint32_t removed_ = 0;
    uint32_t guardA_ = kGuardValid;
    std::vector<LinkFaucet*> faucets_;
    bool currentRemoved_ = false;
    LinkFaucet* current_ = nullptr;
    uint32_t guardB_ = kGuardValid;
};

// The typed sink: its links' owners are Owners keyed by Key.
template <class Owner, class Key> class LinkSink : public LinkSinkBase
{
};

// Base of objects that are offered server messages.
class MsgNotifyReq
{
public:
    MsgNotifyReq() = default;
    // Unlinks the listener (or drops its queued registration).
    virtual ~MsgNotifyReq();
    MsgNotifyReq(const MsgNotifyReq&) = delete;
    MsgNotifyReq& operator=(const MsgNotifyReq&) = delete;

    // The message and the reader positioned after the fields its reader took; true claims the message.
    // Runs with the registry's lock held: registering another listener from here queues it.
    virtual bool OnMessage(SCmessage& message, BufIn& in);

    // Adds this listener at the end of the registry; during a pass it is queued until the pass ends
    // without a claim. Managers call it at the end of their construction.
    void Register();

    LinkFaucet& Faucet() { return faucet_; }

private:
    LinkFaucet faucet_;
};

// The process-wide registry.
class ListenerRegistry
{
public:
    static ListenerRegistry& Instance();

    void Register(MsgNotifyReq* listener);
    void Unregister(MsgNotifyReq* listener);
    void Notify(SCmessage& message, BufIn& in);

    LinkSink<MsgNotifyReq, int32_t>& Sink() { return sink_; }
    size_t PendingCount();

private:
    ListenerRegistry() = default;

    LinkSink<MsgNotifyReq, int32_t> sink_;
    std::recursive_mutex mutex_;
    std::atomic<bool> notifying_{false};
    std::mutex pendingMutex_;
    // Registrations that arrived during a pass; a listener destroyed while queued leaves a null.
    std::deque<MsgNotifyReq*> pending_;
};

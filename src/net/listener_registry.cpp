/*
 * Offers server messages to linked listeners and keeps the links consistent while listeners come
 * and go, even from inside their own calls. Each listener embeds its link record: Register points
 * it at the sink, and the destructor takes it out through Unregister. Notify raises a flag and
 * walks the array under a recursive mutex, so a listener can unlink itself during its call.
 * Registrations made meanwhile wait in a queue with its own mutex, which is emptied after a pass
 * that nobody claimed.
 */
#include "net/listener_registry.h"

#include "net/sc_message.h"

#include <algorithm>
#include <iostream>

namespace
{
// Guard words are written through a volatile access: the compiler may drop plain stores into an
// object that is being destroyed.
void WriteGuard(uint32_t& word, uint32_t value)
{
    *static_cast<volatile uint32_t*>(&word) = value;
}

void ReportInvalidMemory(const char* where)
{
    std::cerr << " Invalid memory  in " << where << std::endl;
}
} // namespace

LinkSinkBase::LinkSinkBase() = default;

LinkSinkBase::~LinkSinkBase()
{
    if (IsValid())
    {
        // Nulls the sink pointer in every valid link, so a listener that outlives this sink does
        // not call Remove on it.
        CleanFaucets();
        WriteGuard(guardA_, kGuardDestroyed);
        WriteGuard(guardB_, kGuardDestroyed);
    }
    else
    {
        ReportInvalidMemory("faucet destructor code 23301");
    }
}

void LinkSinkBase::Add(LinkFaucet* faucet)
{
    Validate();
    faucets_.push_back(faucet);
    ++added_;
    Validate();
}

void LinkSinkBase::Remove(LinkFaucet* faucet)
{
    Validate();
    auto found = std::find(faucets_.begin(), faucets_.end(), faucet);
    if (found != faucets_.end())
    {
        faucets_.erase(found);
        ++removed_;
    }
    // Tells CleanFaucets, which is inside this faucet's callback, that the entry is gone. It then
    // neither touches the faucet again nor advances: if B of A, B, C removes itself at index 1, C
    // moves to index 1 and is handled next.
    if (faucet == current_)
        currentRemoved_ = true;
    // Done even if no entry was found. The null sink makes a later Unregister skip the removal and
    // lets Register link the listener again.
    faucet->key = 0;
    faucet->sink = nullptr;
    faucet->callback = nullptr;
    Validate();
}

void LinkSinkBase::CleanFaucets()
{
    // Indexing, not iterating: a callback may remove its own faucet, which moves later entries up.
    for (size_t i = 0; i < faucets_.size();)
    {
        LinkFaucet* faucet = faucets_[i];
        if (faucet == nullptr || !faucet->IsValid())
        {
            ReportInvalidMemory("CleanFaucets code 23315");
            ++i;
            continue;
        }
        currentRemoved_ = false;
        current_ = faucet;
        if (faucet->callback != nullptr)
        {
            if (faucet->callback->IsValid())
                faucet->callback->OnLinkDropped(faucet->owner);
            else
                ReportInvalidMemory("CleanFaucets code 23305");
        }
        current_ = nullptr;
        if (!currentRemoved_)
        {
            faucet->key = 0;
            faucet->sink = nullptr;
            faucet->callback = nullptr;
            ++i;
        }
    }
    // Also discards the invalid entries skipped above. removed_ stays as it is, counting only
    // links taken out by Remove.
    faucets_.clear();
}

MsgNotifyReq::~MsgNotifyReq()
{
    // Must precede the guard writes: a pass that met a linked faucet with destroyed guards would
    // empty the whole registry.
    ListenerRegistry::Instance().Unregister(this);
    WriteGuard(faucet_.guardA, kGuardDestroyed);
    WriteGuard(faucet_.guardB, kGuardDestroyed);
    WriteGuard(faucet_.guardC, kGuardDestroyed);
    WriteGuard(faucet_.guardD, kGuardDestroyed);
}

bool MsgNotifyReq::OnMessage(SCmessage&, BufIn&)
{
    return false;
}

void MsgNotifyReq::Register()
{
    ListenerRegistry::Instance().Register(this);
}

ListenerRegistry& ListenerRegistry::Instance()
{
    static ListenerRegistry registry;
    return registry;
}

void ListenerRegistry::Register(MsgNotifyReq* listener)
{
    // Tested before mutex_ is taken, so another thread registering during a pass queues and
    // returns instead of waiting for the pass.
    if (notifying_.load())
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending_.push_back(listener);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    LinkFaucet& faucet = listener->Faucet();
    // A second link to one listener would outlive the listener, which unlinks once.
    if (faucet.sink != nullptr)
        return;
    faucet.key = 0;
    faucet.owner = listener;
    faucet.sink = &sink_;
    faucet.callback = nullptr;
    sink_.Add(&faucet);
}

void ListenerRegistry::Unregister(MsgNotifyReq* listener)
{
    {
        // Released before mutex_ is taken. A listener registering from OnMessage holds mutex_ and
        // then takes pendingMutex_, so holding both here in the opposite order could deadlock.
        std::lock_guard<std::mutex> lock(pendingMutex_);
        std::replace(pending_.begin(), pending_.end(), listener, static_cast<MsgNotifyReq*>(nullptr));
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    LinkFaucet& faucet = listener->Faucet();
    if (faucet.sink != nullptr)
        faucet.sink->Remove(&faucet);
}

void ListenerRegistry::Notify(SCmessage& message, BufIn& in)
{
    bool damaged = false;
    {
        notifying_.store(true);
        // Lowers the flag on every way out, including a claim's early return. Being declared
        // before the lock, it is destroyed after it.
        struct ClearFlag
        {
            std::atomic<bool>& flag;
            ~ClearFlag() { flag.store(false); }
        } clearFlag{notifying_};

        std::lock_guard<std::recursive_mutex> lock(mutex_);
        const std::vector<LinkFaucet*>& faucets = sink_.Faucets();
        for (size_t i = 0; i < faucets.size();)
        {
            LinkFaucet* faucet = faucets[i];
            if (faucet == nullptr || !faucet->IsValid())
            {
                damaged = true;
                break;
            }
            if (faucet->owner != nullptr && static_cast<MsgNotifyReq*>(faucet->owner)->OnMessage(message, in))
                return;
            // A listener that unlinked itself during its call has moved the later entries up.
            if (i < faucets.size() && faucets[i] == faucet)
                ++i;
        }
    }
    if (damaged)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            sink_.CleanFaucets();
        }
        // The array was just emptied, so this pass normally asks nobody and goes on to the queue.
        Notify(message, in);
        return;
    }
    // Listeners that arrived during the pass, newest first; a null entry is a listener destroyed while
    // it was queued.
    for (;;)
    {
        MsgNotifyReq* listener = nullptr;
        {
            std::lock_guard<std::mutex> lock(pendingMutex_);
            if (pending_.empty())
                break;
            listener = pending_.back();
            pending_.pop_back();
        }
        if (listener == nullptr)
            continue;
        // Called with pendingMutex_ released, because Register locks that non-recursive mutex
        // itself if another pass has begun.
        Register(listener);
    }
}

size_t ListenerRegistry::PendingCount()
{
    std::lock_guard<std::mutex> lock(pendingMutex_);
    return pending_.size();
}

void SCmessage::NotifyListeners(BufIn& in)
{
    ListenerRegistry::Instance().Notify(*this, in);
}

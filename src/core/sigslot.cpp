#include "core/sigslot.h"

#include <glog/logging.h>

#include <condition_variable>

namespace sigslot
{

namespace
{

// Who is connected to whom, for every signal and holder of the process. Never held while a slot runs
// and never held while taking another lock, so it cannot take part in a deadlock.
struct Bookkeeping
{
    std::mutex mutex;
    // Signalled when a slot returns while a holder waits for its slots on other threads.
    std::condition_variable slot_returned;
    int waiting_holders = 0;
    // The slots running now, on any thread.
    _running_slot running;
};

Bookkeeping& TheBookkeeping()
{
    // Never destroyed: signals with static storage duration are destroyed after every other static.
    static Bookkeeping* bookkeeping = new Bookkeeping;
    return *bookkeeping;
}

void Link(_running_slot& slot)
{
    _running_slot& head = TheBookkeeping().running;
    slot.prev = &head;
    slot.next = head.next;
    if (head.next != nullptr)
        head.next->prev = &slot;
    head.next = &slot;
}

void Unlink(_running_slot& slot)
{
    if (slot.prev == nullptr)
        return;
    slot.prev->next = slot.next;
    if (slot.next != nullptr)
        slot.next->prev = slot.prev;
    slot.prev = slot.next = nullptr;
    slot.holder = nullptr;
    Bookkeeping& bookkeeping = TheBookkeeping();
    if (bookkeeping.waiting_holders > 0)
        bookkeeping.slot_returned.notify_all();
}

bool RunsOnOtherThread(const _has_slots_base* holder)
{
    const std::thread::id self = std::this_thread::get_id();
    for (const auto* slot = TheBookkeeping().running.next; slot != nullptr; slot = slot->next)
        if (slot->holder == holder && slot->thread != self)
            return true;
    return false;
}

} // namespace

// ---- signals

_signal_base::_signal_base(const _signal_base& other) : multi_threaded_local(other), guard_(other.guard_)
{
    std::lock_guard<multi_threaded_local> lock(*this);
    std::lock_guard<std::mutex> bookkeeping(TheBookkeeping().mutex);
    for (_connection_any* connection : other.connections_)
    {
        if (connection->removed_ || !connection->target_->add_sender(this))
            continue;
        connections_.push_back(connection->copy());
    }
}

_signal_base::~_signal_base()
{
    disconnect_all();
    guard_.set(kGuardDead);
}

void _signal_base::disconnect_all()
{
    std::lock_guard<multi_threaded_local> lock(*this);
    std::lock_guard<std::mutex> bookkeeping(TheBookkeeping().mutex);
    for (auto it = connections_.begin(); it != connections_.end();)
    {
        auto current = it++;
        // A removed connection's holder may be gone already.
        if (!(*current)->removed_)
            (*current)->target_->remove_sender(this);
        free_or_mark(current);
    }
}

bool _signal_base::connected()
{
    std::lock_guard<std::mutex> bookkeeping(TheBookkeeping().mutex);
    return !connections_.empty();
}

void _signal_base::connect_connection(_has_slots_base* holder, _connection_any* connection)
{
    std::lock_guard<multi_threaded_local> lock(*this);
    std::lock_guard<std::mutex> bookkeeping(TheBookkeeping().mutex);
    if (holder->add_sender(this))
        connections_.push_back(connection);
    else
        delete connection;
}

void _signal_base::drop_holder(const _has_slots_base* holder)
{
    for (auto it = connections_.begin(); it != connections_.end();)
    {
        auto current = it++;
        if ((*current)->target_ == holder && !(*current)->removed_)
            free_or_mark(current);
    }
}

void _signal_base::copy_holder(const _has_slots_base* old_holder, _has_slots_base* new_holder)
{
    // Connections appended here target the new holder and are not walked again.
    const std::size_t count = connections_.size();
    auto it = connections_.begin();
    for (std::size_t i = 0; i < count; ++i, ++it)
        if ((*it)->target_ == old_holder && !(*it)->removed_)
            connections_.push_back((*it)->retarget(new_holder));
}

void _signal_base::free_or_mark(std::list<_connection_any*>::iterator it)
{
    if (emit_depth_ > 0)
    {
        // An emit of this signal may stand on this connection or the one after it.
        (*it)->removed_ = true;
        has_removed_ = true;
        return;
    }
    delete *it;
    connections_.erase(it);
}

_signal_base::emission::emission(_signal_base& signal) : signal_(signal)
{
    // The walk starts under the lock of the first next() and ends under that of the last: two locks fewer
    // per emit, and nothing runs in between.
}

_signal_base::emission::~emission()
{
    if (!started_ || finished_)
        return;
    std::lock_guard<std::mutex> bookkeeping(TheBookkeeping().mutex);
    finish();
}

void _signal_base::emission::finish()
{
    finished_ = true;
    Unlink(running_);
    if (--signal_.emit_depth_ > 0 || !signal_.has_removed_)
        return;
    signal_.has_removed_ = false;
    signal_.connections_.remove_if(
        [](_connection_any* connection)
        {
            if (!connection->removed_)
                return false;
            delete connection;
            return true;
        });
}

_connection_any* _signal_base::emission::next()
{
    std::lock_guard<std::mutex> bookkeeping(TheBookkeeping().mutex);
    if (finished_)
        return nullptr;
    if (!started_)
    {
        started_ = true;
        ++signal_.emit_depth_;
        next_ = signal_.connections_.begin();
        running_.thread = std::this_thread::get_id();
    }
    Unlink(running_);
    const auto end = signal_.connections_.end();
    // A no-argument connection with damaged guard words is passed over without a word.
    while (next_ != end && ((*next_)->removed_ || !(*next_)->intact()))
        ++next_;
    if (next_ == end)
    {
        // The walk ends under this lock too, as the destructor would end it.
        finish();
        return nullptr;
    }
    _connection_any* connection = *next_++;
    running_.holder = connection->target_;
    Link(running_);
    return connection;
}

// ---- slot holders

_has_slots_base::_has_slots_base(const _has_slots_base& other) : multi_threaded_local(other)
{
    std::lock_guard<std::mutex> bookkeeping(TheBookkeeping().mutex);
    if (!other.guard_.intact())
        LOG(ERROR) << "Corrupted signal  Copy constructor";
    for (_signal_base* sender : other.senders_)
    {
        sender->copy_holder(&other, this);
        senders_.insert(sender);
    }
}

_has_slots_base::~_has_slots_base()
{
    std::unique_lock<std::mutex> bookkeeping(TheBookkeeping().mutex);
    // Refuse new connections while waiting for slots on other threads.
    dying_ = true;
    if (!guard_.intact())
        LOG(ERROR) << "Corrupted signal disconnect_all";
    // Even with damaged words: a signal left connected would call freed memory.
    detach(bookkeeping, true);
    guard_.set(kGuardDead);
}

void _has_slots_base::disconnect_all()
{
    std::unique_lock<std::mutex> bookkeeping(TheBookkeeping().mutex);
    if (!guard_.intact())
    {
        LOG(ERROR) << "Corrupted signal disconnect_all";
        return;
    }
    detach(bookkeeping, false);
}

void _has_slots_base::detach(std::unique_lock<std::mutex>& bookkeeping, bool dying)
{
    for (auto it = senders_.begin(); it != senders_.end();)
    {
        _signal_base* sender = *it;
        if (!sender->guard_.intact())
        {
            LOG(ERROR) << "Corrupted signal disconnect_all2";
            // Kept, so that the destructor still detaches it: the signal lives (it would have removed
            // itself from this set otherwise) and must not keep calling this holder once it is gone.
            if (!dying)
            {
                ++it;
                continue;
            }
        }
        sender->drop_holder(this);
        it = senders_.erase(it);
    }

    Bookkeeping& state = TheBookkeeping();
    ++state.waiting_holders;
    state.slot_returned.wait(bookkeeping, [this] { return !RunsOnOtherThread(this); });
    --state.waiting_holders;
}

bool _has_slots_base::add_sender(_signal_base* sender)
{
    if (dying_)
        return false;
    if (!guard_.intact())
    {
        LOG(ERROR) << "Corrupted signal connec";
        return false;
    }
    senders_.insert(sender);
    return true;
}

void _has_slots_base::remove_sender(_signal_base* sender)
{
    // The signal frees its connections whatever this holder's words say, so the entry goes too: kept,
    // it would name a freed signal.
    if (!guard_.intact())
        LOG(ERROR) << "Corrupted signal disconect";
    senders_.erase(sender);
}

} // namespace sigslot

// The signal library: typed signals (signal0 to signal4) that call member functions of slot holders
// (classes derived from has_slots). Either end may be destroyed first; the other forgets it.
//
// Locking: every signal and holder carries its own recursive lock. A signal holds its lock for the whole
// of emit, connect and disconnect_all, so one signal is emitted by one thread at a time and a slot may
// emit, connect to or disconnect from the same signal again. Who is connected to whom (the connection
// lists and the holders' sender sets) is kept under one process-wide lock that is never held while a
// slot runs, so there is no lock order between signals and holders to get wrong.
//
// Removal during emit: a connection removed while its signal is being emitted is only marked and is
// freed when the outermost emit of that signal ends, so a slot may disconnect or destroy any holder,
// including its own, and emit goes on with the connections still live.
//
// Destroying a holder (or calling its disconnect_all) waits until slots of that holder running on other
// threads have returned, so after it no slot of the holder runs. A derived class whose slots use its own
// members should call disconnect_all first in its destructor, and must not hold its own lock while doing
// so. A signal must outlive its own emit. A copied holder is connected before its derived part exists, so
// copy a holder only while no other thread emits its signals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>

namespace sigslot
{

// The one lock policy: a recursive lock per object. A copy gets a fresh lock, never the source's.
class multi_threaded_local
{
public:
    multi_threaded_local() = default;
    multi_threaded_local(const multi_threaded_local&) {}
    multi_threaded_local& operator=(const multi_threaded_local&) = delete;
    virtual ~multi_threaded_local() = default;

    virtual void lock() { mutex_.lock(); }
    virtual void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Guard words read 0x55555555 while their object lives and 0xAAAAAAAA once its destructor ran. They are
// accessed through volatile so the compiler keeps the stores a destructor makes just before the memory
// is freed.
inline constexpr uint32_t kGuardAlive = 0x55555555u;
inline constexpr uint32_t kGuardDead = 0xAAAAAAAAu;

template <std::size_t N> class guard_words
{
public:
    guard_words() { set(kGuardAlive); }
    guard_words(const guard_words& other) { copy_from(other); }
    guard_words& operator=(const guard_words&) = delete;

    void set(uint32_t value)
    {
        for (std::size_t i = 0; i < N; ++i)
            static_cast<volatile uint32_t&>(words_[i]) = value;
    }
    void copy_from(const guard_words& other)
    {
        for (std::size_t i = 0; i < N; ++i)
            static_cast<volatile uint32_t&>(words_[i]) =
                static_cast<const volatile uint32_t&>(other.words_[i]);
    }
    bool intact() const
    {
        for (std::size_t i = 0; i < N; ++i)
            if (static_cast<const volatile uint32_t&>(words_[i]) != kGuardAlive)
                return false;
        return true;
    }

private:
    uint32_t words_[N];
};

class _signal_base;
class _has_slots_base;

// Tests define this to reach guard words and connection lists; the library only befriends it.
struct test_hook;

// What the bookkeeping needs of any connection, whatever its arguments.
class _connection_any
{
public:
    explicit _connection_any(_has_slots_base* target) : target_(target) {}
    _connection_any(const _connection_any& other) : target_(other.target_) {}
    _connection_any& operator=(const _connection_any&) = delete;
    virtual ~_connection_any() = default;

    _has_slots_base* target() const { return target_; }
    virtual _connection_any* copy() const = 0;
    virtual _connection_any* retarget(_has_slots_base* holder) const = 0;
    // Only connections of no-argument signals carry guard words; the others always count as intact.
    virtual bool intact() const { return true; }

private:
    friend class _signal_base;
    _has_slots_base* const target_;
    // Removed while its signal was being emitted; freed when that emit ends. Under the bookkeeping lock.
    bool removed_ = false;
};

template <class... Args> class _connection_base : public _connection_any
{
public:
    using _connection_any::_connection_any;
    virtual void invoke(Args... args) = 0;
};

template <> class _connection_base<> : public _connection_any
{
public:
    using _connection_any::_connection_any;
    _connection_base(const _connection_base& other) = default;
    ~_connection_base() override { guard_.set(kGuardDead); }
    bool intact() const override { return guard_.intact(); }
    virtual void invoke() = 0;

private:
    friend struct test_hook;
    guard_words<2> guard_;
};

// A connection to one member function of one holder. The holder is kept as its base and cast down when
// the member is called: a copied holder is still being constructed when its connections are made.
template <class dest_type, class mt_policy, class... Args>
class _connection final : public _connection_base<Args...>
{
public:
    using member_type = void (dest_type::*)(Args...);

    _connection(_has_slots_base* holder, member_type member)
        : _connection_base<Args...>(holder), member_(member)
    {
    }

    void invoke(Args... args) override
    {
        (static_cast<dest_type*>(this->target())->*member_)(std::forward<Args>(args)...);
    }
    _connection_any* copy() const override { return new _connection(*this); }
    _connection_any* retarget(_has_slots_base* holder) const override
    {
        return new _connection(holder, member_);
    }

private:
    member_type member_;
};

// A slot being called by an emit, linked into the process-wide list of slots running now.
struct _running_slot
{
    const _has_slots_base* holder = nullptr;
    std::thread::id thread;
    _running_slot* prev = nullptr;
    _running_slot* next = nullptr;
};

// The common base of all signals: the connection list and its bookkeeping.
class _signal_base : public multi_threaded_local
{
public:
    // Frees every connection and tells each holder to forget this signal.
    void disconnect_all();
    // Whether any slot is connected, so that an emitter can skip making arguments nobody receives.
    bool connected();

protected:
    _signal_base() = default;
    // The copy has the source's guard words as they are and the same connections in the same order.
    _signal_base(const _signal_base& other);
    _signal_base& operator=(const _signal_base&) = delete;
    ~_signal_base() override;

    // Appends the connection unless the holder refuses it (the connection is then freed).
    void connect_connection(_has_slots_base* holder, _connection_any* connection);

    // One walk of emit over the connection list: hands out each live connection in order and marks it as
    // running on this thread while its slot runs.
    class emission
    {
    public:
        explicit emission(_signal_base& signal);
        ~emission();
        emission(const emission&) = delete;
        emission& operator=(const emission&) = delete;
        _connection_any* next();

    private:
        // Under the bookkeeping lock: unlinks the running slot and frees the connections removed meanwhile
        // once the outermost emit ends.
        void finish();

        _signal_base& signal_;
        std::list<_connection_any*>::iterator next_;
        _running_slot running_;
        bool started_ = false;
        bool finished_ = false;
    };

private:
    friend class _has_slots_base;
    friend struct test_hook;

    // Both under the bookkeeping lock, called by holders.
    void drop_holder(const _has_slots_base* holder);
    void copy_holder(const _has_slots_base* old_holder, _has_slots_base* new_holder);
    void free_or_mark(std::list<_connection_any*>::iterator it);

    guard_words<2> guard_;
    std::list<_connection_any*> connections_;
    int emit_depth_ = 0;
    bool has_removed_ = false;
};

// The slot holder, without its lock-policy parameter.
class _has_slots_base : public multi_threaded_local
{
public:
    // Disconnects every signal connected to this holder, then waits for its slots still running on other
    // threads.
    void disconnect_all();

protected:
    _has_slots_base() = default;
    // The copy is connected to every signal of the source, with the same members.
    _has_slots_base(const _has_slots_base& other);
    _has_slots_base& operator=(const _has_slots_base&) = delete;
    ~_has_slots_base() override;

private:
    friend class _signal_base;
    friend struct test_hook;

    // Under the bookkeeping lock, called by signals.
    bool add_sender(_signal_base* sender);
    void remove_sender(_signal_base* sender);
    void detach(std::unique_lock<std::mutex>& bookkeeping, bool dying);

    guard_words<4> guard_;
    std::set<_signal_base*> senders_;
    bool dying_ = false;
};

template <class mt_policy = multi_threaded_local> class has_slots : public _has_slots_base
{
    static_assert(std::is_same_v<mt_policy, multi_threaded_local>, "the signal library has one lock policy");
};

template <class... Args> class _signal_base_n : public _signal_base
{
};

template <class mt_policy, class... Args> class _signal : public _signal_base_n<Args...>
{
    static_assert(std::is_same_v<mt_policy, multi_threaded_local>, "the signal library has one lock policy");

public:
    template <class dest_type> void connect(dest_type* holder, void (dest_type::*member)(Args...))
    {
        static_assert(std::is_base_of_v<_has_slots_base, dest_type>,
                      "slots live in classes derived from has_slots");
        this->connect_connection(holder, new _connection<dest_type, mt_policy, Args...>(holder, member));
    }

    void emit(Args... args)
    {
        std::lock_guard<multi_threaded_local> lock(*this);
        typename _signal_base::emission walk(*this);
        while (_connection_any* connection = walk.next())
            static_cast<_connection_base<Args...>*>(connection)->invoke(args...);
    }
};

// The names by number of arguments.
using _signal_base0 = _signal_base_n<>;
template <class a1> using _signal_base1 = _signal_base_n<a1>;
template <class a1, class a2> using _signal_base2 = _signal_base_n<a1, a2>;
template <class a1, class a2, class a3> using _signal_base3 = _signal_base_n<a1, a2, a3>;
template <class a1, class a2, class a3, class a4> using _signal_base4 = _signal_base_n<a1, a2, a3, a4>;

using signal0 = _signal<multi_threaded_local>;
template <class a1, class mt_policy = multi_threaded_local> using signal1 = _signal<mt_policy, a1>;
template <class a1, class a2, class mt_policy = multi_threaded_local>
using signal2 = _signal<mt_policy, a1, a2>;
template <class a1, class a2, class a3, class mt_policy = multi_threaded_local>
using signal3 = _signal<mt_policy, a1, a2, a3>;
template <class a1, class a2, class a3, class a4, class mt_policy = multi_threaded_local>
using signal4 = _signal<mt_policy, a1, a2, a3, a4>;

using _connection_base0 = _connection_base<>;
template <class a1> using _connection_base1 = _connection_base<a1>;
template <class a1, class a2> using _connection_base2 = _connection_base<a1, a2>;
template <class a1, class a2, class a3> using _connection_base3 = _connection_base<a1, a2, a3>;
template <class a1, class a2, class a3, class a4> using _connection_base4 = _connection_base<a1, a2, a3, a4>;

} // namespace sigslot

/*
 * Checks how signals and slot holders behave through connect, emit, copy and destruction. Each end
 * keeps a record of the other: a signal has its list of connections, and a holder has a set of the
 * signals connected to it, which test_hook exposes. Recorder slots append to a shared log, so the
 * log shows the order of the calls. The guard word tests damage live objects and compare the
 * errors that LogCapture collects. The threaded tests use atomic counters and flags instead, since
 * the log has no lock.
 */
#include "core/sigslot.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sigslot
{
// Reaches inside the library to damage guard words of live objects and to look at the bookkeeping.
struct test_hook
{
    static void Damage(_has_slots_base& holder) { holder.guard_.set(0x12345678u); }
    static void Repair(_has_slots_base& holder) { holder.guard_.set(kGuardAlive); }
    static void Damage(_signal_base& signal) { signal.guard_.set(0x12345678u); }
    static void Repair(_signal_base& signal) { signal.guard_.set(kGuardAlive); }
    // The list holds base pointers, and the cast fits a signal without arguments, whose
    // connections derive from _connection_base<>. The index counts from zero in connection order
    // and is not checked, so it must be below Connections(signal).
    static void DamageConnection(_signal_base& signal, std::size_t index)
    {
        auto* connection = static_cast<_connection_base<>*>(*std::next(signal.connections_.begin(), index));
        connection->guard_.set(0x12345678u);
    }
    static bool Intact(const _signal_base& signal) { return signal.guard_.intact(); }
    static std::size_t Connections(const _signal_base& signal) { return signal.connections_.size(); }
    // Returns a copy of the set, which stays valid after the holder changes. A signal appears
    // once, however many connections it has to the holder.
    static std::set<_signal_base*> Senders(const _has_slots_base& holder) { return holder.senders_; }
};
} // namespace sigslot

namespace
{
using sigslot::test_hook;

// A holder that writes each call into a shared log and may then run an action of the test.
class Recorder : public sigslot::has_slots<>
{
public:
    Recorder(std::vector<std::string>& log, std::string name) : log_(&log), name_(std::move(name)) {}

    void Hit()
    {
        // The entry is logged before the action runs, because the action may destroy this
        // Recorder. Nothing after the action touches a member.
        log_->push_back(name_);
        if (action)
            action();
    }
    void Value(int value) { log_->push_back(name_ + ":" + std::to_string(value)); }
    void Pair(const std::string& text, int value)
    {
        log_->push_back(name_ + ":" + text + std::to_string(value));
    }
    void Three(int a, std::string& out, bool flag)
    {
        out += name_;
        log_->push_back(name_ + ":" + std::to_string(a) + (flag ? "+" : "-"));
    }
    void Four(std::string& a, std::string& b, bool, int n)
    {
        a += std::to_string(n);
        b += name_;
    }

    std::function<void()> action;

private:
    // Points to the test's log, which must outlive the Recorder. A copied Recorder shares the log
    // and has the same name, so its entries look like those of the original.
    std::vector<std::string>* log_;
    std::string name_;
};

using Log = std::vector<std::string>;

TEST(Signal, EmitCallsEveryConnectionInConnectionOrder)
{
    Log log;
    sigslot::signal0 empty;
    empty.emit();

    Recorder a(log, "a"), b(log, "b");
    sigslot::signal0 none;
    // Connecting the same holder and member twice is kept as two connections, so a is called
    // before and after b. Its set of senders still has one entry for the signal.
    none.connect(&a, &Recorder::Hit);
    none.connect(&b, &Recorder::Hit);
    none.connect(&a, &Recorder::Hit);
    none.emit();
    EXPECT_EQ(log, (Log{"a", "b", "a"}));
    EXPECT_EQ(test_hook::Senders(a).size(), 1u);

    log.clear();
    sigslot::signal1<int> one;
    one.connect(&a, &Recorder::Value);
    one.emit(7);
    sigslot::signal2<const std::string&, int> two;
    two.connect(&b, &Recorder::Pair);
    two.emit("x", 2);
    sigslot::signal3<int, std::string&, bool> three;
    std::string names;
    three.connect(&a, &Recorder::Three);
    three.connect(&b, &Recorder::Three);
    three.emit(3, names, true);
    sigslot::signal4<std::string&, std::string&, bool, int> four;
    std::string first, second;
    four.connect(&a, &Recorder::Four);
    four.emit(first, second, false, 4);
    EXPECT_EQ(log, (Log{"a:7", "b:x2", "a:3+", "b:3+"}));
    EXPECT_EQ(names, "ab");
    EXPECT_EQ(first, "4");
    EXPECT_EQ(second, "a");
}

TEST(Signal, EitherEndMayBeDestroyedFirst)
{
    Log log;
    sigslot::signal0 signal;
    EXPECT_FALSE(signal.connected());
    {
        // One holder with two connections: its destruction must take both out of the signal, or
        // the emit below would call a dead object.
        Recorder gone(log, "gone");
        signal.connect(&gone, &Recorder::Hit);
        signal.connect(&gone, &Recorder::Hit);
        EXPECT_TRUE(signal.connected());
    }
    EXPECT_EQ(test_hook::Connections(signal), 0u);
    EXPECT_FALSE(signal.connected()) << "a signal whose holders are gone has nobody to make arguments for";
    signal.emit();
    EXPECT_TRUE(log.empty());

    Recorder stays(log, "stays");
    {
        // Here the signal goes first. The holder's set grows to two senders and must drop back to
        // the one that is still alive.
        sigslot::signal1<int> shortLived;
        shortLived.connect(&stays, &Recorder::Value);
        signal.connect(&stays, &Recorder::Hit);
        EXPECT_EQ(test_hook::Senders(stays).size(), 2u);
        shortLived.disconnect_all();
        EXPECT_FALSE(shortLived.connected());
    }
    EXPECT_EQ(test_hook::Senders(stays), (std::set<sigslot::_signal_base*>{&signal}));
}

TEST(Signal, CopyingAHolderConnectsTheCopyWithTheSameMembers)
{
    Log log;
    sigslot::signal0 signal;
    sigslot::signal1<int> other;
    auto original = std::make_unique<Recorder>(log, "r");
    signal.connect(original.get(), &Recorder::Hit);
    other.connect(original.get(), &Recorder::Value);

    // Copying the holder adds a connection for the copy to both signals, so signal goes from one
    // connection to two.
    Recorder copy(*original);
    EXPECT_EQ(test_hook::Connections(signal), 2u);
    EXPECT_EQ(test_hook::Senders(copy).size(), 2u);
    signal.emit();
    EXPECT_EQ(log, (Log{"r", "r"}));

    // With the original gone, one entry per signal remains, which shows that the new connections
    // call the copy itself.
    original.reset();
    log.clear();
    signal.emit();
    other.emit(1);
    EXPECT_EQ(log, (Log{"r", "r:1"}));
}

TEST(Signal, CopyingASignalCopiesItsConnectionsInOrder)
{
    Log log;
    Recorder a(log, "a"), b(log, "b");
    auto original = std::make_unique<sigslot::signal1<int>>();
    original->connect(&b, &Recorder::Value);
    original->connect(&a, &Recorder::Value);

    sigslot::signal1<int> copy(*original);
    // Each holder now lists both signals, because the copied signal registers with the holders it
    // took over.
    EXPECT_EQ(test_hook::Senders(a).size(), 2u);
    EXPECT_EQ(test_hook::Senders(b).size(), 2u);
    copy.emit(1);
    EXPECT_EQ(log, (Log{"b:1", "a:1"}));

    // The copy keeps its connections when the original goes.
    original.reset();
    log.clear();
    copy.emit(2);
    EXPECT_EQ(log, (Log{"b:2", "a:2"}));
    EXPECT_EQ(test_hook::Senders(a), (std::set<sigslot::_signal_base*>{&copy}));
}

TEST(Signal, ASlotMayEmitAndConnectToTheSameSignalAgain)
{
    Log log;
    sigslot::signal0 signal;
    Recorder outer(log, "outer"), later(log, "later"), added(log, "added");
    // Limits the nesting. In the inner emit depth becomes 2 and the action does nothing more;
    // without this the emits would recurse without end.
    int depth = 0;
    outer.action = [&]
    {
        if (++depth == 1)
        {
            signal.connect(&added, &Recorder::Hit);
            signal.emit();
        }
    };
    signal.connect(&outer, &Recorder::Hit);
    signal.connect(&later, &Recorder::Hit);
    signal.emit();
    // The inner emit sees the connection added just before it; the outer one reaches it too, because it
    // was appended before the outer walk got to the end.
    EXPECT_EQ(log, (Log{"outer", "outer", "later", "added", "later", "added"}));
}

// A signal with holders a, b and c on the heap; the test decides what a slot does during emit.
struct EmitFixture : ::testing::Test
{
    // Declared first because the Recorders keep its address and are destroyed before it. The
    // signal comes next, so it outlives the holders too.
    Log log;
    sigslot::signal0 signal;
    std::unique_ptr<Recorder> a = std::make_unique<Recorder>(log, "a");
    std::unique_ptr<Recorder> b = std::make_unique<Recorder>(log, "b");
    std::unique_ptr<Recorder> c = std::make_unique<Recorder>(log, "c");

    void SetUp() override
    {
        for (Recorder* holder : {a.get(), b.get(), c.get()})
            signal.connect(holder, &Recorder::Hit);
    }
};

TEST_F(EmitFixture, DisconnectingEverythingDuringEmitStopsTheWalk)
{
    // The list is emptied while the walk stands on the connection of a, so the walk must not step
    // on from a removed entry to b or c.
    a->action = [&] { signal.disconnect_all(); };
    signal.emit();
    EXPECT_EQ(log, (Log{"a"}));
    EXPECT_EQ(test_hook::Connections(signal), 0u);
    EXPECT_TRUE(test_hook::Senders(*b).empty());

    signal.connect(b.get(), &Recorder::Hit);
    log.clear();
    signal.emit();
    EXPECT_EQ(log, (Log{"b"}));
}

TEST_F(EmitFixture, AHolderThatDisconnectsDuringEmitIsNotCalledAgain)
{
    a->action = [&] { b->disconnect_all(); };
    signal.emit();
    EXPECT_EQ(log, (Log{"a", "c"}));
    EXPECT_EQ(test_hook::Connections(signal), 2u);
}

TEST_F(EmitFixture, HoldersDestroyedDuringEmitAreSkipped)
{
    // The next holder, the running one itself and an earlier one, in one emit.
    a->action = [&] { b.reset(); };
    // When c runs, b is already gone. Resetting a removes a connection the walk has passed, and
    // resetting c removes the one it is standing on.
    c->action = [&]
    {
        a.reset();
        c.reset();
    };
    signal.emit();
    EXPECT_EQ(log, (Log{"a", "c"}));
    EXPECT_EQ(test_hook::Connections(signal), 0u);
    signal.emit();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(EmitFixture, AHolderDestroyedInANestedEmitIsSkippedByTheOuterOne)
{
    bool nested = false;
    // The outer walk calls a, which starts the inner walk. There a runs again and destroys b, so c
    // follows; back in the outer walk b is missing too, and c is called a second time.
    a->action = [&]
    {
        if (nested)
            return b.reset();
        nested = true;
        signal.emit();
    };
    signal.emit();
    EXPECT_EQ(log, (Log{"a", "a", "c", "c"}));
    EXPECT_EQ(test_hook::Connections(signal), 2u);
}

TEST(SignalGuardWords, DamagedHolderRefusesConnectionsAndDisconnection)
{
    Log log;
    LogCapture capture;
    sigslot::signal0 signal;
    Recorder holder(log, "h");
    signal.connect(&holder, &Recorder::Hit);

    test_hook::Damage(holder);
    sigslot::signal0 refused;
    refused.connect(&holder, &Recorder::Hit);
    holder.disconnect_all();
    Recorder copy(holder);
    // The texts are compared exactly and in order: one from connect, one from disconnect_all, one
    // from copying the holder.
    EXPECT_EQ(capture.Errors(),
              (std::vector<std::string>{"Corrupted signal connec", "Corrupted signal disconnect_all",
                                        "Corrupted signal  Copy constructor"}));
    // The refused connection was never added; the old one stays, and the copy still got its own.
    EXPECT_EQ(test_hook::Connections(refused), 0u);
    EXPECT_EQ(test_hook::Connections(signal), 2u);
    signal.emit();
    EXPECT_EQ(log, (Log{"h", "h"}));
    test_hook::Repair(holder);
}

TEST(SignalGuardWords, DamagedHolderStillForgetsADestroyedSignal)
{
    Log log;
    LogCapture capture;
    Recorder holder(log, "h");
    {
        sigslot::signal0 signal;
        signal.connect(&holder, &Recorder::Hit);
        // The signal is destroyed at the end of this block, while the holder is damaged. The error
        // is logged, yet the entry must still leave the holder's set, which would otherwise keep a
        // pointer to a dead signal.
        test_hook::Damage(holder);
    }
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"Corrupted signal disconect"}));
    EXPECT_TRUE(test_hook::Senders(holder).empty());
    test_hook::Repair(holder);
}

TEST(SignalGuardWords, DamagedSignalIsSkippedByDisconnectAllButNotByTheDestructor)
{
    Log log;
    LogCapture capture;
    sigslot::signal0 damaged, healthy;
    auto holder = std::make_unique<Recorder>(log, "h");
    damaged.connect(holder.get(), &Recorder::Hit);
    healthy.connect(holder.get(), &Recorder::Hit);

    test_hook::Damage(damaged);
    // The damaged signal keeps its connection, while the healthy one is still detached: one bad
    // sender does not stop the rest.
    holder->disconnect_all();
    EXPECT_EQ(test_hook::Connections(damaged), 1u);
    EXPECT_EQ(test_hook::Connections(healthy), 0u);

    // Destroying the holder detaches it even from the damaged signal, which would otherwise call freed
    // memory.
    holder.reset();
    EXPECT_EQ(test_hook::Connections(damaged), 0u);
    // The first error comes from the explicit disconnect_all and the second from the destructor,
    // which meets the damaged signal again because it is still in the holder's set.
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"Corrupted signal disconnect_all2",
                                                          "Corrupted signal disconnect_all2"}));
    test_hook::Repair(damaged);
}

TEST(SignalGuardWords, DamagedNoArgumentConnectionIsSkippedSilently)
{
    Log log;
    LogCapture capture;
    Recorder a(log, "a"), b(log, "b"), c(log, "c");
    sigslot::signal0 signal;
    for (Recorder* holder : {&a, &b, &c})
        signal.connect(holder, &Recorder::Hit);
    // Index 1 is the connection of b. The walk passes over it and still reaches c.
    test_hook::DamageConnection(signal, 1);
    signal.emit();
    EXPECT_EQ(log, (Log{"a", "c"}));
    EXPECT_TRUE(capture.Errors().empty());
}

TEST(SignalGuardWords, CopyOfADamagedSignalIsDamagedToo)
{
    sigslot::signal1<int> signal;
    test_hook::Damage(signal);
    // The copy takes over the damaged state instead of starting with an intact guard word, so both
    // signals are repaired before their destructors run.
    sigslot::signal1<int> copy(signal);
    EXPECT_FALSE(test_hook::Intact(copy));
    test_hook::Repair(signal);
    test_hook::Repair(copy);
}

// A holder whose slot may be called from any thread; it disconnects first in its destructor so that no
// slot runs while its own members are torn down.
class Counter : public sigslot::has_slots<>
{
public:
    // Leaving this to the base class would be too late, because calls is destroyed before the base
    // destructor runs.
    ~Counter() override { disconnect_all(); }
    // Relaxed order is enough here, because the total is read after the threads have been joined.
    void Count() { calls.fetch_add(1, std::memory_order_relaxed); }
    void CountValue(int) { calls.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> calls{0};
};

TEST(SignalThreads, ConnectingAndDestroyingOnTwoThreadsAtOnce)
{
    sigslot::signal1<int> shared;
    Counter sharedHolder;
    std::atomic<bool> done{false};

    // Each round: a holder connected to the shared signal and destroyed (holder, then signal locks in
    // the original order), and a signal connected to the shared holder and destroyed (signal, then holder).
    auto rounds = [&]
    {
        for (int i = 0; i < 2000; ++i)
        {
            auto holder = std::make_unique<Counter>();
            shared.connect(holder.get(), &Counter::CountValue);
            shared.emit(i);
            // Declared after holder and so destroyed before it, with both connections still in
            // place. The holder goes next and takes its connection out of the shared signal.
            sigslot::signal0 local;
            local.connect(&sharedHolder, &Counter::Count);
            local.connect(holder.get(), &Counter::Count);
            local.emit();
        }
    };
    std::thread emitter(
        [&]
        {
            // Emits until both round threads have ended, so holders come and go while a walk over
            // the same signal may be under way.
            while (!done.load())
                shared.emit(0);
        });
    std::thread first(rounds), second(rounds);
    first.join();
    second.join();
    done = true;
    emitter.join();

    EXPECT_EQ(test_hook::Connections(shared), 0u);
    EXPECT_TRUE(test_hook::Senders(sharedHolder).empty());
    // Two threads with 2000 rounds and one local.emit per round give 4000. Emits of the shared
    // signal add nothing, since sharedHolder is not connected to it.
    EXPECT_EQ(sharedHolder.calls.load(), 4000);
}

TEST(SignalThreads, DestroyingAHolderWaitsForItsSlotRunningOnAnotherThread)
{
    std::atomic<bool> entered{false}, release{false}, finished{false}, deleting{false};
    std::atomic<bool> finishedWhenDeleted{false};
    struct Slow : sigslot::has_slots<>
    {
        ~Slow() override { disconnect_all(); }
        void Run()
        {
            *entered = true;
            while (!release->load())
                std::this_thread::yield();
            *finished = true;
        }
        // The flags live in the test, so they can be read after the holder is deleted. They must
        // be set before connect, because the slot uses them as soon as it is called.
        std::atomic<bool>* entered;
        std::atomic<bool>* release;
        std::atomic<bool>* finished;
    };
    sigslot::signal0 signal;
    auto* holder = new Slow;
    holder->entered = &entered;
    holder->release = &release;
    holder->finished = &finished;
    signal.connect(holder, &Slow::Run);

    std::thread emitter([&] { signal.emit(); });
    // The slot must be running before the delete starts. Otherwise the holder could be
    // disconnected first, and entered would stay false for good.
    while (!entered.load())
        std::this_thread::yield();
    std::thread destroyer(
        [&]
        {
            deleting = true;
            delete holder;
            finishedWhenDeleted = finished.load();
        });
    // Whether the destroyer is already waiting or not yet, its delete cannot return before the slot did.
    while (!deleting.load())
        std::this_thread::yield();
    // This must come before the join: the delete waits for Run, and Run waits for release.
    release = true;
    destroyer.join();
    emitter.join();
    EXPECT_TRUE(finishedWhenDeleted.load());
    EXPECT_EQ(test_hook::Connections(signal), 0u);
}

} // namespace

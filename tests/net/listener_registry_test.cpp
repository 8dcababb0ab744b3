/*
 * Offers messages to chains of listeners and changes the chain while a pass is running. A pass
 * asks the linked listeners in order until one claims the message; registrations made meanwhile
 * wait in a queue that is linked after a pass without a claim. The registry is shared by the whole
 * process, so each test relies on its listeners unlinking themselves when destroyed. The last test
 * exercises the underlying sink and its links directly.
 */
#include "net/listener_registry.h"

#include "net/sc_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
class PlainMessage : public SCmessage
{
};

class Listener : public MsgNotifyReq
{
public:
    std::function<bool()> onMessage = [] { return false; };
    int seen = 0;
    bool OnMessage(SCmessage&, BufIn&) override
    {
        // Counted before the callback runs, since the callback may destroy this listener; no
        // member may be touched after it returns.
        ++seen;
        return onMessage();
    }
};

void Offer()
{
    PlainMessage message;
    BufIn in;
    message.NotifyListeners(in);
}
} // namespace

TEST(ListenerRegistry, ListenerRegisteredDuringAPassWaitsForTheNextUnclaimedOne)
{
    Listener first;
    first.Register();
    std::unique_ptr<Listener> added;
    first.onMessage = [&]
    {
        if (!added)
        {
            added = std::make_unique<Listener>();
            added->Register();
        }
        return false;
    };
    Offer();
    // The new listener was queued during this pass and linked at its end, too late to be asked.
    EXPECT_EQ(added->seen, 0);
    Offer();
    EXPECT_EQ(added->seen, 1);
}

TEST(ListenerRegistry, QueuedListenersJoinOnlyAfterAPassWithoutClaim)
{
    Listener claimer;
    claimer.Register();
    Listener queued;
    claimer.onMessage = [&]
    {
        queued.Register();
        return true;
    };
    Offer();
    // The claim ended the pass early, so the queue was left as it was.
    EXPECT_EQ(ListenerRegistry::Instance().PendingCount(), 1u);
    claimer.onMessage = [] { return false; };
    Offer(); // unclaimed: the queue is registered at its end
    EXPECT_EQ(ListenerRegistry::Instance().PendingCount(), 0u);
    Offer();
    EXPECT_EQ(queued.seen, 1);
}

TEST(ListenerRegistry, DestroyedListenerIsAbsentEvenWhileQueued)
{
    Listener survivor;
    survivor.Register();
    auto gone = std::make_unique<Listener>();
    gone->Register();
    auto queuedThenGone = std::make_unique<Listener>();
    survivor.onMessage = [&]
    {
        // Registering during the pass puts the listener in the queue, and destroying it must take
        // it out again. Otherwise the end of the pass would link a dead object.
        queuedThenGone->Register();
        queuedThenGone.reset();
        return false;
    };
    gone.reset();
    Offer();
    EXPECT_EQ(survivor.seen, 1);
    EXPECT_EQ(ListenerRegistry::Instance().PendingCount(), 0u);
    survivor.onMessage = [] { return false; };
    Offer();
    EXPECT_EQ(survivor.seen, 2);
}

TEST(ListenerRegistry, ListenerMayUnlinkItselfDuringItsCall)
{
    auto self = std::make_unique<Listener>();
    self->Register();
    Listener next;
    next.Register();
    self->onMessage = [&]
    {
        self.reset();
        return false;
    };
    Offer();
    // The pass has to know the next listener without reading the one just destroyed.
    EXPECT_EQ(next.seen, 1);
}

TEST(ListenerRegistry, DamagedLinkEmptiesTheRegistryAndThePassStartsAgain)
{
    Listener before;
    before.Register();
    Listener damaged;
    damaged.Register();
    // The right guard value is kept and put back after the pass, so the listener is destroyed with
    // an intact link.
    const uint32_t sane = damaged.Faucet().guardB;
    damaged.Faucet().guardB = 0x12345678;
    testing::internal::CaptureStderr();
    Offer();
    testing::internal::GetCapturedStderr();
    damaged.Faucet().guardB = sane;
    // The first walk asked "before", the second found nobody.
    EXPECT_EQ(before.seen, 1);
    EXPECT_EQ(damaged.seen, 0);
    EXPECT_TRUE(ListenerRegistry::Instance().Sink().Faucets().empty());
    // Undamaged listeners lose their link too, and receive nothing more until they register again.
    EXPECT_EQ(before.Faucet().sink, nullptr);
}

TEST(ListenerRegistry, SecondRegistrationOfALinkedListenerIsIgnored)
{
    Listener once;
    once.Register();
    once.Register();
    Offer();
    // A second link would have the listener asked twice in one pass, as it does not claim.
    EXPECT_EQ(once.seen, 1);
}

TEST(LinkSink, CleanFaucetsTellsCallbacksAndReportsBrokenOnes)
{
    struct Watch : LinkCallback
    {
        void* dropped = nullptr;
        void OnLinkDropped(void* owner) override { dropped = owner; }
    };
    LinkSinkBase sink;
    Watch watch;
    Watch broken;
    // A wrong guard marks the callback as damaged: it must be reported and not called.
    broken.guardB = 0;
    int ownerA = 0, ownerB = 0;
    LinkFaucet a{.owner = &ownerA, .callback = &watch};
    LinkFaucet b{.owner = &ownerB, .callback = &broken};
    // Both links start out pointing at the sink, so the null checks at the end show that
    // CleanFaucets cleared them, even for the one with the broken callback.
    a.sink = b.sink = &sink;
    sink.Add(&a);
    sink.Add(&b);
    testing::internal::CaptureStderr();
    sink.CleanFaucets();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " Invalid memory  in CleanFaucets code 23305\n");
    EXPECT_EQ(watch.dropped, &ownerA);
    EXPECT_EQ(broken.dropped, nullptr);
    EXPECT_TRUE(sink.Faucets().empty());
    EXPECT_EQ(a.sink, nullptr);
    EXPECT_EQ(b.sink, nullptr);
}

/*
 * Checks the link between a Faucet, held by one object, and the sink of the object it is attached
 * to. Attach registers the faucet in the target's sink; Unlink, or the target's destruction, takes
 * it out again, and a callback may be told of the latter. Guard words in these structures are
 * damaged on purpose to show that the destruction then reports to stderr and leaves the links as
 * they are.
 */
#include "model/gameobject.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Holder : Gameobject
{
    Faucet faucet;
};

// Unlinks its own faucet when told the target died.
struct UnlinkingCallback : FaucetCallback
{
    Faucet* faucet = nullptr;
    int calls = 0;
    void TargetGone(Validation*) override
    {
        ++calls;
        faucet->Unlink();
    }
};
} // namespace

TEST(LinkSink, DestroyingTheTargetCutsEveryFaucet)
{
    Holder first, second;
    auto target = std::make_unique<Gameobject>();
    first.faucet.Attach(target.get(), &first, target->m_gameobjectSink);
    second.faucet.Attach(target.get(), &second, target->m_gameobjectSink);
    EXPECT_EQ(target->m_gameobjectSink.m_attachCount, 2u);
    EXPECT_EQ(target->m_gameobjectSink.Faucets().size(), 2u);

    // Destroying the target runs its sink's cleanup, which must clear the holders' pointers while
    // they live on.
    target.reset();
    EXPECT_FALSE(first.faucet.IsLinked());
    EXPECT_EQ(first.faucet.m_target, nullptr);
    EXPECT_FALSE(second.faucet.IsLinked());
}

TEST(LinkSink, UnlinkKeepsTheOrderOfTheOthersAndRepeatsHarmlessly)
{
    Gameobject target;
    Holder a, b, c;
    for (Holder* holder : {&a, &b, &c})
        holder->faucet.Attach(&target, holder, target.m_gameobjectSink);
    b.faucet.Unlink();
    // The second call finds no link and must not count as another detach.
    b.faucet.Unlink();
    EXPECT_EQ(target.m_gameobjectSink.Faucets(), (std::vector<Faucet*>{&a.faucet, &c.faucet}));
    EXPECT_EQ(target.m_gameobjectSink.m_detachCount, 1u);
}

TEST(LinkSink, ACallbackThatUnlinksItsFaucetIsNotTouchedAgain)
{
    Holder holder;
    UnlinkingCallback callback;
    callback.faucet = &holder.faucet;
    {
        // The inner block ends the target while holder and callback still live, so the call comes
        // from the sink's destruction.
        Gameobject target;
        holder.faucet.Attach(&target, &holder, target.m_gameobjectSink);
        holder.faucet.m_callback = &callback;
    }
    EXPECT_EQ(callback.calls, 1);
    EXPECT_FALSE(holder.faucet.IsLinked());
}

TEST(LinkSink, DamagedGuardsAreReportedAndSkipped)
{
    Holder holder;
    testing::internal::CaptureStderr();
    {
        Gameobject target;
        holder.faucet.Attach(&target, &holder, target.m_gameobjectSink);
        WriteGuard(target.m_gameobjectSink.m_guard1, 0u);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" Invalid memory  in faucet destructor code 23301"),
              std::string::npos);
    // The sink walked nothing, so the faucet still names the dead sink: forget it without touching it.
    holder.faucet.m_sink = nullptr;

    testing::internal::CaptureStderr();
    {
        Gameobject target;
        holder.faucet.Attach(&target, &holder, target.m_gameobjectSink);
        WriteGuard(holder.faucet.m_guard3, 0u);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" Invalid memory  in CleanFaucets code 23315"),
              std::string::npos);
    holder.faucet.m_sink = nullptr;
    // The guard is put back before the holder's own destructor runs, which would otherwise meet a
    // damaged faucet.
    WriteGuard(holder.faucet.m_guard3, kGuardAlive);
}

TEST(Gameobject, StartsEmptyAndMarksItsDestruction)
{
    // Storage of the test's own stays in place after the explicit destructor call, so the mark
    // left there can still be read.
    alignas(Gameobject) unsigned char storage[sizeof(Gameobject)];
    auto* object = new (storage) Gameobject;
    EXPECT_EQ(object->m_id, 0);
    EXPECT_TRUE(object->m_remoteStructs.empty());
    EXPECT_TRUE(object->m_gameobjectSink.Faucets().empty());
    EXPECT_TRUE(object->IsValid());
    EXPECT_EQ(object->GetName(), "Gameobject");
    object->~Gameobject();
    EXPECT_EQ(ReadGuard(reinterpret_cast<Validation*>(storage)->m_validMark), kDestroyedMark);
}

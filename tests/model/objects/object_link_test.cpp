/*
 * Checks that a link and the sink of its target stay consistent whichever side goes first. Attach
 * records the target and its id in the link and enters the link's faucet in the sink; unlinking,
 * re-attaching or destroying either end must remove that entry. The last test looks at the state
 * of a Gameobject before and after its destructor.
 */
#include "model/objects/gameobject.h"
#include "model/objects/object_link.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ObjectLink, DestroyingTheTargetCutsEveryLink)
{
    ObjectLink first, second;
    auto target = std::make_unique<Gameobject>();
    target->m_id = 12;
    first.Attach(target.get(), target->m_id, &first, target->m_gameobjectSink);
    second.Attach(target.get(), target->m_id, &second, target->m_gameobjectSink);
    EXPECT_EQ(first.Target(), target.get());
    EXPECT_EQ(first.TargetId(), 12);
    EXPECT_EQ(target->m_gameobjectSink.Faucets().size(), 2u);

    // The links outlive the target, so its destruction must reset them; otherwise Target() would
    // dangle.
    target.reset();
    EXPECT_FALSE(first.IsLinked());
    EXPECT_EQ(first.Target(), nullptr);
    EXPECT_EQ(first.TargetId(), 0);
    EXPECT_FALSE(second.IsLinked());
}

TEST(ObjectLink, UnlinkKeepsTheOrderOfTheOthersAndRepeatsHarmlessly)
{
    Gameobject target;
    ObjectLink a, b, c;
    for (ObjectLink* link : {&a, &b, &c})
        link->Attach(&target, 1, link, target.m_gameobjectSink);
    b.Unlink();
    // The second call finds nothing attached and must leave the entries of a and c alone.
    b.Unlink();
    EXPECT_EQ(target.m_gameobjectSink.Faucets(), (std::vector<LinkFaucet*>{&a.faucet, &c.faucet}));
    // Re-attaching elsewhere leaves the first sink.
    Gameobject other;
    a.Attach(&other, 2, &a, other.m_gameobjectSink);
    EXPECT_EQ(target.m_gameobjectSink.Faucets(), std::vector<LinkFaucet*>{&c.faucet});
    // Locals die in reverse order: other goes first and cuts a from the target side, then c leaves
    // the sink of target before target itself dies.
    EXPECT_EQ(a.Target(), &other);
}

TEST(ObjectLink, DyingHolderLeavesTheSink)
{
    Gameobject target;
    {
        ObjectLink link;
        link.Attach(&target, 1, &link, target.m_gameobjectSink);
    }
    EXPECT_TRUE(target.m_gameobjectSink.Faucets().empty());
}

TEST(Gameobject, StartsEmptyAndMarksItsDestruction)
{
    // A local buffer keeps the bytes available after the explicit destructor call, and no second
    // destructor runs at the end of the scope.
    alignas(Gameobject) unsigned char storage[sizeof(Gameobject)];
    auto* object = new (storage) Gameobject;
    EXPECT_EQ(object->m_id, 0);
    EXPECT_TRUE(object->m_remoteStructs.empty());
    EXPECT_TRUE(object->m_gameobjectSink.Faucets().empty());
    EXPECT_TRUE(object->IsValid());
    EXPECT_EQ(object->GetName(), "Gameobject");
    object->~Gameobject();
    // The mark is the first field after the virtual table of the first base.
    EXPECT_EQ(ReadGuard(reinterpret_cast<Validation*>(storage)->m_validMark), kDestroyedMark);
}

/*
 * Checks the reference counting of EngineRef with an object that raises a flag in its destructor.
 * The tests read the count after copies, moves and resets, so a missing or doubled drop shows
 * either as a wrong count or as a flag set at the wrong time.
 */
#include "gui/toolkit/held_reference.h"

#include <gtest/gtest.h>

#include <utility>

using qvgui::EngineRef;

namespace
{
struct Counted : irr::IReferenceCounted
{
    explicit Counted(bool& gone) : Gone(gone) {}
    ~Counted() override { Gone = true; }
    // Refers to a local of the test, which must outlive the object because the destructor writes
    // to it.
    bool& Gone;
};
} // namespace

TEST(EngineRef, CopiesGrabAndEveryHolderDropsItsOwn)
{
    bool gone = false;
    EngineRef<Counted> first(new Counted(gone));
    EXPECT_EQ(first->getReferenceCount(), 1) << "takes over the creator's reference";
    {
        const EngineRef<Counted> copy = first;
        EXPECT_EQ(first->getReferenceCount(), 2);
    }
    EXPECT_EQ(first->getReferenceCount(), 1) << "the copy dropped its own";
    EngineRef<Counted> moved = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(moved->getReferenceCount(), 1) << "a move passes the reference on";
    // The temporary raises the count to 2, and the assignment must give one up again.
    moved = EngineRef<Counted>(moved);
    EXPECT_EQ(moved->getReferenceCount(), 1) << "assigning the same object keeps one reference";
    EXPECT_FALSE(gone);
    moved.reset();
    EXPECT_TRUE(gone);
}

TEST(EngineRef, GrabbingHoldsAFurtherReferenceAndResetDropsIt)
{
    bool gone = false;
    auto* object = new Counted(gone);
    EngineRef<Counted> held = EngineRef<Counted>::grabbing(object);
    EXPECT_EQ(object->getReferenceCount(), 2);
    held.reset();
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1);
    object->drop();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(EngineRef<Counted>::grabbing(nullptr));
}

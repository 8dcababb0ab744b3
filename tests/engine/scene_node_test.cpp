// The scene-node base: the child slot list, the self reference of parentless nodes, guard words,
// the table sine of rotations, and the transformations kept while what they are made from holds still.

#include "support/null_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace irr;

namespace
{

class TestNode : public scene::ISceneNode
{
public:
    TestNode(scene::ISceneNode* parent, scene::ISceneManager* manager) : ISceneNode(parent, manager) {}

    void render() override {}
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    // The hook runs before the base goes on to this node's children, and while the parent's walk
    // stands on this node. A hook may therefore add or remove siblings in the middle of that walk.
    void OnAnimate(u32 timeMs) override
    {
        ++Animated;
        if (OnAnimateDo)
            OnAnimateDo();
        ISceneNode::OnAnimate(timeMs);
    }
    void markDestroyed() { writeGuardWord(GuardC, EGW_DESTROYED); }
    // As engine and game nodes do: straight into the members, past the setters.
    void writeRotation(const core::vector3df& rotation) { RelativeRotation = rotation; }
    // Writes the member without telling the base, so a matrix kept from before can be recognised
    // as stale only by comparing the values it was made from.
    void writeTranslation(const core::vector3df& translation) { RelativeTranslation = translation; }
    void writeScale(const core::vector3df& scale) { RelativeScale = scale; }
    void writeAbsolute(const core::matrix4& m) { AbsoluteTransformation = m; }
    // The matrix the node itself made, read without the virtual getter, which a derived node may
    // answer with something else.
    const core::matrix4& made() const { return AbsoluteTransformation; }
    // The raw list including its empty slots; getChildren is the view that skips them.
    const scene::SceneNodeSlotList& slots() const { return Children; }

    int Animated = 0;
    std::function<void()> OnAnimateDo;

private:
    core::aabbox3df Box;
};

struct SceneNodeTest : testing::Test
{
    NullDevice null;
    scene::ISceneManager* scene = null.scene();
    scene::ISceneNode* root = scene->getRootSceneNode();

    // A child of the root that the root's reference keeps alive.
    TestNode* addNode(scene::ISceneNode* parent)
    {
        TestNode* node = new TestNode(parent, scene);
        node->drop();
        return node;
    }
};

// Collects the children in the order the iterator gives them, which is slot order and not
// necessarily the order of adding.
std::vector<scene::ISceneNode*> Walk(const scene::ISceneNode* node)
{
    std::vector<scene::ISceneNode*> visited;
    for (scene::ISceneNode* child : node->getChildren())
        visited.push_back(child);
    return visited;
}

// Its relative matrix comes from a field the base knows nothing of.
class OwnRelativeNode : public TestNode
{
public:
    using TestNode::TestNode;
    // Unchanged position, rotation and scale prove nothing for this node, so an update has to ask
    // this method again rather than reuse what it made before.
    core::matrix4 getRelativeTransformation() const override { return Relative; }
    core::matrix4 Relative;
};

// Answers its children another matrix than the one it makes.
class OwnAbsoluteNode : public TestNode
{
public:
    using TestNode::TestNode;
    // The node's own matrix, as made() returns it, stays the base's product; only readers of the
    // getter, such as its children, see the other one.
    const core::matrix4& getAbsoluteTransformation() const override { return Shown; }
    core::matrix4 Shown;
};

// Places itself, past the base's update.
class PlacedNode : public TestNode
{
public:
    using TestNode::TestNode;
    // Ignores the parent and the node's vectors. Nothing in the base runs when the matrix changes,
    // so the children must notice the new value themselves.
    void updateAbsolutePosition() override { writeAbsolute(Placed); }
    core::matrix4 Placed;
};

// The relative matrix made from the node's vectors from scratch, as the base makes it.
core::matrix4 PlainRelative(const scene::ISceneNode* node)
{
    // The matrices are compared bit for bit, so the operations and their order have to match the
    // base's. An equivalent formula could round differently and fail.
    if (auto* own = dynamic_cast<const OwnRelativeNode*>(node))
        return own->Relative;
    core::matrix4 made;
    made.setRotationDegrees(node->getRotation());
    made.setTranslation(node->getPosition());
    // A scale of one is skipped as a whole, not multiplied in. The vector comparison has a
    // rounding tolerance, so a scale that is almost one is skipped as well.
    if (node->getScale() != core::vector3df(1.f, 1.f, 1.f))
    {
        core::matrix4 scale;
        scale.setScale(node->getScale());
        // The scale stands on the right, so it acts on a point before the rotation and the
        // translation do.
        made *= scale;
    }
    return made;
}

// Declared ahead because the two functions call each other on the way up the tree.
core::matrix4 PlainAbsolute(const scene::ISceneNode* node);

// What a node's children read as its absolute transformation.
core::matrix4 PlainAnswer(const scene::ISceneNode* node)
{
    if (auto* own = dynamic_cast<const OwnAbsoluteNode*>(node))
        return own->Shown;
    return PlainAbsolute(node);
}

core::matrix4 PlainAbsolute(const scene::ISceneNode* node)
{
    // A placed node ends the climb: whatever stands above it has no influence on its matrix.
    if (auto* placed = dynamic_cast<const PlacedNode*>(node))
        return placed->Placed;
    const scene::ISceneNode* parent = node->getParent();
    // Climbs to the root and rebuilds every step without keeping anything, so a stale matrix in
    // the real tree cannot leak into the expected value.
    return parent != nullptr ? PlainAnswer(parent) * PlainRelative(node) : PlainRelative(node);
}

// Stricter than comparing floats: zero and minus zero are equal as numbers but differ here, which
// one of the steps below depends on.
bool SameBits(const core::matrix4& a, const core::matrix4& b)
{
    return std::memcmp(a.pointer(), b.pointer(), 16 * sizeof(f32)) == 0;
}

core::matrix4 Moved(const core::vector3df& translation, const core::vector3df& rotation)
{
    core::matrix4 m;
    m.setRotationDegrees(rotation);
    m.setTranslation(translation);
    return m;
}

// A tree of named nodes, each compared with the plain rebuild.
struct TransformTreeTest : SceneNodeTest
{
    std::vector<std::pair<std::string, TestNode*>> nodes;

    // Sets the position but places nothing; the matrices are made by the first walk. The name is
    // kept so that a failure can say which node is wrong.
    template <class Node = TestNode>
    Node* add(const char* name, scene::ISceneNode* parent, const core::vector3df& position)
    {
        Node* node = new Node(parent, scene);
        node->drop();
        node->setPosition(position);
        nodes.emplace_back(name, node);
        return node;
    }

    // Every node's absolute and relative matrices against the plain rebuild.
    void check(const std::string& step)
    {
        for (const auto& [name, node] : nodes)
        {
            // Uses made() and not the getter, because an OwnAbsoluteNode would answer with its
            // other matrix.
            EXPECT_TRUE(SameBits(node->made(), PlainAbsolute(node))) << step << ": absolute of " << name;
            EXPECT_TRUE(SameBits(node->getRelativeTransformation(), PlainRelative(node)))
                << step << ": relative of " << name;
        }
    }
};

} // namespace

TEST_F(SceneNodeTest, ARemovedChildLeavesASlotThatTheNextChildTakes)
{
    TestNode* parent = addNode(root);
    TestNode* first = addNode(parent);
    TestNode* second = addNode(parent);
    TestNode* third = addNode(parent);
    // The parent held the only reference; without this one the node would be gone before its
    // parent and count can be checked.
    second->grab();
    EXPECT_TRUE(parent->removeChild(second));
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1);
    second->drop();

    TestNode* fourth = addNode(parent);
    const scene::SceneNodeSlotList& slots = parent->slots();
    // After the removal the slots were first, empty, third. The new child fills the gap at 1
    // instead of lengthening the list, which is why the walk below meets it before the third.
    EXPECT_EQ(slots.Slots[1], fourth);
    // All three slots are filled again, so the hint has moved past the last of them.
    EXPECT_EQ(slots.FreeHint, 3u);
    EXPECT_EQ(slots.getSize(), 3u);
    EXPECT_EQ(Walk(parent), (std::vector<scene::ISceneNode*>{first, fourth, third}));
}

TEST_F(SceneNodeTest, TheSlotListGrowsAndIsWalkedInSlotOrder)
{
    TestNode* parent = addNode(root);
    std::vector<scene::ISceneNode*> children;
    for (int i = 0; i < 23; ++i)
        children.push_back(addNode(parent));
    EXPECT_EQ(Walk(parent), children);
    // Takes out the even indices 0 to 22, twelve children, which leaves 23 - 12 = 11. Those
    // pointers dangle from here on, since the parent held the only references.
    for (int i = 0; i < 23; i += 2)
        parent->removeChild(children[i]);
    EXPECT_EQ(parent->getChildren().getSize(), 11u);
    EXPECT_EQ(Walk(parent).front(), children[1]);
    parent->removeAll();
    EXPECT_TRUE(Walk(parent).empty());
    // Removing everything also shrinks the storage to a single slot instead of leaving 23 empty
    // ones.
    EXPECT_EQ(parent->slots().Slots.size(), 1u);
}

TEST_F(SceneNodeTest, AnimationWalkSkipsEmptiedSlotsAndChildrenAddedBehindIt)
{
    TestNode* parent = addNode(root);
    TestNode* first = addNode(parent);
    TestNode* second = addNode(parent);
    TestNode* third = addNode(parent);
    TestNode* fourth = addNode(parent);
    TestNode* added = nullptr;
    bool removedSecond = false;
    first->OnAnimateDo = [&]
    {
        // Deleted at once (only its parent held it): the walk must skip its slot.
        removedSecond = parent->removeChild(second);
    };
    third->OnAnimateDo = [&]
    {
        // This destroys the first child, whose own hook has already returned, and frees slot 0
        // while the walk stands on slot 2.
        parent->removeChild(first);
        added = addNode(parent); // takes slot 0, behind the walk
    };
    parent->OnAnimate(0);
    EXPECT_TRUE(removedSecond);
    EXPECT_EQ(third->Animated, 1);
    EXPECT_EQ(fourth->Animated, 1);
    ASSERT_NE(added, nullptr);
    // The walk only moves forward, so a child put into slot 0 has to wait for the next step.
    EXPECT_EQ(added->Animated, 0);
    // Slot 1 is still empty: the new child took the lowest free slot, 0, and so comes first.
    EXPECT_EQ(Walk(parent), (std::vector<scene::ISceneNode*>{added, third, fourth}));
}

TEST_F(SceneNodeTest, AChildAddedAheadOfTheWalkIsVisited)
{
    TestNode* parent = addNode(root);
    TestNode* first = addNode(parent);
    TestNode* added = nullptr;
    first->OnAnimateDo = [&]
    {
        // Keeps the hook from adding another child should the node be animated again.
        if (!added)
            added = addNode(parent);
    };
    parent->OnAnimate(0);
    ASSERT_NE(added, nullptr);
    // The new child went into slot 1, ahead of the walk, so the walk must look at the list as it
    // is now and not stop at the length it had at the start.
    EXPECT_EQ(added->Animated, 1);
}

// Registration asks the children a few slots ahead for what they will read: only children that
// are still in their slots when it gets to them.
TEST_F(SceneNodeTest, RegistrationAsksNoRemovedChildAheadOfItForItsFrameData)
{
    struct RegisteringNode : TestNode
    {
        using TestNode::TestNode;
        void OnRegisterSceneNode() override
        {
            ++Registered;
            if (OnRegisterDo)
                OnRegisterDo();
            ISceneNode::OnRegisterSceneNode();
        }
        // Only records the bad case, a request that arrives when the node no longer has a parent.
        // The counter is mutable because the method is const.
        void prefetchFrameData() const override
        {
            if (!getParent())
                ++AskedWhileRemoved;
        }
        int Registered = 0;
        mutable int AskedWhileRemoved = 0;
        std::function<void()> OnRegisterDo;
    };
    TestNode* parent = addNode(root);
    std::vector<RegisteringNode*> children;
    // Twenty-four children leave plenty of slots behind the twelve that are removed, so the walk
    // has to cross a long gap and then carry on.
    for (int i = 0; i < 24; ++i)
    {
        children.push_back(new RegisteringNode(parent, scene));
        children.back()->drop();
    }
    // The first child takes the next twelve out (kept alive here) while the walk stands on it.
    children[0]->OnRegisterDo = [&]
    {
        for (int i = 1; i <= 12; ++i)
        {
            // Grabbed before the removal, which would otherwise destroy the node; its counters are
            // still to be read after the walk.
            children[i]->grab();
            parent->removeChild(children[i]);
        }
    };
    parent->OnRegisterSceneNode();
    for (int i = 0; i < 24; ++i)
    {
        EXPECT_EQ(children[i]->AskedWhileRemoved, 0) << "child " << i;
        // Children 1 to 12 were gone before the walk reached them. Child 0 and children 13 to 23
        // register exactly once.
        EXPECT_EQ(children[i]->Registered, i >= 1 && i <= 12 ? 0 : 1) << "child " << i;
    }
    for (int i = 1; i <= 12; ++i)
        children[i]->drop();
}

TEST_F(SceneNodeTest, AParentlessNodeHoldsItselfUntilItGetsAParent)
{
    TestNode* node = new TestNode(nullptr, scene);
    EXPECT_TRUE(node->holdsSelfReference());
    // One reference belongs to the creator, the other to the node itself. Without the second, a
    // creator's drop would destroy a node that nobody has attached yet.
    EXPECT_EQ(node->getReferenceCount(), 2);

    root->addChild(node);
    EXPECT_FALSE(node->holdsSelfReference());
    // The count is the same but its owners are not: the parent's reference came in and the node's
    // own went out.
    EXPECT_EQ(node->getReferenceCount(), 2); // its creator and its parent
    node->drop();
    EXPECT_EQ(Walk(root), (std::vector<scene::ISceneNode*>{node}));
}

TEST_F(SceneNodeTest, SetParentOfNullReleasesTheSelfReference)
{
    TestNode* node = new TestNode(nullptr, scene);
    // The parent is null already, yet the call has an effect: it gives up the self reference and
    // leaves the creator's as the only one.
    node->setParent(nullptr);
    EXPECT_FALSE(node->holdsSelfReference());
    EXPECT_EQ(node->getReferenceCount(), 1);
    // The drop returns true because it released the last reference and destroyed the node.
    EXPECT_TRUE(node->drop());
}

TEST_F(SceneNodeTest, SetParentMovesAChildAndIgnoresTheCurrentParent)
{
    TestNode* from = addNode(root);
    TestNode* to = addNode(root);
    TestNode* child = addNode(from);
    // Must do nothing at all. The parent holds the only reference, so removing the child in order
    // to add it again could destroy it halfway.
    child->setParent(from);
    EXPECT_EQ(child->getReferenceCount(), 1);
    EXPECT_EQ(Walk(from).size(), 1u);

    child->setParent(to);
    EXPECT_EQ(child->getParent(), to);
    // The count is 1 again with another owner. The child has to be held during the move, because
    // giving up the old parent's reference alone would bring it to 0.
    EXPECT_EQ(child->getReferenceCount(), 1);
    EXPECT_TRUE(Walk(from).empty());
    EXPECT_EQ(Walk(to), (std::vector<scene::ISceneNode*>{child}));
}

TEST_F(SceneNodeTest, RemoveChildOfANonChildChangesNothing)
{
    TestNode* parent = addNode(root);
    TestNode* child = addNode(parent);
    TestNode* stranger = addNode(root);
    EXPECT_FALSE(parent->removeChild(stranger));
    // The refused node keeps its real parent and its reference; a removal that skipped the
    // membership check would have taken both.
    EXPECT_EQ(stranger->getParent(), root);
    EXPECT_EQ(stranger->getReferenceCount(), 1);

    // Lets the child survive removeAll, so that the next removal can be tried on a former child.
    child->grab();
    parent->removeAll();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_FALSE(parent->removeChild(child));
    child->drop();
}

TEST_F(SceneNodeTest, EngineSearchesWalkTheSlotList)
{
    TestNode* parent = addNode(root);
    TestNode* child = addNode(parent);
    child->setName("deep");
    child->setID(77);
    // The child stands two levels below the root, so the searches have to go down into the
    // subtrees.
    EXPECT_EQ(scene->getSceneNodeFromName("deep"), child);
    EXPECT_EQ(scene->getSceneNodeFromId(77), child);
}

TEST_F(SceneNodeTest, NewNodesAreLiveDrawableAndAutomatic)
{
    TestNode* node = addNode(root);
    EXPECT_TRUE(node->hasLiveGuardWords());
    EXPECT_TRUE(node->isDrawable());
    EXPECT_FALSE(node->getPerspectiveFlag());
    EXPECT_EQ(node->getRenderPass(), scene::RENDER_PASS_AUTOMATIC);
    EXPECT_FALSE(node->renderDirect());
    node->setRenderPass(8);
    node->setPerspectiveFlag(true);
    EXPECT_EQ(node->getRenderPass(), 8u);
    EXPECT_TRUE(node->getPerspectiveFlag());
    // Spoiling one guard word is enough for the node to count as no longer live.
    node->markDestroyed();
    EXPECT_FALSE(node->hasLiveGuardWords());
}

TEST_F(SceneNodeTest, TheRelativeTransformationFollowsEveryChangeHoweverSmallOrDirect)
{
    TestNode* node = addNode(root);
    // Always multiplies the scale in, even when it is one. The elements are compared as numbers
    // here, not as bits.
    const auto expected = [&]
    {
        core::matrix4 made;
        made.setRotationDegrees(node->getRotation());
        made.setTranslation(node->getPosition());
        core::matrix4 scale;
        scale.setScale(node->getScale());
        return made * scale;
    };
    const std::function<void()> changes[] = {
        [&] { node->setPosition(core::vector3df(1, 2, 3)); },
        [&] { node->setRotation(core::vector3df(0, 90, 0)); },
        [&] { node->setScale(core::vector3df(2, 2, 2)); },
        // Below the vectors' own rounding tolerance, yet a change.
        [&] { node->setPosition(core::vector3df(1, 2, 3.0000005f)); },
        [&] { node->writeRotation(core::vector3df(45, 0, 0)); },
        [&] { node->setScale(core::vector3df(1, 1, 1)); },
    };
    for (size_t i = 0; i < std::size(changes); ++i)
    {
        // Makes the matrix before the change, so that there is a kept one that could wrongly be
        // returned afterwards.
        node->getRelativeTransformation();
        changes[i]();
        const core::matrix4 made = node->getRelativeTransformation();
        const core::matrix4 wanted = expected();
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(made[k], wanted[k]) << "change " << i << ", element " << k;
        node->updateAbsolutePosition();
        // The parent is the root, which stands at the origin unturned, so the absolute position
        // equals the node's own.
        EXPECT_EQ(node->getAbsolutePosition(), node->getPosition()) << "change " << i;
    }
}

TEST_F(TransformTreeTest, EveryUpdateGivesThePlainTreesMatricesBitForBit)
{
    // The plain part of the tree: a stands at (1, 2, 3), b below it at (1, 7, 3), c below b at (1,
    // 7, 10), and d, also below a, at (-3, 2, 3).
    TestNode* a = add("a", root, {1, 2, 3});
    TestNode* b = add("b", a, {0, 5, 0});
    TestNode* c = add("c", b, {0, 0, 7});
    TestNode* d = add("d", a, {-4, 0, 0});
    auto* own = add<OwnRelativeNode>("ownRelative", root, {});
    add("underOwnRelative", own, {1, 0, 0});
    auto* shown = add<OwnAbsoluteNode>("ownAbsolute", root, {2, 0, 0});
    add("underOwnAbsolute", shown, {0, 1, 0});
    auto* placed = add<PlacedNode>("placed", root, {});
    add("underPlaced", placed, {0, 0, 1});
    const core::matrix4 identity;
    // Equal to zero as a number but with another bit pattern, so a test for changes that compares
    // by value would miss it.
    const f32 negativeZero = std::copysign(0.f, -1.f);

    // Each step changes one thing; the scene's walk (or a lone update) follows, then every node is
    // compared with the plain rebuild.
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on one another and their order matters: the same tree is carried through,
    // and whatever an earlier step kept may turn out stale in a later one.
    const Step steps[] = {
        {"first walk", [] {}},
        {"walk again, nothing moved", [] {}},
        {"the top moves", [&] { a->setPosition({1, 2, 4}); }},
        {"a middle node turns", [&] { b->setRotation({0, 30, 0}); }},
        {"a leaf scales", [&] { c->setScale({2, 2, 2}); }},
        {"a move below the vectors' tolerance", [&] { c->setPosition({0, 0, 7.0000005f}); }},
        {"a translation written straight", [&] { b->writeTranslation({0, 6, 0}); }},
        {"a rotation written straight", [&] { d->writeRotation({45, 0, 0}); }},
        {"a scale written straight", [&] { a->writeScale({1, 3, 1}); }},
        {"zero becomes minus zero", [&] { d->setPosition({-4, 0, negativeZero}); }},
        {"the relative matrix made in between",
         [&]
         {
             b->setPosition({0, 8, 0});
             // Asking for the relative matrix already brings it up to date. The walk that follows
             // must still notice that the absolute matrices of b and c are old.
             b->getRelativeTransformation();
         }},
        {"a node changes parent", [&] { c->setParent(d); }},
        {"and goes back", [&] { c->setParent(b); }},
        {"its own matrix written over", [&] { b->writeAbsolute(Moved({9, 9, 9}, {})); }},
        {"an own relative matrix changes", [&] { own->Relative = Moved({0, 3, 0}, {0, 0, 90}); }},
        {"an answered absolute matrix changes", [&] { shown->Shown = Moved({5, 0, 0}, {10, 0, 0}); }},
        {"a placed parent moves", [&] { placed->Placed = Moved({0, 0, 4}, {}); }},
        // Back to the matrix the node made at its creation: still not what its child was made with.
        {"a placed parent goes back to its first matrix", [&] { placed->Placed = identity; }},
    };
    u32 time = 0;
    for (const Step& step : steps)
    {
        step.change();
        root->OnAnimate(time += 16);
        // Compares all nodes, not only the changed one, so a subtree that was not updated along
        // with its parent is found too.
        check(step.name);
    }

    // Without a parent, updated alone.
    c->grab();
    // The grab above is needed because b holds the only reference. With no parent left, the
    // absolute matrix must equal the relative one.
    c->setParent(nullptr);
    c->updateAbsolutePosition();
    EXPECT_TRUE(SameBits(c->made(), PlainRelative(c))) << "a node without a parent";
    // Destroys the node although the fixture's list still names it, so check must not be called
    // after this.
    c->drop();
}

TEST(SceneManagerRoot, IsNamedAndHoldsNoReferenceOnItself)
{
    NullDevice null;
    scene::ISceneNode* root = null.scene()->getRootSceneNode();
    EXPECT_STREQ(root->getName(), "CSceneManager::Root");
    EXPECT_EQ(root->getParent(), nullptr);
    // Other nodes without a parent hold themselves until they get one; the root never gets one, so
    // such a reference would stay for good.
    EXPECT_FALSE(root->holdsSelfReference());
}

TEST(TableSine, ReadsTheTableWithinItsResolution)
{
    const f32 pi = core::PI;
    EXPECT_EQ(core::tableSine(0.f), 0.f);
    EXPECT_NEAR(core::tableSine(pi / 2), 1.f, 1e-6f);
    EXPECT_NEAR(core::tableSine(-pi / 2), -1.f, 1e-6f);
    EXPECT_NEAR(core::tableCosine(0.f), 1.f, 1e-6f);
    // The sine changes no faster than its angle, so reading a table entry up to 0.002 radians away
    // is off by no more than 0.002.
    for (f32 x : {0.3f, 2.f, -4.f, 100.f, 12345.f})
        EXPECT_NEAR(core::tableSine(x), std::sin(x), 2e-3f) << x;
    // Far beyond a 32-bit index the masked table still answers.
    EXPECT_LE(std::fabs(core::tableSine(1e12f)), 1.f);
}

TEST(TableSine, BuildsTheRotationMatrices)
{
    core::matrix4 rotation;
    rotation.setRotationDegrees(core::vector3df(0, 0, 90));
    core::vector3df x(1, 0, 0);
    // Turns the vector in place: a quarter turn about Z takes (1, 0, 0) to (0, 1, 0), up to the
    // precision of the table.
    rotation.rotateVect(x);
    EXPECT_NEAR(x.X, 0.f, 1e-3f);
    EXPECT_NEAR(x.Y, 1.f, 1e-3f);
}

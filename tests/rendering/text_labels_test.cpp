// The 3D text labels on the null device, over the selection tests' small world: merging equal floating
// texts, the live limit, the own ship's name tag, the view factor, the fade and the turns of one object's
// floating texts, the icon's bounds, keyed labels, and what happens when the object goes.
#include "rendering/text_labels.h"

#include "core/process_values.h"
#include "game/lag_killer.h"
#include "gui/toolkit/qvgui_environment.h"
#include "rendering/billboard_group.h"
#include "rendering/billboard_text_node.h"
#include "rendering/flat_plane_node.h"
#include "rendering/sob_attachment_registry.h"

#include "selection_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace selection_test;
using rendering::AnimatedText;
using rendering::BaseText;
using rendering::StaticText;

// Kept outside the fixture because the guiEnvironment hook is a lambda without captures. SetUp
// creates it and TearDown drops it, so it is null between tests.
qvgui::QVGUIEnvironment* labelsInterface = nullptr;
// The pointers passed to the dropFlagImage hook, in order. The hook records them and frees
// nothing, so a test may register any address as a flag.
std::vector<void*> droppedFlags;

// Fixture that adds the label system to the small selection world. SetUp installs the label
// services and a unit with a graph; a test acquires labels, shows them on an object and then moves
// time on with UpdateAt or calls Update on one label. The hooks, the registry and the live list
// are shared by the whole process, so TearDown has to empty each of them.
class TextLabels : public SelectionWorld
{
protected:
    void SetUp() override
    {
        SelectionWorld::SetUp();
        labelsInterface = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
        // The hook is set before the label services are installed, so the interface can be reached
        // from their first use on.
        GetGameViewHooks().guiEnvironment = [] { return labelsInterface; };
        rendering::InstallTextLabelServices();
        droppedFlags.clear();
        // Set after the services are installed, so that the recording version is the one in place
        // during the test.
        rendering::GetTextLabelHooks().dropFlagImage = [](void* flag) { droppedFlags.push_back(flag); };
        LogicFrameCounter = 1;
        unit = Unit(600, 40, 0);
        WithObjectGraph(*unit);
        WithObjectGraph(*ship);
    }
    void TearDown() override
    {
        // The labels go first, while the hooks, the registry entries and the scene they hang in
        // still exist. The base fixture takes the world down only after that.
        rendering::ReleaseAllTexts();
        rendering::DropIconTextures();
        rendering::GetTextLabelHooks() = {};
        // The reset callback is registered by name and would otherwise outlive the fixture, so a
        // later test's reset would still call into the labels.
        GetGameStatusHooks().resetAfterObjects.Set("textLabels", nullptr);
        rendering::GetSobAttachmentRegistry().clear();
        SelectionWorld::TearDown();
        rendering::DestroyBillboardGroups();
        labelsInterface->drop();
        labelsInterface = nullptr;
        LogicFrameCounter = 0;
    }

    // One logic frame later, at the clock given.
    static void UpdateAt(int64_t clock)
    {
        GameClock = clock;
        // The frame counter has to move along with the clock: under the lag killer, whether a pass
        // is made at all depends on how many logic frames have gone by.
        ++LogicFrameCounter;
        rendering::UpdateAllTexts();
    }
    // A graph of the object kind: its indicator node is where labels hang by default.
    void WithObjectGraph(SpaceObject& object)
    {
        graphs_.push_back(CreateObjectSceneGraph(scene, GameCamera.baseNode, kGraphTypeObject, 0x0F20));
        // The object finds its graph through this id. The handle is also kept in graphs_,
        // separately from the object.
        object.m_sceneObjectId = static_cast<int32_t>(graphs_.back());
    }
    static std::wstring NodeText(const BaseText& label)
    {
        // Read from the node and not from the label, so a test sees the text as drawn, including a
        // count such as " x3".
        return label.TextNode()->getText().c_str();
    }
    static AnimatedText* Floating(float scale = 1.0f, uint32_t duration = 2000)
    {
        // Scale and duration are set before Show, since they take part in the timing from the
        // label's start.
        AnimatedText* label = rendering::AcquireAnimatedText();
        label->SetScale(scale);
        label->SetDuration(duration);
        return label;
    }

    Spaceship* unit = nullptr;
};

TEST_F(TextLabels, EqualFloatingTextsShownBeforeTheFirstStartsBecomeOneLabelWithTheirCount)
{
    AnimatedText* first = Floating();
    ASSERT_TRUE(first->Show(L"Docking", unit, rendering::kTextKeyNone));
    // Each Floating() is a new label. Show returns false because its text is folded into the first
    // one, which is still waiting, and raises that label's count: 1, 2, 3.
    EXPECT_FALSE(Floating()->Show(L"Docking", unit, rendering::kTextKeyNone));
    EXPECT_FALSE(Floating()->Show(L"Docking", unit, rendering::kTextKeyNone));
    EXPECT_EQ(first->Count(), 3);
    EXPECT_EQ(NodeText(*first), L"Docking x3");
    // A different text is a label of its own; once the first has started an equal one is too.
    AnimatedText* other = Floating();
    EXPECT_TRUE(other->Show(L"Undocking", unit, rendering::kTextKeyNone));
    // The first update starts the label. From then on it no longer takes in equal texts, so the
    // next "Docking" becomes a separate label and the count stays 3.
    UpdateAt(GameClock + 1);
    ASSERT_TRUE(first->IsStarted());
    EXPECT_TRUE(Floating()->Show(L"Docking", unit, rendering::kTextKeyNone));
    EXPECT_EQ(first->Count(), 3);
    // The three are the merged "Docking", "Undocking" and the later "Docking"; the two folded ones
    // are not among them.
    EXPECT_EQ(rendering::LiveTexts().size(), 3u);
}

TEST_F(TextLabels, AtMostOneLabelMoreThanTheHundredLiveOnesIsShown)
{
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(rendering::AcquireStaticText()->Show(L"Label " + std::to_wstring(i), unit, 0));
    StaticText* hundredFirst = rendering::AcquireStaticText();
    // The limit is compared with the labels already live: 100 is not above 100, so this one passes
    // and makes 101. The next finds 101, is refused and is released at once.
    EXPECT_TRUE(hundredFirst->Show(L"One more", unit, 0));
    StaticText* refused = rendering::AcquireStaticText();
    EXPECT_FALSE(refused->Show(L"Too many", unit, 0));
    EXPECT_TRUE(refused->IsReleased());
    EXPECT_EQ(rendering::LiveTexts().size(), rendering::kLiveTextLimit + 1);
    // A released label counts until the next update unlinks it (or an acquisition of its class destroys it).
    hundredFirst->Release();
    // Acquiring a floating text destroys released labels of its own class only. The released one
    // is a static text, so it still counts and the list stays at 101 until the update.
    EXPECT_FALSE(Floating()->Show(L"Still too many", unit, 0));
    UpdateAt(GameClock + 1);
    EXPECT_TRUE(Floating()->Show(L"Room again", unit, 0));
}

TEST_F(TextLabels, TheOwnShipsNameTagStaysHiddenWhileAnotherShipsShows)
{
    Spaceship* other = Unit(601, -40, 0);
    WithObjectGraph(*other);
    StaticText* own = rendering::AcquireStaticText();
    StaticText* theirs = rendering::AcquireStaticText();
    // Both labels have the same key, and only the object differs: the player's own ship makes
    // Update return false and hides the node.
    ASSERT_TRUE(own->Show(L"Me", ship, rendering::kTextKeyNameTag));
    ASSERT_TRUE(theirs->Show(L"Them", other, rendering::kTextKeyNameTag));
    EXPECT_FALSE(own->Update());
    EXPECT_FALSE(own->IsVisible());
    EXPECT_FALSE(own->TextNode()->isVisible());
    EXPECT_TRUE(theirs->Update());
    EXPECT_TRUE(theirs->IsVisible());
    EXPECT_DOUBLE_EQ(theirs->GetAlpha(), 1.0);
}

TEST_F(TextLabels, TheViewFactorScalesTheAlphaAndHidesTheBarelySeen)
{
    // The player's ship sees a stranger clearly within half its reach (100 here) and less beyond.
    Spaceship* faint = Ship(700, 185, 0);
    Spaceship* barely = Ship(701, 199, 0);
    // Moved to 199.5, closer to the edge of sight than 199, so that the factor becomes too small
    // to show anything.
    barely->m_x = 199.5;
    WithObjectGraph(*faint);
    WithObjectGraph(*barely);
    StaticText* half = rendering::AcquireStaticText();
    StaticText* gone = rendering::AcquireStaticText();
    ASSERT_TRUE(half->Show(L"Faint", faint, 0));
    ASSERT_TRUE(gone->Show(L"Barely", barely, 0));
    EXPECT_TRUE(half->Update());
    EXPECT_NEAR(half->GetAlpha(), 0.5, 1e-5);
    irr::video::SColor top, bottom;
    half->TextNode()->getColor(top, bottom);
    // An alpha of 0.5 is 127.5 of 255 and is cut to 127. The fade changes only the alpha; the red
    // part remains that of the default colour.
    EXPECT_EQ(top.getAlpha(), 127u);
    EXPECT_EQ(bottom.getRed(), irr::video::SColor(rendering::kDefaultTextColour).getRed());
    EXPECT_FALSE(gone->Update());
    EXPECT_FALSE(gone->IsVisible());
    EXPECT_DOUBLE_EQ(gone->GetAlpha(), 0.0);
}

TEST_F(TextLabels, AFloatingTextFadesAfterItsFadeStartAndEndsWithItsDuration)
{
    AnimatedText* label = Floating();
    ASSERT_TRUE(label->Show(L"+25", unit, 0));
    EXPECT_FALSE(label->IsVisible());
    // The time of a floating text runs from the first update after Show, not from Show itself;
    // until then it is invisible.
    const int64_t start = GameClock + 1;
    UpdateAt(start);
    ASSERT_TRUE(label->IsStarted());
    struct Case
    {
        int64_t after;
        float baseAlpha;
    };
    // With a duration of 2000 the fade starts at 400 and lasts 1600. At 1200 half of it has
    // passed, so 1 - 800 / 1600 = 0.5. At 401 and 1999 the values are within a thousandth of 1 and
    // 0, which the tolerance covers.
    for (const Case& c : {Case{400, 1.0f}, Case{401, 1.0f}, Case{1200, 0.5f}, Case{1999, 0.0f}, Case{2000, 0.0f}})
    {
        UpdateAt(start + c.after);
        EXPECT_FALSE(label->IsReleased()) << c.after;
        EXPECT_NEAR(label->BaseAlpha(), c.baseAlpha, 0.011f) << c.after;
        // The material parameter is compared only once the fade has begun; up to 400 the test
        // makes no claim about it.
        if (c.after > 400)
        {
            EXPECT_NEAR(label->TextNode()->getMaterial(0).MaterialTypeParam, c.baseAlpha, 0.011f) << c.after;
        }
    }
    // It travels up (towards -y) by its distance over the duration.
    EXPECT_LT(label->TextNode()->getPosition().Y, -45.0f);
    // The end is exclusive: at exactly 2000 the label is still live with alpha 0, and one
    // millisecond later it is released.
    UpdateAt(start + 2001);
    EXPECT_TRUE(label->IsReleased());
}

TEST_F(TextLabels, OneObjectsFloatingTextsStartMoreThanTwiceTheirSpacingApart)
{
    // Duration 1500 at scale 0.8: 80 ms per start.
    AnimatedText* first = Floating(0.8f, 1500);
    AnimatedText* second = Floating(0.8f, 1500);
    ASSERT_TRUE(first->Show(L"First", unit, 0));
    ASSERT_TRUE(second->Show(L"Second", unit, 0));
    const int64_t start = GameClock + 1;
    UpdateAt(start);
    EXPECT_TRUE(first->IsStarted());
    EXPECT_FALSE(second->IsStarted());
    // Twice 80 is 160, and the gap must be greater than that, so the second text still waits at
    // 160 and starts at 161.
    UpdateAt(start + 160);
    EXPECT_FALSE(second->IsStarted());
    UpdateAt(start + 161);
    EXPECT_TRUE(second->IsStarted());
    // Another object's floating text does not wait.
    Spaceship* other = Unit(601, -40, 0);
    WithObjectGraph(*other);
    AnimatedText* elsewhere = Floating(0.8f, 1500);
    ASSERT_TRUE(elsewhere->Show(L"Elsewhere", other, 0));
    // Only one millisecond after the second text's start, yet this one starts at once, because the
    // waiting applies to each object separately.
    UpdateAt(start + 162);
    EXPECT_TRUE(elsewhere->IsStarted());
}

TEST_F(TextLabels, TheBoundsMakeRoomForTheIconEvenWithoutOne)
{
    StaticText* plain = rendering::AcquireStaticText();
    StaticText* marked = rendering::AcquireStaticText();
    // The file does not exist, so the test covers the layout from the given size of 20 x 40 and
    // does not depend on an image being loaded.
    marked->SetIcon(L"UI/Images/Misc/no-such-mark.png", 20, 40);
    ASSERT_TRUE(plain->Show(L"Name", unit, 0));
    ASSERT_TRUE(marked->Show(L"Name", unit, 0));
    // At Show only a label with an icon makes room for it.
    const rendering::TextBounds shown = plain->GetBounds();
    EXPECT_FLOAT_EQ(shown.left, -shown.right);
    const double zoom = plain->GetZoomScale();
    EXPECT_FLOAT_EQ(static_cast<float>(zoom), 0.6f);
    // The first Update changes the bounds: even a label without an icon then gets the gap of 3 on
    // its left, which Show had left out.
    plain->Update();
    marked->Update();
    const rendering::TextBounds bare = plain->GetBounds();
    EXPECT_FLOAT_EQ(bare.left, -bare.right - 3.0f);
    const rendering::TextBounds iconed = marked->GetBounds();
    // At zoom 0.6 the icon is 12 wide, so the left edge moves out by 3 + 12 = 15.
    EXPECT_FLOAT_EQ(iconed.left, -iconed.right - 3.0f - 20.0f * 0.6f);
    // The icon (24 high at this zoom) is taller than the text: the bounds grow to it, centred.
    EXPECT_FLOAT_EQ(iconed.bottom - iconed.top, 40.0f * 0.6f);
    // The icon fills the space from 15 to 3 left of the text, so its centre lies 3 + 12 / 2 = 9
    // beyond the text's edge.
    EXPECT_FLOAT_EQ(marked->IconNode()->getPosition().X, -iconed.right - 3.0f - 20.0f * 0.6f / 2);
    // The icon quad shows when the label names an icon, even one that could not be loaded.
    EXPECT_TRUE(marked->IconNode()->isVisible());
    EXPECT_FALSE(plain->IconNode()->isVisible());
}

TEST_F(TextLabels, AKeyedLabelReplacesTheObjectsEarlierOneOfItsKey)
{
    // This test goes through the selection hooks, as the selection code does, so keys and label
    // kinds are chosen by the installed functions and not by the test.
    const selection::SelectionHooks& hooks = selection::GetSelectionHooks();
    EXPECT_EQ(hooks.showStandingText(*unit, "Mining", 20), selection::TextResult::kShown);
    ASSERT_EQ(rendering::LiveTexts().size(), 1u);
    BaseText* mining = rendering::LiveTexts().front();
    EXPECT_EQ(mining->GetKey(), rendering::kTextKeyOrder);
    EXPECT_TRUE(mining->BackgroundNode()->isVisible());
    EXPECT_EQ(hooks.showStandingText(*unit, "Guarding", 20), selection::TextResult::kShown);
    // The replaced label can still be read here because releasing does not destroy it. An update
    // or another acquisition of its class in between could end its life.
    EXPECT_TRUE(mining->IsReleased());
    BaseText* guarding = rendering::LiveTexts().back();
    EXPECT_EQ(NodeText(*guarding), L"Guarding");
    // The registry holds one name label entry per object, and the newest label takes it over.
    EXPECT_EQ(rendering::FindSobAttachment(600, rendering::kNameLabelTag), guarding);
    // The rising text is a floating label of no key; an empty text is not shown.
    EXPECT_EQ(hooks.showRisingText(*unit, "Moving", 0), selection::TextResult::kShown);
    BaseText* moving = rendering::LiveTexts().back();
    EXPECT_EQ(hooks.showRisingText(*unit, "", 0), selection::TextResult::kNotShown);
    // This releases by the order key, so the rising text, which has no key, stays live and keeps
    // the registry entry.
    hooks.releaseStandingText(*unit);
    EXPECT_TRUE(guarding->IsReleased());
    EXPECT_EQ(guarding->RootNode()->getParent(), nullptr);
    // The object's label entry is the latest label's; releasing an earlier one leaves it.
    EXPECT_EQ(rendering::FindSobAttachment(600, rendering::kNameLabelTag), moving);
    // Releasing the label that owns the entry removes it; the earlier label does not get it back.
    moving->Release();
    EXPECT_EQ(rendering::FindSobAttachment(600, rendering::kNameLabelTag), nullptr);
}

TEST_F(TextLabels, ReleasingAnObjectsLabelDropsItsTeamFlagImage)
{
    int flag = 0;
    // The address of a local stands for the image, which works only because the hook in this
    // fixture merely records the pointer.
    rendering::GetSobAttachmentRegistry()[{600, rendering::kTeamFlagTag}] = &flag;
    StaticText* label = rendering::AcquireStaticText();
    ASSERT_TRUE(label->Show(L"Tag", unit, rendering::kTextKeyNameTag));
    label->Release();
    EXPECT_EQ(droppedFlags, std::vector<void*>{&flag});
    // A second release does nothing.
    label->Release();
    EXPECT_EQ(droppedFlags.size(), 1u);
}

TEST_F(TextLabels, LabelsOfAnObjectThatLeftAreReleasedAtTheNextUpdate)
{
    StaticText* tag = rendering::AcquireStaticText();
    AnimatedText* floating = Floating();
    ASSERT_TRUE(tag->Show(L"Tag", unit, rendering::kTextKeyNameTag));
    ASSERT_TRUE(floating->Show(L"Bye", unit, 0));
    RemoveSob(600, true);
    // The ship has been removed from the world, so the pointer is cleared to keep later code from
    // using it.
    unit = nullptr;
    UpdateAt(GameClock + 1);
    EXPECT_TRUE(tag->IsReleased());
    EXPECT_TRUE(floating->IsReleased());
    // The first update releases the labels and the next one unlinks them, so the live list is
    // empty only after two.
    UpdateAt(GameClock + 1);
    EXPECT_TRUE(rendering::LiveTexts().empty());
}

TEST_F(TextLabels, WhileTheHideKeyIsHeldNoLabelShowsAndLiveOnesAreReleased)
{
    StaticText* tag = rendering::AcquireStaticText();
    ASSERT_TRUE(tag->Show(L"Tag", unit, rendering::kTextKeyNameTag));
    // The tag was shown before the key went down. A new label is refused already in Show, while
    // the live one is released at the next update.
    heldActions.push_back(rendering::kHideLabelsAction);
    StaticText* refused = rendering::AcquireStaticText();
    EXPECT_FALSE(refused->Show(L"Hidden", unit, 0));
    EXPECT_TRUE(refused->IsReleased());
    UpdateAt(GameClock + 1);
    EXPECT_TRUE(tag->IsReleased());
    heldActions.clear();
}

// The lag killer's reductions, set through their overrides.
class LaggingTextLabels : public TextLabels
{
protected:
    void TearDown() override
    {
        // Both overrides go back to -1, since they are process-wide and would slow or hide the
        // labels of later tests.
        SetLagKillerOverride(kCpuReduce, -1.0f);
        SetLagKillerOverride(kBillboard, -1.0f);
        TextLabels::TearDown();
    }
    static constexpr int32_t kCpuReduce = 4;
    static constexpr int32_t kBillboard = 13;
};

TEST_F(LaggingTextLabels, AtFullCpuReductionTheLabelsAreUpdatedEverySeventhLogicFrame)
{
    // A full pass first, then the reduction.
    UpdateAt(GameClock);
    SetLagKillerOverride(kCpuReduce, 1.0f);
    StaticText* label = rendering::AcquireStaticText();
    ASSERT_TRUE(label->Show(L"Slow", unit, 0));
    // The label of a removed object serves as a probe: it is released only when a pass is really
    // made. Six frames leave it alone and the seventh releases it.
    RemoveSob(600, true);
    unit = nullptr;
    for (int frame = 1; frame <= 6; ++frame)
    {
        UpdateAt(GameClock + 1);
        EXPECT_FALSE(label->IsReleased()) << frame;
    }
    UpdateAt(GameClock + 1);
    EXPECT_TRUE(label->IsReleased());
}

TEST_F(LaggingTextLabels, AtFullBillboardReductionOnlyTheTargetsLabelShows)
{
    // 0.95 already counts as full reduction, so the level need not reach 1.
    SetLagKillerOverride(kBillboard, 0.95f);
    Spaceship* target = Unit(601, -40, 0);
    WithObjectGraph(*target);
    StaticText* other = rendering::AcquireStaticText();
    StaticText* targeted = rendering::AcquireStaticText();
    ASSERT_TRUE(other->Show(L"Other", unit, 0));
    ASSERT_TRUE(targeted->Show(L"Target", target, 0));
    // Both labels were shown without trouble; the reduction acts in Update, where the object's id
    // is compared with TargetId.
    TargetId = 601;
    EXPECT_FALSE(other->Update());
    EXPECT_FALSE(other->IsVisible());
    EXPECT_TRUE(targeted->Update());
    EXPECT_TRUE(targeted->IsVisible());
    TargetId = 0;
}

TEST_F(TextLabels, TheGameStatusResetReleasesEveryLabel)
{
    ASSERT_TRUE(rendering::AcquireStaticText()->Show(L"One", unit, rendering::kTextKeyNameTag));
    ASSERT_TRUE(Floating()->Show(L"Two", unit, 0));
    // Unlike a plain Release, the reset empties the live list at once, without a further update,
    // and clears the object's registry entry as well.
    GetGameStatusHooks().resetAfterObjects();
    EXPECT_TRUE(rendering::LiveTexts().empty());
    EXPECT_EQ(rendering::FindSobAttachment(600, rendering::kNameLabelTag), nullptr);
}

} // namespace

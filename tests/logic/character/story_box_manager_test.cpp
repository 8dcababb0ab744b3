/*
 * Plays story messages and button presses into a story box manager and checks, value by value and
 * in order, what it sends to its window. A story goes in as wire bytes through the real message
 * class, whose action finds the manager through the installed logic manager. Presses go through
 * the slot driver, and the recording holder logs each emitted value. The manager remembers its
 * page between presses, so the steps inside a test depend on one another.
 */
#include "logic/character/story_box_manager.h"

#include "messages/prompts/story_box_messages.h"
#include "net/bufio.h"
#include "support/fake_character_host.h"
#include "support/window_manager_harness.h"
#include "support/wire_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

class StoryBoxTest : public testing::Test
{
protected:
    // The handler is registered in the body because the manager is constructed after this
    // initialiser runs. The old logic manager is kept so the destructor can put it back for other
    // tests.
    StoryBoxTest() : previous(LogicManager::SetLogicManager(&logic))
    {
        logic.RegisterHandler(StoryBoxManager::kName, &manager);
    }
    ~StoryBoxTest() override { LogicManager::SetLogicManager(previous); }

    // The server's story message, read and acted on.
    void Story(std::initializer_list<const char*> pages)
    {
        WireBytes bytes;
        bytes.I32(static_cast<int32_t>(pages.size()));
        for (const char* page : pages)
            bytes.Str(page);
        const std::vector<uint8_t> payload = bytes;
        BufIn in(payload);
        SCMStoryBox(in).Action();
    }
    // One press of a button, what it emitted and whether the page sound played.
    std::vector<EmittedValue> Press(const char* slot)
    {
        // Both logs are emptied first, so the result and the sound check cover this press alone.
        values.Clear();
        host.sounds.clear();
        EXPECT_TRUE(driver.Fire(slot));
        EXPECT_EQ(host.sounds, std::vector<std::string>{StoryBoxManager::kPageSound}) << slot;
        return values.Log();
    }

    LogicManager logic;
    LogicManager* previous;
    FakeCharacterHost host;
    qvgui::BindingRegistry registry;
    StoryBoxManager manager{registry, host};
    RecordingHolder values{registry, StoryBoxManager::kName, StoryBoxManager::Window().ValueNames()};
    SlotDriver driver{registry, manager};
};

const EmittedValue kShown{"dialog_storybox_visible", L"true"};
EmittedValue Page(const wchar_t* text)
{
    return {"static_storybox_text", text};
}
EmittedValue Prev(bool shown)
{
    return {"dialog_storybox_prevbutton_visible", shown ? L"true" : L"false"};
}
EmittedValue Next(bool shown)
{
    return {"dialog_storybox_nextbutton_visible", shown ? L"true" : L"false"};
}

TEST_F(StoryBoxTest, AThreePageStoryPagesForwardAndBack)
{
    EXPECT_TRUE(values.Unbound().empty());
    Story({"One", "Two", "Three"});
    EXPECT_THAT(values.Log(), ElementsAre(Page(L"One"), kShown, Prev(false), Next(true)));
    // Next is already shown from page one, so only Prev is emitted with the page.
    EXPECT_THAT(Press("NextStoryBox"), ElementsAre(Page(L"Two"), kShown, Prev(true)));
    EXPECT_THAT(Press("NextStoryBox"), ElementsAre(Page(L"Three"), kShown, Prev(true), Next(false)));
    EXPECT_THAT(Press("NextStoryBox"), ElementsAre(Next(false))); // past the end: only the button again
    EXPECT_THAT(Press("PrevStoryBox"), ElementsAre(Page(L"Two"), kShown, Next(true)));

    // A new story replaces the old one on its first page.
    values.Clear();
    Story({"Alone"});
    EXPECT_THAT(values.Log(), ElementsAre(Page(L"Alone"), kShown, Prev(false), Next(false)));
    EXPECT_THAT(Press("PrevStoryBox"), ElementsAre(Prev(false)));
    EXPECT_THAT(Press("NextStoryBox"), ElementsAre(Next(false)));
    values.Clear();
    // Fired directly, since Press would also demand the page sound.
    EXPECT_TRUE(driver.Fire("CloseStoryBox"));
    EXPECT_THAT(values.Log(), ElementsAre(EmittedValue{"dialog_storybox_visible", L"false"}));
}

TEST_F(StoryBoxTest, PagingBeforeAnyStoryOnlyEmitsTheButtonsAndAnEmptyStoryLeavesTheBoxClosed)
{
    EXPECT_THAT(Press("NextStoryBox"), ElementsAre(Next(false)));
    EXPECT_THAT(Press("PrevStoryBox"), ElementsAre(Prev(false)));
    values.Clear();
    // A page count of zero emits nothing at all, not even a hidden box.
    Story({});
    EXPECT_TRUE(values.Log().empty());
}

} // namespace

/*
 * Steps through the inherited pages with currentPage as the cursor and emits the result as bound
 * values. Both step slots move the cursor by one, show that page through ShowText, bring back the
 * opposite button and hide their own at the end of the story. LastPage() is signed, so an empty
 * story gives -1 and no page is indexed.
 */
#include "logic/character/story_box_manager.h"

#include "core/wide_text_rules.h"
#include "logic/character/character_host.h"

namespace
{

#define STORY_BOX_MANAGER_SLOTS(SLOT)                                                                        \
    SLOT(CloseStoryBox, &StoryBoxManager::CloseStoryBox)                                                   \
    SLOT(PrevStoryBox, &StoryBoxManager::PrevStoryBox)                                                     \
    SLOT(NextStoryBox, &StoryBoxManager::NextStoryBox)
QVGUI_SLOT_TABLE(kStoryBoxSlots, STORY_BOX_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kStoryBoxValues[] = {
    {"static_storybox_text", Text},
    {"dialog_storybox_visible", Flag},
    {"dialog_storybox_prevbutton_visible", Flag},
    {"dialog_storybox_nextbutton_visible", Flag},
};

constexpr qvgui::WindowDeclaration kStoryBoxWindow{StoryBoxManager::kName, kStoryBoxSlots, kStoryBoxValues};

} // namespace

const qvgui::WindowDeclaration& StoryBoxManager::Window()
{
    return kStoryBoxWindow;
}

StoryBoxManager::StoryBoxManager(qvgui::BindingRegistry& registry, CharacterHost& host)
    : host_(host), kit_(registry, kStoryBoxWindow, this)
{
}

StoryBoxManager::~StoryBoxManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void StoryBoxManager::ShowText(const std::string& text)
{
    // The text goes out before the flag, so the box does not open on the previous page's text.
    kit_.EmitText("static_storybox_text", WidenBytes(text).c_str());
    kit_.EmitFlag("dialog_storybox_visible", true);
}

void StoryBoxManager::SetPrevButtonVisible(bool visible)
{
    kit_.EmitFlag("dialog_storybox_prevbutton_visible", visible);
}

void StoryBoxManager::SetNextButtonVisible(bool visible)
{
    kit_.EmitFlag("dialog_storybox_nextbutton_visible", visible);
}

void StoryBoxManager::CloseStoryBox()
{
    // Only hides the box: pages and currentPage keep their values.
    kit_.EmitFlag("dialog_storybox_visible", false);
}

void StoryBoxManager::NextStoryBox()
{
    // Before any story there is no page: only the button's value is emitted.
    if (currentPage < LastPage())
    {
        ++currentPage;
        ShowText(pages[static_cast<size_t>(currentPage)]);
        SetPrevButtonVisible(true);
    }
    // With three pages LastPage() is 2: the step from 1 to 2 shows the last page and hides the
    // button. Another call changes no page, but still emits the flag and plays the sound.
    if (currentPage >= LastPage())
        SetNextButtonVisible(false);
    host_.PlaySound(kPageSound);
}

void StoryBoxManager::PrevStoryBox()
{
    // The test for empty pages guards the index below in case currentPage is above 0 without a
    // story.
    if (currentPage > 0 && !pages.empty())
    {
        --currentPage;
        ShowText(pages[static_cast<size_t>(currentPage)]);
        SetNextButtonVisible(true);
    }
    if (currentPage <= 0)
        SetPrevButtonVisible(false);
    host_.PlaySound(kPageSound);
}

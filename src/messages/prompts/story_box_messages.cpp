/*
 * Puts server text before the player in two ways: a paged story is collected by its reader and
 * handed to the story box in Action(), while the modal text is shown from within its reader.
 */
#include "messages/prompts/story_box_messages.h"

#include "core/wide_text_rules.h"
#include "managers/story_box_manager.h"
#include "services/message_box.h"

SCMStoryBox::SCMStoryBox(BufIn& in)
{
    const int32_t count = in.ReadInt32();
    for (int32_t page = 0; page < count; ++page)
        pages.push_back(in.ReadString());
}

void SCMStoryBox::Action()
{
    managers::StoryBoxManager* box = managers::StoryBoxManager::Find();
    if (box == nullptr || pages.empty())
        return;
    // The box takes the pages over, so the lines below must read box->pages and no longer the
    // message's own list.
    box->pages = std::move(pages);
    box->currentPage = 0;
    box->ShowText(box->pages.front());
    box->SetPrevButtonVisible(false);
    // One page hides both buttons; two pages show the next one.
    box->SetNextButtonVisible(box->pages.size() > 1);
}

SCMModalMsg::SCMModalMsg(BufIn& in)
{
    const std::string text = in.ReadString();
    ShowMessageBox({.text = WidenBytes(text), .caption = std::wstring(), .buttons = kMessageBoxOk});
}

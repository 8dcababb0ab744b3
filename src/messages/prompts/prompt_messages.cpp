#include "messages/prompts/prompt_messages.h"

#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "managers/generic_entry_manager.h"
#include "managers/generic_list_selection_manager.h"
#include "messages/message_hooks.h"
#include "model/objects/space_object.h"
#include "net/client_messages/social_messages.h"
#include "services/message_box.h"

#include <algorithm>
#include <vector>

namespace
{
// The name of the first object, in id order, that the player with that id owns; empty without one.
std::string OwnerName(int32_t ownerId)
{
    for (const auto& [id, object] : sobs)
        if (object != nullptr && object->m_ownerId == ownerId)
            return object->m_name;
    return {};
}

// The object the pending XML edit's answer belongs to (0: none); the editor answers after the message has
// gone.
int32_t pendingXmlEditTarget = 0;
} // namespace

SCMtextentry::SCMtextentry(BufIn& in)
{
    kind = in.ReadString();
    title = in.ReadString();
    text = in.ReadString();
    value = in.ReadInt32();
    if (kind == kGift || kind == kTakeCash)
        AskForCredits();
    else
        AskForText();
}

void SCMtextentry::AskForText() const
{
    std::wstring entered;
    const int32_t answer = ShowTextInputBox(
        {.caption = WidenBytes(title), .message = std::wstring(), .initialText = WidenBytes(text)}, entered);
    if (answer == kMessageBoxAnsweredOk)
        CSMmadetextentry(kind, value, NarrowToLowBytes(entered)).Send();
}

void SCMtextentry::AskForCredits() const
{
    const auto open = GetServerMessageHooks().openQuantityEntry;
    if (open == nullptr)
        return;
    const bool gift = kind == kGift;
    QuantityPrompt prompt;
    prompt.prompt = std::wstring(gift ? L"Give how many credits to " : L"Take how many credits from ") +
                    WidenBytes(OwnerName(value)) + L"?";
    if (gift)
        prompt.limit = static_cast<uint64_t>(std::max<int64_t>(PlayerCredits, 0));
    prompt.unit = L"credits";
    prompt.confirm = gift ? L"Send" : L"Take";
    // The prompt owns the helper: it goes with the prompt however the prompt is closed.
    open(prompt, [helper = CreditSenderHelper{value, kind}](bool accepted, uint64_t amount)
         { helper.OnQuantityEntered(accepted, amount); });
}

void CreditSenderHelper::OnQuantityEntered(bool accepted, uint64_t amount) const
{
    // Nothing is given or taken for an amount of 0.
    if (accepted && amount > 0)
        CSMmadetextentry(kind, value, std::to_string(amount)).Send();
}

SCMlistselection::SCMlistselection(BufIn& in)
{
    if (managers::GenericListSelectionManager* lists = managers::GenericListSelectionManager::Find();
        lists != nullptr && in.Remaining() > 0)
    {
        // The window reads a copy of its own, so the message's reader is done with its payload whatever
        // the window takes of it.
        const std::vector<uint8_t> copy(in.Rest().begin(), in.Rest().end());
        BufIn list(copy);
        if (lists->OnListSelection(list))
            lists->ShowList();
    }
    in.Skip(in.Remaining());
}

SCMsobxml::SCMsobxml(BufIn& in)
{
    const int32_t objectId = in.ReadInt32();
    const std::string xml = in.ReadString();
    pendingXmlEditTarget = objectId;
    if (managers::GenericEntryManager* entry = managers::GenericEntryManager::Find())
        entry->OpenEntry(WidenBytes(kCaption), WidenBytes(xml), entry, kOkSlot, kLines, kWidth);
}

void SCMsobxml::AnswerEdit(const std::wstring& text)
{
    if (pendingXmlEditTarget == 0)
        return;
    CSMsetsobxml(pendingXmlEditTarget, NarrowToLowBytes(text)).Send();
    pendingXmlEditTarget = 0;
}

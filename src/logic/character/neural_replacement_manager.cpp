/*
 * Walks the player through a paid skill reset in stages held in step_, sending texts and
 * visibility flags to the window through kit_. OnSetActive puts the dialogue at stage 0 and shows
 * the story and the price. The first OnUntrain call after that explains the operation; the next
 * one asks for confirmation, compares the player's credits with the price and sends the request to
 * the server. Once the request is sent, OnUntrain does nothing until OnSetActive runs again.
 */
#include "logic/character/neural_replacement_manager.h"

#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "logic/character/character_host.h"
#include "logic/character/doctor_office.h"
#include "net/client_messages/character_messages.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// A slot has to be listed here to get into kNeuralSlots, the table that the window declaration
// carries.
#define NEURAL_REPLACEMENT_MANAGER_SLOTS(SLOT)                                                                \
    SLOT(OnSetActive, &NeuralReplacementManager::OnSetActive)                                                \
    SLOT(OnUntrain, &NeuralReplacementManager::OnUntrain)
QVGUI_SLOT_TABLE(kNeuralSlots, NEURAL_REPLACEMENT_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// These names must match the strings given to EmitText and EmitFlag below, Text for the former and
// Flag for the latter.
constexpr qvgui::BoundValueName kNeuralValues[] = {
    {"static_docstory_text", Text},
    {"static_total_text", Text},
    {"button_ok_visible", Flag},
    {"static_docstory_visible", Flag},
};

constexpr qvgui::WindowDeclaration kNeuralWindow{NeuralReplacementManager::kName, kNeuralSlots, kNeuralValues};

constexpr const wchar_t* kStory =
    L"You enter the doctor's office and explain that you're interested in a neuro-replacement operation. He "
    L"looks gravely at you and says: \"You know, there's a reason neuro-replacement surgery was banned in the "
    L"core worlds. As your physician, I have to warn you that it's a pretty risky and irreversible procedure and "
    L"then there\u2019s the sequels... I mean, you can't expect a brain to work exactly like before after you "
    L"took it apart, cut it up in little pieces and replaced some parts with newly vat grown ones. Oh, sure, in "
    L"theory there'll be no change in your personality if everything goes well. The problem is the more "
    L"experienced you are, the trickier and more expensive the procedure becomes. So, are you still up to it now "
    L"that I've explained the risks to you?\"";
constexpr const wchar_t* kOperationTheatre =
    L"The doctor leads you to the operation theatre; it's a large white room with a cryo capsule in the middle. "
    L"You stare at the hundreds of tubes and cables going into it, a large mass is coming from the ground under "
    L"it and some obvious later addition from the ceiling and wall. \n\n\"Alright, just climb into the capsule "
    L"and close your eyes, it shouldn't hurt one bit he said in his best imitation of a dentist.\"\n\nYou take "
    L"your place inside and the doctor asks you one last time if you're really sure about this?";
// Narrow, unlike the story and the operation text, because OnUntrain joins it with the result of
// doctor::Epilogue and widens the whole.
constexpr const char* kAwake =
    "As the cover closes, you can already feel yourself drifting toward sleep...\n\nWhen you wake, up it's with "
    "an atrocious headache but at least it looks like your mind is fully functional... or you're too far gone to "
    "see the difference. Thanks to the marvels of modern medicine, you're already good to go back to your ship "
    "and your clothes are piled up next to your bed with a notice that the bed must be vacated in an hour maximum "
    "or a late fee will be charged. Oh well, time to start your new life and your new career.";
constexpr const char* kVertigo =
    "\n\nAs you're heading for the spaceport, the taxi you're riding goes over a bridge and you're suddenly "
    "feeling a pretty strong attack of vertigo.. As you calm down, you reflect that you never had vertigo "
    "before, could it be ..";
constexpr const char* kForms = "\n\nBefore you leave, you still have some forms to fill out, but as you begin "
                               "writing you pause and stare... weren't you right handed before?";
constexpr const wchar_t* kQuestion = L"Ok, this is it, are you really, really sure about this?";

} // namespace

const qvgui::WindowDeclaration& NeuralReplacementManager::Window()
{
    return kNeuralWindow;
}

NeuralReplacementManager::NeuralReplacementManager(qvgui::BindingRegistry& registry, CharacterHost& host)
    : host_(host), kit_(registry, kNeuralWindow, this)
{
}

NeuralReplacementManager::~NeuralReplacementManager()
{
    // The logic manager can be null here, and then there is nothing to unregister from.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

int64_t NeuralReplacementManager::Price(double level)
{
    // The fraction is dropped and a level that is not finite counts as 0. The clamp comes before
    // the cast because converting a double beyond the integer's range is undefined, and it keeps
    // the product within 1e15, which fits. Level 12.7 gives 12,000,000; level 600 would give
    // 600,000,000 and is held to kPriceCap, 500,000,000.
    const int64_t whole = std::isfinite(level) ? static_cast<int64_t>(std::clamp(level, -1e9, 1e9)) : 0;
    return std::min<int64_t>(whole * 1'000'000, kPriceCap);
}

void NeuralReplacementManager::OnSetActive()
{
    kit_.EmitText("static_docstory_text", kStory);
    step_ = 0;
    kit_.EmitText("static_total_text", (L"Cost: " + std::to_wstring(Price(PlayerCharacterLevel)) + L"$").c_str());
    kit_.EmitFlag("button_ok_visible", true);
    kit_.EmitFlag("static_docstory_visible", true);
}

void NeuralReplacementManager::OnUntrain(const irr::core::stringw& resetType)
{
    // The reset type is ignored on this first call; only the call that sends the request reads it.
    if (step_ == 0)
    {
        kit_.EmitText("static_docstory_text", kOperationTheatre);
        step_ = 1;
        return;
    }
    // The step is tested first, so the question appears only at stage 1. A refusal leaves step_ at
    // 1, and the next call asks again.
    if (step_ != 1 || !doctor::PlayerConfirms(kQuestion))
        return;
    // The price is worked out anew from the current level, not taken from the text shown earlier.
    // Credits equal to the price are enough. When they fall short, step_ stays 1 and the button
    // stays hidden until OnSetActive shows it again.
    if (PlayerCredits < Price(PlayerCharacterLevel))
    {
        kit_.EmitText("static_docstory_text", WidenBytes(doctor::kCannotAfford).c_str());
        kit_.EmitFlag("button_ok_visible", false);
        kit_.EmitFlag("static_docstory_visible", false);
        return;
    }
    kit_.EmitText("static_docstory_text", WidenBytes(std::string(kAwake) + doctor::Epilogue(kVertigo, kForms)).c_str());
    host_.PlaySound(doctor::kOperationSound);
    // From here on the guard above turns further calls away, so one offer sends at most one
    // request.
    step_ = 2;
    kit_.EmitFlag("button_ok_visible", false);
    kit_.EmitFlag("static_docstory_visible", false);
    CSMresetsecondaryskills(doctor::ResetTypeBits(std::wstring(resetType.c_str()))).Send();
}

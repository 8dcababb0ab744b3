/*
 * Holds the player's typed confirmation in typed_ and sends the self-destruct message when it
 * matches. The edit box reports its changes to SuicideComfirmationTextChanged, and ConfirmSuicide
 * judges that stored copy without reading the box, so a change must arrive before the confirmation
 * to count.
 */
#include "logic/ship/suicide_manager.h"

#include "core/wide_text_rules.h"
#include "net/client_messages/flight_messages.h"

namespace
{

#define SUICIDE_MANAGER_SLOTS(SLOT)                                                                          \
    SLOT(SuicideComfirmationTextChanged, &SuicideManager::SuicideComfirmationTextChanged)                  \
    SLOT(ClearSuicideText, &SuicideManager::ClearSuicideText)                                              \
    SLOT(ConfirmSuicide, &SuicideManager::ConfirmSuicide)
QVGUI_SLOT_TABLE(kSuicideSlots, SUICIDE_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kSuicideValues[] = {
    {"edit_confirmation_text", Text},
    // Bound by the layout; the manager never emits it.
    {"dialog_visible", Flag},
};

constexpr qvgui::WindowDeclaration kSuicideWindow{SuicideManager::kName, kSuicideSlots, kSuicideValues};

} // namespace

const qvgui::WindowDeclaration& SuicideManager::Window()
{
    return kSuicideWindow;
}

SuicideManager::SuicideManager(qvgui::BindingRegistry& registry) : kit_(registry, kSuicideWindow, this) {}

SuicideManager::~SuicideManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void SuicideManager::SuicideComfirmationTextChanged(const irr::core::stringw& text)
{
    typed_ = NarrowToLowBytes(std::wstring(text.c_str(), text.size()));
}

void SuicideManager::ClearSuicideText()
{
    // Emptied directly, so the old word cannot confirm again even if the box does not report its
    // own clearing.
    typed_.clear();
    kit_.EmitText("edit_confirmation_text", L"");
}

void SuicideManager::ConfirmSuicide()
{
    // Exactly the word: same case, no blanks around it.
    if (typed_ == kConfirmationWord)
        CSMsuicide().Send();
    // Runs on a mismatch too: "yes" or "Yes " sends nothing, and the player starts again from an
    // empty box.
    ClearSuicideText();
}

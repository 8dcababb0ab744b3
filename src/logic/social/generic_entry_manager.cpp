/*
 * Opens text and quantity prompts for other windows and connects the answer to a slot the caller
 * names. OpenEntry makes a GenericEntry, whose constructor works out the placement, creates the
 * dialog, binds its elements and then sends them their values. Typing feeds OnEntryChange, OK
 * sends the stored text through result_, and Cancel closes the dialog without telling the caller.
 * Both mark the prompt finished but leave the object to a later OpenEntry or the manager's
 * destructor. Quantity prompts are opened by the host and not kept here.
 */
#include "logic/social/generic_entry_manager.h"

#include "hud/quantity_entry.h"
#include "logic/social/social_host.h"
#include "messages/prompts/prompt_messages.h"

#include <glog/logging.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <string_view>

namespace
{

// Bind connects to these slots by their strings, so a rename here has to be repeated there.
#define GENERIC_ENTRY_SLOTS(SLOT)                                                                            \
    SLOT(OnEntryOk, &GenericEntry::OnEntryOk)                                                                \
    SLOT(OnEntryCancel, &GenericEntry::OnEntryCancel)                                                        \
    SLOT(OnEntryChange, &GenericEntry::OnEntryChange)
QVGUI_SLOT_TABLE(kEntrySlots, GENERIC_ENTRY_SLOTS)

using enum qvgui::ValueKind;
// In registration order; the two rectangles are registered beside them (dialog) or not at all (input).
constexpr qvgui::BoundValueName kEntryValues[] = {
    {"caption_text", Text},
    {"entry_text", Text},
    {"setMultiline", Text},
    {"entry_focus", Event},
};
constexpr const char* kDialogPlacementValue = "dialog_relative_position";

constexpr qvgui::WindowDeclaration kEntryWindow{"GenericEntry", kEntrySlots, kEntryValues};

// The slots the server's prompts answer to, under the manager's name.
#define GENERIC_ENTRY_MANAGER_SLOTS(SLOT) SLOT(XmlSobEditOk, &GenericEntryManager::XmlSobEditOk)
QVGUI_SLOT_TABLE(kManagerSlots, GENERIC_ENTRY_MANAGER_SLOTS)
static_assert(std::string_view(XmlSobEditOkC::kSlotName) == SCMsobxml::kOkSlot);

constexpr qvgui::WindowDeclaration kManagerWindow{managers::GenericEntryManager::kName, kManagerSlots, {}};

// The first prompt after start-up has id 101.
constexpr int32_t kFirstIdBase = 100;
constexpr int32_t kLineHeight = 30;
constexpr int32_t kMinimumHeight = 60;
// The narrow prompt keeps its input under the caption; any other width leaves room for a taller caption.
constexpr int32_t kNarrowWidth = 270;

} // namespace

const qvgui::WindowDeclaration& GenericEntry::Window()
{
    return kEntryWindow;
}

// holderName_, declaration_ and kit_ have to keep this order in the class: the declaration stores
// the name's c_str(), and the kit is built from the declaration. The request is read during
// construction and not kept.
GenericEntry::GenericEntry(qvgui::BindingRegistry& registry, SocialHost& host, int32_t id, const Request& request)
    : registry_(registry), host_(host), id_(id), holderName_("GenericEntry" + std::to_string(id)),
      declaration_{holderName_.c_str(), kEntrySlots, kEntryValues}, kit_(registry, declaration_, this)
{
    // One or two lines give the minimum of 60, four lines give 120.
    const int32_t height = std::max(request.lines * kLineHeight, kMinimumHeight);

    // At the cursor, pushed back inside the root where it would leave it on the right or at the bottom.
    const irr::core::position2di cursor = host_.MousePosition();
    // With a root 1920 wide, a cursor at 1800 and a width of 270, the right edge would be 2070, so
    // the dialog spans 1650 to 1920 instead.
    const irr::core::dimension2di root = host_.RootSize();
    dialogRect_ = {cursor.X, cursor.Y, cursor.X + request.width, cursor.Y + height};
    if (dialogRect_.LowerRightCorner.X > root.Width)
        dialogRect_.UpperLeftCorner.X = root.Width - request.width, dialogRect_.LowerRightCorner.X = root.Width;
    if (dialogRect_.LowerRightCorner.Y > root.Height)
        dialogRect_.UpperLeftCorner.Y = root.Height - height, dialogRect_.LowerRightCorner.Y = root.Height;
    // Relative to the dialog: a narrow prompt of height 60 gets an input from y 30 to y 60.
    inputRect_ = request.width == kNarrowWidth ? irr::core::recti(2, 30, 220, height)
                                               : irr::core::recti(2, 80, request.width, height);

    registry_.AddSignal({holderName_, kDialogPlacementValue}, &dialogPlacement_);

    dialogName_ = L"GenericEntryDialog*|" + std::to_wstring(id_);
    host_.CreateDialog(dialogName_);
    Bind(request.target, request.slotName);

    // These values go out after Bind because a signal reaches only the slots connected when it is
    // emitted.
    kit_.EmitText("setMultiline", request.lines == 1 ? L"false" : L"true");
    kit_.EmitText("caption_text", request.caption.c_str());
    inputPlacement_.emit(inputRect_);
    kit_.EmitText("entry_text", request.text.c_str());
    dialogPlacement_.emit(dialogRect_);
    kit_.EmitEvent("entry_focus");
}

GenericEntry::~GenericEntry()
{
    registry_.RemoveSignal({holderName_, kDialogPlacementValue}, &dialogPlacement_);
}

// The element names end in the id, so for 101 the input is GenericEntryInput101 and prompts with
// different ids do not share elements. Enter in the input and the submit button both lead to
// OnEntryOk.
void GenericEntry::Bind(ILogicHandler* target, const std::string& slotName)
{
    const std::string n = std::to_string(id_);
    const std::string dialog = "GenericEntryDialog" + n;
    const std::string caption = "GenericEntryCaption" + n;
    const std::string input = "GenericEntryInput" + n;
    registry_.Connect(kit_.Text("caption_text"), {caption, "setText"});
    registry_.Connect(kit_.Text("entry_text"), {input, "setText"});
    registry_.Connect(kit_.Text("setMultiline"), {input, "setMultiline"});
    registry_.Connect(&inputPlacement_, {input, "setRelativePosition"});
    registry_.Connect(&dialogPlacement_, {dialog, "setRelativePosition"});

    registry_.ConnectSignalToNamedSlot({"GenericEntrySubmitButton" + n, "button_clicked"}, this, "OnEntryOk");
    registry_.ConnectSignalToNamedSlot({"GenericEntryCancelButton" + n, "button_clicked"}, this, "OnEntryCancel");
    registry_.ConnectSignalToNamedSlot({input, "value_changed"}, this, "OnEntryChange");
    registry_.ConnectSignalToNamedSlot({input, "value_entered"}, this, "OnEntryOk");

    registry_.Connect(kit_.Event("entry_focus"), {input, "makeFocus"});

    // A slot of another payload, or none of that name, connects nothing: the prompt then answers nobody.
    if (target != nullptr)
        registry_.ConnectToHolder(&result_, target, slotName);
}

void GenericEntry::OnEntryOk()
{
    // Enter and the button may both arrive before the dialog is gone: the prompt answers once.
    if (finished_)
        return;
    // Set before the answer is sent, so a second OK or a Cancel that arrives while the receiver
    // runs is ignored.
    finished_ = true;
    const std::wstring text = currentText_;
    result_.emit(irr::core::stringw(text.c_str()));
    host_.DestroyDialog(dialogName_);
}

// Shares finished_ with OK, so whichever comes first wins. result_ is not emitted and the target
// hears nothing.
void GenericEntry::OnEntryCancel()
{
    if (finished_)
        return;
    finished_ = true;
    host_.DestroyDialog(dialogName_);
}

void GenericEntry::OnEntryChange(const irr::core::stringw& text)
{
    // OK sends this copy and does not read the input element itself.
    currentText_.assign(text.c_str(), text.size());
}

const qvgui::WindowDeclaration& GenericEntryManager::Window()
{
    return kManagerWindow;
}

GenericEntryManager::GenericEntryManager(qvgui::BindingRegistry& registry, SocialHost& host)
    : registry_(registry), host_(host), kit_(registry, kManagerWindow, this)
{
}

void GenericEntryManager::XmlSobEditOk(const irr::core::stringw& text)
{
    SCMsobxml::AnswerEdit(std::wstring(text.c_str(), text.size()));
}

GenericEntryManager::~GenericEntryManager()
{
    // The entries' destructors still need the registry to remove their signals, so they go first.
    entries_.clear();
    runningCount_ = 0;
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void GenericEntryManager::OpenEntry(const std::wstring& caption, const std::wstring& text, ILogicHandler* target,
                                    const std::string& slotName, int32_t lines, int32_t width)
{
    // The prompts answered or cancelled since the last one go now; the open ones keep their order.
    std::erase_if(entries_, [](const std::unique_ptr<GenericEntry>& entry) { return entry->finished(); });
    // Raised before use and not lowered while the manager lives, so ids run 101, 102, 103. A
    // repeated id would give two prompts the same element names.
    ++runningCount_;
    const GenericEntry::Request request{caption, text, target, slotName, lines, width};
    entries_.push_back(std::make_unique<GenericEntry>(registry_, host_, kFirstIdBase + runningCount_, request));
}

void GenericEntryManager::OpenQuantityEntry(const std::wstring& prompt, const std::wstring& initial,
                                            ILogicHandler* target, const std::string& slotName,
                                            const std::wstring& confirm, int64_t minimum, int64_t maximum)
{
    // The initial amount is limited to 32 bits here but not to minimum and maximum, which go to
    // the host as they are.
    qvgui::quantentry::QVGUIQuantityEntry* entry =
        host_.OpenQuantityEntry(prompt, ParseInitialAmount(initial), minimum, maximum, confirm);
    if (entry == nullptr)
    {
        // The layer is part of the client's data; without it the player is not asked at all.
        LOG(ERROR) << "quantity prompt: no \"upperOverlayLayer\" to open it on";
        return;
    }
    // The signal belongs to the entry, so it can be connected only after the host has made one.
    // With a null target the prompt still opens, but no slot is connected here.
    if (target != nullptr)
        registry_.ConnectToHolder(&entry->result_signal, target, slotName);
}

int64_t ParseInitialAmount(const std::wstring& text)
{
    // Parsing stops at the first character that is no digit and saturates at the 64-bit limits, so
    // the clamp also copes with longer numbers: "12abc" gives 12 and "5000000000" gives
    // 2147483647.
    const long long value = std::wcstoll(text.c_str(), nullptr, 10);
    return std::clamp<long long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

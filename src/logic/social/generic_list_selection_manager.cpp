/*
 * Fills one reusable dialog with a list of choices, either read from a server message or passed in
 * by client code, and reports the chosen id back to the side that asked. OnListSelection and
 * ShowLocalList both begin with Reset and then fill choices_ and cells_; ShowList is a separate,
 * later call that makes the dialog visible and routes keys to it. Button clicks, table picks and
 * Enter lead to Act, which plays a sound and delivers the answer, and then to HideList. Texts and
 * visibility flags go out through kit_ as named values, while column titles go through host_.
 */
#include "logic/social/generic_list_selection_manager.h"

#include "core/wide_text_rules.h"
#include "logic/social/social_host.h"
#include "net/bufio.h"
#include "net/client_messages/social_messages.h"

#include <cwchar>

namespace
{

// Pairs a slot name with the method it runs; a new slot needs a line here as well as its method.
#define LIST_SELECTION_SLOTS(SLOT)                                                                           \
    SLOT(HideList, &GenericListSelectionManager::HideList)                                                   \
    SLOT(ChooseSelection, &GenericListSelectionManager::ChooseSelection)                                     \
    SLOT(ChooseListSelection, &GenericListSelectionManager::ChooseListSelection)                             \
    SLOT(SetListSelection, &GenericListSelectionManager::SetListSelection)                                   \
    SLOT(ClickButton1, &GenericListSelectionManager::ClickButton1)                                           \
    SLOT(ClickButton2, &GenericListSelectionManager::ClickButton2)                                           \
    SLOT(ClickButton3, &GenericListSelectionManager::ClickButton3)                                           \
    SLOT(ClickButton4, &GenericListSelectionManager::ClickButton4)
QVGUI_SLOT_TABLE(kListSlots, LIST_SELECTION_SLOTS)

using enum qvgui::ValueKind;
// The kind has to agree with the call that emits the value: EmitFlag for Flag, EmitText for Text.
// The numbered names are built at run time by ButtonValue, so a rename here must be made there
// too.
constexpr qvgui::BoundValueName kListValues[] = {
    {"listselection_visible", Flag},
    {"static_intro_text", Text},
    {"table_choice_visible", Flag},
    {"table_choice_text", Text},
    {"click_button_ok_visible", Flag},
    {"click_button_cancel_visible", Flag},
    {"click_button_1_visible", Flag},
    {"click_button_2_visible", Flag},
    {"click_button_3_visible", Flag},
    {"click_button_4_visible", Flag},
    {"click_button_1_text", Text},
    {"click_button_2_text", Text},
    {"click_button_3_text", Text},
    {"click_button_4_text", Text},
};
// Registered for the layout; columns reach the table element directly.
constexpr const char* kAddColumnValue = "table_choice_addcolumn";

constexpr qvgui::WindowDeclaration kListWindow{managers::GenericListSelectionManager::kName, kListSlots,
                                               kListValues};

constexpr int32_t kButtonCount = 4;
constexpr const char* kDefault = "default";

// Button 2 with "visible" gives "click_button_2_visible", which has to be one of the names in
// kListValues.
std::string ButtonValue(int32_t button, const char* what)
{
    return "click_button_" + std::to_string(button) + "_" + what;
}

// The decimal number a text starts with; 0 when it starts with none.
int32_t LeadingNumber(const irr::core::stringw& text)
{
    // wcstol stops at the first character that is no digit, so "12|x" gives 12. A text without a
    // number gives 0, which used as a row means the first one.
    return static_cast<int32_t>(std::wcstol(text.c_str(), nullptr, 10));
}

bool IsInvitation(const std::string& listKey)
{
    return listKey == "groupinvite" || listKey == "teaminvite";
}

// The sound of a key, else of "default"; empty without either.
std::string SoundFor(const std::map<std::string, std::string>& sounds, const std::string& key)
{
    // A key that is present with an empty file name returns that empty name and does not fall back
    // to "default", so such an entry silences its list.
    if (const auto found = sounds.find(key); found != sounds.end())
        return found->second;
    if (const auto found = sounds.find(kDefault); found != sounds.end())
        return found->second;
    return {};
}

// Empty pieces are kept: "a||b" gives "a", "" and "b", a trailing separator adds a last empty
// piece, and an empty text gives one empty piece. LoadSoundTable drops the empty ones itself.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size())
    {
        // Without a further separator find returns npos; min turns that into the end of the text,
        // so start then passes size() and the loop ends.
        const size_t end = std::min(text.find(separator, start), text.size());
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace

// Enter while the dialog is shown picks the first choice, or the selected row of a table; the key goes on
// to the other receivers.
class GenericListSelectionManager::EnterCatcher final : public irr::IEventReceiver
{
public:
    explicit EnterCatcher(GenericListSelectionManager& manager) : manager_(manager) {}
    bool OnEvent(const irr::SEvent& event) override
    {
        // The PressedDown test keeps the release of the same key from choosing a second time.
        if (event.EventType == irr::EET_KEY_INPUT_EVENT && event.KeyInput.Key == irr::KEY_RETURN &&
            event.KeyInput.PressedDown)
            manager_.OnEnter();
        return false;
    }

private:
    GenericListSelectionManager& manager_;
};

const qvgui::WindowDeclaration& GenericListSelectionManager::Window()
{
    return kListWindow;
}

GenericListSelectionManager::GenericListSelectionManager(qvgui::BindingRegistry& registry, SocialHost& host)
    : registry_(registry), host_(host), kit_(registry, kListWindow, this)
{
    registry_.AddSignal({kName, kAddColumnValue}, &addColumn_);
}

GenericListSelectionManager::~GenericListSelectionManager()
{
    // The receiver is cleared only if it is this dialog's catcher, which dies with the manager; a
    // receiver set by someone else stays in place.
    if (keyCatcher_ != nullptr && host_.KeyReceiver() == keyCatcher_.get())
        host_.SetKeyReceiver(nullptr);
    // The registry was given the address of addColumn_, so the entry has to go before the member
    // is destroyed.
    registry_.RemoveSignal({kName, kAddColumnValue}, &addColumn_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// Returns the dialog to its table form: table, OK and Cancel visible, the four buttons hidden and
// blank. listKey_, listId_, enterEnabled_ and selectedRow_ are not touched here.
void GenericListSelectionManager::Reset()
{
    showSounds_.clear();
    hideSounds_.clear();
    actionSounds_.clear();
    localList_ = false;
    // Cuts off the slot of an earlier client list, so its owner cannot receive the answer to the
    // next question.
    selection_.disconnect_all();
    choices_.clear();
    cells_.clear();
    kit_.EmitText("static_intro_text", L"");
    kit_.EmitText("table_choice_text", L"");
    kit_.EmitFlag("table_choice_visible", true);
    kit_.EmitFlag("click_button_ok_visible", true);
    kit_.EmitFlag("click_button_cancel_visible", true);
    for (int32_t button = 1; button <= kButtonCount; ++button)
    {
        kit_.EmitFlag(ButtonValue(button, "visible"), false);
        kit_.EmitText(ButtonValue(button, "text"), L"");
    }
}

// Reads the fields strictly in message order. False means the list was refused; by then the
// previous list has already been cleared and the rest of the message is left unread.
bool GenericListSelectionManager::OnListSelection(BufIn& in)
{
    Reset();
    const std::string intro = in.ReadString();
    listKey_ = in.ReadString();
    listId_ = in.ReadInt32();
    if (IsInvitation(listKey_) && host_.IgnoreInvites())
        return false;
    kit_.EmitText("static_intro_text", WidenBytes(intro).c_str());

    const int16_t rowCount = in.ReadInt16();
    // No rows means a plain message: the intro text with the table form that Reset left behind,
    // and no choices.
    if (rowCount == 0)
        return true;
    // The counts size nothing: a count beyond the payload ends it as too short.
    const int16_t columnCount = in.ReadInt16();
    // The title row begins with an id field like the other rows; it is read and dropped so that
    // the titles after it line up.
    in.ReadString();
    std::vector<std::string> titles;
    for (int16_t column = 0; column < columnCount; ++column)
        titles.push_back(in.ReadString());
    LoadSoundTable();
    host_.SetListColumns(titles);

    std::wstring tableText;
    // rowCount includes the title row already read, so a count of 5 gives four choices.
    for (int32_t row = 0; row < rowCount - 1; ++row)
    {
        choices_.push_back(in.ReadString());
        for (int16_t column = 0; column < columnCount; ++column)
        {
            cells_.push_back(in.ReadString());
            tableText += WidenBytes(cells_.back()) + L"|";
        }
    }
    kit_.EmitText("table_choice_text", tableText.c_str());
    ShowButtons();
    enterEnabled_ = in.ReadUInt8() != 0;
    return true;
}

// Does the work of OnListSelection with data from the caller instead of a message. With no rows it
// stops after the intro text, and the slot stays connected.
bool GenericListSelectionManager::ShowLocalList(const std::string& intro, const std::string& listKey,
                                                const std::vector<std::string>& titles,
                                                const std::vector<LocalRow>& rows, qvgui::SlotHolder* holder,
                                                const std::string& slotName)
{
    Reset();
    listKey_ = listKey;
    // A client list has no server id; localList_ is what makes Act emit the signal instead of
    // sending a message.
    listId_ = -1;
    localList_ = true;
    if (holder != nullptr)
        registry_.ConnectToHolder(&selection_, holder, slotName);
    if (IsInvitation(listKey_) && host_.IgnoreInvites())
        return false;
    kit_.EmitText("static_intro_text", WidenBytes(intro).c_str());
    if (rows.empty())
        return true;
    LoadSoundTable();
    host_.SetListColumns(titles);
    std::wstring tableText;
    for (const LocalRow& row : rows)
    {
        choices_.push_back(row.choiceId);
        for (const std::string& cell : row.cells)
        {
            cells_.push_back(cell);
            tableText += WidenBytes(cell) + L"|";
        }
    }
    kit_.EmitText("table_choice_text", tableText.c_str());
    ShowButtons();
    return true;
}

// The button form for four choices or fewer: captions from the cells in reading order.
void GenericListSelectionManager::ShowButtons()
{
    const size_t count = choices_.size();
    // With five or more choices the table form set by Reset stays.
    if (count > static_cast<size_t>(kButtonCount))
        return;
    kit_.EmitFlag("table_choice_visible", false);
    kit_.EmitFlag("click_button_ok_visible", false);
    kit_.EmitFlag("click_button_cancel_visible", false);
    // One to three choices start at button 2; four fill all buttons.
    const int32_t first = count == static_cast<size_t>(kButtonCount) ? 1 : 2;
    // Two choices use buttons 2 and 3, four use 1 to 4. The second bound guards against rows that
    // brought fewer cells than there are choices.
    for (size_t i = 0; i < count && i < cells_.size(); ++i)
    {
        const int32_t button = first + static_cast<int32_t>(i);
        kit_.EmitFlag(ButtonValue(button, "visible"), true);
        kit_.EmitText(ButtonValue(button, "text"), WidenBytes(cells_[i]).c_str());
    }
}

// Entries are separated by "|" and their fields by ":", in the order key, kind, file for show and
// hide, and key, "action", choice id, file for actions. For example, "default:show:a.wav" sets the
// fallback show sound.
void GenericListSelectionManager::LoadSoundTable()
{
    const std::optional<std::string> table = host_.ListSoundTable();
    if (!table)
        return;
    for (const std::string& entry : Split(*table, '|'))
    {
        if (entry.empty())
            continue;
        std::vector<std::string> fields;
        for (std::string& field : Split(entry, ':'))
            if (!field.empty())
                fields.push_back(std::move(field));
        // Pads short entries with empty strings so that fields[1] to fields[3] can be read without
        // a check, and cuts off extra fields.
        fields.resize(4);
        const std::string& kind = fields[1];
        // The first entry of a key wins.
        if (kind == "show")
            showSounds_.emplace(fields[0], fields[2]);
        else if (kind == "hide")
            hideSounds_.emplace(fields[0], fields[2]);
        else if (kind == "action")
            actionSounds_.emplace(std::make_pair(fields[0], fields[2]), fields[3]);
    }
}

void GenericListSelectionManager::PlaySound(const std::map<std::string, std::string>& sounds)
{
    const std::string file = SoundFor(sounds, listKey_);
    if (!file.empty())
        host_.PlaySound(file);
}

// Call it after a list has been filled, since the show sound depends on listKey_ and on the table
// loaded with that list.
void GenericListSelectionManager::ShowList()
{
    // Starting at row 0 lets Enter or OK pick the first choice before any row has been selected.
    selectedRow_ = 0;
    if (keyCatcher_ == nullptr && enterEnabled_)
        keyCatcher_ = std::make_unique<EnterCatcher>(*this);
    if (keyCatcher_ != nullptr && host_.KeyReceiver() != keyCatcher_.get())
        host_.SetKeyReceiver(keyCatcher_.get());
    kit_.EmitFlag("listselection_visible", true);
    PlaySound(showSounds_);
}

// Sends no answer; the choosing methods call Act first and then this. The choices and the key
// remain until the next Reset or list, and the hide sound is looked up by that key.
void GenericListSelectionManager::HideList()
{
    host_.SetKeyReceiver(nullptr);
    kit_.EmitFlag("listselection_visible", false);
    PlaySound(hideSounds_);
}

// An empty choice does nothing, which ClickButton relies on for a button that carries no choice.
void GenericListSelectionManager::Act(const std::string& choice)
{
    if (choice.empty())
        return;
    std::string file;
    const auto sound = [&](const std::string& key, const std::string& id)
    {
        const auto found = actionSounds_.find({key, id});
        return found != actionSounds_.end() ? found->second : std::string();
    };
    // The most specific sound wins: this list and this choice, then this list's "default" choice,
    // then "default" for both. An empty file name counts as missing and moves on to the next step.
    file = sound(listKey_, choice);
    if (file.empty())
        file = sound(listKey_, kDefault);
    if (file.empty())
        file = sound(kDefault, kDefault);
    if (!file.empty())
        host_.PlaySound(file);
    if (localList_)
        selection_.emit(irr::core::stringw(WidenBytes(choice).c_str()));
    else
        CSMmadelistselection(listKey_, listId_, choice).Send();
}

void GenericListSelectionManager::ChooseSelection()
{
    // The row comes from layout text, so it is checked against the current choices before it is
    // used as an index; a bad row leaves the dialog open.
    if (listKey_.empty() || selectedRow_ < 0 || selectedRow_ >= static_cast<int32_t>(choices_.size()))
        return;
    Act(choices_[selectedRow_]);
    HideList();
}

void GenericListSelectionManager::ChooseListSelection(const irr::core::stringw& row)
{
    selectedRow_ = LeadingNumber(row);
    ChooseSelection();
}

// Only remembers the row; ChooseSelection or Enter acts on it later.
void GenericListSelectionManager::SetListSelection(const irr::core::stringw& row)
{
    selectedRow_ = LeadingNumber(row);
}

// Reverses the layout of ShowButtons: with four choices button 1 is choices_[0], with one to three
// button 2 is. So with three choices button 4 gives choices_[2].
void GenericListSelectionManager::ClickButton(int32_t button)
{
    const int32_t count = static_cast<int32_t>(choices_.size());
    // With one choice, button 3 stops here because 1 < 2, so the index button - 2 below stays
    // inside choices_.
    if (count < button - 1)
        return;
    std::string choice;
    if (count == kButtonCount)
        choice = choices_[button - 1];
    else if (count >= 1 && count <= 3 && button >= 2)
        choice = choices_[button - 2];
    Act(choice);
    HideList();
}

// Uses the same methods as a click, so a change to the button layout in ShowButtons must be
// matched here.
void GenericListSelectionManager::OnEnter()
{
    const size_t count = choices_.size();
    if (count == 0)
        return;
    if (count <= 3)
        ClickButton2();
    else if (count == static_cast<size_t>(kButtonCount))
        ClickButton1();
    else
        ChooseSelection();
}

// The list-choice dialog: the server list's forms (empty, header only, buttons, table), the answers by
// button, Enter and row, client lists, the sound table and the invitation filter.
#include "logic/social/generic_list_selection_manager.h"

#include "logic/social/fake_social_host.h"
#include "net/bufio.h"
#include "net/framing.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Drives the list-choice dialog through a fake host: a test encodes a server payload, feeds it to
// the manager, fires a window slot or the Enter key, then checks the emitted window values and the
// packets sent. The fixture owns all shared state, so packets, values and sounds add up across
// several lists in one test unless cleared. An answer closes the dialog, so another list has to be
// received before the next choice. Client lists take the same path but end in this recorder's slot
// instead of a packet.
class Asker final : public ILogicHandler
{
public:
    void OnChoice(const irr::core::stringw& text) { choices.emplace_back(text.c_str(), text.size()); }
    std::vector<std::wstring> choices;
};
// The connector made here is the OnTestChoiceC the fixture registers, and ShowLocalList finds it
// by the text "OnTestChoice", so both names must stay in step.
QVGUI_SLOT_CONNECTOR(OnTestChoice, Asker, &Asker::OnChoice, const irr::core::stringw&)

// A server list: intro, key, id, then the header and one row per choice (id and cells), then the Enter byte.
std::vector<uint8_t> ServerList(const std::string& key, const std::vector<std::string>& titles,
                                const std::vector<std::vector<std::string>>& rows, bool withHeader = true)
{
    WireBytes bytes;
    bytes.Str("Pick one").Str(key).I32(77);
    // A count of 0 ends the payload at once: no column count, no titles and no Enter byte follow.
    if (!withHeader)
        return bytes.I16(0);
    bytes.I16(static_cast<int16_t>(rows.size() + 1)).I16(static_cast<int16_t>(titles.size())).Str("skipped");
    for (const std::string& title : titles)
        bytes.Str(title);
    for (const std::vector<std::string>& row : rows)
        for (const std::string& field : row)
            bytes.Str(field);
    return bytes.U8(1);
}

// The braces zero the event first, so the fields not set here, such as the modifier flags, are not
// left indeterminate.
irr::SEvent EnterKey()
{
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = irr::KEY_RETURN;
    event.KeyInput.PressedDown = true;
    return event;
}

// Members are built in declaration order: the registry and host must exist before the manager that
// is constructed from them, and the recorder and slot driver come after the manager.
class GenericListSelectionManagerTest : public testing::Test
{
protected:
    GenericListSelectionManagerTest() { registry.AddSlot("OnTestChoice", &qvgui::sharedConnector<OnTestChoiceC>); }

    // Receiving and showing are two steps: a list the manager refuses returns false and is never
    // shown. A short payload throws out of OnListSelection, so ShowList is not reached then
    // either.
    bool Receive(const std::vector<uint8_t>& payload)
    {
        BufIn in(payload);
        const bool shown = manager.OnListSelection(in);
        if (shown)
            manager.ShowList();
        return shown;
    }
    // The answers sent (CSMmadelistselection, type 37).
    std::vector<std::vector<uint8_t>> Answers() const
    {
        std::vector<std::vector<uint8_t>> answers;
        // Packets of other types are skipped and the header is cut off, so the result compares
        // directly with the bodies Answer builds.
        for (const std::vector<uint8_t>& packet : capture.Packets())
            if (ReadPacketHeader(packet.data()).type == 37)
                answers.emplace_back(packet.begin() + kPacketHeaderSize, packet.end());
        return answers;
    }
    // An answer repeats the list's key and id and names the choice by its id field, not by the
    // text shown: "yes" rather than "Yes".
    static std::vector<uint8_t> Answer(const std::string& key, int32_t id, const std::string& choice)
    {
        return WireBytes().Str(key).I32(id).Str(choice);
    }
    void PressEnter()
    {
        // A fatal assertion leaves only this helper, not the calling test, but it keeps the null
        // receiver from being dereferenced.
        ASSERT_NE(host.keyReceiver, nullptr);
        host.keyReceiver->OnEvent(EnterKey());
    }

    PacketCapture capture;
    qvgui::BindingRegistry registry;
    FakeSocialHost host;
    GenericListSelectionManager manager{registry, host};
    RecordingHolder values{registry, GenericListSelectionManager::kName, GenericListSelectionManager::Window().ValueNames()};
    SlotDriver slots{registry, manager};
    Asker asker;
};

TEST_F(GenericListSelectionManagerTest, DeclaresItsValuesAndSlots)
{
    EXPECT_TRUE(values.Unbound().empty());
    EXPECT_NE(registry.FindSignal({GenericListSelectionManager::kName, "table_choice_addcolumn"}), nullptr);
    // The exact count makes this test fail when a slot is added or removed, until the number is
    // updated.
    EXPECT_EQ(GenericListSelectionManager::Window().slots.size(), 8u);
}

// A row count of 0 differs from a header without choices: here the table and the OK button stay
// visible, while a count of 1 hides both.
TEST_F(GenericListSelectionManagerTest, NoRowsShowsTheIntroWithTheEmptyTable)
{
    ASSERT_TRUE(Receive(ServerList("groupinvite", {}, {}, false)));
    EXPECT_EQ(values.Last("static_intro_text"), L"Pick one");
    EXPECT_EQ(values.Last("table_choice_visible"), L"true");
    EXPECT_EQ(values.Last("click_button_ok_visible"), L"true");
    EXPECT_EQ(values.Last("listselection_visible"), L"true");
    EXPECT_EQ(manager.listId(), 77);
}

TEST_F(GenericListSelectionManagerTest, AHeaderAloneHidesTableAndButtons)
{
    ASSERT_TRUE(Receive(ServerList("k", {"Answer"}, {})));
    EXPECT_EQ(values.Last("table_choice_visible"), L"false");
    EXPECT_EQ(values.Last("click_button_ok_visible"), L"false");
    EXPECT_EQ(values.Last("click_button_cancel_visible"), L"false");
    for (const char* button : {"click_button_1_visible", "click_button_2_visible", "click_button_3_visible",
                               "click_button_4_visible"})
        EXPECT_EQ(values.Last(button), L"false") << button;
    // Enter with nothing to choose does nothing.
    PressEnter();
    EXPECT_TRUE(Answers().empty());
}

TEST_F(GenericListSelectionManagerTest, YesAndNoBecomeButtonsTwoAndThreeAndEnterSaysYes)
{
    ASSERT_TRUE(Receive(ServerList("groupinvite", {"Answer"}, {{"yes", "Yes"}, {"no", "No"}})));
    EXPECT_EQ(host.columns, (std::vector<std::string>{"Answer"}));
    // The table text holds only the visible cells, each followed by a bar; the ids "yes" and "no"
    // are left out.
    EXPECT_EQ(values.Last("table_choice_text"), L"Yes|No|");
    EXPECT_EQ(values.Last("click_button_2_text"), L"Yes");
    EXPECT_EQ(values.Last("click_button_3_text"), L"No");
    EXPECT_EQ(values.Last("click_button_2_visible"), L"true");
    EXPECT_EQ(values.Last("click_button_1_visible"), L"false");
    EXPECT_EQ(values.Last("click_button_4_visible"), L"false");
    PressEnter();
    EXPECT_EQ(Answers(), (std::vector<std::vector<uint8_t>>{Answer("groupinvite", 77, "yes")}));
    // Closing takes the key catcher away.
    EXPECT_EQ(host.keyReceiver, nullptr);
    EXPECT_EQ(values.Last("listselection_visible"), L"false");
}

TEST_F(GenericListSelectionManagerTest, ButtonsPickTheChoiceBehindThem)
{
    struct Case
    {
        size_t choices;
        int button;
        const char* sent; // nullptr: nothing sent
        bool closes;
    };
    // One to three choices start at button 2, so with three, button 4 sends c3. Only a fourth
    // choice moves the start to button 1, and button 4 then sends c4. With two choices, button 1
    // closes without an answer and button 4 does nothing.
    const Case cases[] = {
        {2, 4, nullptr, false}, {2, 3, "c2", true}, {2, 1, nullptr, true}, {1, 2, "c1", true},
        {4, 1, "c1", true},     {4, 4, "c4", true}, {3, 4, "c3", true},
    };
    for (const Case& c : cases)
    {
        std::vector<std::vector<std::string>> rows;
        for (size_t i = 1; i <= c.choices; ++i)
            rows.push_back({"c" + std::to_string(i), "Choice " + std::to_string(i)});
        capture.Clear();
        values.Clear();
        ASSERT_TRUE(Receive(ServerList("k", {"Answer"}, rows)));
        values.Clear();
        ASSERT_TRUE(slots.Fire("ClickButton" + std::to_string(c.button)));
        const auto answers = Answers();
        if (c.sent == nullptr)
            EXPECT_TRUE(answers.empty()) << c.choices << " " << c.button;
        else
            EXPECT_EQ(answers, (std::vector<std::vector<uint8_t>>{Answer("k", 77, c.sent)})) << c.choices << " " << c.button;
        EXPECT_EQ(values.Last("listselection_visible"), c.closes ? L"false" : L"<none>") << c.choices << " " << c.button;
    }
}

// Five choices are one more than the four buttons can hold, so the table and OK button are used.
// The rows carry three fields for two titles, the first being the id.
TEST_F(GenericListSelectionManagerTest, FiveChoicesKeepTheTableAndEnterTakesTheSelectedRow)
{
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({"id" + std::to_string(i), "Name " + std::to_string(i), std::to_string(i * 10)});
    ASSERT_TRUE(Receive(ServerList("k", {"Name", "Level"}, rows)));
    EXPECT_EQ(values.Last("table_choice_visible"), L"true");
    EXPECT_EQ(values.Last("click_button_ok_visible"), L"true");
    EXPECT_EQ(values.Last("table_choice_text"), L"Name 0|0|Name 1|10|Name 2|20|Name 3|30|Name 4|40|");
    // No row was selected beforehand, so Enter takes the first one, id0.
    PressEnter();
    ASSERT_TRUE(Receive(ServerList("k", {"Name", "Level"}, rows)));
    ASSERT_TRUE(slots.Text("SetListSelection", L"3"));
    ASSERT_TRUE(slots.Fire("ChooseSelection"));
    ASSERT_TRUE(Receive(ServerList("k", {"Name", "Level"}, rows)));
    // The row is read from the leading digits, so "4th" picks row 4, counted from zero, and sends
    // id4.
    ASSERT_TRUE(slots.Text("ChooseListSelection", L"4th"));
    // A row beyond the list does nothing and leaves the dialog open.
    ASSERT_TRUE(Receive(ServerList("k", {"Name", "Level"}, rows)));
    values.Clear();
    ASSERT_TRUE(slots.Text("ChooseListSelection", L"9"));
    EXPECT_EQ(values.Last("listselection_visible"), L"<none>");
    EXPECT_EQ(Answers(), (std::vector<std::vector<uint8_t>>{Answer("k", 77, "id0"), Answer("k", 77, "id3"),
                                                            Answer("k", 77, "id4")}));
}

TEST_F(GenericListSelectionManagerTest, ShortPayloadsThrowAndCountsSizeNothing)
{
    std::vector<uint8_t> list = ServerList("k", {"A"}, {{"x", "X"}});
    list.pop_back(); // no Enter byte
    EXPECT_THROW(Receive(list), std::string);
    // A row count far beyond the bytes ends the message as too short.
    std::vector<uint8_t> huge = WireBytes().Str("i").Str("k").I32(1).I16(32000).I16(32000).Str("s");
    EXPECT_THROW(Receive(huge), std::string);
    // Choice texts are shown as they are.
    ASSERT_TRUE(Receive(ServerList("k", {"A"}, {{"x", "%s%n"}})));
    EXPECT_EQ(values.Last("click_button_2_text"), L"%s%n");
}

TEST_F(GenericListSelectionManagerTest, AClientListAnswersItsSlotAndSendsNothing)
{
    ASSERT_TRUE(manager.ShowLocalList("Buy?", "fullserviceclass", {"Answer"}, {{"Yes", {"Yes"}}, {"No", {"No"}}},
                                      &asker, "OnTestChoice"));
    manager.ShowList();
    // A client list has no server id and reports -1.
    EXPECT_EQ(manager.listId(), -1);
    ASSERT_TRUE(slots.Fire("ClickButton3"));
    EXPECT_EQ(asker.choices, (std::vector<std::wstring>{L"No"}));
    EXPECT_TRUE(capture.Packets().empty());
    // A new list disconnects the old asker.
    ASSERT_TRUE(Receive(ServerList("k", {"A"}, {{"x", "X"}})));
    // The click answers the server list now, so the asker must still hold only its earlier "No".
    ASSERT_TRUE(slots.Fire("ClickButton2"));
    EXPECT_EQ(asker.choices.size(), 1u);
}

TEST_F(GenericListSelectionManagerTest, SoundsComeFromTheTableWithDefaultFallbacks)
{
    // Entries are separated by bars and their fields by colons: key, event, then for an action the
    // choice id, then the sound file. The first match wins, so second.wav is never played, and the
    // empty entry and "bad" are passed over.
    host.soundTable = "default:show:open.wav|default:hide:close.wav|teaminvite:show:team.wav|"
                      "teaminvite:show:second.wav|default:action:default:pick.wav|teaminvite:action:yes:yes.wav||bad";
    ASSERT_TRUE(Receive(ServerList("teaminvite", {"A"}, {{"yes", "Yes"}, {"no", "No"}})));
    ASSERT_TRUE(slots.Fire("ClickButton2"));
    ASSERT_TRUE(Receive(ServerList("other", {"A"}, {{"yes", "Yes"}, {"no", "No"}})));
    ASSERT_TRUE(slots.Fire("ClickButton3"));
    // Each dialog plays show, action and hide in that order. "teaminvite" has no hide entry and
    // falls back to close.wav; "other" has no entries, so all three of its sounds are the
    // defaults.
    EXPECT_EQ(host.sounds, (std::vector<std::string>{"team.wav", "yes.wav", "close.wav", "open.wav", "pick.wav",
                                                     "close.wav"}));
    host.sounds.clear();
    host.soundTable.reset();
    ASSERT_TRUE(Receive(ServerList("other", {"A"}, {{"yes", "Yes"}})));
    ASSERT_TRUE(slots.Fire("ClickButton2"));
    EXPECT_TRUE(host.sounds.empty());
}

TEST_F(GenericListSelectionManagerTest, IgnoredInvitationsAreDroppedAfterTheReset)
{
    ASSERT_TRUE(Receive(ServerList("k", {"A"}, {{"x", "X"}})));
    host.ignoreInvites = true;
    // The filter goes by key: both invitation keys are refused, while "other" still gets through
    // with the same setting.
    EXPECT_FALSE(Receive(ServerList("teaminvite", {"A"}, {{"y", "Y"}})));
    EXPECT_FALSE(Receive(ServerList("groupinvite", {"A"}, {{"y", "Y"}})));
    // The refused list has already replaced the old one: its key is stored, but the intro and
    // choices are empty, so nothing of list "k" can still be answered.
    EXPECT_EQ(values.Last("static_intro_text"), L"");
    EXPECT_EQ(manager.listKey(), "groupinvite");
    EXPECT_TRUE(manager.choices().empty());
    EXPECT_TRUE(Receive(ServerList("other", {"A"}, {{"y", "Y"}})));
}

} // namespace

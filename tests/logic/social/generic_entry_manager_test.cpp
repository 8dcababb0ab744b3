// The shared prompts: ids, the dialog's names and placement, OK, Cancel and the reaping of answered
// prompts, and the quantity prompt's start amount.
#include "logic/social/generic_entry_manager.h"

#include "logic/social/fake_social_host.h"
#include "messages/prompts/prompt_messages.h"
#include "net/bufio.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A window that asks: its named slot takes the typed text.
class Asker final : public ILogicHandler
{
public:
    // Built from pointer and length, so the answer is an own copy and an empty text still counts
    // as one entry.
    void OnAnswer(const irr::core::stringw& text) { answers.emplace_back(text.c_str(), text.size()); }
    std::vector<std::wstring> answers;
};
QVGUI_SLOT_CONNECTOR(OnTestAnswer, Asker, &Asker::OnAnswer, const irr::core::stringw&)

// Records what a prompt emits on each of its values, by value.
struct EntryProbe : qvgui::SlotHolder
{
    // Each handler prefixes its text and all write into one log, so the order across different
    // signals can be compared.
    void Multiline(const irr::core::stringw& text) { log.push_back(L"multiline " + std::wstring(text.c_str())); }
    void Caption(const irr::core::stringw& text) { log.push_back(L"caption " + std::wstring(text.c_str())); }
    void Entry(const irr::core::stringw& text) { log.push_back(L"entry " + std::wstring(text.c_str())); }
    // Written as left, top, right, bottom.
    void Dialog(const irr::core::recti& r)
    {
        log.push_back(L"dialog " + std::to_wstring(r.UpperLeftCorner.X) + L"," + std::to_wstring(r.UpperLeftCorner.Y) +
                      L"," + std::to_wstring(r.LowerRightCorner.X) + L"," + std::to_wstring(r.LowerRightCorner.Y));
    }
    void Focus() { log.push_back(L"focus"); }
    std::vector<std::wstring> log;
};
// Each macro makes a connector type, its name with a C added, tied to one payload type. That
// payload has to match the signal's, as the rectangle does for the dialog's position.
QVGUI_SLOT_CONNECTOR(ProbeMultiline, EntryProbe, &EntryProbe::Multiline, const irr::core::stringw&)
QVGUI_SLOT_CONNECTOR(ProbeCaption, EntryProbe, &EntryProbe::Caption, const irr::core::stringw&)
QVGUI_SLOT_CONNECTOR(ProbeEntry, EntryProbe, &EntryProbe::Entry, const irr::core::stringw&)
QVGUI_SLOT_CONNECTOR(ProbeDialog, EntryProbe, &EntryProbe::Dialog, const irr::core::recti&)
QVGUI_SLOT_CONNECTOR(ProbeFocus, EntryProbe, &EntryProbe::Focus)

class GenericEntryManagerTest : public testing::Test
{
protected:
    // Slots are found by name when a prompt opens or a binding is made, so they have to be in the
    // registry before the first test opens anything.
    GenericEntryManagerTest()
    {
        registry.AddSlot("OnTestAnswer", &qvgui::sharedConnector<OnTestAnswerC>);
        const qvgui::NamedSlot probes[] = {qvgui::slotOf<ProbeMultilineC>(), qvgui::slotOf<ProbeCaptionC>(),
                                           qvgui::slotOf<ProbeEntryC>(), qvgui::slotOf<ProbeDialogC>(),
                                           qvgui::slotOf<ProbeFocusC>()};
        registry.AddSlots(probes);
    }

    // The new prompt is the last entry, and the reference stays good while it is unanswered.
    // Opening another removes answered ones, so do not use a reference to an answered prompt after
    // the next Open.
    GenericEntry& Open(int32_t lines = 1, int32_t width = 270, const std::wstring& text = L"initial")
    {
        manager.OpenEntry(L"Caption", text, &asker, "OnTestAnswer", lines, width);
        return *manager.entries().back();
    }
    qvgui::BindingRegistry registry;
    FakeSocialHost host;
    GenericEntryManager manager{registry, host};
    Asker asker;
};

TEST_F(GenericEntryManagerTest, IdsCountEveryPromptAndNameTheDialogAndItsHolder)
{
    GenericEntry& first = Open();
    EXPECT_EQ(first.id(), 101);
    EXPECT_EQ(first.dialogName(), L"GenericEntryDialog*|101");
    EXPECT_EQ(first.holderName(), "GenericEntry101");
    EXPECT_TRUE(registry.HasHolder("GenericEntry101"));
    // Cancelling destroys the dialog but does not give its number back: the next prompt is 102.
    SlotDriver(registry, first).Fire("OnEntryCancel");
    EXPECT_EQ(Open().id(), 102);
    EXPECT_EQ(host.calls, (std::vector<std::wstring>{L"create GenericEntryDialog*|101",
                                                     L"destroy GenericEntryDialog*|101",
                                                     L"create GenericEntryDialog*|102"}));
}

TEST_F(GenericEntryManagerTest, LinesAndWidthGiveTheInputAndItsMode)
{
    struct Case
    {
        int32_t lines;
        int32_t width;
        const wchar_t* multiline;
        irr::core::recti input;
    };
    // Zero lines get the same rectangle as one. Ten lines give an input 270 high and one line
    // gives 30, so the height is not a fixed amount per line. At width 270 the right edge is 220,
    // but at 700 it is the full width.
    const Case cases[] = {
        {1, 270, L"false", {2, 30, 220, 60}},
        {0, 270, L"true", {2, 30, 220, 60}},
        {10, 270, L"true", {2, 30, 220, 300}},
        {15, 700, L"true", {2, 80, 700, 450}},
    };
    for (const Case& c : cases)
    {
        GenericEntry& entry = Open(c.lines, c.width);
        EXPECT_EQ(entry.inputRect(), c.input) << c.lines;
        // The dialog ends where its input ends, so its height equals the input's bottom edge, for
        // example 60 for a single line.
        EXPECT_EQ(entry.dialogRect().getHeight(), c.input.LowerRightCorner.Y) << c.lines;
    }
}

TEST_F(GenericEntryManagerTest, TheDialogOpensAtTheCursorInsideTheRoot)
{
    // The dialog is 270 by 60. Its left edge is pulled back to 1920 - 270 = 1650, while 1000 + 60
    // still fits into 1080 and the top stays at the cursor.
    host.mouse = irr::core::position2di(1900, 1000);
    EXPECT_EQ(Open().dialogRect(), irr::core::recti(1650, 1000, 1920, 1060));
    // Now only the height overflows: the top moves up to 1080 - 60 = 1020 and the left edge stays
    // at 100.
    host.mouse = irr::core::position2di(100, 1050);
    EXPECT_EQ(Open().dialogRect(), irr::core::recti(100, 1020, 370, 1080));
    host.mouse = irr::core::position2di(10, 20);
    EXPECT_EQ(Open().dialogRect(), irr::core::recti(10, 20, 280, 80));
}

TEST_F(GenericEntryManagerTest, OkDeliversTheTextOnceAndCancelDeliversNothing)
{
    GenericEntry& first = Open(1, 270, L"initial");
    SlotDriver driver(registry, first);
    // The input's setText reports the initial text back, as the edit box does.
    ASSERT_TRUE(driver.Text("OnEntryChange", L"initial"));
    ASSERT_TRUE(driver.Fire("OnEntryOk"));
    // The second OK on the same prompt still finds its slot but must deliver nothing, so a double
    // click cannot answer twice.
    ASSERT_TRUE(driver.Fire("OnEntryOk"));
    EXPECT_EQ(asker.answers, (std::vector<std::wstring>{L"initial"}));
    EXPECT_TRUE(first.finished());

    GenericEntry& second = Open();
    SlotDriver secondDriver(registry, second);
    // Clearing the input is an answer too: OK delivers the empty text instead of dropping it or
    // falling back to the initial one.
    ASSERT_TRUE(secondDriver.Text("OnEntryChange", L""));
    ASSERT_TRUE(secondDriver.Fire("OnEntryOk"));
    EXPECT_EQ(asker.answers, (std::vector<std::wstring>{L"initial", L""}));

    GenericEntry& third = Open();
    SlotDriver thirdDriver(registry, third);
    // Text is typed first, so the unchanged count shows that cancelling discards it.
    ASSERT_TRUE(thirdDriver.Text("OnEntryChange", L"typed"));
    ASSERT_TRUE(thirdDriver.Fire("OnEntryCancel"));
    EXPECT_EQ(asker.answers.size(), 2u);

    // A slot of another payload, or none at all, answers nobody.
    manager.OpenEntry(L"c", L"t", &asker, "NoSuchSlot", 1, 270);
    // The slot name is valid here and only the receiver is null, while the prompt before has a
    // receiver but an unknown slot.
    manager.OpenEntry(L"c", L"t", nullptr, "OnTestAnswer", 1, 270);
    // Neither of the two has been answered, so both are still the last entries. Both take text and
    // OK without a crash although nobody is connected.
    for (size_t i = manager.entries().size() - 2; i < manager.entries().size(); ++i)
    {
        SlotDriver each(registry, *manager.entries()[i]);
        each.Text("OnEntryChange", L"x");
        each.Fire("OnEntryOk");
    }
    EXPECT_EQ(asker.answers.size(), 2u);
}

TEST_F(GenericEntryManagerTest, EmitsModeCaptionTextPlacementAndFocusInOrder)
{
    // Bound by name before the prompt opens, as a layout's elements are: the bindings wait for the values.
    EntryProbe probe;
    // The registry keeps the probe by address, so it is removed at the end of the test, before the
    // local probe is destroyed.
    registry.AddHolder("Probe", &probe);
    const std::pair<const char*, const char*> bindings[] = {{"setMultiline", "ProbeMultiline"},
                                                            {"caption_text", "ProbeCaption"},
                                                            {"entry_text", "ProbeEntry"},
                                                            {"dialog_relative_position", "ProbeDialog"},
                                                            {"entry_focus", "ProbeFocus"}};
    for (const auto& [value, slot] : bindings)
        registry.ConnectByName({"GenericEntry101", value}, {"Probe", slot}, true);
    // The first prompt gets id 101, the name used in the bindings. Opened at 40,50 with a size of
    // 270 by 60 it reaches to 310,110.
    host.mouse = irr::core::position2di(40, 50);
    Open(1, 270, L"hello");
    // The mode comes before the text and the focus last, when the dialog has its content and its
    // place.
    EXPECT_EQ(probe.log, (std::vector<std::wstring>{L"multiline false", L"caption Caption", L"entry hello",
                                                    L"dialog 40,50,310,110", L"focus"}));
    registry.RemoveHolder("Probe", &probe);
}

TEST_F(GenericEntryManagerTest, AnsweredPromptsGoAtTheNextOpen)
{
    for (int i = 0; i < 4; ++i)
        Open();
    // Prompts 101 to 103 are answered and 104 stays open.
    for (int i = 0; i < 3; ++i)
        manager.entries()[i]->OnEntryOk();
    // Answering only marks a prompt, so all four are still held. It is thus not destroyed while
    // its own OK handler is running.
    EXPECT_EQ(manager.entries().size(), 4u);
    // Removes the three answered prompts and adds 105, which leaves 104 and 105 in their order.
    Open();
    ASSERT_EQ(manager.entries().size(), 2u);
    EXPECT_EQ(manager.entries()[0]->id(), 104);
    EXPECT_EQ(manager.entries()[1]->id(), 105);
    // The holders of reaped prompts are gone from the registry.
    EXPECT_FALSE(registry.HasHolder("GenericEntry101"));
    EXPECT_TRUE(registry.HasHolder("GenericEntry104"));
}

TEST_F(GenericEntryManagerTest, QuantityPromptStartsAtTheTextsNumberAndKeepsNoEntry)
{
    // The start amount is parsed from the text: "none" has no number and gives 0, while "  -42x"
    // skips the blanks, stops at the x and gives -42.
    manager.OpenQuantityEntry(L"Move how many?", L"0", &asker, "OnTestAnswer", L"Transfer", 0, 5000);
    manager.OpenQuantityEntry(L"Move how many?", L"none", &asker, "OnTestAnswer", L"Transfer", 0, 5000);
    manager.OpenQuantityEntry(L"Move how many?", L"  -42x", &asker, "OnTestAnswer", L"Transfer", -100, 5000);
    EXPECT_EQ(host.quantity, (std::vector<std::wstring>{L"Move how many?|0|0|5000|Transfer",
                                                        L"Move how many?|0|0|5000|Transfer",
                                                        L"Move how many?|-42|-100|5000|Transfer"}));
    // These prompts go to the host's own quantity dialog, so they neither count as running nor
    // leave an entry behind.
    EXPECT_EQ(manager.runningCount(), 0);
    EXPECT_TRUE(manager.entries().empty());
    // Too large for 32 bits, so it is held at the largest int32_t value and does not wrap around.
    EXPECT_EQ(ParseInitialAmount(L"99999999999"), 2147483647);
}

// The object XML editor of the server's prompt answers to the manager's own named slot.
TEST_F(GenericEntryManagerTest, TheXmlEditorsOkReachesTheManagersSlotAndSendsTheEditedText)
{
    // Set up before the OK click, since that click is what sends the packet.
    PacketCapture capture;
    const std::vector<uint8_t> payload = WireBytes().I32(600).Str("<sob/>");
    BufIn in(payload);
    // The message has to be read first: its id 600 is in none of OpenEntry's arguments, yet the
    // answer must carry it.
    SCMsobxml asked(in);
    // The manager is passed as the receiver of its own prompt, so OK reaches one of its slots
    // through the same lookup by name that serves other windows.
    manager.OpenEntry(L"Spaceobject Xml", L"<sob/>", &manager, SCMsobxml::kOkSlot, SCMsobxml::kLines,
                      SCMsobxml::kWidth);
    SlotDriver driver(registry, *manager.entries().back());
    ASSERT_TRUE(driver.Text("OnEntryChange", L"<sob name=\"x\"/>"));
    ASSERT_TRUE(driver.Fire("OnEntryOk"));
    // The answer has the layout of the request, the id and then the text, but with the edited text
    // in place of the original.
    const std::vector<uint8_t> setXml = WireBytes().I32(600).Str("<sob name=\"x\"/>");
    const std::vector<std::vector<uint8_t>> packets = capture.Packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(ReadPacketHeader(packets[0].data()).type, 53);
    EXPECT_EQ(capture.Payloads()[0], setXml);
}

} // namespace

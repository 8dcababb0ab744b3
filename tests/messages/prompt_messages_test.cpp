// The prompts the server opens (text, credits, lists, an object's XML), the story box and the modal
// message, through the dispatcher: what each shows, and the answers sent back.
#include "game/game_status.h"
#include "messages/message_hooks.h"
#include "messages/prompts/prompt_messages.h"
#include "messages/recording_managers.h"
#include "model/objects/space_object.h"
#include "services/message_box.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The first five are types the tests dispatch as if the server had sent them. kMadeTextEntry and
// kSetSobXml are the answers that go back, compared with the packets in harness_.Sent().
constexpr uint8_t kListSelection = 41;
constexpr uint8_t kTextEntry = 42;
constexpr uint8_t kSobXml = 57;
constexpr uint8_t kStoryBox = 153;
constexpr uint8_t kModalMsg = 189;
constexpr uint8_t kMadeTextEntry = 38;
constexpr uint8_t kSetSobXml = 53;

using Calls = std::vector<std::string>;
using Cuts = std::vector<size_t>;
using Packets = std::vector<std::vector<uint8_t>>;

// Builds a packet in the form harness_.Sent() lists it, the type byte followed by the payload:
// type 38 with the payload {1, 2} gives {38, 1, 2}.
std::vector<uint8_t> Sent(uint8_t type, const std::vector<uint8_t>& payload)
{
    // The braces matter: they make a vector holding the one byte type, where parentheses would
    // make a vector of that many zero bytes.
    std::vector<uint8_t> message{type};
    message.insert(message.end(), payload.begin(), payload.end());
    return message;
}

// Answers every box as told and records what it showed.
class AnsweringBoxes : public MessageBoxPresenter
{
public:
    // Installs itself as the presenter in use and keeps the one it replaced. The destructor puts
    // that one back, so the global pointer does not outlive this object.
    AnsweringBoxes() : previous_(SetMessageBoxPresenter(this)) {}
    ~AnsweringBoxes() override { SetMessageBoxPresenter(previous_); }

    // Plain boxes are answered with OK whatever the answer field says, since that field steers the
    // text input box alone. The number at the end of the line is the button value of the request.
    int32_t Show(const MessageBoxRequest& request) override
    {
        MessageHarness::RecordCall("box '" + NarrowForLog(request.caption) + "' " + NarrowForLog(request.text) + " " +
                                   std::to_string(request.buttons));
        return kMessageBoxAnsweredOk;
    }
    int32_t ShowTextInput(const TextInputBoxRequest& request, std::wstring& entered) override
    {
        MessageHarness::RecordCall("text box '" + NarrowForLog(request.caption) + "' '" +
                                   NarrowForLog(request.message) + "' '" + NarrowForLog(request.initialText) + "'");
        // The entered text is written on OK only. After a cancel or a close the caller's string
        // stays as it was, and the return value alone tells the caller what happened.
        if (answer == kMessageBoxAnsweredOk)
            entered = typed;
        return answer;
    }

    // Tests change these two between dispatches: answer is what the text box returns, typed is
    // what it hands back when that is OK.
    int32_t answer = kMessageBoxAnsweredOk;
    std::wstring typed;

private:
    MessageBoxPresenter* previous_;
};

// The quantity prompt the HUD would open: the last one's answer, kept until the test closes it.
struct OpenPrompt
{
    QuantityPrompt prompt;
    // Takes whether the prompt was confirmed and the amount. Keeping it lets a test answer after
    // the dispatch has returned, as a player would.
    std::function<void(bool, uint64_t)> done;
};
// The hook set in SetUp captures nothing and reaches the fixture's prompt_ through this pointer.
// It is valid from SetUp to TearDown, which sets it back to null.
OpenPrompt* lastPrompt = nullptr;

class PromptMessagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        lastPrompt = &prompt_;
        // The hook records the prompt and stores its callback without calling it, so a test can
        // check that nothing is sent before the answer. A second prompt overwrites the first one's
        // callback.
        GetServerMessageHooks().openQuantityEntry = [](const QuantityPrompt& prompt,
                                                       std::function<void(bool, uint64_t)> done)
        {
            MessageHarness::RecordCall("quantity '" + NarrowForLog(prompt.prompt) + "' " +
                                       std::to_string(prompt.limit) + " " + NarrowForLog(prompt.unit) + " " +
                                       NarrowForLog(prompt.confirm));
            *lastPrompt = {prompt, std::move(done)};
        };
    }
    void TearDown() override { lastPrompt = nullptr; }

    // A ship named name owned by the player with that id.
    void AddOwnedShip(int32_t id, int32_t owner, const std::string& name)
    {
        auto* ship = new SpaceObject();
        ship->SetId(id);
        ship->m_ownerId = owner;
        ship->m_name = name;
        addSob(ship);
    }

    MessageHarness harness_;
    // Declared after harness_ and therefore destroyed before it, so the previous presenter is back
    // in place while the harness still exists.
    AnsweringBoxes boxes_;
    OpenPrompt prompt_;
};

} // namespace

TEST_F(PromptMessagesTest, ATextPromptAnsweredSendsTheTextAndACancelledOneNothing)
{
    // The strings are the kind, the caption and the initial text, followed by a 32-bit id. The
    // byte E9 lies outside ASCII and shows as '?' in the recorded line, but the answer below must
    // carry it as that same single byte.
    const std::vector<uint8_t> rename = WireBytes().Str("rename").Str("Name your ship").Str("Old\xE9").I32(9);
    boxes_.typed = L"Nova\xE9";
    harness_.Dispatch(kTextEntry, rename);
    EXPECT_EQ(harness_.TakeCalls(), Calls{"text box 'Name your ship' '' 'Old?'"});
    // The answer repeats the kind and puts the id before the text, whereas the prompt has the id
    // last.
    EXPECT_EQ(harness_.Sent(), Packets{Sent(kMadeTextEntry, WireBytes().Str("rename").I32(9).Str("Nova\xE9"))});

    boxes_.typed = L"";
    harness_.Dispatch(kTextEntry, rename);
    // Cancelling and closing without an answer are separate values, and neither may send. The
    // count therefore stays at 2: the answer "Nova" with its accented letter, and the empty text
    // confirmed just before this loop.
    for (const int32_t answer : {kMessageBoxAnsweredCancel, kMessageBoxClosedWithoutAnswer})
    {
        boxes_.answer = answer;
        harness_.Dispatch(kTextEntry, rename);
    }
    EXPECT_EQ(harness_.Sent().size(), 2u) << "only the empty text confirmed is sent";
    EXPECT_EQ(harness_.Sent().back(), Sent(kMadeTextEntry, WireBytes().Str("rename").I32(9).Str("")));
    // Drops the lines of the three prompts shown since the last take, so the final check sees only
    // what the cut prompts record.
    harness_.TakeCalls();
    EXPECT_EQ(harness_.CutsNotRefused(kTextEntry, rename), Cuts{});
    EXPECT_EQ(harness_.Calls(), Calls{}) << "a cut prompt shows nothing";
}

TEST_F(PromptMessagesTest, CreditPromptsNameTheOwnerAndSendOnlyAConfirmedAmount)
{
    // The player's own credits become the limit of the gift prompt, the 25000 in the recorded
    // line.
    PlayerCredits = 25000;
    // The name is looked up by owner. Ship 40 belongs to player 8 and is passed over; player 7
    // owns ships 30 and 50, and the prompt uses the name of 30.
    AddOwnedShip(40, 8, "Other");
    AddOwnedShip(30, 7, "Bob");
    AddOwnedShip(50, 7, "Bob's second");
    // The kind gift leads to the quantity prompt and not to a text box. The 7 is the id of a
    // player, matched with the owner of a ship and not with a ship's id.
    harness_.Dispatch(kTextEntry, WireBytes().Str("gift").Str("").Str("").I32(7));
    EXPECT_EQ(harness_.TakeCalls(), Calls{"quantity 'Give how many credits to Bob?' 25000 credits Send"});
    EXPECT_TRUE(harness_.Sent().empty()) << "nothing until the prompt is answered";
    // A confirmed amount goes out as decimal text in the same kind of packet as a typed text,
    // hence Str("1500") and not a number.
    prompt_.done(true, 1500);
    EXPECT_EQ(harness_.Sent(), Packets{Sent(kMadeTextEntry, WireBytes().Str("gift").I32(7).Str("1500"))});

    harness_.Dispatch(kTextEntry, WireBytes().Str("takecash").Str("").Str("").I32(99));
    // No ship belongs to player 99, so the name is empty and the prompt reads "from ?". Taking is
    // not limited by the player's own credits: the limit is the largest 64-bit unsigned value,
    // 2^64 - 1.
    EXPECT_EQ(harness_.TakeCalls(), Calls{"quantity 'Take how many credits from ?' 18446744073709551615 credits Take"});
    // The amount is not zero here, so it must be the false flag that stops the packet; the next
    // call has the flag true and the amount 0 and tests the other condition.
    prompt_.done(false, 300);
    EXPECT_EQ(harness_.Sent().size(), 1u) << "an unconfirmed prompt sends nothing";
    prompt_.done(true, 0);
    EXPECT_EQ(harness_.Sent().size(), 1u) << "an amount of 0 gives or takes nothing";

    // The box presenter is still installed, so falling back to a text box would leave a line in
    // the calls.
    GetServerMessageHooks().openQuantityEntry = nullptr;
    harness_.Dispatch(kTextEntry, WireBytes().Str("gift").Str("").Str("").I32(7));
    EXPECT_EQ(harness_.Calls(), Calls{}) << "without the GUI no prompt opens, and no text box either";
}

// The list window reads a copy of the payload: whatever it leaves, the message counts as read. Without the
// window the list is passed over.
TEST_F(PromptMessagesTest, AListIsHandedToTheListWindowWhichDecidesWhetherItShows)
{
    // After the title and the kind, the 32-bit and the 16-bit number make 4 + 2 = 6 bytes. The
    // fake window leaves them unread and records them as "+6".
    const std::vector<uint8_t> list = WireBytes().Str("Invite").Str("teaminvite").I32(3).I16(0);
    LogCapture log;
    // The first of four dispatches finds no window and records nothing. The second is read and
    // shown, the third is read but not shown because show is false, and the fourth, an empty
    // payload, adds neither a call nor a log entry.
    harness_.Dispatch(kListSelection, list);
    auto& lists = harness_.AddManager<RecordingGenericListSelectionManager>(
        managers::GenericListSelectionManager::kName);
    harness_.Dispatch(kListSelection, list);
    lists.show = false;
    harness_.Dispatch(kListSelection, list);
    harness_.Dispatch(kListSelection, {});
    EXPECT_EQ(harness_.Calls(), (Calls{"GenericListSelectionManager::OnListSelection Invite teaminvite +6",
                                       "GenericListSelectionManager::ShowList",
                                       "GenericListSelectionManager::OnListSelection Invite teaminvite +6"}));
    EXPECT_EQ(log.Containing(" dropped at byte ").size(), 0u);
    EXPECT_EQ(log.Containing(" too long").size(), 0u);
}

// One edit at a time: the editor's OK (the entry manager's own slot) goes out once, with the object asked
// for last, in the text edited.
TEST_F(PromptMessagesTest, TheXmlEditorAnswersOnceForTheLatestObject)
{
    auto& entry = harness_.AddManager<RecordingGenericEntryManager>(managers::GenericEntryManager::kName);
    harness_.Dispatch(kSobXml, WireBytes().I32(600).Str("<sob id=\"600\"/>"));
    harness_.Dispatch(kSobXml, WireBytes().I32(700).Str("<sob/>"));
    // In both lines the closing 15 and 700 are the lines and the width passed to OpenEntry. That
    // 700 is also the id of the second object is chance; the line for object 600 has it too.
    EXPECT_EQ(harness_.TakeCalls(), (Calls{"GenericEntryManager::OpenEntry Spaceobject Xml|<sob id=\"600\"/>|XmlSobEditOk 15 700",
                                           "GenericEntryManager::OpenEntry Spaceobject Xml|<sob/>|XmlSobEditOk 15 700"}));
    EXPECT_EQ(entry.target, &entry) << "the entry answers to the entry manager's named slot";
    // The first answer goes out for 700, the object asked for last, and uses up the edit. The
    // second finds nothing left to answer, so a single packet is expected.
    SCMsobxml::AnswerEdit(L"<sob name=\"x\xE9\"/>");
    SCMsobxml::AnswerEdit(L"<again/>");
    EXPECT_EQ(harness_.Sent(), Packets{Sent(kSetSobXml, WireBytes().I32(700).Str("<sob name=\"x\xE9\"/>"))});

    // Without the entry window nothing opens; an answer still goes to the latest object.
    MessageHarness::Current().Logic().UnregisterHandler(managers::GenericEntryManager::kName, &entry);
    harness_.Dispatch(kSobXml, WireBytes().I32(800).Str(""));
    // Object 800 was taken note of although no window opened, and an empty text is still an answer
    // that is sent.
    SCMsobxml::AnswerEdit(L"");
    EXPECT_EQ(harness_.Sent().back(), Sent(kSetSobXml, WireBytes().I32(800).Str("")));
    EXPECT_EQ(harness_.CutsNotRefused(kSobXml, WireBytes().I32(800).Str("<x/>")), Cuts{});
}

TEST_F(PromptMessagesTest, AStoryShowsItsFirstPageWithTheButtonsItNeeds)
{
    // No story box is registered yet, so this story records nothing and the calls taken below come
    // from the next one.
    harness_.Dispatch(kStoryBox, WireBytes().I32(1).Str("Alone"));
    auto& box = harness_.AddManager<RecordingStoryBoxManager>(managers::StoryBoxManager::kName);
    // Set away from 0, so that the 0 expected after the dispatch proves that a new story goes back
    // to its first page.
    box.currentPage = 4;
    harness_.Dispatch(kStoryBox, WireBytes().I32(3).Str("One").Str("Two").Str("Three"));
    EXPECT_EQ(harness_.TakeCalls(), (Calls{"StoryBoxManager::ShowText One",
                                           "StoryBoxManager::dialog_storybox_prevbutton_visible false",
                                           "StoryBoxManager::dialog_storybox_nextbutton_visible true"}));
    EXPECT_EQ(box.pages, (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(box.currentPage, 0);
    harness_.Dispatch(kStoryBox, WireBytes().I32(1).Str("Alone"));
    EXPECT_EQ(harness_.TakeCalls(), (Calls{"StoryBoxManager::ShowText Alone",
                                           "StoryBoxManager::dialog_storybox_prevbutton_visible false",
                                           "StoryBoxManager::dialog_storybox_nextbutton_visible false"}));
    for (const int32_t count : {0, -2})
        harness_.Dispatch(kStoryBox, WireBytes().I32(count));
    EXPECT_EQ(harness_.Calls(), Calls{}) << "a story without pages leaves the box closed";
    // Counts of 0 and -2 also leave the pages of the previous story in place.
    EXPECT_EQ(box.pages, std::vector<std::string>{"Alone"});
    // Some of these cuts fall after "One" has arrived whole, so a first page alone must not open
    // the box.
    EXPECT_EQ(harness_.CutsNotRefused(kStoryBox, WireBytes().I32(2).Str("One").Str("Two")), Cuts{});
    EXPECT_EQ(harness_.Calls(), Calls{}) << "a cut story shows nothing";
}

TEST_F(PromptMessagesTest, TheModalMessageShowsTheServersTextWithoutACaption)
{
    // The "%s" has to come through unchanged, which shows that the server's text is not used as a
    // format string.
    harness_.Dispatch(kModalMsg, WireBytes().Str("Sector sealed 50%s"));
    EXPECT_EQ(harness_.TakeCalls(), Calls{"box '' Sector sealed 50%s 1"});
    EXPECT_EQ(harness_.CutsNotRefused(kModalMsg, WireBytes().Str("Sealed")), Cuts{});
    EXPECT_EQ(harness_.Calls(), Calls{});
}

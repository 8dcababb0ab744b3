/*
 * Feeds lines to the chat from its different sources, which are incoming lines, the player's own,
 * system text and event posts, and checks how each is shown. A line passes through the forms for
 * emotes and markers, is cut at line feeds and takes a colour before the fixture's recorder gets
 * it. Some tests connect listeners of their own to see which channel signals go with a line.
 * Settings and the player's level are process-wide and are reset within the test that changes
 * them.
 */
#include "chat_fixture.h"

#include "core/config.h"
#include "game/game_status.h"
#include "services/event_lines.h"

#include "support/scoped_task_manager.h"

#include <thread>

TEST_F(ChatTest, MarkerAndEmoteFormsWithAndWithoutASender)
{
    // The marker turns round brackets into angle ones, and turns the star of an emote into <*>. A
    // line with a sender starts with a space, one without does not.
    const std::wstring marker = L"\u00BB";
    chat_->AddIncomingLine(L"All", L"Ann", irr::video::SColor(chat::kNoColour), marker + L"/me waves");
    chat_->AddIncomingLine(L"All", L"Ann", irr::video::SColor(chat::kNoColour), L"/me waves");
    chat_->AddIncomingLine(L"All", L"Ann", irr::video::SColor(chat::kNoColour), marker + L"shout");
    // Without a space after /me this is no emote and is shown as it was written.
    chat_->AddIncomingLine(L"All", L"Ann", irr::video::SColor(chat::kNoColour), L"/mewaves");
    chat_->AddChatLine(nullptr, irr::video::SColor(chat::kInfoGrey), marker + L"/me waves");
    chat_->AddChatLine(nullptr, irr::video::SColor(chat::kInfoGrey), marker + L"notice");
    chat_->AddChatLine(nullptr, irr::video::SColor(chat::kInfoGrey), L"/me nods");
    // Nothing is left once the emote or the marker is taken off, so no line is shown and the
    // result is 0.
    EXPECT_EQ(chat_->AddChatLine(nullptr, irr::video::SColor(chat::kInfoGrey), L"/me "), 0);
    EXPECT_EQ(chat_->AddChatLine(nullptr, irr::video::SColor(chat::kInfoGrey), marker), 0);
    chat_->AddPlayerLine(L"Trade", L"Me", L"/me sells");

    const uint32_t all = 0xFFCBFF70;
    const uint32_t grey = chat::kInfoGrey;
    EXPECT_EQ(Lines(), (std::vector<ShownLine>{{"All", all, L" <*> Ann waves"},
                                               {"All", all, L" * Ann waves"},
                                               {"All", all, L" <Ann> shout"},
                                               {"All", all, L" (Ann) /mewaves"},
                                               {"", grey, L"<*> waves"},
                                               {"", grey, L"<notice>"},
                                               {"", grey, L"* nods"},
                                               {"Trade", chat::kPlayerWhite, L" * Me sells"}}));
}

TEST_F(ChatTest, ATextIsCutAtItsLineFeedsAndANoColourLineTakesItsChannelsColour)
{
    // The empty piece between the two line feeds counts as a line. It is recorded in grey, so it
    // still carries a token, as the recorder would write colour 0 without one.
    EXPECT_EQ(chat_->DeliverLines(nullptr, irr::video::SColor(chat::kInfoGrey), L"a\n\nb"), 3);
    // kNoColour asks for the channel's own colour, while the next call's grey is kept even though
    // Trade has one.
    EXPECT_EQ(chat_->Printf(L"Trade", irr::video::SColor(chat::kNoColour), L"%s", L"x"), 1);
    chat_->Printf(L"Trade", irr::video::SColor(chat::kInfoGrey), L"y");
    // Server text is an argument: its percent signs are shown, never read as directives.
    chat_->AddChatLine(L"All", irr::video::SColor(chat::kNoColour), L"100% %s %n");
    // A null format gives -1 and shows nothing.
    EXPECT_EQ(chat_->Printf(nullptr, irr::video::SColor(0), nullptr), -1);
    EXPECT_EQ(Lines(), (std::vector<ShownLine>{{"", chat::kInfoGrey, L"a"},
                                               {"", chat::kInfoGrey, L""},
                                               {"", chat::kInfoGrey, L"b"},
                                               {"Trade", 0xFF758EEF, L"x"},
                                               {"Trade", chat::kInfoGrey, L"y"},
                                               {"All", 0xFFCBFF70, L"100% %s %n"}}));
}

TEST_F(ChatTest, TimestampsComeFirstOnlyOnTheFirstPieceOfALine)
{
    Config config;
    // Settings() gives only a const view. The cast is allowed because the Config behind it is a
    // local that is not const.
    const_cast<ClientSettings&>(config.Settings()).timestamps = true;
    PublishConfig(&config);
    chat_->PrintSystem(L"one\ntwo");
    PublishConfig(nullptr);
    ASSERT_EQ(Lines().size(), 2u);
    const std::wstring& first = Lines()[0].text;
    // The time itself changes, so only the shape is checked: 14 characters, with brackets at 0 and
    // 9 and colons at 3 and 6. The length is asserted first because the indexes below depend on
    // it.
    ASSERT_EQ(first.size(), std::wstring(L"[00:00:00] one").size()) << Lines()[0];
    EXPECT_EQ(first[0], L'[');
    EXPECT_EQ(first[3], L':');
    EXPECT_EQ(first[6], L':');
    EXPECT_EQ(first.substr(9), L"] one");
    EXPECT_EQ(Lines()[1].text, L"two");
}

TEST_F(ChatTest, IncomingLinesOpenTheirChannelAndAFirstPrivateMessageMakesItsChannelWithOneSound)
{
    std::vector<std::string> shown;
    struct Listener : sigslot::has_slots<>
    {
        std::vector<std::string>* shown;
        void Shown(chat::ChatChannel* channel)
        {
            shown->emplace_back(channel->name.begin(), channel->name.end());
        }
    } listener;
    listener.shown = &shown;
    chat_->channel_shown.connect(&listener, &Listener::Shown);

    // A sender named like the channel means a private message. The first one makes the channel and
    // plays the sound; the second finds the channel there and stays silent, but still signals that
    // it is shown.
    EXPECT_TRUE(chat_->AddIncomingLine(L"Zed", L"Zed", irr::video::SColor(chat::kNoColour), L"psst"));
    EXPECT_TRUE(chat_->AddIncomingLine(L"Zed", L"Zed", irr::video::SColor(chat::kNoColour), L"again"));
    // Without a sender no channel is made for an unknown name, so the line appears outside any
    // channel and opens none.
    EXPECT_TRUE(chat_->AddIncomingLine(L"Nowhere", L"", irr::video::SColor(chat::kInfoGrey), L"no sender"));
    // Passed in red, this line comes out in the highlight colour.
    EXPECT_TRUE(
        chat_->AddIncomingLine(L"All", L"moderator", irr::video::SColor(chat::kWarningRed), L"rules"));

    const chat::ChatChannel* zed = chat_->FindChannel(L"Zed");
    ASSERT_NE(zed, nullptr);
    EXPECT_EQ(zed->flags, chat::kPrivateChannelFlags);
    EXPECT_EQ(chat_->FindChannel(L"Nowhere"), nullptr);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"NewPM.wav"});
    EXPECT_EQ(shown, (std::vector<std::string>{"Zed", "Zed", "All"}));
    EXPECT_EQ(Lines(), (std::vector<ShownLine>{{"Zed", chat::kPrivateColour, L" (Zed) psst"},
                                               {"Zed", chat::kPrivateColour, L" (Zed) again"},
                                               {"", chat::kInfoGrey, L"no sender"},
                                               {"All", chat::kHighlightColour, L" (moderator) rules"}}));
}

TEST_F(ChatTest, AnIgnoredSendersLineLeavesNoTraceWhateverItsCase)
{
    // The check comes before any other effect: the private line makes no channel and plays no
    // sound. The name matches in any case, as bOB shows.
    chat_->AddIgnored(L"Bob");
    EXPECT_FALSE(chat_->AddIncomingLine(L"Bob", L"Bob", irr::video::SColor(0), L"hi"));
    EXPECT_FALSE(chat_->AddIncomingLine(L"All", L"bOB", irr::video::SColor(0), L"hi"));
    EXPECT_EQ(chat_->FindChannel(L"Bob"), nullptr);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(ChatTest, EventLinesGoToTheEventChannelAndWarningsAlertIt)
{
    struct Alerts : sigslot::has_slots<>
    {
        int alerts = 0;
        int raised = 0;
        void Alert(chat::ChatChannel*) { ++alerts; }
        void Raise(chat::ChatChannel*) { ++raised; }
    } alerts;
    chat_->channel_alert.connect(&alerts, &Alerts::Alert);
    chat_->channel_raised.connect(&alerts, &Alerts::Raise);
    // The format is wide but %hs takes a narrow string, whose byte E9 is shown as the character
    // U+00E9.
    PostEventMessage(L"Docking at %hs", "Station \xE9");
    // The level goes from 19 to 20 between the two warnings. Both alert the channel, but only one
    // raises it; the notice and the message do neither.
    PlayerCharacterLevel = 19;
    PostEventWarning(L"You don't seem to have a %hs any more.", "Laser");
    PlayerCharacterLevel = 20;
    PostEventLine(EventLineKind::Warning, "%s", "Offline.");
    PostEventLine(EventLineKind::Notice, "%d%%", 5);
    PlayerCharacterLevel = 0;
    EXPECT_EQ(alerts.alerts, 2);
    EXPECT_EQ(alerts.raised, 1);
    EXPECT_EQ(Lines(), (std::vector<ShownLine>{
                           {"Event", chat::kInfoGrey, L"Docking at Station \u00E9"},
                           {"Event", chat::kWarningRed, L"You don't seem to have a Laser any more."},
                           {"Event", chat::kWarningRed, L"Offline."},
                           {"Event", chat::kInfoGrey, L"5%"}}));
}

TEST_F(ChatTest, AnEventLineFromAnotherThreadWaitsForTheMainThreadsTurn)
{
    // The task manager has to be active before the worker posts, since that is where the line
    // waits.
    GenericTaskManager tasks(1);
    ScopedActiveTaskManager active(tasks);
    std::thread worker([] { PostEventMessage(L"from %s", L"a worker"); });
    // Joining first means the post has surely happened, so the empty list shows that the line was
    // held back and not merely late. It also keeps the two threads from touching the list at once.
    worker.join();
    EXPECT_TRUE(Lines().empty());
    // The waiting line is delivered here, on the test's own thread.
    tasks.RunMainThreadTasks(GenericTaskManager::kMaxMainThreadTasksPerTurn);
    EXPECT_EQ(Lines(), (std::vector<ShownLine>{{"Event", chat::kInfoGrey, L"from a worker"}}));
}

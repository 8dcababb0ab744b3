/*
 * Checks the chat model from its outside effects: the channels it holds, the packets its channels
 * send and the signals it raises. ChannelRecorder turns each signal it hears into a short text, so
 * a test can compare one ordered log instead of separate flags. The log starts at Listen, so a
 * test must connect the recorder before the calls it wants to see. The send test compares whole
 * payload bytes with the packets the fixture captured.
 */
#include "chat_fixture.h"

#include "gui/toolkit/binding_registry.h"
#include "support/wire_bytes.h"

namespace
{

// Deriving from has_slots lets the signals drop their connections when a recorder goes out of
// scope, so a local recorder leaves no dangling slot behind in the chat.
class ChannelRecorder : public sigslot::has_slots<>
{
public:
    void Created(chat::ChatChannel* channel) { events.push_back("created " + Name(channel)); }
    void Removed(chat::ChatChannel* channel) { events.push_back("removed " + Name(channel)); }
    void Focus(chat::ChatChannel* channel) { events.push_back("focus " + Name(channel)); }
    void Shown(chat::ChatChannel* channel) { events.push_back("shown " + Name(channel)); }
    // A null channel reads as "none", because focus_changed passes null when no channel has the
    // focus. The copy narrows each wide character to a char, so it suits plain ASCII names.
    static std::string Name(const chat::ChatChannel* channel)
    {
        return channel != nullptr ? std::string(channel->name.begin(), channel->name.end()) : "none";
    }
    void Listen(chat::Chat& chat)
    {
        chat.channel_created.connect(this, &ChannelRecorder::Created);
        chat.channel_removed.connect(this, &ChannelRecorder::Removed);
        chat.focus_changed.connect(this, &ChannelRecorder::Focus);
        chat.channel_shown.connect(this, &ChannelRecorder::Shown);
    }
    std::vector<std::string> events;
};

constexpr uint8_t kTextMessageType = 15;

} // namespace

TEST_F(ChatTest, TheSetUpMakesTheNineStandardChannelsWithTheirColoursAndFlags)
{
    const struct
    {
        const wchar_t* name;
        uint32_t colour;
        int32_t flags;
    } expected[] = {{L"Event", 0xFFFF78D7, 9},   {L"All", 0xFFCBFF70, 10},       {L"Trade", 0xFF758EEF, 10},
                    {L"Galaxy", 0xFFFCA252, 10}, {L"Help", 0xFFF070A3, 10},      {L"Team", 0xFF46ED89, 10},
                    {L"Squad", 0xFFFFC0FF, 10},  {L"Moderator", 0xFFA458EA, 10}, {L"LFG", 0xFFCC66FF, 10}};
    for (const auto& channel : expected)
    {
        const chat::ChatChannel* found = chat_->FindChannel(channel.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->colour.color, channel.colour);
        EXPECT_EQ(found->flags, channel.flags);
        EXPECT_EQ(found->target, found->name);
    }
    EXPECT_EQ(chat_->FocusedChannel(), nullptr);
    // An exact duplicate gives null and makes nothing, while the next line's lower-case spelling
    // counts as a new channel.
    EXPECT_EQ(chat_->CreateChannel(L"Team", irr::video::SColor(0), 0), nullptr);
    EXPECT_NE(chat_->CreateChannel(L"team", irr::video::SColor(0), 0), nullptr) << "names compare exactly";
    // Highlighted names, unlike channel names, ignore case: "moderator" already matches, so adding
    // "MODERATOR" is refused as a duplicate.
    EXPECT_TRUE(chat_->IsHighlighted(L"moderator"));
    EXPECT_FALSE(chat_->AddHighlightedName(L"MODERATOR"));
}

TEST_F(ChatTest, SendPutsTheChannelIdAndForAPrivateChannelTheRecipientOnTheWire)
{
    // This second channel differs from "Trade" only in case, and the table below expects both to
    // send id 4, so the wire id is found without regard to case.
    chat_->CreateChannel(L"trade", irr::video::SColor(0), 10);
    chat_->FindOrCreatePrivateChannel(L"Zed");
    // A payload is one id byte and the text. Id 3 is followed by a recipient too, which is the
    // channel's target: "Zed" for the private channel, and "Event" for the Event channel, which
    // goes out the same way.
    const struct
    {
        const wchar_t* channel;
        const wchar_t* text;
        std::vector<uint8_t> payload;
    } cases[] = {
        {L"Trade", L"wts ore", WireBytes().U8(4).Str("wts ore")},
        {L"trade", L"lower", WireBytes().U8(4).Str("lower")},
        {L"All", L"hi", WireBytes().U8(0).Str("hi")},
        {L"LFG", L"grp", WireBytes().U8(10).Str("grp")},
        {L"Event", L"oops", WireBytes().U8(3).Str("oops").Str("Event")},
        // Characters beyond one byte are not cut to their low byte: U+0141 would be 'A'.
        {L"Zed", L"\u00E9\u0141", WireBytes().U8(3).Str("\xE9?").Str("Zed")},
    };
    for (const auto& one : cases)
        EXPECT_TRUE(chat_->FindChannel(one.channel)->Send(one.text));
    const std::vector<SentPacket> sent = Sent();
    ASSERT_EQ(sent.size(), std::size(cases));
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], (SentPacket{kTextMessageType, cases[i].payload})) << i;

    // A channel without a chat behind it has nowhere to send, so Send returns false and the packet
    // count below stays as it was.
    chat::ChatChannel orphan(nullptr, L"All", irr::video::SColor(0), 10);
    EXPECT_FALSE(orphan.Send(L"nobody"));
    EXPECT_EQ(Sent().size(), std::size(cases));
}

TEST_F(ChatTest, FocusAndRemovalAnnounceOnceAndNeverKeepADeletedChannel)
{
    ChannelRecorder recorder;
    recorder.Listen(*chat_);
    // Only a real change is announced. All is focused twice but logged once, and the unknown name
    // clears the focus, which is logged once as "focus none".
    chat_->FocusChannel(L"All");
    chat_->FocusChannel(L"All");
    chat_->FocusChannel(L"Nowhere");
    chat_->FocusChannel(L"Nowhere");
    chat_->FindOrCreatePrivateChannel(L"Ann");
    chat_->FocusChannel(L"Ann");
    // Removing the focused channel logs "focus none" before "removed Ann". The recorder reads the
    // channel's name in both removal and creation, so the channel must still be alive while
    // channel_removed is raised.
    EXPECT_TRUE(chat_->RemoveChannel(L"Ann"));
    EXPECT_FALSE(chat_->RemoveChannel(L"Ann"));
    EXPECT_EQ(chat_->FocusedChannel(), nullptr);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"focus All", "focus none", "created Ann",
                                                         "focus Ann", "focus none", "removed Ann"}));
}

TEST_F(ChatTest, TheNamedSlotsFindCreateAndShowChannelsByName)
{
    qvgui::BindingRegistry registry;
    chat_->RegisterSlots(registry);
    ChannelRecorder recorder;
    recorder.Listen(*chat_);
    sigslot::signal1<irr::core::stringw> openWhisper;
    sigslot::signal1<irr::core::stringw> show;
    ASSERT_TRUE(registry.Connect(&openWhisper, {"Chat", "ChatOpenWhisper"}));
    ASSERT_TRUE(registry.Connect(&show, {"Chat", "ChatShowChannel"}));
    // The first emit creates the channel and the second finds it, so the log holds one "created
    // Kim". Showing an unknown name below creates nothing and raises no signal.
    openWhisper.emit(L"Kim");
    openWhisper.emit(L"Kim");
    show.emit(L"Kim");
    show.emit(L"Nobody");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"created Kim", "shown Kim"}));
    const chat::ChatChannel* kim = chat_->FindChannel(L"Kim");
    ASSERT_NE(kim, nullptr);
    EXPECT_EQ(kim->colour.color, chat::kPrivateColour);
    EXPECT_EQ(kim->flags, chat::kPrivateChannelFlags);
    // The chat takes its names out of the registry before the registry goes.
    chat::ChatTearDown();
    EXPECT_FALSE(registry.HasHolder("Chat"));
}

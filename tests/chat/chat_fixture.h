// The chat as the start-up sets it up, with every line it shows recorded (channel, colour, text), every
// packet it sends captured and the sounds it plays listed.
#pragma once

#include "chat/chat.h"
#include "chat/chat_command.h"
#include "chat/chat_hooks.h"
#include "chat/chat_set_up.h"
#include "net/framing.h"
#include "services/game_values.h"

#include "support/packet_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ShownLine
{
    std::string channel; // empty: no channel
    // Colour of the first token, alpha in the top byte; 0 also stands for a line without tokens.
    uint32_t colour;
    std::wstring text;
    bool operator==(const ShownLine&) const = default;
};

// Lets a failed comparison print the line readably. Text beyond ASCII is garbled here, but the
// comparison itself uses the wide text.
inline std::ostream& operator<<(std::ostream& out, const ShownLine& line)
{
    return out << "[" << line.channel << "] " << std::hex << line.colour << std::dec << " "
               << std::string(line.text.begin(), line.text.end());
}

// The has_slots base cuts the connection to the signal when the recorder is destroyed.
class LineRecorder : public sigslot::has_slots<>
{
public:
    void OnLine(chat::ChatChannel* channel, const chat::TextTokens& tokens, int& id)
    {
        std::wstring text;
        for (const qvgui::QVGUITextToken& token : tokens)
            text.append(token.text.c_str(), token.text.size());
        lines.push_back({channel != nullptr ? std::string(channel->name.begin(), channel->name.end()) : "",
                         tokens.empty() ? 0u : tokens.front().color.color, text});
        // The size is read after the line is stored, so ids start at 1.
        id = static_cast<int>(lines.size());
    }
    std::vector<ShownLine> lines;
};

// A packet as its type and payload.
struct SentPacket
{
    uint8_t type;
    std::vector<uint8_t> payload;
    bool operator==(const SentPacket&) const = default;
};

class ChatTest : public testing::Test
{
protected:
    ChatTest()
    {
        // The chat must be set up before its signal can be connected. The sound hook is replaced
        // after that, so the one kept for later is the one in place once set-up is done.
        chat::ChatSetUp(nullptr);
        chat_ = chat::Chat::Get();
        chat_->line_added.connect(&recorder_, &LineRecorder::OnLine);
        previousSound_ = chat::GetChatHooks().playSound;
        chat::GetChatHooks().playSound = [](const char* file) { Sounds().push_back(file); };
        Sounds().clear();
        PlayerCharacterName = "Me";
    }
    ~ChatTest() override
    {
        chat::GetChatHooks().playSound = previousSound_;
        // Members are destroyed only after this body, so the recorder is still there for any line
        // shown during the tear-down.
        chat::ChatTearDown();
        PlayerCharacterName.clear();
        PendingHelpText.clear();
    }

    static std::vector<std::string>& Sounds()
    {
        // Static so that the hook's lambda can reach it without a capture; the constructor empties
        // it for each test.
        static std::vector<std::string> sounds;
        return sounds;
    }

    // The tests expect 0 for a command that was carried out and 1 for one that was refused.
    int Run(const std::wstring& line) { return chat_->RunCommandLine(line); }

    // Builds the list anew on each call from everything captured so far. A packet must hold at
    // least a full header, as the payload starts right behind it.
    std::vector<SentPacket> Sent() const
    {
        std::vector<SentPacket> sent;
        for (const std::vector<uint8_t>& packet : packets_.Packets())
            sent.push_back({ReadPacketHeader(packet.data()).type,
                            std::vector<uint8_t>(packet.begin() + kPacketHeaderSize, packet.end())});
        return sent;
    }
    const std::vector<ShownLine>& Lines() const { return recorder_.lines; }

    chat::Chat* chat_ = nullptr;
    LineRecorder recorder_;
    PacketCapture packets_;
    void (*previousSound_)(const char*) = nullptr;
};

// "SC_textmessage": every text the server wants the player to read (chat lines of the channels, private
// messages, system notices, login notices, the black box window's texts); its kind decides where it goes.
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <string>

// Payload: kind (u8); text (string); channel name (string, may be empty); speaker name (string, when any
// byte follows the channel name).
class SCMtextmessage : public SCmessage
{
public:
    // Kinds with a meaning of their own; any other kind is a plain channel line.
    static constexpr uint8_t kSystemNotice = 1;
    static constexpr uint8_t kFlashWindow = 7;
    static constexpr uint8_t kBlackBox = 9;
    static constexpr uint8_t kLoginNotice = 13;
    static constexpr uint8_t kHelpAnswer = 16;
    static constexpr uint8_t kScoopNotice = 18;
    static constexpr uint8_t kBlackBoxAndChannel = 19;

    explicit SCMtextmessage(BufIn& in);
    void Action() override;

    // The channel a line of the kind goes to when the message names none (empty: the "Event" channel).
    static const char* DefaultChannel(uint8_t kind);

private:
    uint8_t kind_;
    std::string text_;
    std::string channel_;
    std::string speaker_;
};

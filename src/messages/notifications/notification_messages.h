// "SC_exportvendibles" (type 132: the player's vendor offers as a text to copy, in a text entry) and the
// notification (type 135: an entry of the interface's notifications grid).
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <string>

class SCMexportVendibles : public SCmessage
{
public:
    // Reads the export text and opens the entry that shows it (without the entry prompt: nothing).
    explicit SCMexportVendibles(BufIn& in);
};

// Payload with feature word low bit 0x1000: title, text (strings), kind (u8), duration (i64, ms); without
// it: title, text, kind (i32, its low byte), duration (i32, minutes).
class SCMnotification : public SCmessage
{
public:
    static constexpr uint32_t kMillisecondsFeature = 0x1000;

    explicit SCMnotification(BufIn& in);
    // Adds the notification, when the notifications grid is registered.
    void Action() override;

    std::string title;
    std::string text;
    uint8_t kind = 0;
    // 0 or less: it stays until it is closed.
    int64_t durationMs = 0;
};

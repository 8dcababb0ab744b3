// What the fuzzers of the space-object readers share: client messages the readers send (visage requests)
// go nowhere, and the log keeps only errors, so refused sound names are not worth a line each.
#pragma once

#include "net/cs_message.h"

#include <glog/logging.h>

#include <cstdint>
#include <span>

struct DiscardingSender : ClientPacketSender
{
    void SendPacket(std::span<const uint8_t>) override {}
};

// Installs both once; true, for a static initialiser.
inline bool QuietSending()
{
    static DiscardingSender sender;
    SetClientPacketSender(&sender);
    FLAGS_minloglevel = google::GLOG_ERROR;
    return true;
}

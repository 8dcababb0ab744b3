// What the fuzzers of the space-object readers share: client messages the readers send (visage requests)
// go nowhere, the log keeps only errors, so refused sound names are not worth a line each, and the feature
// words come from the input.
#pragma once

#include "net/cs_message.h"
#include "net/server_globals.h"

#include <glog/logging.h>

#include <cstdint>
#include <cstring>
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

// The first two feature words (high, low) from eight bytes of the input, so that every optional and
// compact form of the readers is reached.
inline void SetFeatureWordsFrom(const uint8_t* data)
{
    uint32_t words[2];
    std::memcpy(words, data, sizeof words);
    ServerFeaturesHigh = words[0];
    ServerFeaturesLow = words[1];
}

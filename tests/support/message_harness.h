// Runs server messages through the real dispatcher and records what they did: the client messages sent,
// the log lines, and one ordered list of calls that the recording window managers (registered in a real
// LogicManager) and the recording seams write into. Everything it installs is undone when it goes, and the
// game state (registry, galaxies, player values, feature words) starts and ends empty.
#pragma once

#include "game/game_status.h"
#include "game/universe/universe_changes.h"
#include "game/universe/universe_info.h"
#include "messages/message_catalogue.h"
#include "messages/message_hooks.h"
#include "net/bufio.h"
#include "net/dispatcher.h"
#include "net/server_globals.h"
#include "services/game_values.h"
#include "services/logic_manager.h"
#include "support/log_capture.h"
#include "support/packet_capture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MessageHarness
{
public:
    MessageHarness()
    {
        ResetWorld();
        InstallGameStatusServices();
        InstallServerMessages();
        previousManager_ = LogicManager::SetLogicManager(&logic_);
        current_ = this;
    }
    ~MessageHarness()
    {
        for (auto& [name, handler] : managers_)
            logic_.UnregisterHandler(name, handler.get());
        LogicManager::SetLogicManager(previousManager_);
        GetServerMessageHooks() = {};
        ResetWorld();
        current_ = nullptr;
    }
    MessageHarness(const MessageHarness&) = delete;
    MessageHarness& operator=(const MessageHarness&) = delete;

    // The harness of the running test, for seams (plain function pointers) that record through it.
    static MessageHarness& Current() { return *current_; }

    // One packet as the receive loop hands it over.
    void Dispatch(uint8_t type, const std::vector<uint8_t>& payload) { DispatchPacket(type, payload); }

    // A recording manager of class Fake (constructed from args), registered under name until the harness
    // goes. Fakes write their calls with Record.
    template <class Fake, class... Args> Fake& AddManager(const std::string& name, Args&&... args)
    {
        auto fake = std::make_unique<Fake>(std::forward<Args>(args)...);
        Fake& held = *fake;
        logic_.RegisterHandler(name, fake.get());
        managers_.emplace_back(name, std::move(fake));
        return held;
    }
    LogicManager& Logic() { return logic_; }

    // Managers and seams write one line per call ("name arguments"); tests compare the list.
    void Record(std::string call) { calls_.push_back(std::move(call)); }
    static void RecordCall(std::string call) { Current().Record(std::move(call)); }
    const std::vector<std::string>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // The calls since the last take (or clear), and the list emptied.
    std::vector<std::string> TakeCalls() { return std::exchange(calls_, {}); }

    // The client messages sent so far: type byte first, then the payload.
    std::vector<std::vector<uint8_t>> Sent() const
    {
        std::vector<std::vector<uint8_t>> sent;
        for (const std::vector<uint8_t>& packet : packets_.Packets())
            if (packet.size() >= kPacketHeaderSize)
            {
                std::vector<uint8_t> message{ReadPacketHeader(packet.data()).type};
                message.insert(message.end(), packet.begin() + kPacketHeaderSize, packet.end());
                sent.push_back(std::move(message));
            }
        return sent;
    }
    const LogCapture& Log() const { return log_; }

    // The payload lengths below the full one whose dispatch is not refused with "Message too short!" or
    // "String not terminated!" (empty when every cut fails as it should). reset, when given, runs before
    // each cut.
    std::vector<size_t> CutsNotRefused(uint8_t type, const std::vector<uint8_t>& payload,
                                       const std::function<void()>& reset = {})
    {
        std::vector<size_t> accepted;
        for (size_t length = 0; length < payload.size(); ++length)
        {
            if (reset)
                reset();
            LogCapture cutLog;
            Dispatch(type, std::vector<uint8_t>(payload.begin(), payload.begin() + length));
            if (cutLog.Containing(kMessageTooShort).empty() && cutLog.Containing(kStringNotTerminated).empty())
                accepted.push_back(length);
        }
        return accepted;
    }

    // The registry, the galaxies and the player's values back to their start, the feature words 0.
    static void ResetWorld()
    {
        ServerFeaturesHigh = 0;
        ServerFeaturesLow = 0;
        ServerFeaturesExtra = 0;
        ResetGameStatus();
        galaxies.clear();
        CurrentGalaxyId = 0;
        controlledShips.clear();
    }

private:
    static inline MessageHarness* current_ = nullptr;
    LogicManager logic_;
    LogicManager* previousManager_ = nullptr;
    std::vector<std::pair<std::string, std::unique_ptr<ILogicHandler>>> managers_;
    std::vector<std::string> calls_;
    PacketCapture packets_;
    LogCapture log_;
};

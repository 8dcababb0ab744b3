/*
 * Takes a received packet from its type number to its effect: find the reader, build the message,
 * check that the payload was used up, then run Action. Fragments leave that path and are collected
 * until a whole message is joined, which then starts again from the top. Texts thrown as
 * std::string are handled in ReadIncomingPacket, and the wrapper around it stops every other
 * exception, so one bad message does not end the caller's loop.
 */
#include "net/dispatcher.h"

#include "services/event_lines.h"
#include "core/profiler.h"
#include "net/fragments.h"

#include <glog/logging.h>

#include <exception>
#include <string>

namespace
{
constexpr const char* kProfilePrefix = "MainLoop->CheckNetStuff->ReadIncomingData->ReadIncomingPacket->";

class ProfileScope
{
public:
    explicit ProfileScope(uint8_t type)
    {
        if (profiler::IsEnabled())
        {
            label_ = kProfilePrefix + MessageTypeName(type);
            profiler::Mark(label_, true);
        }
    }
    ~ProfileScope()
    {
        // The label doubles as the flag that a start was marked, so the marks stay paired even if
        // profiling is switched on or off inside the scope.
        if (!label_.empty())
            profiler::Mark(label_, false);
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    std::string label_;
};

void LogDropped(uint8_t type, const BufIn& in, const std::string& text)
{
    LOG(WARNING) << MessageTypeName(type) << " dropped at byte " << in.Position() << " of " << in.Size()
                 << ": " << text;
}

// Reads and acts on one message; any exception that is not a text ends here, logged under the message's
// own name.
void ReadCatchingEverything(uint8_t type, BufIn& in)
{
    try
    {
        ReadIncomingPacket(type, in);
    }
    catch (const std::exception& error)
    {
        LogDropped(type, in, error.what());
    }
    catch (const char* text)
    {
        LogDropped(type, in, text != nullptr ? text : "");
    }
    catch (...)
    {
        LogDropped(type, in, "unknown exception");
    }
}

void JoinFragment(std::unique_ptr<SCmessage> message)
{
    // The cast relies on the caller having checked for kFragmentType.
    std::unique_ptr<SCMtoolargemessage> piece(static_cast<SCMtoolargemessage*>(message.release()));
    std::optional<JoinedMessage> joined = GetFragmentList().Add(std::move(piece));
    if (!joined)
        return;
    // The reader views the joined payload, so joined has to live until the call below returns.
    BufIn in(joined->payload);
    ReadCatchingEverything(joined->type, in);
}
} // namespace

void ReadIncomingPacket(uint8_t type, BufIn& in)
{
    const ServerMessageReader read = FindServerMessageReader(type);
    if (read == nullptr)
    {
        const std::string line =
            "no such message (your client is probably outdated): " + std::to_string(type);
        PostEventWarning(L"%hs", line.c_str());
        return;
    }
    ProfileScope profile(type);
    std::unique_ptr<SCmessage> message;
    try
    {
        message = read(in);
    }
    catch (const std::string& text)
    {
        // The reader's own unwinding released what it made: no OnError.
        LogDropped(type, in, text);
        return;
    }
    try
    {
        // Checked before Action, so a message with leftover bytes has no effect: 10 bytes of which
        // 8 were read throws here and goes to OnError below.
        if (in.Remaining() > 0)
            throw MessageTypeName(type) + " too long - buffer size: " + std::to_string(in.Size()) + " (" +
                std::to_string(in.Position()) + " bytes used)";
        if (type == kFragmentType)
        {
            JoinFragment(std::move(message));
            return;
        }
        message->Action();
    }
    catch (const std::string& text)
    {
        // Null once a fragment has been moved into JoinFragment.
        if (message)
            message->OnError();
        LogDropped(type, in, text);
    }
}

void DispatchPacket(uint8_t type, std::span<const uint8_t> payload)
{
    BufIn in(payload);
    ReadCatchingEverything(type, in);
}
